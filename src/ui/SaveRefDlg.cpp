/*
 * Builds the reference-name dialog: a label, a line edit with an initial name, and SAVE and EXIT
 * buttons wired to accept and reject. The captions set here are replaced by SetLanguage, which
 * runs each time the dialog is activated and fills them from the MAINPANEL section and the
 * save-caption text.
 */
#include "ui/SaveRefDlg.h"

#include "core/Language.h"
#include "core/LanguageTexts.h"
#include "ui/FormEvents.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kzr::core;
using namespace kzr::ui;

TSaveCalFrm *SaveCalFrm = nullptr;

TSaveCalFrm::TSaveCalFrm(QWidget *parent) : QDialog(parent)
{
    RefNameLabel = new QLabel("Reference", this);
    Edit1 = new QLineEdit("aReference", this);
    Savebtn = new QPushButton("SAVE", this);
    // SAVE is the default button, so pressing Enter in the edit accepts the dialog.
    Savebtn->setDefault(true);
    Closebtn = new QPushButton("EXIT", this);
    connect(Savebtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Closebtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Savebtn);
    buttons->addWidget(Closebtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RefNameLabel);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    OnActivation(this, [this] { SetLanguage(); });
}

void TSaveCalFrm::SetLanguage()
{
    const int p = IndexOf("MAINPANEL");
    setWindowTitle(GetLanguageString(p + 33));
    RefNameLabel->setText(GetLanguageString(p + 34));
    Savebtn->setText(languageText(kzr::core::LanguageText::SaveCaption));
    Closebtn->setText(GetLanguageString(p + 3));
}
