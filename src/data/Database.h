#pragma once

#include "data/Dialect.h"
#include "data/ServerLocation.h"
#include "data/Sql.h"

#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

class QSqlQuery;

namespace kzr::data {

// One database: a file of the embedded engine (SQLite through QSQLITE) or a database on a
// PostgreSQL server (QPSQL), for several workstations on one library. Each Database has its own
// connection, so two Database objects on one database behave like two program instances sharing it.
class Database : public QObject
{
    Q_OBJECT
public:
    // A multi-user database checks on every edit, post and delete whether another user has
    // changed the row since it was read.
    explicit Database(const QString &alias = {}, bool multiUser = false, QObject *parent = nullptr);
    ~Database() override;

    QString alias() const { return m_alias; }
    bool isMultiUser() const { return m_multiUser; }

    // A read-only database never writes to its file: every change through its tables is refused.
    // Takes effect on connect.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // The database is either a file or a server database; setting one forgets the other.
    void setFileName(const QString &fileName);
    QString fileName() const { return m_fileName; }
    void setServer(const ServerLocation &server);
    std::optional<ServerLocation> server() const { return m_server; }
    bool isServer() const { return m_server.has_value(); }
    // What the configuration keeps: the file name or the server's location text.
    // A text that holds a password is refused (see holdsPassword()): nothing of it is kept, and
    // connect() fails without showing it.
    void setLocation(const QString &location);
    QString location() const;
    bool refusedPassword() const { return m_refusedPassword; }
    // What messages and the status bar name: the file name, or "host/database".
    QString shownName() const;
    // After a failed connect: the server asked for a password that was not given or wrong. The
    // program never takes one: libpq reads it from the user's password file (or PGPASSWORD).
    bool needsPassword() const { return m_needsPassword; }
    // Whether a table or index may have this name here (the server cuts long names).
    bool isValidName(const QString &name) const { return dialect().isValidName(name); }
    // How long a statement waits for another connection's lock; takes effect on connect.
    void setBusyTimeout(int milliseconds) { m_busyTimeout = milliseconds; }
    // Seconds a step on the server may take (statements, connect, an unanswered network); 0 for
    // a file.
    int timeout() const { return m_server ? serverTimeout(*m_server) : 0; }

    // What became of the server in the last step that failed: the connection was lost (the next
    // step opens it again), or the server did not answer within the time-out (the step was
    // given up and the connection with it).
    enum class Fault { None, ConnectionLost, NoAnswer };
    Fault fault() const { return m_fault; }
    // The fault of the last failed step came from the user giving up the wait, not the time-out.
    bool waitGivenUp() const { return m_waitGivenUp; }

    // Opens the existing file or server database; never creates one and never changes a file it
    // cannot use.
    // Does nothing while connected.
    bool connect();
    // Closes every table of this database first.
    void disconnect();
    // Also while a lost server connection waits to be opened again.
    bool isConnected() const { return m_db.isValid(); }
    // Puts the file into WAL mode (kept by the file), so several program instances can share
    // it; done when a database file is made.
    bool useWriteAheadLog();
    QString lastError() const { return m_lastError; }
    // The engine's words for a failed statement, never empty; notes the fault of a lost or
    // unanswered server connection.
    QString reason(const QSqlError &error) const;

    QStringList tableNames() const;
    bool tableExists(const QString &name) const;
    // The name of the table as stored, found without regard to case; the name itself when there
    // is no such table.
    QString storedTableName(const QString &name) const;

    // A write transaction around bulk work; posts inside it become savepoints. They nest. One
    // writer at a time per database, on either engine.
    bool transaction();
    bool commit();
    bool rollback();
    bool inTransaction() const { return m_transactionDepth > 0; }

    // The connection, for the tables of this database.
    QSqlDatabase connection() const { return m_db; }

    // How a program with windows waits for a server: on the window thread it dispatches events
    // until finished() holds, and after a short while shows that it waits for `server` (its
    // shown name) and offers giveUp(), which shuts the connection so the step soon fails as
    // unanswered. Meanwhile every other step on the same database is refused. Without one (the
    // command line, other threads), a statement blocks its thread.
    using ServerWait =
        std::function<void(const QString &server, const std::function<bool()> &finished,
                           const std::function<void()> &giveUp)>;
    static void setServerWait(ServerWait wait);

signals:
    void aboutToDisconnect();
    // Around opening a lost server connection again: statements prepared on the old one go.
    void aboutToReopen();
    void reopened();

private:
    friend class Table;
    // One step that talks to the database (steps nest; the outermost counts). A server
    // connection lost since the last step is opened again first (outside a transaction); the
    // step is then watched, and given up when the server does not answer within the time-out.
    class Step
    {
    public:
        explicit Step(Database *database);       // reopens and watches
        explicit Step(const Database *database); // only watches
        ~Step();
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;
        // False when the connection could not be opened again, or is busy with another step.
        bool reachable() const { return m_reachable; }

    private:
        void begin();
        const Database *m_database;
        bool m_outermost = false;
        bool m_reachable = true;
    };
    bool reopenIfLost();
    // Runs a call that may block inside the server's client library. On a server, from the window
    // thread with a ServerWait set, it runs on this database's worker thread while the window
    // thread waits; false at once (nothing run) when entered again during that wait.
    bool call(const std::function<bool()> &work) const;
    // Whether call() runs its work on the worker thread.
    bool runsOffThread() const;
    // A statement (the prepared one when `statement` is empty) through call().
    bool execute(QSqlQuery &query, const QString &statement = {}) const;
    QString busyText() const;
    // Within a long step that makes progress row by row: the time-out starts again.
    void stillWorking() const;
    std::chrono::milliseconds watchTime() const;
    bool connectionBroken() const;
    bool openServer(QSqlError *error);
    const Dialect &dialect() const
    {
        return Dialect::of(isServer() ? sql::Engine::PostgreSQL : sql::Engine::SQLite);
    }
    bool fail(const QString &message);
    bool connectFile();
    bool connectServer();
    // Write transactions of tables; nested in an open transaction as savepoints.
    bool beginWrite(QSqlError *error, bool savepoint = true);
    bool endWrite(bool commit, QSqlError *error);

    QString m_alias;
    bool m_multiUser;
    bool m_readOnly = false;
    QString m_fileName;
    std::optional<ServerLocation> m_server;
    bool m_needsPassword = false;
    bool m_refusedPassword = false;
    QString m_connectionName;
    int m_busyTimeout = 3000;
    QSqlDatabase m_db;
    QString m_lastError;
    mutable Fault m_fault = Fault::None;
    mutable int m_stepDepth = 0;
    mutable bool m_waiting = false; // a call waits for the server
    mutable bool m_waitGivenUp = false;
    struct Worker;
    mutable std::unique_ptr<Worker> m_worker;
    int m_transactionDepth = 0;
    QSet<int> m_withoutSavepoint;          // nested levels begun without a savepoint
    bool m_failedWithoutSavepoint = false; // the transaction can only be rolled back
};

} // namespace kzr::data
