// Three workstations writing to one colour library on a PostgreSQL server (the throwaway server
// of the tests), with writers killed and restarted and one server restart on the way. Each
// writer is a process of its own that appends colours named after itself and edits its earlier
// ones, and writes down every step the engine reported as done. At the end the library must
// hold every colour reported once and no colour twice, and every edit reported.
//
// Run: kzr_bench_server_writers [seconds, default 30]. Prints its figures; exit code 1 when
// anything was lost or duplicated.
#include "PostgresServer.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/ServerLocation.h"
#include "data/Table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>

using namespace kzr::data;

namespace {

constexpr int Writers = 3;

QString nameOf(int writer, int n)
{
    return QStringLiteral("W%1-%2").arg(writer).arg(n, 6, 10, QLatin1Char('0'));
}

// One writer: appends W<id>-<n>, and every third colour adds one to the number in the
// description of one of its earlier colours. "A name" and "E name value" go to its log after
// the engine reported the step done; "F reason" after a failed step. A step whose outcome is
// unknown (the connection went while it was written) is looked up before it is tried again.
int runWriter(int id, const QString &location, const QString &logPath)
{
    QFile log(logPath);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return 2;
    const auto note = [&log](const QString &line) {
        log.write((line + QLatin1Char('\n')).toUtf8());
        log.flush();
    };
    Database db(QStringLiteral("ZRCOLORDB"), true);
    db.setLocation(location);
    Table colours(&db);
    colours.setTableName(TableName::ColorLib);
    while (!db.connect() || !colours.open()) {
        db.disconnect();
        QThread::msleep(200);
    }
    // Continues after the last colour of a writer killed before.
    const QString prefix = QStringLiteral("W%1-").arg(id);
    int next = 0;
    for (int row = 0; row < colours.recordCount(); ++row) {
        const QString name = colours.text(row, colours.fieldIndex(QStringLiteral("Name")));
        if (name.startsWith(prefix))
            next = std::max(next, name.mid(prefix.size()).toInt() + 1);
    }
    QRandomGenerator random(id * 7919 + next);
    const auto failed = [&](const QString &reason) {
        note(QStringLiteral("F ") + QString(reason).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        colours.cancel();
        QThread::msleep(100);
    };
    for (;;) {
        const QString name = nameOf(id, next);
        if (colours.append() && colours.field(QStringLiteral("Name")).setString(name) &&
            colours.field(QStringLiteral("Descr")).setString(QStringLiteral("0")) &&
            colours.post()) {
            note(QStringLiteral("A ") + name);
            ++next;
        } else {
            failed(colours.lastError());
            // Whether it was written is known only from the library itself.
            while (!colours.refresh())
                QThread::msleep(100);
            if (colours.find(QStringLiteral("Name"), name) >= 0) {
                note(QStringLiteral("A ") + name);
                ++next;
            }
            continue;
        }
        if (next % 3 != 0)
            continue;
        const QString edited = nameOf(id, int(random.bounded(next)));
        if (!colours.locate(QStringLiteral("Name"), edited))
            continue;
        const int value = colours.field(QStringLiteral("Descr")).asString().toInt() + 1;
        if (colours.edit() &&
            colours.field(QStringLiteral("Descr")).setString(QString::number(value)) &&
            colours.post())
            note(QStringLiteral("E %1 %2").arg(edited).arg(value));
        else
            failed(colours.lastError());
    }
}

struct Figures
{
    int appends = 0, edits = 0, failedSteps = 0;
};

// Reads a writer's log: the colours appended, the last value of each edited colour.
void readLog(const QString &path, QSet<QString> *appended, QHash<QString, int> *edited,
             Figures *figures)
{
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words[0] == "A" && words.size() == 2) {
            appended->insert(QString::fromUtf8(words[1]));
            ++figures->appends;
        } else if (words[0] == "E" && words.size() == 3) {
            (*edited)[QString::fromUtf8(words[1])] = words[2].toInt();
            ++figures->edits;
        } else if (words[0] == "F") {
            ++figures->failedSteps;
        }
    }
}

int runCoordinator(const QString &program, int seconds)
{
    auto &server = kzr::test::PostgresServer::instance();
    QString error;
    const auto location = server.newDatabase(&error);
    if (!location) {
        std::fprintf(stderr, "no server: %s\n", qPrintable(error));
        return 2;
    }
    const QString text = serverLocationText(*location);
    {
        Database db;
        db.setLocation(text);
        if (!db.connect() || !createColorTables(db, &error)) {
            std::fprintf(stderr, "no library: %s %s\n", qPrintable(db.lastError()),
                         qPrintable(error));
            return 2;
        }
    }
    QTemporaryDir dir;
    QList<QProcess *> writers;
    const auto startWriter = [&](int id) {
        auto *process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, {QStringLiteral("--writer"), QString::number(id), text,
                                 dir.filePath(QStringLiteral("writer%1.log").arg(id))});
        process->waitForStarted();
        return process;
    };
    for (int id = 0; id < Writers; ++id)
        writers << startWriter(id);

    QElapsedTimer clock;
    clock.start();
    int kills = 0, restarts = 0;
    QRandomGenerator random(20261214);
    const qint64 runFor = seconds * 1000LL;
    qint64 nextKill = 2000, serverRestartAt = runFor / 2;
    while (clock.elapsed() < runFor) {
        QThread::msleep(100);
        if (clock.elapsed() >= nextKill) {
            const int id = int(random.bounded(Writers));
            ::kill(pid_t(writers[id]->processId()), SIGKILL);
            writers[id]->waitForFinished();
            delete writers[id];
            writers[id] = startWriter(id);
            ++kills;
            nextKill += 1000 + random.bounded(2000);
        }
        if (serverRestartAt >= 0 && clock.elapsed() >= serverRestartAt) {
            if (!server.shutDown() || !server.startAgain()) {
                std::fprintf(stderr, "server restart failed: %s\n", qPrintable(server.error()));
                return 2;
            }
            ++restarts;
            serverRestartAt = -1;
        }
    }
    for (QProcess *writer : std::as_const(writers)) {
        ::kill(pid_t(writer->processId()), SIGKILL);
        writer->waitForFinished();
        delete writer;
    }
    const double elapsed = clock.elapsed() / 1000.0;

    QSet<QString> appended;
    QHash<QString, int> edited;
    Figures figures;
    for (int id = 0; id < Writers; ++id)
        readLog(dir.filePath(QStringLiteral("writer%1.log").arg(id)), &appended, &edited, &figures);

    Database db;
    db.setLocation(text);
    Table colours(&db);
    colours.setTableName(TableName::ColorLib);
    if (!db.connect() || !colours.open()) {
        std::fprintf(stderr, "cannot read the library: %s\n", qPrintable(colours.lastError()));
        return 2;
    }
    QHash<QString, int> rowsOf, valueOf;
    for (int row = 0; row < colours.recordCount(); ++row) {
        const QString name = colours.text(row, colours.fieldIndex(QStringLiteral("Name")));
        ++rowsOf[name];
        valueOf[name] = colours.text(row, colours.fieldIndex(QStringLiteral("Descr"))).toInt();
    }
    int lost = 0, duplicated = 0, editsLost = 0;
    for (const QString &name : std::as_const(appended))
        lost += rowsOf.contains(name) ? 0 : 1;
    for (auto it = rowsOf.cbegin(); it != rowsOf.cend(); ++it)
        duplicated += it.value() - 1;
    // A writer killed between the commit and its note may have done one edit more.
    for (auto it = edited.cbegin(); it != edited.cend(); ++it)
        editsLost += valueOf.value(it.key(), -1) < it.value() ? 1 : 0;

    std::printf("three writers, %.1f s, %d writer kills, %d server restart(s)\n", elapsed, kills,
                restarts);
    std::printf("appends reported done  %d (%.0f/s)\n", figures.appends, figures.appends / elapsed);
    std::printf("edits reported done    %d\n", figures.edits);
    std::printf("failed steps (told)    %d\n", figures.failedSteps);
    std::printf("rows in the library    %lld\n", qlonglong(colours.recordCount()));
    std::printf("colours lost           %d\n", lost);
    std::printf("colours duplicated     %d\n", duplicated);
    std::printf("edits lost             %d\n", editsLost);
    return lost + duplicated + editsLost == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--writer"))
        return runWriter(arguments[2].toInt(), arguments[3], arguments[4]);
    const int seconds = arguments.size() > 1 ? std::max(5, arguments[1].toInt()) : 30;
    return runCoordinator(QCoreApplication::applicationFilePath(), seconds);
}
