/*
 * Drives the library window and the measure window end to end against the simulated instrument.
 * Three colours are posted to the library table, the measure window is opened from the library's
 * button, and the simulator sends three measurement lines. The test then checks the grids for the
 * latest reading and the average, the nearest-colour search, and the save back into the library.
 * Each reading is awaited through the window's average count before the next one is sent, so the
 * grids are checked only after all three have arrived.
 */
#include "SimulatedInstrument.h"
#include "core/mymath.h"
#include "data/Table.h"
#include "ui/ColorDB.h"
#include "ui/ColourShape.h"
#include "ui/GridCells.h"
#include "ui/Messung.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kzr::data;
using namespace kzr::ui;

namespace {

using MeasureEndToEndTest = SimulatedInstrumentTest;

// Measure pressed in the library, three readings taken on the instrument, the nearest library
// colour found and the average saved under a new name.
TEST_F(MeasureEndToEndTest, ThreeReadingsAveragedFoundAndSaved)
{
    start();
    connectInstrument();
    Table *colours = FrmColorDB->COLORLIBTAB;
    const QList<std::tuple<const char *, double, double, double>> library = {
        {"ORANGE", 62.0, 40.0, 60.0}, {"RED", 48.0, 68.0, 45.0}, {"BLUE", 30.0, 20.0, -50.0}};
    // Each row goes through append, the four field setters and post. The && chain stops at the
    // first step that fails, so one ASSERT covers the whole record.
    for (const auto &[name, L, a, b] : library) {
        ASSERT_TRUE(colours->append());
        ASSERT_TRUE(colours->field("Name").setString(name) && colours->field("L").setDouble(L) &&
                    colours->field("a").setDouble(a) && colours->field("b").setDouble(b) &&
                    colours->post());
    }
    FrmColorDB->ShowPage(2);
    FrmColorDB->StartMessbtn->click();
    TFrmMess *w = FrmMess;
    ASSERT_TRUE(w->isVisible());

    // Each row holds the seven values in the order sendMeasurement takes them. Going by the grids
    // below, the first four end up in the C, M, Y and K cells and the last three in L, a and b.
    const double readings[3][7] = {{0.05, 1.2, 1.0, 0.1, 50.0, 60.0, 40.0},
                                   {0.06, 1.25, 1.05, 0.1, 51.0, 61.0, 41.0},
                                   {0.07, 1.3, 1.1, 0.1, 52.3, 62.5, 41.5}};
    for (int n = 0; n < 3; ++n) {
        const double *r = readings[n];
        sim.sendMeasurement(r[0], r[1], r[2], r[3], r[4], r[5], r[6]);
        // The test waits on the window's count instead of sleeping, so no reading is sent before
        // the window has taken the one before it. If the count is still short of n + 1 after five
        // seconds, the test stops.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->AVGMess.count == n + 1; }, 5000))
            << "reading " << n + 1;
    }
    // The measurement grid shows only the latest reading: 52.30 and 1.300 are the third row's L
    // and M.
    EXPECT_EQ(CellText(w->MessGrid, 1, 1), "  52.30");
    EXPECT_EQ(CellText(w->MessGrid, 2, 3), "  1.300");
    EXPECT_EQ(w->CountLabel->text(), "# 3");
    const QStringList average = {CellText(w->AVGGrid, 0, 1), CellText(w->AVGGrid, 1, 1),
                                 CellText(w->AVGGrid, 2, 1), CellText(w->AVGGrid, 0, 3),
                                 CellText(w->AVGGrid, 1, 3), CellText(w->AVGGrid, 2, 3),
                                 CellText(w->AVGGrid, 3, 3)};
    // The averages, worked out: L is (50 + 51 + 52.3) / 3 = 51.10, a is (60 + 61 + 62.5) / 3 =
    // 61.17, b is (40 + 41 + 41.5) / 3 = 40.83, and C is (0.05 + 0.06 + 0.07) / 3 = 0.060.
    EXPECT_EQ(average,
              QStringList({"51.10", "61.17", "40.83", "0.060", "1.250", "1.050", "0.100"}));

    w->FindColorbtn->click();
    // RED is 8.58 from the average as shown; ORANGE and BLUE are further than 15.
    EXPECT_EQ(CellText(w->FindResGrid, 1, 0), "RED");
    // The differences from RED are 3.10, -6.83 and -4.17. Their squares sum to 73.65, whose root
    // is 8.58.
    EXPECT_EQ(CellText(w->FindResGrid, 1, 4), "8.58");
    // Beside it the difference in the job's formula: CIEDE2000 without a job.
    EXPECT_EQ(CellText(w->FindResGrid, 0, TFrmMess::MetricColumn), "dE 2000");
    EXPECT_EQ(CellText(w->FindResGrid, 1, TFrmMess::MetricColumn), "3.58");
    EXPECT_EQ(CellText(w->FindResGrid, 2, TFrmMess::MetricColumn), "");
    EXPECT_EQ(CellText(w->FindResGrid, 2, 0), "");
    // Row 2 is the last of the three library rows, counting from zero.
    EXPECT_EQ(colours->recNo(), 2) << "FIND leaves the library on its last row";

    SetCell(w->MessGrid, 0, 1, "PROOF RED");
    SetCell(w->MessGrid, 0, 3, "press 4");
    w->SaveToDBbtn->click();
    // The save adds one record to the three library colours.
    ASSERT_EQ(colours->recordCount(), 4);
    ASSERT_TRUE(colours->locate("Name", "PROOF RED"));
    const QStringList stored = {
        colours->field("L").asString(),     colours->field("a").asString(),
        colours->field("b").asString(),     colours->field("C").asString(),
        colours->field("M").asString(),     colours->field("Y").asString(),
        colours->field("K").asString(),     colours->field("dE").asString(),
        colours->field("D-Tol").asString(), colours->field("Descr").asString()};
    // The table holds the averages without the grid's padding or trailing zeros. Descr gets the
    // text typed into cell (0, 3), and Name gets the text from cell (0, 1).
    EXPECT_EQ(stored, QStringList({"51.1", "61.17", "40.83", "0.06", "1.25", "1.05", "0.1", "3",
                                   "0.05", "press 4"}));
    // RGB is checked against the screen colour computed from the stored L*a*b*, not against a
    // fixed number.
    EXPECT_EQ(colours->field("RGB").asInteger(), kzr::core::screenColourOfLab(51.1, 61.17, 40.83));
    // After a save, the count and the measurement grid start over empty.
    EXPECT_EQ(w->CountLabel->text(), "# 0");
    EXPECT_EQ(CellText(w->MessGrid, 1, 1), "");
}

} // namespace
