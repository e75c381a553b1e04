// Received bytes in blocks of any size go through the receive log; every dispatched line is
// classified and decoded as the settings window does it. Every line, whatever its kind, also
// goes to the reply decoders whose awaited text it holds, since a waiting sender reads it.

#include "Check.h"
#include "core/mymath.h"
#include "device/Identity.h"
#include "device/Lines.h"
#include "device/ReceiveLog.h"
#include "device/Records.h"
#include "device/Screen.h"

#include <QObject>
#include <functional>
#include <fuzzer/FuzzedDataProvider.h>

using namespace kzr::device;

namespace {

using kzr::fuzz::require;

bool PrintableAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126)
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

class Dispatcher
{
public:
    bool operator()(const QString &line)
    {
        require(line.endsWith(QLatin1String("[10]")), "a dispatched line ends with its LF", line);
        require(line.size() < ReceiveLog::MaxLineLength + 4, "a dispatched line was never cut",
                line);
        DecodeReplies(line);
        switch (classifyLine(line, m_rows)) {
        case LineKind::ScreenStart:
            m_rows = ScreenDumpRows;
            break;
        case LineKind::ScreenEnd:
            m_rows = 0;
            break;
        case LineKind::ScreenRow: {
            require(m_rows > 0 && m_rows <= ScreenDumpRows, "a row only while rows are expected");
            --m_rows;
            const ScreenRow row = decodeScreenRow(line);
            paintScreenRow(row, screenImageRow(m_rows), [](int x, int y, bool) {
                require(x >= 2 && x <= 201 && y >= 1 && y <= 96, "a pixel inside the display",
                        QStringLiteral("%1,%2").arg(x).arg(y));
            });
            if (!row.ok) {
                screenRowError(row, ScreenDumpRows - m_rows);
                return false;
            }
            break;
        }
        case LineKind::CalibrationTable:
        case LineKind::Adc:
        case LineKind::Other:
            break;
        case LineKind::Measurement:
            for (int from : {38, 47, 56, 69})
                GetReal(lineField(line, from, from + 6));
            lineField(line, 64, 65);
            DecodeDensities(line);
            break;
        case LineKind::Density:
            DecodeDensities(line);
            break;
        }
        return true;
    }

private:
    int m_rows = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    ReceiveLog log;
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

    Dispatcher dispatcher;
    while (input.remaining_bytes() > 0) {
        // The block sizes and the clearing (a new connection) come from the end of the input.
        if (input.ConsumeIntegralInRange<int>(0, 63) == 0)
            log.clear();
        const std::string block = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<size_t>(
            0, input.remaining_bytes() < 600 ? input.remaining_bytes() : 600));
        log.feed(QByteArray::fromStdString(block), std::ref(dispatcher));
        const QStringList lines = log.lines();
        require(lines == mirror, "the signals mirror the log");
        require(lines.size() <= ReceiveLog::MaxLines + 1, "the log keeps at most MaxLines lines");
        for (const QString &line : lines)
            require(PrintableAscii(line), "the log shows printable text only", line);
        if (!lines.isEmpty())
            require(lines.last().size() < ReceiveLog::MaxLineLength,
                    "the line in progress stays below the cap");
    }
    return 0;
}
