/*
 * Converts a field's values between what callers give, what the file stores, what a field reads as
 * and what a grid shows. Given values go through toStored, which picks toReal, toInteger,
 * toBoolean or toDateTime by the field's type and yields nullopt when the value does not fit;
 * storedValue cuts text to the field's size, comparedValue does not. Date-times are kept as
 * fixed-width text in DateTimeFormat, which storedDateAndTime reads back by character position and
 * typedValue turns into a QDateTime. displayText and numberText render typed values in the user's
 * locale without group separators.
 */
#include "data/FieldValue.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace kzr::data {

namespace {

// Date-times are stored as text in this form, so that comparing texts compares times.
const QString DateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

QLocale numberLocale(const QLocale &locale)
{
    QLocale strict(locale);
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    return strict;
}

// Text is tried in a fixed order: the C locale with a point, the same with every comma made a
// point, then the user's locale; "1,45" fails the first and reads as 1.45 in the second. Other
// values use QVariant's own conversion, and infinite or NaN results are refused.
std::optional<double> toReal(const QVariant &value)
{
    bool ok = false;
    double number = 0;
    if (isText(value)) {
        const QString text = value.toString().trimmed();
        const QLocale c = numberLocale(QLocale::c());
        number = c.toDouble(text, &ok);
        if (!ok)
            number = c.toDouble(QString(text).replace(u',', u'.'), &ok);
        if (!ok)
            number = numberLocale(QLocale()).toDouble(text, &ok);
    } else {
        number = value.toDouble(&ok);
    }
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// A whole number in 64 bits; a fraction is rounded, halves away from zero.
std::optional<qint64> toInteger64(const QVariant &value)
{
    bool ok = false;
    if (isText(value)) {
        // Text of plain digits is read exactly as a 64-bit integer, so large values keep every
        // digit instead of passing through a double.
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        const QString text = value.toString().trimmed();
        const qlonglong number = numberLocale(QLocale::c()).toLongLong(text, &ok);
        if (ok)
            return number;
        if (digits.match(text).hasMatch())
            return std::nullopt; // beyond 64 bits; as a double it could pass for the limit
    } else if (value.typeId() == QMetaType::ULongLong) {
        const qulonglong number = value.toULongLong();
        if (number > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    } else if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float) {
        const qlonglong number = value.toLongLong(&ok); // exact for 64-bit integers
        if (ok)
            return number;
    }
    // Text with a fraction or exponent and every floating value arrive here: "2.5" rounds to 3,
    // "-2.5" to -3, "1e3" to 1000.
    const auto real = toReal(value);
    if (!real)
        return std::nullopt;
    // A double outside the range has no integer: converting it would be undefined. -2^63 and
    // 2^63 are exact doubles; every rounded value between them converts exactly.
    const double rounded = std::round(*real);
    if (!(rounded >= -0x1p63 && rounded < 0x1p63))
        return std::nullopt;
    return qint64(rounded);
}

// Integer fields narrow to 32 bits: 3000000000 passes toInteger64 but is refused for Integer and
// kept for LargeInt.
std::optional<qint64> toInteger(const QVariant &value, FieldType type)
{
    const auto number = toInteger64(value);
    if (number && type == FieldType::Integer &&
        (*number < std::numeric_limits<qint32>::min() ||
         *number > std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return number;
}

// Non-text uses QVariant's truth conversion; text, trimmed and in any case, takes only "true",
// "false", "1" or "0", so "yes" is refused.
std::optional<bool> toBoolean(const QVariant &value)
{
    if (!isText(value))
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// A QDate becomes the start of its day; text is read as ISO with milliseconds, then in the user's
// short format. The result is turned to local time, so the stored text is the local wall clock.
std::optional<QDateTime> toDateTime(const QVariant &value)
{
    QDateTime dateTime;
    if (value.typeId() == QMetaType::QDate) {
        dateTime = value.toDate().startOfDay();
    } else if (isText(value)) {
        const QString text = value.toString().trimmed();
        dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!dateTime.isValid())
            dateTime = QLocale().toDateTime(text, QLocale::ShortFormat);
    } else {
        dateTime = value.toDateTime();
    }
    if (!dateTime.isValid())
        return std::nullopt;
    return dateTime.toLocalTime();
}

// Values kept in memory have exactly the stored types, so they compare equal to the same row
// read again from the file.
std::optional<QVariant> toStored(const FieldDef &field, const QVariant &value, bool cutToSize)
{
    // Null and empty text become a null QVariant before any type check, so an empty value fits
    // every field type.
    if (value.isNull() || (isText(value) && value.toString().isEmpty()))
        return QVariant();
    switch (field.type) {
    case FieldType::Text: {
        // A QDateTime given to a text field is written in the stored date-time form, not
        // QVariant's own text.
        QString text = value.typeId() == QMetaType::QDateTime
                           ? value.toDateTime().toString(DateTimeFormat)
                           : value.toString();
        // A size of 0 or less leaves the text uncut; comparedValue passes false so filters see the
        // whole text.
        if (cutToSize && field.size > 0)
            text.truncate(field.size);
        return QVariant(text);
    }
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (const auto number = toInteger(value, field.type))
            return QVariant(qlonglong(*number));
        break;
    case FieldType::Double:
        if (const auto number = toReal(value))
            return QVariant(*number);
        break;
    case FieldType::Boolean:
        // Truth values are stored as the integers 0 and 1, which typedValue turns back into bool.
        if (const auto flag = toBoolean(value))
            return QVariant(qlonglong(*flag));
        break;
    case FieldType::DateTime:
        if (const auto dateTime = toDateTime(value))
            return QVariant(dateTime->toString(DateTimeFormat));
        break;
    }
    // Reached only when the chosen converter refused the value.
    return std::nullopt;
}

QDateTime storedDateTime(const QString &text)
{
    const auto [date, time] = storedDateAndTime(text);
    return QDateTime(date, time);
}

QLocale textLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

// Reads the stored form by position: grids and charts convert every date-time they show, and
// the general parser costs tens of microseconds a value.
std::pair<QDate, QTime> storedDateAndTime(const QString &text)
{
    // Only text exactly as long as DateTimeFormat (23 characters) takes the fast path; any other
    // length goes to the general parser.
    if (text.size() != DateTimeFormat.size()) {
        const QDateTime parsed = QDateTime::fromString(text, DateTimeFormat);
        return {parsed.date(), parsed.time()};
    }
    // Reads `digits` characters from `position`; any non-digit yields -1, which makes the QDate or
    // QTime invalid rather than a wrong valid one.
    const auto number = [&text](int position, int digits) {
        int value = 0;
        for (int i = position; i < position + digits; ++i) {
            // The unsigned subtraction wraps characters below '0' to large values, so one test
            // refuses both sides.
            const unsigned digit = text[i].unicode() - u'0';
            if (digit > 9)
                return -1;
            value = value * 10 + int(digit);
        }
        return value;
    };
    // Positions follow DateTimeFormat: year 0–3, month 5–6, day 8–9, hours 11–12, minutes 14–15,
    // seconds 17–18, milliseconds 20–22.
    return {QDate(number(0, 4), number(5, 2), number(8, 2)),
            QTime(number(11, 2), number(14, 2), number(17, 2), number(20, 3))};
}

std::optional<QVariant> storedValue(const FieldDef &field, const QVariant &value)
{
    return toStored(field, value, true);
}

std::optional<QVariant> comparedValue(const FieldDef &field, const QVariant &value)
{
    return toStored(field, value, false);
}

QVariant typedValue(FieldType type, const QVariant &stored)
{
    if (stored.isNull())
        return {};
    switch (type) {
    case FieldType::Text:
        return stored.toString();
    case FieldType::Integer:
    case FieldType::LargeInt:
        return stored.toLongLong();
    case FieldType::Double:
        return stored.toDouble();
    case FieldType::Boolean:
        return stored.toLongLong() != 0;
    case FieldType::DateTime:
        return storedDateTime(stored.toString());
    }
    return {};
}

QString displayText(FieldType type, const QVariant &typed)
{
    if (typed.isNull())
        return {};
    switch (type) {
    case FieldType::Double:
        // Fifteen significant digits with the user's decimal separator; textLocale drops group
        // separators so the text reads back with toReal.
        return textLocale().toString(typed.toDouble(), 'g', 15);
    case FieldType::Boolean:
        return typed.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime: {
        const QDateTime dateTime = typed.toDateTime();
        return QLocale().toString(dateTime.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               dateTime.time().toString(QStringLiteral("HH:mm:ss"));
    }
    case FieldType::Text:
    case FieldType::Integer:
    case FieldType::LargeInt:
        break;
    }
    return typed.toString();
}

// Keeps the 15-digit text when reading it back gives the same double, so 0.1 shows as "0.1"; a
// double needing more digits falls back to the shortest text that reads back exactly.
QString numberText(double value)
{
    const QLocale locale = textLocale();
    const QString shown = locale.toString(value, 'g', 15);
    bool ok = false;
    if (locale.toDouble(shown, &ok) == value && ok)
        return shown;
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace kzr::data
