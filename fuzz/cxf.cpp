// A CxF file of any content, read as the import reads it, and the colours it keeps computed as
// the accept window computes them; its colours through the spreadsheet import's checks.

#include "Check.h"
#include "core/Spectrum.h"
#include "core/mymath.h"
#include "reports/ColourSheet.h"
#include "reports/CxfReader.h"

#include <QBuffer>
#include <cmath>

using namespace kzr::core;
using namespace kzr::reports;
using kzr::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    const CxfReadResult result = readCxf(buffer);
    const CxfContent &content = result.content;
    require(content.colours.size() <= CxfContent::MaxColours, "at most 30 colours are kept");
    require(content.colours.size() == std::min(content.spectra, int(CxfContent::MaxColours)) ||
                !result.ok(),
            "every spectrum up to the thirtieth is kept");
    if (!result.ok()) {
        require(content.colours.isEmpty() && content.labColours.isEmpty(),
                "a refused file gives no colour");
        require(result.problem != CxfReadResult::Unreadable || !result.detail.isEmpty(),
                "an unreadable file says why");
        return 0;
    }
    require(content.startWL >= MinStartWL && content.startWL <= MaxStartWL &&
                content.increment >= MinIncrement && content.increment <= MaxIncrement,
            "the wavelength range is within bounds");
    for (const TCxFColor &colour : content.colours) {
        const SpectralColour measured =
            spectralColour(spectrumValues(colour.Spektrum), content.startWL, content.increment);
        spectralLibraryValues(measured);
        GetRGBXYZ(measured.X, measured.Y, measured.Z);
    }
    // The command line's path: every kept spectrum a row of the spreadsheet import's checks.
    const CheckedSheet spectral = checkColourSheet(spectralColourSheet(content));
    require(spectral.colours.size() + spectral.refused <= content.colours.size(),
            "a colour or a refusal per spectrum at most");
    const CheckedSheet checked = checkColourSheet(labColourSheet(content.labColours));
    require(checked.colours.size() + checked.refused <= content.labColours.size(),
            "a colour or a refusal per L*a*b* value at most");
    return 0;
}
