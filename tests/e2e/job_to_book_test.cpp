/*
 * Drives one job from the library table, through the library window and book A, to the simulated
 * instrument and back. Two colours are stored with append, field and post, and a job is built on
 * the job page from Insert, a typed ID and two recorded drags. Dropping the job list on book A
 * fills the grid and DownLoad sends it. ClearTab and UpLoad then refill the grid from what the
 * instrument stored.
 */
#include "Drags.h"
#include "SimulatedInstrument.h"
#include "data/Table.h"
#include "device/Records.h"
#include "ui/ColorDB.h"
#include "ui/DragDrop.h"
#include "ui/FDDDBGrid.h"
#include "ui/FieldEdits.h"
#include "ui/GridCells.h"
#include "ui/Navigator.h"
#include "ui/main.h"

#include <QCoreApplication>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace kzr::data;
using namespace kzr::device;
using namespace kzr::ui;

namespace {

using JobToBookTest = SimulatedInstrumentTest;

// A job built in the library window by drops, dropped on book A, sent to the instrument and read
// back: the book holds the library's values as the instrument keeps them.
TEST_F(JobToBookTest, JobDroppedOnABookRoundTripsThroughTheInstrument)
{
    // DownLoad and UpLoad need a connected instrument, and processEvents runs what start and
    // connect left queued before the library is edited.
    start();
    connectInstrument();
    QCoreApplication::processEvents();
    Table *colours = FrmColorDB->COLORLIBTAB;
    // The values sit on halves at the instrument's precision, so rounding shows: 48.25 becomes
    // 48.2, 74.75 becomes 74.8, 1.4375 becomes 1.438, and MAGENTA1 is longer than six characters.
    const QList<QList<std::pair<const char *, QVariant>>> library = {
        {{"Name", "MAGENTA1"},
         {"L", 48.25},
         {"a", 74.75},
         {"b", -3.25},
         {"dE", 2.0},
         {"C", 0.0625},
         {"M", 1.4375},
         {"Y", 0.0},
         {"K", 0.125},
         {"D-Tol", 0.05},
         {"Descr", "job colour"}},
        {{"Name", "CYAN"},
         {"L", 55.0},
         {"a", -37.5},
         {"b", -50.25},
         {"dE", 3.0},
         {"C", 1.5},
         {"M", 0.25},
         {"Y", 0.0625},
         {"K", 0.0},
         {"D-Tol", 0.1},
         {"Descr", "c"}},
    };
    // Each colour is its own record: append opens it, every field must accept its value and post
    // must store it, and the test stops at the first refusal.
    for (const auto &fields : library) {
        ASSERT_TRUE(colours->append());
        for (const auto &[field, value] : fields)
            ASSERT_TRUE(colours->field(field).setValue(value));
        ASSERT_TRUE(colours->post());
    }
    // The job is built on the library window's job page: Insert, a number, two colours dragged
    // from its colour list into slots 1 and 3, Post.
    TFrmColorDB *window = FrmColorDB;
    window->ShowPage(1);
    window->DBJobsNavigator->click(NavigatorBar::Button::Insert);
    QTest::keyClicks(window->DBJobIDEdit, "JOB 1");
    RecordedDrags drags;
    // List rows 0 and 1 go to slots 0 and 2, which are COLOR1 and COLOR3. Slot 1 stays empty,
    // which is why the book's second place comes back EMPTY.
    for (const auto &[row, slot] : {std::pair{0, 0}, {1, 2}}) {
        const QRect cell =
            window->SelColGrid->visualRect(window->SelColGrid->model()->index(row, 0));
        dragFrom(window->SelColGrid, cell.center());
        ASSERT_TRUE(dropOn(window->DBColor[slot], DragCode::ColourList,
                           window->DBColor[slot]->rect().center()));
    }
    window->DBJobsNavigator->click(NavigatorBar::Button::Post);
    Table *jobs = window->JOBTAB;
    // Browse after Post means the record was stored rather than left in Insert.
    ASSERT_EQ(jobs->state(), Table::State::Browse);
    EXPECT_EQ(jobs->field("COLOR1").asString(), "MAGENTA1");
    EXPECT_EQ(jobs->field("COLOR3").asString(), "CYAN");

    QTableWidget *book = FrmMain->bookTable(0);
    ASSERT_TRUE(dropOn(book->viewport(), DragCode::JobList, QPoint(100, 100)));
    FrmMain->DownLoadbtnClick();
    // Names reach the instrument cut or padded to six characters: MAGENTA1 becomes MAGENT, and
    // CYAN gets two trailing spaces.
    EXPECT_EQ(sim.reference(0, 0).name, "MAGENT");
    EXPECT_EQ(sim.reference(0, 2).name, "CYAN  ");
    // Clearing the grid first makes every value checked below come from UpLoad, not from the drop.
    FrmMain->ClearTabbtnClick();
    ASSERT_EQ(CellText(book, 1, ColName), "");
    FrmMain->UpLoadbtnClick();

    // Halves round to the even neighbour on the way to the instrument.
    const BookRow magenta = {displayColourCell(" 48.2", " 74.8", " -3.2"),
                             "MAGENT",
                             " 48.2",
                             " 74.8",
                             " -3.2",
                             "  2.0",
                             "0.062",
                             "1.438",
                             "0.000",
                             "0.125",
                             "0.050",
                             "01",
                             "job co"};
    const BookRow cyan = {displayColourCell(" 55.0", "-37.5", "-50.2"),
                          "CYAN  ",
                          " 55.0",
                          "-37.5",
                          "-50.2",
                          "  3.0",
                          "1.500",
                          "0.250",
                          "0.062",
                          "0.000",
                          "0.100",
                          "01",
                          "c     "};
    const BookRow empty = {"EMPTY"};
    const BookRow expected[] = {magenta, empty, cyan, empty, empty, empty, empty, empty};
    for (int r = 0; r < BookPlaces; ++r)
        EXPECT_EQ(BookRowOf(book, r + 1), expected[r]) << "row " << r + 1;
}

} // namespace
