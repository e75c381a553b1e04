#pragma once

#include <benchmark/benchmark.h>

// Runs the registered benchmarks inside a Qt application object of the given kind.
template <typename Application> int RunBenchmarks(int argc, char **argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
