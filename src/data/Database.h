#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

namespace kzr::data {

// One database file of the embedded engine (SQLite through QSQLITE). Each Database has its own
// connection, so two Database objects on one file behave like two program instances sharing it.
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

    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }
    // How long a statement waits for another connection's lock; takes effect on connect.
    void setBusyTimeout(int milliseconds) { m_busyTimeout = milliseconds; }

    // Opens the existing file; never creates one and never changes a file it cannot use.
    // Does nothing while connected.
    bool connect();
    // Closes every table of this database first.
    void disconnect();
    bool isConnected() const { return m_db.isOpen(); }
    // Puts the file into WAL mode (kept by the file), so several program instances can share
    // it; done when a database file is made.
    bool useWriteAheadLog();
    QString lastError() const { return m_lastError; }

    QStringList tableNames() const;
    bool tableExists(const QString &name) const;

    // A write transaction around bulk work; posts inside it become savepoints. They nest.
    bool transaction();
    bool commit();
    bool rollback();
    bool inTransaction() const { return m_transactionDepth > 0; }

    // The connection, for the tables of this database.
    QSqlDatabase connection() const { return m_db; }

signals:
    void aboutToDisconnect();

private:
    friend class Table;
    bool fail(const QString &message);
    // Write transactions of tables; nested in an open transaction as savepoints.
    bool beginWrite(QSqlError *error);
    bool endWrite(bool commit, QSqlError *error);

    QString m_alias;
    bool m_multiUser;
    bool m_readOnly = false;
    QString m_fileName;
    QString m_connectionName;
    int m_busyTimeout = 3000;
    QSqlDatabase m_db;
    QString m_lastError;
    int m_transactionDepth = 0;
};

} // namespace kzr::data
