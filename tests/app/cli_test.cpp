// The commands that run without windows, run as a script runs them against a prepared working
// folder; what they write is read back by python3 (csv, xlrd) and poppler's pdftotext.

#include "Xlrd.h"
#include "data/Database.h"
#include "data/MeasurementLog.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "reports/Formats.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kzr::data;

namespace {

struct ProgramRun
{
    int status = -1;
    QString out, err;
};

// No display at all: neither an X server nor a platform chosen for the program.
ProgramRun runProgram(const QStringList &arguments)
{
    // A fresh data folder for each run, removed when this function returns, so whatever the
    // program keeps under XDG_DATA_HOME starts empty every time and never reaches the user's own
    // folder.
    QTemporaryDir dataHome;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables there is no display to fall back on, and an inherited KALMIRZR_HOME
    // cannot affect the run.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KALMIRZR_HOME"})
        env.remove(name);
    env.insert("XDG_DATA_HOME", dataHome.path());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(KZR_PROGRAM, arguments);
    process.waitForFinished(120000);
    // A crash yields status -1, because the exit code of a process that did not exit normally
    // carries no meaning.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Runs a helper tool (python3 or pdftotext) and returns its standard output. A timeout or a
// non-zero exit is recorded as a test failure, but the output read so far is still returned, so
// the caller goes on and fails on its content.
QByteArray runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// The REF column of a log written as text, read by Python's csv module.
QStringList textLogRefs(const QString &path)
{
    // "utf-8-sig" strips a leading byte order mark, so the first heading reads "REF" whether or
    // not the writer put one there. newline="" leaves line ends inside fields to csv. REF is found
    // by name in the head row, so column order does not matter, and one reference is printed per
    // following row.
    static const char *const script = R"(
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig", newline=""), delimiter="\t"))
ref = rows[0].index("REF")
print("\n".join(row[ref] for row in rows[1:]))
)";
    const QString out = QString::fromUtf8(runTool("/usr/bin/python3", {"-c", script, path}));
    // SkipEmptyParts drops the empty piece after the last newline, and also any row whose REF is
    // empty, so such rows never appear in the list.
    return out.split(u'\n', Qt::SkipEmptyParts);
}

// Every row of a log written as text, the head line first, read by Python's csv module.
QJsonArray textLogRows(const QString &path)
{
    // Dumps every parsed row as a JSON array of arrays of strings, so two files can be compared
    // field by field after csv has undone their quoting.
    static const char *const script = R"(
import csv, json, sys
print(json.dumps(list(csv.reader(open(sys.argv[1], encoding="utf-8-sig", newline=""),
                                 delimiter="\t"))))
)";
    // If the script printed nothing parseable, fromJson yields an empty document and so an empty
    // array.
    return QJsonDocument::fromJson(runTool("/usr/bin/python3", {"-c", script, path})).array();
}

// Appends one record and sets the listed fields in order before posting it. It returns false at
// the first step that fails, and the record is then never posted; fields not listed keep what the
// table gives a new record.
bool append(Table &table, const QList<std::pair<QString, QVariant>> &values)
{
    if (!table.append())
        return false;
    for (const auto &[field, value] : values)
        if (!table.field(field).setValue(value))
            return false;
    return table.post();
}

// The job whose log the tests export. Its name holds a space, so it must travel as one argument.
const QString Job = "J-1 Catalogue";

// A working folder with two jobs, three colours and a log of four readings over three days.
class CommandLine : public ::testing::Test
{
protected:
    // Builds the working folder the program is pointed at with --home: the language file, the
    // logo, a colour database with two jobs and three library colours, and a measurement database
    // with this job's log table. The databases and tables here are locals that go out of scope
    // when SetUp returns, before any test starts the program.
    void SetUp() override
    {
        const QDir dir(home.path());
        ASSERT_TRUE(dir.mkpath("LANGUAGE") && dir.mkpath("DATABASE") && dir.mkpath("DATABASEM"));
        ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/English.txt",
                                dir.filePath("LANGUAGE/English.txt")));
        ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/SORVILOGO.jpg", dir.filePath("SORVILOGO.jpg")));
        QString error;
        ASSERT_TRUE(createColorDatabase(path("DATABASE/ZRCOLORDB.abs"), &error));
        ASSERT_TRUE(createMeasurementDatabase(path("DATABASEM/ZRDATADB.abs"), &error));
        Database colours;
        colours.setFileName(path("DATABASE/ZRCOLORDB.abs"));
        ASSERT_TRUE(colours.connect());
        Table jobs(&colours), library(&colours);
        jobs.setTableName(TableName::JobLib);
        library.setTableName(TableName::ColorLib);
        ASSERT_TRUE(jobs.open() && library.open());
        ASSERT_TRUE(append(jobs, {{"JOBID", "K-2 Carton"}, {"CUSTOMER", "Harbour Ltd"}}));
        ASSERT_TRUE(append(jobs, {{"JOBID", Job}, {"CUSTOMER", "Alpenblick Verlag"}}));
        for (const char *name : {"Cyan", "Magenta", "Gelb"})
            ASSERT_TRUE(append(library, {{"Name", name}, {"L", 50.0}, {"a", 10.0}, {"b", -5.0}}));

        Database measurements;
        measurements.setFileName(path("DATABASEM/ZRDATADB.abs"));
        ASSERT_TRUE(measurements.connect());
        ASSERT_TRUE(ensureJobTable(measurements, jobTableName(Job), &error));
        Table log(&measurements);
        log.setTableName(jobTableName(Job));
        ASSERT_TRUE(log.open());
        // A1 is read twice, on the first and the third day, so the date filters and the reference
        // filters pick different A1 rows. There is no A2, and every reading is at the same time of
        // day.
        const struct
        {
            const char *ref;
            int day;
        } readings[] = {{"A0", 1}, {"A1", 1}, {"A3", 2}, {"A1", 3}};
        for (const auto &r : readings)
            ASSERT_TRUE(
                append(log, {{"RGB", "8040C0"},
                             {"REF", r.ref},
                             {"L", 50.0},
                             {"DATETIME", QDateTime(QDate(2026, 3, r.day), QTime(9, 30))}}));
    }

    // path resolves a name inside the working folder, and run puts --home before the arguments so
    // every command acts on that folder.
    QString path(const QString &relative) const { return QDir(home.path()).filePath(relative); }
    ProgramRun run(const QStringList &arguments) const
    {
        return runProgram(QStringList{"--home", home.path()} + arguments);
    }

    // Removed with its contents when the test ends, so each test starts from a fresh fixture.
    QTemporaryDir home;
};

TEST_F(CommandLine, ListsTheJobsWithTheirCustomers)
{
    const ProgramRun listed = run({"--list-jobs"});
    EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
    // The fixture adds K-2 before J-1, but the listing comes out in ID order, one job per line
    // with a tab before the customer.
    EXPECT_EQ(listed.out, "J-1 Catalogue\tAlpenblick Verlag\nK-2 Carton\tHarbour Ltd\n");
}

// --from, --to and --refs choose the rows as the log window's FILTER does.
TEST_F(CommandLine, ExportsTheLogFilteredAsTheWindowFilters)
{
    // Each filter with the REF column expected in file order. --from the second day drops both
    // first-day readings. --to the second day still keeps that day's A3, so the end day is
    // included. "a0" finds A0, so references match regardless of case. "A1,A3" gives A1, A3, A1,
    // so rows keep log order rather than the order listed.
    const struct
    {
        QStringList filter;
        QStringList refs;
    } cases[] = {
        {{}, {"A0", "A1", "A3", "A1"}},
        {{"--from", "2026-03-02"}, {"A3", "A1"}},
        {{"--to", "2026-03-02"}, {"A0", "A1", "A3"}},
        {{"--from", "2026-03-02", "--to", "2026-03-02"}, {"A3"}},
        {{"--refs", "A1,A3"}, {"A1", "A3", "A1"}},
        {{"--refs", "a0", "--to", "2026-03-01"}, {"A0"}},
    };
    for (const auto &c : cases) {
        const QString file = path("log.txt");
        // The same file name is reused, so it is removed first; otherwise a run that wrote nothing
        // would be checked against the previous case's file.
        QFile::remove(file);
        const ProgramRun exported = run(QStringList{"--export-log", Job, file} + c.filter);
        EXPECT_EQ(exported.status, 0) << exported.err.toStdString();
        // On success the only output is the written path, in native separators.
        EXPECT_EQ(exported.out.trimmed(), QDir::toNativeSeparators(file));
        EXPECT_EQ(textLogRefs(file), c.refs) << c.filter.join(' ').toStdString();
    }

    const QString workbook = path("log.xls");
    // The .xls suffix chooses a workbook instead of tab-separated text.
    const ProgramRun asXls = run({"--export-log", Job, workbook, "--refs", "A1"});
    ASSERT_EQ(asXls.status, 0) << asXls.err.toStdString();
    const QJsonObject sheet = xlrd::read(workbook)["sheets"].toArray()[0].toObject();
    EXPECT_EQ(sheet["nrows"].toInt(), 3) << "the heading and the two rows of A1";
}

// The command line writes the log row by row as it reads it; the file is the one the log window
// writes of the same rows.
TEST_F(CommandLine, WritesTheLogTextTheWindowWritesOfTheSameRows)
{
    // Three more rows go straight into the fixture's log. The first is an A3 on the second day
    // with a negative, a large and a fractional number and an INFO text holding a tab, a non-ASCII
    // letter and quotes. The second has no REF, on the third day. The third is an A0 on the fourth
    // day.
    Database measurements;
    measurements.setFileName(path("DATABASEM/ZRDATADB.abs"));
    ASSERT_TRUE(measurements.connect());
    Table log(&measurements);
    log.setTableName(jobTableName(Job));
    ASSERT_TRUE(log.open());
    ASSERT_TRUE(append(log, {{"RGB", "00FF80"},
                             {"REF", "A3"},
                             {"L", -12.3456},
                             {"a", 1e6 + 0.0005},
                             {"dE", 0.0625},
                             {"INFO", QString::fromUtf8("tab\there, Größe \"quoted\"")},
                             {"DATETIME", QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59))}}));
    ASSERT_TRUE(append(log, {{"L", 1.0}, {"DATETIME", QDateTime(QDate(2026, 3, 3), QTime(0, 0))}}));
    ASSERT_TRUE(
        append(log, {{"REF", "A0"}, {"DATETIME", QDateTime(QDate(2026, 3, 4), QTime(8, 0))}}));

    // What the log window writes when its FILTER shows these rows.
    const QString shown = path("shown.txt");
    // Entries 1 and 3 are set to match the --refs A3,A1 given to the command below.
    ReferenceChecks checks{};
    checks[1] = checks[3] = true;
    // The invalid end date leaves the upper bound open, as --to is left out of the command line.
    ASSERT_TRUE(log.setFilter(logFilter(QDate(2026, 3, 2), QDate(), checks)));
    ASSERT_TRUE(log.setFiltered(true));
    // An empty string from write means the file was written.
    ASSERT_EQ(kzr::reports::logFormat(shown)->write(shown, log), "");

    const QString streamed = path("streamed.txt");
    const ProgramRun exported =
        run({"--export-log", Job, streamed, "--from", "2026-03-02", "--refs", "A3,A1"});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();

    const QJsonArray rows = textLogRows(streamed);
    // Comparing parsed rows first gives a readable difference. The byte comparison below also
    // catches what csv hides, such as quoting, number formatting or a byte order mark.
    EXPECT_EQ(rows, textLogRows(shown));
    // The head line, A3 and A1 of the fixture, the new A3 and the row without a reference.
    ASSERT_EQ(rows.size(), 5);
    // In the twelfth column the tab inside INFO comes back as a space, while the quotes and the
    // non-ASCII letter are unchanged.
    EXPECT_EQ(rows[3].toArray()[11].toString(), QString::fromUtf8("tab here, Größe \"quoted\""));
    QFile streamedFile(streamed), shownFile(shown);
    ASSERT_TRUE(streamedFile.open(QIODevice::ReadOnly) && shownFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(streamedFile.readAll(), shownFile.readAll());
}

TEST_F(CommandLine, WritesTheJobReportIntoTheReportsFolderOrTheFileNamed)
{
    // With a file named, the report goes there and nothing is written into REPORTS. Without one,
    // exactly one PDF lands in REPORTS and its path is printed.
    const ProgramRun named = run({"--report", Job, path("nightly.pdf")});
    ASSERT_EQ(named.status, 0) << named.err.toStdString();
    EXPECT_EQ(named.out.trimmed(), QDir::toNativeSeparators(path("nightly.pdf")));
    const QString text =
        QString::fromUtf8(runTool("pdftotext", {"-layout", path("nightly.pdf"), "-"}));
    EXPECT_TRUE(text.contains(Job)) << text.toStdString();
    EXPECT_TRUE(QDir(path("REPORTS")).entryList(QDir::Files).isEmpty())
        << "the file named is the only one written";

    const ProgramRun inFolder = run({"--report", Job});
    ASSERT_EQ(inFolder.status, 0) << inFolder.err.toStdString();
    // The folder report's file name is not predicted. The test only checks that a single PDF is
    // there and that it matches the printed path.
    const QStringList reports = QDir(path("REPORTS")).entryList({"*.pdf"}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(inFolder.out.trimmed(), QDir::toNativeSeparators(path("REPORTS/" + reports[0])));
    EXPECT_FALSE(runTool("pdftotext", {path("REPORTS/" + reports[0]), "-"}).isEmpty());
}

// The library goes out as a workbook and into another library with the window's summary.
TEST_F(CommandLine, ExportsTheLibraryAndImportsItIntoAnother)
{
    const QString workbook = path("colours.xls");
    const ProgramRun exported = run({"--export-colours", workbook});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_EQ(exported.out.trimmed(), QDir::toNativeSeparators(workbook));
    QStringList names;
    // Each xlrd row is an array of cells, each cell a pair whose second element is the value, and
    // column 0 holds the name. The list is sorted because row order is not checked, and the
    // heading "Name" counts as a row.
    for (const QJsonValue row :
         xlrd::read(workbook)["sheets"].toArray()[0].toObject()["rows"].toArray())
        names << row.toArray()[0].toArray()[1].toString();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Cyan", "Gelb", "Magenta", "Name"}));

    // Into a library that holds one of them already: that one is skipped, in every format the
    // library travels in.
    for (const char *suffix : {"xls", "xlsx", "cgats", "cxf"}) {
        SCOPED_TRACE(suffix);
        const QString file = path(QString("colours.") + suffix);
        // The .xls file already exists from the export above, so only the other formats are
        // written here.
        if (file != workbook) {
            const ProgramRun written = run({"--export-colours", file});
            ASSERT_EQ(written.status, 0) << written.err.toStdString();
        }
        // A second working folder copies the filled colour database and deletes Cyan from it.
        // Importing should then add Cyan and skip Magenta and Gelb.
        QTemporaryDir other;
        const QDir dir(other.path());
        ASSERT_TRUE(dir.mkpath("LANGUAGE") && dir.mkpath("DATABASE"));
        ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/English.txt",
                                dir.filePath("LANGUAGE/English.txt")));
        ASSERT_TRUE(
            QFile::copy(path("DATABASE/ZRCOLORDB.abs"), dir.filePath("DATABASE/ZRCOLORDB.abs")));
        {
            Database colours;
            colours.setFileName(dir.filePath("DATABASE/ZRCOLORDB.abs"));
            ASSERT_TRUE(colours.connect());
            Table library(&colours);
            library.setTableName(TableName::ColorLib);
            ASSERT_TRUE(library.open() && library.locate("Name", "Cyan") && library.remove());
        }
        // runProgram is called directly because run would point --home at the first folder.
        const ProgramRun imported = runProgram({"--home", other.path(), "--import-colours", file});
        EXPECT_EQ(imported.status, 0) << imported.err.toStdString();
        // The summary is only checked for one colour imported and two skipped; its wording is not
        // fixed here.
        EXPECT_TRUE(imported.out.contains("1") && imported.out.contains("2"))
            << imported.out.toStdString();
        const ProgramRun again =
            runProgram({"--home", other.path(), "--export-colours", dir.filePath("b.xls")});
        ASSERT_EQ(again.status, 0) << again.err.toStdString();
        // A heading plus three colours makes 4 rows, so Cyan came back exactly once and nothing
        // was doubled.
        EXPECT_EQ(
            xlrd::read(dir.filePath("b.xls"))["sheets"].toArray()[0].toObject()["nrows"].toInt(),
            4);
    }
}

// Spectra are taken without asking, as if Save were chosen for each, beyond the window's first 30;
// one without a sample in the weighted range is refused and named.
TEST_F(CommandLine, ImportsEverySpectrumOfACxfFile)
{
    // Builds one CxF object whose spectrum has `samples` equal values. Its Id is the name with
    // "-id", which shows up later in Descr.
    const auto spectrum = [](const QString &name, double reflectance, int samples) {
        const QString values = QStringList(samples, QString::number(reflectance)).join(' ');
        return QString("<cc:Object Name=\"%1\" Id=\"%1-id\"><cc:ColorValues>"
                       "<cc:ReflectanceSpectrum Name=\"M1\">%2</cc:ReflectanceSpectrum>"
                       "</cc:ColorValues></cc:Object>")
            .arg(name, values);
    };
    // Grey, Pale and 30 tints make 32 good spectra, more than the window's 30. Short, added last,
    // is the object the message names.
    QString body = spectrum("Grey", 0.5, 31) + spectrum("Pale", 0.9, 31);
    for (int n = 1; n <= 30; ++n)
        body += spectrum(QString("Tint %1").arg(n), 0.2, 31);
    body += spectrum("Short", 0.5, 1); // one sample at 400 nm
    QFile cxf(path("spectra.cxf"));
    ASSERT_TRUE(cxf.open(QIODevice::WriteOnly));
    cxf.write(("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cc:CxF "
               "xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\"><cc:Resources>"
               "<cc:ObjectCollection>" +
               body + "</cc:ObjectCollection></cc:Resources></cc:CxF>")
                  .toUtf8());
    cxf.close();

    const ProgramRun imported = run({"--import-colours", cxf.fileName()});
    // Status 4 is the status the failure table gives an import that cannot be read, here given
    // although 32 colours went in.
    EXPECT_EQ(imported.status, 4) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains("32 colours imported") && imported.out.contains("Row 34"))
        << imported.out.toStdString();

    const QString workbook = path("library.xls");
    ASSERT_EQ(run({"--export-colours", workbook}).status, 0);
    const QJsonArray rows =
        xlrd::read(workbook)["sheets"].toArray()[0].toObject()["rows"].toArray();
    // cell(row, column) returns a cell's value, the second element of its pair.
    const auto cell = [&rows](int row, int column) -> QJsonValue {
        return rows[row].toArray()[column].toArray()[1];
    };
    QMap<QString, int> columns;
    // Columns are found by their headings, so the checks below do not depend on column order.
    for (qsizetype c = 0; c < rows[0].toArray().size(); ++c)
        columns[cell(0, int(c)).toString()] = int(c);
    QMap<QString, int> byName;
    for (int r = 1; r < rows.size(); ++r)
        byName[cell(r, columns["Name"]).toString()] = r;
    EXPECT_EQ(byName.size(), 3 + 32) << "the library's three, then every spectrum but one";
    EXPECT_FALSE(byName.contains("Short"));
    // A flat 50 % reflectance: L* 76.1, grey, the densities near log10(2) as their filters weigh
    // it.
    const int grey = byName.value("Grey");
    ASSERT_GT(grey, 0);
    const struct
    {
        const char *field;
        double value;
    } expected[] = {{"L", 76.1},  {"a", 0.0},  {"b", 0.0},     {"C", 0.298},
                    {"K", 0.302}, {"dE", 3.0}, {"D-Tol", 0.05}};
    for (const auto &e : expected)
        EXPECT_NEAR(cell(grey, columns[e.field]).toDouble(), e.value, 1e-9) << e.field;
    // Descr joins the object's Id and the spectrum's Name with a space.
    EXPECT_EQ(cell(grey, columns["Descr"]).toString(), "Grey-id M1");
}

// Scripts tell failures apart by the exit status; the message names what went wrong.
TEST_F(CommandLine, TellsEachFailureByItsExitStatus)
{
    QFile garbage(path("garbage.xls"));
    // The same bytes are saved as .xls and as .cxf, so both readers must reject a file that is not
    // what its suffix says.
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly) && garbage.write("no workbook") > 0);
    garbage.close();
    ASSERT_TRUE(QFile::copy(path("garbage.xls"), path("garbage.cxf")));
    // Status 2 is a fault in the arguments (a missing file, a bad date, a rejected reference, an
    // unsupported suffix, two commands), 3 an unknown job, 4 an import that cannot be read, 5 an
    // output that cannot be written.
    const struct
    {
        QStringList arguments;
        int status;
        const char *message;
    } cases[] = {
        {{"--export-log", Job}, 2, "a file is missing"},
        {{"--export-log", Job, path("a.txt"), "--from", "2026-13-01"}, 2, "2026-13-01"},
        {{"--export-log", Job, path("a.txt"), "--refs", "A8"}, 2, "A8"},
        {{"--export-log", Job, path("a.pdf")}, 2, ".txt, .xls"},
        {{"--list-jobs", "--export-colours", path("c.xls")}, 2, "One command at a time"},
        {{"--export-log", "No such job", path("a.txt")}, 3, "No such job"},
        {{"--report", "No such job"}, 3, "No such job"},
        {{"--import-colours", path("garbage.xls")}, 4, "garbage.xls"},
        {{"--import-colours", path("missing.xls")}, 4, "missing.xls"},
        {{"--import-colours", path("garbage.cxf")}, 4, "garbage.cxf"},
        {{"--export-log", Job, path("no/folder/a.txt")}, 5, "a.txt"},
        {{"--export-colours", path("no/folder/c.xls")}, 5, "c.xls"},
    };
    for (const auto &c : cases) {
        const ProgramRun failed = run(c.arguments);
        EXPECT_EQ(failed.status, c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(failed.err.contains(c.message)) << failed.err.toStdString();
        // A failure prints nothing to standard output, so a script can take any printed line as a
        // written path.
        EXPECT_TRUE(failed.out.isEmpty()) << failed.out.toStdString();
    }

    // The colour database is deleted last, since every case above needs it; losing it gives status
    // 6 and a message naming the file.
    ASSERT_TRUE(QFile::remove(path("DATABASE/ZRCOLORDB.abs")));
    const ProgramRun noDatabase = run({"--list-jobs"});
    EXPECT_EQ(noDatabase.status, 6);
    EXPECT_TRUE(noDatabase.err.contains("ZRCOLORDB.abs")) << noDatabase.err.toStdString();
}

} // namespace
