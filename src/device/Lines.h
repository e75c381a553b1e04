#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <optional>

namespace kzr::device {

// Recognisers of the lines the instrument sends. A line is the received text with the markers
// "[13]" "[10]" at its end; positions count from 1. Layouts are recognised by the FIRST
// occurrence of each letter, so a letter inside an earlier field makes the line unrecognised.

// The first occurrence of text is at position 1 ("XSCREEN" does not begin with "SCREEN").
bool beginsWith(const QString &line, const QString &text);
// C, M, Y, K first at 1, 10, 19, 28, each followed by a seven-character density.
bool isDensityLine(const QString &line);
// A density line whose L, a, b stand first at 37, 46, 55.
bool isMeasurementLine(const QString &line);
// R, O, G, C, B, X, Y, Z first at 1, 9, 17, 25, 33, 41, 49, 57.
bool isAdcLine(const QString &line);

// Positions from to to (1-based, inclusive); a shorter line gives what it has.
QString lineField(const QString &line, int from, int to);

// A density line may carry "S" and a channel letter: the character after the first "S", or a
// null QChar when there is none.
QChar channelMark(const QString &line);
// The seven characters after the first occurrence of the channel letter (that channel's
// density); empty without a channel mark.
QString channelDensityField(const QString &line);

// The value of one hexadecimal digit of either case, -1 for any other character.
int hexDigitValue(QChar c);

// Exactly `digits` (at most 7) hexadecimal digits of either case; nothing else (no sign, no
// blanks).
std::optional<int> parseHex(QStringView text, int digits);

// What the dispatcher does with a line, tested in this order: "SCREEN" starts a screen dump,
// "ENDSCREEN" ends it; while rows are expected every other line is a row; then a calibration-table
// line ("EC"), an ADC line, a full measurement line, a density line, anything else.
enum class LineKind {
    ScreenStart,
    ScreenEnd,
    ScreenRow,
    CalibrationTable,
    Adc,
    Measurement,
    Density,
    Other
};
LineKind classifyLine(const QString &line, int screenRowsExpected);

} // namespace kzr::device
