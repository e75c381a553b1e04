#pragma once

// Helpers shared by the engine's classes; not part of the interface.

#include <QSqlError>
#include <QString>
#include <QStringList>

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

inline QString quotedList(const QStringList &names)
{
    QStringList list;
    for (const QString &name : names)
        list << quoted(name);
    return list.join(QStringLiteral(", "));
}

// The column that holds a row's identity, a key that is never given out twice (SQLite's row
// number declared AUTOINCREMENT, a sequence on PostgreSQL). It is no field.
inline const QString RowKey = QStringLiteral("rowid");

// What a failed statement means to the engine's users.
enum class Failure { Other, Busy, Constraint, NotADatabase };

inline QString message(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

} // namespace sql

} // namespace kzr::data
