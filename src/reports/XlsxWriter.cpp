/*
 * Writes a list of sheets to an .xlsx file with libxlsxwriter, whose functions are reached through
 * a core::LazyLibrary object by the XLSX macro. writeXlsx first rejects any sheet with too many
 * rows and checks that the library opens. It then has libxlsxwriter write into a reserved
 * temporary beside the target. columnWidths sizes each column before its cells are written, and
 * three workbook-wide formats give bold headings and date cells. Only when the workbook closes
 * without error is the temporary renamed over the target.
 */
#include "reports/XlsxWriter.h"

#include "core/LazyLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <xlsxwriter.h>

namespace kzr::reports {

namespace {

// One library object for the process, made on the first call; writeXlsx opens it before any other
// XLSX call.
core::LazyLibrary &xlsxwriter()
{
    static core::LazyLibrary library("libxlsxwriter.so.4");
    return library;
}

// Calls the libxlsxwriter function `name` through the library object above with the remaining
// arguments, e.g. XLSX(format_set_bold, bold).
#define XLSX(name, ...) KZR_LAZY(xlsxwriter(), name)(__VA_ARGS__)

// Widths in characters for kinds whose text length is fixed: a date as yyyy-mm-dd takes 10, a
// date-time as yyyy-mm-dd hh:mm:ss takes 19, and MaxWidth caps long texts.
constexpr int NumberWidth = 11, DateWidth = 10, DateTimeWidth = 19, MaxWidth = 60;

// The widest value of each column in characters, the heading included.
QList<int> columnWidths(const XlsSheet &sheet)
{
    // Each heading gives its length plus 2 ("Name" gives 6), and only headed columns are sized, so
    // values beyond the heading's count are skipped below.
    QList<int> widths;
    for (const QString &name : sheet.heading)
        widths << int(name.size()) + 2;
    for (const QVariantList &row : sheet.rows) {
        for (qsizetype column = 0; column < row.size() && column < widths.size(); ++column) {
            const QVariant &value = row[column];
            int width = 0;
            switch (cellKind(value)) {
            case CellKind::None:
                break;
            case CellKind::Number:
            case CellKind::Bool:
                width = NumberWidth;
                break;
            case CellKind::Date:
                width = DateWidth;
                break;
            case CellKind::DateTime:
                width = DateTimeWidth;
                break;
            case CellKind::Text:
                // A 100-character text widens its column to 60, not 100.
                width = int(qMin<qsizetype>(value.toString().size(), MaxWidth));
                break;
            }
            // A width only grows, so a column ends as wide as its widest heading or value.
            widths[column] = qMax(widths[column], width);
        }
    }
    return widths;
}

// Deleter for the workbook's unique_ptr: workbook_close writes and frees a libxlsxwriter workbook,
// so an early return still releases it.
struct WorkbookCloser
{
    void operator()(lxw_workbook *book) const
    {
        if (book)
            XLSX(workbook_close, book);
    }
};

QString failure(lxw_error error)
{
    return QString::fromUtf8(XLSX(lxw_strerror, error));
}

} // namespace

QString writeXlsx(const QString &path, const QList<XlsSheet> &sheets)
{
    // Checked before anything is written: the data rows plus heading row 0 must fit XlsxMaxRows,
    // so 1048575 data rows are accepted and 1048576 are refused.
    for (const XlsSheet &sheet : sheets)
        if (sheet.rows.size() >= XlsxMaxRows)
            return QStringLiteral("the sheet \"%1\" has more than %2 rows")
                .arg(sheet.name)
                .arg(XlsxMaxRows);
    // When the library cannot be loaded, open() fills `missing` and that text is the result.
    if (QString missing; !xlsxwriter().open(&missing))
        return missing;
    // libxlsxwriter writes to a name: a temporary beside the file, renamed over it at the end.
    QTemporaryFile partial(QFileInfo(path).absolutePath() + QStringLiteral("/.xlsx-XXXXXX"));
    // The temporary only reserves a unique name in the target's directory; it is closed so
    // libxlsxwriter can write there, and QTemporaryFile still removes it on an early return.
    if (!partial.open())
        return partial.errorString();
    partial.close();
    // Set on the reserved file because QTemporaryFile creates it readable by its owner only.
    partial.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                           QFile::ReadOther);
    const QByteArray partialName = QFile::encodeName(partial.fileName());

    lxw_workbook_options options{};
    // In constant-memory mode a row is flushed once a later row is begun, so rows must come in
    // ascending order, as the loops below write them: heading row 0 first, then the data.
    options.constant_memory = LXW_TRUE;
    // Declared after `partial`, so on an early return the workbook is closed before QTemporaryFile
    // removes its file.
    std::unique_ptr<lxw_workbook, WorkbookCloser> book(
        XLSX(workbook_new_opt, partialName.constData(), &options));
    if (!book)
        return QStringLiteral("the workbook cannot be made");
    // Formats belong to the workbook and are shared by every sheet.
    lxw_format *bold = XLSX(workbook_add_format, book.get());
    XLSX(format_set_bold, bold);
    lxw_format *date = XLSX(workbook_add_format, book.get());
    XLSX(format_set_num_format, date, "yyyy-mm-dd");
    lxw_format *dateTime = XLSX(workbook_add_format, book.get());
    XLSX(format_set_num_format, dateTime, "yyyy-mm-dd hh:mm:ss");

    for (const XlsSheet &sheet : sheets) {
        // A null result means libxlsxwriter rejected the name, such as a duplicate or an overlong
        // one.
        lxw_worksheet *ws =
            XLSX(workbook_add_worksheet, book.get(), sheet.name.toUtf8().constData());
        if (!ws)
            return QStringLiteral("the sheet name \"%1\" cannot be used").arg(sheet.name);
        const QList<int> widths = columnWidths(sheet);
        for (qsizetype column = 0; column < widths.size(); ++column)
            XLSX(worksheet_set_column, ws, lxw_col_t(column), lxw_col_t(column), widths[column],
                 nullptr);
        for (qsizetype column = 0; column < sheet.heading.size(); ++column)
            XLSX(worksheet_write_string, ws, 0, lxw_col_t(column),
                 sheet.heading[column].toUtf8().constData(), bold);
        // Data rows sit under the heading: r = 0 goes to sheet row 1.
        for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
            const lxw_row_t row = lxw_row_t(r + 1);
            const QVariantList &values = sheet.rows[r];
            for (qsizetype c = 0; c < values.size(); ++c) {
                const QVariant &value = values[c];
                const lxw_col_t column = lxw_col_t(c);
                switch (cellKind(value)) {
                // An empty value leaves no cell at all.
                case CellKind::None:
                    break;
                case CellKind::Number:
                    XLSX(worksheet_write_number, ws, row, column, value.toDouble(), nullptr);
                    break;
                case CellKind::Bool:
                    XLSX(worksheet_write_boolean, ws, row, column, value.toBool(), nullptr);
                    break;
                case CellKind::Date:
                    // Dates are stored as dateSerial numbers under a date format, so they show as
                    // dates yet sort and compute as numbers.
                    XLSX(worksheet_write_number, ws, row, column, dateSerial(value.toDate()), date);
                    break;
                case CellKind::DateTime: {
                    const QDateTime at = value.toDateTime();
                    XLSX(worksheet_write_number, ws, row, column, dateSerial(at.date(), at.time()),
                         dateTime);
                    break;
                }
                case CellKind::Text:
                    // Text is cut to XlsMaxText characters before it is encoded as UTF-8.
                    XLSX(worksheet_write_string, ws, row, column,
                         value.toString().left(XlsMaxText).toUtf8().constData(), nullptr);
                    break;
                }
            }
        }
    }
    // release() hands the workbook to this close, so the deleter does not close it a second time;
    // this close writes the file and reports any error.
    if (const lxw_error error = XLSX(workbook_close, book.release()); error != LXW_NO_ERROR)
        return failure(error);
    // The temporary is in the target's directory, so the rename stays on one file system, and on
    // POSIX systems it replaces any old file in one step.
    if (std::rename(partialName.constData(), QFile::encodeName(path).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // Turned off so that QTemporaryFile's destructor does not try to remove the renamed file under
    // its old name.
    partial.setAutoRemove(false);
    return QString();
}

} // namespace kzr::reports
