// Wall time of the library window's "copy all" of 10,000 colours from a second colour database
// into an empty working library, with every window created and the library window and the main
// window shown, so every grid over the library is there to follow the copy.
#include "BenchMain.h"
#include "LibraryProgram.h"
#include "core/Home.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "ui/ColorDB.h"
#include "ui/Prompt.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kzr::data;

namespace {

constexpr int Colours = 10000;

// Builds a colour database at `path` holding `Colours` rows in one transaction; `ok` stops the
// loop at the first failing field or post, and `error` ends up with the table's last error unless
// creation itself failed. For example, i = 75 gives L 25, a 0, b -15 and RGB 75.
bool makeSecondDatabase(const QString &path, QString *error)
{
    if (!createColorDatabase(path, error))
        return false;
    Database db;
    db.setFileName(path);
    Table colours(&db);
    colours.setTableName(TableName::ColorLib);
    bool ok = db.connect() && colours.open() && db.transaction();
    for (int i = 0; ok && i < Colours; ++i)
        ok = colours.append() && colours.field("Name").setString(QString("Colour %1").arg(i)) &&
             colours.field("L").setDouble(20 + i % 70) &&
             colours.field("a").setDouble(i % 50 - 25) &&
             colours.field("b").setDouble(i % 60 - 30) && colours.field("dE").setDouble(3) &&
             colours.field("C").setDouble(1.2) && colours.field("D-Tol").setDouble(0.05) &&
             colours.field("Descr").setString("bench") && colours.field("RGB").setInteger(i) &&
             colours.post();
    // Commits only when every row was appended and posted.
    ok = ok && db.commit();
    *error = colours.lastError();
    return ok;
}

void BM_CopyAll(benchmark::State &state)
{
    QTemporaryDir home;
    QString error;
    if (!kzr::bench::MakeProgramFolder(QDir(home.path()), &error) ||
        !makeSecondDatabase(QDir(home.path()).filePath("DATABASE/SECOND.abs"), &error)) {
        state.SkipWithError(qPrintable("program folder: " + error));
        return;
    }
    // Answers the windows' dialogs; any error message it keeps fails the run after the loop.
    kzr::bench::BenchPrompt prompt;
    kzr::ui::setPrompt(&prompt);
    // Points the program at the temporary folder before the windows are created.
    kzr::core::setProgramDirectoryOverride(home.path());
    CreateWindows();
    FrmMain->show();
    FrmMain->FormActivate();
    FrmColorDB->ShowPage(0);
    Table *library = FrmColorDB->COLORLIBTAB;
    if (!FrmColorDB->OpenRefDB(QDir(home.path()).filePath("DATABASE/SECOND.abs"))) {
        state.SkipWithError("the second database did not open");
        return;
    }
    QApplication::processEvents();

    // Emptying the library and its repaint run with the timer paused, so each timed run is the
    // copy and one repaint.
    for (auto _ : state) {
        state.PauseTiming();
        library->emptyTable();
        QApplication::processEvents();
        state.ResumeTiming();
        FrmColorDB->CopyAllbtnClick();
        QApplication::processEvents(); // the grids repaint once
    }
    // Checked once, after all runs: the last copy must leave exactly `Colours` rows, with no error
    // reported.
    if (library->recordCount() != Colours || !prompt.errors.isEmpty())
        state.SkipWithError("the copy did not copy every colour");
    state.counters["colours"] = library->recordCount();

    DestroyWindows();
    kzr::core::setProgramDirectoryOverride(QString());
    kzr::ui::setPrompt(nullptr);
}

} // namespace

// Five fixed runs, timed by wall clock rather than CPU time.
BENCHMARK(BM_CopyAll)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char **argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
