/*
 * Tests the spectrum helpers. spectrumValues splits text into numbers. spectralColour weighs
 * reflectance samples by wavelength into X, Y, Z, density sums and plotted samples, and marks
 * whether the samples span the weighting table. fixedText formats a number with the default
 * locale's decimal separator, no grouping and no negative zero. Results also pass through GetLab,
 * GetRGBXYZ and densityOf to check the whole path from samples to shown text.
 */
#include "core/NumberText.h"
#include "core/Spectrum.h"
#include "core/mymath.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace kzr::core;

namespace {

TEST(SpectrumValues, NumbersAndSeparators)
{
    const struct
    {
        const char *text;
        QList<double> values;
    } cases[] = {
        {"0.1 0.2\t0.3\n", {0.1, 0.2, 0.3}},
        {"5E-05 1e+2 2.5e3", {5e-5, 100, 2500}}, // an exponent belongs to its number
        {"0,05", {0, 5}},                        // a comma separates
        {"  ;0.5-0.25", {0.5, 0.25}},            // so does a minus sign
        {"0.75", {0.75}},                        // the last number is read in full
        {"1.5E x", {1.5}},                       // a letter without digits is a separator
        {"", {}},
        {"no numbers", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(spectrumValues(QString::fromUtf8(c.text)), c.values) << c.text;
}

// A perfect reflector sampled at the weighting table's wavelengths.
TEST(SpectralColour, PerfectWhite)
{
    // 29 samples from 410 nm in steps of 10 end at 410 + 28 × 10 = 690 nm, which the last plotted
    // sample below confirms.
    const SpectralColour white = spectralColour(QList<double>(29, 1.0), 410, 10);
    EXPECT_TRUE(white.covered);
    EXPECT_NEAR(white.X, 96.423, 1e-9);
    EXPECT_NEAR(white.Y, 100.003, 1e-9);
    EXPECT_NEAR(white.Z, 82.531, 1e-9);
    double L, a, b;
    GetLab(white.X, white.Y, white.Z, L, a, b);
    // a and b come out slightly below zero, yet fixedText prints them without a minus sign.
    EXPECT_LT(a, 0);
    EXPECT_LT(b, 0);
    EXPECT_EQ(fixedText(L, 1), "100.0");
    EXPECT_EQ(fixedText(a, 1), "0.0");
    EXPECT_EQ(fixedText(b, 1), "0.0");
    EXPECT_EQ(GetRGBXYZ(white.X, white.Y, white.Z), 16777215);
    const char *const densities[] = {"-0.004", "0.000", "0.013", "0.001"};
    // Each of the four density sums is turned into a density and formatted to three decimals.
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(fixedText(densityOf(white.densitySums[d]), 3), densities[d]) << d;
    ASSERT_EQ(white.samples.size(), 29);
    EXPECT_EQ(white.samples.last(), QPointF(690, 1.0));
}

TEST(SpectralColour, NoSampleGivesBlack)
{
    // An empty sample list is not covered and leaves every sum at zero rather than failing.
    const SpectralColour none = spectralColour({}, 400, 10);
    EXPECT_FALSE(none.covered);
    EXPECT_EQ(none.X + none.Y + none.Z, 0);
    EXPECT_EQ(densityOf(none.densitySums[0]), 0);
}

// A reflectance that rises in a straight line: however it is sampled, interpolation between
// the samples gives the values at the table's wavelengths, so every sampling weighs the same.
TEST(SpectralColour, WeightsFollowTheWavelengthNotThePosition)
{
    // Reflectance 0.05 at 360 nm rising to 0.95 at 760 nm, so linear interpolation between any
    // samples is exact.
    auto reflectance = [](double nm) { return 0.05 + 0.9 * (nm - 360) / 400; };
    auto sampled = [&](double start, double step, double end) {
        QList<double> values;
        // The 1e-9 allowance keeps the end wavelength when repeated additions of the step drift
        // just past it.
        for (double nm = start; nm <= end + 1e-9; nm += step)
            values.append(reflectance(nm));
        return spectralColour(values, start, step);
    };
    const SpectralColour reference = sampled(410, 10, 690);
    const struct
    {
        double start, step, end;
        bool covered;
    } cases[] = {
        {380, 10, 730, true}, {400, 10, 700, true}, {400, 5, 700, true},   {400, 20, 700, true},
        {405, 10, 695, true}, {360, 1, 780, true},  {420, 10, 700, false}, {380, 10, 600, false},
    };
    for (const auto &c : cases) {
        const SpectralColour colour = sampled(c.start, c.step, c.end);
        const QString what = QString("%1 nm in steps of %2").arg(c.start).arg(c.step);
        EXPECT_EQ(colour.covered, c.covered) << what.toStdString();
        EXPECT_EQ(colour.firstWavelength, c.start);
        if (!c.covered) {
            EXPECT_NE(colour.Y, reference.Y) << what.toStdString();
            continue;
        }
        EXPECT_NEAR(colour.X, reference.X, 1e-9) << what.toStdString();
        EXPECT_NEAR(colour.Y, reference.Y, 1e-9) << what.toStdString();
        EXPECT_NEAR(colour.Z, reference.Z, 1e-9) << what.toStdString();
        for (int d = 0; d < 4; ++d)
            EXPECT_NEAR(colour.densitySums[d], reference.densitySums[d], 1e-12);
    }
}

TEST(FixedText, LocaleSeparatorNoGroupsNoNegativeZero)
{
    // The default locale is saved here and restored at the end so later tests format as before.
    const QLocale previous;
    const struct
    {
        QLocale::Language language;
        double value;
        int decimals;
        const char *text;
    } cases[] = {
        {QLocale::English, 51.1, 2, "51.10"},        {QLocale::English, -0.004, 2, "0.00"},
        {QLocale::English, -0.0004, 3, "0.000"},     {QLocale::English, -0.005, 3, "-0.005"},
        {QLocale::English, 12345.678, 1, "12345.7"}, {QLocale::German, 51.1, 2, "51,10"},
        {QLocale::German, -0.001, 2, "0,00"},        {QLocale::German, -1234.5, 3, "-1234,500"},
    };
    for (const auto &c : cases) {
        QLocale::setDefault(QLocale(c.language));
        // -0.004 at two decimals rounds to "0.00" without a sign, while -0.005 at three keeps it.
        // 12345.7 shows that no group separator is added.
        EXPECT_EQ(fixedText(c.value, c.decimals), c.text) << c.value;
    }
    QLocale::setDefault(previous);
}

} // namespace
