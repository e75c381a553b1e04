#include "ProgramFolder.h"
#include "core/Home.h"
#include "core/Profile.h"
#include "core/SaveFile.h"
#include "ui/CalDens.h"
#include "ui/ColorDB.h"
#include "ui/GetData.h"
#include "ui/GridCells.h"
#include "ui/MatchZR.h"
#include "ui/Messung.h"
#include "ui/ReportLogo.h"
#include "ui/Settings.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kzr::core;
using namespace kzr::ui;

namespace {

using SettingsTest = ProgramFolderTest;

QColor pixel(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

TEST_F(SettingsTest, PickingALanguageSwitchesEveryWindowAndIsRemembered)
{
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/German.txt", path("LANGUAGE/German.txt")));
    QFile(path("LANGUAGE/Readme.doc")).open(QIODevice::WriteOnly);
    start();
    FrmSettings->FormActivate();
    QStringList listed;
    for (int i = 0; i < FrmSettings->LangFiles->count(); ++i)
        listed << FrmSettings->LangFiles->item(i)->text();
    listed.sort();
    EXPECT_EQ(listed, QStringList({"English", "German"}));
    ASSERT_NE(FrmSettings->LangFiles->currentItem(), nullptr);
    EXPECT_EQ(FrmSettings->LangFiles->currentItem()->text(), "English");

    const auto german = FrmSettings->LangFiles->findItems("German", Qt::MatchExactly);
    ASSERT_EQ(german.size(), 1);
    FrmSettings->LangFiles->setCurrentItem(german[0]);
    FrmSettings->LangFilesClick();
    EXPECT_EQ(FrmMain->Sprache, "German");
    EXPECT_EQ(GetPrivateProfileString("KALMIRZR", "SPRACHE", "", 30, ini()), "German");
    EXPECT_EQ(FrmMain->Databtn->text(), "DATEN");
    EXPECT_EQ(FrmSettings->Closebtn->text(), "Beenden") << "the menu's Exit wins on this button";
    EXPECT_EQ(FrmSettings->Connectbtn->text(), "VERBINDEN");
    EXPECT_EQ(FrmColorDB->Closebtn->text(), "ENDE");
    EXPECT_EQ(FrmMess->Restartbtn->text(), "Neustart");
    EXPECT_EQ(GetDataFrm->PDFbtn->text(), "PDF");
    EXPECT_EQ(GetDataFrm->ClearTabbtn->text(), "LEEREN");
}

// Qt's own texts (message box buttons, file dialogs) follow the language picked.
TEST_F(SettingsTest, QtsOwnTextsFollowTheLanguage)
{
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/German.txt", path("LANGUAGE/German.txt")));
    start();
    const auto yesButton = [] {
        QMessageBox box(QMessageBox::Question, "KALMIR ZR Connect", "?",
                        QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text().remove('&');
    };
    EXPECT_EQ(yesButton(), "Yes");
    switchLanguage("German");
    EXPECT_EQ(yesButton(), "Ja");
    switchLanguage("English");
    EXPECT_EQ(yesButton(), "Yes");
}

TEST_F(SettingsTest, ReportTextIsSavedAndAnUnsavedEditIsLostOnActivation)
{
    start();
    FrmSettings->FormActivate();
    EXPECT_EQ(FrmSettings->BottomText->toPlainText(), "");
    FrmSettings->BottomText->setPlainText("Druckerei Müller\nQualität geprüft");
    FrmSettings->SaveTextbtnClick();
    FrmSettings->BottomText->setPlainText("not saved");
    FrmSettings->FormActivate();
    EXPECT_EQ(FrmSettings->BottomText->toPlainText(), "Druckerei Müller\nQualität geprüft");

    // A text file written by another program in the 8-bit code page reads the same way.
    QFile file(path("REPORTTEXT.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("Gr\xFC\xDF"
               "e\r\nZeile 2");
    file.close();
    FrmSettings->FormActivate();
    EXPECT_EQ(FrmSettings->BottomText->toPlainText(), "Grüße\nZeile 2");

    // A text that cannot be written is reported with the file and the reason.
    ASSERT_TRUE(QFile::remove(path("REPORTTEXT.txt")));
    ASSERT_TRUE(QDir(home.path()).mkdir("REPORTTEXT.txt"));
    prompts.expectError();
    FrmSettings->SaveTextbtnClick();
    ASSERT_EQ(prompts.shown().size(), 1);
    const QString shown = prompts.shown()[0].text;
    const QString lead = QDir::toNativeSeparators(path("REPORTTEXT.txt")) + " could not be saved: ";
    EXPECT_TRUE(shown.startsWith(lead)) << shown.toStdString();
    EXPECT_GT(shown.size(), lead.size()) << "with the reason";
}

TEST(ReportLogo, FitsThePictureIntoTheTopLeftCorner)
{
    const struct
    {
        int w, h;
        QRect content;
    } cases[] = {
        {480, 128, QRect(0, 0, 240, 64)},  {100, 200, QRect(0, 0, 64, 128)},
        {240, 128, QRect(0, 0, 240, 128)}, {3, 1, QRect(0, 0, 240, 80)},
        {1, 1, QRect(0, 0, 128, 128)},
    };
    for (const auto &c : cases) {
        QImage source(c.w, c.h, QImage::Format_RGB32);
        source.fill(Qt::red);
        const QImage logo = MakeReportLogo(source);
        ASSERT_EQ(logo.size(), QSize(240, 128));
        const QRect inner = c.content.adjusted(1, 1, -2, -2);
        EXPECT_EQ(pixel(logo, inner.left(), inner.top()), QColor(Qt::red)) << c.w << "x" << c.h;
        EXPECT_EQ(pixel(logo, inner.right(), inner.bottom()), QColor(Qt::red)) << c.w << "x" << c.h;
        if (c.content.right() < 239) {
            EXPECT_EQ(pixel(logo, c.content.right() + 1, 0), QColor(Qt::white)) << c.w;
        }
        if (c.content.bottom() < 127) {
            EXPECT_EQ(pixel(logo, 0, c.content.bottom() + 1), QColor(Qt::white)) << c.h;
        }
    }
    EXPECT_EQ(pixel(MakeReportLogo(QImage()), 120, 64), QColor(Qt::white));
}

TEST_F(SettingsTest, NewLogoIsSavedAndAnUnreadableOneChangesNothing)
{
    start();
    QImage wide(480, 128, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    ASSERT_TRUE(wide.save(path("wide.PNG"), "PNG"));
    prompts.expectOpenFile(path("wide.PNG"));
    FrmSettings->OpenLogoImgbtnClick();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(QDir(prompts.shown()[0].file.path).canonicalPath(), QDir(path("")).canonicalPath());
    EXPECT_EQ(prompts.shown()[0].file.filter, "Pictures (*.jpg *.jpeg *.png *.bmp);;All files (*)");
    QImage saved(path("CUSTOMLOGO.jpg"), "JPG");
    ASSERT_EQ(saved.size(), QSize(240, 128));
    EXPECT_LT(pixel(saved, 100, 30).red(), 40);
    EXPECT_GT(pixel(saved, 100, 30).blue(), 200);
    EXPECT_GT(pixel(saved, 100, 100).red(), 230) << "white below the picture";
    const QByteArray before = [&] {
        QFile f(path("CUSTOMLOGO.jpg"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    QFile broken(path("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    prompts.clear();
    prompts.expectOpenFile(path("broken.png"));
    prompts.expectError();
    FrmSettings->OpenLogoImgbtnClick();
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[1].text, "The picture " + path("broken.png") + " could not be read.");
    QFile after(path("CUSTOMLOGO.jpg"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);

    // Any other kind of file gives an all-white logo.
    QFile(path("logo.gif")).open(QIODevice::WriteOnly);
    prompts.expectOpenFile(path("logo.gif"));
    FrmSettings->OpenLogoImgbtnClick();
    EXPECT_GT(pixel(QImage(path("CUSTOMLOGO.jpg"), "JPG"), 100, 30).blue(), 230);
    EXPECT_GT(pixel(QImage(path("CUSTOMLOGO.jpg"), "JPG"), 100, 30).red(), 230);
}

// ---- reply dispatch, fed as received blocks ----

QByteArray screenRow(const QByteArray &hex)
{
    return hex.leftJustified(50, '0') + "\r\n";
}

TEST_F(SettingsTest, ScreenDumpPaintsRowsTurnedAround)
{
    start();
    const QColor start(136, 0, 21);
    EXPECT_EQ(pixel(FrmSettings->ZRImage, 0, 0), start);
    FrmSettings->WaitResponse = true;
    QByteArray dump = "SCREEN\r\n" + screenRow("FF00");
    for (int i = 1; i < 40; ++i)
        dump += screenRow("");
    FrmSettings->RSReceiveData(dump);
    EXPECT_EQ(FrmSettings->ZRScreenOn, 56);
    const QImage &image = FrmSettings->ZRImage;
    for (int x = 194; x <= 201; ++x)
        EXPECT_EQ(pixel(image, x, 96), QColor(Qt::black)) << x;
    for (int x = 186; x <= 193; ++x)
        EXPECT_EQ(pixel(image, x, 96), QColor(Qt::white)) << x;
    EXPECT_EQ(pixel(image, 2, 57), QColor(Qt::white));
    EXPECT_TRUE(FrmSettings->WaitResponse) << "rows never end a wait";

    FrmSettings->RSReceiveData("ENDSCREEN\r\n");
    EXPECT_EQ(FrmSettings->ZRScreenOn, 0);
    EXPECT_FALSE(FrmSettings->WaitResponse);
    EXPECT_EQ(pixel(image, 100, 56), start) << "rows 1 to 56 keep their earlier pixels";
    EXPECT_EQ(pixel(image, 0, 96), start) << "the border is not painted";
    EXPECT_EQ(pixel(image, 202, 96), start);
}

TEST_F(SettingsTest, NinetySeventhLineIsDispatchedNormally)
{
    start();
    QByteArray dump = "SCREEN\r\n";
    for (int i = 0; i < 96; ++i)
        dump += screenRow("AA");
    FrmSettings->RSReceiveData(dump);
    EXPECT_EQ(FrmSettings->ZRScreenOn, 0);
    FrmSettings->RSReceiveData("EC 0100 0200\r\n");
    ASSERT_NE(MatchFrm->CALTable, nullptr) << "built for the line";
    EXPECT_EQ(CellText(MatchFrm->CALTable, 1, 9), "200") << "hidden matching window still gets it";
    EXPECT_EQ(MatchFrm->matchState().table.fxyz[0][7], 200) << "entry 10 is the offset of z";
    EXPECT_FALSE(MatchFrm->isVisible());
    EXPECT_EQ(FrmSettings->Response, "EC 0100 0200[13][10]");
}

TEST_F(SettingsTest, BadScreenRowIsReportedAndTheRestOfTheBlockDropped)
{
    start();
    FrmSettings->RSReceiveData("SCREEN\r\n");
    prompts.expectError();
    FrmSettings->RSReceiveData("FFZZ" + QByteArray(46, '0') + "\r\nEC dropped\r\n");
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.texts()[0], "'ZZ' is not a valid hexadecimal value in screen row 1");
    EXPECT_EQ(FrmSettings->ZRScreenOn, 95) << "the counter is already decreased";
    EXPECT_EQ(pixel(FrmSettings->ZRImage, 201, 96), QColor(Qt::black)) << "bytes before it painted";
    EXPECT_EQ(MatchFrm->CALTable, nullptr) << "rest of the block lost: no line reached it";
    FrmSettings->RSReceiveData(screenRow("0F"));
    EXPECT_EQ(FrmSettings->ZRScreenOn, 94) << "the next line is the next row";
    EXPECT_EQ(pixel(FrmSettings->ZRImage, 197, 95), QColor(Qt::black));
}

// The window words what the session found wrong with a row in the chosen language.
TEST_F(SettingsTest, ScreenRowMessagesFollowTheLanguage)
{
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/German.txt", path("LANGUAGE/German.txt")));
    start();
    const struct
    {
        const char *language;
        QByteArray row;
        QString message;
    } cases[] = {
        {"English", "0G", "'0G' is not a valid hexadecimal value in screen row 1"},
        {"German", "0G", "'0G' ist kein gültiger Hexadezimalwert in Bildschirmzeile 1"},
        // A row cut short meets the line's end marker.
        {"German", "FFF", "'F[' ist kein gültiger Hexadezimalwert in Bildschirmzeile 1"},
    };
    for (const auto &c : cases) {
        switchLanguage(c.language);
        prompts.clear();
        prompts.expectError();
        FrmSettings->RSReceiveData("SCREEN\r\n" + c.row + "\r\n");
        EXPECT_EQ(prompts.texts(), QStringList(c.message)) << c.language;
        FrmSettings->RSReceiveData("ENDSCREEN\r\n");
    }
}

TEST_F(SettingsTest, MeasurementLinesGoToTheFirstShowingWindow)
{
    // Both carry the cyan channel mark the density calibration window reads.
    const QByteArray full = "C  1.234 M  0.987 Y  0.555 K  1.700 L  52.10 a -10.20 b  30.50 A0"
                            "     1.23 SC\r\n";
    const QByteArray density = "C  1.234 M  0.987 Y  0.555 K  1.700 SC\r\n";
    struct Case
    {
        bool mess, log, cal;
        bool fullLine;
        int messRows, logRows, calRows;
    };
    const Case cases[] = {
        {true, true, true, true, 1, 0, 0},    {false, true, true, true, 0, 1, 0},
        {false, false, true, true, 0, 0, 1},  {false, false, false, true, 0, 0, 0},
        {true, false, false, false, 0, 0, 0}, {true, true, true, false, 0, 0, 1},
    };
    for (const Case &c : cases) {
        prompts.clear();
        start();
        // No job is chosen: the log window says so instead of storing the line.
        if (c.logRows)
            prompts.expectError();
        FrmMess->setVisible(c.mess);
        GetDataFrm->setVisible(c.log);
        CalDensFrm->setVisible(c.cal);
        FrmSettings->WaitResponse = true;
        FrmSettings->RSReceiveData(c.fullLine ? full : density);
        FrmMess->ensureBuilt();
        GetDataFrm->ensureBuilt();
        CalDensFrm->ensureBuilt();
        EXPECT_EQ(FrmMess->AVGMess.count, c.messRows);
        EXPECT_EQ(prompts.shown().size(), c.logRows);
        EXPECT_EQ(prompts.pending(), 0);
        EXPECT_EQ(CellText(CalDensFrm->MessGrid, 1, 1), c.calRows ? "  1.234" : "");
        EXPECT_FALSE(FrmSettings->WaitResponse) << "a measurement line always ends a wait";
        DestroyWindows();
    }
}

TEST_F(SettingsTest, ScreenPictureColourFillSaveAndLog)
{
    start();
    FrmSettings->ensureBuilt();
    FrmSettings->ColorBox1->setCurrentIndex(FrmSettings->ColorBox1->findData(QColor(Qt::green)));
    FrmSettings->ColorBox1CloseUp();
    EXPECT_EQ(pixel(FrmSettings->ZRImage, 0, 0), QColor(Qt::green));
    EXPECT_EQ(pixel(FrmSettings->ZRImage, 203, 98), QColor(Qt::green));

    prompts.expectSaveFile(path("screen.bmp"));
    FrmSettings->SaveScreenClick();
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].file.filter, "Bitmaps (*.bmp)");
    EXPECT_EQ(prompts.shown()[0].file.defaultSuffix, "bmp");
    EXPECT_TRUE(prompts.shown()[0].file.confirmOverwrite);
    const QImage saved(path("screen.bmp"), "BMP");
    EXPECT_EQ(saved.size(), QSize(204, 99));
    EXPECT_EQ(pixel(saved, 5, 5), QColor(Qt::green));

    // A failed save names the file and the reason.
    const QString nowhere = path("no/such/folder/screen.bmp");
    prompts.clear();
    prompts.expectSaveFile(nowhere);
    prompts.expectError();
    FrmSettings->SaveScreenClick();
    ASSERT_EQ(prompts.shown().size(), 2);
    EXPECT_EQ(prompts.shown()[1].text,
              kzr::core::saveFailedMessage(nowhere, "No such file or directory"));
    EXPECT_FALSE(QFile::exists(nowhere));

    FrmSettings->RSReceiveData("hello\x1b\r\nwor");
    FrmSettings->RSReceiveData("ld\r\n");
    EXPECT_EQ(FrmSettings->RxMemo->toPlainText(), "hello[27][13][10]\nworld[13][10]\n");
}

} // namespace
