#include "data/Database.h"

#include "data/Sql.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>

namespace kzr::data {

namespace {

QString uniqueConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("kzr-data-%1").arg(++counter);
}

// A "file:" URI keeps '?', '#', '%' and blanks of the path as part of the name; mode=rw makes
// SQLite refuse to create a missing file, mode=ro refuses every write.
QString fileUri(const QString &path, bool readOnly)
{
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()) +
           (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"));
}

} // namespace

Database::Database(const QString &alias, bool multiUser, QObject *parent)
    : QObject(parent), m_alias(alias), m_multiUser(multiUser),
      m_connectionName(uniqueConnectionName())
{}

Database::~Database()
{
    disconnect();
}

bool Database::fail(const QString &message)
{
    m_lastError = message;
    return false;
}

bool Database::connect()
{
    if (isConnected())
        return true;
    m_lastError.clear();
    const QFileInfo info(m_fileName);
    if (m_fileName.isEmpty() || !info.isFile())
        return fail(tr("Database file not found: %1").arg(m_fileName));

    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(fileUri(info.absoluteFilePath(), m_readOnly));
    m_db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeout));
    bool ok = m_db.open();
    QSqlError error = m_db.lastError();
    if (ok) {
        // Opening reads nothing: the first query finds out whether the file is a database and
        // whether another program locks it, before anything is written to it.
        QSqlQuery query(m_db);
        // The journal mode is the file's own (our files are made in WAL mode): setting it here
        // would rewrite the header of a file that then turns out not to be ours.
        ok = query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) &&
             query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        error = query.lastError();
    }
    if (ok)
        return true;

    const int code = sql::resultCode(error);
    if (code == sql::NotADatabase)
        m_lastError = tr("File is not a database: %1").arg(m_fileName);
    else if (sql::isBusy(error))
        m_lastError = tr("Database file is locked by another program: %1").arg(m_fileName);
    else
        m_lastError = tr("Cannot open database %1: %2").arg(m_fileName, sql::message(error));
    const QString message = m_lastError;
    disconnect();
    m_lastError = message;
    return false;
}

bool Database::useWriteAheadLog()
{
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return true;
    return fail(sql::message(query.lastError()));
}

void Database::disconnect()
{
    if (!m_db.isValid())
        return;
    emit aboutToDisconnect();
    m_transactionDepth = 0;
    m_db.close(); // the last connection to close checkpoints the WAL into the file
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QStringList Database::tableNames() const
{
    QStringList names;
    if (!isConnected())
        return names;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (query.exec(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                           "NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name COLLATE NOCASE")))
        while (query.next())
            names << query.value(0).toString();
    return names;
}

bool Database::tableExists(const QString &name) const
{
    // SQLite compares table names without regard to (ASCII) case.
    if (!isConnected())
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    query.addBindValue(name);
    return query.exec() && query.next();
}

bool Database::transaction()
{
    if (m_readOnly)
        return fail(tr("The database is read-only: %1").arg(m_fileName));
    QSqlError error;
    return beginWrite(&error) || fail(sql::message(error));
}

bool Database::commit()
{
    QSqlError error;
    return endWrite(true, &error) || fail(sql::message(error));
}

bool Database::rollback()
{
    QSqlError error;
    return endWrite(false, &error) || fail(sql::message(error));
}

bool Database::beginWrite(QSqlError *error)
{
    // IMMEDIATE takes the write lock at once (waiting up to the busy time-out), so a writer
    // never finds half-way that another connection has written in the meantime.
    QSqlQuery query(m_db);
    if (!query.exec(m_transactionDepth == 0
                        ? QStringLiteral("BEGIN IMMEDIATE")
                        : QStringLiteral("SAVEPOINT kzr_%1").arg(m_transactionDepth))) {
        *error = query.lastError();
        return false;
    }
    ++m_transactionDepth;
    return true;
}

bool Database::endWrite(bool commit, QSqlError *error)
{
    if (m_transactionDepth == 0) {
        *error = QSqlError(tr("No transaction is active"));
        return false;
    }
    const int level = --m_transactionDepth;
    const QString savepoint = QStringLiteral("kzr_%1").arg(level);
    QSqlQuery query(m_db);
    if (commit) {
        if (query.exec(level == 0 ? QStringLiteral("COMMIT")
                                  : QStringLiteral("RELEASE ") + savepoint))
            return true;
        *error = query.lastError();
    }
    const bool undone = level == 0 ? query.exec(QStringLiteral("ROLLBACK"))
                                   : query.exec(QStringLiteral("ROLLBACK TO ") + savepoint) &&
                                         query.exec(QStringLiteral("RELEASE ") + savepoint);
    if (!commit && !undone)
        *error = query.lastError();
    return !commit && undone;
}

} // namespace kzr::data
