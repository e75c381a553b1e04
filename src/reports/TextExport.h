#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariant>

namespace kzr::data {
class Table;
}

namespace kzr::reports {

// The rows of a measurement log as a tab-separated text: UTF-8 with byte-order mark, CR LF, a TAB
// after every field, the head line of field names first. Columns are written by their type
// (QMetaType ids): doubles with three decimals and "." right-aligned in 10 characters, whole
// numbers as they are, date-times as "yyyy-MM-dd HH:mm:ss", texts with TAB, CR and LF made blanks
// so rows and columns stay whole; any other type and an empty value leave the column empty.
QByteArray measurementLogText(const QStringList &fieldNames, const QList<int> &columnTypes,
                              const QList<QVariantList> &rows);

// Writes that text to a file; the reason of a failure, or an empty string.
QString writeMeasurementLogText(const QString &path, const QStringList &fieldNames,
                                const QList<int> &columnTypes, const QList<QVariantList> &rows);

// Writes the same text of the rows a closed log table would show (its filter, its order), each
// row formatted as it is read: a log of any length in little memory. The reason of a failed read
// or write, or an empty string; the file is left as it was on a failure.
QString streamMeasurementLogText(const QString &path, data::Table &log);

} // namespace kzr::reports
