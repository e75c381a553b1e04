#pragma once

#include "reports/XlsReader.h"

#include <functional>
#include <optional>

namespace kzr::reports {

// The active sheet of an Office Open XML workbook (.xlsx), read from its zip with libzip and
// QXmlStreamReader, as a spreadsheet program shows it: shared and inline texts, numbers, a
// formula by the result it stored, booleans as TRUE or FALSE, error values, dates and times (by
// their cell's number format) as ISO text. A workbook whose active sheet cannot be told gives
// its first worksheet.
class XlsxReader : public CellGrid
{
public:
    using Failure = XlsReader::Failure;

    // False when the file cannot be read; failure() and reason() say why.
    bool open(const QString &path);
    // The same for the bytes of a file.
    bool read(const QByteArray &file);
    // The same for a package's parts by their names in the zip: a part, or nothing when it is
    // missing or cannot be unpacked (then with a problem).
    using Parts = std::function<std::optional<QByteArray>(const QString &name, QString *problem)>;
    bool readPackage(const Parts &parts);
    Failure failure() const { return m_failure; }
    QString reason() const { return m_reason; }

    QString sheetName() const { return m_sheetName; }
    int rowCount() const override { return m_cells.rowCount(); }
    int columnCount() const override { return m_cells.columnCount(); }
    XlsCell cell(int row, int column) const override { return m_cells.cell(row, column); }

    // What one part of the zip may unpack to: a crafted file could unpack to gigabytes.
    static constexpr qint64 MaxPartSize = 256 * 1024 * 1024;
    // What a spreadsheet program's sheet holds.
    static constexpr int MaxRows = 1048576, MaxColumns = 16384;

private:
    bool fail(Failure failure, const QString &reason);

    Failure m_failure = Failure::None;
    QString m_reason;
    QString m_sheetName;
    CellSheet m_cells;
};

} // namespace kzr::reports
