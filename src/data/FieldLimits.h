#pragma once

#include "device/Records.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kzr::data {

// What each numeric field of a reference can hold, in one place for every entry point: typed
// cells, the measurement window's average, calibration targets, imports, drops into books and
// DOWNLOAD. The same fields live in COLORLIB, in the book rows and in the ISO table.
enum class ValueField {
    L,
    a,
    b,
    dE,
    C,
    M,
    Y,
    K,
    DTol,
    Tone,    // an ISO tone value (75 %, 50 %, 25 %): a whole number, may be negative
    ToneTol, // the tone values' tolerance
};

struct FieldLimit
{
    const char *name; // the field's name as COLORLIB and the grids' headings write it
    int decimals;     // decimals the windows show; the record's scale is 10^decimals
    // What the instrument's record carries: round(value × scale) in a signed 16-bit field, or
    // an unsigned 8-bit one.
    double recordMin;
    double recordMax;
    // What makes sense for the field; always inside what the record carries.
    double min;
    double max;
};

const FieldLimit &fieldLimit(ValueField field);
// A value of a field as the user reads it: the field's decimals, the user's separator.
QString fieldValueText(ValueField field, double value);
// "L", "a", "b", "dE", "C", "M", "Y", "K", "D-Tol" (without regard to case), as COLORLIB names
// them.
std::optional<ValueField> valueFieldNamed(QStringView name);

// A number as a user types it or the library writes it: blanks around it, a sign, digits with
// one decimal point or comma, an exponent ("1e-05"). Nothing else: no letters after it, no group
// separators, no "inf" or "nan".
std::optional<double> parseNumber(QStringView text);

enum class ValueProblem {
    None,
    Empty,      // nothing but blanks
    NotNumber,  // text that parseNumber refuses
    OutOfRange, // a number outside the field's sensible range
};

struct ValueCheck
{
    ValueProblem problem = ValueProblem::None;
    double value = 0.0;
    bool ok() const { return problem == ValueProblem::None; }
};

// A number against the field's sensible range.
ValueCheck checkValue(ValueField field, double value);
// A text read with parseNumber, then checked as a number.
ValueCheck checkValue(ValueField field, QStringView text);
// Whether the instrument's record can carry the value (after its rounding to the scale).
bool fitsRecord(ValueField field, double value);

// The number cells of a book row (L to D-Tol) with their fields.
struct CellField
{
    int column;
    ValueField field;
};
const std::array<CellField, 9> &bookRowFields();

struct CellProblem
{
    ValueField field;
    QString text; // the cell as it stands
    ValueCheck check;
};

// The first number cell of a row about to become a library colour or a reference that is not a
// sensible value. An empty cell is no value and passes (the library stores none, a record 0).
std::optional<CellProblem> checkLibraryRow(const device::BookRow &row);
// The first number cell of a book row that the instrument's records cannot carry: an empty cell
// goes as 0, text that is no number is refused.
std::optional<CellProblem> checkRecordRow(const device::BookRow &row);
// The same for the four cells of ISO entry k (fields L, a, b, dE or three tone values and their
// tolerance).
std::optional<CellProblem> checkIsoRecord(int k, const device::IsoFields &cells);

// The first cell of a book or of the ISO table that DOWNLOAD cannot send, and where it stands
// in the grid. A download sends nothing at all while there is one.
struct DownloadProblem
{
    int row;    // 1 to 8 in a book, 1 to 11 in the ISO table
    int column; // the grid's column
    CellProblem cell;
};
// The filled rows of a book (reference r in rows[r]); the others are not sent and not checked.
std::optional<DownloadProblem>
checkBookDownload(const std::array<device::BookRow, device::BookPlaces> &rows);
// The ISO table's fifteen entries (entry k in entries[k]).
std::optional<DownloadProblem>
checkIsoDownload(const std::array<device::IsoFields, device::IsoEntries> &entries);

} // namespace kzr::data
