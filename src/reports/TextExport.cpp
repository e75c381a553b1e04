#include "reports/TextExport.h"

#include "core/SaveFile.h"

#include <QDateTime>
#include <charconv>
#include <cstdio>

namespace kzr::reports {

namespace {

void appendValue(QByteArray &out, int type, const QVariant &value)
{
    if (value.isNull())
        return;
    switch (type) {
    case QMetaType::Double: {
        // to_chars never uses the user's locale: "." always.
        char number[64];
        const auto written = std::to_chars(number, number + sizeof number, value.toDouble(),
                                           std::chars_format::fixed, 3);
        const int length = int(written.ptr - number);
        out.append(qMax(0, 10 - length), ' ');
        out.append(number, length);
        return;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
        out.append(QByteArray::number(value.toLongLong()));
        return;
    case QMetaType::QDateTime: {
        // yyyy-MM-dd HH:mm:ss, without parsing a format string for every row.
        const QDateTime when = value.toDateTime();
        const QDate date = when.date();
        const QTime time = when.time();
        char text[32];
        const int length =
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.year(),
                          date.month(), date.day(), time.hour(), time.minute(), time.second());
        out.append(text, length);
        return;
    }
    case QMetaType::QString: {
        QByteArray text = value.toString().toUtf8();
        for (char &c : text)
            if (c == '\t' || c == '\r' || c == '\n')
                c = ' ';
        out.append(text);
        return;
    }
    default:
        return;
    }
}

} // namespace

QByteArray measurementLogText(const QStringList &fieldNames, const QList<int> &columnTypes,
                              const QList<QVariantList> &rows)
{
    QByteArray out("\xEF\xBB\xBF");
    // About 16 bytes a field, reserved once so a long log is not copied while it grows.
    out.reserve(out.size() + (rows.size() + 1) * 16 * qMax(1, int(fieldNames.size())));
    for (const QString &name : fieldNames)
        out.append(name.toUtf8()).append('\t');
    out.append("\r\n");
    for (const QVariantList &row : rows) {
        for (int c = 0; c < columnTypes.size(); ++c) {
            appendValue(out, columnTypes[c], c < row.size() ? row[c] : QVariant());
            out.append('\t');
        }
        out.append("\r\n");
    }
    return out;
}

QString writeMeasurementLogText(const QString &path, const QStringList &fieldNames,
                                const QList<int> &columnTypes, const QList<QVariantList> &rows)
{
    return kzr::core::saveFile(path, measurementLogText(fieldNames, columnTypes, rows));
}

} // namespace kzr::reports
