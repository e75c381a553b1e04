// Time from process start to the main window shown (and, for the program, its databases open),
// against a bare Qt Widgets program started the same way. Both run headless.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

// Starts the program, waits for it to end and returns the elapsed wall time in seconds.
double runOnce(const std::vector<std::string> &command)
{
    std::vector<char *> argv;
    for (const std::string &arg : command)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(end - start).count();
}

void measure(benchmark::State &state, const std::vector<std::string> &command)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (auto _ : state) {
        const double seconds = runOnce(command);
        if (seconds < 0) {
            state.SkipWithError("the program did not start and end cleanly");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_StartKalmirZRConnect(benchmark::State &state)
{
    measure(state, {KZR_PROGRAM, "--home", KZR_HOME_DIR, "--exit-after-start"});
}

void BM_StartBareQtWidgets(benchmark::State &state)
{
    measure(state, {KZR_BARE_QT});
}

void BM_StartBareQtWidgetsWithText(benchmark::State &state)
{
    measure(state, {KZR_BARE_QT, "--text"});
}

} // namespace

BENCHMARK(BM_StartBareQtWidgets)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartBareQtWidgetsWithText)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartKalmirZRConnect)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
