// A file of any content chosen as a CGATS text to import, read by Little CMS as the import reads
// it, then the import's checks of each row. Nothing crashes, a refusal is one of the known ones,
// and every row the import would take holds values its fields can hold.

#include "reports/Cgats.h"
#include "Check.h"
#include "reports/ColourSheet.h"

using namespace kzr::reports;
using kzr::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const CgatsRead read =
        readCgats(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!read.ok()) {
        require(read.failure == CgatsRead::Failure::NotCgats ||
                    read.failure == CgatsRead::Failure::NoColourFields,
                "a text is refused as no CGATS or as one without colours");
        require(read.sheet.rowCount() == 0, "a refused text has no cells");
        return 0;
    }
    require(read.sheet.cell(0, 0).text == u"Name", "the sheet has the import's heading");
    require(read.sheet.columnCount() <= 11, "the import's columns only");
    const CheckedSheet checked = checkColourSheet(read.sheet);
    require(checked.colours.size() + checked.refused <= read.sheet.rowCount(),
            "a colour or a refusal per row at most");
    for (const SheetColour &colour : checked.colours) {
        require(!colour.name.isEmpty(), "a colour has a name");
        for (std::size_t k = 0; k < colour.values.size(); ++k)
            require(kzr::data::checkValue(kzr::data::ValueField(k), colour.values[k]).ok(),
                    "a taken value lies inside its field's range");
    }
    return 0;
}
