// The matching search: one error evaluation and one round at radius 1000 for white and 10, 16
// and 30 patches, and a full MATCH for white and 10 patches at Loops 1000, each beside the plain
// evaluation of the same formulas; every pair must end on the same words. The program's search
// uses both cores where it can: its CPU column is the calling thread's alone, read the time.

#include "BenchMain.h"
#include "PlainMatching.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>

using namespace kzr::plainmatch;

namespace {

bool SameWords(const Fixture &fx)
{
    for (int c = 0; c < 3; ++c) {
        if (fx.state.table.w[c] != fx.table.W[c])
            return false;
        for (int i = 0; i < Channels; ++i)
            if (fx.state.table.fxyz[c + 1][i] != fx.table.F[c][i])
                return false;
    }
    return true;
}

void BM_Error(benchmark::State &st)
{
    Fixture fx(int(st.range(0)));
    for (auto _ : st)
        benchmark::DoNotOptimize(matchingError(fx.state));
}

void BM_ErrorPlain(benchmark::State &st)
{
    Fixture fx(int(st.range(0)));
    for (auto _ : st)
        benchmark::DoNotOptimize(oracle::E(fx.table, fx.rows));
}

// One round at radius 1000 by both; the program's time is measured, the plain one's beside it.
void BM_Round(benchmark::State &st)
{
    for (auto _ : st) {
        st.PauseTiming();
        Fixture fx(int(st.range(0)));
        st.ResumeTiming();
        doIteration(fx.state, 1000, 0, 1, {});
        st.PauseTiming();
        oracle::DoIteration(fx.table, fx.rows, 1000, 0, 1, true, nullptr);
        if (!SameWords(fx))
            st.SkipWithError("different words");
        st.ResumeTiming();
    }
}

void BM_RoundPlain(benchmark::State &st)
{
    for (auto _ : st) {
        st.PauseTiming();
        Fixture fx(int(st.range(0)));
        st.ResumeTiming();
        oracle::DoIteration(fx.table, fx.rows, 1000, 0, 1, true, nullptr);
    }
}

int PlainMatch(Fixture &fx, int loops)
{
    int runs = 0, n = 0;
    oracle::De de{};
    do {
        ++runs;
        n = oracle::DoIteration(fx.table, fx.rows, loops, loops, 1, true, nullptr);
        de = oracle::AllDe(fx.table, fx.rows);
    } while (runs <= 1000 && de.max >= 1 && n >= 2);
    return runs;
}

// Also the longest time the window would wait for its events: between two calls of the hook.
void BM_Match(benchmark::State &st)
{
    for (auto _ : st) {
        st.PauseTiming();
        Fixture fx(10);
        QElapsedTimer sinceEvents;
        qint64 longestWait = 0;
        MatchHooks hooks;
        hooks.letEventsRun = [&] {
            longestWait = std::max(longestWait, sinceEvents.nsecsElapsed());
            sinceEvents.start();
        };
        st.ResumeTiming();
        sinceEvents.start();
        const MatchResult result = matchColor(fx.state, 1000, hooks);
        st.PauseTiming();
        if (PlainMatch(fx, 1000) != result.runs || !SameWords(fx))
            st.SkipWithError("different runs or words");
        st.counters["runs"] = result.runs;
        st.counters["maxdE"] = result.de.max;
        st.counters["longestWaitMs"] = double(longestWait) / 1e6;
        st.ResumeTiming();
    }
}

void BM_MatchPlain(benchmark::State &st)
{
    for (auto _ : st) {
        st.PauseTiming();
        Fixture fx(10);
        st.ResumeTiming();
        benchmark::DoNotOptimize(PlainMatch(fx, 1000));
    }
}

} // namespace

BENCHMARK(BM_Error)->Arg(10)->Arg(16)->Arg(30);
BENCHMARK(BM_ErrorPlain)->Arg(10)->Arg(16)->Arg(30);
BENCHMARK(BM_Round)->Arg(10)->Arg(16)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RoundPlain)->Arg(10)->Arg(16)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Match)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MatchPlain)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
