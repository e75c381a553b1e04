#pragma once

#include "service/Matching.h"

#include <QList>
#include <QStringList>

// What the matching window shows of the matching state, computed without a widget.
namespace kzr::service {

// A colour difference or L*a*b* value as the matching window shows it: 2 decimals, right-aligned
// in 5 characters.
QString deText(double value);

// The grey of the swatch after a search: 255 less ten times the average dE, at least 0.
int greyLevel(double avgDe);

// The reference L*a*b* of the grid's data rows from the texts of their columns 2, 3, 4 (one
// entry per row from row 1; rows beyond the arrays are left out). A row with an empty cell has no
// reference; the row count becomes the number of rows given.
void readReferences(MatchRows &rows, const QList<QStringList> &labTexts);

// Average and largest dE of the rows that take part, as they were last computed.
DeSummary shownDe(const MatchRows &rows);

// The rows with a reference, and how many of them have no reading in this run.
struct ReadingCoverage
{
    int references = 0;
    int missing = 0;
};
ReadingCoverage readingCoverage(const MatchRows &rows);

// The certificate's grid: the title row and the data rows that take part.
QList<QStringList> certificateRows(const QList<QStringList> &grid, const MatchRows &rows);

} // namespace kzr::service
