#pragma once

#include "device/Records.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace kzr::data {

class Table;

// Copies between the colour library (COLORLIB, JOBLIB) and the cells of a book row.

// The current colour of the library as a book row: the fields' texts (numbers as the user's
// locale writes them), Status "1" and the display colour computed from L, a and b. Nothing
// when the table has no current row.
std::optional<device::BookRow> bookRowOfColour(Table &colours);

// The current job's eight colours as book rows 1 to 8. An empty slot, or a name the library
// does not hold, leaves its row empty. The library's current row ends on the last colour found.
std::array<std::optional<device::BookRow>, device::BookPlaces> bookRowsOfJob(Table &jobs,
                                                                             Table &colours);

// Why a book row cannot be saved in the library.
enum class RowProblem {
    None,
    HeaderRow,   // not one of the rows 1 to 8
    NoReference, // an empty place, or one the instrument reported empty
    BadColour,   // the display colour is not a whole number
};
RowProblem rowProblem(int row, const device::BookRow &cells);

// The name a book row proposes: its Name cell without the blanks the instrument pads it with.
QString proposedName(const device::BookRow &cells);

struct SaveResult
{
    enum Outcome {
        Saved,
        Declined, // the name exists and the user kept it
        Refused,  // the table refused the write and has told its error handler
        Failed,   // the library was not written; `message` says why
    };
    Outcome outcome;
    QString message{};
};

// Saves a book row (one rowProblem() accepts) as the library colour `name`, cut to the field's
// size. Whether the name exists is decided inside the write lock, so two workstations saving
// one new name never make two rows; the lock is released before `confirmOverwrite` asks the
// user, and the check is made again afterwards. A refused post reaches the table's error
// handler; the table is left browsing either way.
SaveResult saveBookRow(Table &colours, const QString &name, const device::BookRow &cells,
                       const std::function<bool()> &confirmOverwrite);

} // namespace kzr::data
