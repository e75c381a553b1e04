/*
 * Runs SerialLink against a pty that plays the instrument. A port number resolves to a device
 * first through a static per-port override, then through the [ports] section of an INI file.
 * Opening discards bytes that arrived earlier. Written bytes reach the pty unchanged. Incoming
 * blocks and device loss reach the fixture through the received and lost signals, which WaitLoop
 * gives the event loop time to deliver. Static helpers that order system devices, describe
 * adapters and list port entries are checked without a pty.
 */
#include "device/SerialLink.h"

#include "Pty.h"
#include "device/Protocol.h"
#include "device/WaitLoop.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kzr::device;

namespace {

constexpr int Port = 1;

// A link on port 1, pointed at a pty that plays the instrument.
class SerialLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(pty.isValid());
        ini = dir.filePath("KALMIRZRconnect.INI");
        // The override is static and shared by every link, so it is set before any open and
        // removed in TearDown.
        SerialLink::setPortOverride(Port, pty.devicePath());
        link.setPortNumber(Port);
        QObject::connect(&link, &SerialLink::received,
                         [this](const QByteArray &block) { received += block; });
        QObject::connect(&link, &SerialLink::lost, [this] { ++lost; });
    }
    void TearDown() override { SerialLink::setPortOverride(Port, {}); }

    bool writeIni(const QByteArray &text)
    {
        QFile file(ini);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }
    bool waitForReceived(qsizetype count)
    {
        // Received bytes arrive only through the event loop, so this waits for up to five seconds
        // while dispatching events.
        return WaitLoop::run([&] { return received.size() >= count; }, 5000);
    }

    QTemporaryDir dir;
    QString ini;
    Pty pty;
    SerialLink link;
    QByteArray received;
    int lost = 0;
};

TEST_F(SerialLinkTest, DevicePathFromOverrideThenConfigurationFile)
{
    // Section and key names match in any case, so lower-case "ports" and "com3" are found.
    ASSERT_TRUE(writeIni("[ports]\r\ncom3=/dev/pts/77\r\n[PORTS]\r\nCOM4=/dev/pts/88\r\n"));
    EXPECT_EQ(SerialLink::devicePath(3, ini), "/dev/pts/77");
    SerialLink::setPortOverride(3, "/dev/pts/99");
    EXPECT_EQ(SerialLink::devicePath(3, ini), "/dev/pts/99");
    SerialLink::setPortOverride(3, {});
    EXPECT_EQ(SerialLink::devicePath(3, ini), "/dev/pts/77");
    // The override from SetUp takes precedence for port 1 whether or not the INI file names it.
    EXPECT_EQ(SerialLink::devicePath(Port, ini), pty.devicePath());
    // Only the first section of that name counts.
    EXPECT_NE(SerialLink::devicePath(4, ini), "/dev/pts/88");
}

TEST_F(SerialLinkTest, SystemDevicesInAStableOrder)
{
    const QStringList found = {"/dev/ttyS1",   "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/pts/3",
                               "/dev/ttyUSB2", "/dev/ttyS0",    "/dev/ttyAMA0", "/dev/ttyACM1"};
    // USB devices come first, then ACM, then the plain serial ports, each group in numeric order
    // (2 before 10). Pseudo-terminals and the remaining names are left out.
    EXPECT_EQ(SerialLink::orderSerialDevices(found),
              QStringList({"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyACM1",
                           "/dev/ttyS0", "/dev/ttyS1"}));
}

TEST_F(SerialLinkTest, WritesCommandsAndDeliversReplies)
{
    ASSERT_TRUE(link.open(ini));
    EXPECT_TRUE(link.isOpen());
    EXPECT_TRUE(link.write(cmdIdentity()));
    EXPECT_EQ(pty.receive(cmdIdentity().size(), 5000), cmdIdentity());

    // The explicit length keeps the trailing NUL. Blocks are raw bytes, so the 0xff byte and the
    // NUL pass through untouched.
    const QByteArray reply("KALMIR ZR ZR-100\r\n\xff\x00", 20);
    ASSERT_TRUE(pty.send(reply));
    ASSERT_TRUE(waitForReceived(reply.size()));
    EXPECT_EQ(received, reply);
}

TEST_F(SerialLinkTest, OpeningPurgesWhatArrivedBefore)
{
    ASSERT_TRUE(pty.send("stale"));
    ASSERT_TRUE(link.open(ini));
    ASSERT_TRUE(pty.send("fresh"));
    ASSERT_TRUE(waitForReceived(5));
    EXPECT_EQ(received, "fresh");
}

TEST_F(SerialLinkTest, ClosedPortWritesNothing)
{
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(link.write(cmdIdentity()));
    EXPECT_TRUE(pty.receive(1, 100).isEmpty());
    ASSERT_TRUE(link.open(ini));
    link.close();
    // After close() a write fails just as it does before the first open.
    EXPECT_FALSE(link.write(cmdIdentity()));
    EXPECT_TRUE(pty.receive(1, 100).isEmpty());
}

TEST_F(SerialLinkTest, PortNumberChangesOnlyWhileClosed)
{
    ASSERT_TRUE(link.open(ini));
    link.setPortNumber(5);
    // A port change while open is ignored, and the link keeps its number.
    EXPECT_EQ(link.portNumber(), Port);
    link.close();
    link.setPortNumber(5);
    EXPECT_EQ(link.portNumber(), 5);
}

TEST_F(SerialLinkTest, MissingDeviceDoesNotOpen)
{
    SerialLink::setPortOverride(Port, dir.filePath("no-such-tty"));
    EXPECT_FALSE(link.open(ini));
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(link.openError(), QSerialPort::DeviceNotFoundError);
    // A failed open still records the path it tried.
    EXPECT_EQ(link.openedPath(), dir.filePath("no-such-tty"));
    link.setPortNumber(5);
    EXPECT_FALSE(link.open(ini)) << "port 5 names nothing here";
    EXPECT_EQ(link.openError(), QSerialPort::DeviceNotFoundError);
}

// A device the user may not open tells so, apart from a missing one; root may open anything,
// so as root the open runs as the user "nobody".
TEST_F(SerialLinkTest, DeviceWithoutPermissionSaysSo)
{
    const QByteArray device = QFile::encodeName(pty.devicePath());
    struct stat before;
    ASSERT_EQ(::stat(device.constData(), &before), 0);
    ASSERT_EQ(::chmod(device.constData(), 0), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    const bool opened = link.open(ini);
    const QSerialPort::SerialPortError error = link.openError();
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    // The mode and the effective user are restored before the results are checked, so the later
    // open can reach the device again.
    ASSERT_EQ(::chmod(device.constData(), before.st_mode & 07777), 0);
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, QSerialPort::PermissionError);
    EXPECT_FALSE(link.openErrorText().isEmpty());

    ASSERT_TRUE(link.open(ini));
    // A successful open resets openError to NoError.
    EXPECT_EQ(link.openError(), QSerialPort::NoError);
}

TEST(SerialPorts, AdapterDescriptionLeavesOutEmptyAndRepeatedParts)
{
    const struct
    {
        const char *manufacturer, *description, *serial, *shown;
    } cases[] = {
        {"FTDI", "FT232R USB UART", "A50285BI", "FTDI, FT232R USB UART, A50285BI"},
        {"Prolific", "", "", "Prolific"},
        {"", "USB-Serial Controller", " ", "USB-Serial Controller"},
        {"1a86", "1a86", "", "1a86"},
        {"", "", "", ""},
    };
    // Non-empty parts are joined with ", ". Blank parts, including whitespace-only ones, and a
    // part repeated from earlier are left out.
    for (const auto &c : cases)
        EXPECT_EQ(SerialLink::describeAdapter(c.manufacturer, c.description, c.serial), c.shown)
            << c.shown;
}

TEST_F(SerialLinkTest, PortEntriesNameEachPortsDevice)
{
    ASSERT_TRUE(writeIni("[PORTS]\r\nCOM3=/dev/pts/77\r\n"));
    // There is one entry per port from 1 up to the count, each resolved the same way as
    // devicePath: port 1 through the override, port 3 through the INI file.
    const QList<SerialLink::PortEntry> entries = SerialLink::portEntries(3, ini);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].path, pty.devicePath());
    EXPECT_EQ(entries[0].adapter, "") << "a pty says nothing of itself";
    EXPECT_EQ(entries[2].path, "/dev/pts/77");
}

TEST_F(SerialLinkTest, DeviceThatGoesAwayClosesThePortAndCanBeOpenedAgain)
{
    ASSERT_TRUE(link.open(ini));
    pty.hangUp();
    // Hanging up the master closes the link and emits lost. The later delay shows that the loss is
    // not reported again.
    EXPECT_TRUE(WaitLoop::run([&] { return lost > 0; }, 5000));
    EXPECT_FALSE(link.isOpen());
    WaitLoop::delay(50); // a loss is reported once
    EXPECT_EQ(lost, 1);

    Pty another;
    ASSERT_TRUE(another.isValid());
    SerialLink::setPortOverride(Port, another.devicePath());
    ASSERT_TRUE(link.open(ini));
    ASSERT_TRUE(another.send("RG\r\n"));
    ASSERT_TRUE(waitForReceived(4));
    EXPECT_EQ(received, "RG\r\n");
    // A new device under the same port opens and delivers data, and the old loss is not reported
    // again.
    EXPECT_EQ(lost, 1);
}

TEST_F(SerialLinkTest, BlockedOutputGivesUp)
{
    // Nobody reads the pty, so its queue fills and the write stops making progress.
    ASSERT_TRUE(link.open(ini));
    // A one-mebibyte write to an unread pty stops making progress. The write returns false, but
    // the port stays open.
    EXPECT_FALSE(link.write(QByteArray(1 << 20, 'x')));
    EXPECT_TRUE(link.isOpen());
}

} // namespace
