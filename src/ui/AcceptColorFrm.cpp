#include "ui/AcceptColorFrm.h"

#include "core/Language.h"
#include "ui/FormEvents.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace kzr::core;
using namespace kzr::ui;

TFrmAcceptColor *FrmAcceptColor = nullptr;

TFrmAcceptColor::TFrmAcceptColor(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle("KALMIR ZR Connect");
    OnActivation(this, [this] { SetLanguage(); });
}

void TFrmAcceptColor::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

void TFrmAcceptColor::ensureBuilt()
{
    if (MessGrid)
        return;
    MessGrid = new QTableWidget(this);
    FindResGrid = new QTableWidget(this);
    ClosestColorLabel = new QLabel(this);
    SaveToDBbtn = new QPushButton("Save to DB", this);
    FindColorbtn = new QPushButton("Find", this);
    Closebtn = new QPushButton("EXIT", this);
    connect(Closebtn, &QPushButton::clicked, this, &QWidget::close);

    auto *grid = new QGridLayout(this);
    grid->addWidget(MessGrid, 0, 0, 1, 3);
    grid->addWidget(ClosestColorLabel, 1, 0, 1, 3);
    grid->addWidget(FindResGrid, 2, 0, 1, 3);
    grid->addWidget(SaveToDBbtn, 3, 0);
    grid->addWidget(FindColorbtn, 3, 1);
    grid->addWidget(Closebtn, 3, 2);
    ClearTables();
}

void TFrmAcceptColor::ClearTables()
{
    ensureBuilt();
    MessGrid->clearContents();
    FindResGrid->clearContents();
}

void TFrmAcceptColor::SetLanguage()
{
    ensureBuilt();
    const int p = IndexOf("MAINPANEL");
    Closebtn->setText(GetLanguageString(p + 3));
    SaveToDBbtn->setText(GetLanguageString(p + 10));
    FindColorbtn->setText(GetLanguageString(p + 32));
    ClosestColorLabel->setText(GetLanguageString(IndexOf("FRMMESSUNG") + 1));
}
