#include "ui/FDDDBGrid.h"

#include "data/Table.h"
#include "data/TableModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>

using namespace kzr::data;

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
    if (model() == nullptr || row == Row())
        return;
    setCurrentIndex(model()->index(row, qMax(0, currentIndex().column())));
}

void TDDDBGrid::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    auto *tableModel = qobject_cast<TableModel *>(model);
    if (tableModel == nullptr || tableModel->table() == nullptr)
        return;
    Table *table = tableModel->table();
    connect(table, &Table::currentChanged, this, &TDDDBGrid::setRow, Qt::UniqueConnection);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, table,
            [table](const QModelIndex &current) {
                if (current.isValid() && current.row() != table->recNo())
                    table->setRecNo(current.row());
            });
    setRow(table->recNo());
}

void TDDDBGrid::mousePressEvent(QMouseEvent *event)
{
    emit OnMouseDown(event);
    QTableView::mousePressEvent(event);
}
