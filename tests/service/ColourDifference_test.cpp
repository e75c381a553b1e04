/*
 * Checks deltaE against published and hand-worked values for each DeltaEMetric, and checks that
 * metric codes convert to metrics and back. CIEDE2000 is checked in both argument orders. The
 * other formulas are checked on worked pairs, including one CMC pair given in both orders.
 * metricOfCode is tried on texts it must accept and texts it must refuse.
 */
#include "service/ColourDifference.h"

#include <gtest/gtest.h>

using namespace kzr::service;

namespace {

// reference is always passed to deltaE first, which matters for CMC, and expected is given to four
// decimals.
struct Pair
{
    Lab reference, sample;
    double expected;
};

// The CIEDE2000 test data published with the formula's implementation notes (Sharma, Wu and
// Dalal, 2005), all 34 pairs.
const Pair Ciede2000Pairs[] = {
    {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
    {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -1.1848, -84.8006}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -0.9009, -85.5211}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
    {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
    {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
    {{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2972, 0.0000}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 1.8634, 0.5757}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(ColourDifference, Ciede2000MatchesThePublishedPairsBothWays)
{
    for (std::size_t i = 0; i < std::size(Ciede2000Pairs); ++i) {
        const Pair &p = Ciede2000Pairs[i];
        // A tolerance of 5e-5 is half a unit in the fourth decimal that the expected values carry.
        // Holding both orders to the same value checks that CIEDE2000 is symmetric.
        EXPECT_NEAR(deltaE(DeltaEMetric::CIEDE2000, p.reference, p.sample), p.expected, 5e-5)
            << "pair " << i + 1;
        EXPECT_NEAR(deltaE(DeltaEMetric::CIEDE2000, p.sample, p.reference), p.expected, 5e-5)
            << "pair " << i + 1 << " reversed";
    }
}

// Values worked by hand from the formulas: CMC l:c 2:1 weighs by the reference (its lightness,
// chroma and hue), so it is not symmetric; CIE 1994 as Little CMS computes it weighs chroma and
// hue by the two colours' geometric-mean chroma (1 + 0.048 C, 1 + 0.014 C); 1976 is the
// straight distance.
TEST(ColourDifference, WorkedValuesOfEachFormula)
{
    struct Case
    {
        DeltaEMetric metric;
        Pair pair;
    };
    // 1976 worked example: {50,0,0} against {53,4,0} gives sqrt(3² + 4²) = 5. 1994 worked example:
    // for {50,20,0} against {50,0,20} both chromas are 20, so SC = 1.96 and SH = 1.28. ΔL and ΔC
    // are 0 and ΔH = sqrt(800) = 28.284, so the result is 28.284 / 1.28 = 22.0971.
    const Case cases[] = {
        {DeltaEMetric::CIE1976, {{50, 0, 0}, {53, 4, 0}, 5.0}},
        {DeltaEMetric::CIE1976, {{60, 30, 10}, {55, 25, 15}, 8.6603}},
        {DeltaEMetric::CIE1994, {{50, 0, 0}, {40, 0, 0}, 10.0}},
        {DeltaEMetric::CIE1994, {{50, 20, 0}, {50, 0, 20}, 22.0971}},
        {DeltaEMetric::CIE1994, {{60, 30, 10}, {55, 25, 15}, 6.9014}},
        {DeltaEMetric::CIE1994, {{10, 5, -3}, {12, 4, -1}, 2.7813}},
        {DeltaEMetric::CMC, {{50, 0, 0}, {40, 0, 0}, 4.5943}},
        {DeltaEMetric::CMC, {{50, 20, 0}, {50, 0, 20}, 24.8752}},
        {DeltaEMetric::CMC, {{60, 30, 10}, {55, 25, 15}, 5.8783}},
        {DeltaEMetric::CMC, {{55, 25, 15}, {60, 30, 10}, 6.8573}},
        {DeltaEMetric::CMC, {{10, 5, -3}, {12, 4, -1}, 3.1704}},
    };
    // CMC on grey: SL at L = 50 is 0.040975·50 / (1 + 0.01765·50) = 1.0883, and with l = 2 the
    // result is 10 / (2 · 1.0883) = 4.5943. Swapping {60,30,10} and {55,25,15} gives 6.8573
    // instead of 5.8783, because the weights follow the reference.
    for (const Case &c : cases)
        EXPECT_NEAR(deltaE(c.metric, c.pair.reference, c.pair.sample), c.pair.expected, 5e-5)
            << metricCode(c.metric).toStdString() << " " << c.pair.reference.L;
}

TEST(ColourDifference, CodesRoundTripAndUnknownTextsAreRefused)
{
    // Every metric in AllMetrics must map to a code that maps back to the same metric.
    for (DeltaEMetric metric : AllMetrics)
        EXPECT_EQ(metricOfCode(metricCode(metric)), metric);
    // Surrounding spaces do not stop a code from matching.
    EXPECT_EQ(metricOfCode(QStringLiteral(" de00 ")), DeltaEMetric::CIEDE2000);
    // An empty text, DE2000 and CMC1 all give an empty result.
    for (const char *text : {"", "DE2000", "CMC1"})
        EXPECT_FALSE(metricOfCode(QString::fromLatin1(text))) << text;
}

} // namespace
