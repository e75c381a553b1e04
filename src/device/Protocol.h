#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>

namespace kzr::device {

// The instrument's command protocol: ESC-framed command lines, their fixed-width hexadecimal
// arguments and the reply texts the senders wait for.

// ESC, the command letters, a space and the arguments when there are any, CR LF; Windows-1252.
QByteArray commandLine(const QString &letters, const QString &arguments = {});

// Upper-case hexadecimal with a fixed digit count; only the low bits that fit are sent, so a
// negative value goes out as its two's complement (-1 -> "FFFF").
QString hex16(int value);
QString hex8(int value);
QString hexAddress(int address); // five digits
QString hexDigit(int value);     // a book or entry number

// The instrument's 16-bit parameters, numbered from 0; parameter n lives at 30000h + 2n.
inline constexpr int ParameterCount = 100;
inline constexpr int EE_CALDATE = 15; // the calibration date, the one parameter the program writes
int parameterAddress(int number);
const QStringList &parameterNames(); // EE_UNIT_ID ... EE_END, in number order

// A date as one 16-bit word: bits 15-9 year - 2010, 8-5 month, 4-0 day (2010 to 2137). Values
// out of range are not checked; the word keeps the low 16 bits.
quint16 encodeDateWord(int year, int month, int day);
inline constexpr int DateWordFirstYear = 2010, DateWordLastYear = 2137;
// Whether a date of this year can be written as a date word without wrapping.
constexpr bool dateWordHolds(int year)
{
    return year >= DateWordFirstYear && year <= DateWordLastYear;
}
// "year/month/day" without leading zeros: 0x126C -> "2019/3/12", 0 -> "2010/0/0".
QString dateWordText(quint16 word);

// Complete command lines.
QByteArray cmdIdentity();                                                // "I"
QByteArray cmdConfig();                                                  // "Ec"
QByteArray cmdScreen();                                                  // "S"
QByteArray cmdIslopeReset();                                             // "ES"
QByteArray cmdUserDefaultSave();                                         // "Es"
QByteArray cmdEepromPut(int address, int value);                         // "EP 3001E 126C"
QByteArray cmdEepromPut8(int address, const std::array<int, 8> &values); // "Ep AAAAA 8 v ... v"
QByteArray cmdEU3();                                                     // "EU3"
QByteArray cmdEN1();                                                     // "EN1"
QByteArray cmdCalTable();                                                // "Cc"
QByteArray cmdCalExit();                                                 // "CX"
QByteArray cmdResetReferences();                                         // "ER"
QByteArray cmdRefStart(int book);                                        // "RS b8", book 0 to 3
QByteArray cmdRefDone();                                                 // "D"
QByteArray cmdRefGet(int book, int entry);                               // "RG be"
QByteArray cmdIsoGet(int index);                                         // "Rg kk", index 0 to 14

// A reply text a sender waits for (plain, case-sensitive substring of the latest line) and how
// long it waits.
struct Awaited
{
    const char *text;
    int timeoutMs;
};
inline constexpr Awaited AwaitIdentity{"KALMIR ZR", 5000};
inline constexpr Awaited AwaitConfig{"EE_CONFIG", 2000};
inline constexpr Awaited AwaitScreen{"ENDSCREEN", 10000};
inline constexpr Awaited AwaitIslopeReset{"ISLOPE RESET done", 5000};
inline constexpr Awaited AwaitUserDefaultSave{"User Default Saved to EEPROM", 5000};
inline constexpr Awaited AwaitEepromPut{"EE_PUT", 5000};         // density calibration
inline constexpr Awaited AwaitEepromPutMatching{"EE_PUT", 1000}; // device matching
inline constexpr Awaited AwaitEU3{"User Default Saved", 1000};
inline constexpr Awaited AwaitEN1{"----", 15000};
inline constexpr Awaited AwaitResetReferences{"Default References Saved", 2000};
inline constexpr Awaited AwaitRefName{"RN", 5000};
inline constexpr Awaited AwaitRefColour{"RC", 5000};
inline constexpr Awaited AwaitRefDensity{"RD", 5000};
inline constexpr Awaited AwaitIsoPut{"Rc", 5000};
inline constexpr Awaited AwaitRefGet{"RG", 5000};
inline constexpr Awaited AwaitIsoGet{"Rg", 5000};

} // namespace kzr::device
