#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

namespace kzr::reports {

// One worksheet: a heading row in bold, then rows of typed values. A value becomes a number
// cell (any number), a boolean cell, a date cell (QDate, QDateTime: a number of days with a
// date format), nothing (null or an invalid number) or a text cell (anything else, as text).
struct XlsSheet
{
    QString name; // at most 31 characters, none of : \ / ? * [ ]
    QStringList heading;
    QList<QVariantList> rows;
};

// What a value becomes in a workbook's cell, as XlsSheet describes.
enum class CellKind { None, Number, Bool, Date, DateTime, Text };
CellKind cellKind(const QVariant &value);
// Days since 1899-12-30, the serial numbers of the 1900 date system.
double dateSerial(const QDate &date, const QTime &time = QTime(0, 0));

// A sheet holds at most this many rows, heading included, and 256 columns.
constexpr int XlsMaxRows = 65536;
constexpr int XlsMaxColumns = 256;
// Excel's limit for the text of one cell; longer texts are cut.
constexpr int XlsMaxText = 32767;

// An Excel 97-2003 workbook (BIFF8 in a compound file): Arial 10 pt, the heading bold, column
// widths that fit the longest value, the first sheet active.
QByteArray xlsWorkbook(const QList<XlsSheet> &sheets);

// Writes the workbook atomically: an empty text on success, else the reason.
QString writeXls(const QString &path, const QList<XlsSheet> &sheets);

} // namespace kzr::reports
