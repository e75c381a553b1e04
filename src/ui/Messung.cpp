#include "ui/Messung.h"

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

TFrmMess *FrmMess = nullptr;

TFrmMess::TFrmMess(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle("KALMIR ZR Connect");
    OnActivation(this, [this] { SetLanguage(); });
}

void TFrmMess::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

void TFrmMess::ensureBuilt()
{
    if (MessGrid)
        return;
    MessGrid = new QTableWidget(this);
    AVGGrid = new QTableWidget(this);
    FindResGrid = new QTableWidget(this);
    ClosestColorLabel = new QLabel(this);
    AvgLabel = new QLabel(this);
    SaveToDBbtn = new QPushButton("Save to DB", this);
    FindColorbtn = new QPushButton("Find", this);
    Restartbtn = new QPushButton("Restart", this);
    Closebtn = new QPushButton("EXIT", this);
    connect(Closebtn, &QPushButton::clicked, this, &QWidget::close);

    auto *grid = new QGridLayout(this);
    grid->addWidget(MessGrid, 0, 0, 1, 4);
    grid->addWidget(AvgLabel, 1, 0, 1, 4);
    grid->addWidget(AVGGrid, 2, 0, 1, 4);
    grid->addWidget(ClosestColorLabel, 3, 0, 1, 4);
    grid->addWidget(FindResGrid, 4, 0, 1, 4);
    grid->addWidget(SaveToDBbtn, 5, 0);
    grid->addWidget(FindColorbtn, 5, 1);
    grid->addWidget(Restartbtn, 5, 2);
    grid->addWidget(Closebtn, 5, 3);
    ClearTables();
}

void TFrmMess::ClearTables()
{
    ensureBuilt();
    for (QTableWidget *t : {MessGrid, AVGGrid, FindResGrid})
        t->clearContents();
}

void TFrmMess::SetLanguage()
{
    ensureBuilt();
    const int p = IndexOf("MAINPANEL");
    const int f = IndexOf("FRMMESSUNG");
    Closebtn->setText(GetLanguageString(p + 3));
    SaveToDBbtn->setText(GetLanguageString(p + 10));
    FindColorbtn->setText(GetLanguageString(p + 32));
    Restartbtn->setText(GetLanguageString(p + 36));
    ClosestColorLabel->setText(GetLanguageString(f + 1));
    AvgLabel->setText(GetLanguageString(f + 2));
}

void TFrmMess::SetMessung(const QString &s)
{
    ensureBuilt();
    AppendLineRow(MessGrid, s);
}
