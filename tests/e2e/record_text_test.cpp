/*
 * Checks that a book row with an escape character and a line break in its name and description
 * goes down to the simulated instrument as one reference record, with those characters sent as
 * spaces, and that no other reference changes.
 */
#include "SimulatedInstrument.h"
#include "device/Records.h"
#include "device/SerialLink.h"
#include "ui/GridCells.h"
#include "ui/Settings.h"
#include "ui/main.h"
#include "zrsim/Simulator.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace kzr::device;
using namespace kzr::ui;

namespace {

// A book row with a name and description as a user could type or import them.
class RecordTextTest : public SimulatedInstrumentTest
{
protected:
    void SetUp() override
    {
        SimulatedInstrumentTest::SetUp();
        start();
        connectInstrument();
        // Runs the events the connection queued, so each test starts after the connection's own
        // exchanges.
        QCoreApplication::processEvents();
    }
};

TEST_F(RecordTextTest, NameWithControlCharactersArrivesAsOneRecordAndResetsNothing)
{
    // A reference elsewhere on the instrument, which a reset ("ER") would empty.
    zrsim::Reference kept;
    kept.name = "KEPT  ";
    kept.L = 0x0398;
    kept.flag = 0x01;
    // This reference, in book 1 at slot 5, must still compare equal at the end.
    sim.setReference(1, 5, kept);
    const QString esc(QChar(27));
    BookRow row;
    row[ColDisplay] = "255";
    // In the record, ESC, CR and LF each become a space and the name is padded to six characters:
    // "A ER  ".
    row[ColName] = "A" + esc + "ER\r\n";
    row[ColL] = "92.0";
    row[ColDescr] = "x" + esc + "D";
    SetBookRow(FrmMain->bookTable(0), 1, row);

    // Downloading sends the record commands shown below. The text stays inside the RN line, so
    // "ER" never arrives as a command of its own.
    FrmMain->DownLoad1->trigger();

    const QList<QByteArray> expected = {
        "RS 08",
        "D",
        "RN 00 A ER  x D   ",
        "RC 00 0398 0000 0000 00 01",
        "RD 00 0000 0000 0000 0000 0000",
        "RS 08",
        "D",
        "D",
    };
    EXPECT_EQ(sim.receivedCommands(), expected);
    EXPECT_EQ(sim.reference(0, 0).name, "A ER  ");
    EXPECT_EQ(sim.reference(0, 0).descr, "x D   ");
    EXPECT_EQ(sim.reference(0, 0).L, 0x0398);
    // The untouched slot shows that no reset reached the instrument.
    EXPECT_EQ(sim.reference(1, 5), kept);
}

} // namespace
