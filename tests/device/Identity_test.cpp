/*
 * Checks identityModel, which takes the model from fixed positions of an identity line, and
 * decodeConfig, which turns four 4-character hexadecimal words of a configuration line into
 * display text. Each word is decoded on its own, so a malformed or missing word shows "?" without
 * affecting the other three.
 */
#include "device/Identity.h"

#include <gtest/gtest.h>

using namespace kzr::device;

namespace {

// A configuration line with the four words at 16, 21, 26 and 46.
QString ConfigLine(const QString &serial, const QString &production, const QString &type,
                   const QString &calibration)
{
    // The line is padded to 55 characters. Each 4-character word replaces exactly four, so the
    // length stays 55, and "[13][10]" is appended as literal text.
    QString line = QString("EE_CONFIG").leftJustified(55, u' ');
    line.replace(15, 4, serial).replace(20, 4, production).replace(25, 4, type);
    line.replace(45, 4, calibration);
    return line + "[13][10]";
}

TEST(IdentityTest, ModelIsPositions11To16)
{
    // "KALMIR ZR " takes the first 10 characters, so characters 11 to 16 are "ZR-100".
    EXPECT_EQ(identityModel("KALMIR ZR ZR-100 V1.2[13][10]"), "ZR-100");
    // A line too short to reach those characters gives an empty model.
    EXPECT_EQ(identityModel("KALMIR ZR"), "");
}

TEST(IdentityTest, DecodesTheConfigurationLine)
{
    const struct
    {
        const char *serial, *production, *type, *calibration;
        ConfigFields expected;
    } cases[] = {
        {"00FF", "126C", "F000", "0000", {"255", "EPLV", "2019/3/12", "2010/0/0"}},
        {"0000", "0021", "0000", "126c", {"0", "TUSK", "2010/1/1", "2019/3/12"}},
        {"FFFF", "0000", "A000", "0000", {"65535", "EULK", "2010/0/0", "2010/0/0"}},
        {"1234", "0000", "5FFF", "0000", {"4660", "TPSV", "2010/0/0", "2010/0/0"}},
    };
    for (const auto &c : cases) {
        const ConfigFields fields =
            decodeConfig(ConfigLine(c.serial, c.production, c.type, c.calibration));
        EXPECT_EQ(fields.serial, c.expected.serial) << c.serial;
        EXPECT_EQ(fields.type, c.expected.type) << c.type;
        EXPECT_EQ(fields.production, c.expected.production) << c.production;
        EXPECT_EQ(fields.calibration, c.expected.calibration) << c.calibration;
    }
}

TEST(IdentityTest, MalformedFieldShowsAQuestionMarkAlone)
{
    // Only the serial is spoiled by the 'G'; the other three fields still decode.
    const ConfigFields badSerial = decodeConfig(ConfigLine("00G1", "126C", "F000", "0021"));
    EXPECT_EQ(badSerial.serial, "?");
    EXPECT_EQ(badSerial.type, "EPLV");
    EXPECT_EQ(badSerial.production, "2019/3/12");
    EXPECT_EQ(badSerial.calibration, "2010/1/1");

    // The type word with a leading blank is refused, while the serial beside it still decodes.
    const ConfigFields badType = decodeConfig(ConfigLine("00FF", "126C", " F00", "0021"));
    EXPECT_EQ(badType.type, "?");
    EXPECT_EQ(badType.serial, "255");

    // Cut after position 47: the calibration date is incomplete.
    const ConfigFields cut = decodeConfig(ConfigLine("00FF", "126C", "F000", "0021").left(47));
    EXPECT_EQ(cut.calibration, "?");
    EXPECT_EQ(cut.production, "2019/3/12");

    // A line with none of the four words gives "?" in every field.
    const ConfigFields empty = decodeConfig("EE_CONFIG[13][10]");
    EXPECT_EQ(empty.serial, "?");
    EXPECT_EQ(empty.type, "?");
    EXPECT_EQ(empty.production, "?");
    EXPECT_EQ(empty.calibration, "?");
}

} // namespace
