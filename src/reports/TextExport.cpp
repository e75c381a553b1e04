#include "reports/TextExport.h"

#include "core/SaveFile.h"
#include "data/MeasurementLog.h"
#include "data/Table.h"

#include <QDateTime>
#include <QStringEncoder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace kzr::reports {

namespace {

// Appends to a byte array through a pointer into room made beforehand: the array's own appends,
// a call and a check each, cost more than the short texts of a row.
class Appender
{
public:
    explicit Appender(QByteArray &out) : m_out(out), m_used(out.size()) {}
    ~Appender() { m_out.resize(m_used); }
    Appender(const Appender &) = delete;
    Appender &operator=(const Appender &) = delete;

    // Where the next `bytes` bytes at most go; advance() then takes the end of what was written.
    char *room(qsizetype bytes)
    {
        if (m_out.size() - m_used < bytes)
            // Room for a row or more at a time; the array grows its capacity geometrically.
            m_out.resize(m_used + qMax(bytes, qsizetype(4096)));
        return m_out.data() + m_used;
    }
    void advance(const char *to) { m_used = to - m_out.constData(); }
    void append(char c)
    {
        *room(1) = c;
        ++m_used;
    }

private:
    QByteArray &m_out;
    qsizetype m_used;
};

// A number as printf's "%0*d" writes it: at least `width` characters, a minus sign among them.
char *padded(char *to, int value, int width)
{
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    char digits[12];
    int count = 0;
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        *to++ = '-';
        --width;
    }
    for (int i = count; i < width; ++i)
        *to++ = '0';
    while (count > 0)
        *to++ = digits[--count];
    return to;
}

// A number with three decimals as to_chars writes it in fixed notation, exactly rounded. Where
// long double holds the product of a double and 1000 exactly (x86's 64-bit significand), the
// digits come from that whole number: several times faster, and a log has eight numbers a row.
char *fixedThree(char *to, char *end, double value)
{
    if constexpr (std::numeric_limits<long double>::digits >= 64) {
        // 53 bits times the 7 significant bits of 1000: exact, and nearbyintl rounds half to
        // even as the exact decimal expansion does.
        const long double thousandths = std::nearbyintl(static_cast<long double>(value) * 1000);
        if (std::isfinite(value) && std::fabs(thousandths) < 1e18L) {
            auto whole = static_cast<unsigned long long>(std::fabs(thousandths));
            if (std::signbit(value))
                *to++ = '-';
            to = std::to_chars(to, end, whole / 1000).ptr;
            whole %= 1000;
            to[0] = '.';
            to[1] = char('0' + whole / 100);
            to[2] = char('0' + whole / 10 % 10);
            to[3] = char('0' + whole % 10);
            return to + 4;
        }
    }
    return std::to_chars(to, end, value, std::chars_format::fixed, 3).ptr;
}

void appendValue(Appender &out, int type, const QVariant &value)
{
    if (value.isNull())
        return;
    switch (type) {
    case QMetaType::Double: {
        // to_chars never uses the user's locale: "." always. The widest double has 309 digits
        // before the point.
        char number[320];
        const int length =
            int(fixedThree(number, number + sizeof number, value.toDouble()) - number);
        const int blanks = qMax(0, 10 - length);
        char *to = out.room(blanks + length);
        std::memset(to, ' ', size_t(blanks));
        std::memcpy(to + blanks, number, size_t(length));
        out.advance(to + blanks + length);
        return;
    }
    case QMetaType::Int:
    case QMetaType::LongLong: {
        char *to = out.room(24);
        out.advance(std::to_chars(to, to + 24, value.toLongLong()).ptr);
        return;
    }
    case QMetaType::QDateTime: {
        // yyyy-MM-dd HH:mm:ss, without parsing a format string for every row.
        const QDateTime when = value.toDateTime();
        const QDate date = when.date();
        const QTime time = when.time();
        char *to = out.room(64);
        to = padded(to, date.year(), 4);
        *to++ = '-';
        to = padded(to, date.month(), 2);
        *to++ = '-';
        to = padded(to, date.day(), 2);
        *to++ = ' ';
        to = padded(to, time.hour(), 2);
        *to++ = ':';
        to = padded(to, time.minute(), 2);
        *to++ = ':';
        out.advance(padded(to, time.second(), 2));
        return;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        char *const from = out.room(utf8.requiredSpace(text.size()));
        char *const to = utf8.appendToBuffer(from, text);
        // Rows and columns stay whole.
        std::replace_if(
            from, to, [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
        out.advance(to);
        return;
    }
    default:
        return;
    }
}

// The byte-order mark and the head line of field names.
void appendHead(QByteArray &out, const QStringList &fieldNames)
{
    out.append("\xEF\xBB\xBF");
    for (const QString &name : fieldNames)
        out.append(name.toUtf8()).append('\t');
    out.append("\r\n");
}

void appendRow(QByteArray &bytes, const QList<int> &columnTypes, const QVariantList &row)
{
    Appender out(bytes);
    for (int c = 0; c < columnTypes.size(); ++c) {
        appendValue(out, columnTypes[c], c < row.size() ? row[c] : QVariant());
        out.append('\t');
    }
    out.append('\r');
    out.append('\n');
}

} // namespace

QByteArray measurementLogText(const QStringList &fieldNames, const QList<int> &columnTypes,
                              const QList<QVariantList> &rows)
{
    QByteArray out;
    // About 16 bytes a field, reserved once so a long log is not copied while it grows.
    out.reserve(3 + (rows.size() + 1) * 16 * qMax(1, int(fieldNames.size())));
    appendHead(out, fieldNames);
    for (const QVariantList &row : rows)
        appendRow(out, columnTypes, row);
    return out;
}

QString writeMeasurementLogText(const QString &path, const QStringList &fieldNames,
                                const QList<int> &columnTypes, const QList<QVariantList> &rows)
{
    return kzr::core::saveFile(path, measurementLogText(fieldNames, columnTypes, rows));
}

QString streamMeasurementLogText(const QString &path, data::Table &log)
{
    // Handed to the file in pieces of about this size: few writes, little memory.
    constexpr qsizetype Piece = 1 << 18;
    QString readFailure;
    const QString reason = core::saveFile(path, [&](QIODevice &file) {
        QByteArray out;
        out.reserve(Piece + 4096);
        bool written = true;
        const auto hand = [&] {
            written = file.write(out) == out.size();
            out.resize(0); // keeps the room for the next piece
            return written;
        };
        QList<data::FieldDef> fields;
        QList<int> types;
        // The text reads numbers and texts from their stored values as from their typed ones;
        // only date-times are read into their typed values first.
        QList<int> dateTimes;
        const bool read = log.readRows(
            [&](const QList<data::FieldDef> &definition) {
                fields = definition;
                types = data::columnTypes(fields);
                QStringList names;
                for (int c = 0; c < fields.size(); ++c) {
                    names << fields[c].name;
                    if (fields[c].type == data::FieldType::DateTime)
                        dateTimes << c;
                }
                appendHead(out, names);
            },
            [&](QVariantList &row) {
                for (const int c : std::as_const(dateTimes))
                    row[c] = data::shownValue(fields[c], row[c]);
                appendRow(out, types, row);
                return out.size() < Piece || hand();
            });
        if (!read && written)
            readFailure = log.lastError();
        return read && hand();
    });
    return readFailure.isEmpty() ? reason : readFailure;
}

} // namespace kzr::reports
