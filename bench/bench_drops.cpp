// Copies between the books and a library of 10,000 colours with all windows created.
//
// Dropping a job on a book: the eight names are found by scanning the library's rows, the book
// is emptied and filled, and the windows repaint. Goal: at most 100 ms.
#include "BenchMain.h"
#include "Drags.h"
#include "core/Home.h"
#include "data/ColourLibrary.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "ui/ColorDB.h"
#include "ui/DragDrop.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kzr::data;

namespace {

constexpr int LibrarySize = 10000;

// A library of `LibrarySize` colours and one job naming eight of them, the last ones of the
// library (the longest scans).
bool FillLibrary(const QString &path)
{
    Database db(QStringLiteral("bench"), true);
    db.setFileName(path);
    Table colours(&db), jobs(&db);
    colours.setTableName(TableName::ColorLib);
    jobs.setTableName(TableName::JobLib);
    if (!db.connect() || !colours.open() || !jobs.open() || !db.transaction())
        return false;
    for (int n = 0; n < LibrarySize; ++n) {
        const bool ok = colours.append() &&
                        colours.field("Name").setString(QStringLiteral("COLOUR %1").arg(n)) &&
                        colours.field("L").setDouble(20 + n % 70) &&
                        colours.field("a").setDouble(n % 101 - 50.5) &&
                        colours.field("b").setDouble(n % 83 - 41.25) &&
                        colours.field("dE").setDouble(3.0) && colours.field("C").setDouble(1.25) &&
                        colours.field("Descr").setString(QStringLiteral("bench")) && colours.post();
        if (!ok)
            return false;
    }
    bool ok = jobs.append() && jobs.field("JOBID").setString(QStringLiteral("BENCH"));
    for (int slot = 1; slot <= 8; ++slot)
        ok = ok && jobs.field(QStringLiteral("COLOR%1").arg(slot))
                       .setString(QStringLiteral("COLOUR %1").arg(LibrarySize - slot));
    return ok && jobs.post() && db.commit();
}

// The program folder with that library, and the windows created and shown.
class ProgramWithLibrary
{
public:
    bool start()
    {
        const QDir dir(m_home.path());
        QString error;
        if (!dir.mkpath("LANGUAGE") || !dir.mkpath("DATABASE") || !dir.mkpath("DATABASEM") ||
            !QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/English.txt",
                         dir.filePath("LANGUAGE/English.txt")) ||
            !createColorDatabase(dir.filePath("DATABASE/ZRCOLORDB.abs"), &error) ||
            !createMeasurementDatabase(dir.filePath("DATABASEM/ZRDATADB.abs"), &error) ||
            !FillLibrary(dir.filePath("DATABASE/ZRCOLORDB.abs")))
            return false;
        kzr::core::setProgramDirectoryOverride(m_home.path());
        CreateWindows();
        FrmMain->FormActivate();
        FrmMain->resize(1600, 1100);
        FrmMain->show();
        FrmColorDB->ShowPage(1);
        QApplication::processEvents();
        return FrmColorDB->COLORLIBTAB->recordCount() == LibrarySize;
    }

    ~ProgramWithLibrary()
    {
        DestroyWindows();
        kzr::core::setProgramDirectoryOverride(QString());
    }

private:
    QTemporaryDir m_home;
};

void BM_DropJobOnBook(benchmark::State &state)
{
    ProgramWithLibrary program;
    if (!program.start()) {
        state.SkipWithError("the program folder could not be made");
        return;
    }
    QWidget *target = FrmMain->ZRTableA->viewport();
    for (auto _ : state) {
        if (!dropOn(target, kzr::ui::DragCode::JobList, QPoint(100, 100)))
            state.SkipWithError("the book refused the job");
        QApplication::processEvents(); // the windows repaint
    }
    if (FrmMain->ZRTableA->item(8, 1)->text() != QStringLiteral("COLOUR %1").arg(LibrarySize - 8))
        state.SkipWithError("the book was not filled");
}

// Saving a book row over an existing colour of that library: the library is read again inside
// the write lock, which other workstations wait for meanwhile.
void BM_SaveBookRowOverColour(benchmark::State &state)
{
    ProgramWithLibrary program;
    if (!program.start()) {
        state.SkipWithError("the program folder could not be made");
        return;
    }
    const kzr::device::BookRow row = {"8421504", "COLOUR 5000", "50",  "1.5",  "-2", "3", "1.2",
                                      "0.5",     "0",           "0.1", "0.05", "01", "b"};
    for (auto _ : state) {
        const SaveResult saved =
            saveBookRow(*FrmColorDB->COLORLIBTAB, row[1], row, [] { return true; });
        if (saved.outcome != SaveResult::Saved)
            state.SkipWithError("the row was not saved");
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_DropJobOnBook)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveBookRowOverColour)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return RunBenchmarks<QApplication>(argc, argv);
}
