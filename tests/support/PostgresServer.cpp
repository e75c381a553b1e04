/*
 * Runs a private PostgreSQL server for the test program. instance() builds it once; start() finds
 * the newest server programs, makes a temporary folder, runs initdb and then startServer.
 * startServer spawns postgres on a free port and polls until it accepts a superuser connection.
 * m_pid and m_error record the outcome, and isRunning, newDatabase and the fault methods
 * (shutDown, startAgain, pause, resume) rely on them. stop sends SIGINT and reaps the server; the
 * destructor calls it when the program ends.
 */
#include "PostgresServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVersionNumber>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kzr::test {

namespace {

// The role initdb creates as superuser (-U) and that every connection and ServerLocation uses;
// trust authentication means no password is needed.
const QString Superuser = QStringLiteral("kzr");

// The newest installed server version's programs (Debian keeps them per version).
QString serverBinDir()
{
    // A null version compares below any parsed one, so the first folder holding an executable
    // initdb is taken. A later folder replaces it only when its number is higher: with 13 and 16
    // installed, 16 wins. Returns empty when no folder qualifies.
    QVersionNumber newest;
    QString dir;
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    for (const QString &version : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QVersionNumber number = QVersionNumber::fromString(version);
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable() && number > newest) {
            newest = number;
            dir = bin;
        }
    }
    return dir;
}

int freePort()
{
    // Binding to port 0 makes the kernel choose an unused loopback port, which getsockname then
    // reads. Returns 0 when the socket, bind or getsockname fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    // The socket is closed before postgres binds, so the port is free only until another program
    // takes it.
    if (fd >= 0)
        ::close(fd);
    return port;
}

// Starts a program as the given user (when running as root), its output into a log file. The
// child asks to be ended when this process dies, so no server outlives a crashed test.
pid_t spawn(const QStringList &arguments, const passwd *user, const QString &logFile)
{
    // The argument bytes and the argv pointers into them are built before fork, so the child only
    // calls exec-safe functions. The storage vector must outlive argv.
    std::vector<QByteArray> storage;
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const QByteArray log = logFile.toLocal8Bit();

    // The parent gets the child's pid, or -1 when fork fails, which callers treat as "cannot
    // start".
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // Child: only async-signal-safe calls until exec.
    const int fd = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // When the log cannot be opened, the child keeps this process's stdout and stderr.
    if (fd >= 0) {
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
    }
    // Supplementary groups, then the gid, then the uid, because after setuid the process could no
    // longer change its groups. Exit code 126 marks a failed user switch and 127 a failed exec, so
    // waitpid in the parent sees a failure.
    if (user && (::setgroups(0, nullptr) != 0 || ::setgid(user->pw_gid) != 0 ||
                 ::setuid(user->pw_uid) != 0))
        ::_exit(126);
    ::prctl(PR_SET_PDEATHSIG, SIGINT); // after setuid, which clears it
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Only the last 2000 bytes of the log go into error messages. Empty when the log cannot be read.
QString logText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll().right(2000))
                                          : QString();
}

// A connection named `name` to the server's maintenance database as the superuser (not opened).
QSqlDatabase superuserConnection(const QString &name, int port)
{
    // addDatabase registers the connection under `name`, so each caller must removeDatabase that
    // name when done.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(port);
    db.setDatabaseName(QStringLiteral("postgres"));
    db.setUserName(Superuser);
    return db;
}

} // namespace

// A function-local static, so the server starts on the first call and is stopped by the destructor
// at program exit.
PostgresServer &PostgresServer::instance()
{
    static PostgresServer server;
    return server;
}

PostgresServer::PostgresServer()
{
    start();
}

PostgresServer::~PostgresServer()
{
    stop();
}

void PostgresServer::start()
{
    const QString bin = serverBinDir();
    // Any early return leaves m_error set and m_pid at -1, so isRunning stays false.
    if (bin.isEmpty()) {
        m_error = QStringLiteral("No PostgreSQL server programs under /usr/lib/postgresql "
                                 "(Debian package postgresql; scripts/install-deps installs it)");
        return;
    }
    // postgres refuses to run as root: then the folder and the server belong to "nobody".
    const passwd *user = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (::geteuid() == 0 && !user) {
        m_error = QStringLiteral("Running as root, but there is no user \"nobody\" to run the "
                                 "PostgreSQL server");
        return;
    }
    // As root the folder goes under /tmp and is chowned to the server's user, so that user can
    // write the data folder and the log.
    m_dir = std::make_unique<QTemporaryDir>((user ? QStringLiteral("/tmp") : QDir::tempPath()) +
                                            QStringLiteral("/kzr-pg-XXXXXX"));
    if (!m_dir->isValid() || (user && ::chown(QFile::encodeName(m_dir->path()).constData(),
                                              user->pw_uid, user->pw_gid) != 0)) {
        m_error = QStringLiteral("Cannot prepare a folder for the PostgreSQL server");
        return;
    }
    const QString data = m_dir->filePath(QStringLiteral("data"));
    const QString log = m_dir->filePath(QStringLiteral("server.log"));

    // Trust authentication, UTF8 and the C locale make connections need no password and make
    // sorting independent of the machine's locale. --no-sync skips flushing the new cluster to
    // disk.
    const pid_t initdb =
        spawn({bin + QStringLiteral("/initdb"), QStringLiteral("-D"), data, QStringLiteral("-U"),
               Superuser, QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
               QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
              user, log);
    int status = 0;
    // Any way initdb can fail counts: no child, an unreaped pid, death by a signal, or a nonzero
    // exit (including 126 or 127 from spawn).
    if (initdb < 0 || ::waitpid(initdb, &status, 0) != initdb || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        m_error = QStringLiteral("initdb failed: ") + logText(log);
        return;
    }

    // Kept so that startAgain can launch the same programs later.
    m_bin = bin;
    // Another test program may take the free port first: then another port.
    for (int attempt = 0; attempt < 3 && m_pid < 0; ++attempt)
        if (!startServer(bin, data, user, log, freePort()))
            return;
    // All three attempts found the server already ended: each startServer returned true with m_pid
    // still unset.
    if (m_pid < 0)
        m_error = QStringLiteral("postgres ended at start: ") + logText(log);
}

bool PostgresServer::startServer(const QString &bin, const QString &data, const passwd *user,
                                 const QString &log, int port)
{
    // Set before the spawn, so port() and startAgain refer to the last port tried.
    m_port = port;
    // Durability is not what the tests look at; TCP on the loopback only, no socket file.
    const pid_t pid =
        spawn({bin + QStringLiteral("/postgres"), QStringLiteral("-D"), data, QStringLiteral("-p"),
               QString::number(m_port), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
               QStringLiteral("-k"), QString(), QStringLiteral("-c"), QStringLiteral("fsync=off"),
               QStringLiteral("-c"), QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"),
               QStringLiteral("full_page_writes=off")},
              user, log);
    // Only a failed fork lands here; a failed exec shows up later as a child that has ended.
    if (pid < 0) {
        m_error = QStringLiteral("Cannot start postgres");
        return false;
    }

    // Ready when it takes a connection while it still runs (a connection alone could be another
    // program's server on the same port).
    QElapsedTimer clock;
    clock.start();
    const QString probe = QStringLiteral("kzr-pg-probe");
    int status = 0;
    // Probes every 50 ms for up to 60 seconds.
    while (clock.elapsed() < 60000) {
        bool ready = false;
        {
            QSqlDatabase db = superuserConnection(probe, m_port);
            ready = db.open();
            // An invalid handle means Qt could not load the QPSQL driver, which no other port
            // would mend.
            if (!ready && !db.isValid())
                m_error = QStringLiteral("Qt's PostgreSQL driver (QPSQL) is not installed");
            db.close();
        }
        QSqlDatabase::removeDatabase(probe);
        if (!m_error.isEmpty())
            return false;
        // The child was reaped, so the server ended (for example, its port was taken). True with
        // m_pid still -1 tells start to try another port.
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return true; // ended: try another port
        // A connection accepted while our child still runs comes from our server, since the probe
        // connects to this port.
        if (ready) {
            m_pid = pid;
            return true;
        }
        QThread::msleep(50);
    }
    ::kill(pid, SIGINT);
    ::waitpid(pid, &status, 0);
    m_error = QStringLiteral("postgres did not take connections: ") + logText(log);
    return false;
}

void PostgresServer::stop()
{
    // Does nothing when no server was started or it was already stopped; m_pid is reset to -1 so
    // that a second call does nothing too.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGINT); // fast shutdown: ends the sessions, then the server
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}

bool PostgresServer::shutDown()
{
    // False when nothing runs, including when start failed.
    if (!isRunning())
        return false;
    stop();
    return true;
}

bool PostgresServer::startAgain()
{
    // True when already running, and false when start never got as far as the folder. The data
    // folder is reused, so databases made earlier are still there.
    if (m_pid > 0 || !m_dir)
        return m_pid > 0;
    const passwd *user = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    // The port was the server's until now; another program may take it meanwhile (then the
    // start fails, which the test reports).
    return startServer(m_bin, m_dir->filePath(QStringLiteral("data")), user,
                       m_dir->filePath(QStringLiteral("server.log")), m_port) &&
           m_pid > 0;
}

// Lists the postmaster followed by every process whose parent is the postmaster; only direct
// children are found.
QList<pid_t> PostgresServer::processes() const
{
    QList<pid_t> pids{m_pid};
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(proc.filePath(entry + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after its ')'.
        const QByteArray text = stat.readAll();
        // Skips ") " and splits the rest, so fields[0] is the state and fields[1] the parent pid.
        // For "812 (postgres: writer) S 800 …", fields[1] is "800".
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == m_pid)
            pids << pid;
    }
    return pids;
}

bool PostgresServer::signalAll(int signal)
{
    if (!isRunning())
        return false;
    bool all = true;
    for (const pid_t pid : processes())
        all = ::kill(pid, signal) == 0 && all;
    return all;
}

bool PostgresServer::pause()
{
    // SIGSTOP cannot be caught or ignored, so each process halts at once, as a stalled server
    // would.
    return signalAll(SIGSTOP);
}

bool PostgresServer::resume()
{
    return signalAll(SIGCONT);
}

std::optional<kzr::data::ServerLocation> PostgresServer::newDatabase(QString *error)
{
    // The caller's error gets the reason the server is not running.
    if (!isRunning()) {
        *error = m_error;
        return std::nullopt;
    }
    // Each database name is new for the run (kzr_1, kzr_2, …), so every test gets an empty
    // database of its own.
    const QString name = QStringLiteral("kzr_%1").arg(++m_databases);
    const QString admin = QStringLiteral("kzr-pg-admin");
    bool made = false;
    {
        QSqlDatabase db = superuserConnection(admin, m_port);
        QSqlQuery query(db);
        made = db.open() && query.exec(QStringLiteral("CREATE DATABASE ") + name);
        *error = made ? QString() : (db.isOpen() ? query.lastError() : db.lastError()).text();
        // The query is released before close and removeDatabase, so nothing still uses the named
        // connection.
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(admin);
    if (!made)
        return std::nullopt;
    return kzr::data::ServerLocation{QStringLiteral("127.0.0.1"), m_port, name, Superuser};
}

} // namespace kzr::test
