// A screen-dump row, the identity line and the configuration line, as any text.

#include "Check.h"
#include "device/Identity.h"
#include "device/Lines.h"
#include "device/Screen.h"

#include <QRegularExpression>

using namespace kzr::device;

namespace {

using kzr::fuzz::require;

void CheckRow(const QString &line)
{
    const ScreenRow row = decodeScreenRow(line);
    require(row.bytesDecoded >= 0 && row.bytesDecoded <= ScreenRowBytes, "bytes decoded");
    require(row.ok == (row.bytesDecoded == ScreenRowBytes), "ok means every byte decoded");
    for (int j = 0; j < row.bytesDecoded; ++j) {
        int byte = 0;
        for (int k = 0; k < 8; ++k)
            byte = 2 * byte + (row.black[8 * j + k] ? 1 : 0);
        require(parseHex(lineField(line, 2 * j + 1, 2 * j + 2), 2) == byte,
                "the pixels are the bits of the row's bytes", line);
    }
    if (!row.ok) {
        require(row.badPair.size() <= 2 && lineField(line, 2 * row.bytesDecoded + 1,
                                                     2 * row.bytesDecoded + 2) == row.badPair,
                "the bad pair is the one after the last byte decoded", line);
        const ScreenRowError error = screenRowError(row, 1);
        require((error.kind == ScreenRowError::Kind::CutShort) == (row.badPair.size() < 2),
                "a short pair means the row was cut short", line);
    }
    int painted = 0;
    paintScreenRow(row, 1, [&](int x, int, bool) {
        require(x >= 2 && x <= 201, "a pixel inside the display", QString::number(x));
        ++painted;
    });
    require(painted == 8 * row.bytesDecoded, "every decoded pixel painted");
}

void CheckIdentity(const QString &line)
{
    require(identityModel(line).size() <= 6, "the model field has at most six characters");
    static const QRegularExpression date(QStringLiteral("^(\\?|\\d{4}/\\d{1,2}/\\d{1,2})$"));
    static const QRegularExpression serial(QStringLiteral("^(\\?|\\d{1,5})$"));
    static const QRegularExpression type(QStringLiteral("^(\\?|[ET][PU][LS][VK])$"));
    const ConfigFields fields = decodeConfig(line);
    require(serial.match(fields.serial).hasMatch(), "a serial number", fields.serial);
    require(type.match(fields.type).hasMatch(), "type letters", fields.type);
    require(date.match(fields.production).hasMatch(), "a production date", fields.production);
    require(date.match(fields.calibration).hasMatch(), "a calibration date", fields.calibration);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    CheckRow(line);
    CheckIdentity(line);
    return 0;
}
