// The measurement log of a job with 100,000 readings, all windows created and the log window
// showing, the instrument simulated.
//
// Goals: choosing the job (table, grid, four charts; the book's download to the instrument
// measured apart) at most 0.3 s; a filter by days and references with the charts at most 0.3 s;
// drawing the four charts at most 0.3 s; logging one reading with grid and charts at most
// 15 ms; the window's activation, the job's tolerances unchanged, far below a recount of its
// statistics; the text export no slower than sqlite3's own CSV export of the same rows, and from
// the command line, the program started for it, at most 1.2 times that; the job's statistics of the
// rows shown (filter applied, CIEDE2000) at most 30 ms.
#include "BenchMain.h"
#include "core/Home.h"
#include "data/Database.h"
#include "data/JobTolerance.h"
#include "data/MeasurementLog.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "device/SerialLink.h"
#include "reports/Formats.h"
#include "service/JobStatistics.h"
#include "ui/ColorDB.h"
#include "ui/GetData.h"
#include "ui/Settings.h"
#include "ui/Windows.h"
#include "ui/main.h"
#include "zrsim/Simulator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kzr::data;

namespace {

constexpr int LogSize = 100000;
const QString JobId = QStringLiteral("BENCH JOB");
const QString LogTable = QStringLiteral("BENCH_JOB");
const QDateTime FirstReading(QDate(2024, 3, 1), QTime(6, 0));
constexpr int SecondsApart = 30; // 100,000 readings over about 35 days

// A measurement database with the job's log of `LogSize` readings, made once per run.
QString LogDatabase()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath("ZRDATADB.abs");
        QString error;
        Database db(QStringLiteral("bench"));
        db.setFileName(file);
        Table log(&db);
        log.setTableName(LogTable);
        if (!createMeasurementDatabase(file, &error) || !db.connect() ||
            !ensureJobTable(db, LogTable, &error) || !log.open() || !db.transaction())
            return QString();
        log.beginBatch();
        for (int n = 0; n < LogSize; ++n) {
            const double t = n * 0.001;
            const QString line = QString::asprintf(
                "C %6.3f M %6.3f Y %6.3f K %6.3f L %6.2f a %6.2f b %6.2f A%d "
                "   %5.2f",
                1.2 + 0.1 * std::sin(t), 1.1 + 0.1 * std::cos(t), 0.9 + 0.05 * std::sin(3 * t),
                1.6 + 0.02 * std::cos(2 * t), 50 + 5 * std::sin(t), 40 * std::cos(n % 8),
                40 * std::sin(n % 8), n % 8, 1 + std::abs(std::sin(7 * t)));
            if (!logReading(log, readLogLine(line), FirstReading.addSecs(qint64(n) * SecondsApart),
                            QStringLiteral("shift %1").arg(n / 1000)))
                return QString();
        }
        log.endBatch();
        return db.commit() ? file : QString();
    }();
    return path;
}

// The program folder with a library of eight colours, a job naming them and its log; the
// simulated instrument connected; the log window showing.
class ProgramWithLog
{
public:
    bool start()
    {
        const QDir dir(m_home.path());
        QString error;
        const QString log = LogDatabase();
        if (log.isEmpty() || !dir.mkpath("LANGUAGE") || !dir.mkpath("DATABASE") ||
            !dir.mkpath("DATABASEM") ||
            !QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/English.txt",
                         dir.filePath("LANGUAGE/English.txt")) ||
            !createColorDatabase(dir.filePath("DATABASE/ZRCOLORDB.abs"), &error) ||
            !QFile::copy(log, dir.filePath("DATABASEM/ZRDATADB.abs")))
            return false;
        kzr::core::setProgramDirectoryOverride(m_home.path());
        kzr::device::SerialLink::setPortOverride(1, m_instrument.devicePath());
        CreateWindows();
        FrmMain->FormActivate();
        Table *colours = FrmColorDB->COLORLIBTAB;
        Table *jobs = FrmColorDB->JOBTAB;
        bool ok = jobs->append() && jobs->field("JOBID").setString(JobId);
        for (int n = 0; n < 8; ++n) {
            const QString name = QStringLiteral("COLOUR %1").arg(n);
            ok = ok && colours->append() && colours->field("Name").setString(name) &&
                 colours->field("L").setDouble(50) && colours->field("a").setDouble(n * 5) &&
                 colours->post() &&
                 jobs->field(QStringLiteral("COLOR%1").arg(n + 1)).setString(name);
        }
        ok = ok && jobs->post();
        FrmSettings->ensureBuilt();
        FrmSettings->ComButtons->button(0)->setChecked(true);
        FrmSettings->ConnectbtnClick();
        GetDataFrm->resize(1600, 1000);
        GetDataFrm->show();
        QApplication::processEvents();
        return ok && FrmSettings->RS->isOpen();
    }

    bool chooseJob()
    {
        Table *jobs = FrmColorDB->JOBTAB;
        jobs->setRecNo(jobs->find("JOBID", JobId));
        GetDataFrm->JobIDListCloseUp();
        QApplication::processEvents(); // the grid and the charts paint
        return GetDataFrm->DATATable->recordCount() >= LogSize;
    }

    ~ProgramWithLog()
    {
        DestroyWindows();
        kzr::device::SerialLink::setPortOverride(1, QString());
        kzr::core::setProgramDirectoryOverride(QString());
    }

    QString path(const QString &relative) const { return QDir(m_home.path()).filePath(relative); }

private:
    zrsim::Simulator m_instrument;
    QTemporaryDir m_home;
};

#define START_PROGRAM(program)                                                                     \
    ProgramWithLog program;                                                                        \
    if (!program.start()) {                                                                        \
        state.SkipWithError("the program folder could not be made");                               \
        return;                                                                                    \
    }

void BM_ChooseJob(benchmark::State &state)
{
    START_PROGRAM(program)
    for (auto _ : state)
        if (!program.chooseJob())
            state.SkipWithError("the job's log did not open");
}

// What choosing the job spends on the instrument: book A's download, the same every time.
void BM_ChooseJobDownloadOnly(benchmark::State &state)
{
    START_PROGRAM(program)
    program.chooseJob();
    for (auto _ : state)
        FrmMain->DownLoadbtnClick();
}

void BM_Filter(benchmark::State &state)
{
    START_PROGRAM(program)
    program.chooseJob();
    // Two filters in turn, each a real change: half the days with two references hidden, and
    // all days with all references.
    int n = 0;
    for (auto _ : state) {
        const bool narrow = n++ % 2 == 0;
        GetDataFrm->FromDT->setDate(FirstReading.date().addDays(narrow ? 10 : 0));
        GetDataFrm->ToDT->setDate(FirstReading.date().addDays(narrow ? 27 : 40));
        GetDataFrm->CheckBoxes[2]->setChecked(!narrow);
        GetDataFrm->CheckBoxes[5]->setChecked(!narrow);
        GetDataFrm->FilterbtnClick();
        QApplication::processEvents();
    }
    state.counters["rows shown"] = GetDataFrm->DATATable->recordCount();
}

// The rows the filter shows, read from the table and judged: all 100,000 (every day and
// reference), or those of 25 days with two references hidden.
void BM_JobStatistics(benchmark::State &state)
{
    START_PROGRAM(program)
    program.chooseJob();
    const bool narrow = state.range(0) == 1;
    GetDataFrm->FromDT->setDate(FirstReading.date().addDays(narrow ? 5 : 0));
    GetDataFrm->ToDT->setDate(FirstReading.date().addDays(narrow ? 30 : 40));
    GetDataFrm->CheckBoxes[2]->setChecked(!narrow);
    GetDataFrm->CheckBoxes[5]->setChecked(!narrow);
    GetDataFrm->FilterbtnClick();
    const Table *jobs = FrmColorDB->JOBTAB;
    const kzr::service::JobJudge judge{
        jobReferences(*jobs, jobs->find("JOBID", JobId), *FrmColorDB->COLORLIBTAB, {}),
        kzr::service::DeltaEMetric::CIEDE2000};
    int judged = 0;
    for (auto _ : state) {
        const kzr::service::JobStatistics statistics =
            kzr::service::jobStatistics(kzr::service::logReadings(*GetDataFrm->DATATable), judge);
        judged = statistics.job.count;
        benchmark::DoNotOptimize(statistics.job.p95);
    }
    state.counters["rows shown"] = GetDataFrm->DATATable->recordCount();
    state.counters["rows judged"] = judged;
}

void BM_DrawFourCharts(benchmark::State &state)
{
    START_PROGRAM(program)
    program.chooseJob();
    QImage image(800, 500, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        for (const kzr::charts::Chart *chart :
             {&GetDataFrm->Charts.lab, &GetDataFrm->Charts.l, &GetDataFrm->Charts.dE,
              &GetDataFrm->Charts.density})
            chart->paint(painter, image.rect());
    }
}

void BM_LogOneReading(benchmark::State &state)
{
    START_PROGRAM(program)
    program.chooseJob();
    const QString line = QStringLiteral(
        "C  1.234 M  0.987 Y  0.555 K  1.700 L  52.10 a -10.20 b  30.50 A0     1.23");
    for (auto _ : state) {
        GetDataFrm->SetMessung(line);
        QApplication::processEvents(); // the grid and the charts paint
    }
}

// The log window brought to the front again: the job's tolerances in the library are checked,
// and the statistics recounted only when they changed.
void BM_Activation(benchmark::State &state)
{
    START_PROGRAM(program)
    program.chooseJob();
    for (auto _ : state)
        GetDataFrm->FormActivate();
}

void BM_TextExport(benchmark::State &state)
{
    START_PROGRAM(program)
    program.chooseJob();
    const QString file = program.path("DATABASEM/log.txt");
    for (auto _ : state)
        kzr::reports::logFormat(file)->write(file, *GetDataFrm->DATATable);
    state.counters["bytes"] = double(QFile(file).size());
}

// The same export from the command line, the program started for each export as sqlite3 is.
void BM_CommandLineTextExport(benchmark::State &state)
{
    START_PROGRAM(program)
    const QString file = program.path("DATABASEM/log.txt");
    for (auto _ : state) {
        QProcess exporter;
        exporter.start(KZR_PROGRAM, {"--home", program.path(""), "--export-log", JobId, file});
        if (!exporter.waitForFinished(60000) || exporter.exitCode() != 0)
            state.SkipWithError("the export failed");
    }
    state.counters["bytes"] = double(QFile(file).size());
}

// sqlite3's own CSV export of the same rows to a file, the program started for each export.
void BM_Sqlite3CsvExport(benchmark::State &state)
{
    const QString db = LogDatabase();
    QTemporaryDir dir;
    const QString file = dir.filePath("log.csv");
    for (auto _ : state) {
        QProcess sqlite;
        sqlite.setStandardOutputFile(file);
        sqlite.start("sqlite3", {"-csv", "-header", db, "SELECT * FROM \"" + LogTable + "\""});
        if (!sqlite.waitForFinished(60000) || sqlite.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
    state.counters["bytes"] = double(QFile(file).size());
}

} // namespace

BENCHMARK(BM_ChooseJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ChooseJobDownloadOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_JobStatistics)
    ->ArgName("narrow")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
BENCHMARK(BM_DrawFourCharts)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LogOneReading)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_Activation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_TextExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CommandLineTextExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Sqlite3CsvExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
