#include "device/Records.h"

#include "core/mymath.h"
#include "device/Lines.h"
#include "device/Protocol.h"

#include <cmath>

namespace kzr::device {

namespace {

// Rounded to the nearest whole number, halves to even, and reduced to its low 16 bits; fmod is
// exact, so a value far outside the field still keeps the right low bits.
int RoundedLowBits(double value, int scale)
{
    const double rounded = std::nearbyint(value * scale);
    if (!std::isfinite(rounded))
        return 0;
    return int(std::fmod(rounded, 65536.0));
}

// A character of a text field as one byte of the 8-bit line. A character that is not printable
// text (ESC, CR, LF, any other control or format character) would let a typed or imported name
// break the record apart into further commands and goes as a blank. A character beyond the
// 16-bit range takes two places in the text but one byte ('?') on the line, which would shift
// the fields after it, so it is one '?' here already. Printable letters outside ASCII ("ä")
// stay: the instrument keeps names in that code page, and the line's encoder turns any other
// character into one '?'.
QChar FieldCharacter(char32_t c)
{
    if (!QChar::isPrint(c))
        return u' ';
    if (QChar::requiresSurrogates(c))
        return u'?';
    return QChar(c);
}

QString Text6(const QString &text)
{
    QString field;
    for (const char32_t c : text.toUcs4()) {
        if (field.size() == 6)
            break;
        field += FieldCharacter(c);
    }
    return field.leftJustified(6, u' ');
}

QString BookEntry(int book, int entry)
{
    return hexDigit(book) + hexDigit(entry);
}

// Positions of the reference record, counted from 1.
struct Span
{
    int from, to;
};
constexpr Span RefC{8, 11}, RefM{13, 16}, RefY{18, 21}, RefK{23, 26}, RefDTol{28, 31};
constexpr Span RefL{33, 36}, Refa{38, 41}, Refb{43, 46}, RefdE{48, 49}, RefFlag{51, 52};
constexpr Span RefName{54, 59}, RefDescr{63, 68};
constexpr Span IsoFieldSpans[4] = {{6, 9}, {11, 14}, {16, 19}, {21, 24}};

QString At(const QString &line, Span span)
{
    return lineField(line, span.from, span.to);
}

constexpr int LineEndMarkers = 8; // "[13][10]"
constexpr int ColourScale = 10, DensityScale = 1000, ToneScale = 1;
constexpr int LockedBit = 0x80;

} // namespace

QString encodeField16(double value, int scale)
{
    return hex16(RoundedLowBits(value, scale));
}

QString encodeField8(double value, int scale)
{
    return hex8(RoundedLowBits(value, scale));
}

int leadingHex(QStringView text)
{
    int value = 0;
    for (QChar c : text.left(7)) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

double decodeField16(QStringView text, int scale)
{
    return double(qint16(quint16(leadingHex(text.left(4))))) / scale;
}

double decodeField8(QStringView text, int scale)
{
    return double(leadingHex(text.left(2))) / scale;
}

QString oneDecimalCell(double value)
{
    return QString::number(value, 'f', 1).rightJustified(5, u' ');
}

QString threeDecimalCell(double value)
{
    return QString::number(value, 'f', 3).rightJustified(5, u' ');
}

QString displayColourCell(const QString &L, const QString &a, const QString &b)
{
    return QString::number(core::screenColourOfLab(GetReal(L), GetReal(a), GetReal(b)));
}

bool holdsReference(const BookRow &row)
{
    return !row[ColDisplay].isEmpty() && row[ColDisplay] != QLatin1String(EmptyPlace);
}

QByteArray refNameLine(int book, int entry, const QString &name, const QString &descr)
{
    return commandLine("RN", BookEntry(book, entry) + u' ' + Text6(name) + Text6(descr));
}

QByteArray refColourLine(int book, int entry, const BookRow &row, bool locked)
{
    QString arguments = BookEntry(book, entry);
    for (int column : {ColL, Cola, Colb})
        arguments += u' ' + encodeField16(GetReal(row[column]), ColourScale);
    arguments += u' ' + encodeField8(GetReal(row[ColdE]), ColourScale);
    arguments += locked ? QStringLiteral(" 81") : QStringLiteral(" 01");
    return commandLine("RC", arguments);
}

QByteArray refEmptyLine(int book, int entry)
{
    return commandLine("RC", BookEntry(book, entry) + QStringLiteral(" 0000 0000 0000 00 00"));
}

QByteArray refDensityLine(int book, int entry, const BookRow &row)
{
    QString arguments = BookEntry(book, entry);
    for (int column : {ColC, ColM, ColY, ColK, ColDTol})
        arguments += u' ' + encodeField16(GetReal(row[column]), DensityScale);
    return commandLine("RD", arguments);
}

ReferenceRecord decodeReferenceReply(const QString &response)
{
    const QString t = response.left(qMax(0, response.size() - LineEndMarkers));
    ReferenceRecord record;
    BookRow &row = record.row;
    const QString flagText = At(t, RefFlag);
    const int flag = leadingHex(flagText);
    if (flag < 1) {
        row[ColDisplay] = EmptyPlace;
        return record;
    }
    record.locked = (flag & LockedBit) != 0;
    row[ColStatus] = flagText;
    row[ColName] = At(t, RefName);
    const std::pair<int, Span> colour[] = {{ColL, RefL}, {Cola, Refa}, {Colb, Refb}};
    for (const auto &[column, span] : colour)
        row[column] = oneDecimalCell(decodeField16(At(t, span), ColourScale));
    row[ColdE] = oneDecimalCell(decodeField8(At(t, RefdE), ColourScale));
    const std::pair<int, Span> density[] = {
        {ColC, RefC}, {ColM, RefM}, {ColY, RefY}, {ColK, RefK}, {ColDTol, RefDTol}};
    for (const auto &[column, span] : density)
        row[column] = threeDecimalCell(decodeField16(At(t, span), DensityScale));
    row[ColDescr] = At(t, RefDescr);
    row[ColDisplay] = displayColourCell(row[ColL], row[Cola], row[Colb]);
    return record;
}

IsoPlace isoEntryPlace(int k)
{
    return k < IsoColourEntries ? IsoPlace{k + 1, 1} : IsoPlace{k - 9, 5};
}

QByteArray isoPutLine(int k, const IsoFields &cells)
{
    const int scale = k < IsoColourEntries ? ColourScale : ToneScale;
    QString arguments = hex8(k);
    for (int i = 0; i < 3; ++i)
        arguments += u' ' + encodeField16(GetReal(cells[i]), scale);
    arguments += u' ' + encodeField8(GetReal(cells[3]), scale);
    return commandLine("Rc", arguments);
}

IsoRecord decodeIsoReply(int k, const QString &response)
{
    IsoRecord record;
    const bool colour = k < IsoColourEntries;
    for (int i = 0; i < 4; ++i) {
        const QString field = At(response, IsoFieldSpans[i]);
        record.cells[i] = colour ? oneDecimalCell(decodeField16(field, ColourScale))
                                 : QString::number(int(decodeField16(field, ToneScale)));
    }
    if (colour)
        record.displayColour = displayColourCell(record.cells[0], record.cells[1], record.cells[2]);
    return record;
}

int isoProgress(int k)
{
    return qRound(k * 24.0 / 15.0); // never an exact half
}

} // namespace kzr::device
