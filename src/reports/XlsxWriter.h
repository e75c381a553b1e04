#pragma once

#include "reports/XlsWriter.h"

namespace kzr::reports {

// A sheet of an Office Open XML workbook holds at most this many rows, heading included.
constexpr int XlsxMaxRows = 1048576;

// Writes the sheets (as XlsSheet describes their cells) as an Office Open XML workbook (.xlsx)
// through libxlsxwriter: the heading bold, dates as date cells with a date format, column widths
// that fit the values, the first sheet active. Rows go to the file as they are written
// (libxlsxwriter's constant-memory mode), so a large log takes little memory. The file is
// replaced only once it is complete. An empty text on success, else the reason.
QString writeXlsx(const QString &path, const QList<XlsSheet> &sheets);

} // namespace kzr::reports
