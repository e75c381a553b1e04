#include "GridCells.h"

#include <QTableWidget>

void SetCell(QTableWidget *table, int row, int column, const QString &text)
{
    if (QTableWidgetItem *item = table->item(row, column))
        item->setText(text);
    else
        table->setItem(row, column, new QTableWidgetItem(text));
}

QString CellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

void AppendLineRow(QTableWidget *table, const QString &text)
{
    if (table->columnCount() == 0)
        table->setColumnCount(1);
    const int row = table->rowCount();
    table->setRowCount(row + 1);
    SetCell(table, row, 0, text);
}
