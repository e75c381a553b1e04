// The measurement log's reading of a full measurement line: any line gives a reading whose
// screen colour is six hexadecimal digits and whose reference is at most two characters.

#include "Check.h"
#include "data/MeasurementLog.h"

using namespace kzr::data;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const LogReading reading = readLogLine(line);
    kzr::fuzz::require(reading.rgb.size() == 6 && reading.rgb.toUpper() == reading.rgb &&
                           reading.rgb.toUInt(nullptr, 16) <= 0xffffff,
                       "six upper-case hexadecimal digits", line);
    kzr::fuzz::require(reading.ref.size() <= 2, "a reference of two characters", line);
    return 0;
}
