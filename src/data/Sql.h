#pragma once

// Helpers shared by the engine's classes; not part of the interface.

#include <QSqlError>
#include <QString>

namespace kzr::data {

namespace sql {

// Names always travel as quoted identifiers, so no name can change what a statement does.
inline QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// The column that holds a row's identity: an alias of SQLite's own row number, declared
// INTEGER PRIMARY KEY AUTOINCREMENT so that no number is ever given out twice. It is no field.
inline const QString RowKey = QStringLiteral("rowid");

// SQLite cuts a statement at a NUL character; such a name could never be quoted safely.
inline bool isValidName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QChar(0));
}

// SQLite's primary result code (the driver may report extended codes).
inline int resultCode(const QSqlError &error)
{
    return error.nativeErrorCode().toInt() & 0xff;
}

constexpr int Busy = 5;
constexpr int Locked = 6;
constexpr int Constraint = 19;
constexpr int NotADatabase = 26;

inline bool isBusy(const QSqlError &error)
{
    const int code = resultCode(error);
    return code == Busy || code == Locked;
}

inline QString message(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

} // namespace sql

} // namespace kzr::data
