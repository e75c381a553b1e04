/*
 * Checks how the program fits its 1968 × 1282 design to a screen. designScale shrinks the design
 * into the available area but not below MinimumDesignScale, startClientSize gives the client size
 * to start with, and frameWithin moves and shrinks a window frame into an area. A database grid
 * must share its width among its columns. The main window is resized to the start sizes for 1366 ×
 * 768 and 1920 × 1080 screens, and every book's rows, columns and locks must then be on view and
 * level. Pixels read from a book table show numbers right-aligned and names left-aligned.
 */
#include "ProgramFolder.h"
#include "data/Table.h"
#include "device/Records.h"
#include "ui/ColorDB.h"
#include "ui/DesignScale.h"
#include "ui/FDDDBGrid.h"
#include "ui/GridCells.h"
#include "ui/main.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace kzr::device;
using namespace kzr::ui;

namespace {

TEST(DesignScale, FitsTheDesignIntoTheScreenButKeepsItReadable)
{
    const QSize design(1968, 1282);
    const struct
    {
        QSize available;
        double scale;
    } cases[] = {
        {{2560, 1400}, 1.0},                  // the design fits
        {{1920, 1040}, (1040.0 - 40) / 1282}, // height decides
        {{1600, 1200}, 1600.0 / 1968},        // width decides
        {{1366, 728}, MinimumDesignScale},    // a small screen: the least scale
        {{800, 600}, MinimumDesignScale},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(designScale(design, c.available), c.scale) << c.available.width();
    // The small screen yields its full width and its height less the same 40 (728 − 40 = 688). A
    // design that fits is kept at its own size.
    EXPECT_EQ(startClientSize(design, {1366, 728}), QSize(1366, 688));
    EXPECT_EQ(startClientSize(design, {2560, 1400}), design);
}

// A window's frame is moved the least into the screen's available area, and shrunk to it when
// larger.
TEST(DesignScale, AFrameIsMovedAndShrunkIntoTheAvailableArea)
{
    const QRect available(0, 0, 1366, 728);
    const struct
    {
        QRect frame, placed;
    } cases[] = {
        {{100, 50, 800, 600}, {100, 50, 800, 600}},   // within: stays
        {{300, 400, 800, 600}, {300, 128, 800, 600}}, // below the edge: up
        {{-20, -10, 800, 600}, {0, 0, 800, 600}},     // before the edges
        {{900, 0, 800, 600}, {566, 0, 800, 600}},     // past the right edge
        {{200, 100, 1500, 900}, {0, 0, 1366, 728}},   // larger than the area
    };
    for (const auto &c : cases)
        EXPECT_EQ(frameWithin(c.frame, available), c.placed) << c.frame.x() << "," << c.frame.y();
    // An area whose left edge is not 0 moves the frame to that edge.
    EXPECT_EQ(frameWithin({0, 0, 400, 300}, {1366, 0, 1920, 1040}), QRect(1366, 0, 400, 300))
        << "a second screen to the right";
}

// The columns of a database grid fill its width in proportion to what they need, and scroll
// when they do not fit.
TEST(DatabaseGrid, ColumnsFillTheWidth)
{
    // Only column 1 holds a long text, so it should get the larger share.
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({"JOBID", "CUSTOMER"});
    model.setItem(0, 1, new QStandardItem("A customer with a rather long name"));
    TDDDBGrid grid;
    grid.setModel(&model);
    grid.resize(900, 200);
    grid.show();
    QApplication::processEvents();
    const QHeaderView *header = grid.horizontalHeader();
    // At 900 pixels the two sections add up to exactly the viewport, leaving no gap and no
    // scrolling.
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1), grid.viewport()->width());
    EXPECT_GT(header->sectionSize(1), header->sectionSize(0)) << "the longer texts get more";

    // At 120 pixels the columns cannot fit. They overflow the viewport, so the grid scrolls,
    // rather than being squeezed below their text.
    grid.resize(120, 200);
    QApplication::processEvents();
    EXPECT_GT(header->sectionSize(0) + header->sectionSize(1), grid.viewport()->width());
    EXPECT_GT(header->sectionSize(1),
              grid.fontMetrics().horizontalAdvance("A customer with a rather long name"))
        << "nothing cut off";
}

class MainWindowLayoutTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        start();
        FrmMain->show();
    }

    void resizeTo(QSize client)
    {
        FrmMain->resize(client);
        // Several rounds let the layouts that a resize sets off, and those they set off in turn,
        // settle before anything is measured.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // Everything a user works with is on view in the window's current size.
    void expectUsable(const char *screen)
    {
        SCOPED_TRACE(screen);
        const QStatusBar *status = FrmMain->statusBar();
        EXPECT_TRUE(status->isVisible());
        // The status bar's bottom must lie within the window, not below its lower edge.
        EXPECT_LE(status->geometry().bottom(), FrmMain->height() - 1);
        const QWidget *pages[] = {FrmMain->BookA, FrmMain->BookB, FrmMain->BookC, FrmMain->BookD};
        QTableWidget *const tables[] = {FrmMain->bookTable(0), FrmMain->bookTable(1),
                                        FrmMain->bookTable(2), FrmMain->bookTable(3)};
        QListWidget *const locks[] = {FrmMain->bookLocks(0), FrmMain->bookLocks(1),
                                      FrmMain->bookLocks(2), FrmMain->bookLocks(3)};
        for (int b = 0; b < BookCount; ++b) {
            FrmMain->BookPages->setCurrentIndex(b);
            QApplication::processEvents();
            QTableWidget *table = tables[b];
            // Lock r lines up with row r + 1, so the row at index BookPlaces is the one beside the
            // last lock. Its bottom must lie inside the viewport.
            EXPECT_LE(table->rowViewportPosition(BookPlaces) + table->rowHeight(BookPlaces),
                      table->viewport()->height())
                << "book " << b << ": the eighth row is on view";
            // A horizontal scroll range of 0 means the table needs no sideways scrolling.
            EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0)
                << "book " << b << ": every column is on view";
            for (int r = 0; r < BookPlaces; ++r) {
                const QRect item = locks[b]->visualItemRect(locks[b]->item(r));
                // The lock's item and the table row are mapped into the page's coordinates so that
                // their tops compare in one frame. A difference of 1 pixel is allowed.
                const int itemTop = locks[b]->viewport()->mapTo(pages[b], item.topLeft()).y();
                const int rowTop =
                    table->viewport()
                        ->mapTo(pages[b], QPoint(0, table->rowViewportPosition(r + 1)))
                        .y();
                EXPECT_NEAR(itemTop, rowTop, 1) << "book " << b << ": lock " << r << " is level";
            }
        }
        for (TDDDBGrid *list : {FrmMain->SelColGrid, FrmMain->JobGrid}) {
            // Each list shows at least three rows of the header's default height.
            EXPECT_GE(list->viewport()->height(), 3 * list->verticalHeader()->defaultSectionSize());
            const QHeaderView *header = list->horizontalHeader();
            int width = 0;
            for (int c = 0; c < header->count(); ++c)
                width += header->sectionSize(c);
            EXPECT_EQ(width, list->viewport()->width()) << "the list's columns fill it";
        }
    }
};

TEST_F(MainWindowLayoutTest, FitsA1366By768ScreenAndGivesALargerOneToTablesAndLists)
{
    // The window is drawn at the scale of the screen it starts on; the headless screen is
    // smaller than 1366 × 768, so that is the least scale, the one of a 1366 × 768 screen.
    if (designScale({1968, 1282}, QGuiApplication::primaryScreen()->availableSize()) !=
        MinimumDesignScale)
        GTEST_SKIP() << "needs a screen no larger than 1366 x 768, such as the headless one";
    const QSize small = startClientSize({1968, 1282}, {1366, 768});
    // The window's minimum size must fit the small client size, or the resize below could not
    // reach it.
    EXPECT_LE(FrmMain->minimumSizeHint().height(), small.height());
    EXPECT_LE(FrmMain->minimumSizeHint().width(), small.width());
    resizeTo(small);
    expectUsable("1366 x 768");
    // The list height and name-column width at the small size are kept. The larger size must add
    // more than 250 and 30 pixels to them.
    const int listHeight = FrmMain->JobGrid->height();
    const int columnWidth = FrmMain->bookTable(0)->columnWidth(ColName);

    resizeTo(startClientSize({1968, 1282}, {1920, 1080}));
    expectUsable("1920 x 1080");
    EXPECT_GT(FrmMain->JobGrid->height(), listHeight + 250);
    EXPECT_GT(FrmMain->bookTable(0)->columnWidth(ColName), columnWidth + 30);
}

// Numbers stand right-aligned in their cells, so the decimal points of one column line up;
// texts stay left-aligned.
TEST_F(MainWindowLayoutTest, NumbersLineUpAtTheirDecimalPoints)
{
    // 1366 × 688 is the start client size for a 1366 × 728 area.
    resizeTo({1366, 688});
    QTableWidget *book = FrmMain->bookTable(0);
    // Each pair differs in width ("-3276.8" is wider than " 92.0"), so right alignment shows as
    // equal right gaps and unequal left gaps.
    SetCell(book, 1, ColL, " 92.0");
    SetCell(book, 2, ColL, "-3276.8");
    SetCell(book, 1, ColC, "1.450");
    SetCell(book, 2, ColC, "12.062");
    SetCell(book, 1, ColName, "RED");
    SetCell(book, 2, ColName, "SKYBLUE 2");
    QApplication::processEvents();
    const QImage image = book->viewport()->grab().toImage();
    // The left-most and right-most columns of dark (text) pixels in a cell.
    const auto inked = [&](int row, int column) {
        const QRect cell =
            book->visualRect(book->model()->index(row, column)).adjusted(2, 2, -2, -2);
        // left starts at the right edge and right at the left edge, so the first dark pixel sets
        // both. A cell with no ink gives a gap of the cell's whole width on each side.
        int left = cell.right(), right = cell.left();
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // Returns the gap from the cell's left edge to the first ink, and from the last ink to the
        // cell's right edge.
        return std::pair{left - cell.left(), cell.right() - right};
    };
    for (int column : {int(ColL), int(ColC)}) {
        const auto [left1, right1] = inked(1, column);
        const auto [left2, right2] = inked(2, column);
        // Equal right gaps under 10 pixels mean both numbers end at the right edge. The wider
        // second number then starts further left, so its left gap is smaller.
        EXPECT_EQ(right1, right2) << "column " << column;
        EXPECT_LT(right1, 10) << "column " << column << " is right-aligned";
        EXPECT_GT(left1, left2) << "column " << column;
    }
    // Names start within 10 pixels of the cell's left edge.
    EXPECT_LT(inked(1, ColName).first, 10) << "names stay left-aligned";
    EXPECT_LT(inked(2, ColName).first, 10);
}

} // namespace
