#pragma once

#include <QByteArray>
#include <benchmark/benchmark.h>

// Runs the registered benchmarks inside a Qt application object of the given kind, on the
// offscreen platform unless another is asked for.
template <typename Application> int RunBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
