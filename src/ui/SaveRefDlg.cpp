#include "ui/SaveRefDlg.h"

#include "core/Language.h"
#include "ui/FormEvents.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace kzr::core;
using namespace kzr::ui;

TSaveCalFrm *SaveCalFrm = nullptr;

TSaveCalFrm::TSaveCalFrm(QWidget *parent) : QDialog(parent)
{
    RefLabel = new QLabel("Reference", this);
    Edit1 = new QLineEdit(this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RefLabel);
    layout->addWidget(Edit1);
    layout->addWidget(buttons);
    OnActivation(this, [this] { SetLanguage(); });
}

void TSaveCalFrm::SetLanguage()
{
    const int p = IndexOf("MAINPANEL");
    setWindowTitle(GetLanguageString(p + 33));
    RefLabel->setText(GetLanguageString(p + 34));
}
