#pragma once

#include <QString>
#include <array>
#include <functional>

namespace kzr::device {

// A capture of the instrument's 200 x 96 display: after "SCREEN", 96 rows of 25 bytes as 50
// hexadecimal digits, then "ENDSCREEN". Painted into a 204 x 99 image: columns 2 to 201, rows
// 1 to 96, turned by 180 degrees against the order of transmission.

inline constexpr int ScreenDumpRows = 96;
inline constexpr int ScreenRowBytes = 25;
inline constexpr int ScreenRowPixels = 8 * ScreenRowBytes;

struct ScreenRow
{
    // Pixel i = 8j + k is bit k (most significant first) of byte j; only the first
    // 8 * bytesDecoded pixels are valid.
    std::array<bool, ScreenRowPixels> black{};
    int bytesDecoded = 0;
    bool ok = false;
    // When not ok: the pair of characters that is not a hexadecimal byte (shorter than two
    // characters when the row ended early).
    QString badPair;
};

// Decodes the first 50 characters of a row line (digits of either case); what follows is not read.
ScreenRow decodeScreenRow(const QString &line);

// The image row of a row received when rowsStillExpected remain after it: the first row after
// "SCREEN" (95 remaining) is painted at y = 96, the last at y = 1.
constexpr int screenImageRow(int rowsStillExpected)
{
    return rowsStillExpected + 1;
}

// Calls setPixel(x, y, black) for every valid pixel of the row: pixel i at column x = 201 - i,
// so the first byte's top bit lands at column 201 and the last byte's lowest bit at column 2.
void paintScreenRow(const ScreenRow &row, int y,
                    const std::function<void(int x, int y, bool black)> &setPixel);

// Why a row did not decode, for the window to word in the user's language.
struct ScreenRowError
{
    enum class Kind {
        CutShort,      // fewer than 50 characters
        NotHexadecimal // a pair of characters is no hexadecimal byte
    };
    Kind kind = Kind::CutShort;
    int rowNumber = 0;  // from 1 at the first row after "SCREEN"
    int characters = 0; // the row's length, when cut short
    QString pair;       // the pair that is no byte

    bool operator==(const ScreenRowError &) const = default;
};

ScreenRowError screenRowError(const ScreenRow &row, int rowNumber);

} // namespace kzr::device
