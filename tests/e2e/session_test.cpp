/*
 * Exercises InstrumentSession directly against the simulator, and then through the program's
 * windows. The first group checks that each kind of incoming line reaches its own signal, how a
 * bad screen row is reported, that nested sendAndWait calls share one waiting flag and response,
 * that a cancel request lasts until the outermost Sequence ends, and that a dropped link ends a
 * wait. The second group opens popups during a slow wait and checks that they can still be closed.
 * It also checks that closing the main window is put off until the wait has ended.
 */
#include "SimulatedInstrument.h"
#include "SimulatorSession.h"
#include "device/BookExchange.h"
#include "device/Protocol.h"
#include "device/SerialLink.h"
#include "device/Session.h"
#include "device/WaitLoop.h"
#include "ui/Settings.h"
#include "ui/main.h"
#include "zrsim/Simulator.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include <functional>

using namespace kzr::device;

namespace {

using kzr::device::InstrumentSession;

// A session of its own on the simulated instrument, and no window at all.
class SessionTest : public SimulatorSessionTest
{
protected:
    // Runs the event loop until done() holds or a few seconds have passed.
    static bool pumpUntil(const std::function<bool()> &done) { return WaitLoop::run(done, 5000); }
};

TEST_F(SessionTest, EachKindOfLineReachesItsSignal)
{
    QSignalSpy measurement(&session, &InstrumentSession::measurementLine);
    QSignalSpy density(&session, &InstrumentSession::densityLine);
    QSignalSpy calibration(&session, &InstrumentSession::calibrationTableLine);
    QSignalSpy adc(&session, &InstrumentSession::adcLine);
    QSignalSpy screenStart(&session, &InstrumentSession::screenStarted);
    QSignalSpy screenRow(&session, &InstrumentSession::screenRow);
    QSignalSpy screenEnd(&session, &InstrumentSession::screenEnded);
    QSignalSpy reply(&session, &InstrumentSession::replyLine);
    // For each screen row this records whether it decoded and which image row it was painted on.
    QList<std::pair<bool, int>> rows; // decoded, and the image row
    QObject::connect(&session, &InstrumentSession::screenRow,
                     [&](const ScreenRow &row, int imageRow) {
                         rows.append({row.ok, imageRow});
                     });
    // The order here sets the index that each case's counts array refers to.
    QSignalSpy *const spies[] = {&measurement, &density,   &calibration, &adc,
                                 &screenStart, &screenRow, &screenEnd,   &reply};
    const struct
    {
        const char *name;
        std::function<void()> send;
        // How many lines each spy above gets.
        std::array<int, 8> counts;
        bool endsAWait;
    } cases[] = {
        {"measurement",
         [&] { sim.sendMeasurement(1.45, 0.062, 0, 0.1, 92, -1.5, 2.6); },
         {1, 0, 0, 0, 0, 0, 0, 0},
         true},
        {"density",
         [&] { sim.sendDensity(1.45, 0.062, 0, 0.1, 'C'); },
         {0, 1, 0, 0, 0, 0, 0, 0},
         true},
        {"calibration table",
         [&] { session.send(cmdCalTable()); },
         {0, 0, 35, 0, 0, 0, 0, 0},
         false},
        {"ADC",
         [&] {
             sim.sendAdc({1234, 2345, 3456, 456, 5678, 6789, 7890, 8901});
         },
         {0, 0, 0, 1, 0, 0, 0, 0},
         false},
        {"screen dump", [&] { session.send(cmdScreen()); }, {0, 0, 0, 0, 1, 96, 1, 0}, true},
        {"identity", [&] { session.send(cmdIdentity()); }, {0, 0, 0, 0, 0, 0, 0, 1}, false},
    };
    for (const auto &c : cases) {
        for (QSignalSpy *spy : spies)
            spy->clear();
        // Every case starts with the waiting flag set. endsAWait says whether handling that case's
        // line clears it.
        session.waiting = true;
        c.send();
        // The event loop runs until every spy has at least its count. The result is not checked,
        // so a shortfall shows up in the count checks below.
        pumpUntil([&] {
            for (int i = 0; i < 8; ++i)
                if (spies[i]->count() < c.counts[i])
                    return false;
            return true;
        });
        // Pumping a little longer after the counts are reached catches any line beyond the
        // expected number.
        session.delay(50); // nothing more arrives
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(spies[i]->count(), c.counts[i]) << c.name << ", signal " << i;
        EXPECT_EQ(session.waiting, !c.endsAWait) << c.name;
    }
    // Only the identity case emits replyLine, so its first argument is the identity text. The
    // session also keeps that text as its response.
    EXPECT_TRUE(reply.at(0).at(0).toString().startsWith("KALMIR ZR V1.23A"));
    EXPECT_EQ(session.response, reply.at(0).at(0).toString());
    ASSERT_EQ(rows.size(), 96);
    // The 96 rows of a dump are numbered downward as they arrive, from 96 to 1.
    EXPECT_EQ(rows.front(), std::make_pair(true, 96)) << "the first row is painted at the bottom";
    EXPECT_EQ(rows.back(), std::make_pair(true, 1));
    // After a complete dump, no rows are still expected.
    EXPECT_EQ(session.screenRowsExpected, 0);
}

TEST_F(SessionTest, BadScreenRowIsAnnouncedAndTheRestOfItsBlockDropped)
{
    QSignalSpy failed(&session, &InstrumentSession::screenRowFailed);
    QSignalSpy calibration(&session, &InstrumentSession::calibrationTableLine);
    // The bytes go straight into the session, with no simulator involved: a SCREEN header, one row
    // whose second hex pair is not hexadecimal, and then a calibration line.
    session.receive("SCREEN\r\nFFZZ" + QByteArray(46, '0') + "\r\nEC dropped\r\n");
    ASSERT_EQ(failed.count(), 1);
    const ScreenRowError error = failed.at(0).at(0).value<ScreenRowError>();
    EXPECT_EQ(error.kind, ScreenRowError::Kind::NotHexadecimal);
    // The bad row is the first row of the block, and the error names its offending pair.
    EXPECT_EQ(error.rowNumber, 1);
    EXPECT_EQ(error.pair, "ZZ");
    // The EC line falls inside the screen block, so it is dropped instead of reaching
    // calibrationTableLine.
    EXPECT_EQ(calibration.count(), 0);
    // Only the failed row is counted off the block: 95 of the 96 rows are still expected.
    EXPECT_EQ(session.screenRowsExpected, 95);
}

TEST_F(SessionTest, WaitsNestAndShareTheLinkState)
{
    // The simulator answers only after 300 ms, so the inner wait starts while the outer one is
    // still waiting.
    sim.setSlowMs(300);
    bool inner = false;
    int innerDepth = 0;
    // After 50 ms, from inside the outer wait's event loop, a second sendAndWait starts. Its own
    // zero-delay timer reads WaitLoop's depth from within the nested loop.
    QTimer::singleShot(50, &session, [&] {
        QTimer::singleShot(0, &session, [&] { innerDepth = WaitLoop::depth(); });
        inner = session.sendAndWait(cmdConfig(), AwaitConfig.text, 5000);
    });
    // The identity line arrives during the inner wait, which goes on to the configuration
    // line; the outer wait then finds that line and runs into its time-out.
    const bool outer = session.sendAndWait(cmdIdentity(), AwaitIdentity.text, 1500);
    EXPECT_TRUE(inner);
    // A depth of 2 shows that the inner wait runs inside the outer wait's loop.
    EXPECT_EQ(innerDepth, 2);
    EXPECT_FALSE(outer);
    EXPECT_TRUE(session.response.startsWith("EE_CONFIG")) << session.response.toStdString();
    // The simulator received both commands, identity first.
    EXPECT_EQ(sim.receivedCommands(), QList<QByteArray>({"I", "Ec"}));
}

// A cancel asked for during an exchange lets it end; the exchanges after it are counted as
// cancelled and never sent. The request lasts until the outermost sequence ends, and outside
// any sequence there is nothing to cancel.
TEST_F(SessionTest, CancelStopsASequenceBetweenExchanges)
{
    // Outside any Sequence, a cancel is ignored.
    session.cancel();
    EXPECT_FALSE(session.cancelRequested()) << "no sequence runs";
    QStringList sent;
    QObject::connect(&sim, &zrsim::Simulator::commandReceived, &session,
                     [&](const QByteArray &command) {
                         sent << QString::fromLatin1(command);
                         // The cancel is asked for while the third request's exchange is still
                         // running.
                         if (command.startsWith("RG 02"))
                             session.cancel();
                     });
    {
        InstrumentSession::Sequence outer(session);
        TransferTally tally(session);
        // All eight uploads are attempted. The five after the cancel are counted as tried but
        // never sent.
        for (int ref = 0; ref < 8; ++ref)
            tally.attempt([&] { return uploadReference(session, 0, ref).has_value(); });
        EXPECT_EQ(sent, (QStringList{"RG 00", "RG 01", "RG 02"}));
        // The third exchange, during which the cancel came in, still completes, so three get
        // through.
        EXPECT_EQ(tally.through(), 3);
        EXPECT_EQ(tally.tried(), 8);
        EXPECT_TRUE(tally.cancelled());
        EXPECT_FALSE(tally.complete());
        // While the request stands, a download returns Cancelled and nothing is sent.
        EXPECT_EQ(downloadReference(session, 0, 0, BookRow{{"1", "N"}}, false, {}),
                  Exchange::Cancelled);
        {
            InstrumentSession::Sequence inner(session);
            // Entering an inner Sequence leaves the outer request in place, and leaving it does
            // not clear it either.
            EXPECT_TRUE(session.cancelRequested()) << "an inner sequence shares the cancel";
        }
        EXPECT_TRUE(session.cancelRequested());
    }
    // Leaving the outermost Sequence clears the request.
    EXPECT_FALSE(session.cancelRequested());
    InstrumentSession::Sequence next(session);
    TransferTally tally(session);
    tally.attempt([&] { return uploadReference(session, 0, 7).has_value(); });
    // One upload in a fresh Sequence goes through, so the tally is complete.
    EXPECT_TRUE(tally.complete()) << "the next sequence starts afresh";
}

TEST_F(SessionTest, DroppedLinkEndsARunningWait)
{
    QSignalSpy lost(&session, &InstrumentSession::linkLost);
    // The simulator never answers, so only the drop or the guard below can end the wait.
    sim.setSilent(true);
    bool guardFired = false;
    // After 100 ms the simulator closes its end of the link.
    QTimer::singleShot(100, &sim, [&] { sim.drop(); });
    // Ends the wait should the drop go unnoticed, so that the test fails instead of hanging.
    QTimer::singleShot(15000, &session, [&] {
        guardFired = true;
        session.waiting = false;
    });
    // The 60-second time-out is longer than the 15-second guard. A false result with the guard
    // unfired shows that the drop itself ended the wait.
    EXPECT_FALSE(session.sendAndWait(cmdIdentity(), AwaitIdentity.text, 60000));
    EXPECT_FALSE(guardFired);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(session.link().isOpen());
    EXPECT_FALSE(session.waiting);
}

// The program's windows on the simulated instrument on port 1.
class WaitingWindowsTest : public SimulatedInstrumentTest
{
protected:
    // The main and settings windows are shown and the events are handled before the reply is
    // slowed down.
    void SetUp() override
    {
        SimulatedInstrumentTest::SetUp();
        start();
        connectInstrument();
        FrmMain->show();
        FrmSettings->show();
        QCoreApplication::processEvents();
        // The reply comes late, so that everything below happens inside the wait.
        sim.setSlowMs(1000);
    }
    bool askIdentity()
    {
        // The wait goes through the settings window, with the identity reply's text and time-out.
        return FrmSettings->RSSendWaitStr(cmdIdentity(), AwaitIdentity.text,
                                          AwaitIdentity.timeoutMs);
    }
};

TEST_F(WaitingWindowsTest, DialogsMenusAndTooltipsCloseDuringAWait)
{
    const struct
    {
        const char *name;
        // Opens the popup, closes it as the user would and tells whether it is gone.
        std::function<bool()> openAndClose;
    } cases[] = {
        {"question answered No",
         [] {
             // The box has the main window as its parent and runs its own exec loop inside the
             // wait's loop.
             QMessageBox box(QMessageBox::Question, "KALMIR ZR Connect", "Go on?",
                             QMessageBox::Yes | QMessageBox::No, FrmMain);
             QTimer::singleShot(100, &box, [&box] { box.button(QMessageBox::No)->click(); });
             // Hiding ends exec() should the click not close the box, so the test fails
             // instead of hanging.
             bool stuck = false;
             // A second timer ends exec() if the click fails; stuck then makes the case fail.
             QTimer::singleShot(5000, &box, [&] {
                 stuck = true;
                 box.hide();
             });
             const int answer = box.exec();
             return answer == QMessageBox::No && !box.isVisible() && !stuck;
         }},
        {"menu closed with Escape",
         [] {
             QMenu menu(FrmMain);
             menu.addAction("Upload");
             menu.popup(FrmMain->geometry().center());
             // Escape has to close the menu even though a wait is running underneath.
             QTest::keyClick(&menu, Qt::Key_Escape);
             return !menu.isVisible();
         }},
        {"tooltip hidden",
         [] {
             QToolTip::showText(FrmSettings->geometry().center(), "tip", FrmSettings);
             // The tip may fade out instead of vanishing at once, so the case waits up to three
             // seconds for it to go.
             QToolTip::hideText(); // it goes after a short while
             return WaitLoop::run([] { return !QToolTip::isVisible(); }, 3000);
         }},
    };
    for (const auto &c : cases) {
        bool closed = false;
        // Each popup opens 100 ms into the wait from a timer, so it is created and closed inside
        // the wait's event loop.
        QTimer::singleShot(100, FrmMain, [&] { closed = c.openAndClose(); });
        // The reply comes about a second later and ends the wait with success.
        EXPECT_TRUE(askIdentity()) << c.name << ": the wait ends on its reply";
        EXPECT_TRUE(closed) << c.name;
        EXPECT_TRUE(FrmSettings->isVisible()) << c.name;
        EXPECT_TRUE(FrmMain->isVisible()) << c.name;
    }
}

TEST_F(WaitingWindowsTest, MainWindowClosedDuringAWaitClosesAfterIt)
{
    bool shownDuringWait = false, settingsShownDuringWait = true;
    // The close is asked for 100 ms into the wait. The visibility read right after it shows
    // whether the close was held back.
    QTimer::singleShot(100, FrmMain, [&] {
        FrmMain->close();
        // The main window is still visible at this point, while the settings window is already
        // hidden.
        shownDuringWait = FrmMain->isVisible();
        settingsShownDuringWait = FrmSettings->isVisible();
    });
    EXPECT_TRUE(askIdentity());
    EXPECT_TRUE(shownDuringWait) << "held back while the exchange runs";
    EXPECT_FALSE(settingsShownDuringWait) << "the settings window hides meanwhile";
    EXPECT_FALSE(FrmMain->isVisible()) << "carried out once the wait has ended";
}

} // namespace
