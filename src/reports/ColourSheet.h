#pragma once

#include "data/ColourCopy.h"
#include "reports/XlsWriter.h"

namespace kzr::reports {

class XlsReader;

// Appends the colours of a sheet to a colour table: from the second row on, until a row whose
// first cell is empty, the columns Name, L, a, b, dE, C, M, Y, K, D-Tol, Descr; the numbers
// read as GetReal reads text, RGB computed from L*a*b*. A name the table already holds (as it
// would store it, cut to the field's size) is skipped. All or nothing, in one transaction of
// the table's database, which is read again inside it; models reload once at the end.
data::CopyOutcome importColourSheet(const XlsReader &sheet, data::Table &colours);

// Every row of a table, first to last, with its field names as the heading, each value in its
// field's type. The table's cursor does not move.
XlsSheet tableSheet(const data::Table &table, const QString &sheetName);

} // namespace kzr::reports
