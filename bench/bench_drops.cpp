// Copies between the books and a library of 10,000 colours with all windows created.
//
// Dropping a job on a book: the eight names are found by scanning the library's rows, the book
// is emptied and filled, and the windows repaint. Goal: at most 100 ms.
#include "BenchMain.h"
#include "Drags.h"
#include "LibraryProgram.h"
#include "data/ColourLibrary.h"
#include "ui/DragDrop.h"

#include <QTableWidget>
#include <benchmark/benchmark.h>

using namespace kzr::data;

namespace {

using namespace kzr::bench;

void BM_DropJobOnBook(benchmark::State &state)
{
    ProgramWithLibrary program;
    if (!program.start()) {
        state.SkipWithError("the program folder could not be made");
        return;
    }
    QWidget *target = FrmMain->bookTable(0)->viewport();
    for (auto _ : state) {
        if (!dropOn(target, kzr::ui::DragCode::JobList, QPoint(100, 100)))
            state.SkipWithError("the book refused the job");
        QApplication::processEvents(); // the windows repaint
    }
    if (FrmMain->bookTable(0)->item(8, 1)->text() !=
        QStringLiteral("COLOUR %1").arg(LibrarySize - 8))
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
    return RunBenchmarks<QApplication>(argc, argv);
}
