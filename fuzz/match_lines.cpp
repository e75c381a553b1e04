// Calibration-table and ADC lines of the matching: any line gives either nothing or an entry and
// a value that fit their fields, and readings that stay 16-bit numbers.

#include "Check.h"
#include "service/Matching.h"

using namespace kzr::service;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<CalibrationEntry> e = readCalibrationLine(line)) {
        kzr::fuzz::require(e->entry >= -9 && e->entry <= 99, "an entry of two characters", line);
        kzr::fuzz::require(e->value >= -9999 && e->value <= 99999, "a value of five characters",
                           line);
        CalibrationTable table;
        table.setEntry(e->entry, e->value);
        kzr::fuzz::require(table.arrived.count() == (e->entry >= 0 && e->entry < 35 ? 1u : 0u),
                           "only entries 0 to 34 arrive", line);
    }
    MatchRows rows;
    rows.setReading(0, line);
    for (const double v : rows.adc[0])
        kzr::fuzz::require(v >= -32768 && v <= 32767, "a 16-bit reading", line);
    return 0;
}
