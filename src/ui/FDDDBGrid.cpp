#include "FDDDBGrid.h"

#include <QHeaderView>

TDDDBGrid::TDDDBGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->hide();
}

int TDDDBGrid::Row() const
{
    return currentIndex().row();
}

void TDDDBGrid::setRow(int row)
{
    if (model() == nullptr)
        return;
    setCurrentIndex(model()->index(row, qMax(0, currentIndex().column())));
}

void TDDDBGrid::mousePressEvent(QMouseEvent *event)
{
    emit OnMouseDown(event);
    QTableView::mousePressEvent(event);
}
