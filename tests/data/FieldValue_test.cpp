/*
 * Tests how values are turned into what a field stores. storedValue converts a QVariant for a
 * FieldDef into the stored value, returns an invalid QVariant for empty input, or refuses with an
 * empty optional when the value cannot fit the field. comparedValue converts text without cutting
 * it to the field size. numberText formats a double in the default locale so that both storedValue
 * and GetReal read back the identical double.
 */
#include "core/mymath.h"
#include "data/FieldValue.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kzr::data;

namespace {

using kzr::data::comparedValue;
using kzr::data::numberText;
using kzr::data::storedValue;

const FieldDef rgb{"RGB", FieldType::Integer};    // a 32-bit screen colour
const FieldDef large{"rgb", FieldType::LargeInt}; // 64 bits
const FieldDef density{"C", FieldType::Double};
const FieldDef ref{"REF", FieldType::Text, 4};

struct StoreCase
{
    // Points to one of the field definitions above, which outlive the case tables.
    const FieldDef *field;
    QVariant given;
    QVariant stored; // invalid: refused
};

std::string describe(const StoreCase &c)
{
    return c.field->name.toStdString() + " <- " + c.given.toString().toStdString() + " (" +
           c.given.typeName() + ")";
}

// Used for the exact boundaries of the 64-bit field.
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

// A number that does not fit its field is refused like any other value that does not, whether it
// comes as text or as a number; converting it anyway would be undefined.
TEST(FieldValue, IntegersMustFitTheirField)
{
    const QVariant refused;
    // Integers round half away from zero (2.5 → 3, -2.5 → -3). Text is trimmed and may use a
    // decimal comma, and bool true stores 1. Anything outside the field's 32- or 64-bit range is
    // refused, whether given as text, double, 64-bit or unsigned integer.
    const StoreCase cases[] = {
        {&rgb, "16777215", qlonglong(16777215)},
        {&rgb, "2147483647", qlonglong(2147483647)},
        {&rgb, "-2147483648", qlonglong(-2147483648LL)},
        {&rgb, "2147483648", refused},
        {&rgb, "-2147483649", refused},
        {&rgb, "4294967295", refused},
        {&rgb, "1e19", refused},
        {&rgb, "5e30", refused},
        {&rgb, "9223372036854775808", refused},
        {&rgb, QVariant(1e10), refused},
        {&rgb, QVariant(qlonglong(1) << 40), refused},
        {&rgb, "1.000", qlonglong(1)},
        {&rgb, "2.5", qlonglong(3)},
        {&rgb, "-2.5", qlonglong(-3)},
        {&rgb, "1,5", qlonglong(2)},
        {&rgb, " 42 ", qlonglong(42)},
        {&rgb, true, qlonglong(1)},
        {&rgb, "abc", refused},
        {&rgb, "nan", refused},
        {&rgb, "inf", refused},
        {&rgb, QVariant(std::nan("")), refused},
        {&rgb, QVariant(std::numeric_limits<double>::infinity()), refused},
        {&large, "9223372036854775807", qlonglong(int64Max)},
        {&large, "-9223372036854775808", qlonglong(int64Min)},
        {&large, "9223372036854775808", refused},
        {&large, "-9223372036854775809", refused},
        {&large, "99999999999999999999", refused},
        {&large, "1e19", refused},
        {&large, "-1e19", refused},
        {&large, "5e30", refused},
        {&large, "1e18", qlonglong(1000000000000000000LL)},
        {&large, QVariant(0x1p63), refused},
        {&large, QVariant(-0x1p63), qlonglong(int64Min)},
        {&large, QVariant(9.2e18), qlonglong(9200000000000000000LL)},
        {&large, QVariant(qulonglong(int64Max)), qlonglong(int64Max)},
        {&large, QVariant(qulonglong(int64Max) + 1), refused},
        {&large, QVariant(-std::numeric_limits<double>::infinity()), refused},
        {&large, "", QVariant()},
    };
    for (const StoreCase &c : cases) {
        const auto stored = storedValue(*c.field, c.given);
        // Empty given text counts as storing null rather than as a refusal, so it takes the else
        // branch and expects an invalid QVariant.
        if (!c.stored.isValid() && !c.given.toString().isEmpty()) {
            // gtest evaluates the streamed message only when the expectation fails, that is only
            // when a value did come back.
            EXPECT_FALSE(stored.has_value()) << describe(c) << " gave " << stored->toLongLong();
        } else {
            ASSERT_TRUE(stored.has_value()) << describe(c);
            EXPECT_EQ(*stored, c.stored) << describe(c);
            // Equality alone would accept another numeric type, so the type id is checked as well;
            // integer fields store qlonglong.
            EXPECT_EQ(stored->typeId(), c.stored.typeId()) << describe(c);
        }
    }
}

TEST(FieldValue, DoublesAreFiniteNumbers)
{
    EXPECT_EQ(storedValue(density, "1,456"), QVariant(1.456));
    EXPECT_EQ(storedValue(density, "1.5E2"), QVariant(150.0));
    // "1e400" overflows to infinity and is refused like nan and inf.
    for (const char *text : {"1e400", "nan", "-inf", "x"})
        EXPECT_FALSE(storedValue(density, text).has_value()) << text;
}

TEST(FieldValue, TextIsCutToTheFieldSizeOnlyWhenStored)
{
    // A Text field of size 4 stores "A0-t", but comparisons use the full text.
    EXPECT_EQ(storedValue(ref, "A0-too-long"), QVariant("A0-t"));
    EXPECT_EQ(comparedValue(ref, "A0-too-long"), QVariant("A0-too-long"));
    EXPECT_EQ(storedValue(ref, ""), QVariant());
    EXPECT_EQ(storedValue(ref, QVariant()), QVariant());
}

// What a user edits reads back as the very same double, by the engine and by GetReal, in the
// user's locale; the shown 15 digits are kept whenever they are enough.
TEST(FieldValue, NumberTextReadsBackAsTheSameNumber)
{
    // The default locale is saved here and restored after the loop, because each case sets its
    // own.
    const QLocale before;
    const struct
    {
        QLocale::Language language;
        double value;
        const char *text;
    } cases[] = {
        {QLocale::English, 1.456, "1.456"},
        {QLocale::German, 1.456, "1,456"},
        {QLocale::German, 100000.0, "100000"},
        {QLocale::English, 16777215.0, "16777215"},
        {QLocale::English, -3.25, "-3.25"},
        {QLocale::English, 0.1 + 0.2, "0.30000000000000004"},
        {QLocale::German, 0.1 + 0.2, "0,30000000000000004"},
        {QLocale::English, 1.0 / 3.0, "0.3333333333333333"},
        {QLocale::English, 1e-7, "1E-07"},
        {QLocale::English, 1e20, "1E+20"},
        {QLocale::German, 5e-324, nullptr},
        {QLocale::English, 1234567.8912345678, nullptr},
    };
    for (const auto &c : cases) {
        QLocale::setDefault(QLocale(c.language));
        const QString text = numberText(c.value);
        if (c.text) {
            EXPECT_EQ(text, QString(c.text)) << c.value;
        }
        // Every text, pinned or not, must parse back to the identical double through both readers.
        EXPECT_EQ(storedValue(density, text), QVariant(c.value)) << text.toStdString();
        // 15 significant digits are used when they read back exactly; otherwise more are shown,
        // e.g. 0.1 + 0.2 needs 17.
        EXPECT_EQ(GetReal(text), c.value) << text.toStdString();
    }
    QLocale::setDefault(before);
}

} // namespace
