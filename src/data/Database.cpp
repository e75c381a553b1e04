#include "data/Database.h"

#include "data/ServerWatch.h"
#include "data/Sql.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <mutex>
#include <poll.h>
#include <thread>

namespace kzr::data {

namespace {

// The server's lock that one writer at a time holds ("KZR" + "W"); the locks of rows being
// edited are keyed by table and row, a key space of their own.
constexpr qint64 WriterLockKey = 0x4b5a5257;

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

// The server's own statement time-out ends a slow statement with its message and keeps the
// connection; the watch gives it this long more before it gives up the connection.
constexpr int WatchGraceMs = 2000;

// SQLSTATE of a statement the server cancelled at its statement time-out.
const QString StatementTimedOut = QStringLiteral("57014");

// libpq's functions, taken from the copy Qt's PostgreSQL driver loaded: linking libpq would load it
// and its two dozen libraries (TLS, Kerberos, LDAP) at every start, also when only files are used.
struct LibPq
{
    ConnStatusType (*status)(const PGconn *) = nullptr;
    int (*socket)(const PGconn *) = nullptr;
    int (*consumeInput)(PGconn *) = nullptr;
};

// Asked only once a server connection exists, so the driver has loaded libpq by then.
const LibPq &libPq()
{
    static const LibPq functions = [] {
        LibPq f;
        void *library = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
        if (!library)
            return f;
        f.status = reinterpret_cast<decltype(f.status)>(dlsym(library, "PQstatus"));
        f.socket = reinterpret_cast<decltype(f.socket)>(dlsym(library, "PQsocket"));
        f.consumeInput =
            reinterpret_cast<decltype(f.consumeInput)>(dlsym(library, "PQconsumeInput"));
        return f.status && f.socket && f.consumeInput ? f : LibPq();
    }();
    return functions;
}

// The libpq connection under Qt's driver; null for a file or a closed connection.
PGconn *serverConnection(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    // The driver names the type by its struct: "pg_conn*" (PGconn is a typedef of it).
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return libPq().status ? *static_cast<PGconn *const *>(handle.constData()) : nullptr;
}

Database::ServerWait &serverWait()
{
    static Database::ServerWait wait;
    return wait;
}

bool onWindowThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool readable(int socket)
{
    pollfd descriptor{socket, POLLIN, 0};
    return socket >= 0 && ::poll(&descriptor, 1, 0) > 0;
}

} // namespace

// Runs one call at a time off the window thread; lives as long as its database.
struct Database::Worker
{
    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> work;
    bool busy = false;
    bool quit = false;
    std::thread thread{[this] { run(); }}; // last: starts once the rest is made

    ~Worker()
    {
        {
            const std::lock_guard lock(mutex);
            quit = true;
        }
        changed.notify_all();
        thread.join();
    }

    void start(std::function<void()> next)
    {
        {
            const std::lock_guard lock(mutex);
            work = std::move(next);
            busy = true;
        }
        changed.notify_all();
    }

    bool done()
    {
        const std::lock_guard lock(mutex);
        return !busy;
    }

    void waitUntilDone()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !busy; });
    }

    void run()
    {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [this] { return quit || busy; });
            if (!busy)
                return;
            const std::function<void()> next = std::exchange(work, {});
            lock.unlock();
            next();
            lock.lock();
            busy = false;
            changed.notify_all();
            // Wakes the window thread's wait, which may sleep until the next event.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        }
    }
};

Database::Step::Step(Database *database) : m_database(database)
{
    if (database && database->m_waiting) {
        // Entered from an event dispatched while a statement of this database waits: the
        // connection is in use, and its client library takes one call at a time.
        database->m_lastError = database->busyText();
        m_reachable = false;
        m_database = nullptr; // neither counted nor watched: the waiting step is
    } else if (database && database->m_stepDepth == 0) {
        database->m_fault = Fault::None;
        database->m_waitGivenUp = false;
        m_reachable = database->reopenIfLost();
    }
    begin();
}

Database::Step::Step(const Database *database) : m_database(database)
{
    if (database && database->m_waiting) {
        m_reachable = false;
        m_database = nullptr;
    } else if (database && database->m_stepDepth == 0) {
        database->m_fault = Fault::None;
        database->m_waitGivenUp = false;
    }
    begin();
}

void Database::Step::begin()
{
    if (!m_database)
        return;
    m_outermost = m_database->m_stepDepth++ == 0;
    if (!m_outermost || !m_database->m_server)
        return;
    if (PGconn *connection = serverConnection(m_database->m_db))
        ServerWatch::instance().arm(m_database, libPq().socket(connection),
                                    m_database->watchTime());
}

void Database::stillWorking() const
{
    // Also from the worker thread: only what no step changes meanwhile is read.
    if (m_server)
        ServerWatch::instance().extend(this, watchTime());
}

void Database::setServerWait(ServerWait wait)
{
    serverWait() = std::move(wait);
}

QString Database::busyText() const
{
    return tr("The server %1 is still busy with the step before; try again once it has "
              "answered")
        .arg(shownName());
}

bool Database::runsOffThread() const
{
    return m_server && serverWait() && onWindowThread();
}

bool Database::call(const std::function<bool()> &work) const
{
    if (!runsOffThread())
        return work();
    if (m_waiting)
        return false;
    const QScopedValueRollback waiting(m_waiting, true);
    const ServerWait &wait = serverWait();
    if (!m_worker)
        m_worker = std::make_unique<Worker>();
    bool ok = false;
    m_worker->start([&] { ok = work(); });
    Worker &worker = *m_worker;
    wait(
        shownName(), [&worker] { return worker.done(); },
        [this] {
            m_waitGivenUp = true;
            ServerWatch::instance().giveUp(this);
        });
    worker.waitUntilDone(); // the query and the connection are the worker's until it returns
    return ok;
}

bool Database::execute(QSqlQuery &query, const QString &statement) const
{
    return call([&] { return statement.isEmpty() ? query.exec() : query.exec(statement); });
}

std::chrono::milliseconds Database::watchTime() const
{
    return std::chrono::milliseconds(timeout() * 1000 + WatchGraceMs);
}

Database::Step::~Step()
{
    if (!m_database)
        return;
    --m_database->m_stepDepth;
    if (m_outermost && m_database->m_server && ServerWatch::instance().disarm(m_database))
        m_database->m_fault = Fault::NoAnswer;
}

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

void Database::setFileName(const QString &fileName)
{
    m_fileName = fileName;
    m_server.reset();
}

void Database::setServer(const ServerLocation &server)
{
    m_server = server;
    m_fileName.clear();
}

void Database::setLocation(const QString &location)
{
    m_refusedPassword = holdsPassword(location);
    if (m_refusedPassword)
        setFileName(QString());
    else if (const auto server = serverLocationOf(location))
        setServer(*server);
    else
        setFileName(location);
}

QString Database::location() const
{
    return m_server ? serverLocationText(*m_server) : m_fileName;
}

QString Database::shownName() const
{
    return m_server ? shownServerName(*m_server) : m_fileName;
}

bool Database::connect()
{
    if (isConnected())
        return true;
    m_lastError.clear();
    m_needsPassword = false;
    if (m_refusedPassword)
        return fail(tr("A database location must not hold a password: the password belongs in "
                       "the PostgreSQL password file of this user (~/.pgpass)"));
    return m_server ? connectServer() : connectFile();
}

bool Database::connectFile()
{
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

    const sql::Failure failure = dialect().failureKind(error);
    if (failure == sql::Failure::NotADatabase)
        m_lastError = tr("File is not a database: %1").arg(m_fileName);
    else if (failure == sql::Failure::Busy)
        m_lastError = tr("Database file is locked by another program: %1").arg(m_fileName);
    else
        m_lastError = tr("Cannot open database %1: %2").arg(m_fileName, reason(error));
    const QString message = m_lastError;
    disconnect();
    m_lastError = message;
    return false;
}

bool Database::connectServer()
{
    const QString shown = shownName();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return fail(tr("Cannot open database %1: Qt's PostgreSQL driver (QPSQL) is not installed")
                        .arg(shown));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    m_db.setHostName(m_server->host);
    m_db.setPort(m_server->port);
    m_db.setDatabaseName(m_server->database);
    m_db.setUserName(m_server->user);
    // Nothing waits for the server longer than the time-out: the connect, a network that stops
    // carrying (keepalives, and the user time-out of unacknowledged data).
    const int seconds = timeout();
    m_db.setConnectOptions(QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=%2;"
                                          "keepalives_interval=%3;keepalives_count=3;"
                                          "tcp_user_timeout=%4")
                               .arg(seconds)
                               .arg(std::max(1, seconds / 2))
                               .arg(std::max(1, seconds / 6))
                               .arg(seconds * 1000));
    QSqlError error;
    if (openServer(&error))
        return true;
    const QString reason = this->reason(error);
    m_needsPassword = reason.contains(QLatin1String("no password supplied")) ||
                      reason.contains(QLatin1String("password authentication failed"));
    disconnect();
    return fail(tr("Cannot open database %1: %2").arg(shown, reason.trimmed()));
}

bool Database::openServer(QSqlError *error)
{
    if (!call([this] { return m_db.open(); })) {
        *error = m_db.lastError();
        return false;
    }
    // A statement waits for another user's lock as long as a file would, and runs no longer
    // than the time-out; the server's notices stay out of the program's output; a read-only
    // database refuses every write.
    QSqlQuery query(m_db);
    if (execute(query, QStringLiteral("SET lock_timeout = %1").arg(m_busyTimeout)) &&
        execute(query, QStringLiteral("SET statement_timeout = %1").arg(timeout() * 1000)) &&
        execute(query, QStringLiteral("SET client_min_messages = warning")) &&
        execute(query, QStringLiteral("SET default_transaction_read_only = %1")
                           .arg(m_readOnly ? QStringLiteral("on") : QStringLiteral("off"))))
        return true;
    *error = query.lastError();
    return false;
}

bool Database::connectionBroken() const
{
    if (!m_server || !m_db.isValid())
        return false;
    if (!m_db.isOpen())
        return true; // opening it again failed; the next step tries once more
    PGconn *connection = serverConnection(m_db);
    return connection && libPq().status(connection) != CONNECTION_OK;
}

bool Database::reopenIfLost()
{
    if (!m_server || !m_db.isValid() || m_transactionDepth > 0)
        return true;
    // A server that restarted while the connection was idle has closed it: reading what waits
    // on the socket finds out without a round trip.
    PGconn *connection = serverConnection(m_db);
    for (int reads = 0; connection && libPq().status(connection) == CONNECTION_OK && reads < 4 &&
                        readable(libPq().socket(connection));
         ++reads)
        if (!libPq().consumeInput(connection))
            break;
    if (!connectionBroken())
        return true;
    emit aboutToReopen();
    m_db.close();
    QSqlError error;
    if (openServer(&error)) {
        emit reopened();
        return true;
    }
    const QString why = reason(error);
    m_db.close(); // tried again by the next step
    m_fault = Fault::ConnectionLost;
    return fail(tr("Cannot open database %1 again: %2").arg(shownName(), why));
}

QString Database::reason(const QSqlError &error) const
{
    if (m_server) {
        if (ServerWatch::instance().fired(this) || error.nativeErrorCode() == StatementTimedOut)
            m_fault = Fault::NoAnswer;
        else if (connectionBroken())
            m_fault = Fault::ConnectionLost;
    }
    const QString text = sql::message(error).trimmed();
    if (!text.isEmpty())
        return text;
    return error.nativeErrorCode().isEmpty()
               ? tr("The database engine gave no reason")
               : tr("The database engine gave no reason (code %1)").arg(error.nativeErrorCode());
}

bool Database::useWriteAheadLog()
{
    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return true;
    return fail(reason(query.lastError()));
}

void Database::disconnect()
{
    if (!m_db.isValid())
        return;
    if (m_waiting) {
        // Asked from an event dispatched during a wait: the worker gives the connection back
        // first, and the waiting step fails.
        ServerWatch::instance().giveUp(this);
        m_worker->waitUntilDone();
    }
    emit aboutToDisconnect();
    m_transactionDepth = 0;
    m_withoutSavepoint.clear();
    m_failedWithoutSavepoint = false;
    m_db.close(); // the last connection to close checkpoints the WAL into the file
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QStringList Database::tableNames() const
{
    QStringList names;
    if (!isConnected())
        return names;
    const Step step(this);
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // The rows of a forward-only query come from the server one by one, while it is read.
    call([&] {
        if (query.exec(dialect().tableNamesStatement()))
            while (query.next())
                names << query.value(0).toString();
        return true;
    });
    return names;
}

bool Database::tableExists(const QString &name) const
{
    // SQLite compares table names without regard to (ASCII) case; so does the server here, so
    // that two names a file could not hold side by side are one name on either engine.
    if (!isConnected())
        return false;
    const Step step(this);
    QSqlQuery query(m_db);
    return call([&] {
        query.prepare(dialect().tableExistsStatement());
        query.addBindValue(name);
        return query.exec() && query.next();
    });
}

QString Database::storedTableName(const QString &name) const
{
    if (!m_server || !isConnected())
        return name;
    const Step step(this);
    QSqlQuery query(m_db);
    const bool found = call([&] {
        query.prepare(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = "
                                     "current_schema() AND lower(tablename) = lower(?)"));
        query.addBindValue(name);
        return query.exec() && query.next();
    });
    return found ? query.value(0).toString() : name;
}

bool Database::transaction()
{
    if (m_readOnly)
        return fail(tr("The database is read-only: %1").arg(shownName()));
    const Step step(this);
    if (!step.reachable())
        return false;
    QSqlError error;
    return beginWrite(&error) || fail(reason(error));
}

bool Database::commit()
{
    const Step step(static_cast<const Database *>(this));
    if (!step.reachable())
        return fail(busyText());
    QSqlError error;
    return endWrite(true, &error) || fail(reason(error));
}

bool Database::rollback()
{
    const Step step(static_cast<const Database *>(this));
    if (!step.reachable())
        return fail(busyText());
    QSqlError error;
    return endWrite(false, &error) || fail(reason(error));
}

bool Database::beginWrite(QSqlError *error, bool savepoint)
{
    // On a server a savepoint costs two round trips. A write that does without one is undone,
    // if it fails, with the whole enclosing transaction, which then can only be rolled back.
    if (m_transactionDepth > 0 && m_server && !savepoint) {
        m_withoutSavepoint.insert(m_transactionDepth++);
        return true;
    }
    // IMMEDIATE takes the write lock at once (waiting up to the busy time-out), so a writer
    // never finds half-way that another connection has written in the meantime. The server
    // gets the same single writer from a lock of the transaction (released at its end).
    QSqlQuery query(m_db);
    if (m_transactionDepth > 0) {
        if (!execute(query, QStringLiteral("SAVEPOINT kzr_%1").arg(m_transactionDepth))) {
            *error = query.lastError();
            return false;
        }
    } else if (m_server) {
        if (!execute(query, QStringLiteral("BEGIN"))) {
            *error = query.lastError();
            return false;
        }
        if (!execute(query,
                     QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(WriterLockKey))) {
            *error = query.lastError();
            execute(query, QStringLiteral("ROLLBACK"));
            return false;
        }
    } else if (!execute(query, QStringLiteral("BEGIN IMMEDIATE"))) {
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
    if (m_withoutSavepoint.remove(level)) {
        m_failedWithoutSavepoint = m_failedWithoutSavepoint || !commit;
        return true;
    }
    const QString savepoint = QStringLiteral("kzr_%1").arg(level);
    QSqlQuery query(m_db);
    if (level == 0 && commit && m_failedWithoutSavepoint) {
        m_failedWithoutSavepoint = false;
        execute(query, QStringLiteral("ROLLBACK"));
        *error = QSqlError(tr("A write inside the transaction failed: nothing was written"));
        return false;
    }
    if (level == 0)
        m_failedWithoutSavepoint = false;
    if (commit) {
        if (execute(query,
                    level == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepoint))
            return true;
        *error = query.lastError();
    }
    const bool undone = level == 0 ? execute(query, QStringLiteral("ROLLBACK"))
                                   : execute(query, QStringLiteral("ROLLBACK TO ") + savepoint) &&
                                         execute(query, QStringLiteral("RELEASE ") + savepoint);
    if (!commit && !undone)
        *error = query.lastError();
    return !commit && undone;
}

} // namespace kzr::data
