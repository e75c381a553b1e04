#pragma once

#include <QString>
#include <optional>

namespace kzr::service {

// The colour-difference formulas a job may judge its readings by. 1976 is the instrument's own
// (the program's arithmetic); the others come from Little CMS.
enum class DeltaEMetric {
    CIE1976,
    CIE1994,   // graphic-arts weights (kL 1, K1 0.045, K2 0.015)
    CMC,       // l:c 2:1
    CIEDE2000, // kL = kC = kH = 1
};
inline constexpr DeltaEMetric DefaultMetric = DeltaEMetric::CIEDE2000;
inline constexpr DeltaEMetric AllMetrics[] = {DeltaEMetric::CIE1976, DeltaEMetric::CIE1994,
                                              DeltaEMetric::CMC, DeltaEMetric::CIEDE2000};

struct Lab
{
    double L = 0, a = 0, b = 0;
};

// The difference of `sample` from `reference` (CMC is not symmetric: the reference weighs).
double deltaE(DeltaEMetric metric, const Lab &reference, const Lab &sample);

// How a metric is stored ("DE76", "DE94", "CMC", "DE00"), and back; nothing for any other text.
QString metricCode(DeltaEMetric metric);
std::optional<DeltaEMetric> metricOfCode(const QString &code);

} // namespace kzr::service
