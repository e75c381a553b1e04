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

QString screenRowError(const ScreenRow &row, int rowNumber)
{
    if (row.badPair.size() < 2)
        return QStringLiteral("Screen row %1 has %2 characters where 50 hexadecimal digits are "
                              "expected")
            .arg(rowNumber)
            .arg(2 * row.bytesDecoded + row.badPair.size());
    return QStringLiteral("'%1' is not a valid hexadecimal value in screen row %2")
        .arg(row.badPair)
        .arg(rowNumber);
}

} // namespace kzr::device
