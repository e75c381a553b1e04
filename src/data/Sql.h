#pragma once

// Helpers shared by the engine's classes; not part of the interface.

#include <QSqlError>
#include <QString>

namespace kzr::data {

namespace sql {

// The two engines a database can live on.
enum class Engine { SQLite, PostgreSQL };

// Names always travel as quoted identifiers, so no name can change what a statement does.
inline QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// The column that holds a row's identity, a key that is never given out twice (SQLite's row
// number declared AUTOINCREMENT, a sequence on PostgreSQL). It is no field.
inline const QString RowKey = QStringLiteral("rowid");

// PostgreSQL cuts a longer identifier without an error, so two long names could become one table.
constexpr int MaxServerNameBytes = 63;

// SQLite cuts a statement at a NUL character; such a name could never be quoted safely.
inline bool isValidName(Engine engine, const QString &name)
{
    return !name.isEmpty() && !name.contains(QChar(0)) &&
           (engine == Engine::SQLite || name.toUtf8().size() <= MaxServerNameBytes);
}

// What a failed statement means to the engine's users.
enum class Failure { Other, Busy, Constraint, NotADatabase };

// SQLite's primary result codes (the driver may report extended codes).
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteConstraint = 19;
constexpr int SqliteNotADatabase = 26;

inline Failure failureKind(Engine engine, const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    if (engine == Engine::PostgreSQL) {
        // SQLSTATE: class 23 integrity constraints; a lock time-out (55P03), deadlock and
        // serialization failures mean another user holds what the statement needs.
        if (code.startsWith(QLatin1String("23")))
            return Failure::Constraint;
        if (code == QLatin1String("55P03") || code == QLatin1String("40P01") ||
            code == QLatin1String("40001"))
            return Failure::Busy;
        return Failure::Other;
    }
    switch (code.toInt() & 0xff) {
    case SqliteBusy:
    case SqliteLocked:
        return Failure::Busy;
    case SqliteConstraint:
        return Failure::Constraint;
    case SqliteNotADatabase:
        return Failure::NotADatabase;
    default:
        return Failure::Other;
    }
}

inline QString message(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

} // namespace sql

} // namespace kzr::data
