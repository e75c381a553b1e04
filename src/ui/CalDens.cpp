#include "ui/CalDens.h"

#include "ui/GridCells.h"

#include <QGridLayout>
#include <QPushButton>
#include <QTableWidget>

using namespace kzr::device;
using namespace kzr::ui;

TCalDensFrm *CalDensFrm = nullptr;

TCalDensFrm::TCalDensFrm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle("Calibrate Density");
}

void TCalDensFrm::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

void TCalDensFrm::ensureBuilt()
{
    if (MessGrid)
        return;
    MessGrid = new QTableWidget(this);
    DeviceIDCard = MakeIdentityCard(150, this);
    Connectbtn = new QPushButton("CONNECT", this);
    Closebtn = new QPushButton("EXIT", this);
    connect(Closebtn, &QPushButton::clicked, this, &QWidget::close);

    auto *grid = new QGridLayout(this);
    grid->addWidget(DeviceIDCard, 0, 0, 1, 2);
    grid->addWidget(MessGrid, 1, 0, 1, 2);
    grid->addWidget(Connectbtn, 2, 0);
    grid->addWidget(Closebtn, 2, 1);
}

void TCalDensFrm::SetMessung(const QString &s)
{
    ensureBuilt();
    AppendLineRow(MessGrid, s);
}
