/*
 * Checks the settings window's serial link against a simulated instrument, through both the main
 * and the settings windows. The fixture points port 1 at the simulator and ports 2 to 8 at paths
 * in the test folder. It writes these ports before start, so the windows read the finished PORTS
 * section. Each test changes the simulator's behaviour: silence, slow or split replies, noise, a
 * dropped link or a new serial number. It then checks the status texts, the identity card cells,
 * the receive log, the prompts shown and the commands the simulator received.
 */
#include "ProgramFolder.h"
#include "SimulatedInstrument.h"
#include "core/Language.h"
#include "core/Profile.h"
#include "device/Protocol.h"
#include "device/ReceiveLog.h"
#include "device/SerialLink.h"
#include "ui/Settings.h"
#include "ui/WaitNotice.h"
#include "ui/main.h"
#include "zrsim/Simulator.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace kzr::core;
using namespace kzr::device;

namespace {

// The windows with the simulated instrument on port 1; ports 2 to 8 name no device, so the
// machine's own serial ports never take part.
class LinkTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // All eight ports get a dead path first, then port 1 is overwritten with the simulator;
        // start comes last so it sees the final configuration.
        for (int n = 1; n <= 8; ++n)
            setPort(n, path(QString("no-device-%1").arg(n)));
        setPort(1, sim.devicePath());
        start();
    }

    // n counts from 1 here, while connectPort takes the zero-based button index, so connectPort(0)
    // selects COM1.
    void setPort(int n, const QString &device)
    {
        setConfig("PORTS", QString("COM%1").arg(n), device);
    }

    // A cell with no item reads as empty, so an untouched card row compares equal to a cleared
    // one.
    QString card(const QTableWidget *table, int row, int column) const
    {
        const QTableWidgetItem *item = table->item(row, column);
        return item ? item->text() : QString();
    }

    // The settings widgets exist only after ensureBuilt, as SettingsWindowNeverShownMissesNothing
    // checks, so ComButtons cannot be used before it.
    void connectPort(int index)
    {
        FrmSettings->ensureBuilt();
        FrmSettings->ComButtons->button(index)->setChecked(true);
        FrmSettings->ConnectbtnClick();
    }

    // Members are built before SetUp runs, so the simulator's devicePath is ready for setPort(1).
    zrsim::Simulator sim;
};

TEST_F(LinkTest, ConnectAndIdentifyFromTheMainWindow)
{
    FrmMain->ConnectbtnClick();
    EXPECT_EQ(FrmMain->StatusPanel0->text(), "com1");
    EXPECT_EQ(FrmSettings->StatusText->text(), "connected");
    // The chosen port is saved as a zero-based index: COM1 is stored as 0, and COM3 as 2 in
    // RefreshMarksThePortsThatOpen.
    EXPECT_EQ(GetPrivateProfileString("KALMIRZR", "COM", "", 30, ini()), "0");
    const QTableWidget *id = FrmMain->DeviceIDCard;
    EXPECT_EQ(card(id, 0, 0), "KALMIR ZR");
    EXPECT_EQ(card(id, 0, 1), "V1.23A");
    EXPECT_EQ(card(id, 1, 0), "Serial No.");
    EXPECT_EQ(card(id, 1, 1), "42");
    EXPECT_EQ(card(id, 2, 1), "EPLK");
    EXPECT_EQ(card(id, 3, 1), "2019/3/12");
    EXPECT_EQ(card(id, 4, 0), "Calibration");
    EXPECT_EQ(card(id, 4, 1), "2024/5/6");
    EXPECT_TRUE(FrmSettings->RxMemo->toPlainText().contains("EE_CONFIG"));
}

// An open port is not an instrument: CONNECT says when nobody answers behind it.
TEST_F(LinkTest, ConnectToASilentInstrumentSaysThePortIsOpenButNobodyAnswered)
{
    sim.setSilent(true);
    prompts.expectError();
    EXPECT_EQ(FrmSettings->ConnectAndIdentify(FrmMain->DeviceIDCard),
              TFrmSettings::Connection::NoAnswer);
    // The port itself opened, so the status still names com1 while the card stays blank.
    EXPECT_EQ(FrmMain->StatusPanel0->text(), "com1");
    EXPECT_EQ(prompts.texts(),
              QStringList(GetLanguageString(IndexOf("MESSAGES") + 21).arg("com1")));
    EXPECT_EQ(card(FrmMain->DeviceIDCard, 0, 0), "") << "no identity came";

    sim.setSilent(false);
    prompts.clear();
    EXPECT_EQ(FrmSettings->ConnectAndIdentify(FrmMain->DeviceIDCard),
              TFrmSettings::Connection::Identified);
    EXPECT_TRUE(prompts.shown().isEmpty());

    // An instrument that stops answering leaves no identity behind on either card.
    sim.setSilent(true);
    prompts.expectError();
    EXPECT_EQ(FrmSettings->ConnectAndIdentify(FrmMain->DeviceIDCard),
              TFrmSettings::Connection::NoAnswer);
    for (const QTableWidget *id : {FrmMain->DeviceIDCard, FrmSettings->DeviceIDCard})
        for (int row = 0; row < id->rowCount(); ++row)
            EXPECT_EQ(card(id, row, 0) + card(id, row, 1), "") << row;
}

// CONNECT says that it waits for the identity and offers Cancel: the exchange under way ends, the
// configuration is not asked for, and the user hears how far it got.
TEST_F(LinkTest, ConnectCanBeCancelled)
{
    // Each case pairs the simulator's behaviour with the result and the WINDOWSDAY message shown
    // after Cancel. A silent instrument ends as NoAnswer with message 7. A slow one still delivers
    // the identity, so the model appears, but the configuration is never asked for.
    const struct
    {
        const char *name;
        bool silent;
        TFrmSettings::Connection connection;
        int message; // of the WINDOWSDAY section
        QString model;
    } cases[] = {
        {"silent", true, TFrmSettings::Connection::NoAnswer, 7, ""},
        {"slow", false, TFrmSettings::Connection::Identified, 8, "V1.23A"},
    };
    // Each reply is delayed by 50 ms, which leaves the 10 ms timer time to find the wait notice
    // and press Cancel while the exchange is still running.
    sim.setSlowMs(50);
    for (const auto &c : cases) {
        sim.setSilent(c.silent);
        QString shownText;
        QTimer presser;
        // The timer presses Cancel only once, the first time a notice shows; a non-empty shownText
        // serves as the pressed flag.
        QObject::connect(&presser, &QTimer::timeout, [&] {
            QDialog *notice = ShownWaitNotice();
            if (notice && shownText.isEmpty()) {
                shownText = NoticeText(notice);
                notice->findChild<QPushButton *>("WaitCancel")->click();
            }
        });
        presser.start(10);
        // Commands are counted from this point, so only this attempt's commands are compared; they
        // must be the identity request alone.
        const qsizetype before = sim.receivedCommands().size();
        prompts.clear();
        prompts.expectInformation();
        EXPECT_EQ(FrmSettings->ConnectAndIdentify(FrmMain->DeviceIDCard), c.connection) << c.name;
        presser.stop();
        EXPECT_EQ(shownText, kzr::ui::windowsDayText(6).arg("com1")) << c.name;
        EXPECT_EQ(prompts.texts(), QStringList(kzr::ui::windowsDayText(c.message).arg("com1")))
            << c.name;
        EXPECT_EQ(ShownWaitNotice(), nullptr) << c.name;
        EXPECT_EQ(sim.receivedCommands().mid(before), QList<QByteArray>{"I"}) << c.name;
        EXPECT_EQ(card(FrmMain->DeviceIDCard, 0, 1), c.model) << c.name;
        EXPECT_EQ(card(FrmMain->DeviceIDCard, 1, 1), "") << c.name << ": no configuration";
    }
}

// The settings window is built on its first show or first use; until then the session keeps
// receiving, and the window's log shows every line once it is built.
TEST_F(LinkTest, SettingsWindowNeverShownMissesNothing)
{
    EXPECT_EQ(FrmSettings->PageControl1, nullptr) << "not built at start";
    ASSERT_EQ(FrmSettings->RxMemo, nullptr);

    // The port is opened and used directly through RS, not through CONNECT, so nothing along this
    // path builds the window.
    FrmSettings->RS->setPortNumber(1);
    ASSERT_TRUE(FrmSettings->RS->open(ini()));
    ASSERT_TRUE(
        FrmSettings->RSSendWaitStr(cmdIdentity(), AwaitIdentity.text, AwaitIdentity.timeoutMs));
    FrmSettings->GetScreenClick();
    EXPECT_EQ(FrmSettings->ZRScreenOn, 0);
    EXPECT_EQ(FrmSettings->RxMemo, nullptr) << "receiving builds nothing";
    // ZRImage keeps a border, so display pixel (x, y) is drawn at (x+2, y+1). Display (0,0) is
    // checked at (2,1) and (199,95) at (201,96).
    EXPECT_EQ(QColor(FrmSettings->ZRImage.pixel(2, 1)) == Qt::black, sim.displayPixel(0, 0));
    EXPECT_EQ(QColor(FrmSettings->ZRImage.pixel(201, 96)) == Qt::black, sim.displayPixel(199, 95));

    // Building late must replay into RxMemo every line the log received before.
    FrmSettings->ensureBuilt();
    const QString early = FrmSettings->RxMemo->toPlainText();
    EXPECT_TRUE(early.contains("KALMIR ZR") && early.contains("ENDSCREEN")) << early.toStdString();
    EXPECT_EQ(early, FrmSettings->Log->lines().join('\n'));

    // CONNECT empties the log before its exchange, so the earlier screen lines go while the
    // configuration reply stays.
    FrmMain->ConnectbtnClick();
    EXPECT_EQ(FrmMain->StatusPanel0->text(), "com1");
    EXPECT_EQ(card(FrmMain->DeviceIDCard, 1, 1), "42");
    EXPECT_FALSE(FrmSettings->isVisible());
    const QString later = FrmSettings->RxMemo->toPlainText();
    EXPECT_TRUE(later.contains("EE_CONFIG")) << later.toStdString();
    EXPECT_FALSE(later.contains("ENDSCREEN")) << "connecting empties the log";
    EXPECT_EQ(later, FrmSettings->Log->lines().join('\n')) << "the memo follows the log";
}

TEST_F(LinkTest, RefreshMarksThePortsThatOpen)
{
    zrsim::Simulator third;
    setPort(3, third.devicePath());
    // Refresh tries each port. Ports that open get an upper-case caption (COM1, COM3) and the
    // others lower case. The link ends open on port 3, which is saved as index 2.
    FrmSettings->RefreshbtnClick();
    QStringList captions;
    for (int i = 0; i < 8; ++i)
        captions << FrmSettings->ComButtons->button(i)->text();
    EXPECT_EQ(captions,
              QStringList({"COM1", "com2", "COM3", "com4", "com5", "com6", "com7", "com8"}));
    EXPECT_TRUE(FrmSettings->RS->isOpen());
    EXPECT_EQ(FrmSettings->RS->portNumber(), 3);
    EXPECT_EQ(GetPrivateProfileInt("KALMIRZR", "COM", -1, ini()), 2);
    EXPECT_EQ(FrmMain->StatusPanel0->text(), "com3");
}

// The port went away since the last CONNECT: the user is told, and the identity of the
// instrument that was there is gone from the card.
TEST_F(LinkTest, NoPortAtAll)
{
    FrmMain->ConnectbtnClick();
    ASSERT_EQ(card(FrmMain->DeviceIDCard, 1, 1), "42");
    // A missing path on port 1 plays the part of a device removed since the last CONNECT.
    setPort(1, path("gone"));
    prompts.expectError();
    FrmMain->ConnectbtnClick();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(FrmSettings->ComButtons->button(i)->text(), QString("com%1").arg(i + 1));
    EXPECT_EQ(FrmSettings->StatusText->text(), "not connected");
    EXPECT_EQ(FrmMain->StatusPanel0->text(), "NC");
    for (int row = 0; row < FrmMain->DeviceIDCard->rowCount(); ++row)
        EXPECT_EQ(card(FrmMain->DeviceIDCard, row, 0) + card(FrmMain->DeviceIDCard, row, 1), "")
            << row;
    EXPECT_EQ(prompts.texts(),
              QStringList(GetLanguageString(IndexOf("WAITS") + 17).arg("com1", path("gone"))));
}

// A port the user may not open names the group that may and how to join it. Root may open
// anything, so as root CONNECT runs as the user "nobody" (the port then comes from the
// override, as nobody cannot read the test's configuration file).
TEST_F(LinkTest, PortWithoutPermissionNamesTheDialoutGroup)
{
    const QByteArray device = QFile::encodeName(sim.devicePath());
    // The original mode is saved before the test removes every permission bit with mode 0, so it
    // can be written back.
    struct stat before;
    ASSERT_EQ(::stat(device.constData(), &before), 0);
    ASSERT_EQ(::chmod(device.constData(), 0), 0);
    SerialLink::setPortOverride(1, sim.devicePath());
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    prompts.expectError();
    const TFrmSettings::Connection connection =
        FrmSettings->ConnectAndIdentify(FrmMain->DeviceIDCard);
    if (root) {
        // Root is restored before chmod, so the mode is reset with the same rights that removed
        // it.
        ASSERT_EQ(::seteuid(0), 0);
    }
    SerialLink::setPortOverride(1, QString());
    // Only the permission bits (07777) of the saved mode are written back.
    ASSERT_EQ(::chmod(device.constData(), before.st_mode & 07777), 0);

    EXPECT_EQ(connection, TFrmSettings::Connection::NoPort);
    ASSERT_EQ(prompts.texts().size(), 1);
    const QString text = prompts.texts().first();
    EXPECT_EQ(text, GetLanguageString(IndexOf("WAITS") + 18).arg("com1", sim.devicePath()));
    EXPECT_TRUE(text.contains("dialout") && text.contains("sudo usermod -aG dialout $USER"))
        << text.toStdString();
}

// Beside each port number the device it names; a device that turns up while the window is
// open (an adapter plugged in) appears there without a restart.
TEST_F(LinkTest, PortListFollowsDevicesWhileTheWindowIsShown)
{
    // The device list follows changes only while the window is shown.
    FrmSettings->show();
    EXPECT_EQ(FrmSettings->PortDevices.at(0)->text(), sim.devicePath());
    EXPECT_EQ(FrmSettings->PortDevices.at(3)->text(), path("no-device-4"));
    zrsim::Simulator plugged;
    SerialLink::setPortOverride(4, plugged.devicePath());
    // The test polls until the label changes, for up to 20 s, rather than expecting the change at
    // once.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return FrmSettings->PortDevices.at(3)->text() == plugged.devicePath(); }, 20000));
    // Clearing the override returns port 4 to its configured path for the rest of the fixture.
    SerialLink::setPortOverride(4, QString());
    FrmSettings->hide();
}

TEST_F(LinkTest, ScreenCaptureShowsTheDisplayUpright)
{
    connectPort(0);
    FrmSettings->GetScreenClick();
    EXPECT_EQ(FrmSettings->ZRScreenOn, 0);
    EXPECT_FALSE(FrmSettings->WaitResponse);
    int black = 0;
    // Every pixel of the 200 by 96 display is compared, and the test stops at the first mismatch.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool painted = QColor(FrmSettings->ZRImage.pixel(2 + x, 1 + y)) == Qt::black;
            ASSERT_EQ(painted, sim.displayPixel(x, y)) << x << "," << y;
            black += painted;
        }
    // More than 100 black pixels keeps a blank display and a blank image from passing the
    // comparison together.
    EXPECT_GT(black, 100) << "the display shows something";
    // The border corner at (0,0) must keep its colour after the capture is drawn.
    EXPECT_EQ(QColor(FrmSettings->ZRImage.pixel(0, 0)), QColor(136, 0, 21)) << "border kept";
}

TEST_F(LinkTest, SilentInstrumentLeavesTheCardAsItWas)
{
    connectPort(0);
    FrmSettings->GetIDbtnClick();
    ASSERT_EQ(card(FrmSettings->DeviceIDCard, 0, 1), "V1.23A");
    // Changing the serial to 7 means any reply that got through would show 7, so a card still
    // reading 42 proves that nothing was updated.
    sim.setSerial(7);
    sim.setSilent(true);
    FrmSettings->GetIDbtnClick();
    EXPECT_EQ(card(FrmSettings->DeviceIDCard, 1, 1), "42");
    EXPECT_FALSE(FrmSettings->RSSendWaitStr("\x1bI\r\n", "KALMIR ZR", 0))
        << "a time-out of 0 returns at once";
}

TEST_F(LinkTest, IdentityWithoutConfigurationReplyUpdatesRowZeroOnly)
{
    connectPort(0);
    for (int row = 0; row < 5; ++row)
        FrmSettings->DeviceIDCard->setItem(row, 1, new QTableWidgetItem("old"));
    // The simulator answers commands until it receives one containing Ec, then goes silent. The
    // identity reply arrives but the next one does not, so only row 0 changes.
    QObject::connect(&sim, &zrsim::Simulator::commandReceived, &sim,
                     [this](const QByteArray &command) {
                         if (command.contains("Ec"))
                             sim.setSilent(true);
                     });
    FrmSettings->GetIDbtnClick();
    EXPECT_EQ(card(FrmSettings->DeviceIDCard, 0, 1), "V1.23A");
    for (int row = 1; row < 5; ++row)
        EXPECT_EQ(card(FrmSettings->DeviceIDCard, row, 1), "old") << row;
}

TEST_F(LinkTest, ClosedPortSendsNothing)
{
    EXPECT_FALSE(FrmSettings->RS->isOpen());
    // A stale Response shows that the wait clears it even when the port is closed and nothing is
    // sent.
    FrmSettings->Response = "stale";
    EXPECT_FALSE(FrmSettings->RSSendWaitStr("\x1bI\r\n", "KALMIR ZR", 5000));
    EXPECT_EQ(FrmSettings->Response, "") << "emptied before anything is sent";
    FrmSettings->GetIDbtnClick();
    EXPECT_EQ(card(FrmSettings->DeviceIDCard, 0, 0), "");
    EXPECT_TRUE(sim.receivedCommands().isEmpty());
}

TEST_F(LinkTest, SplitRepliesAndNoiseAreHandled)
{
    // Replies arrive in pieces, and the identity must still be assembled into the card.
    sim.setSplit(true, 30);
    connectPort(0);
    FrmSettings->GetIDbtnClick();
    EXPECT_EQ(card(FrmSettings->DeviceIDCard, 1, 1), "42");

    sim.setSplit(false);
    sim.setNoise(true);
    // Waiting 300 ms for a text that never comes lets the noise reach the log. The log shows
    // control bytes as bracketed codes such as [0] and [27], and keeps the 0xFF character as it
    // is.
    FrmSettings->RSSendWaitStr("\x1bI\r\n", "never", 300);
    const QString log = FrmSettings->RxMemo->toPlainText();
    EXPECT_TRUE(log.contains("[0]") && log.contains("[27]") && log.contains(u'\u00ff'))
        << log.toStdString();
}

TEST_F(LinkTest, MeasurementLineEndsAWaitForAnEcho)
{
    connectPort(0);
    QTimer::singleShot(50, &sim,
                       [this] { sim.sendMeasurement(1.45, 0.062, 0, 0.1, 92, -1.5, 2.6); });
    // "RS 08" gets no reply from the instrument, so only the measurement line can end this wait.
    EXPECT_FALSE(FrmSettings->RSSendWaitStr("\x1bRS 08\r\n", "RN", 20000));
    // The wait returns false, but Response keeps the measurement line, with 1.45 written as 1.450.
    EXPECT_TRUE(FrmSettings->Response.startsWith("C  1.450 M  0.062"))
        << FrmSettings->Response.toStdString();
}

TEST_F(LinkTest, DroppedLinkIsNoticedAndAReconnectWorks)
{
    FrmMain->ConnectbtnClick();
    ASSERT_EQ(FrmMain->StatusPanel0->text(), "com1");
    sim.drop();
    QElapsedTimer clock;
    clock.start();
    // Polling with delay(20) keeps the event loop running, so the link can notice the drop, for up
    // to 5 s.
    while (FrmSettings->RS->isOpen() && clock.elapsed() < 5000)
        FrmSettings->delay(20);
    EXPECT_FALSE(FrmSettings->RS->isOpen());
    EXPECT_EQ(FrmSettings->StatusText->text(), "not connected");
    EXPECT_EQ(FrmMain->StatusPanel0->text(), "NC");

    ASSERT_TRUE(sim.reopen());
    // Port 1 is written again after reopen, and serial 99 shows the card was filled by the new
    // connection.
    setPort(1, sim.devicePath());
    sim.setSerial(99);
    FrmMain->ConnectbtnClick();
    EXPECT_EQ(FrmMain->StatusPanel0->text(), "com1");
    EXPECT_EQ(card(FrmMain->DeviceIDCard, 1, 1), "99");
}

} // namespace
