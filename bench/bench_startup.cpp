// Time from process start to the main window shown (and, for the program, its databases open),
// against a bare Qt Widgets program started the same way. Both run headless.
#include <benchmark/benchmark.h>

#include <algorithm>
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The program and the bare window with text started in turn, so that the machine's drift over
// the run weighs on both alike; the ratio of their medians is the figure the target names.
void BM_StartAgainstBareQtInTurn(benchmark::State &state)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<double> bare, program;
    bool bareFirst = true;
    for (auto _ : state) {
        // Which goes first changes every time, so that neither always follows the other.
        const auto bareRun = [] { return runOnce({KZR_BARE_QT, "--text"}); };
        const auto programRun = [] {
            return runOnce({KZR_PROGRAM, "--home", KZR_HOME_DIR, "--exit-after-start"});
        };
        const double first = bareFirst ? bareRun() : programRun();
        const double second = bareFirst ? programRun() : bareRun();
        const double b = bareFirst ? first : second;
        const double p = bareFirst ? second : first;
        bareFirst = !bareFirst;
        if (b < 0 || p < 0) {
            state.SkipWithError("a program did not start and end cleanly");
            return;
        }
        bare.push_back(b);
        program.push_back(p);
        state.SetIterationTime(p);
    }
    state.counters["bare_ms"] = median(bare) * 1000;
    state.counters["program_ms"] = median(program) * 1000;
    state.counters["ratio"] = median(program) / median(bare);
}

} // namespace

BENCHMARK(BM_StartAgainstBareQtInTurn)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);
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
