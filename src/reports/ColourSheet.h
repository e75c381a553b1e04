#pragma once

#include "data/ColourCopy.h"
#include "data/FieldLimits.h"
#include "reports/XlsWriter.h"

#include <array>
#include <optional>

namespace kzr::reports {

class CellGrid;

// Why a sheet row was not imported: its first cell (by column) that cannot be taken.
struct SheetRefusal
{
    enum class Reason {
        Empty,      // L, a or b without a value
        NotNumber,  // a number column holding something else
        OutOfRange, // a number outside what the field can hold
        Error,      // a spreadsheet error value (#DIV/0!, #N/A, ...) in any column
    };
    int row = 0;    // as the spreadsheet program numbers it: the heading is row 1
    QString column; // the field the column fills: Name, L, a, ..., D-Tol, Descr
    Reason reason = Reason::Empty;
    QString text;                          // the cell as the sheet shows it
    std::optional<data::ValueField> field; // of a number column: whose range applies
};

// A sheet row the import takes.
struct SheetColour
{
    int row = 0; // as the spreadsheet program numbers it
    QString name;
    QString descr;
    std::array<double, 9> values{}; // L, a, b, dE, C, M, Y, K, D-Tol
};

// What the import makes of a sheet before it touches a library: from the second row on, until
// a row whose first cell is empty, the columns Name, L, a, b, dE, C, M, Y, K, D-Tol, Descr, a
// formula cell by its stored result. A row is refused when L, a or b is missing, when a number
// column holds no number (a text must read as one in the user's notation) or a number outside
// the field's range, or when any cell holds an error value; other numbers may be empty (0).
struct CheckedSheet
{
    QList<SheetColour> colours;
    int refused = 0;
    QList<SheetRefusal> refusals; // the first FirstRefusals of them
    static constexpr int FirstRefusals = 5;
};
CheckedSheet checkColourSheet(const CellGrid &sheet);

struct SheetImport
{
    data::CopyOutcome written; // imported and skipped; nothing written when it failed
    int refused = 0;
    QList<SheetRefusal> refusals; // the first few
};

// Appends the colours a sheet holds (checkColourSheet) to a colour table, RGB computed from
// L*a*b*. A name the table already holds (as it would store it, cut to the field's size) is
// skipped. All or nothing, in one transaction of the table's database, which is read again
// inside it; models reload once at the end.
SheetImport importColourSheet(const CellGrid &sheet, data::Table &colours);

// The summary of an import that was written: the counts, then the first refused rows, one a line.
QString sheetImportSummary(const SheetImport &imported);

// Every row of a table, first to last, with its field names as the heading, each value in its
// field's type. The table's cursor does not move.
XlsSheet tableSheet(const data::Table &table, const QString &sheetName);

} // namespace kzr::reports
