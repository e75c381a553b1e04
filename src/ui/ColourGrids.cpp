/*
 * Builds and fills the two grids the measurement and accept windows share, and turns the reading
 * grid into a library row. The make functions create the grids and their delegates, and the reset
 * and label functions write their fixed texts. showClosest fills the result grid from a search,
 * and libraryRow reads the reading grid's cells as text. saveToLibrary checks that row, writes it
 * and shows any failure to the user. Every cell is addressed through the column and row constants
 * shared with the header.
 */
#include "ui/ColourGrids.h"

#include "core/Language.h"
#include "core/LanguageTexts.h"
#include "core/NumberText.h"
#include "core/mymath.h"
#include "data/Database.h"
#include "reports/CxfReader.h"
#include "ui/ColorDB.h"
#include "ui/GridCells.h"
#include "ui/Prompt.h"
#include "ui/SwatchDelegate.h"
#include "ui/ValueInput.h"

#include <QDir>
#include <QHeaderView>
#include <QTableWidget>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::device;

namespace kzr::ui {

namespace {

const char *const Title = "KALMIR ZR Connect";
// Three result rows sit under the heading row; column 5 holds the screen colour value, which
// SwatchDelegate paints as a swatch.
constexpr int ResultRows = 3, SwatchColumn = 5;

// Takes columns before rows, the reverse of MakeWholeGrid, so plainGrid(4, 6) gives 4 columns and
// 6 rows.
QTableWidget *plainGrid(int columns, int rows, QWidget *parent)
{
    return MakeWholeGrid(rows, columns, parent);
}

QString nameLabel()
{
    return languageText(LanguageText::NameHeading) + ":";
}

QString descrLabel()
{
    return languageText(LanguageText::DescrHeading) + ":";
}

} // namespace

QTableWidget *makeReadingGrid(QWidget *parent)
{
    QTableWidget *grid = plainGrid(4, 6, parent);
    // L, a, b and the tolerance dE beside their labels; the four densities and D-Tol.
    grid->setItemDelegate(new NumberCellDelegate(
        [](const QModelIndex &index) -> std::optional<NumberCellDelegate::NumberCell> {
            // Rows 1 to 4 of the value column map to L, a, b and dE, and rows 1 to 5 of the
            // density column map to C, M, Y, K and D-Tol; for example row 4 in column 1 gives
            // valueFields[3] = dE, and row 5 in column 3 gives densityFields[4] = DTol.
            const int row = index.row();
            const bool values = index.column() == ValueColumn && row >= 1 && row <= ToleranceRow;
            const bool densities = index.column() == DensityColumn && row >= 1;
            // Row 0 (name, description), row 5 of the value column and the label columns get no
            // number delegate, so they take plain text.
            if (!values && !densities)
                return std::nullopt;
            const ValueField valueFields[] = {ValueField::L, ValueField::a, ValueField::b,
                                              ValueField::dE};
            const ValueField densityFields[] = {ValueField::C, ValueField::M, ValueField::Y,
                                                ValueField::K, ValueField::DTol};
            return NumberCellDelegate::NumberCell{
                values ? valueFields[row - 1] : densityFields[row - 1],
                index.siblingAtColumn(index.column() - 1).data().toString()};
        },
        grid));
    return grid;
}

QTableWidget *makeResultGrid(QWidget *parent)
{
    QTableWidget *grid = plainGrid(6, 4, parent);
    grid->setItemDelegateForColumn(SwatchColumn, new SwatchDelegate(grid));
    return grid;
}

void resetReadingGrid(QTableWidget *grid)
{
    // Row 5 has no value label, because the value column ends at the tolerance row.
    const QString labels[6][2] = {{nameLabel(), descrLabel()},
                                  {"L", "C"},
                                  {"a", "M"},
                                  {"b", "Y"},
                                  {"dE", "K"},
                                  {"", "D-Tol"}};
    for (int row = 0; row < 6; ++row) {
        SetCell(grid, row, 0, labels[row][0]);
        SetCell(grid, row, ValueColumn, QString());
        SetCell(grid, row, 2, labels[row][1]);
        SetCell(grid, row, DensityColumn, QString());
    }
    // The presets are written after the loop has emptied the cells, so the tolerances start at
    // their defaults: dE with one decimal and D-Tol with three.
    SetCell(grid, ToleranceRow, ValueColumn, QString::number(kzr::reports::PresetDE, 'f', 1));
    SetCell(grid, DTolRow, DensityColumn, QString::number(kzr::reports::PresetDTol, 'f', 3));
}

// Rewrites only the labels that depend on the language and leaves the values and the letter labels
// as they are.
void labelColourGrids(QTableWidget *readingGrid, QTableWidget *resultGrid)
{
    SetCell(readingGrid, 0, 0, nameLabel());
    SetCell(readingGrid, 0, 2, descrLabel());
    SetCell(resultGrid, 0, 0, nameLabel());
}

void resetResultGrid(QTableWidget *grid)
{
    grid->setColumnWidth(0, 100);
    grid->setColumnWidth(SwatchColumn, 100);
    const QString headings[] = {nameLabel(), "L", "a", "b", "dE", ""};
    for (int column = 0; column < 6; ++column) {
        SetCell(grid, 0, column, headings[column]);
        for (int row = 1; row <= ResultRows; ++row)
            SetCell(grid, row, column, QString());
    }
}

void showClosest(QTableWidget *grid, const QList<ClosestColour> &colours)
{
    for (int row = 1; row <= ResultRows; ++row) {
        // Six empty strings, so a row with no colour (e.g. row 3 when two colours are found) is
        // cleared of an earlier search.
        QStringList cells(6);
        if (row <= colours.size()) {
            const ClosestColour &c = colours[row - 1];
            cells = {c.name,
                     fixedText(c.L, 2),
                     fixedText(c.a, 2),
                     fixedText(c.b, 2),
                     fixedText(c.dE, 2),
                     QString::number(kzr::core::screenColourOfLab(c.L, c.a, c.b))};
        }
        for (int column = 0; column < 6; ++column)
            SetCell(grid, row, column, cells[column]);
    }
}

BookRow libraryRow(const QTableWidget *grid, qint32 screenColour)
{
    // The cells are copied as text without checks; saveToLibrary checks them before anything is
    // written.
    BookRow cells;
    cells[ColDisplay] = QString::number(screenColour);
    cells[ColName] = CellText(grid, NameRow, ValueColumn);
    cells[ColDescr] = CellText(grid, NameRow, DensityColumn);
    cells[ColL] = CellText(grid, 1, ValueColumn);
    cells[Cola] = CellText(grid, 2, ValueColumn);
    cells[Colb] = CellText(grid, 3, ValueColumn);
    cells[ColdE] = CellText(grid, ToleranceRow, ValueColumn);
    cells[ColC] = CellText(grid, 1, DensityColumn);
    cells[ColM] = CellText(grid, 2, DensityColumn);
    cells[ColY] = CellText(grid, 3, DensityColumn);
    cells[ColK] = CellText(grid, 4, DensityColumn);
    cells[ColDTol] = CellText(grid, DTolRow, DensityColumn);
    return cells;
}

SaveResult::Outcome saveToLibrary(QWidget *parent, const QString &name, const BookRow &cells)
{
    // A row that fails the check is refused before the library is touched, with message 12 and the
    // reason.
    if (const std::optional<CellProblem> problem = checkLibraryRow(cells)) {
        prompt().error(parent, Title, messageText(12) + "\n" + valueProblemText(*problem));
        return SaveResult::Refused;
    }
    // saveBookRow calls the lambda to ask before replacing a colour of that name, and the user's
    // answer decides.
    const SaveResult saved = saveBookRow(*FrmColorDB->COLORLIBTAB, name, cells, [parent] {
        return prompt().question(parent, Title, messageText(4));
    });
    // Only a failed write is shown here, naming the database file and the message of the save.
    if (saved.outcome == SaveResult::Failed)
        prompt().error(parent, Title,
                       messageText(12) + "\n" +
                           QDir::toNativeSeparators(FrmColorDB->KALMIRDB->fileName()) + ": " +
                           saved.message);
    return saved.outcome;
}

QString messageText(int entry)
{
    // Entries are offsets from the start of the MESSAGES section; entry 4, for example, is the
    // replace question asked above.
    return GetLanguageString(IndexOf("MESSAGES") + entry);
}

} // namespace kzr::ui
