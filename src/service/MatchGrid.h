#pragma once

#include <QList>
#include <QString>
#include <array>

namespace kzr::service {

// One reference handed to the matching window: display colour, L, a, b (the texts of the
// matching grid's columns 1 to 4).
using MatchReference = std::array<QString, 4>;

// The matching arrays hold white and 30 references.
inline constexpr int MaxMatchRows = 31;

// The matching grid's rows from row 1 when a book page is active: white (92.0, 0.0, 2.6), then
// every place of books A to D, in that order, whose display colour is neither empty nor
// "EMPTY"; at most MaxMatchRows rows. `places` are the books' places in order; `leftOut` gets
// how many references did not fit.
QList<MatchReference> matchRowsFromBooks(const QList<MatchReference> &places,
                                         int *leftOut = nullptr);

// The rows when the ISO check page is active: ISO rows 1 to 11 as they stand.
QList<MatchReference> matchRowsFromIso(const QList<MatchReference> &isoRows);

// The grid's row count for these rows: the header row and one per row.
inline int matchGridRowCount(const QList<MatchReference> &rows)
{
    return int(rows.size()) + 1;
}

} // namespace kzr::service
