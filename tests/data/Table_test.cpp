/*
 * Exercises Table on both engines: cursor moves, locate, field conversions and limits, queued
 * writes, edit and cancel, indexes, filters, copies and table names. Each test builds its rows
 * with the support helpers and checks them through the open cursor, column(), or readRows() on a
 * closed table. readColumn() and walk() are the two local readers; walk() depends on how eof and
 * bof are set by first, next, last and prior.
 */
#include "DataTestSupport.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <limits>

namespace {

const QString Name = QStringLiteral("Name");

// The cursor, locate, filters, copies and refusals of the engine, on a file and on a server.
class DataTable : public EngineTest
{};

// A field of every row as readRows() passes them; a failed read fails the test.
QStringList readColumn(Table &table, const QString &field)
{
    // readRows calls the first callback with the field list and then the second once per row. If
    // the field is not found, index stays -1 and value(-1) yields a null variant, so every entry
    // comes back empty.
    QStringList values;
    int index = -1;
    EXPECT_TRUE(table.readRows(
        [&](const QList<FieldDef> &fields) {
            for (int i = 0; i < fields.size(); ++i)
                if (fields[i].name.compare(field, Qt::CaseInsensitive) == 0)
                    index = i;
        },
        [&](QVariantList &stored) {
            values << stored.value(index).toString();
            return true;
        }))
        << table.lastError().toStdString();
    return values;
}

// The names met walking forward with next() until eof, and backward with prior() until bof.
std::pair<QStringList, QStringList> walk(Table &table)
{
    // Forward, the loop collects each row before next() and stops once next() has been called on
    // the last row. Backward, it mirrors that with prior() and bof.
    QStringList forward, backward;
    table.first();
    while (!table.eof()) {
        forward << table.field(Name).asString();
        table.next();
    }
    table.last();
    while (!table.bof()) {
        backward << table.field(Name).asString();
        table.prior();
    }
    return {forward, backward};
}

TEST_P(DataTable, CursorOnAnEmptyTable)
{
    // On an empty table both bof and eof are true, and recNo is -1.
    auto table = colors({});
    EXPECT_EQ(table->recordCount(), 0);
    EXPECT_EQ(table->recNo(), -1);
    EXPECT_TRUE(table->bof());
    EXPECT_TRUE(table->eof());
    // Each move is called through a member-function pointer; every move reports success yet leaves
    // the cursor at -1.
    for (bool (Table::*move)() : {&Table::first, &Table::next, &Table::prior, &Table::last}) {
        EXPECT_TRUE((table.get()->*move)());
        EXPECT_TRUE(table->bof() && table->eof());
        EXPECT_EQ(table->recNo(), -1);
    }
    EXPECT_TRUE(table->field(Name).isNull());
    EXPECT_FALSE(table->setRecNo(0));
    EXPECT_EQ(walk(*table), (std::pair<QStringList, QStringList>{}));
}

TEST_P(DataTable, CursorWalksRowsInInsertionOrder)
{
    auto table = colors({"Red", "Green", "Blue"});
    EXPECT_EQ(walk(*table), (std::pair<QStringList, QStringList>{{"Red", "Green", "Blue"},
                                                                 {"Blue", "Green", "Red"}}));
    table->last();
    EXPECT_EQ(table->recNo(), 2);
    // last() raises eof at once. Reaching the last row with next() does not, which is why walk()
    // still collects Blue.
    EXPECT_TRUE(table->eof());
    table->next();
    EXPECT_EQ(table->recNo(), 2); // stays on the last row
    ASSERT_TRUE(table->setRecNo(1));
    EXPECT_FALSE(table->bof() || table->eof());
    EXPECT_EQ(table->field(Name).asString(), "Green");
    // Row 3 is past the end, so it is refused and the cursor stays on row 1.
    EXPECT_FALSE(table->setRecNo(3));
    EXPECT_EQ(table->recNo(), 1);

    // A reopened table starts on its first row, in the same order.
    table->close();
    // Closing drops the cursor to -1, and reopening puts it on row 0.
    EXPECT_EQ(table->recNo(), -1);
    ASSERT_TRUE(table->open());
    EXPECT_EQ(table->recNo(), 0);
    EXPECT_EQ(column(*table, Name), (QStringList{"Red", "Green", "Blue"}));
}

TEST_P(DataTable, DeletingMovesToTheNextRowAndEmptiesToEof)
{
    auto table = colors({"Red", "Green", "Blue"});
    ASSERT_TRUE(table->setRecNo(1));
    // Removing Green moves the cursor to the row that followed it, Blue.
    ASSERT_TRUE(table->remove());
    EXPECT_EQ(table->field(Name).asString(), "Blue");
    // Blue was the last row, so the cursor falls back to Red, now the only row left.
    ASSERT_TRUE(table->remove());
    EXPECT_EQ(table->field(Name).asString(), "Red");
    table->first();
    while (!table->eof())
        ASSERT_TRUE(table->remove());
    EXPECT_EQ(table->recordCount(), 0);
    // After refresh() the storage is re-read, confirming that the removals were written and not
    // only dropped from the view.
    ASSERT_TRUE(table->refresh());
    EXPECT_EQ(table->recordCount(), 0);
}

struct LocateCase
{
    const char *value;
    // A negative row means locate must fail and leave the cursor where it was.
    int row; // -1: not found
};

// GoogleTest prints the case's value in failure messages through this overload.
void PrintTo(const LocateCase &c, std::ostream *os)
{
    *os << '"' << c.value << '"';
}

class Locate : public EngineCaseTest<LocateCase>
{};

TEST_P(Locate, FindsTheFirstRowWithExactlyTheValue)
{
    // The cursor starts on row 2 so that both a move and a failed search can be seen. Note that
    // "Red" occurs at rows 0 and 3.
    auto table = colors({"Red", "red", "Red 2", "Red"});
    ASSERT_TRUE(table->setRecNo(2));
    const LocateCase &c = testCase();
    // The field is named "NAME", so the field name matches without regard to case, while the value
    // must match exactly. For example, "Red" finds row 0 and not row 3, "RED" fails on case, and
    // "Re" and "Red " fail because neither a prefix nor trailing blanks are accepted.
    EXPECT_EQ(table->locate(QStringLiteral("NAME"), QString::fromUtf8(c.value)), c.row >= 0);
    EXPECT_EQ(table->recNo(), c.row >= 0 ? c.row : 2);
}

// Combine runs each of the seven cases on both engines, 14 runs in all.
INSTANTIATE_TEST_SUITE_P(
    Data, Locate,
    ::testing::Combine(BothEngines, ::testing::Values(LocateCase{"Red", 0}, LocateCase{"red", 1},
                                                      LocateCase{"Red 2", 2}, LocateCase{"RED", -1},
                                                      LocateCase{"Re", -1}, LocateCase{"Red ", -1},
                                                      LocateCase{"Blue", -1})));

TEST_P(DataTable, LocateComparesNumbersAsNumbers)
{
    auto table = openTable(colorDb, TableName::ColorLib);
    appendRow(*table, {{Name, "A"}, {"L", 50.5}, {"RGB", 255}});
    appendRow(*table, {{Name, "B"}, {"L", 50.25}, {"RGB", 65280}});
    // The field is spelled "l" in lower case. 50.25 is compared as a number, so it finds row 1 and
    // not the 50.5 row.
    EXPECT_TRUE(table->locate("l", 50.25));
    EXPECT_EQ(table->recNo(), 1);
    EXPECT_TRUE(table->locate("RGB", 255));
    EXPECT_EQ(table->recNo(), 0);
    // An unknown field makes locate fail rather than raise an error.
    EXPECT_FALSE(table->locate("Nope", 1));
}

// "Locate, and append when missing" must find the row it appended before, even for a name longer
// than the field: the comparison uses the value as it is stored.
TEST_P(DataTable, LocateComparesTheValueAsItWillBeStored)
{
    auto table = colors({"Red"});
    // The name "Process Blue Reflex 23" has 22 characters; padding to 23 adds one 'x'. The field
    // keeps only the first 20, so locate must cut the search value to 20 as well, or the second
    // pass would append a duplicate.
    const QString longName = QString("Process Blue Reflex 23").leftJustified(23, u'x');
    for (int i = 0; i < 2; ++i)
        if (!table->locate(Name, longName))
            appendRow(*table, {{Name, longName}, {"L", 30.0}});
    EXPECT_EQ(table->recordCount(), 2);
    ASSERT_TRUE(table->first());
    EXPECT_TRUE(table->locate(Name, longName));
    EXPECT_EQ(table->recNo(), 1);
    EXPECT_EQ(table->field(Name).asString(), longName.left(20));
}

// An out-of-range number typed into the screen colour is refused; the field keeps its value.
TEST_P(DataTable, IntegerOutsideItsFieldIsRefused)
{
    auto table = openTable(colorDb, TableName::ColorLib);
    appendRow(*table, {{Name, "Red"}, {"RGB", 255}});
    ASSERT_TRUE(table->edit());
    // "9223372036854775808" is one more than the largest qint64, and "4294967296" is two to the
    // 32nd. The screen-colour field refuses both, along with the two exponent forms.
    for (const char *text : {"1e19", "5e30", "9223372036854775808", "4294967296"}) {
        EXPECT_FALSE(table->field("RGB").setValue(text)) << text;
        EXPECT_TRUE(table->lastError().contains("does not fit")) << text;
    }
    // The refused values never reached the row, so posting keeps 255.
    ASSERT_TRUE(table->post());
    EXPECT_EQ(table->field("RGB").asInteger(), 255);

    Table calRef(&colorDb);
    calRef.setTableName("CALREF Shop");
    ASSERT_TRUE(calRef.create(calRefFields()));
    ASSERT_TRUE(calRef.open());
    ASSERT_TRUE(calRef.append());
    // The CALREF table's rgb field takes the full qint64 range, so its maximum is accepted while
    // "1e19" is still refused.
    EXPECT_FALSE(calRef.field("rgb").setValue("1e19"));
    EXPECT_TRUE(calRef.field("rgb").setValue("9223372036854775807"));
    ASSERT_TRUE(calRef.post());
    EXPECT_EQ(calRef.field("rgb").asInteger(), std::numeric_limits<qint64>::max());
}

TEST_P(DataTable, FieldsAreFoundWithoutRegardToCase)
{
    auto table = colors({"Red"});
    EXPECT_EQ(table->field("nAmE").asString(), "Red");
    // The lookup ignores case, but name() returns the stored spelling.
    EXPECT_EQ(table->field("d-tol").name(), "D-Tol");
    // rgb is index 11, the last of the table's 12 fields.
    EXPECT_EQ(table->fieldIndex("rgb"), 11);
    EXPECT_FALSE(table->field("Colour").isValid());
    // An unknown field gives an invalid field, and writing to it fails.
    EXPECT_FALSE(table->field("Colour").setValue(1));
}

TEST_P(DataTable, ValuesKeepTheirTypesAndTextIsCutToTheFieldSize)
{
    auto table = openTable(dataDb, TableName::DataTab);
    const QDateTime when(QDate(2024, 5, 3), QTime(14, 5, 6, 789));
    appendRow(*table, {{"RGB", "0080FF"},
                       {"L", 52.125},
                       {"a", "-3.5"}, // text from a file
                       {"REF", "A0-too-long"},
                       {"DATETIME", when},
                       {"INFO", QString(300, QLatin1Char('x'))}});
    // Closing and reopening makes the checks below read stored values rather than the row still
    // held in memory.
    table->close();
    ASSERT_TRUE(table->open());
    EXPECT_EQ(table->field("RGB").asString(), "0080FF");
    EXPECT_EQ(table->field("L").asDouble(), 52.125);
    // The text "-3.5" was converted and stored as a double, and it comes back as one.
    EXPECT_EQ(table->field("a").asDouble(), -3.5);
    EXPECT_TRUE(table->field("b").isNull());
    // REF holds four characters, so "A0-too-long" is cut to "A0-t"; the milliseconds of the
    // date-time survive.
    EXPECT_EQ(table->field("REF").asString(), "A0-t");
    EXPECT_EQ(table->field("DATETIME").asDateTime(), when);
    EXPECT_EQ(table->field("INFO").asString().size(), 255);

    auto jobs = openTable(colorDb, TableName::JobLib);
    appendRow(*jobs, {{"JOBID", "J1"}, {"LOCK", true}, {"COLOR1", QString(25, QLatin1Char('c'))}});
    EXPECT_TRUE(jobs->field("LOCK").asBool());
    EXPECT_EQ(jobs->field("LOCK").value().typeId(), QMetaType::Bool);
    EXPECT_EQ(jobs->field("COLOR1").asString().size(), 20);
    // The table is in Browse state after appendRow, so writing a field is refused until edit() is
    // called.
    EXPECT_FALSE(jobs->field("COLOR2").setValue("x")); // not in edit mode
    ASSERT_TRUE(jobs->edit());
    // "perhaps" is not read as a boolean, so the write is refused.
    EXPECT_FALSE(jobs->field("LOCK").setValue("perhaps"));
    EXPECT_TRUE(jobs->field("COLOR1").setValue("")); // empty text empties the field
    ASSERT_TRUE(jobs->post());
    EXPECT_TRUE(jobs->field("COLOR1").isNull());
}

TEST_P(DataTable, NumberTextHasNoGroupSeparatorsInAnyLocale)
{
    const QLocale before;
    auto table = openTable(colorDb, TableName::ColorLib);
    const struct
    {
        QLocale::Language language;
        const char *text;
        double value;
    } cases[] = {
        {QLocale::German, "1.450", 1.45},  {QLocale::German, "0,062", 0.062},
        {QLocale::English, "1,450", 1.45}, {QLocale::English, "1.450", 1.45},
        {QLocale::German, "-3", -3.0},     {QLocale::English, "1e2", 100.0},
    };
    // Whatever the locale, a comma or a point is read as the decimal separator and never as a
    // group separator. So German "1.450" gives 1.45, not 1450, and English "1,450" gives 1.45 as
    // well.
    for (const auto &c : cases) {
        QLocale::setDefault(QLocale(c.language));
        appendRow(*table, {{"Name", "x"}, {"C", c.text}, {"RGB", "1.000"}});
        EXPECT_DOUBLE_EQ(table->field("C").asDouble(), c.value) << c.text;
        // The integer field reads "1.000" with the same rule, yielding 1.
        EXPECT_EQ(table->field("RGB").asInteger(), 1) << "an integer field reads 1.000 as 1";
    }
    QLocale::setDefault(before);
}

TEST_P(DataTable, AppendingInNaturalOrderDoesNotReload)
{
    auto table = colors({"Red"});
    QSignalSpy reloaded(table.get(), &Table::reloaded);
    QSignalSpy inserted(table.get(), &Table::rowInserted);
    QSignalSpy changed(table.get(), &Table::rowChanged);
    appendRow(*table, {{Name, "Green"}});
    EXPECT_EQ(reloaded.count(), 0);
    EXPECT_EQ(inserted.count(), 1);
    // Green lands at row 1 with a single rowInserted signal and no reload. After the post, the
    // cursor stays on Green in Browse state.
    EXPECT_EQ(inserted.at(0).at(0).toInt(), 1);
    EXPECT_EQ(changed.last().at(0).toInt(), 1);
    EXPECT_EQ(table->recNo(), 1);
    EXPECT_EQ(table->state(), Table::State::Browse);
    ASSERT_TRUE(table->refresh());
    EXPECT_EQ(column(*table, Name), (QStringList{"Red", "Green"}));
}

// Rows written together keep every value exactly, whatever its characters: in memory, reopened
// and read back by plain SQL.
TEST_P(DataTable, QueuedRowsKeepEveryValueExactly)
{
    Table table(&colorDb);
    table.setTableName("AWKWARD");
    // One field of each of the six types, so every conversion is written and read back.
    ASSERT_TRUE(table.create({{"T", FieldType::Text, 40},
                              {"I", FieldType::Integer},
                              {"N", FieldType::LargeInt},
                              {"D", FieldType::Double},
                              {"B", FieldType::Boolean},
                              {"W", FieldType::DateTime}}));
    ASSERT_TRUE(table.open());
    // The texts are built from quotes, backslashes, braces, commas, NULL spellings, blanks,
    // control characters, wide characters and SQL syntax. All of them must be stored as plain
    // text.
    const QStringList texts{"it's",
                            "say \"hi\"",
                            "back\\slash",
                            "\\\"",
                            "\\",
                            "\"",
                            "{braces}",
                            "}",
                            "{\"a\",NULL}",
                            "a,b",
                            "NULL",
                            "null",
                            "  blanks  ",
                            " ",
                            "tab\tnew\nline",
                            "Gr\u00fcn \u0394E \u8272 \U0001F3A8",
                            "\\N",
                            "'); DROP TABLE \"AWKWARD\"; --",
                            "",
                            QString()};
    using Limits = std::numeric_limits<qint32>;
    using LargeLimits = std::numeric_limits<qint64>;
    const QVariantList integers{Limits::min(), Limits::max(), 0, -1, QVariant()};
    const QVariantList large{LargeLimits::min(), LargeLimits::max(), qint64(0), QVariant()};
    const QVariantList reals{0.1,
                             1.0 / 3,
                             -2.5e-300,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             QVariant()};
    const QVariantList flags{true, false, QVariant()};
    const QVariantList times{QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 999)), QVariant()};
    QList<QVariantList> expected; // typed, an empty text empty
    // Each type's list is cycled with r modulo its size. For example, row 5 takes integers[0] (the
    // qint32 minimum), large[1] (the qint64 maximum), reals[5] (null), flags[2] (null) and
    // times[1] (null).
    for (int r = 0; r < texts.size(); ++r) {
        const QString &text = texts[r];
        // Both the empty string and the null string are expected back as null.
        expected << QVariantList{text.isEmpty() ? QVariant() : QVariant(text),
                                 integers[r % integers.size()],
                                 large[r % large.size()],
                                 reals[r % reals.size()],
                                 flags[r % flags.size()],
                                 times[r % times.size()]};
        ASSERT_TRUE(table.append());
        for (int i = 0; i < expected[r].size(); ++i)
            ASSERT_TRUE(table.field(i).setValue(i == 0 ? QVariant(text) : expected[r][i]))
                << r << " " << i;
        // queueAppended() holds each appended row in a queue instead of posting it, and
        // writeQueued() then writes all 20 rows at once.
        ASSERT_TRUE(table.queueAppended());
    }
    ASSERT_TRUE(table.writeQueued()) << table.lastError().toStdString();

    const auto typedRows = [&table] {
        QList<QVariantList> rows;
        for (int r = 0; r < table.recordCount(); ++r) {
            QVariantList row;
            for (int i = 0; i < table.fieldDefs().size(); ++i) {
                const QVariant value = table.value(r, i);
                // Integers come back as qlonglong.
                row << (value.typeId() == QMetaType::LongLong && i == 1 ? QVariant(value.toInt())
                                                                        : value);
            }
            rows << row;
        }
        return rows;
    };
    EXPECT_EQ(typedRows(), expected) << "in memory";
    table.close();
    ASSERT_TRUE(table.open());
    EXPECT_EQ(typedRows(), expected) << "reopened";

    // Five fields are read back with plain SQL, all except W, checking nullness and text form.
    // Booleans are compared as their numbers, so true must read "1".
    QSqlQuery query(colorDb.connection());
    ASSERT_TRUE(
        query.exec("SELECT \"T\", \"I\", \"N\", \"D\", \"B\" FROM \"AWKWARD\" ORDER BY rowid"))
        << query.lastError().text().toStdString();
    for (const QVariantList &row : std::as_const(expected)) {
        ASSERT_TRUE(query.next());
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(query.value(i).isNull(), row[i].isNull()) << i;
            if (!row[i].isNull()) {
                EXPECT_EQ(query.value(i).toString(),
                          i == 4 ? QString::number(row[i].toInt()) : row[i].toString())
                    << i;
            }
        }
    }
    // There must be exactly one stored row per appended row.
    EXPECT_FALSE(query.next());
}

TEST_P(DataTable, MovingAwayPostsAndCancelDropsTheChange)
{
    auto table = colors({"Red", "Green"});
    ASSERT_TRUE(table->first());
    ASSERT_TRUE(table->edit());
    ASSERT_TRUE(table->field(Name).setValue("Rose"));
    EXPECT_EQ(table->text(0, 0), "Rose"); // a grid shows the unposted change
    // Moving to the next row posts the pending Rose edit and returns the table to Browse state.
    ASSERT_TRUE(table->next());
    EXPECT_EQ(table->state(), Table::State::Browse);

    ASSERT_TRUE(table->edit());
    ASSERT_TRUE(table->field(Name).setValue("Lime"));
    table->cancel();
    EXPECT_EQ(table->field(Name).asString(), "Green");

    // An unposted append already counts as a view row and becomes current; cancelling it returns
    // the cursor to row 1.
    ASSERT_TRUE(table->append());
    EXPECT_EQ(table->viewRowCount(), 3);
    EXPECT_EQ(table->recNo(), 2);
    table->cancel();
    EXPECT_EQ(table->viewRowCount(), 2);
    EXPECT_EQ(table->recNo(), 1);

    ASSERT_TRUE(table->refresh());
    // Rose was posted by the move and Lime was dropped by the cancel, and refresh() shows exactly
    // that.
    EXPECT_EQ(column(*table, Name), (QStringList{"Rose", "Green"}));
}

TEST_P(DataTable, IndexOrdersTheRows)
{
    auto jobs = openTable(colorDb, TableName::JobLib);
    appendRow(*jobs, {{"JOBID", "J3"}, {"CUSTOMER", "Beta"}});
    appendRow(*jobs, {{"JOBID", "J1"}, {"CUSTOMER", "Gamma"}});
    appendRow(*jobs, {{"JOBID", "J2"}, {"CUSTOMER", "Alpha"}});
    // Without an index, rows come back in insertion order.
    EXPECT_EQ(column(*jobs, "JOBID"), (QStringList{"J3", "J1", "J2"}));

    ASSERT_TRUE(jobs->setRecNo(1));
    ASSERT_TRUE(jobs->setIndexName("JOBID"));
    EXPECT_EQ(column(*jobs, "JOBID"), (QStringList{"J1", "J2", "J3"}));
    // J1 was at row 1 before the index was set and is now at row 0, yet it is still the current
    // row.
    EXPECT_EQ(jobs->field("JOBID").asString(), "J1"); // the current row stays current
    // The appended row is placed in index order and becomes current.
    appendRow(*jobs, {{"JOBID", "J0"}});
    EXPECT_EQ(column(*jobs, "JOBID"), (QStringList{"J0", "J1", "J2", "J3"}));
    EXPECT_EQ(jobs->field("JOBID").asString(), "J0");

    ASSERT_TRUE(jobs->setIndexName("customer"));
    // J0 has no customer and sorts first, followed by Alpha (J2), Beta (J3) and Gamma (J1).
    EXPECT_EQ(column(*jobs, "JOBID"), (QStringList{"J0", "J2", "J3", "J1"})); // empty first
    // Read row by row from a closed table: the same order.
    Table byCustomer(&colorDb);
    byCustomer.setTableName(TableName::JobLib);
    ASSERT_TRUE(byCustomer.setIndexName("customer"));
    EXPECT_EQ(readColumn(byCustomer, "JOBID"), (QStringList{"J0", "J2", "J3", "J1"}));
    // There is no index on COLOR1, so the request is refused and the customer index stays in
    // force.
    EXPECT_FALSE(jobs->setIndexName("COLOR1"));
    EXPECT_EQ(jobs->indexName(), "customer");

    // An index chosen before opening applies on open.
    Table byId(&colorDb);
    byId.setTableName(TableName::JobLib);
    ASSERT_TRUE(byId.setIndexName("JOBID"));
    ASSERT_TRUE(byId.open());
    EXPECT_EQ(column(byId, "JOBID"), (QStringList{"J0", "J1", "J2", "J3"}));
}

struct FilterCase
{
    const char *name;
    QList<FilterTerm> terms;
    // The rows are listed in their table order.
    QStringList infos; // rows that pass, in table order
};

void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class Filter : public EngineCaseTest<FilterCase>
{};

// Midnight of 3 May: the date-time terms use it as an exact bound.
const QDateTime Day3(QDate(2024, 5, 3), QTime(0, 0));

TEST_P(Filter, ShowsOnlyTheRowsThatPassEveryTerm)
{
    auto table = openTable(dataDb, TableName::DataTab);
    const struct
    {
        const char *info;
        int day;
        QTime time;
        const char *ref;
    } rows[] = {{"2nd A0", 2, QTime(23, 59, 59), "A0"},
                {"3rd A0", 3, QTime(0, 0), "A0"},
                {"5th A3", 5, QTime(12, 0), "A3"},
                {"7th no ref", 7, QTime(23, 59, 59), ""},
                {"8th A1", 8, QTime(0, 0), "A1"}};
    for (const auto &row : rows)
        appendRow(*table, {{"INFO", row.info},
                           {"REF", row.ref},
                           {"DATETIME", QDateTime(QDate(2024, 5, row.day), row.time)}});
    const FilterCase &c = testCase();
    ASSERT_TRUE(table->setFilter(c.terms));
    // The filter takes effect only once setFiltered(true) is called.
    ASSERT_TRUE(table->setFiltered(true)) << table->lastError().toStdString();
    EXPECT_EQ(column(*table, "INFO"), c.infos);
    // The same rows read one at a time, the table left closed.
    Table reader(&dataDb);
    reader.setTableName(TableName::DataTab);
    ASSERT_TRUE(reader.setFilter(c.terms) && reader.setFiltered(true));
    EXPECT_EQ(readColumn(reader, "INFO"), c.infos);
    // readRows() reads a closed table without opening it for good, so the reader is still closed
    // afterwards.
    EXPECT_FALSE(reader.isActive());
    ASSERT_TRUE(table->setFiltered(false));
    EXPECT_EQ(table->recordCount(), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Data, Filter,
    ::testing::Combine(
        BothEngines,
        ::testing::Values(
            FilterCase{
                "DateRange",
                {{"DATETIME", FilterTerm::Ge, Day3},
                 {"DATETIME", FilterTerm::Le, QDateTime(QDate(2024, 5, 7), QTime(23, 59, 59))}},
                {"3rd A0", "5th A3", "7th no ref"}},
            FilterCase{"DateRangeWithoutReference",
                       {{"DATETIME", FilterTerm::Ge, QDate(2024, 5, 3)},
                        {"DATETIME", FilterTerm::Le, QDate(2024, 5, 8)},
                        {"REF", FilterTerm::Ne, "A3"},
                        {"REF", FilterTerm::Ne, "A1"}},
                       {"3rd A0", "7th no ref"}},
            FilterCase{"TextComparisons",
                       {{"ref", FilterTerm::Gt, "A0"}, {"INFO", FilterTerm::Lt, "8"}},
                       {"5th A3"}},
            FilterCase{"NotThatMoment",
                       {{"DATETIME", FilterTerm::Ne, Day3},
                        {"DATETIME", FilterTerm::Lt, QDate(2024, 5, 6)}},
                       {"2nd A0", "5th A3"}},
            FilterCase{"EqualAndEmpty", {{"REF", FilterTerm::Eq, QVariant()}}, {"7th no ref"}},
            FilterCase{"NoTerms", {}, {"2nd A0", "3rd A0", "5th A3", "7th no ref", "8th A1"}})),
    engineCaseName<FilterCase>);

TEST_P(DataTable, FilterWithUnknownFieldIsRefused)
{
    auto table = openTable(dataDb, TableName::DataTab);
    appendRow(*table, {{"INFO", "one"}});
    ASSERT_TRUE(table->setFiltered(true));
    // The whole quoted text is taken as a field name, and since no such field exists the filter is
    // refused.
    EXPECT_FALSE(table->setFilter({{"REF\" OR 1=1 --", FilterTerm::Eq, "A0"}}));
    EXPECT_TRUE(table->lastError().contains("Unknown field"));
    // The refused filter leaves the previous empty filter in place, so the one row stays visible.
    EXPECT_TRUE(table->filter().isEmpty());
    EXPECT_EQ(table->recordCount(), 1);
}

TEST_P(DataTable, PostedRowOutsideTheFilterLeavesTheView)
{
    auto table = openTable(dataDb, TableName::DataTab);
    ASSERT_TRUE(table->setFilter({{"REF", FilterTerm::Ne, "A3"}}));
    ASSERT_TRUE(table->setFiltered(true));
    appendRow(*table, {{"INFO", "shown"}, {"REF", "A0"}});
    appendRow(*table, {{"INFO", "hidden"}, {"REF", "A3"}});
    EXPECT_EQ(column(*table, "INFO"), QStringList{"shown"});
    ASSERT_TRUE(table->edit());
    ASSERT_TRUE(table->field("REF").setValue("A3"));
    // The edited row no longer passes the filter, so posting it takes it out of the view.
    ASSERT_TRUE(table->post());
    EXPECT_EQ(table->recordCount(), 0);
    ASSERT_TRUE(table->setFiltered(false));
    EXPECT_EQ(column(*table, "INFO"), (QStringList{"shown", "hidden"}));
}

TEST_P(DataTable, CopyUnderAStrangeNameThenEmptyTheCopy)
{
    auto table = openTable(colorDb, TableName::JobLib);
    appendRow(*table, {{"JOBID", "J2"}, {"CUSTOMER", "Beta"}, {"COLOR1", "Red"}});
    appendRow(*table, {{"JOBID", "J1"}, {"LOCK", true}});
    // A name containing double quotes and an apostrophe must still copy as one table.
    const QString copyName = QStringLiteral("Job \"12\" A's");
    ASSERT_TRUE(table->copyTo(copyName)) << table->lastError().toStdString();
    EXPECT_FALSE(table->copyTo(copyName)); // exists already

    Table copy(&colorDb);
    copy.setTableName(copyName);
    EXPECT_TRUE(copy.exists());
    EXPECT_FALSE(copy.create(jobLibFields()));
    ASSERT_TRUE(copy.open());
    EXPECT_EQ(column(copy, "JOBID"), (QStringList{"J2", "J1"}));
    // J1 was given no COLOR1, so its value reads back as an empty string.
    EXPECT_EQ(column(copy, "COLOR1"), (QStringList{"Red", ""}));
    EXPECT_EQ(copy.fieldNames(), table->fieldNames());
    // The copy keeps two index definitions; the second one is the unique JOBID index.
    ASSERT_EQ(copy.indexDefs().size(), 2);
    EXPECT_EQ(copy.indexDefs()[1].name, "JOBID");
    EXPECT_TRUE(copy.indexDefs()[1].unique);
    ASSERT_TRUE(copy.setIndexName("JOBID"));
    EXPECT_EQ(column(copy, "JOBID"), (QStringList{"J1", "J2"}));

    // Emptying the copy leaves the original's two rows untouched.
    ASSERT_TRUE(copy.emptyTable());
    EXPECT_EQ(copy.recordCount(), 0);
    EXPECT_TRUE(copy.eof());
    ASSERT_TRUE(table->refresh());
    EXPECT_EQ(table->recordCount(), 2);
}

// A server cuts identifiers at 63 bytes without an error, which could make two tables one; such
// names are refused there, whole names of up to 63 bytes taken.
TEST_P(DataTable, NamesTheServerWouldCutAreRefusedThere)
{
    const bool server = GetParam() == Engine::Server;
    // 63 is the largest byte count accepted on a server. Counting is in UTF-8 bytes, so 31 'Ä'
    // plus 'J' makes 63 and is taken.
    const QString longest(63, u'J');
    const struct
    {
        QString name;
        bool taken;
    } cases[] = {{longest, true},
                 {longest + "1", !server},
                 {longest + "2", !server},
                 {QString(32, u'Ä'), !server}, // 64 bytes
                 {QString(31, u'Ä') + "J", true}};
    Table pattern(&dataDb);
    pattern.setTableName(TableName::DataTab);
    for (const auto &c : cases) {
        // copyDefinitionTo reports false for a refused name, and that table cannot then be opened.
        EXPECT_EQ(pattern.copyDefinitionTo(c.name), c.taken) << c.name.toStdString();
        if (!c.taken) {
            EXPECT_TRUE(pattern.lastError().contains("63 bytes"));
        }
        Table table(&dataDb);
        table.setTableName(c.name);
        EXPECT_EQ(table.open(), c.taken);
    }
    // The pattern table plus the names that were taken: 1 + 2 on a server and 1 + 5 on a file.
    EXPECT_EQ(dataDb.tableNames().size(), server ? 3 : 6);
}

// Every DataTable test runs once per engine.
INSTANTIATE_TEST_SUITE_P(Data, DataTable, BothEngines, engineTestName);

} // namespace
