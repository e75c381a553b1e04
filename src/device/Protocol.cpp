/*
 * Builds the byte lines sent to the instrument: each cmd function passes its letters and arguments
 * to commandLine, which frames them with ESC and CR LF and converts the whole line to the 8-bit
 * code page, and the hex helpers supply the fixed-width arguments. The parameter name table and
 * the date word packing and unpacking sit alongside, for the callers that write parameters and
 * show dates.
 */
#include "device/Protocol.h"

#include "core/Ansi.h"

using namespace kzr::core;

namespace kzr::device {

namespace {

QString HexDigits(int value, int digits)
{
    // The mask keeps the low 4 × digits bits and rightJustified pads to the width: with two
    // digits, 300 (0x12C) goes out as "2C" and 10 as "0A".
    const uint mask = (1u << (4 * digits)) - 1;
    return QString::number(uint(value) & mask, 16).rightJustified(digits, u'0').toUpper();
}

} // namespace

QByteArray commandLine(const QString &letters, const QString &arguments)
{
    QString line = QChar(27) + letters;
    if (!arguments.isEmpty())
        line += u' ' + arguments;
    return toAnsi(line + QStringLiteral("\r\n"));
}

QString hex16(int value)
{
    return HexDigits(value, 4);
}

QString hex8(int value)
{
    return HexDigits(value, 2);
}

QString hexAddress(int address)
{
    return HexDigits(address, 5);
}

QString hexDigit(int value)
{
    return HexDigits(value, 1);
}

int parameterAddress(int number)
{
    // Parameters are two bytes apart: EE_CALDATE (15) sits at 0x30000 + 30 = 0x3001E, the address
    // in the "EP 3001E" example.
    return 0x30000 + 2 * number;
}

const QStringList &parameterNames()
{
    // Built once on first call; a name's index is its parameter number, so the 100 names must keep
    // this order (EE_CALDATE at 15).
    static const QStringList names = {
        "EE_UNIT_ID", "EE_SERIAL",   "EE_MANDATE",   "EE_CONFIG1", "EE_CONFIG2", "EE_CW2",
        "EE_YW2",     "EE_STARTM",   "EE_WANALOG",   "EE_WLED",    "EE_ADCLOOP", "EE_LOBAT",
        "EE_LOLOBAT", "EE_RESERVED", "EE_RESERVED2", "EE_CALDATE", "EE_DA1X",    "EE_DA1Y",
        "EE_DA1Z",    "EE_DA2X",     "EE_DA2Y",      "EE_DA2Z",    "EE_DA3X",    "EE_DA3Y",
        "EE_DA3Z",    "EE_DA4X",     "EE_DA4Y",      "EE_DA4Z",    "EE_DA5X",    "EE_DA5Y",
        "EE_DA5Z",    "EE_DA6X",     "EE_DA6Y",      "EE_DA6Z",    "EE_ZERO1X",  "EE_ZERO1Y",
        "EE_ZERO1Z",  "EE_ZERO2X",   "EE_ZERO2Y",    "EE_ZERO2Z",  "EE_ZERO3X",  "EE_ZERO3Y",
        "EE_ZERO3Z",  "EE_ZERO4X",   "EE_ZERO4Y",    "EE_ZERO4Z",  "EE_ZERO5X",  "EE_ZERO5Y",
        "EE_ZERO5Z",  "EE_ZERO6X",   "EE_ZERO6Y",    "EE_ZERO6Z",  "EE_ZERO_C",  "EE_ZERO_M",
        "EE_ZERO_Y",  "EE_ZERO_K",   "EE_ADJ_C",     "EE_ADJ_M",   "EE_ADJ_Y",   "EE_ADJ_K",
        "EE_OFFS_C",  "EE_OFFS_M",   "EE_OFFS_Y",    "EE_OFFS_K",  "EE_WX",      "EE_WY",
        "EE_WZ",      "EE_KRX",      "EE_KOX",       "EE_KGY",     "EE_KBZ",     "EE_KVZ",
        "EE_KWX",     "EE_KWY",      "EE_KWZ",       "EE_XRX",     "EE_XOX",     "EE_XGY",
        "EE_XBZ",     "EE_XVZ",      "EE_XWX",       "EE_XWY",     "EE_XWZ",     "EE_YRX",
        "EE_YOX",     "EE_YGY",      "EE_YBZ",       "EE_YVZ",     "EE_YWX",     "EE_YWY",
        "EE_YWZ",     "EE_ZRX",      "EE_ZOX",       "EE_ZGY",     "EE_ZBZ",     "EE_ZVZ",
        "EE_ZWX",     "EE_ZWY",      "EE_ZWZ",       "EE_END",
    };
    return names;
}

quint16 encodeDateWord(int year, int month, int day)
{
    // For 2019/3/12: 9 × 512 + 3 × 32 + 12 = 4716 = 0x126C.
    return quint16((year - 2010) * 512 + month * 32 + day);
}

QString dateWordText(quint16 word)
{
    return QStringLiteral("%1/%2/%3").arg((word >> 9) + 2010).arg((word >> 5) & 15).arg(word & 31);
}

QByteArray cmdIdentity()
{
    return commandLine("I");
}

QByteArray cmdConfig()
{
    return commandLine("Ec");
}

QByteArray cmdScreen()
{
    return commandLine("S");
}

QByteArray cmdIslopeReset()
{
    return commandLine("ES");
}

QByteArray cmdUserDefaultSave()
{
    return commandLine("Es");
}

QByteArray cmdEepromPut(int address, int value)
{
    return commandLine("EP", hexAddress(address) + u' ' + hex16(value));
}

QByteArray cmdEepromPut8(int address, const std::array<int, 8> &values)
{
    // The count "8" is written as fixed text and matches the eight values the array always holds.
    QString arguments = hexAddress(address) + QStringLiteral(" 8");
    for (int value : values)
        arguments += u' ' + hex16(value);
    return commandLine("Ep", arguments);
}

QByteArray cmdEU3()
{
    return commandLine("EU3");
}

QByteArray cmdEN1()
{
    return commandLine("EN1");
}

QByteArray cmdCalTable()
{
    return commandLine("Cc");
}

QByteArray cmdCalExit()
{
    return commandLine("CX");
}

QByteArray cmdResetReferences()
{
    return commandLine("ER");
}

QByteArray cmdRefStart(int book)
{
    // The book digit is followed by a literal '8': book 2 gives "RS 28".
    return commandLine("RS", hexDigit(book) + u'8');
}

QByteArray cmdRefDone()
{
    return commandLine("D");
}

QByteArray cmdRefGet(int book, int entry)
{
    // Book and entry each keep only their low hex digit: book 1, entry 7 gives "RG 17".
    return commandLine("RG", hexDigit(book) + hexDigit(entry));
}

QByteArray cmdIsoGet(int index)
{
    return commandLine("Rg", hex8(index));
}

} // namespace kzr::device
