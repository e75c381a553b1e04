#include "ProgramFolder.h"
#include "app/DemoFolder.h"
#include "core/Language.h"
#include "device/Records.h"
#include "ui/AcceptColorFrm.h"
#include "ui/CalDens.h"
#include "ui/ColorDB.h"
#include "ui/FDDDBGrid.h"
#include "ui/GetData.h"
#include "ui/GridCells.h"
#include "ui/MatchZR.h"
#include "ui/Messung.h"
#include "ui/Settings.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// The windows over a program folder with both shipped languages, on the test program's screen of
// 1366 x 768.
class WindowFitTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        setConfig("KALMIRZR", "ISOCHECK", "ON");
        ASSERT_TRUE(
            QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/German.txt", path("LANGUAGE/German.txt")));
        start();
    }
};

struct Described
{
    QTableView *view;
    // Whether every row is to be on view too (a fixed set of rows, not a database table).
    bool rows;
};

// Each window opens wholly within the screen's available area, and the grids it describes show
// every column (and their fixed rows) without scrolling, in English and in German.
TEST_F(WindowFitTest, EveryWindowOpensOnTheScreenWithEveryColumnOnView)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(available.size(), QSize(1366, 768)) << "the test program's screen";
    FrmMess->ensureBuilt();
    FrmAcceptColor->ensureBuilt();
    GetDataFrm->ensureBuilt();
    CalDensFrm->ensureBuilt();
    MatchFrm->ensureBuilt();
    FrmSettings->ensureBuilt();
    FrmColorDB->ensureBuilt();
    const struct
    {
        const char *name;
        QWidget *window;
        QList<Described> grids;
    } windows[] = {
        {"measurement",
         FrmMess,
         {{FrmMess->MessGrid, true}, {FrmMess->AVGGrid, true}, {FrmMess->FindResGrid, true}}},
        {"accept",
         FrmAcceptColor,
         {{FrmAcceptColor->MessGrid, true}, {FrmAcceptColor->FindResGrid, true}}},
        {"log", GetDataFrm, {{GetDataFrm->DATAGrid, false}}},
        {"calibration", CalDensFrm, {{CalDensFrm->MessGrid, true}}},
        {"matching", MatchFrm, {{MatchFrm->MessGrid, false}}},
        {"settings", FrmSettings, {{FrmSettings->DeviceIDCard, true}}},
        {"library", FrmColorDB, {{FrmColorDB->ColorLibGrid, false}}},
    };
    for (const char *language : {"English", "German"}) {
        kzr::ui::switchLanguage(language);
        ASSERT_EQ(GetLanguageString(IndexOf("FILESHOWN") + 5),
                  language == std::string("English") ? "Close" : QString::fromUtf8("Schließen"));
        for (const auto &w : windows) {
            SCOPED_TRACE(std::string(w.name) + " in " + language);
            w.window->show();
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            const QRect frame = w.window->frameGeometry();
            EXPECT_TRUE(available.contains(frame)) << "frame " << frame.x() << "," << frame.y()
                                                   << " " << frame.width() << "x" << frame.height();
            for (const Described &grid : w.grids) {
                ASSERT_NE(grid.view, nullptr);
                EXPECT_TRUE(grid.view->isVisible() || !grid.view->window()->isVisible());
                EXPECT_EQ(grid.view->horizontalScrollBar()->maximum(), 0)
                    << grid.view->objectName().toStdString() << " scrolls sideways";
                if (grid.rows) {
                    EXPECT_EQ(grid.view->verticalScrollBar()->maximum(), 0)
                        << grid.view->objectName().toStdString() << " scrolls down";
                }
            }
            w.window->hide();
        }
    }
}

// The main window's books, one filled with the sample library's colours, and the ISO table show
// every heading and every cell's text whole (no text wider than its cell's room for text) and
// every column without scrolling, in English and in German.
TEST_F(WindowFitTest, MainWindowTablesShowEveryHeadingAndNameWhole)
{
    using namespace kzr::device;
    const QList<SampleColour> &colours = sampleColours();
    ASSERT_GE(colours.size(), BookPlaces);
    // The last eight: the spot colours have the longest names.
    for (int place = 0; place < BookPlaces; ++place) {
        const SampleColour &c = colours[colours.size() - BookPlaces + place];
        BookRow row;
        row[ColDisplay] = "4227072";
        row[ColName] = c.name;
        row[ColDescr] = c.descr;
        const double values[] = {c.L, c.a, c.b, c.dE, c.C, c.M, c.Y, c.K, c.dTol};
        for (int i = 0; i < 9; ++i)
            row[ColL + i] = QString::number(values[i], 'f', 2);
        row[ColStatus] = "0";
        kzr::ui::SetBookRow(FrmMain->bookTable(0), place + 1, row);
    }
    ASSERT_EQ(kzr::ui::CellText(FrmMain->bookTable(0), 6, ColName), "Leaf Green");
    FrmMain->show();
    for (const char *language : {"English", "German"}) {
        kzr::ui::switchLanguage(language);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        for (QWidget *page : {FrmMain->BookA, FrmMain->BookD, FrmMain->ISOCheck}) {
            FrmMain->BookPages->setCurrentWidget(page);
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            QTableWidget *table = page->findChild<QTableWidget *>();
            ASSERT_NE(table, nullptr);
            SCOPED_TRACE(
                table->objectName().toStdString() + " on page " +
                FrmMain->BookPages->tabText(FrmMain->BookPages->indexOf(page)).toStdString() +
                " in " + language);
            EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << "scrolls sideways";
            // A cell's text has its column's width less the grid line and the text margins.
            const int margins =
                1 +
                2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
            const QFontMetrics metrics(table->font());
            for (int r = 0; r < table->rowCount(); ++r)
                for (int c = 1; c < table->columnCount(); ++c) {
                    const QString text = table->item(r, c)->text();
                    EXPECT_LE(metrics.horizontalAdvance(text), table->columnWidth(c) - margins)
                        << "row " << r << " column " << c << " cuts \"" << text.toStdString()
                        << "\"";
                }
        }
    }
}

} // namespace
