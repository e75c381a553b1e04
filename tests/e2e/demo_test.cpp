#include "Certificate.h"
#include "SimulatedInstrument.h"
#include "app/Demo.h"
#include "app/DemoFolder.h"
#include "data/MeasurementLog.h"
#include "device/Protocol.h"
#include "device/Records.h"
#include "device/Session.h"
#include "device/WaitLoop.h"
#include "service/Matching.h"
#include "ui/CalDens.h"
#include "ui/GridCells.h"
#include "ui/MatchZR.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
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

    static QPushButton *button(QWidget *window, const QString &text)
    {
        for (QPushButton *b : window->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    // A click as the window system delivers it: a window blocked by a modal one never gets it.
    static void clickOnScreen(QAbstractButton *target)
    {
        QWidget *top = target->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                          target->mapTo(top, target->rect().center()));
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

// The demo is enough to calibrate: with the density calibration open (modal to the program's
// windows) the demo instrument's window still sends the four channel readings, and the device
// matching takes the raw readings of the demo's patches; both end in a valid certificate.
TEST_F(DemoInstrumentTest, CalibratesDensityAndMatchesToTheirCertificates)
{
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/SORVILOGO.jpg", path("SORVILOGO.jpg")));
    DemoWindow demo(&sim);
    demo.show();
    FrmMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&demo));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FrmMain));
    QPushButton *densityButton = button(&demo, "Measure densities only");
    QPushButton *readingsButton = button(&demo, "Send raw readings");
    ASSERT_TRUE(densityButton && readingsButton);
    QComboBox *channel = nullptr;
    for (QComboBox *box : demo.findChildren<QComboBox *>())
        if (box->findText("K") >= 0)
            channel = box;
    ASSERT_NE(channel, nullptr);

    FrmMain->CalibrateDensity1->trigger();
    TCalDensFrm *cal = CalDensFrm;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(cal));
    cal->InitBtn->click();
    QSignalSpy mainClicks(FrmMain->Connectbtn, &QAbstractButton::clicked);
    clickOnScreen(FrmMain->Connectbtn);
    EXPECT_EQ(mainClicks.count(), 0) << "the main window waits for the calibration";
    const QStringList marks = {"C", "M", "Y", "K"};
    for (int n = 0; n < 4; ++n) {
        channel->setCurrentText(marks[n]);
        clickOnScreen(densityButton);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !CellText(cal->MessGrid, n + 1, 1).isEmpty(); }, 5000))
            << marks[n].toStdString();
        SetCell(cal->MessGrid, n + 1, 2, CellText(cal->MessGrid, n + 1, 1).trimmed());
    }
    cal->DateTimePicker1->setDateTime(QDateTime(QDate(2026, 12, 14), QTime(11, 0)));
    cal->SetZRbtn->click();
    EXPECT_EQ(sim.calibrationDate(), encodeDateWord(2026, 12, 14));
    QString file;
    const QString density = certifyAndRead(cal->Certifybtn, &file);
    EXPECT_TRUE(file.contains("/CERTIFICATE/ZR_DENSITY_CERTIFICATE_")) << file.toStdString();
    EXPECT_EQ(density.count("PASS"), 4) << density.toStdString();
    EXPECT_TRUE(density.contains("CALIBRATION VALID UNTIL 2027/12/14"));
    cal->Closebtn->click();

    // Device matching over the books the demo instrument holds: the white, then each patch
    // under the sensor in the grid's order (the white and the paper are the same colour).
    for (int book = 0; book < 2; ++book) {
        FrmMain->BookPages->setCurrentIndex(book);
        FrmMain->UpLoadbtnClick();
    }
    FrmMain->BookPages->setCurrentIndex(0);
    FrmMain->MatchDevice1->trigger();
    TMatchFrm *match = MatchFrm;
    ASSERT_TRUE(QTest::qWaitFor([&] { return match->matchState().table.complete(); }, 5000));
    const int rows = match->MessGrid->rowCount() - 1;
    ASSERT_EQ(rows, int(sampleColours().size()) + 1);
    for (int r = 1; r <= rows; ++r) {
        demo.choosePatch(r == 1 ? 0 : r - 2);
        clickOnScreen(readingsButton);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return match->matchState().rows.hasReading[r - 1]; }, 5000))
            << r;
    }
    match->Loopedit->setText("30");
    match->Matchbtn->click();
    EXPECT_EQ(match->ITLabel->text(), "READY.");
    match->SetZRbtn->click();
    EXPECT_TRUE(prompts.shown().isEmpty()) << prompts.texts().join('\n').toStdString();
    match->DateTimePicker1->setDateTime(QDateTime(QDate(2026, 12, 14), QTime(11, 30)));
    const QString matching = certifyAndRead(match->Certifybtn, &file);
    EXPECT_TRUE(file.contains("/CERTIFICATE/ZR_MATCHING_CERTIFICATE_")) << file.toStdString();
    EXPECT_TRUE(file.endsWith("_26-12-14_1130.pdf")) << file.toStdString();
    EXPECT_TRUE(matching.contains("CALIBRATION VALID UNTIL 2027/12/14")) << matching.toStdString();
    EXPECT_TRUE(matching.simplified().contains(match->AVGdELabel->text().simplified()));
    match->close();
}

} // namespace
