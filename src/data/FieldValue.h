#pragma once

#include "data/FieldDef.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <optional>

// Conversion of a field's values between the forms the engine knows:
// - given: whatever a caller sets (text typed by a user or read from a file, a number, a date);
// - stored: what the file holds and the table keeps in memory: QString, qlonglong (booleans as
//   0 and 1), double, date-time text, or a null QVariant for an empty value;
// - typed: what a field reads as: QString, qlonglong, double, bool or QDateTime;
// - text: what a grid shows.
namespace kzr::data {

// The value as the field stores it, text cut to the field's size; nullopt when it does not fit
// the field: no number, a number outside the range of an integer field (32 bits for Integer,
// 64 for LargeInt), not a truth value, not a date. An empty text or a null QVariant is null.
//
// Number text never has group separators ("1.450" is a density, never 1450); it is read with a
// point, then with a comma as the decimal separator, then in the user's locale, so it takes
// what GetReal takes and the user's own separator.
std::optional<QVariant> storedValue(const FieldDef &field, const QVariant &value);
// The same, but text is not cut: what a filter compares the stored values with.
std::optional<QVariant> comparedValue(const FieldDef &field, const QVariant &value);

QVariant typedValue(FieldType type, const QVariant &stored);

// Date and time of a stored date-time, read without the time-zone conversion of a local QDateTime
// (a system call each): for readers of many rows.
std::pair<QDate, QTime> storedDateAndTime(const QString &stored);

// Doubles with up to 15 significant digits and the user's decimal separator, booleans as True
// or False, date-times in the user's short date and HH:mm:ss; empty when null.
QString displayText(FieldType type, const QVariant &typed);

// A number as text that reads back as exactly the same double: as displayText shows it when its
// 15 digits are enough, else with as many digits as it takes. Used where a user edits a number.
QString numberText(double value);

} // namespace kzr::data
