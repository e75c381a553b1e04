#pragma once

#include "device/Records.h"

#include <QHash>
#include <QPoint>
#include <QString>

class QTableWidget;
class QWidget;

namespace kzr::ui {

// String-grid style access to a QTableWidget: every cell holds text, a missing item reads as
// empty text and is created on write.
void SetCell(QTableWidget *table, int row, int column, const QString &text);
QString CellText(const QTableWidget *table, int row, int column);
// The row at pixel height Y of a table's content: whole rows of the default height.
int RowAtHeight(const QTableWidget *table, int Y);
// The pixel height in a table's content of a point of its viewport, counting the rows
// scrolled out of view at the top.
int ContentHeight(const QTableWidget *table, QPoint at);

// Every cell's text, row by row (what the documents take from a grid).
QList<QStringList> CellTexts(const QTableWidget *table);

// The cells of one book row, and writing them back.
kzr::device::BookRow BookRowOf(const QTableWidget *table, int row);
void SetBookRow(QTableWidget *table, int row, const kzr::device::BookRow &cells);

// The identity card: 2 columns of the given width and 5 rows (of the given height, else the
// style's), white, without headers, scroll bars or editing.
// A string grid without headers that asks its layout for the room of every row and column, so
// none is hidden behind a scroll bar.
QTableWidget *MakeWholeGrid(int rows, int columns, QWidget *parent);

// The database grids' headings in the chosen language, by field name; fields named by a unit or a
// letter are headed by their name.
QHash<QString, QString> FieldHeadings();

QTableWidget *MakeIdentityCard(int columnWidth, QWidget *parent, int rowHeight = 0);

} // namespace kzr::ui
