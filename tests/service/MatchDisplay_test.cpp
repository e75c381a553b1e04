#include "service/MatchDisplay.h"

#include <gtest/gtest.h>

using namespace kzr::service;

namespace {

// The grid's L*a*b* texts become references only where all three cells hold something; the row
// count follows the grid, never beyond the arrays.
TEST(MatchDisplay, ReferencesFromTheGridTexts)
{
    MatchRows rows;
    rows.setReference(5, 1, 2, 3);
    readReferences(rows,
                   {{"92.0", "0,5", "2.6"}, {"50", "", "1"}, {" ", "1", "1"}, {"0", "0", "0"}});
    EXPECT_EQ(rows.count, 4);
    EXPECT_TRUE(rows.hasReference[0]);
    EXPECT_EQ(rows.refLab[0], (std::array<double, 3>{92.0, 0.5, 2.6}));
    EXPECT_FALSE(rows.hasReference[1]) << "a cell empty";
    EXPECT_FALSE(rows.hasReference[2]) << "a cell of blanks";
    EXPECT_TRUE(rows.hasReference[3]) << "black is a reference";
    EXPECT_FALSE(rows.hasReference[5]) << "beyond the grid";
    EXPECT_EQ(rows.refLab[5], (std::array<double, 3>{}));

    readReferences(rows, QList<QStringList>(40, {"1", "2", "3"}));
    EXPECT_EQ(rows.count, MaxMatchRows);
    EXPECT_TRUE(rows.hasReference[MaxMatchRows - 1]);
}

// Only rows with a reading and a reference count in the averages and on the certificate.
TEST(MatchDisplay, OnlyRowsThatTakePartAreShownAndCertified)
{
    MatchRows rows;
    rows.count = 4;
    const QString adc = "R  1000 O  1000 G  1000 C  1000 B  1000 X  1000 Y  1000 Z  1000 ";
    for (int k = 0; k < 4; ++k) {
        rows.dE[k] = 1.0 + k;
        if (k != 2)
            rows.setReference(k, 50, 0, 0);
        if (k != 1)
            rows.setReading(k, adc);
    }
    const DeSummary de = shownDe(rows);
    EXPECT_DOUBLE_EQ(de.avg, (1.0 + 4.0) / 2);
    EXPECT_DOUBLE_EQ(de.max, 4.0);
    EXPECT_DOUBLE_EQ(shownDe(MatchRows{}).avg, 0);

    const QList<QStringList> grid = {{"Name"},         {"W"},  {"no reading"},
                                     {"no reference"}, {"P3"}, {"beyond"}};
    EXPECT_EQ(certificateRows(grid, rows), (QList<QStringList>{{"Name"}, {"W"}, {"P3"}}));
    // The certificate tells that a reference went without a reading.
    const ReadingCoverage coverage = readingCoverage(rows);
    EXPECT_EQ(coverage.references, 3);
    EXPECT_EQ(coverage.missing, 1);
    rows.hasReading[1] = true;
    EXPECT_EQ(readingCoverage(rows).missing, 0);
    EXPECT_EQ(readingCoverage(MatchRows{}).references, 0);

    const struct
    {
        double avg;
        int grey;
    } greys[] = {{0, 255}, {0.04, 255}, {0.06, 254}, {12.5, 130}, {30, 0}};
    for (const auto &g : greys)
        EXPECT_EQ(greyLevel(g.avg), g.grey) << g.avg;
    EXPECT_EQ(deText(0.854), " 0.85");
    EXPECT_EQ(deText(-12.3456), "-12.35");
}

} // namespace
