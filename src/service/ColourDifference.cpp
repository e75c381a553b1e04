/*
 * Computes the difference of two Lab colours by the chosen formula, and maps each formula to and
 * from a short stored code. The 1976 formula uses GetDeltaE from core/mymath.h, and the others use
 * Little CMS on cmsCIELab copies.
 */
#include "service/ColourDifference.h"

#include "core/mymath.h"

#include <lcms2.h>

namespace kzr::service {

namespace {

cmsCIELab cms(const Lab &lab)
{
    return {lab.L, lab.a, lab.b};
}

} // namespace

double deltaE(DeltaEMetric metric, const Lab &reference, const Lab &sample)
{
    const cmsCIELab r = cms(reference);
    const cmsCIELab s = cms(sample);
    switch (metric) {
    case DeltaEMetric::CIE1976:
        return GetDeltaE(reference.L, reference.a, reference.b, sample.L, sample.a, sample.b);
    case DeltaEMetric::CIE1994:
        return cmsCIE94DeltaE(&r, &s);
    case DeltaEMetric::CMC:
        // CMC with l = 2 and c = 1; the reference goes first because the formula weighs by it.
        return cmsCMCdeltaE(&r, &s, 2, 1);
    case DeltaEMetric::CIEDE2000:
        return cmsCIE2000DeltaE(&r, &s, 1, 1, 1);
    }
    return 0;
}

QString metricCode(DeltaEMetric metric)
{
    switch (metric) {
    case DeltaEMetric::CIE1976:
        return QStringLiteral("DE76");
    case DeltaEMetric::CIE1994:
        return QStringLiteral("DE94");
    case DeltaEMetric::CMC:
        return QStringLiteral("CMC");
    case DeltaEMetric::CIEDE2000:
        return QStringLiteral("DE00");
    }
    return {};
}

std::optional<DeltaEMetric> metricOfCode(const QString &code)
{
    // Codes match after trimming and without regard to case, so " de00 " gives CIEDE2000.
    for (DeltaEMetric metric : AllMetrics)
        if (metricCode(metric).compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            return metric;
    return std::nullopt;
}

} // namespace kzr::service
