// Spreadsheet import and export of the colour library with every window created and the
// library window shown, and the measurement log's workbook.
//
// Importing a sheet of 10,000 new colours into a library of 10,000 (goal: at most 2 s), from an
// .xls and from an .xlsx workbook; exporting a library of 10,000 colours (goal: at most 0.5 s);
// writing a log of 100,000 rows as .xls and as .xlsx (goal: .xlsx at most 1.5 times .xls, its
// peak memory growing less than 50 MB).
#include "BenchMain.h"
#include "LibraryProgram.h"
#include "core/Home.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "reports/LogWorkbook.h"
#include "reports/XlsWriter.h"
#include "reports/XlsxWriter.h"
#include "ui/ColorDB.h"
#include "ui/Prompt.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kzr::data;

namespace {

// Size of both the library and the imported sheet, so a full import leaves 2 * Colours records in
// the library.
constexpr int Colours = 10000;

// Empties the library and fills it with `Colours` colours named with the prefix.
bool fillLibrary(Table &colours, const QString &prefix)
{
    // `ok` short-circuits, so the first failed append, set or post stops the loop. The commit is
    // then skipped, while endBatch still runs. The values cycle with n: for n = 100, L = 20 + 30 =
    // 50, a = 100 - 50.5 = 49.5 and b = 17 - 41.25 = -24.25.
    Database *db = colours.database();
    colours.beginBatch();
    bool ok = colours.emptyTable() && db->transaction();
    for (int n = 0; ok && n < Colours; ++n)
        ok = colours.append() && colours.field("Name").setString(prefix + QString::number(n)) &&
             colours.field("L").setDouble(20 + n % 70) &&
             colours.field("a").setDouble(n % 101 - 50.5) &&
             colours.field("b").setDouble(n % 83 - 41.25) && colours.field("dE").setDouble(3.0) &&
             colours.field("C").setDouble(1.25) && colours.field("D-Tol").setDouble(0.05) &&
             colours.field("Descr").setString(QStringLiteral("bench")) && colours.post();
    ok = ok && db->commit();
    colours.endBatch();
    return ok;
}

// The program folder with an empty library, the windows created and the library shown.
class Program
{
public:
    // The steps run in order: folder, prompt, program directory, windows, main form, library page.
    // The result is true only when the library table is open after the pending events have run.
    bool start()
    {
        const QDir dir(m_home.path());
        QString error;
        if (!kzr::bench::MakeProgramFolder(dir, &error))
            return false;
        kzr::ui::setPrompt(&prompt);
        kzr::core::setProgramDirectoryOverride(m_home.path());
        CreateWindows();
        FrmMain->FormActivate();
        FrmMain->show();
        FrmColorDB->ShowPage(0);
        QApplication::processEvents();
        return FrmColorDB->COLORLIBTAB->isActive();
    }

    // Joins a file name to the temporary program folder, which is where benchmark files go.
    QString path(const QString &name) const { return QDir(m_home.path()).filePath(name); }

    // Undoes start in reverse order, clearing the directory override and the prompt that start
    // installed.
    ~Program()
    {
        DestroyWindows();
        kzr::core::setProgramDirectoryOverride(QString());
        kzr::ui::setPrompt(nullptr);
    }

    // Public so a benchmark can set the file it answers with and read the errors collected during
    // a run.
    kzr::bench::BenchPrompt prompt;

private:
    // The program folder is removed with it when Program is destroyed.
    QTemporaryDir m_home;
};

// Argument 0 imports from .xls and 1 from .xlsx.
void BM_ImportSheetIntoLibrary(benchmark::State &state)
{
    Program program;
    if (!program.start()) {
        state.SkipWithError("the program folder could not be made");
        return;
    }
    // Each row holds eleven values in the order of the heading, including M, Y and K, which
    // fillLibrary does not set. The names "SHEET n" never match the library's "COLOUR n", so every
    // row is a new colour.
    QList<QVariantList> rows;
    for (int n = 0; n < Colours; ++n)
        rows << QVariantList{QStringLiteral("SHEET %1").arg(n),
                             20.0 + n % 70,
                             n % 101 - 50.5,
                             n % 83 - 41.25,
                             3.0,
                             1.25,
                             0.5,
                             0.25,
                             0.125,
                             0.05,
                             "imported"};
    const bool xlsx = state.range(0) == 1;
    program.prompt.file = program.path(xlsx ? "colours.xlsx" : "colours.xls");
    const QStringList heading{"Name", "L", "a", "b", "dE", "C", "M", "Y", "K", "D-Tol", "Descr"};
    const kzr::reports::XlsSheet sheet{"Colors", heading, rows};
    // An empty result means the workbook was written. Any other text is taken as the writer's
    // failure.
    if (!(xlsx ? kzr::reports::writeXlsx(program.prompt.file, {sheet})
               : kzr::reports::writeXls(program.prompt.file, {sheet}))
             .isEmpty()) {
        state.SkipWithError("the sheet could not be written");
        return;
    }
    Table *library = FrmColorDB->COLORLIBTAB;
    // The refill is untimed and runs in every iteration, so each import starts from exactly
    // Colours records. The events it queues are processed before the clock resumes.
    for (auto _ : state) {
        state.PauseTiming();
        if (!fillLibrary(*library, QStringLiteral("COLOUR ")))
            state.SkipWithError("the library could not be filled");
        QApplication::processEvents();
        state.ResumeTiming();
        // Imports the workbook set as the prompt's file, timed together with the repaint on the
        // next line.
        FrmColorDB->ImportTablebtnClick();
        QApplication::processEvents(); // the grids repaint once
    }
    // After the last iteration the library should hold 10,000 filled plus 10,000 imported, that is
    // 20,000 records, and no error may have been reported.
    if (library->recordCount() != 2 * Colours || !program.prompt.errors.isEmpty())
        state.SkipWithError("the import did not import every colour");
    state.counters["colours"] = library->recordCount();
    state.SetLabel(xlsx ? ".xlsx" : ".xls");
}

void BM_ExportLibrary(benchmark::State &state)
{
    Program program;
    // Filled once, outside the loop. Every export then writes the same file again.
    if (!program.start() || !fillLibrary(*FrmColorDB->COLORLIBTAB, QStringLiteral("COLOUR "))) {
        state.SkipWithError("the program folder could not be made");
        return;
    }
    program.prompt.file = program.path("export.xls");
    for (auto _ : state)
        FrmColorDB->ExportbtnClick();
    if (!program.prompt.errors.isEmpty())
        state.SkipWithError("the export failed");
    // Size of the file left by the last export.
    state.counters["bytes"] = double(QFileInfo(program.prompt.file).size());
}

void BM_WriteMeasurementLog(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QStringList fields{"RGB", "L", "a", "b",   "dE",       "C",
                             "M",   "Y", "K", "REF", "DATETIME", "INFO"};
    const QDateTime start(QDate(2024, 5, 3), QTime(8, 0));
    QList<QVariantList> rows;
    rows.reserve(count);
    for (int n = 0; n < count; ++n)
        rows << QVariantList{"0080FF",
                             50.0 + n % 10,
                             n % 7 - 3.5,
                             n % 5 - 2.0,
                             0.1 * (n % 30),
                             1.45,
                             0.25,
                             0.125,
                             0.0625,
                             QStringLiteral("A%1").arg(n % 8),
                             start.addSecs(n),
                             n % 10 ? QString() : QStringLiteral("press 2")};
    const bool xlsx = state.range(1) == 1;
    QTemporaryDir dir;
    const QString file = dir.filePath(xlsx ? "log.xlsx" : "log.xls");
    // Peak growth is the high-water mark after the loop minus the resident size before it, in kB.
    // For example, 200,000 kB before and 240,960 kB peak gives 40 MB.
    resetPeak();
    const long before = statusKb("VmRSS:");
    // Every iteration overwrites the same file, so the byte count describes one log.
    for (auto _ : state)
        if (!(xlsx ? kzr::reports::writeMeasurementLogXlsx(file, fields, rows)
                   : kzr::reports::writeMeasurementLogXls(file, fields, rows))
                 .isEmpty())
            state.SkipWithError("the log could not be written");
    state.counters["bytes"] = double(QFileInfo(file).size());
    state.counters["peak_growth_MB"] = double(statusKb("VmHWM:") - before) / 1024;
    state.SetLabel(xlsx ? ".xlsx" : ".xls");
}

} // namespace

// A fixed iteration count keeps the untimed refills of 10,000 rows bounded. Real time is used
// because the import and repaint run on the GUI thread.
BENCHMARK(BM_ImportSheetIntoLibrary)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_ExportLibrary)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_WriteMeasurementLog)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

int main(int argc, char **argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
