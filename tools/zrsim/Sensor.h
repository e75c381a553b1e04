#pragma once

// The simulated instrument's measuring head: eight filter channels R, O, G, C, B, X, Y, Z that
// respond linearly to a patch's CIE XYZ (D50), each on top of a dark offset and with a little
// noise; and the instrument's own arithmetic that turns those raw readings into a measurement
// through its calibration table. It uses nothing of the program's own code, so the program's
// matching is checked against an arithmetic written apart from it.

#include <QtGlobal>
#include <array>

namespace zrsim {

inline constexpr int SensorChannels = 8;
// W (3 words, factor × 10000), K (8 dark offsets), F[X], F[Y], F[Z] (8 weights each).
inline constexpr int CalibrationWordCount = 35;

using Readings = std::array<int, SensorChannels>;
using CalibrationWords = std::array<quint16, CalibrationWordCount>;

struct Lab
{
    double L = 0, a = 0, b = 0;
};

// Counts a channel reads without light, the noise aside.
const Readings &darkOffsets();
// The largest deviation the noise adds to a channel, in counts.
inline constexpr int SensorNoise = 12;

// The raw readings of a patch (finite L*a*b*): 16-bit signed, saturated. The noise depends on the
// seed and the patch (to 0.01 of L*, a*, b*) only, so the same patch always reads the same for a
// seed.
Readings sensorReadings(const Lab &patch, quint32 seed);

// The table the instrument leaves the factory with: the dark offsets in K, and white factors
// and weights made for the model's filters in general rather than for this sensor, so that
// references measure a few units of ΔE off and a matching has something to improve.
CalibrationWords factoryCalibration();

// What the instrument computes from raw readings with a calibration table: status densities
// of the red, green and blue channels and the visual density (Y) against an ideal white, and
// L*a*b* from the raw XYZ (offsets removed, weighted, white factors applied).
struct Measurement
{
    double C = 0, M = 0, Y = 0, K = 0;
    Lab lab;
};
Measurement measure(const Readings &raw, const CalibrationWords &table);

// CIE 1976 colour difference.
double deltaE(const Lab &p, const Lab &q);

} // namespace zrsim
