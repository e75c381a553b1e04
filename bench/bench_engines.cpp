// The operations a user waits for on the colour and measurement databases, on a file (SQLite)
// and on a database of a local PostgreSQL server (the throwaway server of the tests), side by
// side in one run: opening the library of 10,000 colours, FIND over it, CopyAll of 10,000
// colours from a second library, and choosing a job whose log holds 100,000 readings (with its
// filter by days and references). Argument 0: file; 1: server.
//
// Goal: no operation more than 2x slower on the server than on a file.
#include "BenchMain.h"
#include "PostgresServer.h"
#include "data/ClosestColours.h"
#include "data/ColourCopy.h"
#include "data/Database.h"
#include "data/DatabaseCopy.h"
#include "data/MeasurementLog.h"
#include "data/Schemas.h"
#include "data/Table.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace kzr::data;

namespace {

constexpr int LibrarySize = 10000;
constexpr int LogSize = 100000;
const QString LogTable = QStringLiteral("BENCH_JOB");
const QDate FirstDay(2024, 3, 1);

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

bool fillColours(Database &db)
{
    Table colours(&db);
    colours.setTableName(TableName::ColorLib);
    if (!db.connect() || !colours.open() || !db.transaction())
        return false;
    for (int n = 0; n < LibrarySize; ++n)
        if (!colours.append() ||
            !colours.field("Name").setString(QStringLiteral("COLOUR %1").arg(n)) ||
            !colours.field("L").setDouble(20 + n % 70) ||
            !colours.field("a").setDouble(n % 101 - 50.5) ||
            !colours.field("b").setDouble(n % 83 - 41.25) || !colours.field("dE").setDouble(3) ||
            !colours.field("Descr").setString(QStringLiteral("bench")) ||
            !colours.field("RGB").setInteger(n * 1651) || !colours.post())
            return false;
    return db.commit();
}

bool fillLog(Database &db)
{
    QString error;
    Table log(&db);
    log.setTableName(LogTable);
    if (!db.connect() || !ensureJobTable(db, LogTable, &error) || !log.open() || !db.transaction())
        return false;
    log.beginBatch();
    const QDateTime first(FirstDay, QTime(6, 0));
    for (int n = 0; n < LogSize; ++n) {
        const double t = n * 0.001;
        const LogReading reading{QStringLiteral("A0B1C2"),
                                 50 + 5 * std::sin(t),
                                 40 * std::cos(n % 8),
                                 40 * std::sin(n % 8),
                                 1.5,
                                 1.2,
                                 1.1,
                                 0.9,
                                 1.6,
                                 QStringLiteral("A%1").arg(n % 8)};
        if (!logReading(log, reading, first.addSecs(qint64(n) * 30),
                        QStringLiteral("shift %1").arg(n / 1000)))
            return false;
    }
    log.endBatch();
    return db.commit();
}

// The databases of one engine, made once per run: the library, a second library to copy from
// (always a file, as the library window opens one), and the measurement database with the log.
struct Databases
{
    QString library, source, measurements;
};

const Databases &databases(int engine)
{
    static const Databases file = [] {
        const QDir dir(folder().path());
        Databases made{dir.filePath("ZRCOLORDB.abs"), dir.filePath("SOURCE.abs"),
                       dir.filePath("ZRDATADB.abs")};
        QString error;
        Database library, source, log;
        library.setFileName(made.library);
        source.setFileName(made.source);
        log.setFileName(made.measurements);
        const bool ok = createColorDatabase(made.library, &error) &&
                        createColorDatabase(made.source, &error) &&
                        createMeasurementDatabase(made.measurements, &error) &&
                        fillColours(library) && fillColours(source) && fillLog(log);
        return ok ? made : Databases{};
    }();
    static const Databases server = [] {
        auto &pg = kzr::test::PostgresServer::instance();
        QString error;
        const auto library = pg.newDatabase(&error), log = pg.newDatabase(&error);
        if (file.library.isEmpty() || !library || !log)
            return Databases{};
        Databases made{serverLocationText(*library), file.source, serverLocationText(*log)};
        // The same rows as the files, moved as a shop would move them.
        const bool ok = copyDatabase(file.library, made.library, &error) &&
                        copyDatabase(file.measurements, made.measurements, &error);
        return ok ? made : Databases{};
    }();
    return engine == 0 ? file : server;
}

bool prepare(benchmark::State &state)
{
    state.SetLabel(state.range(0) == 0 ? "SQLite file" : "PostgreSQL server");
    if (databases(int(state.range(0))).library.isEmpty()) {
        state.SkipWithError("the databases could not be made");
        return false;
    }
    return true;
}

// What the program does when it opens the colour database: connect, open its three tables.
void BM_OpenLibrary(benchmark::State &state)
{
    if (!prepare(state))
        return;
    for (auto _ : state) {
        Database db(QStringLiteral("ZRCOLORDB"), true);
        db.setLocation(databases(int(state.range(0))).library);
        Table colours(&db), jobs(&db), customers(&db);
        colours.setTableName(TableName::ColorLib);
        jobs.setTableName(TableName::JobLib);
        customers.setTableName(TableName::Customer);
        if (!db.connect() || !colours.open() || !jobs.open() || !customers.open() ||
            colours.recordCount() != LibrarySize)
            state.SkipWithError("the library did not open");
    }
}

// FIND: the three closest colours of the opened library.
void BM_Find(benchmark::State &state)
{
    if (!prepare(state))
        return;
    Database db(QStringLiteral("ZRCOLORDB"), true);
    db.setLocation(databases(int(state.range(0))).library);
    Table colours(&db);
    colours.setTableName(TableName::ColorLib);
    if (!db.connect() || !colours.open()) {
        state.SkipWithError("the library did not open");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(closestColours(colours, 55.5, -10.2, 7.75));
}

// CopyAll: the 10,000 colours of a second library into an empty library.
void BM_CopyAll(benchmark::State &state)
{
    if (!prepare(state))
        return;
    const Databases &dbs = databases(int(state.range(0)));
    Database target(QStringLiteral("ZRCOLORDB"), true), source(QStringLiteral("ZRCOLORDBA"));
    target.setLocation(dbs.library);
    source.setLocation(dbs.source);
    Table to(&target), from(&source);
    to.setTableName(TableName::ColorLib);
    from.setTableName(TableName::ColorLib);
    if (!target.connect() || !source.connect() || !to.open() || !from.open()) {
        state.SkipWithError("the libraries did not open");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        to.emptyTable();
        state.ResumeTiming();
        if (copyAllColours(from, to).copied != LibrarySize)
            state.SkipWithError("the colours were not copied");
    }
    // The library as it was, for the other benchmarks.
    to.emptyTable();
    copyAllColours(from, to);
}

// Choosing a job: its log of 100,000 readings opened through the log window's filter (all
// days, all references).
void BM_ChooseJob(benchmark::State &state)
{
    if (!prepare(state))
        return;
    Database db(QStringLiteral("ZRDATADB"));
    db.setLocation(databases(int(state.range(0))).measurements);
    if (!db.connect()) {
        state.SkipWithError("the measurement database did not open");
        return;
    }
    ReferenceChecks all;
    all.fill(true);
    for (auto _ : state) {
        Table log(&db);
        log.setTableName(LogTable);
        log.setFilter(logFilter(FirstDay, FirstDay.addDays(40), all));
        log.setFiltered(true);
        if (!log.open() || log.recordCount() != LogSize)
            state.SkipWithError("the log did not open");
    }
}

} // namespace

BENCHMARK(BM_OpenLibrary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Find)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ChooseJob)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

int main(int argc, char **argv)
{
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
