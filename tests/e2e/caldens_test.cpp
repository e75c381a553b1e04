#include "Certificate.h"
#include "SimulatedInstrument.h"
#include "core/Language.h"
#include "core/SaveFile.h"
#include "device/Protocol.h"
#include "reports/CreatePDF.h"
#include "ui/CalDens.h"
#include "ui/GridCells.h"
#include "ui/ServiceTexts.h"
#include "ui/main.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace kzr::core;
using namespace kzr::device;
using namespace kzr::ui;

namespace {

// The density calibration window opened from the main window's menu, with the simulated
// instrument on port 1.
class CalDensTest : public SimulatedInstrumentTest
{
protected:
    void SetUp() override
    {
        SimulatedInstrumentTest::SetUp();
        setConfig("KALMIRZR", "COM", "0");
        start();
        FrmMain->CalibrateDensity1->trigger();
        w = CalDensFrm;
        ASSERT_TRUE(w->isVisible());
    }

    // The four channels read on the instrument, each arriving as a density line with its mark.
    void readChannels(const double (&densities)[4])
    {
        const char marks[] = "CMYK";
        for (int n = 0; n < 4; ++n) {
            double d[4] = {0.1, 0.2, 0.3, 0.4};
            d[n] = densities[n];
            sim.sendDensity(d[0], d[1], d[2], d[3], marks[n]);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return !CellText(w->MessGrid, n + 1, 1).isEmpty(); }, 5000))
                << marks[n];
        }
    }

    static bool cardHolds(const QTableWidget *card, const QString &text)
    {
        for (const QStringList &row : CellTexts(card))
            if (row.contains(text))
                return true;
        return false;
    }

    TCalDensFrm *w = nullptr;
};

// Opening from the menu: the fixed texts, empty readings, typed targets kept, the certificate
// text loaded, the date now and the program's other windows locked while it is open (modal to the
// main window, so that a window without parent, the demo's instrument, stays usable).
TEST_F(CalDensTest, OpeningClearsReadingsKeepsTargetsAndLoadsTheText)
{
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);
    EXPECT_LE(qAbs(w->DateTimePicker1->dateTime().secsTo(QDateTime::currentDateTime())), 60);
    SetCell(w->MessGrid, 2, 1, "  1.500");
    SetCell(w->MessGrid, 2, 2, "1.49");
    QFile text(path("DENSCALTEXT.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Checked by\r\nthe service desk\r\n");
    text.close();
    w->close();
    FrmMain->CalibrateDensity1->trigger();

    const QList<QStringList> expected = {
        {"", "MEASUREMENT", "TARGET", "TOL"}, {"CYAN", "", "", "±0.02"},
        {"MAGENTA", "", "1.49", "±0.02"},     {"YELLOW", "", "", "±0.02"},
        {"BLACK", "", "", "±0.02"},           {"", "", "", ""}};
    EXPECT_EQ(CellTexts(w->MessGrid), expected);
    EXPECT_EQ(w->CalRepMemo->toPlainText(), "Checked by\nthe service desk");
    EXPECT_FALSE(w->MessGrid->item(1, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(w->MessGrid->item(0, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(w->MessGrid->item(2, 2)->flags() & Qt::ItemIsEditable);
}

// CONNECT, INIT and CONFIG against the instrument: the reset, the user defaults saved and the
// date written as its date word, then the identity read again into the settings window only.
TEST_F(CalDensTest, ConnectInitAndConfigWriteTheCalibrationDate)
{
    sim.setCalibrationDate(encodeDateWord(2015, 6, 1));
    w->Connectbtn->click();
    ASSERT_TRUE(FrmSettings->RS->isOpen());
    EXPECT_TRUE(cardHolds(w->DeviceIDCard, "2015/6/1"));

    w->InitBtn->click();
    w->DateTimePicker1->setDate(QDate(2019, 3, 12));
    const int before = int(sim.receivedCommands().size());
    w->SetZRbtn->click();
    EXPECT_EQ(sim.receivedCommands().mid(before - 1),
              QList<QByteArray>({"ES", "Es", "EP 3001E 126C", "I", "Ec"}));
    EXPECT_EQ(sim.calibrationDate(), 0x126C);
    EXPECT_TRUE(cardHolds(FrmSettings->DeviceIDCard, "2019/3/12"));
    EXPECT_TRUE(cardHolds(w->DeviceIDCard, "2015/6/1")) << "refreshed by CONNECT only";
}

// A date the date word cannot hold is refused before anything goes to the instrument.
TEST_F(CalDensTest, DateOutsideTheDateWordIsRefused)
{
    connectInstrument();
    const quint16 calibrated = sim.calibrationDate();
    for (const QDate &date : {QDate(2009, 12, 31), QDate(2138, 1, 1)}) {
        w->DateTimePicker1->setDate(date);
        const QList<QByteArray> sent = sim.receivedCommands();
        prompts.expectError();
        w->SetZRbtn->click();
        QTest::qWait(200); // anything sent would arrive meanwhile
        EXPECT_EQ(sim.receivedCommands(), sent) << date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(prompts.shown().last().text, GetLanguageString(IndexOf("MESSAGES") + 53)
                                                   .arg(date.toString(Qt::ISODate))
                                                   .arg(2010)
                                                   .arg(2137));
    }
    EXPECT_EQ(sim.calibrationDate(), calibrated);
}

// The readings arrive with their channel marks, land in their rows as received and move the
// selection to the target; CERTIFY compares them with the typed targets in the certificate.
TEST_F(CalDensTest, ReadingsAgainstTargetsMakeTheCertificate)
{
    connectInstrument();
    FrmSettings->GetIDbtnClick();
    const QString serial = CellText(FrmSettings->DeviceIDCard, 1, 1);
    ASSERT_FALSE(serial.isEmpty());
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/SORVILOGO.jpg", path("SORVILOGO.jpg")));
    readChannels({1.45, 1.5, 0.95, 1.8});
    EXPECT_EQ(CellText(w->MessGrid, 1, 1), "  1.450");
    EXPECT_EQ(CellText(w->MessGrid, 2, 1), "  1.500");
    EXPECT_EQ(CellText(w->MessGrid, 3, 1), "  0.950");
    EXPECT_EQ(CellText(w->MessGrid, 4, 1), "  1.800");
    EXPECT_EQ(w->MessGrid->currentRow(), 4);
    EXPECT_EQ(w->MessGrid->currentColumn(), 2);

    // A density line without a mark and one with an unknown channel change nothing.
    sim.sendDensity(0.5, 0.5, 0.5, 0.5);
    sim.sendDensity(0.6, 0.6, 0.6, 0.6, 'X');
    sim.sendDensity(0.7, 0.2, 0.3, 0.4, 'C');
    ASSERT_TRUE(QTest::qWaitFor([&] { return CellText(w->MessGrid, 1, 1) == "  0.700"; }, 5000));
    EXPECT_EQ(CellText(w->MessGrid, 2, 1), "  1.500");

    const char *targets[] = {"0.70", "1.52", "1.00", "1.80"};
    for (int n = 0; n < 4; ++n)
        SetCell(w->MessGrid, n + 1, 2, targets[n]);
    w->CalRepMemo->setPlainText("Calibrated by the service desk");
    w->DateTimePicker1->setDateTime(QDateTime(QDate(2026, 5, 7), QTime(14, 30)));
    // The window says before writing that the certificate will carry no validity.
    prompts.expectQuestion(true);
    QString file;
    const QString document = certifyAndRead(w->Certifybtn, &file);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].text, serviceText(NotPassedText).arg(1).arg(4));
    EXPECT_EQ(file, path("CERTIFICATE/ZR_DENSITY_CERTIFICATE_" + serial + "_26-05-07_1430.pdf"));
    EXPECT_TRUE(document.contains("Calibrated by the service desk"));
    EXPECT_TRUE(document.contains(serial));
    EXPECT_EQ(document.count("PASS") - document.count("DID NOT PASS"), 3) << document.toStdString();
    EXPECT_EQ(document.count("FAIL"), 1) << "yellow is 0.05 off";
    EXPECT_TRUE(document.contains("THE INSTRUMENT DID NOT PASS: NO VALIDITY"));
    EXPECT_FALSE(document.contains("VALID UNTIL"));

    // Answered No, nothing is written; with yellow in tolerance the certificate is valid, asks
    // nothing and replaces none.
    prompts.expectQuestion(false);
    EXPECT_TRUE(certifyAndRead(w->Certifybtn, &file).isEmpty());
    SetCell(w->MessGrid, 3, 2, "0.96");
    const QString valid = certifyAndRead(w->Certifybtn, &file);
    EXPECT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(file, path("CERTIFICATE/ZR_DENSITY_CERTIFICATE_" + serial + "_26-05-07_1430_2.pdf"));
    EXPECT_EQ(valid.count("PASS"), 4);
    EXPECT_TRUE(valid.contains("CALIBRATION VALID UNTIL 2027/05/07")) << valid.toStdString();
    EXPECT_EQ(QDir(path("CERTIFICATE")).entryList(QDir::Files).size(), 2);
}

// Against a silent instrument INIT and CONFIG say which step went unanswered, CONFIG stops there
// and CERTIFY refuses until a CONFIG of the same run succeeds; CLEAR does not lift that.
TEST_F(CalDensTest, UnansweredStepsAreReportedAndCertifyWaitsForAGoodConfig)
{
    connectInstrument();
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/SORVILOGO.jpg", path("SORVILOGO.jpg")));
    const quint16 calibrated = sim.calibrationDate();
    sim.setSilent(true);
    prompts.expectError();
    w->InitBtn->click();
    EXPECT_EQ(prompts.texts().last(), serviceText(StepNotConfirmedText).arg("ES", "INIT"));

    const int before = int(sim.receivedCommands().size());
    prompts.expectError();
    w->SetZRbtn->click();
    EXPECT_EQ(prompts.texts().last(), serviceText(StepNotConfirmedText).arg("Es", "CONFIG"));
    EXPECT_EQ(sim.receivedCommands().mid(before), QList<QByteArray>{"Es"}) << "nothing after it";
    EXPECT_EQ(sim.calibrationDate(), calibrated);

    sim.setSilent(false);
    readChannels({1.0, 1.0, 1.0, 1.0});
    for (int n = 1; n <= 4; ++n)
        SetCell(w->MessGrid, n, 2, "1.00");
    w->ClearTabbtn->click();
    readChannels({1.0, 1.0, 1.0, 1.0});
    QString file;
    prompts.expectError();
    EXPECT_TRUE(certifyAndRead(w->Certifybtn, &file).isEmpty());
    EXPECT_EQ(prompts.texts().last(), serviceText(CertifyAfterFailedConfigText));
    EXPECT_FALSE(QDir(path("CERTIFICATE")).exists());

    w->SetZRbtn->click();
    EXPECT_NE(sim.calibrationDate(), calibrated);
    const QString document = certifyAndRead(w->Certifybtn, &file);
    EXPECT_TRUE(document.contains("CALIBRATION VALID UNTIL")) << document.toStdString();
    EXPECT_EQ(prompts.shown().size(), 3) << "nothing more was asked";
}

// With no readings at all the window says so, and the certificate too.
TEST_F(CalDensTest, NoReadingsGiveNoValidity)
{
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/SORVILOGO.jpg", path("SORVILOGO.jpg")));
    prompts.expectQuestion(true);
    QString file;
    const QString document = certifyAndRead(w->Certifybtn, &file);
    EXPECT_EQ(prompts.texts().last(), serviceText(ReadingsMissingText).arg(4).arg(4));
    EXPECT_TRUE(document.contains("READINGS ARE MISSING: NOT CALIBRATED, NO VALIDITY"))
        << document.toStdString();
    EXPECT_FALSE(document.contains("VALID UNTIL"));
}

// A target that is no density of its channel stops CERTIFY before anything is asked or written.
TEST_F(CalDensTest, TargetsThatAreNoDensityAreRefused)
{
    const struct
    {
        int row;
        const char *target, *why;
    } cases[] = {
        {1, "abc", "CYAN: \"abc\" is not a number."},
        {3, "-0.2", "YELLOW: -0.2 lies outside the range from 0.000 to 5.000."},
        {4, "12", "BLACK: 12 lies outside the range from 0.000 to 5.000."},
    };
    for (const auto &c : cases) {
        for (int row = 1; row <= 4; ++row)
            SetCell(w->MessGrid, row, 2, row == c.row ? c.target : "1.00");
        prompts.expectError();
        w->CertifybtnClick();
        ASSERT_FALSE(prompts.shown().isEmpty());
        EXPECT_EQ(prompts.shown().last().text, c.why);
        EXPECT_EQ(w->MessGrid->currentRow(), c.row);
        prompts.clear();
    }
    EXPECT_FALSE(QDir(path("CERTIFICATE")).exists() &&
                 !QDir(path("CERTIFICATE")).entryList(QDir::Files).isEmpty());
}

// SaveMemo replaces DENSCALTEXT.txt (UTF-8 with a byte-order mark, CR LF lines) and reports a
// failed write naming the file and the reason.
TEST_F(CalDensTest, SaveMemoWritesTheTextOrSaysWhyNot)
{
    w->CalRepMemo->setPlainText("Geprüft\nÄnderung");
    w->SaveMemo->click();
    QFile text(path("DENSCALTEXT.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("\xEF\xBB\xBF") + QString("Geprüft\r\nÄnderung").toUtf8());
    text.close();
    EXPECT_EQ(kzr::reports::readReportText("DENSCALTEXT.txt"),
              QStringList({"Geprüft", "Änderung"}));

    ASSERT_TRUE(text.remove());
    ASSERT_TRUE(QDir(home.path()).mkdir("DENSCALTEXT.txt"));
    prompts.expectError();
    w->SaveMemo->click();
    const QString message = prompts.shown().last().text;
    const QString withoutReason = saveFailedMessage(path("DENSCALTEXT.txt"), QString());
    EXPECT_TRUE(message.startsWith(withoutReason)) << message.toStdString();
    EXPECT_GT(message.size(), withoutReason.size()) << "the reason is given";
    EXPECT_TRUE(QFileInfo(path("DENSCALTEXT.txt")).isDir());
}

} // namespace
