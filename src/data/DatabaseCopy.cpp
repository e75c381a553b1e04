/*
 * Copies every table of one database into another that must hold no tables, inside one write
 * transaction on the target. The location form opens the source read-only and first makes an empty
 * file when the target file does not yet exist; if the copy fails, it deletes that file together
 * with its -wal and -shm files.
 */
#include "data/DatabaseCopy.h"

#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"

#include <QFile>
#include <QFileInfo>

namespace kzr::data {

namespace {

QString copyTables(Database &from, Database &to)
{
    if (!from.connect())
        return from.lastError();
    if (!to.connect())
        return to.lastError();
    const QStringList names = from.tableNames();
    if (!to.tableNames().isEmpty())
        return QStringLiteral("Database is not empty: %1").arg(to.shownName());
    // One transaction around all tables: a table that fails to copy rolls back every table copied
    // before it.
    if (!to.transaction())
        return to.lastError();
    for (const QString &name : names) {
        Table table(&from);
        table.setTableName(name);
        if (!table.copyInto(to)) {
            to.rollback();
            return QStringLiteral("%1: %2").arg(name, table.lastError());
        }
    }
    return to.commit() ? QString() : to.lastError();
}

} // namespace

bool copyDatabase(Database &from, Database &to, QString *error)
{
    *error = copyTables(from, to);
    return error->isEmpty();
}

bool copyDatabase(const QString &fromLocation, const QString &toLocation, QString *error)
{
    Database from, to;
    from.setLocation(fromLocation);
    from.setReadOnly(true);
    to.setLocation(toLocation);
    // Only a file made here is removed on failure; an existing target file is never deleted.
    const bool madeFile = !to.isServer() && !QFileInfo::exists(toLocation);
    if (madeFile && !createEmptyDatabase(toLocation, error))
        return false;
    *error = copyTables(from, to);
    to.disconnect(); // a file is complete without its WAL
    if (madeFile && !error->isEmpty())
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(toLocation + QLatin1String(suffix));
    return error->isEmpty();
}

} // namespace kzr::data
