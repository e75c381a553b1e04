/*
 * Turns a spectrum's text into reflectance values and weighs them against a fixed table of 29
 * wavelengths, 410 to 690 nm in 10 nm steps, giving X, Y, Z and four density sums. spectrumValues
 * cuts the text into number runs and hands each to GetReal. spectralColour keeps the samples for
 * the chart and sets the coverage flags. It then interpolates a reflectance at each tabled
 * wavelength and adds it, times that row's weights, to the sums; densityOf later turns each
 * density sum into a density.
 */
#include "core/Spectrum.h"

#include "core/mymath.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace kzr::core {

namespace {

// One row per tabled wavelength: X, Y, Z are whole thousandths, while the density weights are used
// as they stand.
struct Weights
{
    int X, Y, Z; // thousandths
    double C, M, Yd, K;
};

// Row j lies at 410 + 10 × j nm, so row 28, the last, is 690 nm.
constexpr double FirstWavelength = 410, WavelengthStep = 10;

// X, Y, Z sum to 96423, 100003 and 82531: a perfect reflector comes out close to the D50 white.
constexpr Weights Table[] = {
    {341, 9, 1570, 0.0, 0.0, 0.05837, 0.000019},
    {769, 23, 3694, 0.0, 0.0, 0.112, 0.000078},
    {1562, 64, 7624, 0.0, 0.0, 0.15793, 0.000265},
    {2480, 164, 12441, 0.0, 0.0, 0.18702, 0.00061},
    {2794, 316, 14727, 0.0, 0.0, 0.17464, 0.001165},
    {2508, 517, 14397, 0.0, 0.00001, 0.14343, 0.002091},
    {1700, 792, 11203, 0.0, 0.0001, 0.08886, 0.003618},
    {866, 1258, 7360, 0.0, 0.00172, 0.03517, 0.006196},
    {280, 1822, 4074, 0.0, 0.00964, 0.01106, 0.010387},
    {45, 2943, 2478, 0.0, 0.05466, 0.00159, 0.017925},
    {86, 4625, 1455, 0.0, 0.1288, 0.00001, 0.030876},
    {585, 6563, 723, 0.0, 0.17593, 0.00001, 0.047541},
    {1609, 8378, 410, 0.0, 0.18994, 0.0, 0.063215},
    {2787, 9154, 195, 0.0, 0.16786, 0.0, 0.075989},
    {4221, 9690, 85, 0.0, 0.12597, 0.0, 0.085698},
    {5660, 9472, 37, 0.00003, 0.08011, 0.0, 0.092205},
    {7088, 8854, 20, 0.00042, 0.04208, 0.0, 0.094573},
    {8627, 8191, 16, 0.00373, 0.01715, 0.0, 0.092203},
    {9135, 6738, 10, 0.11492, 0.00482, 0.0, 0.085479},
    {9880, 5869, 7, 0.30713, 0.00125, 0.0, 0.075454},
    {9478, 4755, 3, 0.27283, 0.00016, 0.0, 0.06359},
    {8053, 3591, 2, 0.17361, 0.00001, 0.0, 0.050778},
    {5853, 2414, 0, 0.08037, 0.0, 0.0, 0.037167},
    {4213, 1646, 0, 0.03198, 0.0, 0.0, 0.025591},
    {2583, 975, 0, 0.01521, 0.0, 0.0, 0.016397},
    {1542, 570, 0, 0.00495, 0.0, 0.0, 0.009724},
    {857, 314, 0, 0.00153, 0.0, 0.0, 0.005337},
    {442, 160, 0, 0.00091, 0.0, 0.0, 0.002898},
    {379, 136, 0, 0.00048, 0.0, 0.0, 0.001466},
};
constexpr int Rows = int(std::size(Table));

bool isNumberChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.';
}

// The length of an exponent ("E-05") at `i`, or 0 when no digit follows the letter.
qsizetype exponentLength(QStringView text, qsizetype i)
{
    if (i >= text.size() || (text[i] != u'e' && text[i] != u'E'))
        return 0;
    qsizetype j = i + 1;
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
        ++j;
    const qsizetype digits = j;
    while (j < text.size() && text[j] >= u'0' && text[j] <= u'9')
        ++j;
    // For "E-05" at i: j passes the sign to i + 2, the digits end at i + 4, and 4 is returned; a
    // bare "E" or "E-" gives 0, so the letter becomes a separator.
    return j > digits ? j - i : 0;
}

// The reflectance at `wavelength`: linear between the samples around it; beyond the first or
// last sample, that sample's value (as ASTM E308 extends a short range).
double reflectanceAt(const QList<double> &values, double start, double step, double wavelength)
{
    const qsizetype last = values.size() - 1;
    // With start 400, step 20 and three values, 410 nm gives position 0.5, halfway between
    // values[0] and values[1]; 700 nm gives 15, clamped to 2, so values[2] is returned.
    const double position = std::clamp((wavelength - start) / step, 0.0, double(last));
    const auto below = std::min(qsizetype(std::floor(position)), last);
    // The last sample has no neighbour above to interpolate towards.
    if (below == last)
        return values[last];
    const double t = position - double(below);
    return values[below] + t * (values[below + 1] - values[below]);
}

} // namespace

QList<double> spectrumValues(QStringView text)
{
    QList<double> values;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isNumberChar(text[i])) {
            ++i;
            continue;
        }
        const qsizetype begin = i;
        while (i < text.size() && isNumberChar(text[i]))
            ++i;
        // The exponent is taken only right after a run, so "5E-05" becomes the single value 5E-05.
        i += exponentLength(text, i);
        values.append(GetReal(text.mid(begin, i - begin).toString()));
    }
    return values;
}

SpectralColour spectralColour(const QList<double> &values, double start, double step)
{
    SpectralColour colour;
    // The negated comparison also rejects a NaN step; either case returns all sums at zero and
    // both flags false.
    if (values.isEmpty() || !(step > 0))
        return colour;
    colour.samples.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        colour.samples.append({start + double(i) * step, values[i]});
    colour.firstWavelength = start;
    colour.lastWavelength = start + double(values.size() - 1) * step;
    const double lastTabled = FirstWavelength + (Rows - 1) * WavelengthStep;
    // Stops at the first sample found inside the table's range.
    for (qsizetype i = 0; i < values.size() && !colour.sampledInRange; ++i) {
        const double wavelength = start + double(i) * step;
        colour.sampledInRange = wavelength >= FirstWavelength && wavelength <= lastTabled;
    }
    colour.covered =
        colour.firstWavelength <= FirstWavelength && colour.lastWavelength >= lastTabled;
    for (int j = 0; j < Rows; ++j) {
        // The wavelength comes from the table, not from the data, so a spectrum sampled every 20
        // nm still feeds all 29 rows.
        const double R = reflectanceAt(values, start, step, FirstWavelength + j * WavelengthStep);
        // Thousandths first: a huge reflectance times a weight must not overflow before the
        // division.
        const Weights &w = Table[j];
        colour.X += R * (w.X / 1000.0);
        colour.Y += R * (w.Y / 1000.0);
        colour.Z += R * (w.Z / 1000.0);
        colour.densitySums[0] += R * w.C;
        colour.densitySums[1] += R * w.M;
        colour.densitySums[2] += R * w.Yd;
        colour.densitySums[3] += R * w.K;
    }
    return colour;
}

double densityOf(double sum)
{
    return sum > 0 ? -std::log10(sum) : 0.0;
}

} // namespace kzr::core
