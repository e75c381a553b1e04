/*
 * Tests copying colours between colour tables and the table behaviour that copying relies on. A
 * read-only database refuses every change. Copies skip names already present in their stored,
 * truncated form and match fields by name. A failed row rolls back the whole copy inside a
 * transaction. Batches hold back model signals until the outermost end, and a before-post hook
 * recomputes RGB from L, a, b. The parameterised suites run bulk appends of thousands of rows on
 * both engines and check order, keys and error reporting.
 */
#include "DataTestSupport.h"
#include "core/mymath.h"
#include "data/ColourCopy.h"
#include "data/TableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace kzr::data;

namespace {

const QString Name = QStringLiteral("Name");

// A colour table "STRICT" in the table's database that refuses a row without L.
void openStrictTable(Table &strict)
{
    strict.setTableName("STRICT");
    QList<FieldDef> fields = colorLibFields();
    // With L required, posting a row that lacks L is refused by the database.
    fields[1].required = true; // L
    ASSERT_TRUE(strict.create(fields));
    ASSERT_TRUE(strict.open());
}

// A second colour database beside the working one (DataTest's colour database).
class ColourCopy : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        QString error;
        // The second database is created as a file in the test's directory, then opened for
        // writing. The working library is opened on DataTest's colour database.
        ASSERT_TRUE(createColorDatabase(secondPath(), &error)) << error.toStdString();
        second.setFileName(secondPath());
        ASSERT_TRUE(second.connect());
        sourceWriter = openTable(second, TableName::ColorLib);
        library = openTable(colorDb, TableName::ColorLib);
    }

    QString secondPath() const { return dir.filePath(QStringLiteral("SECOND.abs")); }

    // Reopens the second database read-only, as the library window does.
    void reopenReadOnly()
    {
        second.disconnect();
        second.setReadOnly(true);
        ASSERT_TRUE(second.connect()) << second.lastError().toStdString();
        source = openTable(second, TableName::ColorLib);
    }

    Database second{QStringLiteral("ZRDBA"), false};
    std::unique_ptr<Table> sourceWriter, source, library;
};

TEST_F(ColourCopy, ReadOnlyDatabaseRefusesEveryChangeAndLeavesItsFileAsItWas)
{
    appendRow(*sourceWriter, {{Name, "Red"}, {"L", 50.0}});
    reopenReadOnly();
    // The file's bytes are taken before any attempt and compared after disconnecting, so any write
    // during the attempts would show.
    const QByteArray before = fileBytes(secondPath());
    ASSERT_FALSE(before.isEmpty());

    Table other(&second);
    other.setTableName("NEWTABLE");
    const struct
    {
        const char *what;
        std::function<bool()> change;
    } changes[] = {
        {"append", [&] { return source->append(); }},
        {"edit", [&] { return source->edit(); }},
        {"delete", [&] { return source->remove(); }},
        {"empty", [&] { return source->emptyTable(); }},
        {"copy", [&] { return source->copyTo("COPY"); }},
        {"create", [&] { return other.create(colorLibFields()); }},
        {"transaction", [&] { return second.transaction(); }},
    };
    for (const auto &c : changes) {
        // Each attempt must fail and leave the table browsing, with no append or edit left
        // half-begun.
        EXPECT_FALSE(c.change()) << c.what;
        EXPECT_EQ(source->state(), Table::State::Browse) << c.what;
    }
    EXPECT_TRUE(source->lastError().contains("read-only")) << source->lastError().toStdString();
    // The single row written before the reopen is still there.
    EXPECT_EQ(source->recordCount(), 1);
    second.disconnect();
    EXPECT_EQ(fileBytes(secondPath()), before);
}

TEST_F(ColourCopy, CopyingTwiceSkipsNamesAlreadyThereAsTheyWillBeStored)
{
    // The library already holds this name cut to 20 characters, so copying it must count as a
    // duplicate.
    const QString longName = QStringLiteral("Pantone Reflex Blue C 2X"); // 24 characters
    appendRow(*library, {{Name, "Red"}, {"L", 1.0}});
    appendRow(*library, {{Name, longName.left(20)}});
    appendRow(*sourceWriter, {{Name, "Red"}, {"L", 50.0}});
    appendRow(*sourceWriter, {{Name, "Cyan"},
                              {"Descr", "process"},
                              {"L", 55.0},
                              {"a", -37.0},
                              {"b", -50.0},
                              {"dE", 2.5},
                              {"C", 1.45},
                              {"M", 0.1},
                              {"Y", 0.05},
                              {"K", 0.2},
                              {"D-Tol", 0.07},
                              {"RGB", 12345}});
    appendRow(*sourceWriter, {{Name, longName}});
    appendRow(*sourceWriter, {{Name, "Cyan"}, {"L", 1.0}}); // the same name twice in the source
    reopenReadOnly();

    // First copy: Red exists and is skipped, Cyan is copied, the long name matches its
    // 20-character form and is skipped, and the second Cyan is skipped. That gives 1 copied and 3
    // skipped; a repeat skips all 4.
    const CopyOutcome first = copyAllColours(*source, *library);
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    EXPECT_EQ(first.copied, 1);
    EXPECT_EQ(first.skipped, 3);
    const CopyOutcome again = copyAllColours(*source, *library);
    EXPECT_EQ(again.copied, 0);
    EXPECT_EQ(again.skipped, 4);

    ASSERT_TRUE(library->refresh());
    EXPECT_EQ(column(*library, Name), (QStringList{"Red", longName.left(20), "Cyan"}));
    EXPECT_EQ(column(*library, "L").first(), "1") << "an existing colour is left as it was";
    ASSERT_TRUE(library->locate(Name, "Cyan"));
    EXPECT_EQ(library->field("Descr").asString(), "process");
    EXPECT_DOUBLE_EQ(library->field("C").asDouble(), 1.45);
    EXPECT_DOUBLE_EQ(library->field("D-Tol").asDouble(), 0.07);
    // No before-post hook is set on the library here, so the source's RGB value arrives unchanged.
    EXPECT_EQ(library->field("RGB").asInteger(), 12345) << "without a hook the RGB is copied";
}

TEST_F(ColourCopy, FieldsAreMatchedByName)
{
    // A colour table whose fields are in another order, one of them missing, one extra.
    Table odd(&second);
    odd.setTableName("ODD");
    // "NAME" in upper case still matches the library's Name field. Extra has no counterpart and a
    // is absent, so a stays null.
    ASSERT_TRUE(odd.create({{"Extra", FieldType::Text, 10},
                            {"b", FieldType::Double},
                            {"NAME", FieldType::Text, 20},
                            {"L", FieldType::Double}}));
    ASSERT_TRUE(odd.open());
    appendRow(odd, {{"Extra", "x"}, {"b", -3.5}, {"NAME", "Odd"}, {"L", 70.0}});
    // Only the row at index 0 is copied.
    const CopyOutcome outcome = copyColours(odd, *library, {0});
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    ASSERT_TRUE(library->locate(Name, "Odd"));
    EXPECT_DOUBLE_EQ(library->field("L").asDouble(), 70.0);
    EXPECT_DOUBLE_EQ(library->field("b").asDouble(), -3.5);
    EXPECT_TRUE(library->field("a").isNull());
}

// A row that cannot be stored undoes the whole copy.
TEST_F(ColourCopy, FailureRollsBackEveryRow)
{
    Table strict(&colorDb);
    openStrictTable(strict);
    // An ASSERT inside the helper only leaves the helper, so its failure has to be checked here.
    ASSERT_FALSE(HasFatalFailure());
    appendRow(*sourceWriter, {{Name, "One"}, {"L", 50.0}});
    appendRow(*sourceWriter, {{Name, "NoL"}});
    QSignalSpy reloaded(&strict, &Table::reloaded);
    // "One" is stored first and "NoL" is then refused for lacking L. Rolling back leaves no rows
    // and no open transaction.
    const CopyOutcome outcome = copyAllColours(*sourceWriter, strict);
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.copied, 0);
    EXPECT_EQ(strict.recordCount(), 0);
    EXPECT_EQ(strict.state(), Table::State::Browse);
    EXPECT_FALSE(colorDb.inTransaction());
    // Reading the table again from the database shows the rollback reached storage as well as
    // memory.
    ASSERT_TRUE(strict.refresh());
    EXPECT_EQ(strict.recordCount(), 0) << "nothing half-written in the file";
}

// Inside a batch the table is silent; its models reset once at the end and then agree with it.
TEST_F(ColourCopy, BatchMakesModelsFollowOnceAtTheEnd)
{
    appendRow(*library, {{Name, "Red"}});
    TableModel model(library.get(), {"Name", "L"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy current(library.get(), &Table::currentChanged);

    library->beginBatch();
    // Only the outermost endBatch ends the batch, so the inner one must not reset the model.
    library->beginBatch(); // batches nest
    for (int i = 0; i < 50; ++i)
        appendRow(*library, {{Name, QStringLiteral("C%1").arg(i)}, {"L", double(i)}});
    library->endBatch();
    EXPECT_EQ(resets.count(), 0);
    library->endBatch();

    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(current.count(), 1);
    // 51 rows: Red plus the 50 appended in the batch.
    EXPECT_EQ(model.rowCount(), 51);
    EXPECT_EQ(model.index(50, 0).data().toString(), "C49");
    // The numeric L column is right-aligned, while the text column gives no alignment at all.
    EXPECT_EQ(model.index(50, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter)
        << "numbers line up";
    EXPECT_FALSE(model.index(50, 0).data(Qt::TextAlignmentRole).isValid());
}

// The RGB hook follows L, a, b on Post and on a post by a cursor move; find() leaves the cursor.
TEST_F(ColourCopy, RgbFollowsLabHoweverTheRowIsPosted)
{
    library->setBeforePost(setRgbFromLab);
    // The RGB given here is overwritten by the hook from L, a, b. The row without Lab keeps its
    // 77.
    appendRow(*library, {{Name, "Red"}, {"L", 50.0}, {"a", 60.0}, {"b", 40.0}, {"RGB", 1}});
    appendRow(*library, {{Name, "Grey"}, {"L", 50.0}, {"a", 0.0}, {"b", 0.0}});
    appendRow(*library, {{Name, "NoLab"}, {"RGB", 77}});
    EXPECT_EQ(library->find(Name, "Red"), 0);
    // After the three appends the cursor is on the last row, index 2.
    EXPECT_EQ(library->recNo(), 2) << "find does not move the cursor";
    EXPECT_EQ(library->find(Name, "Blue"), -1);

    ASSERT_TRUE(library->setRecNo(1));
    ASSERT_TRUE(library->edit());
    ASSERT_TRUE(library->field("L").setValue(80.0));
    // Moving to the first row posts the pending edit, so the hook runs without an explicit post.
    ASSERT_TRUE(library->first()); // leaving the row posts it

    ASSERT_TRUE(library->refresh());
    const QStringList rgb = column(*library, "RGB");
    EXPECT_EQ(rgb, (QStringList{QString::number(kzr::core::screenColourOfLab(50, 60, 40)),
                                QString::number(kzr::core::screenColourOfLab(80, 0, 0)), "77"}));
}

// Appends of many colours in one copy, on both engines.
class BulkAppend : public EngineTest
{};

// A row the database refuses, or one that cannot be filled, undoes every row of the copy and
// leaves nothing queued for the next one; the database's refusal reaches the error handler
// with its code and the engine's message.
struct FailedAppendCase
{
    const char *name;
    // When true the database refuses the last row for lacking L; when false the fill function
    // refuses to put text into L.
    bool byDatabase; // else fill refuses a row
};

class FailedAppend : public EngineCaseTest<FailedAppendCase>
{};

TEST_P(FailedAppend, UndoesEveryRowAndReportsWhy)
{
    Table strict(&colorDb);
    openStrictTable(strict);
    ASSERT_FALSE(HasFatalFailure());
    appendRow(strict, {{Name, "Kept"}, {"L", 1.0}});
    QList<std::tuple<Table::Operation, int, QString>> reported;
    // Records every failure the table reports and answers Fail, so the operation is not retried.
    strict.setErrorHandler([&](Table &, Table::Operation operation, int code, const QString &text) {
        reported.append({operation, code, text});
        return Table::ErrorAction::Fail;
    });

    const int count = 2501; // a copy of thousands of rows
    // The fill for the last row either leaves L unset (the `last ||` skips it) or tries to store
    // text in L, depending on the case.
    const CopyOutcome failed = appendNewColours(
        strict, count, [](int i) { return QVariant(QStringLiteral("C%1").arg(i)); },
        [&](Table &row, int i) {
            const bool last = i == count - 1;
            if (last && !testCase().byDatabase)
                return row.field("L").setValue("not a number");
            return row.field(Name).setValue(QStringLiteral("C%1").arg(i)) &&
                   (last || row.field("L").setValue(double(i)));
        });
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.copied, 0);
    EXPECT_EQ(failed.skipped, 0);
    if (testCase().byDatabase) {
        // The database's refusal reaches the handler once, as a Post with a constraint code. Its
        // text becomes the copy's error.
        ASSERT_EQ(reported.size(), 1);
        EXPECT_EQ(std::get<0>(reported[0]), Table::Operation::Post);
        EXPECT_EQ(std::get<1>(reported[0]), EngineError::ConstraintFailed);
        EXPECT_FALSE(std::get<2>(reported[0]).isEmpty());
        EXPECT_EQ(failed.error, std::get<2>(reported[0])) << "the engine's own message";
    } else {
        // A fill that refuses a value never reaches the database, so the handler is not called,
        // but the copy still reports an error.
        EXPECT_TRUE(reported.isEmpty());
        EXPECT_FALSE(failed.error.isEmpty());
    }
    EXPECT_EQ(strict.state(), Table::State::Browse);
    EXPECT_FALSE(colorDb.inTransaction());
    EXPECT_EQ(column(strict, Name), QStringList{"Kept"});
    ASSERT_TRUE(strict.refresh());
    EXPECT_EQ(column(strict, Name), QStringList{"Kept"}) << "nothing half-written";

    // Nothing of the failed copy is left to be written by the next one.
    const CopyOutcome next = appendNewColours(
        strict, 1, [](int) { return QVariant("Next"); },
        [](Table &row, int) {
            return row.field(Name).setValue("Next") && row.field("L").setValue(2.0);
        });
    ASSERT_TRUE(next.ok()) << next.error.toStdString();
    ASSERT_TRUE(strict.refresh());
    EXPECT_EQ(column(strict, Name), (QStringList{"Kept", "Next"}));
}

// Every failure case runs on both engines.
INSTANTIATE_TEST_SUITE_P(Data, FailedAppend,
                         ::testing::Combine(BothEngines,
                                            ::testing::Values(FailedAppendCase{"Database", true},
                                                              FailedAppendCase{"Fill", false})),
                         engineCaseName<FailedAppendCase>);

// Colours appended together keep their order and each its own row: the rows in memory are the
// stored ones, editable at once, and the cursor is on the last new colour.
TEST_P(BulkAppend, RowsKeepTheirOrderAndKeys)
{
    // C1 already exists, so C1 is skipped and 2599 colours are copied.
    auto library = colors({"C1", "Red"});
    library->setBeforePost(setRgbFromLab);
    const int count = 2600; // a copy of thousands of rows
    const CopyOutcome outcome = appendNewColours(
        *library, count, [](int i) { return QVariant(QStringLiteral("C%1").arg(i)); },
        [](Table &row, int i) {
            return row.field(Name).setValue(QStringLiteral("C%1").arg(i)) &&
                   row.field("L").setValue(double(i)) && row.field("a").setValue(0.0) &&
                   row.field("b").setValue(0.0);
        });
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.copied, count - 1);
    EXPECT_EQ(outcome.skipped, 1);
    // Two existing rows plus 2599 new ones put the last new colour at index 2600, which equals
    // count.
    EXPECT_EQ(library->recNo(), count);
    EXPECT_EQ(library->field(Name).asString(), QStringLiteral("C%1").arg(count - 1));
    EXPECT_EQ(library->field("RGB").asInteger(), kzr::core::screenColourOfLab(count - 1, 0, 0))
        << "the before-post hook ran";

    QStringList expected{"C1", "Red", "C0"};
    for (int i = 2; i < count; ++i)
        expected << QStringLiteral("C%1").arg(i);
    EXPECT_EQ(column(*library, Name), expected);
    // Editing the first, a middle and the last new row and posting each must touch the same rows
    // in storage. The values read after refresh show this.
    for (const int row : {2, 2502, count}) {
        ASSERT_TRUE(library->setRecNo(row));
        ASSERT_TRUE(library->edit());
        ASSERT_TRUE(library->field("Descr").setValue(QStringLiteral("row %1").arg(row)));
        ASSERT_TRUE(library->post()) << library->lastError().toStdString();
    }
    ASSERT_TRUE(library->refresh());
    EXPECT_EQ(column(*library, Name), expected);
    for (const int row : {2, 2502, count})
        EXPECT_EQ(library->text(row, library->fieldIndex("Descr")),
                  QStringLiteral("row %1").arg(row));
}

INSTANTIATE_TEST_SUITE_P(Data, BulkAppend, BothEngines, engineTestName);

} // namespace
