// Wall time and file size of a job report of 10,000 logged rows (153 pages with its summary), with
// the rows' colours drawn from a few references (one patch image each) or all different (the worst
// case).
#include "BenchMain.h"
#include "core/Home.h"
#include "data/Schemas.h"
#include "reports/CreatePDF.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kzr::reports;

namespace {

// Builds a log of Rows rows whose colours come from a chosen number of distinct values, four drawn
// charts, a logo in a temporary home directory and an eight-place summary, then times
// CreateJobPDFReport over them. The output file's size goes into the MB counter. The document
// opener is set to a lambda that does nothing for the run and reset to empty afterwards.
constexpr int Rows = 10000;

JobRows logOf(int colours)
{
    JobRows job{kzr::data::dataTabFields(), {}};
    const QDateTime start(QDate(2024, 5, 3), QTime(8, 0, 0));
    for (int i = 0; i < Rows; ++i) {
        // At most `colours` distinct values: with 8, row 3 gives 3 * 997 = 2991, written "000BAF".
        // With Rows, 9999 * 997 stays below 0x1000000, so every row differs.
        const int colour = (i % colours) * 997 % 0x1000000;
        job.rows.append(QVariantList{
            QString("%1").arg(colour, 6, 16, QLatin1Char('0')).toUpper(), 50 + i % 40 * 0.25,
            1.25 - i % 7 * 0.5, -2.5 + i % 11, 0.01 * (i % 300), 1.4, 1.3, 1.1, 1.7,
            QString("A%1").arg(i % 8), start.addSecs(30 * i), QString("shift %1").arg(i / 500)});
    }
    return job;
}

QImage chart(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0, 128, 192), 2));
    // Stops while a whole 10-pixel segment still fits the width; the modulo keeps each y inside
    // the height.
    for (int x = 0; x + 10 < size.width(); x += 10)
        painter.drawLine(x, (x * 7) % size.height(), x + 10, (x * 13) % size.height());
    return image;
}

void BM_JobReport(benchmark::State &state)
{
    QTemporaryDir home;
    // The trailing slash matters because file names are appended directly, as the logo's is below.
    HomeDir = home.path() + "/";
    QImage logo(240, 128, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    logo.save(HomeDir + "SORVILOGO.jpg", "JPG");
    setDocumentOpener([](const QString &) {});
    const JobRows rows = logOf(int(state.range(0)));
    const JobCharts charts{
        chart(LabChartSize * ChartPrintScale), chart(LChartSize * ChartPrintScale),
        chart(DEChartSize * ChartPrintScale), chart(DensityChartSize * ChartPrintScale)};
    const QStringList footer{"KALMIR ZR Connect job report", "Quality department"};
    // The summary page of eight colours, each with its readings.
    JobSummary summary;
    for (int place = 0; place < 8; ++place) {
        summary.names[place] = QString("COLOUR %1").arg(place);
        summary.statistics.places[place] = {Rows / 8, 1.25, 0.5, 3.1, 2.4, Rows / 10};
    }
    summary.statistics.job = {Rows, 1.25, 0.5, 3.1, 2.4, Rows * 8 / 10};
    PdfOutcome outcome;
    // Only the last run's outcome is kept, so the error check and the file size apply to that run.
    for (auto _ : state)
        outcome =
            CreateJobPDFReport(rows, QDate(2024, 5, 7), QDate(2024, 5, 3), "J17", footer,
                               {{"KALMIR ZR", "V5.10"}, {"Serial No.", "1234"}}, charts, summary);
    if (!outcome.ok())
        state.SkipWithError(qPrintable(outcome.error));
    state.counters["MB"] = double(QFileInfo(outcome.path).size()) / 1e6;
    setDocumentOpener({});
}

} // namespace

// Real time is reported, so the figure is wall time as the header states.
BENCHMARK(BM_JobReport)
    ->ArgName("colours")
    ->Arg(8)
    ->Arg(Rows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

int main(int argc, char **argv)
{
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
