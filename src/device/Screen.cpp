/*
 * Turns one hexadecimal row line of a screen dump into pixel flags, paints the decoded pixels
 * mirrored onto image columns 201 down to 2, and says why a row stopped decoding. Decoding stops
 * at the first bad pair, so bytesDecoded bounds both the painting and the length reported.
 */
#include "device/Screen.h"

#include "device/Lines.h"

namespace kzr::device {

ScreenRow decodeScreenRow(const QString &line)
{
    ScreenRow row;
    for (int j = 0; j < ScreenRowBytes; ++j) {
        const QString pair = line.mid(2 * j, 2);
        const std::optional<int> byte = parseHex(pair, 2);
        if (!byte) {
            row.badPair = pair;
            return row;
        }
        for (int k = 0; k < 8; ++k)
            row.black[8 * j + k] = (*byte & (0x80 >> k)) != 0;
        row.bytesDecoded = j + 1;
    }
    row.ok = true;
    return row;
}

void paintScreenRow(const ScreenRow &row, int y,
                    const std::function<void(int x, int y, bool black)> &setPixel)
{
    for (int i = 0; i < 8 * row.bytesDecoded; ++i)
        setPixel(201 - i, y, row.black[i]);
}

ScreenRowError screenRowError(const ScreenRow &row, int rowNumber)
{
    // A pair shorter than two characters means the line ran out, so its length is 2 × bytesDecoded
    // plus that remainder: 23 bytes and one leftover character give 47.
    if (row.badPair.size() < 2)
        return {ScreenRowError::Kind::CutShort,
                rowNumber,
                2 * row.bytesDecoded + int(row.badPair.size()),
                {}};
    return {ScreenRowError::Kind::NotHexadecimal, rowNumber, 0, row.badPair};
}

} // namespace kzr::device
