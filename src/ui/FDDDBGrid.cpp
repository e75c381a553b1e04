/*
 * A row-selecting table view whose current row and a Table's cursor follow each other, and whose
 * columns are widened to fill the viewport. Changes to the model restart a zero-interval
 * single-shot timer, so a burst of changes leads to one width fill; a resize fills at once. Over a
 * TableModel, the table's currentChanged moves the view, and the view's current-row change moves
 * the table. Each side checks for equality first, so the two do not loop.
 */
#include "ui/FDDDBGrid.h"

#include "data/Table.h"
#include "data/TableModel.h"
#include "ui/TextCellDelegate.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTimer>
#include <algorithm>

using namespace kzr::data;

TDDDBGrid::TDDDBGrid(QWidget *parent) : QTableView(parent), m_fill(new QTimer(this))
{
    // A single-shot timer with no interval fires after the pending events are handled, and each
    // restart before then merges into one fill.
    m_fill->setSingleShot(true);
    m_fill->setInterval(0);
    connect(m_fill, &QTimer::timeout, this, &TDDDBGrid::fillWidth);
    setItemDelegate(new kzr::ui::TextCellDelegate(this));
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
    // An unchanged row is ignored, which ends the loop between the view and the table's cursor.
    if (model() == nullptr || row == Row())
        return;
    // Keeps the current column, or column 0 when there is no current index.
    setCurrentIndex(model()->index(row, qMax(0, currentIndex().column())));
}

void TDDDBGrid::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    if (model) {
        // The connections use the timer as their context, so they end when the grid and its timer
        // are destroyed.
        const auto refill = [this] { m_fill->start(); };
        connect(model, &QAbstractItemModel::modelReset, m_fill, refill);
        connect(model, &QAbstractItemModel::layoutChanged, m_fill, refill);
        connect(model, &QAbstractItemModel::rowsInserted, m_fill, refill);
        connect(model, &QAbstractItemModel::columnsInserted, m_fill, refill);
        connect(model, &QAbstractItemModel::dataChanged, m_fill, refill);
        m_fill->start();
    }
    auto *tableModel = qobject_cast<TableModel *>(model);
    if (tableModel == nullptr || tableModel->table() == nullptr)
        return;
    Table *table = tableModel->table();
    // UniqueConnection keeps a table from being connected twice when the same model is set again.
    connect(table, &Table::currentChanged, this, &TDDDBGrid::setRow, Qt::UniqueConnection);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, table,
            [table](const QModelIndex &current) {
                // Moves the table only when the row differs, so the table's own currentChanged
                // does not set it again.
                if (current.isValid() && current.row() != table->recNo())
                    table->setRecNo(current.row());
            });
    // The grid starts on the table's present record.
    setRow(table->recNo());
}

void TDDDBGrid::mousePressEvent(QMouseEvent *event)
{
    // Emitted before QTableView handles the press, while the current record is still the one
    // before the click.
    emit OnMouseDown(event);
    QTableView::mousePressEvent(event);
}

void TDDDBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fillWidth();
}

void TDDDBGrid::fillWidth()
{
    QHeaderView *header = horizontalHeader();
    const int columns = header->count();
    QList<int> needed(columns);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        // A column needs the wider of its heading and its shown cells.
        needed[c] = std::max(header->sectionSizeHint(c), sizeHintForColumn(c));
        total += needed[c];
    }
    // When the columns together are wider than the viewport, no room is added and each column
    // keeps its need.
    const int room = std::max(0, viewport()->width() - total);
    int given = 0;
    for (int c = 0; c < columns; ++c) {
        // The last column takes what rounding left over, so the columns end at the edge.
        const int share = c + 1 < columns ? room * needed[c] / total : room - given;
        given += share;
        header->resizeSection(c, needed[c] + share);
    }
}
