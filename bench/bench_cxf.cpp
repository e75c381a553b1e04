// Reading a 10 MB CxF file as the import does, before any window opens. Goal: at most 1 s.
// The counters give the growth of the process's peak memory over the run: the reader keeps 30
// colours, whatever the file holds, so it stays far below the file's size for a file of many
// spectra. One spectrum of 10 MB is beyond the cap on a spectrum's text: the time is that of
// its refusal, which comes once the cap is reached.
#include "BenchMain.h"
#include "reports/CxfReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 FileSize = 10 * 1024 * 1024;

// Objects of 31 values each, as colour-measuring software writes them, until the file is
// 10 MB; or one spectrum of that size.
QString writeFile(const QTemporaryDir &dir, bool oneSpectrum)
{
    QFile file(dir.filePath(oneSpectrum ? "one.cxf" : "many.cxf"));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cc:CxF xmlns:cc=\"http://"
               "colorexchangeformat.com/CxF3-core\"><cc:Resources><cc:ObjectCollection>\n");
    QByteArray values;
    for (int i = 0; i < 31; ++i)
        values += QByteArray::number(0.0123456 + i * 0.0271828, 'f', 7) + ' ';
    if (oneSpectrum) {
        file.write("<cc:Object Name=\"big\" Id=\"1\"><cc:ReflectanceSpectrum>");
        while (file.size() < FileSize)
            file.write(values);
        file.write("</cc:ReflectanceSpectrum></cc:Object>");
    }
    for (int n = 1; !oneSpectrum && file.size() < FileSize; ++n)
        file.write("<cc:Object ObjectType=\"Target\" Name=\"" + QByteArray::number(n) +
                   "\" Id=\"obj" + QByteArray::number(n) +
                   "\"><cc:ColorValues><cc:ReflectanceSpectrum ColorSpecification=\"CS1\">" +
                   values + "</cc:ReflectanceSpectrum></cc:ColorValues></cc:Object>\n");
    file.write("</cc:ObjectCollection><cc:WavelengthRange StartWL=\"380\" Increment=\"10\"/>"
               "</cc:Resources></cc:CxF>\n");
    return file.fileName();
}

void BM_ReadCxf(benchmark::State &state)
{
    const bool oneSpectrum = state.range(0) == 1;
    QTemporaryDir dir;
    const QString path = writeFile(dir, oneSpectrum);
    if (path.isEmpty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    resetPeak();
    const long before = statusKb("VmRSS:");
    int spectra = 0;
    for (auto _ : state) {
        const kzr::reports::CxfReadResult result = kzr::reports::readCxfFile(path);
        if (result.ok() == oneSpectrum)
            state.SkipWithError(oneSpectrum ? "the spectrum was taken" : "the file was refused");
        spectra = result.content.spectra;
    }
    state.counters["spectra"] = spectra;
    state.counters["MB"] = double(QFile(path).size()) / (1024 * 1024);
    state.counters["peak_growth_MB"] = double(statusKb("VmHWM:") - before) / 1024;
    state.SetLabel(oneSpectrum ? "one spectrum of 10 MB" : "10 MB of spectra");
}

} // namespace

BENCHMARK(BM_ReadCxf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
