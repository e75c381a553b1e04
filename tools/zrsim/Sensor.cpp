/*
 * Simulates the instrument's measuring head in both directions. sensorReadings turns a patch's
 * L*a*b* into D50 XYZ, weights it through each channel's response, then adds the channel's dark
 * offset and seeded noise and saturates the result. measure goes the other way: it takes readings
 * through a calibration table of white factors, dark offsets and per-axis channel weights to XYZ,
 * L*a*b* and four densities. factoryCalibration stores the same dark offsets that sensorReadings
 * adds, so only the weights and white factors move a measurement away from the patch.
 */
#include "zrsim/Sensor.h"

#include <algorithm>
#include <cmath>

namespace zrsim {

namespace {

constexpr double White[3] = {96.422, 100.0, 82.521}; // D50
constexpr double Epsilon = 216.0 / 24389.0, Kappa = 24389.0 / 27.0;

// Counts per unit of X, Y, Z of each channel: broad filters overlapping their neighbours, so
// an ideal white reads about 24,000 to 25,000 counts on every channel.
constexpr double Response[SensorChannels][3] = {
    {230, 25, 0},  // R
    {130, 120, 2}, // O
    {20, 215, 15}, // G
    {8, 110, 160}, // C
    {5, 15, 270},  // B
    {240, 12, 6},  // X
    {8, 236, 8},   // Y
    {3, 8, 285},   // Z
};

// The channels whose reflectance gives the densities C, M, Y and K.
constexpr int DensityChannel[4] = {0, 2, 4, 6};

// splitmix64: a small, well-mixed generator whose sequence is the same on every platform.
quint64 nextRandom(quint64 &state)
{
    quint64 z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double unitRandom(quint64 &state)
{
    // The top 53 bits over 2^53 give a double in [0, 1), and every such value is exactly
    // representable.
    return double(nextRandom(state) >> 11) / double(1ull << 53);
}

std::array<double, 3> xyzOf(const Lab &lab)
{
    const double fy = (lab.L + 16) / 116, fx = fy + lab.a / 500, fz = fy - lab.b / 200;
    const auto inverse = [](double f) {
        return f * f * f > Epsilon ? f * f * f : (116 * f - 16) / Kappa;
    };
    return {inverse(fx) * White[0], inverse(fy) * White[1], inverse(fz) * White[2]};
}

Lab labOf(const std::array<double, 3> &xyz)
{
    const auto f = [](double t) { return t > Epsilon ? std::cbrt(t) : (Kappa * t + 16) / 116; };
    const double fx = f(xyz[0] / White[0]), fy = f(xyz[1] / White[1]), fz = f(xyz[2] / White[2]);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double response(int channel, const std::array<double, 3> &xyz)
{
    const double *r = Response[channel];
    return r[0] * xyz[0] + r[1] * xyz[1] + r[2] * xyz[2];
}

} // namespace

const Readings &darkOffsets()
{
    static const Readings offsets = {212, 187, 243, 158, 301, 129, 176, 264};
    return offsets;
}

Readings sensorReadings(const Lab &patch, quint32 seed)
{
    quint64 state = seed;
    // Each of L*, a*, b* is rounded to hundredths and folded into the state, so 50.004 and 50.0
    // give the same noise while 50.01 does not.
    for (const double v : {patch.L, patch.a, patch.b})
        state = nextRandom(state) ^ quint64(qint64(std::llround(v * 100)));
    const std::array<double, 3> xyz = xyzOf(patch);
    Readings readings{};
    for (int i = 0; i < SensorChannels; ++i) {
        // Two uniform draws added: most readings near the true value, none further
        // than SensorNoise.
        const double noise = (unitRandom(state) + unitRandom(state) - 1) * SensorNoise;
        const double counts = darkOffsets()[i] + response(i, xyz) + noise;
        readings[i] = int(std::lround(std::clamp(counts, -32768.0, 32767.0)));
    }
    return readings;
}

CalibrationWords factoryCalibration()
{
    const std::array<qint16, 3> w = {10000, 10000, 8400};
    const std::array<std::array<qint16, SensorChannels>, 3> f = {{
        {12000, 4000, -2000, 0, 0, 32000, -2000, 0},
        {-2000, 4000, 12000, 0, 0, -2000, 32000, 0},
        {0, -2000, -2000, 12000, 16000, 0, -2000, 32000},
    }};
    CalibrationWords table{};
    // Words 0-2 are the white factors and 3-10 the dark offsets; 11 + 8c + i is the weight of
    // channel i for axis c, so the last one, Z of channel 7, is word 34.
    for (int c = 0; c < 3; ++c) {
        table[c] = quint16(w[c]);
        for (int i = 0; i < SensorChannels; ++i)
            table[11 + 8 * c + i] = quint16(f[c][i]);
    }
    for (int i = 0; i < SensorChannels; ++i)
        table[3 + i] = quint16(darkOffsets()[i]);
    return table;
}

Measurement measure(const Readings &raw, const CalibrationWords &table)
{
    // Words are stored unsigned but read as two's complement, so a stored 0xF830 counts as -2000.
    const auto word = [&](int e) { return double(qint16(table[e])); };
    std::array<double, 3> xyz{};
    for (int c = 0; c < 3; ++c) {
        double sum = 0, weights = 0;
        for (int i = 0; i < SensorChannels; ++i) {
            const double f = word(11 + 8 * c + i);
            sum += (raw[i] - word(3 + i)) * f;
            weights += f;
        }
        // Dividing by 250 times the weight sum turns counts into XYZ units, since a channel reads
        // about 25,000 counts for the white's Y of 100. The white factor then scales by
        // word/10000, so 8400 gives 0.84. A zero weight sum leaves the raw sum.
        xyz[c] = (weights != 0 ? sum / (250 * weights) : sum) * word(c) / 10000;
    }
    Measurement m;
    m.lab = labOf(xyz);
    const std::array<double, 3> white = {White[0], White[1], White[2]};
    double *densities[4] = {&m.C, &m.M, &m.Y, &m.K};
    for (int d = 0; d < 4; ++d) {
        const int i = DensityChannel[d];
        // Reflectance is the offset-free reading over what the same channel reads from the ideal
        // white; the floor on the next line holds a dark or negative reading at density 4 instead
        // of infinity.
        const double reflectance = (raw[i] - word(3 + i)) / response(i, white);
        *densities[d] = -std::log10(std::max(reflectance, 0.0001));
    }
    return m;
}

double deltaE(const Lab &p, const Lab &q)
{
    return std::hypot(p.L - q.L, p.a - q.a, p.b - q.b);
}

} // namespace zrsim
