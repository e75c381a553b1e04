#include "SimulatedInstrument.h"
#include "app/Demo.h"
#include "app/DemoFolder.h"
#include "data/MeasurementLog.h"
#include "device/Records.h"
#include "device/Session.h"
#include "device/WaitLoop.h"
#include "service/Matching.h"
#include "ui/GridCells.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QPushButton>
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

// A colour of the sample library put under the sensor: its raw readings reach the program as an
// ADC line, and sampled it arrives as a measurement computed with the instrument's table, with
// the colour difference to the reference place named in the window.
TEST_F(DemoInstrumentTest, PatchGoesOutAsRawReadingsAndAsASample)
{
    DemoWindow window(&sim);
    const auto button = [&](const QString &text) {
        for (QPushButton *b : window.findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return static_cast<QPushButton *>(nullptr);
    };
    QPushButton *readingsButton = button("Send raw readings"), *sampleButton = button("Sample");
    ASSERT_TRUE(readingsButton && sampleButton);
    QStringList adcLines, measurements;
    QObject::connect(&session(), &InstrumentSession::adcLine,
                     [&](const QString &line) { adcLines.append(line); });
    QObject::connect(&session(), &InstrumentSession::measurementLine,
                     [&](const QString &line) { measurements.append(line); });

    const QList<SampleColour> &colours = sampleColours();
    for (const int index : {0, 1, int(colours.size()) - 1}) {
        const SampleColour &c = colours[index];
        SCOPED_TRACE(c.name);
        const zrsim::Lab patch{c.L, c.a, c.b};
        window.choosePatch(index);
        adcLines.clear();
        measurements.clear();
        readingsButton->click();
        ASSERT_TRUE(WaitLoop::run([&] { return !adcLines.isEmpty(); }, 5000));
        std::array<double, kzr::service::Channels> adc{};
        kzr::service::readAdcLine(adcLines.first(), adc);
        const zrsim::Readings readings = sim.readings(patch);
        for (int i = 0; i < kzr::service::Channels; ++i)
            EXPECT_EQ(adc[i], readings[i]) << i;

        sampleButton->click();
        ASSERT_TRUE(WaitLoop::run([&] { return !measurements.isEmpty(); }, 5000));
        const kzr::data::LogReading r = kzr::data::readLogLine(measurements.first());
        const zrsim::Lab sampled = sim.sample(patch).lab;
        EXPECT_NEAR(r.L, sampled.L, 0.005);
        EXPECT_NEAR(r.a, sampled.a, 0.005);
        EXPECT_NEAR(r.b, sampled.b, 0.005);
        EXPECT_EQ(r.ref, "A0");
        // Book A's first place holds the paper.
        EXPECT_NEAR(
            r.dE, zrsim::deltaE({r.L, r.a, r.b}, {colours[0].L, colours[0].a, colours[0].b}), 0.01);
    }
}

} // namespace
