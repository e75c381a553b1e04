#include "Openpyxl.h"
#include "SimulatedInstrument.h"
#include "Xlrd.h"
#include "app/Demo.h"
#include "core/Language.h"
#include "core/mymath.h"
#include "data/Database.h"
#include "data/JobTolerance.h"
#include "data/MeasurementLog.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "data/TableModel.h"
#include "reports/CreatePDF.h"
#include "ui/ColorDB.h"
#include "ui/FDDDBGrid.h"
#include "ui/GetData.h"
#include "ui/GridCells.h"
#include "ui/Settings.h"
#include "ui/SwatchDelegate.h"
#include "ui/VerdictDelegate.h"
#include "ui/main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::ui;

namespace {

QString messageText(int entry)
{
    return GetLanguageString(IndexOf("MESSAGES") + entry);
}

// The program with the simulator on port 1, a library of two colours and jobs, and the log
// window showing, so full measurement lines reach it.
class LogTest : public SimulatedInstrumentTest
{
protected:
    void SetUp() override
    {
        SimulatedInstrumentTest::SetUp();
        start();
        connectInstrument();
        QCoreApplication::processEvents();
        Table *colours = FrmColorDB->COLORLIBTAB;
        for (const auto &[name, L, a, b] :
             {std::tuple{"MAGENTA1", 48.0, 74.0, -3.0}, std::tuple{"CYAN", 55.0, -37.0, -50.0}}) {
            ASSERT_TRUE(colours->append());
            colours->field("Name").setString(name);
            colours->field("L").setDouble(L);
            colours->field("a").setDouble(a);
            colours->field("b").setDouble(b);
            ASSERT_TRUE(colours->post());
        }
        addJob("JOB 1", {"MAGENTA1", "", "CYAN"});
        addJob("OTHER", {"CYAN"});
        GetDataFrm->show();
    }

    static void addJob(const QString &id, const QStringList &colours = {})
    {
        Table *jobs = FrmColorDB->JOBTAB;
        ASSERT_TRUE(jobs->append());
        jobs->field("JOBID").setString(id);
        for (int i = 0; i < colours.size(); ++i)
            jobs->field(QString("COLOR%1").arg(i + 1)).setString(colours[i]);
        ASSERT_TRUE(jobs->post()) << jobs->lastError().toStdString();
    }

    // Picks the job in the job list, as the user does.
    static void pick(const QString &id)
    {
        Table *jobs = FrmColorDB->JOBTAB;
        const int row = jobs->find("JOBID", id);
        ASSERT_GE(row, 0);
        GetDataFrm->JobIDList->setCurrentIndex(row);
        emit GetDataFrm->JobIDList->activated(row);
    }

    // A measurement from the instrument, waited for until the job's table in the file holds
    // `rows` rows.
    void measure(const QByteArray &ref, double L, double a, double b, int rows)
    {
        sim.sendMeasurement(0.1, 1.2, 0.9, 0.05, L, a, b, ref, 1.5);
        const QString table = GetDataFrm->DATATable->tableName();
        EXPECT_TRUE(QTest::qWaitFor([&] { return logOf(table)->recordCount() == rows; }));
    }

    static std::unique_ptr<Table> logOf(const QString &table)
    {
        auto t = std::make_unique<Table>(GetDataFrm->KALMIRDBData);
        t->setTableName(table);
        EXPECT_TRUE(t->open()) << t->lastError().toStdString();
        return t;
    }

    // PDF: the report written and handed to the viewer, and its text as poppler reads it.
    std::pair<QString, QString> report()
    {
        if (!QFile::exists(path("SORVILOGO.jpg"))) {
            EXPECT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/SORVILOGO.jpg", path("SORVILOGO.jpg")));
        }
        QStringList opened;
        kzr::reports::setDocumentOpener([&](const QString &file) { opened << file; });
        GetDataFrm->PDFbtnClick();
        kzr::reports::setDocumentOpener({});
        if (opened.size() != 1) {
            ADD_FAILURE() << "reports opened: " << opened.size();
            return {};
        }
        QProcess pdftotext;
        pdftotext.start("pdftotext", {"-layout", opened[0], "-"});
        EXPECT_TRUE(pdftotext.waitForFinished());
        return {opened[0], QString::fromUtf8(pdftotext.readAllStandardOutput())};
    }

    static void appendAt(Table &table, const QVariant &ref, const QDateTime &when)
    {
        ASSERT_TRUE(table.append());
        table.field("REF").setValue(ref);
        table.field("DATETIME").setDateTime(when);
        ASSERT_TRUE(table.post()) << table.lastError().toStdString();
    }
};

// Choosing a job sends its colours to the instrument as book A; a measurement is logged with
// its fields, reference, screen colour, time and note, and the grid and charts show it.
TEST_F(LogTest, ChosenJobGoesToBookAAndEveryReadingIsLogged)
{
    pick("JOB 1");
    EXPECT_EQ(sim.reference(0, 0).name, "MAGENT");
    EXPECT_EQ(sim.reference(0, 2).name, "CYAN  ");
    EXPECT_EQ(GetDataFrm->DATATable->tableName(), "JOB_1");
    EXPECT_EQ(GetDataFrm->CheckBoxes[0]->text(), "MAGENTA1");
    EXPECT_TRUE(GetDataFrm->CheckBoxes[0]->isChecked());
    EXPECT_EQ(GetDataFrm->Shapes[0]->palette().color(QPalette::Window),
              SwatchDelegate::ColorOf(CellText(FrmMain->bookTable(0), 1, 0).toLongLong()));
    EXPECT_FALSE(GetDataFrm->CheckBoxes[1]->isChecked()) << "an empty place";
    EXPECT_EQ(GetDataFrm->CheckBoxes[1]->text(), "");
    EXPECT_EQ(GetDataFrm->Shapes[1]->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(GetDataFrm->CheckBoxes[2]->isChecked());

    GetDataFrm->InfoEdit->setText("press 2");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    measure("A2", 55.0, -37.5, -50.25, 1);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    Table *log = GetDataFrm->DATATable;
    const qint32 rgb = kzr::core::screenColourOfLab(55.0, -37.5, -50.25);
    EXPECT_EQ(log->text(0, log->fieldIndex("RGB")),
              QString::asprintf("%06X", quint32(rgb) & 0xffffff));
    EXPECT_DOUBLE_EQ(log->value(0, log->fieldIndex("L")).toDouble(), 55.0);
    EXPECT_DOUBLE_EQ(log->value(0, log->fieldIndex("a")).toDouble(), -37.5);
    EXPECT_DOUBLE_EQ(log->value(0, log->fieldIndex("b")).toDouble(), -50.25);
    EXPECT_DOUBLE_EQ(log->value(0, log->fieldIndex("dE")).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(log->value(0, log->fieldIndex("M")).toDouble(), 1.2);
    EXPECT_EQ(log->text(0, log->fieldIndex("REF")), "A2");
    EXPECT_EQ(log->text(0, log->fieldIndex("INFO")), "press 2");
    const QDateTime stored = log->value(0, log->fieldIndex("DATETIME")).toDateTime();
    EXPECT_TRUE(stored >= before && stored <= after) << stored.toString().toStdString();
    EXPECT_EQ(GetDataFrm->DATASource->rowCount(), 1);
    EXPECT_EQ(GetDataFrm->Charts.lab.series()[0].labels, QStringList({"A2"}));
    EXPECT_EQ(GetDataFrm->Charts.density.series()[1].y, QVector<double>({1.2}));

    // The same job again: its rows are kept and its colours go to the instrument again.
    sim.clearReferences();
    pick("JOB 1");
    EXPECT_EQ(sim.reference(0, 0).name, "MAGENT");
    EXPECT_EQ(GetDataFrm->DATATable->recordCount(), 1);
    EXPECT_EQ(GetDataFrm->Charts.l.series()[0].y.size(), 1);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// The job's formula and tolerance chosen in the library window judge every reading against
// the job colour its reference names: the REF cell says PASS or FAIL on green or red, and the
// statistics count them.
TEST_F(LogTest, EveryReadingIsMarkedPassOrFailByTheJobsFormulaAndTolerance)
{
    FrmColorDB->ShowPage(1);
    Table *jobs = FrmColorDB->JOBTAB;
    ASSERT_TRUE(jobs->setRecNo(jobs->find("JOBID", "JOB 1")));
    FrmColorDB->JobMetric->setCurrentIndex(int(kzr::service::DeltaEMetric::CMC));
    FrmColorDB->JobDETol->setText("2.0");
    FrmColorDB->JobToleranceChange();
    EXPECT_EQ(readJobTolerance(*FrmColorDB->KALMIRDB, "JOB 1"),
              (JobTolerance{"CMC", 2.0, std::nullopt}));
    prompts.expectError();
    FrmColorDB->JobDTol->setText("9");
    FrmColorDB->JobToleranceChange();
    EXPECT_EQ(prompts.texts().size(), 1) << "a D-Tol out of range is refused";
    EXPECT_EQ(FrmColorDB->JobDTol->text(), "") << "the stored choice is shown again";

    pick("JOB 1");
    measure("A0", 48.2, 74.0, -3.0, 1);   // MAGENTA1, 0.1 in CMC 2:1
    measure("A2", 55.0, -30.0, -50.0, 2); // CYAN, about 3.5
    measure("A1", 55.0, -30.0, -50.0, 3); // an empty place: no verdict
    ASSERT_EQ(GetDataFrm->DATATable->recordCount(), 3);

    TableModel *model = GetDataFrm->DATASource;
    int refColumn = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->fieldIndex(c) == GetDataFrm->DATATable->fieldIndex("REF"))
            refColumn = c;
    ASSERT_GE(refColumn, 0);
    auto *verdicts =
        qobject_cast<VerdictDelegate *>(GetDataFrm->DATAGrid->itemDelegateForColumn(refColumn));
    ASSERT_NE(verdicts, nullptr);
    const auto shown = [&](int row) {
        QStyleOptionViewItem option;
        verdicts->initStyleOption(&option, model->index(row, refColumn));
        return std::pair(option.text, option.backgroundBrush.color());
    };
    const auto [passText, passColour] = shown(0);
    const auto [failText, failColour] = shown(1);
    const auto [noneText, noneColour] = shown(2);
    EXPECT_EQ(passText, "A0  PASS");
    EXPECT_EQ(failText, "A2  FAIL");
    EXPECT_EQ(noneText, "A1");
    EXPECT_GT(passColour.green(), passColour.red());
    EXPECT_GT(failColour.red(), failColour.green());
    EXPECT_NE(noneColour, failColour);

    // Statistics of the rows shown: MAGENTA1 one of one, CYAN none of one, the job half.
    const QTableWidget *statistics = GetDataFrm->StatsGrid;
    const auto cells = [&](int row) {
        QStringList texts;
        for (int c = 0; c < statistics->columnCount(); ++c)
            texts << (statistics->item(row, c) ? statistics->item(row, c)->text() : QString());
        return texts;
    };
    EXPECT_EQ(cells(0).mid(0, 3), QStringList({"A0", "MAGENTA1", "1"}));
    EXPECT_EQ(cells(0).last(), "100.0 %");
    EXPECT_TRUE(statistics->isRowHidden(1)) << "no colour and no readings";
    EXPECT_EQ(cells(2).mid(0, 3), QStringList({"A2", "CYAN", "1"}));
    EXPECT_EQ(cells(2).last(), "0.0 %");
    EXPECT_EQ(cells(8).mid(0, 3), QStringList({"Job (dE CMC (2:1))", "", "2"}));
    EXPECT_EQ(cells(8).last(), "50.0 %");

    // The summary page in front of the job report says the same.
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/SORVILOGO.jpg", path("SORVILOGO.jpg")));
    QString written;
    kzr::reports::setDocumentOpener([&](const QString &path) { written = path; });
    GetDataFrm->PDFbtnClick();
    kzr::reports::setDocumentOpener({});
    ASSERT_FALSE(written.isEmpty());
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", "-f", "1", "-l", "1", written, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString page = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    EXPECT_TRUE(page.contains("Job summary: dE CMC (2:1)")) << page.toStdString();
    EXPECT_TRUE(page.contains("A0 MAGENTA1 1 ")) << page.toStdString();
    EXPECT_TRUE(page.contains(" 100.0 % A2 CYAN 1 ")) << page.toStdString();
    EXPECT_TRUE(page.contains(" 50.0 %")) << page.toStdString();
}

// A tolerance changed in the library's job panel judges the logged readings again once the log
// window is active again.
TEST_F(LogTest, AToleranceChangedInTheLibraryJudgesTheLogAgainOnActivation)
{
    FrmColorDB->ShowPage(1);
    Table *jobs = FrmColorDB->JOBTAB;
    ASSERT_TRUE(jobs->setRecNo(jobs->find("JOBID", "JOB 1")));
    const auto tolerate = [](const QString &dE) {
        FrmColorDB->JobDETol->setText(dE);
        FrmColorDB->JobToleranceChange();
    };
    tolerate("2.0");
    pick("JOB 1");
    measure("A0", 48.2, 74.0, -3.0, 1);
    const auto passRates = [] {
        const QTableWidget *statistics = GetDataFrm->StatsGrid;
        const int last = statistics->columnCount() - 1;
        return QStringList{statistics->item(0, last)->text(), statistics->item(8, last)->text()};
    };
    EXPECT_EQ(passRates(), QStringList({"100.0 %", "100.0 %"}));

    GetDataFrm->FormActivate();
    EXPECT_EQ(passRates(), QStringList({"100.0 %", "100.0 %"})) << "nothing changed";
    tolerate("0.0");
    GetDataFrm->FormActivate();
    EXPECT_EQ(passRates(), QStringList({"0.0 %", "0.0 %"}));
    tolerate("2.0");
    GetDataFrm->FormActivate();
    EXPECT_EQ(passRates(), QStringList({"100.0 %", "100.0 %"}));
}

// A job whose colour the instrument's records cannot carry: choosing it fills book A but sends
// nothing, and the user is told which value stopped it.
// A job with fewer colours than places empties the rest of book A on the instrument, so no
// reading there is taken against an earlier job's reference.
TEST_F(LogTest, ChosenJobEmptiesThePlacesItLeavesFree)
{
    for (int r = 0; r < 8; ++r)
        sim.setReference(0, r, zrsim::Reference::filled("EARLY", "", 50, 1, 2, 1, 0, 0, 0, 0, 0));
    pick("JOB 1");
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(sim.reference(0, r).flag != 0, r == 0 || r == 2) << "place " << r;
    EXPECT_EQ(sim.reference(0, 2).name, "CYAN  ");
    EXPECT_EQ(FrmMain->PRGBar->value(), FrmMain->PRGBar->maximum()) << "a complete transfer";
}

// The job list names the job logged, and the PDF report is that job's, whatever happens to
// the library's job table: a post there reloads it, and its cursor moves elsewhere.
TEST_F(LogTest, JobListAndReportStayWithTheLoggedJobWhenTheLibraryPosts)
{
    pick("OTHER");
    addJob("AAA");
    ASSERT_TRUE(FrmColorDB->JOBTAB->refresh());
    EXPECT_EQ(GetDataFrm->JobIDList->currentText(), "OTHER");
    measure("A0", 50, 0, 0, 1);
    EXPECT_EQ(GetDataFrm->DATATable->tableName(), "OTHER");

    const auto [file, document] = report();
    EXPECT_TRUE(file.contains("_OTHER_")) << file.toStdString();
    EXPECT_TRUE(document.contains("OTHER"));
    EXPECT_FALSE(document.contains("AAA"));
    EXPECT_FALSE(document.contains("JOB 1"));

    // The job gone from the library: its log stays open and the list still names it.
    FrmColorDB->JOBTAB->setRecNo(FrmColorDB->JOBTAB->find("JOBID", "OTHER"));
    ASSERT_TRUE(FrmColorDB->JOBTAB->remove());
    EXPECT_EQ(GetDataFrm->JobIDList->currentIndex(), -1);
    EXPECT_EQ(GetDataFrm->JobIDList->placeholderText(), "OTHER");
    measure("A0", 50, 0, 0, 2);
}

// Closed and shown again, the window logs into the job its list still names.
TEST_F(LogTest, AReopenedWindowLogsIntoTheJobItShows)
{
    pick("JOB 1");
    measure("A0", 50, 0, 0, 1);
    GetDataFrm->close();
    GetDataFrm->show();
    GetDataFrm->FormActivate();
    EXPECT_EQ(GetDataFrm->JobIDList->currentText(), "JOB 1");
    ASSERT_TRUE(GetDataFrm->DATATable->isActive());
    EXPECT_EQ(GetDataFrm->DATASource->headerData(0, Qt::Horizontal).toString(), "RGB");
    EXPECT_EQ(GetDataFrm->Charts.lab.series()[0].x.size(), 1);
    measure("A2", 50, 0, 0, 2);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// A refused choice leaves the job logged before, named in the list; CLEAR then empties that
// job's log and goes on logging into it.
TEST_F(LogTest, ARefusedJobChoiceKeepsTheJobLoggedBefore)
{
    pick("JOB 1");
    measure("A0", 50, 0, 0, 1);
    addJob("Datatab");
    prompts.expectError();
    pick("Datatab");
    EXPECT_EQ(prompts.shown().last().text, messageText(45).arg("Datatab", "Datatab"));
    EXPECT_EQ(GetDataFrm->JobIDList->currentText(), "JOB 1");
    EXPECT_EQ(GetDataFrm->DATATable->tableName(), "JOB_1");
    EXPECT_EQ(GetDataFrm->DATATable->recordCount(), 1);

    prompts.expectQuestion(true);
    GetDataFrm->ClearTabbtnClick();
    EXPECT_EQ(GetDataFrm->JobIDList->currentText(), "JOB 1");
    EXPECT_EQ(GetDataFrm->DATATable->tableName(), "JOB_1");
    EXPECT_EQ(logOf("JOB_1")->recordCount(), 0);
    measure("A2", 50, 0, 0, 1);
}

// Choosing a job with long colour names leaves the window's size as it was, so the next click
// lands where the user aims.
TEST_F(LogTest, ChoosingAJobKeepsTheWindowsSize)
{
    Table *colours = FrmColorDB->COLORLIBTAB;
    QStringList names;
    for (int i = 0; i < 8; ++i) {
        names << QString("WIDE COLOUR NAME W %1").arg(i);
        ASSERT_TRUE(colours->append());
        colours->field("Name").setString(names.last());
        colours->field("L").setDouble(50);
        ASSERT_TRUE(colours->post()) << colours->lastError().toStdString();
    }
    addJob("LONG", names);
    GetDataFrm->resize(1200, 700);
    QCoreApplication::processEvents();
    const QSize before = GetDataFrm->size();
    pick("LONG");
    QCoreApplication::processEvents();
    EXPECT_EQ(GetDataFrm->size(), before);
    EXPECT_TRUE(GetDataFrm->CheckBoxes[7]->toolTip().contains(names[7]));
}

// A job colour that no reference can hold stays out of book A (its place empty, the user told
// why); the job's other colours go to the instrument.
TEST_F(LogTest, ChosenJobWithAValueTheInstrumentCannotHoldLeavesItsPlaceEmpty)
{
    Table *colours = FrmColorDB->COLORLIBTAB;
    ASSERT_TRUE(colours->append());
    colours->field("Name").setString("HUGE");
    colours->field("L").setDouble(1000000.0);
    ASSERT_TRUE(colours->post());
    addJob("BIG", {"CYAN", "HUGE"});
    const qsizetype sent = sim.receivedCommands().size();
    prompts.expectError();
    pick("BIG");
    EXPECT_EQ(prompts.texts(), QStringList("The colour \"HUGE\" was not put into the book:\n"
                                           "L: 1000000 lies outside the range from 0.0 to 100.0."));
    QByteArray names;
    for (const QByteArray &command : sim.receivedCommands().mid(sent))
        if (command.contains("RN "))
            names += command;
    EXPECT_TRUE(names.contains("CYAN")) << names.toStdString();
    EXPECT_FALSE(names.contains("HUGE")) << names.toStdString();
    EXPECT_EQ(CellText(FrmMain->bookTable(0), 2, kzr::device::ColDisplay), "");
    EXPECT_EQ(GetDataFrm->CheckBoxes[0]->text(), "CYAN") << "the job is chosen all the same";
}

// FILTER: the days from From to the whole last second of To, without the unchecked
// references; rows without a reference stay.
TEST_F(LogTest, FilterByDaysAndCheckedReferences)
{
    pick("JOB 1");
    Table *log = GetDataFrm->DATATable;
    const QDate to(2024, 5, 7);
    appendAt(*log, "A0", QDateTime(to, QTime(23, 59, 30)));
    appendAt(*log, "A0", QDateTime(to.addDays(1), QTime(0, 0, 10)));
    appendAt(*log, "A2", QDateTime(to, QTime(12, 0)));
    appendAt(*log, QVariant(), QDateTime(to, QTime(12, 0)));
    appendAt(*log, "A1", QDateTime(to.addDays(-3), QTime(0, 0)));
    GetDataFrm->FromDT->setDate(to.addDays(-3));
    GetDataFrm->ToDT->setDate(to);
    GetDataFrm->CheckBoxes[1]->setChecked(true);
    GetDataFrm->CheckBoxes[2]->setChecked(false);
    GetDataFrm->FilterbtnClick();
    QStringList shown;
    for (int r = 0; r < GetDataFrm->DATASource->rowCount(); ++r)
        shown << GetDataFrm->DATASource->index(r, log->fieldIndex("REF")).data().toString();
    EXPECT_EQ(shown, QStringList({"A0", "", "A1"}));
    EXPECT_EQ(GetDataFrm->Charts.lab.series()[0].x.size(), 3) << "the charts follow the filter";

    // A reading outside the filter is stored, not shown.
    measure("A0", 50, 0, 0, 6);
    EXPECT_EQ(GetDataFrm->DATASource->rowCount(), 3);
    EXPECT_EQ(GetDataFrm->Charts.lab.series()[0].x.size(), 3);
}

// CLEAR asks first, and empties the log of the job shown, wherever the library's job cursor
// has gone since.
TEST_F(LogTest, ClearEmptiesTheShownJobsLogAfterYes)
{
    QString error;
    ASSERT_TRUE(ensureJobTable(*GetDataFrm->KALMIRDBData, "OTHER", &error));
    appendAt(*logOf("OTHER"), "A0", QDateTime::currentDateTime());
    pick("JOB 1");
    measure("A0", 50, 0, 0, 1);
    FrmColorDB->JOBTAB->setRecNo(FrmColorDB->JOBTAB->find("JOBID", "OTHER"));

    prompts.expectQuestion(false);
    GetDataFrm->ClearTabbtnClick();
    EXPECT_EQ(prompts.shown().last().text, messageText(8));
    EXPECT_EQ(GetDataFrm->DATATable->recordCount(), 1);

    prompts.expectQuestion(true);
    GetDataFrm->ClearTabbtnClick();
    EXPECT_TRUE(GetDataFrm->DATATable->isActive());
    EXPECT_EQ(GetDataFrm->DATATable->tableName(), "JOB_1");
    EXPECT_EQ(GetDataFrm->DATATable->recordCount(), 0);
    EXPECT_EQ(logOf("OTHER")->recordCount(), 1);
    EXPECT_TRUE(GetDataFrm->Charts.lab.series()[0].x.isEmpty());
}

// A job may only log into a table of its own: the template's, the engine's own names, another
// job's table and a table that is no log are refused with a message, and no table opens.
TEST_F(LogTest, TableNamesThatAreNotTheJobsOwnAreRefused)
{
    Table foreign(GetDataFrm->KALMIRDBData);
    foreign.setTableName("COLORLIB");
    ASSERT_TRUE(foreign.create(colorLibFields()));
    addJob("Datatab");
    addJob("sqlite_master");
    addJob("job_1");
    addJob("COLORLIB");
    const std::pair<QString, QString> cases[] = {
        {"Datatab", messageText(45).arg("Datatab", "Datatab")},
        {"sqlite_master", messageText(45).arg("sqlite_master", "sqlite_master")},
        {"job_1", messageText(46).arg("job_1", "JOB 1", "job_1")},
        {"COLORLIB", messageText(47).arg("COLORLIB", "COLORLIB")},
    };
    for (const auto &[job, text] : cases) {
        prompts.expectError();
        pick(job);
        EXPECT_EQ(prompts.shown().last().text, text);
        EXPECT_FALSE(GetDataFrm->DATATable->isActive()) << job.toStdString();
    }
    EXPECT_EQ(GetDataFrm->KALMIRDBData->tableNames(), QStringList({"COLORLIB", "DATATAB"}));
}

// Without a job a measurement is not stored and says so once.
TEST_F(LogTest, AReadingWithoutAJobIsReportedOnce)
{
    prompts.expectError();
    GetDataFrm->SetMessung("C  0.100 M  1.200 Y  0.900 K  0.050 L  50.00 a   0.00 b   0.00 A0");
    EXPECT_EQ(prompts.texts(), QStringList({messageText(48)}));
}

// SAVE writes the shown rows as text; the extension is compared without case, any other one is
// refused.
TEST_F(LogTest, SaveWritesTheTextFileOrRefusesAnUnknownExtension)
{
    pick("JOB 1");
    GetDataFrm->InfoEdit->setText("a\tb");
    measure("A0", 50, 1, 2, 1);
    prompts.expectSaveFile(path("DATABASEM/log.TXT"));
    GetDataFrm->ExportbtnClick();
    EXPECT_EQ(prompts.shown().last().file.filter, "Text file (*.txt);;Excel Sheet (*.xls);;Excel "
                                                  "Workbook (*.xlsx);;CGATS (*.cgats)");
    QFile file(path("DATABASEM/log.TXT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "\xEF\xBB\xBFRGB\tL\ta\tb\tdE\tC\tM\tY\tK\tREF\tDATETIME\tINFO\t\r");
    const QList<QByteArray> fields = lines[1].split('\t');
    ASSERT_EQ(fields.size(), 13);
    EXPECT_EQ(fields[1], "    50.000");
    EXPECT_EQ(fields[9], "A0");
    EXPECT_EQ(fields[11], "a b");
    EXPECT_EQ(QDateTime::fromString(QString(fields[10]), "yyyy-MM-dd HH:mm:ss"),
              GetDataFrm->DATATable->value(0, 10).toDateTime().addMSecs(
                  -GetDataFrm->DATATable->value(0, 10).toDateTime().time().msec()));

    // The same rows as a workbook, read back by xlrd: heading, numbers, the date as a date.
    prompts.expectSaveFile(path("DATABASEM/log.XLS"));
    GetDataFrm->ExportbtnClick();
    const QJsonObject book = xlrd::read(path("DATABASEM/log.XLS"));
    const QJsonArray sheets = book["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject sheet = sheets[0].toObject();
    EXPECT_EQ(sheet["name"].toString(), "KALMIRConnect");
    EXPECT_EQ(sheet["nrows"].toInt(), 2);
    const QJsonArray heading = sheet["rows"].toArray()[0].toArray();
    EXPECT_EQ(heading[1].toArray()[1].toString(), "L");
    EXPECT_TRUE(heading[1].toArray()[2].toBool()) << "bold heading";
    const QJsonArray row = sheet["rows"].toArray()[1].toArray();
    EXPECT_EQ(row[1].toArray()[0].toInt(), 2) << "L is a number";
    EXPECT_EQ(row[1].toArray()[1].toDouble(), 50.0);
    EXPECT_EQ(row[9].toArray()[1].toString(), "A0");
    EXPECT_EQ(row[10].toArray()[0].toInt(), 3) << "DATETIME is a date";

    // As an Office Open XML workbook, read back by openpyxl.
    prompts.expectSaveFile(path("DATABASEM/log.xlsx"));
    GetDataFrm->ExportbtnClick();
    const QJsonArray workbook = openpyxl::read(path("DATABASEM/log.xlsx"));
    ASSERT_EQ(workbook.size(), 1);
    EXPECT_EQ(workbook[0].toObject()["title"].toString(), "KALMIRConnect");
    const QJsonArray rows = workbook[0].toObject()["rows"].toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].toArray()[1].toArray()[2].toBool()) << "bold heading";
    EXPECT_EQ(rows[1].toArray()[1].toArray()[0].toDouble(), 50.0);
    EXPECT_EQ(rows[1].toArray()[9].toArray()[0].toString(), "A0");
    EXPECT_TRUE(rows[1].toArray()[10].toArray()[1].toBool()) << "DATETIME is a date";

    // As CGATS: the reading's set with its reference.
    prompts.expectSaveFile(path("DATABASEM/log.cgats"));
    GetDataFrm->ExportbtnClick();
    QFile cgats(path("DATABASEM/log.cgats"));
    ASSERT_TRUE(cgats.open(QIODevice::ReadOnly));
    const QList<QByteArray> text = cgats.readAll().split('\n');
    EXPECT_EQ(text[0], "CGATS.17");
    const qsizetype data = text.indexOf("BEGIN_DATA");
    ASSERT_GT(data, 0);
    const QList<QByteArray> set = text[data + 1].simplified().split(' ');
    ASSERT_EQ(set.size(), 11);
    EXPECT_EQ(set[1], "\"A0\"");
    EXPECT_EQ(set[3], "50") << "LAB_L";
    EXPECT_EQ(text[data + 2], "END_DATA");

    prompts.expectSaveFile(path("DATABASEM/log.csv"));
    prompts.expectError();
    GetDataFrm->ExportbtnClick();
    EXPECT_EQ(prompts.shown().last().text,
              messageText(51).arg(QDir::toNativeSeparators(path("DATABASEM/log.csv"))));
    EXPECT_FALSE(QFile::exists(path("DATABASEM/log.csv")));
}

// PDF writes the report of the shown rows and hands it to the viewer; poppler reads it back
// with the job, the footer text and the instrument's serial number.
TEST_F(LogTest, PdfWritesTheJobReportAndOpensIt)
{
    FrmSettings->GetIDbtnClick();
    const QString serial = CellText(FrmSettings->DeviceIDCard, 1, 1);
    ASSERT_FALSE(serial.isEmpty());
    pick("JOB 1");
    measure("A0", 50, 1, 2, 1);
    QFile text(path("REPORTTEXT.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Checked by the print room\r\n");
    text.close();
    const auto [file, document] = report();
    EXPECT_TRUE(file.startsWith(path("REPORTS/ZR_" + serial + "_JOB 1_"))) << file.toStdString();
    EXPECT_TRUE(document.contains("JOB 1"));
    EXPECT_TRUE(document.contains("Checked by the print room"));
    EXPECT_TRUE(document.contains(serial));
}

// Create Database onto an existing file creates nothing and keeps the database in use; a new
// name makes an empty measurement database and uses it.
TEST_F(LogTest, CreateDatabaseNeverReplacesAFile)
{
    QString error;
    ASSERT_TRUE(createMeasurementDatabase(path("DATABASEM/ZRDATADB.GEN"), &error));
    pick("JOB 1");
    measure("A0", 50, 0, 0, 1);
    const QString inUse = GetDataFrm->KALMIRDBData->fileName();
    prompts.expectSaveFile(path("DATABASEM/ZRDATADB.abs"));
    prompts.expectError();
    GetDataFrm->CreateDatabase1Click();
    EXPECT_TRUE(prompts.shown().last().text.startsWith(messageText(50).section("%1", 0, 0)));
    EXPECT_TRUE(GetDataFrm->KALMIRDBData->isConnected());
    EXPECT_EQ(GetDataFrm->KALMIRDBData->fileName(), inUse);
    EXPECT_EQ(GetDataFrm->DATATable->recordCount(), 1) << "the log stays open";

    prompts.expectSaveFile(path("DATABASEM/new.abs"));
    GetDataFrm->CreateDatabase1Click();
    EXPECT_TRUE(GetDataFrm->KALMIRDBData->isConnected());
    EXPECT_EQ(GetDataFrm->StatusPanel0->text(), "new.abs");
    EXPECT_EQ(GetDataFrm->KALMIRDBData->tableNames(), QStringList({"DATATAB"}));
    EXPECT_FALSE(GetDataFrm->DATATable->isActive());
}

// A measurement database that can no longer be opened when the window comes back is reported at
// that activation only. (A file that is no database is refused by Open Database before the one
// in use is closed.)
TEST_F(LogTest, AFailedConnectIsReportedOnce)
{
    const QString inUse = GetDataFrm->KALMIRDBData->fileName();
    GetDataFrm->close();
    QFile bad(inUse);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
    bad.write("this is no database");
    bad.close();
    prompts.expectError();
    GetDataFrm->FormActivate();
    GetDataFrm->FormActivate();
    EXPECT_EQ(prompts.shown().size(), 1);
    EXPECT_FALSE(GetDataFrm->KALMIRDBData->isConnected());
}

// A grid edit not posted yet is stored when the window closes.
TEST_F(LogTest, AnUnpostedEditIsStoredOnClose)
{
    pick("JOB 1");
    measure("A0", 50, 0, 0, 1);
    Table *log = GetDataFrm->DATATable;
    ASSERT_TRUE(log->edit());
    ASSERT_TRUE(log->field("INFO").setString("edited"));
    ASSERT_EQ(log->state(), Table::State::Edit);
    GetDataFrm->close();
    EXPECT_FALSE(log->isActive());
    ASSERT_TRUE(GetDataFrm->KALMIRDBData->connect());
    const auto stored = logOf("JOB_1");
    EXPECT_EQ(stored->text(0, stored->fieldIndex("INFO")), "edited");
}

// The demo instrument's series: readings around the references the chosen job sent to book A
// fill the log and its charts.
TEST_F(LogTest, DemoSeriesFillsTheLog)
{
    pick("JOB 1");
    DemoWindow demo(&sim);
    ASSERT_TRUE(demo.measureSeries());
    EXPECT_TRUE(QTest::qWaitFor([] { return GetDataFrm->DATATable->recordCount() == 50; }, 20000))
        << GetDataFrm->DATATable->recordCount();
    Table *log = GetDataFrm->DATATable;
    for (int r = 0; r < log->recordCount(); ++r) {
        const QString ref = log->text(r, log->fieldIndex("REF"));
        ASSERT_TRUE(ref == "A0" || ref == "A2") << ref.toStdString();
        const double L = log->value(r, log->fieldIndex("L")).toDouble();
        EXPECT_NEAR(L, ref == "A0" ? 48.0 : 55.0, 2.01);
    }
    EXPECT_EQ(GetDataFrm->Charts.dE.series()[0].x.size(), 50);

    sim.clearReferences();
    EXPECT_FALSE(demo.measureSeries()) << "an empty book A has nothing to scatter around";
}

} // namespace
