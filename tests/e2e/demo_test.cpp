#include "SimulatedInstrument.h"
#include "app/Demo.h"
#include "app/DemoFolder.h"
#include "device/Records.h"
#include "ui/GridCells.h"
#include "ui/main.h"

#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace kzr::device;
using namespace kzr::ui;

namespace {

class DemoInstrumentTest : public SimulatedInstrumentTest
{
protected:
    void SetUp() override
    {
        SimulatedInstrumentTest::SetUp();
        loadDemoBooks(sim);
        start();
        connectInstrument();
    }
};

// The demo instrument's books hold the sample library's colours, which UPLOAD shows as the
// instrument sends them: six-character names, one decimal for L*a*b*.
TEST_F(DemoInstrumentTest, PreloadedBooksUpload)
{
    const QList<SampleColour> &colours = sampleColours();
    for (int book = 0; book < 2; ++book) {
        FrmMain->BookPages->setCurrentIndex(book);
        FrmMain->UpLoadbtnClick();
        QTableWidget *table = FrmMain->BookPages->currentWidget()->findChild<QTableWidget *>();
        ASSERT_NE(table, nullptr);
        const int first = book == 0 ? 0 : ProcessColourCount;
        const int count = book == 0 ? ProcessColourCount : int(colours.size()) - first;
        for (int r = 0; r < BookPlaces; ++r) {
            const BookRow row = BookRowOf(table, r + 1);
            if (r >= count) {
                EXPECT_EQ(row[ColDisplay], EmptyPlace) << book << " " << r;
                continue;
            }
            const SampleColour &c = colours[first + r];
            EXPECT_EQ(row[ColName], QString(c.name).left(6).leftJustified(6));
            EXPECT_EQ(row[ColL], oneDecimalCell(c.L)) << c.name;
            EXPECT_EQ(row[Cola], oneDecimalCell(c.a)) << c.name;
            EXPECT_EQ(row[Colb], oneDecimalCell(c.b)) << c.name;
            EXPECT_EQ(row[ColK], threeDecimalCell(c.K)) << c.name;
            EXPECT_EQ(row[ColStatus], "01") << c.name;
        }
    }
    EXPECT_TRUE(prompts.shown().isEmpty()) << "every place answered";
}

} // namespace
