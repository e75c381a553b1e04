// A spectrum's text of any content: the values found and the colour computed from them.

#include "Check.h"
#include "core/Spectrum.h"

#include <QString>
#include <cmath>

using namespace kzr::core;
using kzr::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the start (300 to 555 nm) and the step (1 to 64 nm).
    const double start = 300 + data[0];
    const double step = 1 + data[1] % 64;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const QList<double> values = spectrumValues(text);
    require(values.size() <= text.size(), "a value takes at least one character",
            QString::number(values.size()));
    for (double v : values)
        require(v >= 0 || std::isnan(v), "a value has no sign", QString::number(v));

    const SpectralColour colour = spectralColour(values, start, step);
    require(colour.samples.size() == values.size(), "every value is a sample");
    require(colour.covered == (!values.isEmpty() && start <= 410 &&
                               start + double(values.size() - 1) * step >= 690),
            "coverage follows the samples' range");
    bool finite = true;
    for (double v : values)
        finite = finite && std::isfinite(v);
    if (finite) {
        double high = 0;
        for (double v : values)
            high = std::max(high, v);
        // The weights sum to about the D50 white: Y lies between 0 and the white's Y times the
        // highest reflectance (within rounding).
        const double limit = 100.003 * high;
        const double slack = limit * 1e-12 + 1e-9;
        require(colour.Y >= -slack && colour.Y <= limit + slack, "Y is bounded",
                QString::number(colour.Y));
    }
    return 0;
}
