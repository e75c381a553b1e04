#pragma once

#include <QString>
#include <QTemporaryFile>
#include <QVariant>
#include <memory>

namespace kzr::reports {

// The workbook's active sheet (the one Excel shows when it opens the file) of an Excel
// 97-2003 file, read through libfreexl. A workbook whose active sheet cannot be told gives its
// first worksheet.
class XlsReader
{
public:
    enum class Failure {
        None,
        Unreadable,  // the file cannot be opened: reason() has the system's text
        NotWorkbook, // not an Excel 97-2003 workbook
        Protected,   // the workbook is encrypted with a password
        Damaged,     // a workbook whose content is broken
    };

    XlsReader() = default;
    ~XlsReader();
    XlsReader(const XlsReader &) = delete;
    XlsReader &operator=(const XlsReader &) = delete;

    // False when the file cannot be read; failure() and reason() say why.
    bool open(const QString &path);
    Failure failure() const { return m_failure; }
    // The system's text for Unreadable, else the library's error code.
    QString reason() const { return m_reason; }

    QString sheetName() const { return m_sheetName; }
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    // A number (double), a text (QString; dates and times as ISO text) or null for an empty
    // cell, a cell outside the sheet or one the library cannot read.
    QVariant cell(int row, int column) const;

private:
    void fail(Failure failure, const QString &reason);

    std::unique_ptr<QTemporaryFile> m_copy; // what libfreexl reads
    const void *m_handle = nullptr;
    Failure m_failure = Failure::None;
    QString m_reason;
    QString m_sheetName;
    int m_rows = 0;
    int m_columns = 0;
};

// The name of the sheet that a workbook stream (BIFF8) marks active, or empty when the stream
// does not tell it.
QString activeSheetName(const QByteArray &workbookStream);

} // namespace kzr::reports
