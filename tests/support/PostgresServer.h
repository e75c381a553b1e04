#pragma once

#include "data/ServerLocation.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

struct passwd;

namespace kzr::test {

// A throwaway PostgreSQL server of the test run: Debian's postgresql binaries, initdb in a
// temporary folder, a free port on 127.0.0.1 and no socket file. As root, the server runs as the
// user "nobody" (postgres refuses root). It is started on first use and stopped when the program
// ends; it also ends when the program dies. Nothing here depends on a server installed by hand,
// and a server that cannot be started is an error, never a reason to skip.
class PostgresServer
{
public:
    // The run's server; started on the first call.
    static PostgresServer &instance();
    ~PostgresServer();

    bool isRunning() const { return m_pid > 0 && m_error.isEmpty(); }
    // Why the server is not running.
    QString error() const { return m_error; }
    int port() const { return m_port; }

    // A new, empty database on the server (no tables); nothing when the server is not running.
    std::optional<kzr::data::ServerLocation> newDatabase(QString *error);

    // Faults of a server for the tests: stop it (its sessions end), start it again on the same
    // port with the same databases, or stop and continue the server and all its processes
    // (SIGSTOP, SIGCONT) as a server that stalls does. Each is true when done.
    bool shutDown();
    bool startAgain();
    bool pause();
    bool resume();

private:
    PostgresServer();
    void start();
    // Starts postgres on a free port; false on an error that another port would not mend.
    bool startServer(const QString &bin, const QString &data, const passwd *user,
                     const QString &log, int port);
    void stop();
    // The server's processes, the postmaster first.
    QList<pid_t> processes() const;
    bool signalAll(int signal);

    std::unique_ptr<QTemporaryDir> m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
    int m_databases = 0;
    QString m_bin;
    QString m_error;
};

} // namespace kzr::test
