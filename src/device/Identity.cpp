/*
 * Turns the replies to "I" and "Ec" into the identity card's text. Each configuration cell is a
 * four-character slice, parsed as hexadecimal and passed to its own formatter; a slice that fails
 * to parse shows as "?" and leaves the other cells unaffected.
 */
#include "device/Identity.h"

#include "device/Lines.h"
#include "device/Protocol.h"

#include <optional>

namespace kzr::device {

namespace {

const QString Malformed = QStringLiteral("?");

template <typename Show> QString WordCell(const QString &line, int from, Show show)
{
    const std::optional<int> word = parseHex(lineField(line, from, from + 3), 4);
    return word ? show(quint16(*word)) : Malformed;
}

} // namespace

QString identityModel(const QString &identityLine)
{
    return lineField(identityLine, 11, 16);
}

QString typeLetters(quint16 typeWord)
{
    const char letters[4][2] = {{'E', 'T'}, {'P', 'U'}, {'L', 'S'}, {'V', 'K'}};
    QString text;
    for (int i = 0; i < 4; ++i)
        text += QLatin1Char(letters[i][(typeWord >> (15 - i)) & 1 ? 0 : 1]);
    return text;
}

ConfigFields decodeConfig(const QString &configLine)
{
    const auto decimal = [](quint16 word) { return QString::number(word); };
    return {WordCell(configLine, 16, decimal), WordCell(configLine, 26, typeLetters),
            WordCell(configLine, 21, dateWordText), WordCell(configLine, 46, dateWordText)};
}

} // namespace kzr::device
