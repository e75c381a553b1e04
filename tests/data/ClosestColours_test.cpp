/*
 * Tests closestColours against a colour library table. It returns at most three named rows whose
 * colour difference from a given Lab is below 15, nearest first. On equal differences the later
 * row comes first. The fixture fills the working colour database's library table for each case and
 * empties it again before the next one.
 */
#include "DataTestSupport.h"
#include "data/ClosestColours.h"

using namespace kzr::data;

namespace {

struct Colour
{
    const char *name;
    double L, a, b;
};

class ClosestColoursTest : public DataTest
{
protected:
    // Opens the library table afresh and appends the given rows; the table must already be empty.
    void fill(const QList<Colour> &library)
    {
        colours = openTable(colorDb, TableName::ColorLib);
        for (const Colour &c : library)
            appendRow(*colours, {{"Name", c.name}, {"L", c.L}, {"a", c.a}, {"b", c.b}});
    }
    std::unique_ptr<Table> colours;
};

// Reduces the results to their names so a whole order can be compared at once.
QStringList names(const QList<ClosestColour> &found)
{
    QStringList list;
    for (const ClosestColour &c : found)
        list.append(c.name);
    return list;
}

// The three nearest below 15, nearest first; of equal differences the later row first; a row
// without a name takes no place.
TEST_F(ClosestColoursTest, SlotRuleTiesAndLimit)
{
    const struct
    {
        const char *what;
        QList<Colour> library;
        QStringList expected;
    } cases[] = {
        {"nearest first, later of a tie first, nameless passed over",
         {{"A", 55, 0, 0},
          {"", 50, 0, 0},
          {"B", 53, 0, 0},
          {"C", 47, 0, 0},
          {"D", 50, 1, 0},
          {"E", 70, 0, 0}},
         {"D", "C", "B"}},
        {"a tie at the third place: the later row stays",
         {{"A", 51, 0, 0}, {"B", 52, 0, 0}, {"C", 50, 0, 3}, {"D", 50, 3, 0}},
         {"A", "B", "D"}},
        {"only below 15", {{"FAR", 65, 0, 0}, {"NEAR", 50, 0, 14.99}}, {"NEAR"}},
        {"none below 15", {{"FAR", 70, 0, 0}}, {}},
        {"only nameless rows", {{"", 50, 0, 0}, {"", 50, 0, 0}}, {}},
        {"empty library", {}, {}},
    };
    for (const auto &c : cases) {
        fill(c.library);
        // First case traced from 50, 0, 0: D is 1 away, B and C are each 3 (C, the later row, goes
        // first) and A is 5. Three are kept, so A drops out; E is 20 and the nameless row is
        // skipped.
        EXPECT_EQ(names(closestColours(*colours, 50, 0, 0)), c.expected) << c.what;
        // Emptying the table here lets the next case start from no rows.
        ASSERT_TRUE(colours->emptyTable());
    }
}

TEST_F(ClosestColoursTest, ValuesAndDifferencesWithoutMovingTheCursor)
{
    fill({{"FIRST", 60, 10, -5}, {"SECOND", 52, 7, 1}, {"THIRD", 40, 0, 0}});
    ASSERT_TRUE(colours->setRecNo(0));
    // FIRST is 10 away, SECOND sqrt(4 + 9 + 36) = 7, and THIRD sqrt(100 + 100 + 25) = 15, which is
    // not below 15 and so is left out.
    const QList<ClosestColour> found = closestColours(*colours, 50, 10, -5);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].name, "SECOND");
    EXPECT_EQ(found[0].L, 52);
    EXPECT_EQ(found[0].a, 7);
    EXPECT_EQ(found[0].b, 1);
    EXPECT_DOUBLE_EQ(found[0].dE, 7.0);
    EXPECT_EQ(found[1].name, "FIRST");
    EXPECT_DOUBLE_EQ(found[1].dE, 10.0);
    // The search scans the table without leaving the cursor elsewhere.
    EXPECT_EQ(colours->recNo(), 0);
}

} // namespace
