#pragma once

#include <QString>

class QTableWidget;

// String-grid style access to a QTableWidget: every cell holds text, a missing item reads as
// empty text and is created on write.
void SetCell(QTableWidget *table, int row, int column, const QString &text);
QString CellText(const QTableWidget *table, int row, int column);
// Adds a row at the end holding the text in its first column (the windows that have not got
// their own reading of a received line yet show it this way).
void AppendLineRow(QTableWidget *table, const QString &text);
