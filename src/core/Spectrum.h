#pragma once

#include <QList>
#include <QPointF>
#include <QStringView>
#include <array>

namespace kzr::core {

// The reflectance values of a spectrum's text: numbers are runs of digits and points, with an
// optional exponent ("5E-05"); every other character separates them (a minus sign or a comma
// too: "0,05" is the two values 0 and 5).
QList<double> spectrumValues(QStringView text);

// What a reflectance spectrum gives under the program's D50 weighting, which is tabled at 410 to
// 690 nm in steps of 10 nm.
struct SpectralColour
{
    double X = 0, Y = 0, Z = 0;
    // The sums of the cyan, magenta, yellow and black density weights times the reflectance.
    std::array<double, 4> densitySums{};
    // The samples as (wavelength, reflectance), for the chart.
    QList<QPointF> samples;
    // Whether the samples reach from 410 to 690 nm. Where they do not, the nearest sample's value
    // stands in.
    bool covered = false;
    // Whether at least one sample lies from 410 to 690 nm; without one the colour is only the
    // end values stretched over the range, no measurement.
    bool sampledInRange = false;
    // The wavelengths of the first and last sample.
    double firstWavelength = 0, lastWavelength = 0;
};

// Sample i lies at start + i × step nm. The reflectance at each tabled wavelength is
// interpolated linearly between the two samples around it, so the data's step and start do not
// shift the weights; beyond the samples the nearest one stands in.
SpectralColour spectralColour(const QList<double> &values, double start, double step);

// -log10 of a density sum; 0 for a sum that is not above 0.
double densityOf(double sum);

} // namespace kzr::core
