#include "DataTestSupport.h"
#include "core/mymath.h"
#include "data/ReferenceSets.h"

using namespace kzr::data;

namespace {

ReferenceTexts ref(const QString &name, const QString &L, const QString &a, const QString &b)
{
    return {name, QString(), L, a, b};
}

class ReferenceSetsTest : public DataTest
{
protected:
    // The texts of a stored set read straight from its table: Name, rgb, L, a, b.
    QList<QStringList> stored(const QString &table)
    {
        QList<QStringList> rows;
        const auto t = openTable(colorDb, table);
        for (int r = 0; r < t->recordCount(); ++r) {
            QStringList &row = rows.emplace_back();
            for (const char *field : {"Name", "rgb", "L", "a", "b"})
                row << t->text(r, t->fieldIndex(field));
        }
        return rows;
    }
};

// The first incomplete row ends what is saved; a complete row after it refuses the cut.
TEST(ReferenceCut, EndsAtTheFirstIncompleteRowAndSaysWhenItWouldDropOne)
{
    const ReferenceTexts full = ref("W", "92.0", "0.0", "2.6");
    const ReferenceTexts empty = ref("", "", "", "");
    const struct
    {
        const char *name;
        QList<ReferenceTexts> rows;
        ReferenceCut cut;
    } cases[] = {
        {"all complete", {full, full}, {2, false}},
        {"empty rows at the end", {full, full, empty, empty}, {2, false}},
        {"L missing in row 3", {full, full, ref("x", "", "1", "1"), empty}, {2, false}},
        {"b missing, complete row after", {full, ref("x", "1", "1", ""), full}, {1, true}},
        {"0, 0, 0 ends the set", {full, ref("x", "0", "0", "0"), empty}, {1, false}},
        {"0, 0, 0 before a complete row", {full, ref("x", "0", "0", "0"), full}, {1, true}},
        {"0.0, 0, 0 is a reference", {full, ref("x", "0.0", "0", "0"), full}, {3, false}},
        {"nothing", {}, {0, false}},
        {"white incomplete", {empty, full}, {0, true}},
    };
    for (const auto &c : cases) {
        const ReferenceCut cut = referenceCut(c.rows);
        EXPECT_EQ(cut.rows, c.cut.rows) << c.name;
        EXPECT_EQ(cut.drops, c.cut.drops) << c.name;
    }
}

// Sets are saved under quoted table names, listed without their prefix and loaded back; a
// second save replaces every row. Other tables of the database are no sets.
TEST_F(ReferenceSetsTest, SaveListAndLoadRoundTrip)
{
    const QList<ReferenceTexts> rows = {ref("White", "92.0", "0.0", "2.6"),
                                        ref("Cyan", "55,5", "-37", "-50.25")};
    const QStringList names = {"Shop 1", "It's \"odd\"", "x; DROP TABLE COLORLIB"};
    for (const QString &name : names)
        ASSERT_EQ(saveReferenceSet(colorDb, name, rows), QString()) << name.toStdString();
    Table other(&colorDb);
    other.setTableName("CALREF");
    ASSERT_TRUE(other.create(calRefFields())) << "a table named only by the prefix";

    EXPECT_EQ(referenceSetNames(colorDb),
              QStringList({"It's \"odd\"", "Shop 1", "x; DROP TABLE COLORLIB"}));
    EXPECT_TRUE(colorDb.tableExists(TableName::ColorLib));
    for (const QString &name : names) {
        const QList<QStringList> table = stored("CALREF" + name);
        ASSERT_EQ(table.size(), 2) << name.toStdString();
        EXPECT_EQ(table[1][0], "Cyan");
        EXPECT_DOUBLE_EQ(GetReal(table[1][2]), 55.5);
        EXPECT_DOUBLE_EQ(GetReal(table[1][4]), -50.25);
        EXPECT_EQ(table[1][1].toLongLong(), kzr::core::screenColourOfLab(55.5, -37, -50.25));

        const QList<ReferenceTexts> loaded = loadReferenceSet(colorDb, name, 31);
        ASSERT_EQ(loaded.size(), 2);
        EXPECT_EQ(loaded[0][0], "White");
        EXPECT_EQ(loaded[0][1], QString::number(kzr::core::screenColourOfLab(92, 0, 2.6)));
        for (int c = 2; c < 5; ++c)
            EXPECT_DOUBLE_EQ(GetReal(loaded[1][c]), GetReal(rows[1][c])) << c;
    }

    ASSERT_EQ(saveReferenceSet(colorDb, "Shop 1", {ref("Black", "20", "0", "0")}), QString());
    EXPECT_EQ(stored("CALREFShop 1").size(), 1);
    EXPECT_EQ(loadReferenceSet(colorDb, "Shop 1", 31).value(0)[0], "Black");
    EXPECT_EQ(loadReferenceSet(colorDb, "Shop 1", 0).size(), 0) << "at most maxRows";
    EXPECT_TRUE(loadReferenceSet(colorDb, "gone", 31).isEmpty());
    colorDb.disconnect();
    EXPECT_TRUE(loadReferenceSet(colorDb, "Shop 1", 31).isEmpty());
}

// A save that fails, at its start or half-way, leaves the set as it was and says why.
TEST_F(ReferenceSetsTest, FailedSaveLeavesTheOldSet)
{
    ASSERT_EQ(saveReferenceSet(colorDb, "Shop", {ref("Old", "50", "1", "2")}), QString());
    const QList<QStringList> before = stored("CALREFShop");

    Database other;
    other.setFileName(colorPath());
    ASSERT_TRUE(other.connect());
    ASSERT_TRUE(other.transaction()) << "the other user holds the write lock";
    colorDb.disconnect();
    colorDb.setBusyTimeout(100);
    ASSERT_TRUE(colorDb.connect());
    EXPECT_FALSE(saveReferenceSet(colorDb, "Shop", {ref("New", "60", "0", "0")}).isEmpty());
    ASSERT_TRUE(other.rollback());
    EXPECT_EQ(stored("CALREFShop"), before);

    // A table of that name without the L field: its rows are emptied before the first append
    // fails, and come back with the rollback.
    Table odd(&colorDb);
    odd.setTableName("CALREFOdd");
    ASSERT_TRUE(odd.create({{"Name", FieldType::Text, 20}}));
    ASSERT_TRUE(odd.open());
    appendRow(odd, {{"Name", "kept"}});
    odd.close();
    EXPECT_FALSE(saveReferenceSet(colorDb, "Odd", {ref("New", "60", "0", "0")}).isEmpty());
    EXPECT_FALSE(colorDb.inTransaction());
    ASSERT_TRUE(odd.open());
    EXPECT_EQ(column(odd, "Name"), QStringList({"kept"}));
}

} // namespace
