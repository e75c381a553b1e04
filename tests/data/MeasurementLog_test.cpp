#include "DataTestSupport.h"
#include "core/mymath.h"
#include "data/MeasurementLog.h"

#include <gtest/gtest.h>

namespace {

class MeasurementLogTest : public DataTest
{
protected:
    // A job table holding rows of (REF, DATETIME).
    std::unique_ptr<Table> logWith(const QList<std::pair<QVariant, QDateTime>> &rows)
    {
        QString error;
        EXPECT_TRUE(ensureJobTable(dataDb, "JOB", &error)) << error.toStdString();
        auto table = openTable(dataDb, "JOB");
        for (const auto &[ref, when] : rows)
            appendRow(*table, {{"REF", ref}, {"DATETIME", when}, {"L", 50.0}});
        return table;
    }

    static QStringList shownRefs(const Table &table)
    {
        QStringList refs;
        for (int r = 0; r < table.recordCount(); ++r)
            refs << (table.value(r, table.fieldIndex("REF")).isNull()
                         ? "NULL"
                         : table.text(r, table.fieldIndex("REF")));
        return refs;
    }
};

TEST(JobTableName, EveryBlankBecomesOneUnderscore)
{
    const std::pair<QString, QString> cases[] = {
        {"Job 12 A", "Job_12_A"}, {"A B  C", "A_B__C"}, {"x-y.z", "x-y.z"}, {"", ""}};
    for (const auto &[job, table] : cases)
        EXPECT_EQ(jobTableName(job), table) << job.toStdString();
}

// A full line as the instrument sends it: fields at their positions, a comma as decimal mark,
// the screen colour as blue, green, red hexadecimal digits.
TEST(LogLine, FieldsComeFromTheirPositions)
{
    const LogReading r =
        readLogLine("C  1.234 M  0.987 Y  0.555 K  1.700 L  12,50 a -10.20 b  30.50 A3     1.23");
    EXPECT_DOUBLE_EQ(r.C, 1.234);
    EXPECT_DOUBLE_EQ(r.M, 0.987);
    EXPECT_DOUBLE_EQ(r.Y, 0.555);
    EXPECT_DOUBLE_EQ(r.K, 1.7);
    EXPECT_DOUBLE_EQ(r.L, 12.5);
    EXPECT_DOUBLE_EQ(r.a, -10.2);
    EXPECT_DOUBLE_EQ(r.b, 30.5);
    EXPECT_EQ(r.ref, "A3");
    EXPECT_DOUBLE_EQ(r.dE, 1.23);
    const qint32 rgb = kzr::core::screenColourOfLab(12.5, -10.2, 30.5);
    EXPECT_EQ(r.rgb,
              QString::asprintf("%02X%02X%02X", (rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
    EXPECT_EQ(readLogLine("L 100.00 a   0.00 b   0.00").rgb.size(), 6) << "a short line";
}

TEST_F(MeasurementLogTest, JobTablesAreEmptyCopiesOfTheTemplatesDefinition)
{
    auto pattern = openTable(dataDb, TableName::DataTab);
    appendRow(*pattern, {{"REF", "A0"}});
    QString error;
    ASSERT_TRUE(ensureJobTable(dataDb, "Job_1", &error)) << error.toStdString();
    auto job = openTable(dataDb, "Job_1");
    EXPECT_EQ(job->recordCount(), 0) << "the template's rows are not copied";
    EXPECT_EQ(job->fieldNames(), pattern->fieldNames());
    appendRow(*job, {{"REF", "A1"}});
    ASSERT_TRUE(ensureJobTable(dataDb, "job_1", &error)) << "an existing table is kept";
    EXPECT_EQ(openTable(dataDb, "Job_1")->recordCount(), 1);
}

class JobTables : public MeasurementLogTest, public ::testing::WithParamInterface<Engine>
{
protected:
    Engine engine() const override { return GetParam(); }
};

TEST_P(JobTables, TablesThatAreNoJobsOwnLogAreRefused)
{
    const bool server = GetParam() == Engine::Server;
    QString error;
    ASSERT_TRUE(ensureJobTable(dataDb, "SHARED_ID", &error));
    Table foreign(&dataDb);
    foreign.setTableName("COLORLIB");
    ASSERT_TRUE(foreign.create(colorLibFields()));
    // A server cuts names at 63 bytes: 30 characters of three bytes each are too long there.
    const QString euros(30, u'€');
    const QStringList jobs = {"Job 1",   "job_1",    "shared id", "OWN",
                              "datatab", "sqlite_x", "COLORLIB",  euros};
    struct Case
    {
        QString job;
        JobTableRefusal refusal;
        QString other;
    };
    const Case cases[] = {
        {"OWN", JobTableRefusal::None, {}},
        {"shared id", JobTableRefusal::None, {}}, // its own table, made earlier
        {"Job 1", JobTableRefusal::SharedWithJob, "job_1"},
        {"job_1", JobTableRefusal::SharedWithJob, "Job 1"},
        {"datatab", JobTableRefusal::Reserved, {}},
        {"sqlite_x", JobTableRefusal::Reserved, {}},
        {"COLORLIB", JobTableRefusal::ForeignFields, {}},
        {euros, server ? JobTableRefusal::NameTooLong : JobTableRefusal::None, {}},
    };
    for (const Case &c : cases) {
        const JobTableCheck check = checkJobTable(dataDb, c.job, jobs);
        EXPECT_EQ(check.refusal, c.refusal) << c.job.toStdString();
        EXPECT_EQ(check.otherJob, c.other) << c.job.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Data, JobTables, BothEngines, engineTestName);

// The "to" day counts to its last second; unchecked references are hidden, rows without a
// reference or with another one stay.
TEST_F(MeasurementLogTest, FilterKeepsTheWholeLastDayAndRowsWithoutReference)
{
    const QDate from(2024, 5, 3), to(2024, 5, 7);
    auto table = logWith({
        {"A0", QDateTime(from, QTime(0, 0))},
        {"A0", QDateTime(from.addDays(-1), QTime(23, 59, 59))},
        {"A1", QDateTime(to, QTime(23, 59, 30))},
        {"A1", QDateTime(to, QTime(23, 59, 59, 900))},
        {"A2", QDateTime(to.addDays(1), QTime(0, 0, 10))},
        {"A3", QDateTime(to, QTime(12, 0))},
        {QVariant(), QDateTime(to, QTime(12, 0))},
        {"B5", QDateTime(to, QTime(12, 0))},
    });
    ReferenceChecks checked;
    checked.fill(true);
    ASSERT_TRUE(table->setFilter(logFilter(from, to, checked)));
    ASSERT_TRUE(table->setFiltered(true)) << table->lastError().toStdString();
    EXPECT_EQ(shownRefs(*table), QStringList({"A0", "A1", "A1", "A3", "NULL", "B5"}));

    checked[3] = false;
    ASSERT_TRUE(table->setFilter(logFilter(from, to, checked)));
    EXPECT_EQ(shownRefs(*table), QStringList({"A0", "A1", "A1", "NULL", "B5"}));
}

TEST_F(MeasurementLogTest, ShownRowsAndTypesFollowTheFilter)
{
    const QDateTime when(QDate(2024, 5, 3), QTime(10, 0));
    auto table = logWith({{"A0", when}, {"A1", when.addDays(3)}});
    ReferenceChecks checked;
    checked.fill(true);
    ASSERT_TRUE(table->setFilter(logFilter(when.date(), when.date(), checked)));
    ASSERT_TRUE(table->setFiltered(true));
    const QList<QVariantList> rows = shownRows(*table);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][table->fieldIndex("REF")], QVariant("A0"));
    EXPECT_EQ(rows[0][table->fieldIndex("DATETIME")].toDateTime(), when);
    const QList<int> types = columnTypes(*table);
    EXPECT_EQ(types[table->fieldIndex("RGB")], QMetaType::QString);
    EXPECT_EQ(types[table->fieldIndex("dE")], QMetaType::Double);
    EXPECT_EQ(types[table->fieldIndex("DATETIME")], QMetaType::QDateTime);
}

TEST_F(MeasurementLogTest, ALoggedReadingIsOneRowWithItsNoteAndTime)
{
    auto table = logWith({});
    const QDateTime when(QDate(2024, 5, 3), QTime(10, 11, 12));
    const LogReading reading =
        readLogLine("C  0.100 M  0.200 Y  0.300 K  0.400 L  50.00 a  10.00 b -20.00 A7     2.50");
    ASSERT_TRUE(logReading(*table, reading, when, "batch 7")) << table->lastError().toStdString();
    auto reread = openTable(dataDb, "JOB");
    ASSERT_EQ(reread->recordCount(), 1);
    const std::pair<const char *, QVariant> expected[] = {
        {"RGB", reading.rgb}, {"L", 50.0},   {"a", 10.0},        {"b", -20.0},
        {"dE", 2.5},          {"C", 0.1},    {"M", 0.2},         {"Y", 0.3},
        {"K", 0.4},           {"REF", "A7"}, {"DATETIME", when}, {"INFO", "batch 7"},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(reread->value(0, reread->fieldIndex(name)), value) << name;
}

} // namespace
