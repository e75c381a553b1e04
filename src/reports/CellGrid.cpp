/*
 * Keeps spreadsheet cells in a sparse map keyed by row and column with the used extent, and
 * decides whether a number format shows dates, times or both. Built-in format ids and format
 * strings are judged separately; numberCell then turns a dated serial value into ISO text, and any
 * other value stays a number.
 */
#include "reports/CellGrid.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace kzr::reports {

namespace {

quint64 key(int row, int column)
{
    // Row in the high 32 bits, column in the low, so distinct pairs never collide.
    return quint64(quint32(row)) << 32 | quint32(column);
}

} // namespace

XlsCell CellSheet::cell(int row, int column) const
{
    return row < 0 || column < 0 ? XlsCell{} : m_cells.value(key(row, column));
}

void CellSheet::setCell(int row, int column, const XlsCell &cell)
{
    if (row < 0 || column < 0 || cell.kind == XlsCell::Kind::Empty)
        return;
    m_cells.insert(key(row, column), cell);
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
}

DateKind builtinDateKind(int format)
{
    // Excel's built-in formats that show dates and times.
    if ((format >= 14 && format <= 17) || (format >= 27 && format <= 31) ||
        (format >= 34 && format <= 36) || (format >= 50 && format <= 58))
        return DateKind::Date;
    if ((format >= 18 && format <= 21) || (format >= 32 && format <= 33) ||
        (format >= 45 && format <= 47))
        return DateKind::Time;
    return format == 22 ? DateKind::DateTime : DateKind::None;
}

DateKind formatKind(const QString &format)
{
    // The general format under its English and German names.
    if (format.compare(u"General", Qt::CaseInsensitive) == 0 ||
        format.compare(u"Standard", Qt::CaseInsensitive) == 0)
        return DateKind::None;
    bool date = false, time = false, month = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i].toLower();
        if (c == u'"') {
            // Quoted literal text is skipped by jumping to the closing quote; an unclosed quote
            // ends the scan.
            i = format.indexOf(u'"', i + 1);
            if (i < 0)
                break;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = format.indexOf(u']', i + 1);
            if (close < 0)
                break;
            const QString inner = format.mid(i + 1, close - i - 1).toLower();
            // A bracket counts as elapsed time only when every letter inside is the same h, m or
            // s, as in [h] or [mm]; [Red] does not.
            if (!inner.isEmpty() && inner.count(inner[0]) == inner.size() &&
                QStringLiteral("hms").contains(inner[0]))
                time = true;
            i = close;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        }
    }
    // An m is a month unless an hour or second marks time: "mm:ss" is a time only, "mmm" a date,
    // "d/m/yy h:mm" both.
    date = date || (month && !time);
    return date && time ? DateKind::DateTime
           : date       ? DateKind::Date
           : time       ? DateKind::Time
                        : DateKind::None;
}

XlsCell numberCell(double value, DateKind kind, bool date1904)
{
    // Up to the year 9999, as far as spreadsheets count.
    if (kind == DateKind::None || !(value >= 0 && value < 2958466))
        return {XlsCell::Kind::Number, value, {}};
    qint64 days = qint64(std::floor(value));
    // The fraction is rounded to whole seconds; 0.99999999 of a day rounds to 86400, which is
    // carried into the next day.
    qint64 seconds = std::llround((value - double(days)) * 86400);
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    // Serial 2 gives 1900-01-01 in the 1900 system; the 1904 system counts from 1904-01-01.
    const QDate date = (date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30)).addDays(days);
    const QString time = QTime(0, 0).addSecs(int(seconds)).toString(u"hh:mm:ss");
    const QString text = kind == DateKind::Date   ? date.toString(Qt::ISODate)
                         : kind == DateKind::Time ? time
                                                  : date.toString(Qt::ISODate) + u' ' + time;
    return {XlsCell::Kind::Text, 0.0, text};
}

} // namespace kzr::reports
