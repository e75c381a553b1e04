// Wall time of DOWNLOAD of a full book (eight references) on the instrument session, without
// any window, against the simulated instrument answering at once, beside the floor the protocol
// sets: the fixed pauses (200 ms after each "RS", 200 ms after the first "D", 1000 ms before the
// last "D"), 20 ms after every line written, and every command and reply byte at 19200 baud with 10
// bits a byte.
//
// A pty carries bytes without delay, so the run cannot pay the line time; the counters show the
// floor with and without it, and the run's ratio to both.
#include "BenchMain.h"
#include "device/BookExchange.h"
#include "device/Records.h"
#include "device/SerialLink.h"
#include "device/Session.h"
#include "zrsim/Simulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <array>
#include <benchmark/benchmark.h>

using namespace kzr::device;

namespace {

constexpr double FixedPausesMs = 200 + 200 + 200 + 1000;
constexpr double PacingMs = 20;
constexpr double BytesPerMs = 19200.0 / 10 / 1000;

std::array<BookRow, BookPlaces> FullBook()
{
    std::array<BookRow, BookPlaces> book;
    for (int r = 0; r < BookPlaces; ++r)
        book[r] = {"8421504", QString("REF%1").arg(r + 1),
                   "52.5",    "-10.2",
                   "30.5",    "2.0",
                   "1.234",   "0.987",
                   "0.555",   "1.700",
                   "0.150",   "01",
                   "bench"};
    return book;
}

// The download as DOWNLOAD runs it, on the session alone: no window exists.
void DownloadBook(kzr::device::InstrumentSession &session, int book,
                  const std::array<BookRow, BookPlaces> &rows)
{
    kzr::device::openBookDownload(session, book);
    for (int r = 0; r < BookPlaces; ++r)
        kzr::device::downloadReference(session, book, r, rows[r], false, {});
    kzr::device::closeBookDownload(session, book);
}

void BM_BookDownload(benchmark::State &state)
{
    zrsim::Simulator sim;
    SerialLink::setPortOverride(1, sim.devicePath());
    kzr::device::InstrumentSession session;
    session.link().setPortNumber(1);
    if (!session.link().open(QString())) {
        state.SkipWithError("the simulator's pty did not open");
        return;
    }
    const std::array<BookRow, BookPlaces> rows = FullBook();

    double wallMs = 0, floorMs = 0, lineMs = 0;
    for (auto _ : state) {
        const qsizetype before = sim.receivedCommands().size();
        QElapsedTimer clock;
        clock.start();
        DownloadBook(session, 0, rows);
        wallMs += double(clock.nsecsElapsed()) / 1e6;

        // Every command is ESC, its text and CR LF; the records are answered with their echo
        // and CR LF, "RS" and "D" not at all.
        const QList<QByteArray> sent = sim.receivedCommands().mid(before);
        qsizetype bytes = 0;
        for (const QByteArray &command : sent) {
            bytes += command.size() + 3;
            if (command.startsWith('R') && !command.startsWith("RS"))
                bytes += command.size() + 2;
        }
        floorMs += FixedPausesMs + PacingMs * double(sent.size());
        lineMs += double(bytes) / BytesPerMs;
    }
    const double runs = double(state.iterations());
    state.counters["wall_ms"] = wallMs / runs;
    state.counters["floor_ms"] = (floorMs + lineMs) / runs;
    state.counters["floor_without_line_ms"] = floorMs / runs;
    state.counters["ratio_to_floor"] = wallMs / (floorMs + lineMs);
    state.counters["ratio_to_floor_without_line"] = wallMs / floorMs;

    SerialLink::setPortOverride(1, QString());
}

} // namespace

BENCHMARK(BM_BookDownload)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char **argv)
{
    return RunBenchmarks<QCoreApplication>(argc, argv);
}
