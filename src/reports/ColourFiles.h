#pragma once

#include "reports/CellGrid.h"

#include <QString>
#include <memory>

namespace kzr::data {
class Table;
}

namespace kzr::reports {

// The formats colours travel in, told by a file's extension (without regard to case): .xlsx,
// CGATS text (.cgats, .it8, .txt), CxF (.cxf, .xml); anything else is an Excel 97-2003 workbook.
enum class ColourFormat { Xls, Xlsx, Cgats, Cxf };
ColourFormat colourFormatOf(const QString &path);

// A colour file read for the import, as a sheet of the spreadsheet import's columns.
struct ColourFile
{
    enum class Failure {
        None,
        Unreadable,     // the file cannot be opened: `reason` has the system's text
        NotWorkbook,    // no Excel 97-2003 workbook
        NotXlsx,        // no Office Open XML workbook
        Protected,      // a workbook encrypted with a password
        Damaged,        // a workbook whose content is broken
        NotCgats,       // no CGATS text: `reason` says why
        NoColourFields, // a CGATS text without a name or without L*a*b*
    };
    Failure failure = Failure::None;
    QString reason;
    std::unique_ptr<CellGrid> sheet;
    bool ok() const { return failure == Failure::None; }
};

// Reads an .xls, .xlsx or CGATS file by its extension (CxF has an import of its own).
ColourFile readColourFile(const QString &path);
// Why the import cannot take the file, as the user is told: the file's name, then the system's
// reason for a file that cannot be opened, ours for its content.
QString colourFileFailure(const ColourFile &read, const QString &path);

// Writes a table as the path's extension asks: .xls or .xlsx as one sheet (every field, the
// field names as heading), a colour library also as CGATS or CxF. An empty text on success,
// else the reason.
QString writeColourTable(const QString &path, const data::Table &table, const QString &sheetName);

} // namespace kzr::reports
