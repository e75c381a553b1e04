/*
 * Tests the colour maths. GetXYZ and GetLab convert between Lab and XYZ and must round-trip.
 * GetRGBXYZ packs a clamped screen colour into one integer. labCompressedNear must stay within a
 * relative bound of labCompressed. GetDeltaE is the plain Euclidean Lab distance. GetReal reads
 * the leading number of a text. The Lab values in the case tables are shared, so one table feeds
 * several tests.
 */
#include "core/mymath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct ScreenCase
{
    double L, a, b;
    int R, G, B;
    // stored packs red in the low byte, green in the next and blue above. For example, 217 + 61 ×
    // 256 + 55 × 65536 = 3620313.
    qint32 stored;
};

const ScreenCase screenCases[] = {
    {100, 0, 0, 255, 255, 255, 16777215},
    {50, 0, 0, 119, 119, 119, 7829367},
    {0, 0, 0, 0, 0, 0, 0},
    {50, 60, 40, 217, 61, 55, 3620313},
    {30, 20, -50, 31, 65, 149, 9781535},
    {55.5, -37, -50, 0, 154, 219, 14391808}, // red below zero before clamping
};

TEST(GetRGBXYZ, WorkedScreenColours)
{
    for (const ScreenCase &c : screenCases) {
        double X, Y, Z;
        GetXYZ(c.L, c.a, c.b, X, Y, Z);
        const qint32 rgb = GetRGBXYZ(X, Y, Z);
        EXPECT_EQ(rgb, c.stored) << c.L << ", " << c.a << ", " << c.b;
        EXPECT_EQ(rgb & 0xFF, c.R);
        EXPECT_EQ((rgb >> 8) & 0xFF, c.G);
        // Blue is read without a mask, so nothing may be set above bit 23.
        EXPECT_EQ(rgb >> 16, c.B);
    }
}

TEST(GetRGBXYZ, OutOfGamutClampsEachChannel)
{
    // Each channel is clamped on its own, to 255 above and to 0 below.
    EXPECT_EQ(GetRGBXYZ(1000, 1000, 1000), 0xFFFFFF);
    EXPECT_EQ(GetRGBXYZ(-10, -10, -10), 0);
}

struct XyzCase
{
    double L, a, b;
    double X, Y, Z;
};

const XyzCase xyzCases[] = {
    {100, 0, 0, 96.4220, 100.0000, 82.5210},
    {50, 0, 0, 17.7596, 18.4187, 15.1993},
    {0, 0, 0, 0, 0, 0},
    {50, 60, 40, 31.5332, 18.4187, 4.1450},
    {30, 20, -50, 8.0220, 6.2359, 22.3036},
    // Both sides of the inverse threshold 0.206893034423 (L = 7.99977).
    {5, 0, 0, 0.5535521887 * 0.96422, 0.5535521887, 0.5535521887 * 0.82521},
    {8, 0, 0, 0.8856451679 * 0.96422, 0.8856451679, 0.8856451679 * 0.82521},
};

TEST(GetXYZ, WorkedValues)
{
    for (const XyzCase &c : xyzCases) {
        double X, Y, Z;
        GetXYZ(c.L, c.a, c.b, X, Y, Z);
        EXPECT_NEAR(X, c.X, 5e-5) << c.L << ", " << c.a << ", " << c.b;
        EXPECT_NEAR(Y, c.Y, 5e-5) << c.L << ", " << c.a << ", " << c.b;
        EXPECT_NEAR(Z, c.Z, 5e-5) << c.L << ", " << c.a << ", " << c.b;
    }
}

TEST(GetXYZ, RoundTripThroughGetLab)
{
    for (const XyzCase &c : xyzCases) {
        double X, Y, Z, L, a, b;
        GetXYZ(c.L, c.a, c.b, X, Y, Z);
        GetLab(X, Y, Z, L, a, b);
        // Converting back from the worked XYZ must give the starting Lab within 1e-6, on both
        // sides of the threshold.
        EXPECT_NEAR(L, c.L, 1e-6);
        EXPECT_NEAR(a, c.a, 1e-6);
        EXPECT_NEAR(b, c.b, 1e-6);
    }
}

TEST(GetLab, WhiteIsExactlyL100)
{
    double L, a, b;
    GetLab(96.422, 100, 82.521, L, a, b);
    // White must give exactly 100, 0, 0 with no rounding residue.
    EXPECT_EQ(L, 100.0);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
}

TEST(GetLab, CompandingThresholdAndSlope7_7867)
{
    struct
    {
        double Y, L;
    } const cases[] = {
        {0.5, 4.5162860000},   // 7.787 would give 4.51646
        {0.885, 7.9938262200}, // just below 0.008856: still the straight line
        {0.9, 8.1289723474},   // just above 0.008856: cube root
    };
    for (const auto &c : cases) {
        double L, a, b;
        // With X and Z at zero, L depends on Y alone.
        GetLab(0, c.Y, 0, L, a, b);
        EXPECT_NEAR(L, c.L, 1e-9) << c.Y;
    }
}

TEST(GetLab, ZeroAndNegativeStayFinite)
{
    for (double v : {0.0, -5.0}) {
        double L, a, b;
        GetLab(v, v, v, L, a, b);
        EXPECT_TRUE(std::isfinite(L) && std::isfinite(a) && std::isfinite(b)) << v;
    }
}

TEST(GetLab, NearCompressionStaysWithinItsBound)
{
    // Over the span of the near cube root, on every component; the straight line, values far
    // beyond and values that are not finite come out exactly.
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    for (int c = 0; c < 3; ++c) {
        // t grows by a factor of 1.00137 per step from 0.0088 up to 1e31, so the whole range is
        // sampled. The tolerance is relative, 1e-13 of the exact value.
        for (double t = 0.0088; t < 1e31; t *= 1.00137) {
            const double exact = kzr::core::labCompressed(c, t * 100);
            EXPECT_NEAR(kzr::core::labCompressedNear(c, t * 100), exact, 1e-13 * exact) << t;
        }
        for (const double v : {-1e6, -3.0, 0.0, 0.5, 0.7, 1e40, 1e300, Infinity, -Infinity})
            EXPECT_EQ(kzr::core::labCompressedNear(c, v), kzr::core::labCompressed(c, v)) << v;
        // NaN must pass through as NaN, since it cannot be compared with EXPECT_EQ.
        EXPECT_TRUE(std::isnan(kzr::core::labCompressedNear(c, std::nan(""))));
    }
}

TEST(GetDeltaE, Cie1976DistanceIsSymmetric)
{
    // The differences 2, 3 and 6 give sqrt(4 + 9 + 36) = 7, whichever colour comes first.
    EXPECT_DOUBLE_EQ(GetDeltaE(50, 10, -5, 52, 7, 1), 7.0);
    EXPECT_DOUBLE_EQ(GetDeltaE(52, 7, 1, 50, 10, -5), 7.0);
    EXPECT_EQ(GetDeltaE(31.5, -2, 8, 31.5, -2, 8), 0.0);
    // sqrt(3² + 4²) = 5.
    EXPECT_DOUBLE_EQ(GetDeltaE(0, 0, 0, 0, 3, -4), 5.0);
}

struct RealCase
{
    const char *text;
    double value;
};

const RealCase realCases[] = {
    {"12,5", 12.5},
    {"50%", 50},
    {"", 0},
    {" -1.5", -1.5},
    {"1.5E2", 150},
    {"3.25\"", 3.25},
    {"+4", 4},
    {".5", 0.5},
    {"5.", 5},
    {"2.5e-1", 0.25},
    {"1,5%", 1.5},
    {"\"7\"", 7},       // closing quote stays: the leading number counts
    {"1,234,5", 1.234}, // only the first comma is a decimal point
    {"12abc", 12},
    {"12 ", 12},
    {"1e", 1}, // exponent without digits is not part of the
               // number
    {"1e+", 1},
    {"abc", 0},
    {"-", 0},
    {".", 0},
    {"+-5", 0},
    {"inf", 0},
    {"0x1A", 0},
};

TEST(GetReal, ReadsTheLeadingNumber)
{
    // A comma reads as a decimal point and anything after the leading number is ignored. Text with
    // no leading decimal number, such as "inf" or "0x1A" (read only as its leading "0"), gives 0.
    for (const RealCase &c : realCases)
        EXPECT_DOUBLE_EQ(GetReal(c.text), c.value) << '"' << c.text << '"';
}

} // namespace
