/*
 * Tests per-job tolerance choices and job references on both engines. writeJobTolerance keeps one
 * row per job id in JobToleranceTable and replaces it on the next write. readJobTolerance returns
 * the default JobTolerance when the table is absent, without creating it, and schemaGap still
 * finds the colour database complete either way. jobReferences resolves a job row's colour names
 * against the colour library, with optional dE and D-Tol overrides. referencePlace maps the texts
 * A0 to A7 to indices.
 */
#include "DataTestSupport.h"
#include "data/JobTolerance.h"

namespace {

class JobToleranceTest : public EngineTest
{
protected:
    // Appends a job "J" whose COLOR1, COLOR2, … fields hold the given names in order, and returns
    // the open job table.
    std::unique_ptr<Table> job(const QStringList &colourNames)
    {
        auto jobs = openTable(colorDb, TableName::JobLib);
        QList<std::pair<QString, QVariant>> values{{QStringLiteral("JOBID"), QStringLiteral("J")}};
        for (int i = 0; i < colourNames.size(); ++i)
            values.append({QStringLiteral("COLOR%1").arg(i + 1), colourNames[i]});
        appendRow(*jobs, values);
        return jobs;
    }
};

TEST_P(JobToleranceTest, ADatabaseWithoutTheTableGivesTheDefaultsAndKeepsItsTables)
{
    // Reading from a database without the table neither fails nor creates the table.
    EXPECT_EQ(readJobTolerance(colorDb, QStringLiteral("J")), JobTolerance{});
    EXPECT_FALSE(colorDb.tableExists(JobToleranceTable));
    EXPECT_FALSE(schemaGap(colorDb, DatabaseKind::Colour));
}

TEST_P(JobToleranceTest, ChoicesAreStoredPerJobAndReplacedOnTheNextWrite)
{
    // The members are a name and two optionals; either optional may be left empty.
    const JobTolerance first{QStringLiteral("CMC"), 2.5, std::nullopt};
    const JobTolerance second{QStringLiteral("DE94"), std::nullopt, 0.08};
    QString error;
    ASSERT_TRUE(writeJobTolerance(colorDb, QStringLiteral("J"), first, &error))
        << error.toStdString();
    ASSERT_TRUE(writeJobTolerance(colorDb, QStringLiteral("K"), second, &error))
        << error.toStdString();
    EXPECT_EQ(readJobTolerance(colorDb, QStringLiteral("J")), first);
    EXPECT_EQ(readJobTolerance(colorDb, QStringLiteral("K")), second);
    ASSERT_TRUE(writeJobTolerance(colorDb, QStringLiteral("J"), second, &error));
    EXPECT_EQ(readJobTolerance(colorDb, QStringLiteral("J")), second);
    // Rewriting J replaced its row: two jobs give two rows, not three.
    EXPECT_EQ(openTable(colorDb, JobToleranceTable)->recordCount(), 2);
    // The described tables are untouched: the database is still a colour database as it was.
    EXPECT_FALSE(schemaGap(colorDb, DatabaseKind::Colour));
}

TEST_P(JobToleranceTest, ReferencesComeFromTheLibraryWithTheJobsOverrides)
{
    auto colours = openTable(colorDb, TableName::ColorLib);
    appendRow(*colours, {{"Name", "CYAN"},
                         {"L", 55.0},
                         {"a", -37.0},
                         {"b", -50.0},
                         {"dE", 3.0},
                         {"C", 1.45},
                         {"M", 0.2},
                         {"Y", 0.1},
                         {"K", 0.3},
                         {"D-Tol", 0.1}});
    // Place 1 has an empty name and place 2 a name not in the library; both give no reference.
    // CYAN appears twice and resolves at both places.
    auto jobs = job({"CYAN", "", "MISSING", "CYAN"});
    const JobReferences own = jobReferences(*jobs, 0, *colours, {});
    ASSERT_TRUE(own[0]);
    EXPECT_EQ(own[0]->name, QStringLiteral("CYAN"));
    EXPECT_DOUBLE_EQ(own[0]->L, 55.0);
    EXPECT_DOUBLE_EQ(own[0]->b, -50.0);
    EXPECT_DOUBLE_EQ(own[0]->densities[0], 1.45);
    EXPECT_DOUBLE_EQ(own[0]->dE, 3.0);
    EXPECT_DOUBLE_EQ(own[0]->dTol, 0.1);
    EXPECT_FALSE(own[1]);
    EXPECT_FALSE(own[2]);
    EXPECT_TRUE(own[3]);
    // An override replaces the library's dE of 3.0 with 1.5 and its D-Tol of 0.1 with 0.05.
    const JobReferences overridden = jobReferences(*jobs, 0, *colours, {{}, 1.5, 0.05});
    EXPECT_DOUBLE_EQ(overridden[3]->dE, 1.5);
    EXPECT_DOUBLE_EQ(overridden[3]->dTol, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Engines, JobToleranceTest, BothEngines,
                         [](const auto &info) { return engineName(info.param); });

TEST(ReferencePlace, A0ToA7AreTheJobsColours)
{
    // Matching ignores case and leading spaces; A8, other letters, an empty text and two digits
    // give -1.
    const std::pair<const char *, int> cases[] = {{"A0", 0},  {"A7", 7},  {"a3", 3}, {" A2", 2},
                                                  {"A8", -1}, {"B1", -1}, {"", -1},  {"A10", -1}};
    for (const auto &[ref, place] : cases)
        EXPECT_EQ(referencePlace(QString::fromLatin1(ref)), place) << ref;
}

} // namespace
