#pragma once

#include "reports/CellGrid.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace kzr::reports {

// The workbook's active sheet (the one Excel shows when it opens the file) of an Excel
// 97-2003 file (BIFF8), read by our own reader. A workbook whose active sheet cannot be told
// gives its first worksheet.
class XlsReader : public CellGrid
{
public:
    enum class Failure {
        None,
        Unreadable,  // the file cannot be opened: reason() has the system's text
        NotWorkbook, // not an Excel 97-2003 workbook
        Protected,   // the workbook is encrypted with a password
        Damaged,     // a workbook whose content is broken
    };

    // False when the file cannot be read; failure() and reason() say why.
    bool open(const QString &path);
    // The same for the bytes of a file.
    bool read(const QByteArray &file);
    Failure failure() const { return m_failure; }
    // The system's text for Unreadable, else what is wrong with the file.
    QString reason() const { return m_reason; }

    QString sheetName() const { return m_sheetName; }
    // One past the last row and column that hold a value.
    int rowCount() const override { return m_rows; }
    int columnCount() const override { return m_columns; }
    // Empty for a cell without a value and one outside the sheet.
    XlsCell cell(int row, int column) const override;

private:
    bool fail(Failure failure, const QString &reason);

    Failure m_failure = Failure::None;
    QString m_reason;
    QString m_sheetName;
    int m_rows = 0;
    int m_columns = 0;
    QHash<quint32, XlsCell> m_cells; // by row << 16 | column
};

} // namespace kzr::reports
