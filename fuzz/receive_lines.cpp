// Received bytes in blocks of any size go through the instrument session: its receive log cuts
// them into lines and its dispatch classifies each one; every line is decoded as its receiver
// reads it. Every line, whatever its kind, also goes to the reply decoders whose awaited text
// it holds, since a waiting sender reads it.

#include "Check.h"
#include "core/mymath.h"
#include "device/Identity.h"
#include "device/Lines.h"
#include "device/ReceiveLog.h"
#include "device/Records.h"
#include "device/Screen.h"
#include "device/Session.h"

#include <QObject>
#include <fuzzer/FuzzedDataProvider.h>

using namespace kzr::device;

namespace {

using kzr::fuzz::require;

// Control bytes (below 32, and 127) only ever stand in the log as "[n]" markers; bytes 128 to
// 255 are the code page's characters, never a replacement character.
bool WithoutControlBytes(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 32 || c.unicode() == 127 || c == QChar::ReplacementCharacter)
            return false;
    }
    return true;
}

void DecodeDensities(const QString &line)
{
    for (int from : {2, 11, 20, 29})
        GetReal(lineField(line, from, from + 6));
    GetReal(channelDensityField(line));
}

void DecodeReplies(const QString &line)
{
    if (line.contains(QLatin1String("KALMIR ZR")))
        require(identityModel(line).size() <= 6, "the model field has at most six characters");
    if (line.contains(QLatin1String("EE_CONFIG")))
        decodeConfig(line);
    if (line.contains(QLatin1String("RG")))
        decodeReferenceReply(line);
    if (line.contains(QLatin1String("Rg")))
        decodeIsoReply(int(line.size() % IsoEntries), line);
}

// Every line the session dispatches arrives by the signal of its kind; each is checked and
// decoded as its receiver reads it.
void CheckDispatchedLine(const QString &line)
{
    require(line.endsWith(QLatin1String("[10]")), "a dispatched line ends with its LF", line);
    require(line.size() < ReceiveLog::MaxLineLength + 4, "a dispatched line was never cut", line);
    DecodeReplies(line);
}

void ConnectChecks(InstrumentSession &session)
{
    QObject::connect(&session, &InstrumentSession::measurementLine, [](const QString &line) {
        CheckDispatchedLine(line);
        for (int from : {38, 47, 56, 69})
            GetReal(lineField(line, from, from + 6));
        lineField(line, 64, 65);
        DecodeDensities(line);
    });
    QObject::connect(&session, &InstrumentSession::densityLine, [](const QString &line) {
        CheckDispatchedLine(line);
        DecodeDensities(line);
    });
    for (const auto signal : {&InstrumentSession::calibrationTableLine, &InstrumentSession::adcLine,
                              &InstrumentSession::replyLine})
        QObject::connect(&session, signal, &CheckDispatchedLine);
    QObject::connect(
        &session, &InstrumentSession::screenRow, [](const ScreenRow &row, int imageRow) {
            require(imageRow >= 1 && imageRow <= ScreenDumpRows,
                    "a row only while rows are expected");
            paintScreenRow(row, imageRow, [](int x, int y, bool) {
                require(x >= 2 && x <= 201 && y >= 1 && y <= 96, "a pixel inside the display",
                        QStringLiteral("%1,%2").arg(x).arg(y));
            });
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    InstrumentSession session;
    ConnectChecks(session);
    ReceiveLog &log = session.log();
    // The view's copy of the log, kept from the signals alone.
    QStringList mirror;
    const auto setLast = [&](const QString &line) {
        if (mirror.isEmpty())
            mirror.append(line);
        else
            mirror.last() = line;
    };
    QObject::connect(&log, &ReceiveLog::currentLineChanged, setLast);
    QObject::connect(&log, &ReceiveLog::lineCompleted, [&](const QString &line) {
        setLast(line);
        mirror.append(QString());
    });
    QObject::connect(&log, &ReceiveLog::firstLineDropped, [&] { mirror.removeFirst(); });
    QObject::connect(&log, &ReceiveLog::cleared, [&] { mirror.clear(); });

    while (input.remaining_bytes() > 0) {
        // The block sizes and the clearing (a new connection) come from the end of the input.
        if (input.ConsumeIntegralInRange<int>(0, 63) == 0)
            log.clear();
        const std::string block = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<size_t>(
            0, input.remaining_bytes() < 600 ? input.remaining_bytes() : 600));
        session.receive(QByteArray::fromStdString(block));
        const QStringList lines = log.lines();
        require(lines == mirror, "the signals mirror the log");
        require(lines.size() <= ReceiveLog::MaxLines + 1, "the log keeps at most MaxLines lines");
        for (const QString &line : lines)
            require(WithoutControlBytes(line), "the log shows control bytes as markers only", line);
        if (!lines.isEmpty())
            require(lines.last().size() < ReceiveLog::MaxLineLength,
                    "the line in progress stays below the cap");
    }
    return 0;
}
