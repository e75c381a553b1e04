// CPU time of a 5 s wait for a reply that never comes, as a share of one core: the link's
// wait, which sleeps until an event or its deadline, against a loop that keeps dispatching
// events without sleeping.
#include "BenchMain.h"
#include "device/WaitLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>

using namespace kzr::device;

namespace {

constexpr qint64 WaitMs = 5000;

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void MeasureCoreShare(benchmark::State &state, const std::function<void()> &wait)
{
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = ProcessCpuSeconds();
        wait();
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += double(clock.nsecsElapsed()) / 1e9;
    }
    state.counters["cpu_s"] = cpu;
    state.counters["core_share_%"] = 100 * cpu / wall;
}

void BM_UnansweredWait(benchmark::State &state)
{
    MeasureCoreShare(state, [] { WaitLoop::run([] { return false; }, WaitMs); });
}

void BM_SpinningWait(benchmark::State &state)
{
    MeasureCoreShare(state, [] {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < WaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    });
}

} // namespace

BENCHMARK(BM_UnansweredWait)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SpinningWait)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
