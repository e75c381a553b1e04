/*
 * Recognises instrument lines by where letters first occur and slices fields by 1-based positions;
 * classifyLine combines these tests into one kind per line. The order of its tests matters: every
 * measurement line also passes the density test, so Measurement must be tried before Density.
 */
#include "device/Lines.h"

#include <initializer_list>
#include <utility>

namespace kzr::device {

namespace {

// Each letter's first occurrence at its position.
bool LettersAt(const QString &line, std::initializer_list<std::pair<char, int>> letters)
{
    for (const auto &[letter, position] : letters) {
        // indexOf counts from 0, hence position - 1; a missing letter gives -1, which no position
        // used here matches.
        if (line.indexOf(QLatin1Char(letter)) != position - 1)
            return false;
    }
    return true;
}

} // namespace

int hexDigitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

bool beginsWith(const QString &line, const QString &text)
{
    return line.indexOf(text) == 0;
}

bool isDensityLine(const QString &line)
{
    return LettersAt(line, {{'C', 1}, {'M', 10}, {'Y', 19}, {'K', 28}});
}

bool isMeasurementLine(const QString &line)
{
    return isDensityLine(line) && LettersAt(line, {{'L', 37}, {'a', 46}, {'b', 55}});
}

bool isAdcLine(const QString &line)
{
    return LettersAt(
        line,
        {{'R', 1}, {'O', 9}, {'G', 17}, {'C', 25}, {'B', 33}, {'X', 41}, {'Y', 49}, {'Z', 57}});
}

QString lineField(const QString &line, int from, int to)
{
    return line.mid(from - 1, to - from + 1);
}

QChar channelMark(const QString &line)
{
    const qsizetype s = line.indexOf(u'S');
    // A trailing 'S' with nothing after it yields a null QChar instead of reading past the end.
    return s >= 0 && s + 1 < line.size() ? line[s + 1] : QChar();
}

QString channelDensityField(const QString &line)
{
    const QChar mark = channelMark(line);
    // The mark is searched from the line's start: for mark 'M' on a density line it is found at
    // position 10, so the field is positions 11 to 17.
    return mark.isNull() ? QString() : line.mid(line.indexOf(mark) + 1, 7);
}

std::optional<int> parseHex(QStringView text, int digits)
{
    if (text.size() != digits)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        const int nibble = hexDigitValue(c);
        if (nibble < 0)
            return std::nullopt;
        value = value * 16 + nibble;
    }
    return value;
}

LineKind classifyLine(const QString &line, int screenRowsExpected)
{
    if (beginsWith(line, "SCREEN"))
        return LineKind::ScreenStart;
    if (beginsWith(line, "ENDSCREEN"))
        return LineKind::ScreenEnd;
    // While rows are expected, any line other than the two markers is a row, even one shaped like
    // a measurement.
    if (screenRowsExpected > 0)
        return LineKind::ScreenRow;
    if (beginsWith(line, "EC"))
        return LineKind::CalibrationTable;
    if (isAdcLine(line))
        return LineKind::Adc;
    if (isMeasurementLine(line))
        return LineKind::Measurement;
    if (isDensityLine(line))
        return LineKind::Density;
    return LineKind::Other;
}

} // namespace kzr::device
