// The measurement window's FIND over a library of 10,000 colours with every window created and
// the library's grids showing: one pass over the rows in memory, the three results written, the
// library's cursor moved once to its last row and the windows repainted. Goal: at most 5 ms.
#include "BenchMain.h"
#include "LibraryProgram.h"
#include "data/ClosestColours.h"
#include "ui/GridCells.h"
#include "ui/Messung.h"

#include <QTableWidget>
#include <benchmark/benchmark.h>

namespace {

using namespace kzr::bench;

void BM_FindClosestColours(benchmark::State &state)
{
    ProgramWithLibrary program;
    if (!program.start()) {
        state.SkipWithError("the program folder could not be made");
        return;
    }
    FrmColorDB->ShowPage(0);
    FrmMess->show();
    kzr::ui::SetCell(FrmMess->AVGGrid, 0, 1, "55.5");
    kzr::ui::SetCell(FrmMess->AVGGrid, 1, 1, "-10.2");
    kzr::ui::SetCell(FrmMess->AVGGrid, 2, 1, "7.75");
    QApplication::processEvents();
    for (auto _ : state) {
        // Arg 1: from the first row, so the cursor's move to the last row, and the grids that
        // follow it, are part of each search; arg 0: a search repeated, the cursor already there.
        if (state.range(0) == 1) {
            state.PauseTiming();
            FrmColorDB->COLORLIBTAB->first();
            QApplication::processEvents();
            state.ResumeTiming();
        }
        FrmMess->FindColorbtnClick();
        QApplication::processEvents(); // the windows repaint
    }
    if (kzr::ui::CellText(FrmMess->FindResGrid, 3, 0).isEmpty())
        state.SkipWithError("three colours were not found");
}

// The pass over the rows alone.
void BM_ClosestColoursPass(benchmark::State &state)
{
    ProgramWithLibrary program;
    if (!program.start()) {
        state.SkipWithError("the program folder could not be made");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            kzr::data::closestColours(*FrmColorDB->COLORLIBTAB, 55.5, -10.2, 7.75));
}

} // namespace

BENCHMARK(BM_FindClosestColours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ClosestColoursPass)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
