/*
 * Tests how colour library rows become book rows and how book rows are saved back, on the file
 * database of the fixture. The tests cover number formatting by locale, looking up a job's
 * colours, deciding which rows may be saved, trimming proposed names, the overwrite question, and
 * saves that race other connections or threads. The save helper wraps saveBookRow with an
 * overwrite callback that is counted, so tests can check whether a name was asked about.
 */
#include "DataTestSupport.h"
#include "data/ColourLibrary.h"

#include <QLocale>
#include <QSet>
#include <thread>

using namespace kzr::data;
using namespace kzr::device;

namespace {

const QString Name = QStringLiteral("Name");

// A full book row as DOWNLOAD would send it; numbers as a user may have them.
BookRow FilledRow(const QString &name, const QString &display = QStringLiteral("8421504"))
{
    // Decimal texts such as "52,5" and "1.450" are read back as 52.5 and 1.45 by the save test,
    // and the trailing space of "descr " is kept.
    return {display, name,    "52,5",  "-10.25", "30.5", "2.0",   "1.450",
            "0.062", "0.000", "0.100", "0.150",  "01",   "descr "};
}

class ColourLibraryTest : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        colours = openTable(colorDb, TableName::ColorLib);
        jobs = openTable(colorDb, TableName::JobLib);
    }

    // Saves a row answering the overwrite question; counts the questions.
    SaveResult save(Table &table, const QString &name, bool overwrite,
                    const std::function<void()> &whileAsked = {})
    {
        // saveBookRow calls this only when the name already exists, so asked stays 0 for new
        // names.
        return saveBookRow(table, name, FilledRow(name), [&] {
            ++asked;
            if (whileAsked)
                whileAsked();
            return overwrite;
        });
    }

    std::unique_ptr<Table> colours, jobs;
    // Never reset within a test, so later checks count every question so far.
    int asked = 0;
};

TEST_F(ColourLibraryTest, ColourBecomesBookRowInTheUsersNumberFormat)
{
    // The stored RGB of 0 is ignored: the display cell is built from L, a and b.
    appendRow(*colours, {{Name, "RED"},
                         {"L", 92.5},
                         {"a", -1.0 / 3},
                         {"b", 2.6},
                         {"dE", 3.0},
                         {"C", 1.45},
                         {"M", 0.0625},
                         {"Y", 0.0},
                         {"K", 0.1},
                         {"D-Tol", 0.05},
                         {"Descr", "x"},
                         {"RGB", 0}}); // a stored swatch that disagrees is not used
    struct Case
    {
        QLocale::Language language;
        BookRow expected;
    };
    // Numbers keep up to 15 significant digits and drop trailing zeros, so 3.0 becomes "3", and
    // German uses a decimal comma.
    const Case cases[] = {
        {QLocale::English,
         {"", "RED", "92.5", "-0.333333333333333", "2.6", "3", "1.45", "0.0625", "0", "0.1", "0.05",
          "1", "x"}},
        {QLocale::German,
         {"", "RED", "92,5", "-0,333333333333333", "2,6", "3", "1,45", "0,0625", "0", "0,1", "0,05",
          "1", "x"}},
    };
    // The default locale is restored after the loop so that other tests keep their own number
    // format.
    const QLocale previous;
    for (const Case &c : cases) {
        QLocale::setDefault(QLocale(c.language));
        const std::optional<BookRow> row = bookRowOfColour(*colours);
        ASSERT_TRUE(row);
        BookRow expected = c.expected;
        // The display cell is always built from the English texts, whatever the locale.
        expected[ColDisplay] = displayColourCell("92.5", "-0.333333333333333", "2.6");
        EXPECT_EQ(*row, expected) << QLocale().name().toStdString();
    }
    QLocale::setDefault(previous);

    // Once the table is closed there is no current row, so no book row comes back.
    colours->close();
    EXPECT_FALSE(bookRowOfColour(*colours)) << "no current colour, nothing to copy";
}

TEST_F(ColourLibraryTest, JobFillsTheRowsOfItsLibraryColoursOnly)
{
    for (const char *name : {"RED", "GREEN", "BLUE"})
        appendRow(*colours, {{Name, name}, {"L", 50.0}});
    // A row with no name cannot match any job colour.
    appendRow(*colours, {{"L", 99.0}}); // a nameless row
    appendRow(*jobs, {{"JOBID", "J1"},
                      {"COLOR1", "RED"},
                      {"COLOR2", "GREEN"},
                      {"COLOR3", "DELETED"},
                      {"COLOR5", "BLUE"}});

    // One slot per colour field of the job: a name not in the library ("DELETED") and an empty
    // slot both give no row, so eight entries come back from five set fields.
    const auto rows = bookRowsOfJob(*jobs, *colours);
    QStringList names;
    for (const std::optional<BookRow> &row : rows)
        names << (row ? (*row)[ColName] : QStringLiteral("-"));
    EXPECT_EQ(names, QStringList({"RED", "GREEN", "-", "-", "BLUE", "-", "-", "-"}));
    // Looking up the job's colours moves the library's cursor to each colour it finds.
    EXPECT_EQ(colours->field(Name).asString(), "BLUE") << "the last colour found is current";
}

TEST_F(ColourLibraryTest, RowsThatCannotBeSaved)
{
    struct Case
    {
        int row;
        QString display;
        RowProblem problem;
    };
    // Rows 1 to 8 are accepted. A display cell that is empty, "EMPTY", a fraction, text or a
    // number too large is refused, while "0" is a valid colour.
    const Case cases[] = {
        {0, "8421504", RowProblem::HeaderRow}, {-1, "8421504", RowProblem::HeaderRow},
        {9, "8421504", RowProblem::HeaderRow}, {2, "", RowProblem::NoReference},
        {2, "EMPTY", RowProblem::NoReference}, {2, "12.5", RowProblem::BadColour},
        {2, "red", RowProblem::BadColour},     {2, "99999999999", RowProblem::BadColour},
        {1, "8421504", RowProblem::None},      {8, "0", RowProblem::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rowProblem(c.row, FilledRow("RED", c.display)), c.problem)
            << c.row << " " << c.display.toStdString();
}

TEST_F(ColourLibraryTest, ProposedNameDropsTheInstrumentsPadding)
{
    // Only trailing spaces are removed, so " A B " keeps its leading space.
    EXPECT_EQ(proposedName(FilledRow("RED   ")), "RED");
    EXPECT_EQ(proposedName(FilledRow(" A B ")), " A B");
    EXPECT_EQ(proposedName(FilledRow("")), "");
}

TEST_F(ColourLibraryTest, NewNameIsAppendedWithTheRowsValues)
{
    ASSERT_EQ(save(*colours, "RED2", false).outcome, SaveResult::Saved);
    EXPECT_EQ(asked, 0);
    // Read back through a connection of its own.
    Database reader{QStringLiteral("reader"), true};
    reader.setFileName(colorPath());
    ASSERT_TRUE(reader.connect());
    auto stored = openTable(reader, TableName::ColorLib);
    ASSERT_EQ(stored->recordCount(), 1);
    EXPECT_EQ(stored->field(Name).asString(), "RED2");
    EXPECT_EQ(stored->field("Descr").asString(), "descr ");
    // The RGB value comes from the display cell "8421504" of FilledRow.
    const std::pair<const char *, double> numbers[] = {
        {"L", 52.5},  {"a", -10.25}, {"b", 30.5}, {"dE", 2.0},     {"C", 1.45},
        {"M", 0.062}, {"Y", 0.0},    {"K", 0.1},  {"D-Tol", 0.15}, {"RGB", 8421504}};
    for (const auto &[field, value] : numbers)
        EXPECT_DOUBLE_EQ(stored->field(field).asDouble(), value) << field;
    // After saving, the table is back in browsing, ready for the next save.
    EXPECT_EQ(colours->state(), Table::State::Browse);
}

TEST_F(ColourLibraryTest, ExistingNameIsOverwrittenOnlyOnYes)
{
    appendRow(*colours, {{Name, "RED"}, {"L", 10.0}});
    ASSERT_EQ(save(*colours, "RED", false).outcome, SaveResult::Declined);
    EXPECT_EQ(asked, 1);
    // A refresh reads the row again, showing that declining wrote nothing.
    ASSERT_TRUE(colours->refresh());
    EXPECT_EQ(colours->field("L").asDouble(), 10.0) << "No leaves the library unchanged";

    ASSERT_EQ(save(*colours, "RED", true).outcome, SaveResult::Saved);
    EXPECT_EQ(asked, 2);
    // Overwriting replaces the row in place, so there is no second RED.
    EXPECT_EQ(column(*colours, Name), QStringList{"RED"});
    EXPECT_EQ(colours->field("L").asDouble(), 52.5);
}

TEST_F(ColourLibraryTest, NamesAreComparedAsStored)
{
    // The name field keeps 20 characters, so the first save stores "ABCDEFGHIJKLMNOPQRST".
    const QString typed = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"); // 25 characters
    ASSERT_EQ(save(*colours, typed, true).outcome, SaveResult::Saved);
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(save(*colours, typed, true).outcome, SaveResult::Saved);
    // The existence check compares the stored 20 characters, so the typed 25-character name counts
    // as existing.
    EXPECT_EQ(asked, 1) << "the second save finds the stored 20 characters";
    EXPECT_EQ(column(*colours, Name), QStringList{typed.left(20)});
}

// Another workstation changes the file after this one last read it.
TEST_F(ColourLibraryTest, ExistenceIsCheckedInTheFileAtTheMomentOfSaving)
{
    Database other{QStringLiteral("other"), true};
    other.setFileName(colorPath());
    ASSERT_TRUE(other.connect());
    auto theirs = openTable(other, TableName::ColorLib);

    appendRow(*theirs, {{Name, "RED"}, {"L", 10.0}}); // not in my rows yet
    // The colours table never saw RED, yet the question is asked because the check reads the file.
    ASSERT_EQ(save(*colours, "RED", false).outcome, SaveResult::Declined);
    EXPECT_EQ(asked, 1) << "the name that appeared in the file is asked about";

    // Deleted by the other while this one asks: saved all the same, once.
    ASSERT_EQ(save(*colours, "RED", true,
                   [&] {
                       // While the question is open, the other connection deletes RED. The save
                       // still writes exactly one row, with L at 52.5.
                       ASSERT_TRUE(theirs->refresh());
                       ASSERT_TRUE(theirs->locate(Name, "RED"));
                       ASSERT_TRUE(theirs->remove());
                   })
                  .outcome,
              SaveResult::Saved);
    ASSERT_TRUE(theirs->refresh());
    EXPECT_EQ(column(*theirs, Name), QStringList{"RED"});
    EXPECT_EQ(theirs->field("L").asDouble(), 52.5);

    // Locked by the other: nothing is written, the table browses on.
    other.disconnect();
    // Both connections are dropped, given a 50 ms busy timeout and reconnected, and colours is
    // reopened on the new connection.
    other.setBusyTimeout(50);
    colorDb.disconnect();
    colorDb.setBusyTimeout(50);
    ASSERT_TRUE(colorDb.connect() && other.connect());
    colours = openTable(colorDb, TableName::ColorLib);
    // The other connection's open transaction holds the file, so the save fails with a message
    // instead of waiting.
    ASSERT_TRUE(other.transaction());
    const SaveResult locked = save(*colours, "GREEN", true);
    EXPECT_EQ(locked.outcome, SaveResult::Failed);
    EXPECT_FALSE(locked.message.isEmpty());
    EXPECT_EQ(colours->state(), Table::State::Browse);
    // After the rollback only RED is there: GREEN was never written.
    ASSERT_TRUE(other.rollback());
    ASSERT_TRUE(colours->refresh());
    EXPECT_EQ(column(*colours, Name), QStringList{"RED"});

    colours->close();
    // Saving on a closed table fails with a message.
    const SaveResult closed = save(*colours, "GREEN", true);
    EXPECT_EQ(closed.outcome, SaveResult::Failed);
    EXPECT_FALSE(closed.message.isEmpty());
}

// Three workstations saving the same new names at once never make a name twice.
TEST_F(ColourLibraryTest, WorkstationsSavingOneNameMakeOneRow)
{
    // 3 stations save the same 150 names. Each save answers yes to overwriting, so all 450 report
    // Saved, yet the table must end with 150 distinct rows.
    constexpr int Stations = 3, Batches = 5, Names = 30;
    std::atomic<int> saved{0};
    std::vector<std::thread> stations;
    for (int s = 0; s < Stations; ++s) {
        stations.emplace_back([&] {
            Database db{QStringLiteral("ZRCOLORDB"), true};
            db.setFileName(colorPath());
            // A long busy timeout makes the stations wait for each other's locks rather than fail.
            db.setBusyTimeout(20000);
            Table table(&db);
            table.setTableName(TableName::ColorLib);
            // A station that cannot connect returns without saving, which then shows as a short
            // count in the check of saved.
            if (!db.connect() || !table.open())
                return;
            for (int batch = 0; batch < Batches; ++batch)
                for (int n = 0; n < Names; ++n) {
                    const QString name = QStringLiteral("B%1SHARED%2").arg(batch).arg(n);
                    if (saveBookRow(table, name, FilledRow(name), [] { return true; }).outcome ==
                        SaveResult::Saved)
                        ++saved;
                }
        });
    }
    for (std::thread &station : stations)
        station.join();
    EXPECT_EQ(saved, Stations * Batches * Names);
    ASSERT_TRUE(colours->refresh());
    const QStringList names = column(*colours, Name);
    EXPECT_EQ(names.size(), Batches * Names);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), Batches * Names);
}

} // namespace
