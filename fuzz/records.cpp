// The decoders of the reference and ISO replies, and the record writers fed with what they
// decoded (a reply read and written back sends the fields it read) and with any text.

#include "device/Records.h"
#include "Check.h"
#include "device/Lines.h"
#include "device/Protocol.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace kzr::device;

namespace {

using kzr::fuzz::require;

// What a field reads as, written back: its leading hexadecimal digits, cut to the field.
QString Field16(const QString &line, int from)
{
    return hex16(leadingHex(lineField(line, from, from + 3)));
}

QString Field8(const QString &line, int from, int digits)
{
    return hex8(leadingHex(lineField(line, from, from + digits - 1)));
}

QByteArray Line(const char *letters, const QString &arguments)
{
    return "\x1b" + QByteArray(letters) + ' ' + arguments.toLatin1() + "\r\n";
}

void CheckReference(const QString &reply)
{
    const ReferenceRecord record = decodeReferenceReply(reply);
    if (!record.locked) {
        require(record.row[ColDisplay] == QLatin1String(EmptyPlace), "an empty place");
        return;
    }
    const QString t = reply.left(qMax(0, reply.size() - 8));
    const QString colour = "00 " + Field16(t, 33) + u' ' + Field16(t, 38) + u' ' + Field16(t, 43) +
                           u' ' + Field8(t, 48, 2) + (*record.locked ? " 81" : " 01");
    require(refColourLine(0, 0, record.row, *record.locked) == Line("RC", colour),
            "a colour record read is written back as it was", reply);
    QString density = "00";
    for (int from : {8, 13, 18, 23, 28})
        density += u' ' + Field16(t, from);
    require(refDensityLine(0, 0, record.row) == Line("RD", density),
            "a density record read is written back as it was", reply);
    refNameLine(0, 0, record.row[ColName], record.row[ColDescr]);
}

void CheckIso(int k, const QString &reply)
{
    const IsoRecord record = decodeIsoReply(k, reply);
    require(record.displayColour.has_value() == (k < IsoColourEntries),
            "a display colour for a colour entry only");
    const QString fields = hex8(k) + u' ' + Field16(reply, 6) + u' ' + Field16(reply, 11) + u' ' +
                           Field16(reply, 16) + u' ' + Field8(reply, 21, 4);
    require(isoPutLine(k, record.cells) == Line("Rc", fields),
            "an ISO entry read is written back as it was", reply);
}

// One command: ESC, the letters, the arguments of the given length without a control
// character, CR LF.
void CheckCommand(const QByteArray &line, const char *letters, int argumentBytes)
{
    const QByteArray head = "\x1b" + QByteArray(letters) + ' ';
    require(line.size() == head.size() + argumentBytes + 2 && line.startsWith(head) &&
                line.endsWith("\r\n"),
            "one command of the record's length", QString::fromLatin1(line.toPercentEncoding()));
    for (const char c : line.sliced(head.size(), argumentBytes)) {
        const uchar b = uchar(c);
        require(b >= 32 && b != 127, "no control character inside a record",
                QString::fromLatin1(line.toPercentEncoding()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int k = input.ConsumeIntegralInRange<int>(0, IsoEntries - 1);
    const bool locked = input.ConsumeBool();
    QStringList texts;
    for (int i = 0; i < 13; ++i)
        texts << QString::fromUtf8(input.ConsumeRandomLengthString(80));
    const QString reply = QString::fromUtf8(input.ConsumeRemainingBytesAsString());

    CheckReference(reply);
    CheckIso(k, reply);

    // The writers with any cell texts: each record stays one command of its length.
    BookRow row;
    for (int i = 0; i < BookColumns; ++i)
        row[i] = texts[i];
    CheckCommand(refNameLine(3, 7, texts[ColName], texts[ColDescr]), "RN", 2 + 1 + 12);
    CheckCommand(refColourLine(3, 7, row, locked), "RC", 2 + 3 * 5 + 3 + 3);
    CheckCommand(refDensityLine(3, 7, row), "RD", 2 + 5 * 5);
    CheckCommand(isoPutLine(k, {texts[0], texts[1], texts[2], texts[3]}), "Rc", 2 + 3 * 5 + 3);
    return 0;
}
