#include "ui/MatchZR.h"

#include "ui/GridCells.h"

#include "core/Language.h"
#include "ui/FormEvents.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace kzr::core;
using namespace kzr::device;
using namespace kzr::ui;

TMatchFrm *MatchFrm = nullptr;

TMatchFrm::TMatchFrm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle("KALMIR ZR Connect");
    OnActivation(this, [this] { SetLanguage(); });
}

void TMatchFrm::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

void TMatchFrm::ensureBuilt()
{
    if (MessGrid)
        return;
    MessGrid = new QTableWidget(this);
    DeviceIDCard = MakeIdentityCard(150, this);
    CALTable = new QTableWidget(this);
    ADCGrid = new QTableWidget(this);
    Connectbtn = new QPushButton("CONNECT", this);
    ClearTabbtn = new QPushButton("CLEAR", this);
    Initbtn = new QPushButton("INIT", this);
    Matchbtn = new QPushButton("MATCH", this);
    Savebtn = new QPushButton(this);
    Closebtn = new QPushButton("EXIT", this);
    RefNameLabel = new QLabel("Reference", this);
    connect(Closebtn, &QPushButton::clicked, this, &QWidget::close);

    auto *grid = new QGridLayout(this);
    grid->addWidget(DeviceIDCard, 0, 0, 1, 6);
    grid->addWidget(RefNameLabel, 1, 0, 1, 6);
    grid->addWidget(MessGrid, 2, 0, 1, 6);
    grid->addWidget(CALTable, 4, 0, 1, 3);
    grid->addWidget(ADCGrid, 4, 3, 1, 3);
    int column = 0;
    for (QPushButton *b : {Connectbtn, ClearTabbtn, Initbtn, Matchbtn, Savebtn, Closebtn})
        grid->addWidget(b, 3, column++);
    InitMessGrid();
}

// Header row and the reference columns that the main window fills before matching.
void TMatchFrm::InitMessGrid()
{
    ensureBuilt();
    MessGrid->setColumnCount(5);
    MessGrid->setRowCount(2);
    MessGrid->setHorizontalHeaderLabels({"", "RGB", "L-Ref", "a-Ref", "b-Ref"});
}

void TMatchFrm::SetLanguage()
{
    ensureBuilt();
    const int p = IndexOf("MAINPANEL");
    Closebtn->setText(GetLanguageString(p + 3));
    Savebtn->setText(GetLanguageString(p + 10));
    ClearTabbtn->setText(GetLanguageString(p + 13));
    Initbtn->setText(GetLanguageString(p + 22));
    Matchbtn->setText(GetLanguageString(p + 23));
    RefNameLabel->setText(GetLanguageString(p + 34));
}

void TMatchFrm::SetCAlTAble(const QString &s)
{
    ensureBuilt();
    AppendLineRow(CALTable, s);
}

void TMatchFrm::SetADCValue(const QString &s)
{
    ensureBuilt();
    AppendLineRow(ADCGrid, s);
}
