/*
 * Treats a QTableWidget as a grid of text cells and builds the headerless grids the windows use.
 * SetCell and CellText hide whether an item exists. The row, book-row and whole-grid readers are
 * built on them, and two helpers turn a viewport point into a row.
 */
#include "ui/GridCells.h"

#include "core/Language.h"
#include "core/LanguageTexts.h"

#include <QHeaderView>
#include <QTableWidget>

using namespace kzr::core;
using namespace kzr::device;

namespace kzr::ui {

// Reusing an existing item keeps its flags and background. Only a missing item is created, and the
// table takes ownership of it.
void SetCell(QTableWidget *table, int row, int column, const QString &text)
{
    if (QTableWidgetItem *item = table->item(row, column))
        item->setText(text);
    else
        table->setItem(row, column, new QTableWidgetItem(text));
}

QHash<QString, QString> FieldHeadings()
{
    using T = LanguageText;
    // Four headings come from named texts. The customer heading is read from the MAINPANEL section
    // of the language strings.
    return {{"Name", languageText(T::NameHeading)},
            {"Descr", languageText(T::DescrHeading)},
            {"JOBID", languageText(T::JobIdHeading)},
            {"CUSTOMER", GetLanguageString(IndexOf("MAINPANEL") + 16)},
            {"DATETIME", languageText(T::DateTimeHeading)}};
}

QString CellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

QList<QStringList> CellTexts(const QTableWidget *table)
{
    QList<QStringList> rows;
    // Each row gets columnCount entries, so a missing item shows up as empty text in its place.
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList &row = rows.emplace_back();
        for (int c = 0; c < table->columnCount(); ++c)
            row.append(CellText(table, r, c));
    }
    return rows;
}

// Integer division that counts every row at the default height. With a height of 20, Y 0 to 19
// gives row 0 and Y 45 gives row 2.
int RowAtHeight(const QTableWidget *table, int Y)
{
    return Y / table->verticalHeader()->defaultSectionSize();
}

int ContentHeight(const QTableWidget *table, QPoint at)
{
    // The header's offset is the number of pixels scrolled out at the top. A point at y 30 with 40
    // pixels scrolled away lies at content height 70.
    return at.y() + table->verticalHeader()->offset();
}

BookRow BookRowOf(const QTableWidget *table, int row)
{
    BookRow cells;
    // Only the first BookColumns columns are read, starting at column 0.
    for (int c = 0; c < BookColumns; ++c)
        cells[c] = CellText(table, row, c);
    return cells;
}

void SetBookRow(QTableWidget *table, int row, const BookRow &cells)
{
    for (int c = 0; c < BookColumns; ++c)
        SetCell(table, row, c, cells[c]);
}

QTableWidget *MakeWholeGrid(int rows, int columns, QWidget *parent)
{
    auto *grid = new QTableWidget(rows, columns, parent);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // Adjusting to contents together with a fixed vertical policy makes the grid's height follow
    // its rows rather than its layout.
    grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    grid->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    return grid;
}

QTableWidget *MakeIdentityCard(int columnWidth, QWidget *parent, int rowHeight)
{
    // Rows and columns come after the headers are hidden, so the headers never measure them.
    auto *card = new QTableWidget(parent);
    card->horizontalHeader()->hide();
    card->verticalHeader()->hide();
    card->setRowCount(5);
    card->setColumnCount(2);
    card->horizontalHeader()->setDefaultSectionSize(columnWidth);
    if (rowHeight > 0) {
        card->verticalHeader()->setMinimumSectionSize(rowHeight);
        card->verticalHeader()->setDefaultSectionSize(rowHeight);
    }
    card->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    card->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    card->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette white = card->palette();
    white.setColor(QPalette::Base, Qt::white);
    card->setPalette(white);
    // Two columns plus five rows, with the frame on both sides. A width of 150 with a 1-pixel
    // frame gives 302 pixels across.
    card->setFixedSize(2 * columnWidth + 2 * card->frameWidth(),
                       5 * card->verticalHeader()->defaultSectionSize() + 2 * card->frameWidth());
    return card;
}

} // namespace kzr::ui
