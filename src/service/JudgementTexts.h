#pragma once

#include "service/ColourDifference.h"
#include "service/JobStatistics.h"

#include <QString>

namespace kzr::service {

// The entries of the language files' TOLERANCE section.
enum class ToleranceText {
    Formula = 5,
    DETolerance,
    DTolerance,
    Pass,
    Fail,
    Statistics,
    Place,
    Name,
    Count,
    Mean,
    SD,
    Max,
    P95,
    PassRate,
    Job,
    NotStored,
    Summary,
};
QString toleranceText(ToleranceText entry);
QString metricName(DeltaEMetric metric);
// "PASS" or "FAIL"; empty without a reference.
QString verdictText(Verdict verdict);
// "A0" to "A7", as the instrument names book A's places.
QString placeName(int place);
// Count, mean, standard deviation, maximum and 95th percentile with two decimals and the pass
// rate as a percentage with one, in the user's locale ("87.5 %").
QStringList statisticsTexts(const DeltaEStatistics &statistics);

} // namespace kzr::service
