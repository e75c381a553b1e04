#include "Certificate.h"
#include "Drags.h"
#include "SimulatedInstrument.h"
#include "core/Home.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/SaveFile.h"
#include "core/mymath.h"
#include "data/Database.h"
#include "data/ReferenceSets.h"
#include "data/Table.h"
#include "device/Session.h"
#include "reports/CreatePDF.h"
#include "service/MatchDisplay.h"
#include "ui/ColorDB.h"
#include "ui/ColourGrids.h"
#include "ui/FDDDBGrid.h"
#include "ui/GridCells.h"
#include "ui/MatchZR.h"
#include "ui/SaveRefDlg.h"
#include "ui/ServiceTexts.h"
#include "ui/WaitNotice.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kzr::core;
using namespace kzr::service;
using namespace kzr::ui;

namespace {

using Readings = std::array<int, 8>;

// The raw readings of a white and five patches.
const Readings White = {18000, 19200, 19800, 18600, 17400, 20400, 21000, 18000};
const Readings Patches[] = {
    {15000, 7200, 3600, 2400, 1800, 9000, 5400, 2400},
    {3600, 5400, 12600, 7200, 3000, 5400, 9600, 4800},
    {2400, 3000, 5400, 10800, 13800, 4200, 5400, 12600},
    {9000, 10200, 9600, 5400, 3000, 9000, 10200, 4200},
    {5400, 4800, 4200, 5400, 6000, 4800, 4800, 6000},
};
constexpr int PatchCount = int(std::size(Patches));

QString adcLine(const Readings &r)
{
    QString line;
    for (int i = 0; i < 8; ++i)
        line += QChar("ROGCBXYZ"[i]) + QString::asprintf("%6d ", r[i]);
    return line;
}

// The instrument whose table the matching should find: the readings give the references'
// L*a*b* through it.
CalibrationTable TrueTable()
{
    CalibrationTable table;
    table.fxyz[1] = {9000, 3000, 500, 0, 0, 16000, 0, 0};
    table.fxyz[2] = {0, 5000, 7000, 1000, 0, 0, 16000, 0};
    table.fxyz[3] = {0, 0, 0, 7000, 9000, 0, 0, 16000};
    return table;
}

// L*a*b* texts of the white and the patches as the true table gives them.
QList<QStringList> ReferenceTexts()
{
    MatchState truth;
    truth.table = TrueTable();
    truth.rows.count = PatchCount + 1;
    truth.rows.setReference(0, 92.0, 0.0, 2.6);
    truth.rows.setReading(0, adcLine(White));
    for (int k = 1; k <= PatchCount; ++k) {
        truth.rows.setReference(k, 0, 0, 0);
        truth.rows.setReading(k, adcLine(Patches[k - 1]));
    }
    allDe(truth);
    QList<QStringList> texts = {{"92.0", "0.0", "2.6"}};
    for (int k = 1; k <= PatchCount; ++k)
        texts.append({QString::number(truth.rows.lab[k][0], 'f', 2),
                      QString::number(truth.rows.lab[k][1], 'f', 2),
                      QString::number(truth.rows.lab[k][2], 'f', 2)});
    return texts;
}

class MatchTest : public SimulatedInstrumentTest
{
protected:
    void SetUp() override
    {
        SimulatedInstrumentTest::SetUp();
        setConfig("KALMIRZR", "COM", "0");
        setConfig("KALMIRZR", "MATCHZR", "muvendop");
        start();
        w = MatchFrm;
        w->ensureBuilt();
    }

    // Match Device from the main window: CLEAR, INIT against the instrument, the white row. The
    // instrument starts from a table of its own: white factors 1.0, no offsets, each of X, Y, Z
    // weighted towards its nearest channels.
    void openFromMenu()
    {
        const qint16 table[35] = {
            10000, 10000, 10000, 0,    0, 0, 0, 0,     0, 0, 0, 8000, 4000, 0,    0, 0, 16000, 0,
            0,     0,     4000,  8000, 0, 0, 0, 16000, 0, 0, 0, 0,    8000, 8000, 0, 0, 16000};
        for (int e = 0; e < 35; ++e)
            sim.setCalibrationWord(e, quint16(table[e]));
        connectInstrument();
        FrmMain->MatchDevice1->trigger();
        ASSERT_TRUE(w->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->matchState().table.complete(); }, 5000));
    }

    // The references typed into rows 1 to 6 and the instrument's readings of each, in order.
    void measureReferences()
    {
        const QList<QStringList> lab = ReferenceTexts();
        for (int r = 1; r <= lab.size(); ++r) {
            SetCell(w->MessGrid, r, 0, r == 1 ? "White" : QString("Patch %1").arg(r - 1));
            for (int c = 0; c < 3; ++c)
                SetCell(w->MessGrid, r, 2 + c, lab[r - 1][c]);
        }
        w->GetRefLab();
        w->MessGrid->setCurrentCell(1, 0);
        for (int r = 1; r <= PatchCount + 1; ++r) {
            sim.sendAdc(r == 1 ? White : Patches[r - 2]);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return w->matchState().rows.hasReading[r - 1]; }, 5000))
                << r;
        }
    }

    // The text of the last message shown, empty when none was.
    QString lastPrompt() const
    {
        const QStringList texts = prompts.texts();
        return texts.isEmpty() ? QString() : texts.last();
    }

    QStringList rowTexts(int row) const
    {
        QStringList texts;
        for (int c = 0; c < w->MessGrid->columnCount(); ++c)
            texts << CellText(w->MessGrid, row, c);
        return texts;
    }

    // SAVE with the name dialog answered (a dialog that should not have come is rejected).
    void saveSet(const std::optional<QString> &name)
    {
        QTimer::singleShot(0, [name] {
            if (name)
                SaveCalFrm->Edit1->setText(*name);
            name ? SaveCalFrm->accept() : SaveCalFrm->reject();
        });
        w->Savebtn->click();
    }

    TMatchFrm *w = nullptr;
};

// INIT reads the instrument's whole calibration table into the coefficient display; the readings
// of the references land row by row; MATCH lowers the error; CONFIG writes exactly the rounded
// table the window holds into the instrument, offsets excepted.
TEST_F(MatchTest, InitMeasureMatchAndConfigure)
{
    openFromMenu();
    sim.setCalibrationWord(3, quint16(-12));
    w->InitBtn->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return w->matchState().table.complete() && CellText(w->CALTable, 1, 2) == "-12"; },
        5000));
    EXPECT_EQ(rowTexts(1).mid(0, 5), QStringList({"", "16777215", "92.0", "0.0", "2.6"}));
    EXPECT_EQ(w->MessGrid->rowCount(), 2) << "the books are empty: the white only";
    EXPECT_EQ(CellText(w->CALTable, 2, 1), "10000") << "W of X";
    EXPECT_EQ(CellText(w->CALTable, 1, 2), "-12") << "K of R";
    EXPECT_EQ(CellText(w->CALTable, 2, 7), "16000") << "F[X] of x";
    EXPECT_EQ(CellText(w->CALTable, 4, 9), "16000") << "F[Z] of z";
    EXPECT_EQ(w->matchState().table.fxyz[0][0], -12);
    const QList<QByteArray> init = sim.receivedCommands();
    EXPECT_EQ(init.mid(init.lastIndexOf("EU3")), QList<QByteArray>({"EU3", "EN1", "Cc"}));

    w->MessGrid->setRowCount(PatchCount + 2);
    measureReferences();
    const MatchRows &rows = w->matchState().rows;
    EXPECT_EQ(rows.adcStrings[1].left(64), adcLine(Patches[0]).left(64)) << "the line as received";
    EXPECT_EQ(rows.adc[2],
              (std::array<double, 8>{3600, 5400, 12600, 7200, 3000, 5400, 9600, 4800}));
    EXPECT_FALSE(CellText(w->MessGrid, 6, 5).isEmpty()) << "dE shown";
    EXPECT_EQ(w->MessGrid->currentRow(), PatchCount + 1) << "the last row keeps the selection";

    w->Loopedit->setText("30");
    w->GetRefLab();
    MatchState before = w->matchState();
    const double startError = matchingError(before);
    w->Matchbtn->click();
    EXPECT_EQ(w->ITLabel->text(), "READY.");
    EXPECT_EQ(w->PRGBar->value(), w->PRGBar->maximum());
    MatchState after = w->matchState();
    EXPECT_LT(matchingError(after), startError / 4);
    const DeSummary de = shownDe(after.rows);
    EXPECT_EQ(w->dELabel->text(), "dE " + kzr::core::fixedText(de.max, 2));
    EXPECT_EQ(w->AVGdELabel->text(), "avg. dE " + deText(de.avg));
    EXPECT_EQ(CellText(w->CALTable, 2, 2), QString::number(std::lround(after.table.fxyz[1][0])));
    EXPECT_EQ(CellText(w->MessGrid, 1, 5), " 0.00") << "the white reproduces its reference";

    const std::optional<ConfigWords> words = configWords(after.table);
    ASSERT_TRUE(words);
    const int sent = int(sim.receivedCommands().size());
    w->SetZRbtn->click();
    EXPECT_TRUE(prompts.shown().isEmpty()) << "every write confirmed";
    const QList<QByteArray> config = sim.receivedCommands().mid(sent);
    ASSERT_EQ(config.size(), 8);
    EXPECT_EQ(config[0], configCommands(*words)[0].toLatin1());
    EXPECT_EQ(config.mid(6), QList<QByteArray>({"EN1", "CX"}));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(qint16(sim.calibrationWord(c)), words->w[c]) << c;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(qint16(sim.calibrationWord(11 + 8 * c + i)), words->f[c][i]) << c << i;
    }
    EXPECT_EQ(qint16(sim.calibrationWord(3)), -12) << "offsets are never written";
}

// EXIT during a MATCH: the search ends after its current round, "CX" goes out and the window
// closes. Meanwhile only EXIT is enabled, the main window's service items wait, and a
// calibration-table line that arrives waits for the end of the search.
TEST_F(MatchTest, ExitDuringMatchStopsAfterTheRound)
{
    openFromMenu();
    w->MessGrid->setRowCount(PatchCount + 2);
    measureReferences();
    w->GetRefLab();
    MatchState oneRound = w->matchState();
    MatchHooks stopAtOnce;
    stopAtOnce.stopRequested = [] { return true; };
    matchColor(oneRound, 1000, stopAtOnce);

    bool checked = false;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(w->matchRunning());
        EXPECT_TRUE(w->Closebtn->isEnabled());
        for (QWidget *control : std::initializer_list<QWidget *>{
                 w->Matchbtn, w->SetZRbtn, w->InitBtn, w->Savebtn, w->ClearTabbtn, w->MessGrid,
                 w->RefList, w->Loopedit, w->LoadReadingsbtn})
            EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
        EXPECT_FALSE(FrmMain->MatchDevice1->isEnabled());
        EXPECT_FALSE(FrmMain->CalibrateDensity1->isEnabled());
        session().receive("EC   0  9000\r\n");
        EXPECT_NE(w->matchState().table.w[0], 0.9) << "not while the search runs";
        checked = true;
        w->Closebtn->click();
    });
    w->Matchbtn->click();
    ASSERT_TRUE(checked);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(sim.receivedCommands().contains("CX"));
    EXPECT_EQ(w->matchState().table.fxyz, oneRound.table.fxyz) << "one round, then it stopped";
    EXPECT_DOUBLE_EQ(w->matchState().table.w[0], 0.9) << "the line was applied after the search";
    EXPECT_TRUE(w->Matchbtn->isEnabled());
    EXPECT_TRUE(FrmMain->MatchDevice1->isEnabled());
}

// Every way out of a running MATCH ends the search after its current round: EXIT, closing the
// window, closing the main window or quitting (those two are carried out after the search).
TEST_F(MatchTest, EveryWayOutEndsTheSearchAfterItsRound)
{
    openFromMenu();
    w->MessGrid->setRowCount(PatchCount + 2);
    measureReferences();
    const struct
    {
        const char *name;
        std::function<void()> request;
        bool closesMain = false;
    } cases[] = {
        {"EXIT", [this] { w->Closebtn->click(); }},
        {"window closed", [this] { w->close(); }},
        {"main window closed", [] { FrmMain->close(); }, true},
        {"quit",
         [] {
             QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
         }},
    };
    for (const auto &c : cases) {
        FrmMain->show();
        w->show();
        w->GetRefLab();
        MatchState oneRound = w->matchState();
        MatchHooks stopAtOnce;
        stopAtOnce.stopRequested = [] { return true; };
        matchColor(oneRound, 1000, stopAtOnce);
        bool requested = false, mainShownDuring = false;
        QTimer::singleShot(0, [&] {
            c.request();
            requested = true;
            mainShownDuring = FrmMain->isVisible();
        });
        w->Matchbtn->click();
        ASSERT_TRUE(requested) << c.name;
        EXPECT_TRUE(mainShownDuring) << c.name;
        EXPECT_EQ(FrmMain->isVisible(), !c.closesMain) << c.name;
        EXPECT_EQ(w->matchState().table.fxyz, oneRound.table.fxyz) << c.name;
        EXPECT_EQ(w->ITLabel->text(), "READY.") << c.name;
    }
}

// CONFIG reports a write the instrument did not confirm instead of beeping, and goes on with
// the rest; the simulator is silent for the first write only.
TEST_F(MatchTest, UnconfirmedWriteIsReported)
{
    openFromMenu();
    const quint16 wordX = sim.calibrationWord(0);
    w->SetCAlTAble("EC   0 11000");
    w->SetCAlTAble("EC   1 12000");
    QObject::connect(
        &sim, &zrsim::Simulator::commandReceived, &sim,
        [&](const QByteArray &command) { sim.setSilent(command.startsWith("EP 20100")); });
    prompts.expectError();
    w->SetZRbtn->click();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].text, messageText(57).arg("EP 20100 2AF8"));
    EXPECT_EQ(sim.calibrationWord(0), wordX) << "not carried out";
    EXPECT_EQ(sim.calibrationWord(1), 12000) << "the others were";
    EXPECT_EQ(sim.receivedCommands().last(), "CX");
}

// INIT against a slow and against a silent instrument: the window answers meanwhile, and the
// silent one leaves the table as it was.
TEST_F(MatchTest, StaysAnswerableWithSlowAndSilentInstrument)
{
    connectInstrument();
    w->show();
    for (const bool silent : {false, true}) {
        sim.setSlowMs(silent ? 0 : 300);
        sim.setSilent(silent);
        bool answered = false;
        QTimer::singleShot(50, [&] {
            w->Loopedit->setText(silent ? "7" : "8");
            w->SetADCValue(adcLine(White));
            answered = true;
        });
        w->InitBtn->click();
        EXPECT_TRUE(answered) << silent;
        EXPECT_EQ(w->Loopedit->text(), silent ? "7" : "8");
        EXPECT_TRUE(w->matchState().rows.hasReading[0]) << silent;
        if (!silent) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return w->matchState().table.complete(); }, 20000));
        } else {
            EXPECT_TRUE(w->matchState().table.complete()) << "the table read before stays";
            EXPECT_EQ(sim.receivedCommands().last(), "EU3") << "nothing after the failed wait";
        }
    }
}

// INIT and CONFIG say what they wait for and offer Cancel: the exchange under way ends, nothing
// after it is sent but the calibration mode's end, and the message says how far it got.
TEST_F(MatchTest, InitAndConfigCanBeCancelled)
{
    openFromMenu();
    const QStringList commands = configCommands(*configWords(w->matchState().table));
    const struct
    {
        const char *name;
        QPushButton *button;
        QByteArray cancelAt;
        QString waiting;
        QString message;
        QList<QByteArray> sentAfter; // from the cancelling command on
    } cases[] = {
        {"INIT", w->InitBtn, "EU3", waitText(7).arg(1).arg(2), waitText(13).arg(1).arg(2), {"EU3"}},
        {"CONFIG",
         w->SetZRbtn,
         commands[1].toLatin1(),
         waitText(8).arg(2).arg(commands.size()),
         waitText(14).arg(2).arg(commands.size()),
         {commands[1].toLatin1(), "CX"}},
        // At the last step the instrument still confirms storing the values it has.
        {"CONFIG storing",
         w->SetZRbtn,
         "EN1",
         windowsDayText(3).arg(commands.size()).arg(15),
         windowsDayText(4).arg(commands.size()),
         {"EN1", "CX"}},
    };
    sim.setSlowMs(50);
    for (const auto &c : cases) {
        QString shownText;
        const QMetaObject::Connection canceller = QObject::connect(
            &sim, &zrsim::Simulator::commandReceived, &sim, [&](const QByteArray &command) {
                if (command != c.cancelAt)
                    return;
                QTimer::singleShot(0, &sim, [&] {
                    for (QWidget *notice : QApplication::topLevelWidgets())
                        if (notice->objectName() == "WaitNotice" && notice->isVisible()) {
                            shownText = notice->findChild<QLabel *>("WaitText")->text();
                            notice->findChild<QPushButton *>("WaitCancel")->click();
                        }
                });
            });
        const qsizetype before = sim.receivedCommands().size();
        prompts.clear();
        prompts.expectError();
        c.button->click();
        QObject::disconnect(canceller);
        EXPECT_EQ(shownText, c.waiting) << c.name;
        EXPECT_EQ(prompts.texts(), QStringList(c.message)) << c.name;
        const QList<QByteArray> sent = sim.receivedCommands().mid(before);
        EXPECT_EQ(sent.mid(sent.indexOf(c.cancelAt)), c.sentAfter) << c.name;
    }
}

// Nothing is computed or sent when the white has no reading or the table cannot be written.
TEST_F(MatchTest, MatchAndConfigRefuseWhatTheyCannotDo)
{
    connectInstrument();
    const QList<QByteArray> before = sim.receivedCommands();
    prompts.expectError();
    w->SetZRbtn->click();
    EXPECT_EQ(lastPrompt(), messageText(55).arg(0).arg(35));

    SetCell(w->MessGrid, 1, 2, "92");
    SetCell(w->MessGrid, 1, 3, "0");
    SetCell(w->MessGrid, 1, 4, "0");
    prompts.expectError();
    w->Matchbtn->click();
    EXPECT_EQ(lastPrompt(), messageText(54));
    EXPECT_EQ(w->ITLabel->text(), "0");

    // A whole table whose white factor of Y is 0.
    for (int e = 0; e < 35; ++e)
        session().receive(QString::asprintf("EC  %2d %5d\r\n", e, e == 1 ? 0 : 100).toLatin1());
    ASSERT_TRUE(w->matchState().table.complete());
    prompts.expectError();
    w->SetZRbtn->click();
    EXPECT_EQ(lastPrompt(), messageText(56));
    QTest::qWait(100); // anything sent would arrive meanwhile
    EXPECT_EQ(sim.receivedCommands(), before);
}

// Save Readings writes every data row's line as received, CR LF, Windows-1252; Load Readings
// gives them back row by row after CLEAR. A line that is no ADC line keeps the row's line but
// moves on; lines beyond the grid are not taken. A failed write names the file and the reason.
TEST_F(MatchTest, ReadingsFileRoundTrip)
{
    openFromMenu();
    w->MessGrid->setRowCount(PatchCount + 2);
    measureReferences();
    const MatchRows measured = w->matchState().rows;
    w->SaveReadingsbtn->click();

    QFile file(path("MATCHREADINGS.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    ASSERT_EQ(lines.size(), PatchCount + 2) << "one line per data row and the last line end";
    EXPECT_TRUE(lines[0].startsWith(adcLine(White).toLatin1().trimmed()));
    for (int k = 0; k <= PatchCount; ++k)
        EXPECT_EQ(lines[k], measured.adcStrings[k].toLatin1() + "\r") << k;
    EXPECT_EQ(lines.last(), "");

    // CLEAR forgets the raw lines too: what Save Readings writes now holds no earlier reading.
    w->ClearTabbtnClick();
    EXPECT_EQ(w->matchState().rows.adc[1], (std::array<double, 8>{})) << "CLEAR drops readings";
    EXPECT_EQ(w->matchState().rows.adcStrings[1], "");
    w->SaveReadingsbtn->click();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\r\n").repeated(31)) << "31 rows, none read";
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QByteArray &line : lines.mid(0, lines.size() - 1))
        file.write(line + "\n");
    file.close();

    w->MessGrid->setRowCount(PatchCount + 2);
    prompts.expectInformation();
    w->LoadReadingsbtn->click();
    EXPECT_EQ(lastPrompt(), serviceText(ReadingsLoadedText)
                                .arg(PatchCount + 1)
                                .arg(QDir::toNativeSeparators(path("MATCHREADINGS.txt"))));
    for (int k = 0; k <= PatchCount; ++k)
        EXPECT_EQ(w->matchState().rows.adc[k], measured.adc[k]) << k;

    // 33 lines for 31 rows, the second no ADC line.
    QByteArray bytes;
    for (int n = 1; n <= 33; ++n)
        bytes +=
            (n == 2 ? QByteArray("no reading") : adcLine({n, 0, 0, 0, 0, 0, 0, 0}).toLatin1()) +
            "\r\n";
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    w->ClearTabbtnClick();
    prompts.expectInformation();
    w->LoadReadingsbtn->click();
    EXPECT_EQ(lastPrompt(), serviceText(ReadingsLoadedText)
                                .arg(30)
                                .arg(QDir::toNativeSeparators(path("MATCHREADINGS.txt"))))
        << "31 lines taken, one of them no reading";
    const MatchRows &loaded = w->matchState().rows;
    EXPECT_FALSE(loaded.hasReading[1]) << "no reading of this run";
    EXPECT_EQ(loaded.adc[2][0], 3);
    EXPECT_EQ(loaded.adc[30][0], 31) << "the last row takes line 31, lines 32 and 33 are not taken";
    EXPECT_EQ(w->MessGrid->currentRow(), 31);
    w->SaveReadingsbtn->click();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> all = file.readAll().split('\n');
    file.close();
    ASSERT_EQ(all.size(), 32) << "rows 1 to 31 and the last line end";
    EXPECT_EQ(all[1], "\r") << "row 2 has no reading";
    EXPECT_EQ(all[30], adcLine({31, 0, 0, 0, 0, 0, 0, 0}).toLatin1() + "\r") << "row 31 too";

    ASSERT_TRUE(file.remove());
    ASSERT_TRUE(QDir(home.path()).mkdir("MATCHREADINGS.txt"));
    prompts.expectError();
    w->SaveReadingsbtn->click();
    const QString withoutReason = saveFailedMessage(path("MATCHREADINGS.txt"), QString());
    EXPECT_TRUE(lastPrompt().startsWith(withoutReason));
    EXPECT_GT(lastPrompt().size(), withoutReason.size()) << "the reason is given";
}

// SAVE stores the grid as a set, one transaction; picking it in the list loads it again. A grid
// with a complete row after an incomplete one is refused before anything is asked, and a lock
// held by another user leaves the stored set as it was with the engine's message.
TEST_F(MatchTest, ReferenceSetSaveLoadAndRefusals)
{
    const QList<QStringList> lab = ReferenceTexts();
    for (int r = 1; r <= 3; ++r) {
        SetCell(w->MessGrid, r, 0, QString("Ref %1").arg(r));
        for (int c = 0; c < 3; ++c)
            SetCell(w->MessGrid, r, 2 + c, lab[r - 1][c]);
    }
    saveSet("Shop \"1\"");
    EXPECT_EQ(w->MessGrid->rowCount(), 4) << "cut after the last reference";
    ASSERT_EQ(w->RefList->count(), 1);
    EXPECT_EQ(w->RefList->currentText(), "Shop \"1\"");
    const QList<kzr::data::ReferenceTexts> stored =
        kzr::data::loadReferenceSet(*FrmColorDB->KALMIRDB, "Shop \"1\"", 31);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[2][0], "Ref 3");

    w->ClearTabbtnClick();
    EXPECT_EQ(CellText(w->MessGrid, 2, 0), "");
    w->RefList->setCurrentIndex(0);
    w->RefListChange();
    EXPECT_EQ(w->MessGrid->rowCount(), 4);
    EXPECT_EQ(CellText(w->MessGrid, 3, 0), "Ref 3");
    EXPECT_EQ(GetReal(CellText(w->MessGrid, 2, 3)), GetReal(lab[1][1]));
    EXPECT_EQ(w->matchState().rows.count, 3);
    EXPECT_TRUE(w->matchState().rows.hasReference[2]);

    // An empty name cuts the grid and saves nothing.
    SetCell(w->MessGrid, 3, 2, "");
    saveSet("");
    EXPECT_EQ(w->MessGrid->rowCount(), 3);
    EXPECT_EQ(kzr::data::loadReferenceSet(*FrmColorDB->KALMIRDB, "Shop \"1\"", 31), stored);
    EXPECT_EQ(w->RefList->count(), 1);
    w->MessGrid->setRowCount(4);
    for (int c = 0; c < 3; ++c)
        SetCell(w->MessGrid, 3, 2 + c, lab[2][c]);

    // Row 2 incomplete, row 3 complete: refused, nothing asked, nothing cut.
    SetCell(w->MessGrid, 2, 3, "");
    prompts.expectError();
    saveSet(std::nullopt);
    QCoreApplication::processEvents(); // the dialog answer that was not needed
    EXPECT_EQ(lastPrompt(), messageText(58).arg(2));
    EXPECT_EQ(w->MessGrid->rowCount(), 4);
    SetCell(w->MessGrid, 2, 3, "1.5");

    kzr::data::Database other;
    other.setFileName(FrmColorDB->KALMIRDB->fileName());
    ASSERT_TRUE(other.connect());
    ASSERT_TRUE(other.transaction());
    prompts.expectQuestion(true);
    prompts.expectError();
    saveSet("Shop \"1\"");
    EXPECT_TRUE(lastPrompt().startsWith(messageText(59).arg("Shop \"1\"").section("%2", 0, 0)));
    ASSERT_TRUE(other.rollback());
    const QList<kzr::data::ReferenceTexts> kept =
        kzr::data::loadReferenceSet(*FrmColorDB->KALMIRDB, "Shop \"1\"", 31);
    EXPECT_EQ(kept, stored) << "the set as it was";

    // Saving over the set asks first, naming how many rows are replaced by how many; No leaves
    // the set and the grid as they are.
    w->MessGrid->setRowCount(6);
    SetCell(w->MessGrid, 4, 0, "Ref 4");
    for (int c = 0; c < 3; ++c)
        SetCell(w->MessGrid, 4, 2 + c, lab[3][c]);
    prompts.expectQuestion(false);
    saveSet("Shop \"1\"");
    EXPECT_EQ(lastPrompt(), serviceText(ReplaceSetText).arg("Shop \"1\"").arg(3).arg(4));
    EXPECT_EQ(kzr::data::loadReferenceSet(*FrmColorDB->KALMIRDB, "Shop \"1\"", 31), stored);
    EXPECT_EQ(w->MessGrid->rowCount(), 6) << "not cut";
    prompts.expectQuestion(true);
    saveSet("Shop \"1\"");
    EXPECT_EQ(kzr::data::loadReferenceSet(*FrmColorDB->KALMIRDB, "Shop \"1\"", 31).size(), 4);

    // An empty grid is refused before the name is asked: the set named last stays.
    w->ClearTabbtnClick();
    prompts.expectError();
    saveSet(std::nullopt);
    QCoreApplication::processEvents(); // the dialog answer that was not needed
    EXPECT_EQ(lastPrompt(), serviceText(NoReferenceToSaveText));
    EXPECT_EQ(kzr::data::loadReferenceSet(*FrmColorDB->KALMIRDB, "Shop \"1\"", 31).size(), 4);
}

// CERTIFY: the certificate text read again, the matching grid's rows with a reading and a
// reference, the picked date and the dE labels; read back with poppler.
TEST_F(MatchTest, CertificateIsWritten)
{
    openFromMenu();
    FrmSettings->GetIDbtnClick();
    const QString serial = CellText(FrmSettings->DeviceIDCard, 1, 1);
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/SORVILOGO.jpg", path("SORVILOGO.jpg")));
    QFile text(path("DENSCALTEXT.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Matched by the service desk\r\n");
    text.close();
    w->MessGrid->setRowCount(PatchCount + 2);
    measureReferences();
    // A reference without a reading is left out, and the certificate says it is missing.
    w->MessGrid->setRowCount(PatchCount + 3);
    SetCell(w->MessGrid, 7, 2, "77.77");
    SetCell(w->MessGrid, 7, 3, "1.0");
    SetCell(w->MessGrid, 7, 4, "2.0");
    w->GetRefLab();
    w->CalRepMemo->setPlainText("edited");
    w->DateTimePicker1->setDateTime(QDateTime(QDate(2026, 5, 7), QTime(9, 15)));
    prompts.expectQuestion(true);
    QString file;
    const QString document = certifyAndRead(w->Certifybtn, &file);
    EXPECT_EQ(lastPrompt(), serviceText(ReadingsMissingText).arg(1).arg(PatchCount + 2));
    EXPECT_EQ(w->CalRepMemo->toPlainText(), "Matched by the service desk");
    EXPECT_EQ(file, path("CERTIFICATE/ZR_MATCHING_CERTIFICATE_" + serial + "_26-05-07_0915.pdf"));
    EXPECT_TRUE(document.contains("READINGS ARE MISSING: NOT CALIBRATED, NO VALIDITY"));
    EXPECT_FALSE(document.contains("VALID UNTIL"));
    EXPECT_TRUE(document.contains("Matched by the service desk"));
    // Runs of blanks read back as one.
    EXPECT_TRUE(document.simplified().contains(
        QString(w->dELabel->text() + " / " + w->AVGdELabel->text()).simplified()))
        << document.toStdString();
    EXPECT_TRUE(document.contains(CellText(w->MessGrid, 6, 5).trimmed()));
    EXPECT_FALSE(document.contains("77.77")) << "row 7 has no reading";

    // Every reference read: valid without a question, beside the first certificate.
    SetCell(w->MessGrid, 7, 2, "");
    w->GetRefLab();
    const QString valid = certifyAndRead(w->Certifybtn, &file);
    EXPECT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(file, path("CERTIFICATE/ZR_MATCHING_CERTIFICATE_" + serial + "_26-05-07_0915_2.pdf"));
    EXPECT_TRUE(valid.contains("CALIBRATION VALID UNTIL 2027/05/07")) << valid.toStdString();
}

// The button that writes the table into the instrument says so, from its own entry, in English
// and German.
TEST_F(MatchTest, WriteButtonHasItsOwnCaption)
{
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/German.txt", path("LANGUAGE/German.txt")));
    for (const auto &[language, caption] :
         {std::pair("English", "WRITE"), std::pair("German", "SCHREIBEN")}) {
        ASSERT_TRUE(LoadLanguage(language));
        w->SetLanguage();
        EXPECT_EQ(w->SetZRbtn->text(), caption);
        EXPECT_EQ(w->SetZRbtn->toolTip(), serviceText(WriteTableHint));
        EXPECT_NE(w->SetZRbtn->text(), GetLanguageString(IndexOf("MAINPANEL") + 10));
    }
}

// Four full books offer the white and 32 references to a grid of 31 rows: the window says how
// many were left out.
TEST_F(MatchTest, ReferencesBeyondTheGridAreReported)
{
    for (QTableWidget *book : {FrmMain->bookTable(0), FrmMain->bookTable(1), FrmMain->bookTable(2),
                               FrmMain->bookTable(3)})
        for (int r = 1; r <= 8; ++r) {
            SetCell(book, r, 0, "255");
            SetCell(book, r, 2, "50.0");
        }
    FrmMain->BookPages->setCurrentIndex(0);
    prompts.expectInformation();
    FrmMain->MatchDevice1->trigger();
    EXPECT_EQ(w->MessGrid->rowCount(), 32);
    EXPECT_EQ(lastPrompt(), serviceText(ReferencesLeftOutText).arg(33).arg(31).arg(2));
}

// Match Device takes the references of all four books or of the ISO table; a colour dropped from
// the colour list lands in the row under the point, counted with the grid's scrolling.
TEST_F(MatchTest, ReferencesFromBooksIsoTableAndColourList)
{
    SetCell(FrmMain->bookTable(0), 1, 0, "255");
    SetCell(FrmMain->bookTable(0), 1, 2, "50.0");
    SetCell(FrmMain->bookTable(0), 2, 0, "EMPTY");
    SetCell(FrmMain->bookTable(2), 8, 0, "65280");
    SetCell(FrmMain->bookTable(2), 8, 3, "-60.0");
    FrmMain->BookPages->setCurrentIndex(3);
    FrmMain->MatchDevice1->trigger();
    EXPECT_EQ(w->MessGrid->rowCount(), 4);
    EXPECT_EQ(rowTexts(2).mid(0, 5), QStringList({"", "255", "50.0", "", ""}));
    EXPECT_EQ(rowTexts(3).mid(0, 5), QStringList({"", "65280", "", "-60.0", ""}));
    EXPECT_EQ(w->MessGrid->currentRow(), 1);
    EXPECT_FALSE(w->matchState().rows.hasReference[1]) << "an empty cell is no reference";

    for (int r = 1; r <= 11; ++r)
        for (int c = 0; c < 4; ++c)
            SetCell(FrmMain->isoTable(), r, c, QString::number(r * 10 + c));
    FrmMain->BookPages->setTabVisible(4, true);
    FrmMain->BookPages->setCurrentIndex(4);
    FrmMain->MatchDevice1->trigger();
    EXPECT_EQ(w->MessGrid->rowCount(), 12);
    EXPECT_EQ(rowTexts(11).mid(1, 4), QStringList({"110", "111", "112", "113"}));
    EXPECT_DOUBLE_EQ(w->matchState().rows.refLab[0][0], 11);

    kzr::data::Table *colours = FrmColorDB->COLORLIBTAB;
    ASSERT_TRUE(colours->append());
    ASSERT_TRUE(colours->field("Name").setString("RED"));
    ASSERT_TRUE(colours->field("L").setDouble(47.5));
    ASSERT_TRUE(colours->field("a").setDouble(68.25));
    ASSERT_TRUE(colours->field("b").setDouble(48.0));
    ASSERT_TRUE(colours->post());
    w->resize(1200, 700);
    w->show();
    QCoreApplication::processEvents();
    w->PageControl1->setCurrentWidget(w->ColorsPage);
    QCoreApplication::processEvents();
    {
        RecordedDrags drags;
        dragFrom(w->SelColGrid,
                 w->SelColGrid->visualRect(w->SelColGrid->model()->index(0, 0)).center());
        EXPECT_EQ(drags.codes, QList<qint32>{DragCode::ColourList}) << "the colour list's drag";
    }
    QTableWidget *grid = w->MessGrid;
    const int h = grid->verticalHeader()->defaultSectionSize();
    ASSERT_TRUE(dropOn(grid->viewport(), DragCode::ColourList, QPoint(5, 3 * h + h / 2)));
    EXPECT_EQ(CellText(grid, 3, 0), "RED");
    EXPECT_EQ(CellText(grid, 3, 2), "47.5");
    EXPECT_DOUBLE_EQ(w->matchState().rows.refLab[2][1], 68.25);
    EXPECT_FALSE(dropOn(grid->viewport(), DragCode::FirstBook, QPoint(5, h), false))
        << "only from the colour list";
    ASSERT_GT(grid->viewport()->height(), 13 * h);
    ASSERT_TRUE(dropOn(grid->viewport(), DragCode::ColourList, QPoint(5, 13 * h - 2)));
    EXPECT_EQ(grid->rowCount(), 13) << "a drop below the last row adds one";
    EXPECT_EQ(CellText(grid, 12, 0), "RED");

    w->ClearTabbtnClick();
    grid->setFixedHeight(8 * h);
    QCoreApplication::processEvents();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    ASSERT_GT(grid->verticalHeader()->offset(), 0) << "the grid is scrolled";
    const QPoint at(5, h / 2);
    ASSERT_TRUE(dropOn(grid->viewport(), DragCode::ColourList, at));
    EXPECT_EQ(CellText(grid, grid->rowAt(at.y()), 0), "RED") << grid->rowAt(at.y());
}

} // namespace
