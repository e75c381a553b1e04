/*
 * Drives the main window's four reference books and its ISO check table against a simulated
 * instrument on port 1, then checks what the simulator logged, the progress bar values emitted,
 * the prompts shown and the cells left behind. BooksTest starts the windows with ISO checking on
 * and connects through the settings window; newCommands keeps a running offset into the
 * simulator's log, so each call returns only what arrived since the last. Tests steer failures by
 * hooking the simulator's commandReceived to go silent, drop the link or press Cancel at one
 * chosen command. The last two tests check cell covers and drag codes without an instrument.
 */
#include "Drags.h"
#include "SimulatedInstrument.h"
#include "core/IsoProfile.h"
#include "core/Language.h"
#include "core/Profile.h"
#include "data/ColourLibrary.h"
#include "data/Table.h"
#include "device/Records.h"
#include "device/SerialLink.h"
#include "ui/ColorDB.h"
#include "ui/GridCells.h"
#include "ui/Settings.h"
#include "ui/SwatchDelegate.h"
#include "ui/WaitNotice.h"
#include "ui/Windows.h"
#include "ui/main.h"
#include "zrsim/Simulator.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::device;
using namespace kzr::ui;

namespace {

using zrsim::IsoEntry;
using zrsim::Reference;

// The reference of the round trip, as the instrument keeps it.
Reference RedReference(quint8 flag)
{
    // Raw words as the instrument stores them; decoded they give the L 92.0, a -1.5, b 2.6 and dE
    // 2.0 cells the upload tests expect.
    Reference ref;
    ref.name = "RED   ";
    ref.descr = "x     ";
    ref.L = 0x0398;
    ref.a = 0xFFF1;
    ref.b = 0x001A;
    ref.dE = 0x14;
    // 81 marks a locked place, 01 a stored unlocked one, and 0 an empty place.
    ref.flag = flag;
    ref.C = 0x05AA;
    ref.M = 0x003E;
    ref.Y = 0x0000;
    ref.K = 0x0064;
    ref.dTol = 0x0096;
    return ref;
}

// Only the listed columns are set; a column listed twice keeps its last text.
BookRow Cells(std::initializer_list<std::pair<int, const char *>> cells)
{
    BookRow row;
    for (const auto &[column, text] : cells)
        row[column] = text;
    return row;
}

// Lock item r belongs to place r, whose cells sit in table row r + 1.
bool Locked(const QListWidget *locks, int r)
{
    return locks->item(r)->checkState() == Qt::Checked;
}

void SetLocked(QListWidget *locks, int r, bool locked)
{
    locks->item(r)->setCheckState(locked ? Qt::Checked : Qt::Unchecked);
}

// Every cell from row 1 down, row by row, so a whole table can be compared before and after a
// transfer.
QStringList TableTexts(const QTableWidget *table)
{
    QStringList texts;
    for (int r = 1; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            texts << CellText(table, r, c);
    return texts;
}

// The new bar value carried by each emitted valueChanged, in order.
QList<int> Values(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &arguments : spy)
        values << arguments.at(0).toInt();
    return values;
}

// The windows connected to the simulated instrument on port 1, with the ISO Check page shown.
class BooksTest : public SimulatedInstrumentTest
{
protected:
    void SetUp() override
    {
        SimulatedInstrumentTest::SetUp();
        // Written before the windows start, so they come up with ISO checking on.
        setConfig("KALMIRZR", "ISOCHECK", "ON");
        start();
        connectInstrument();
        // Let start-up's pending work run now rather than inside the first exchange.
        QCoreApplication::processEvents();
    }

    // Rebuilds the windows over the same program folder, so only what was stored carries over; it
    // does not reconnect.
    void restart()
    {
        DestroyWindows();
        start();
        QCoreApplication::processEvents();
    }

    // Commands received since the last call, without ESC and CR LF.
    QList<QByteArray> newCommands()
    {
        const QList<QByteArray> all = sim.receivedCommands();
        const QList<QByteArray> fresh = all.mid(m_seen);
        // The next call starts after what this one returned.
        m_seen = all.size();
        return fresh;
    }

    void showIsoPage() { FrmMain->BookPages->setCurrentWidget(FrmMain->ISOCheck); }

private:
    qsizetype m_seen = 0;
};

// A book download opens with RS 08 and D, sends RN, RC and RD for each row holding a reference,
// and closes with RS 08, D, D. Place p is table row p + 1 and gets the bar values 3p + 1 to 3p +
// 3, so place 2 gives 7, 8, 9; after the closing lines the bar reads 24.
TEST_F(BooksTest, DownloadSendsOnlyFilledRowsBetweenTheOpeningAndClosingLines)
{
    QTableWidget *book = FrmMain->bookTable(0);
    SetBookRow(book, 1,
               Cells({{ColDisplay, "255"},
                      {ColName, "MAGENTA"},
                      {ColL, " 92.0"},
                      {Cola, " -1.5"},
                      {Colb, "  2.6"},
                      {ColdE, "  2.0"},
                      {ColC, "1.450"},
                      {ColM, "0.062"},
                      {ColY, "0.000"},
                      {ColK, "0.100"},
                      {ColDTol, "0.150"},
                      {ColDescr, "x"}}));
    SetBookRow(book, 2, Cells({{ColDisplay, "EMPTY"}, {ColName, "GHOST"}}));
    SetBookRow(book, 3,
               Cells({{ColDisplay, "16777215"},
                      {ColName, "SKYBLUE 2"},
                      {ColL, "12.25"},
                      {ColdE, "25.5"},
                      {ColC, "0.0625"},
                      {ColDescr, "red"}}));
    // Without a display colour the row counts as no reference, so its L is not sent.
    SetBookRow(book, 4, Cells({{ColName, "NO COLOUR"}, {ColL, "50.0"}}));
    // Lock items 0 and 2 set the flags sent for places 0 and 2; lock 1 belongs to the EMPTY row.
    SetLocked(FrmMain->bookLocks(0), 0, true);
    SetLocked(FrmMain->bookLocks(0), 1, true);
    SetLocked(FrmMain->bookLocks(0), 2, false);
    const QStringList before = TableTexts(book);
    QSignalSpy progress(FrmMain->PRGBar, &QProgressBar::valueChanged);

    FrmMain->DownLoad1->trigger();

    const QList<QByteArray> expected = {
        "RS 08",
        "D",
        "RN 00 MAGENTx     ",
        "RC 00 0398 FFF1 001A 14 81",
        "RD 00 05AA 003E 0000 0064 0096",
        "RN 02 SKYBLUred   ",
        "RC 02 007A 0000 0000 FF 01",
        "RD 02 003E 0000 0000 0000 0000",
        "RS 08",
        "D",
        "D",
    };
    EXPECT_EQ(newCommands(), expected);
    EXPECT_EQ(Values(progress), QList<int>({1, 2, 3, 7, 8, 9, 24}));
    EXPECT_EQ(TableTexts(book), before) << "a download changes no cell";
    // Read back from the simulator: the locked place holds 81, the unlocked one 01.
    EXPECT_EQ(sim.reference(0, 0).flag, 0x81);
    EXPECT_EQ(sim.reference(0, 2).flag, 0x01);
    EXPECT_EQ(sim.reference(0, 1).flag, 0) << "an \"EMPTY\" row is not sent";
}

// An upload sends one RG per place and nothing else. Stored places fill their rows and take their
// lock from the flag; the rest become EMPTY rows but keep their lock item. The bar reads 3r after
// place r and 24 at the end.
TEST_F(BooksTest, UploadFillsStoredPlacesAndMarksEmptyOnes)
{
    for (int r = 0; r < 3; ++r)
        sim.setReference(0, r, RedReference(r == 0 ? 0x81 : 0x01));
    // A letter of the code page arrives as one character and keeps the fields in place.
    Reference marked = RedReference(0x01);
    // One byte outside ASCII in the name must come back as one letter without moving the
    // description.
    marked.name = "R\xE9"
                  "D   ";
    sim.setReference(0, 2, marked);
    QTableWidget *book = FrmMain->bookTable(0);
    QListWidget *locks = FrmMain->bookLocks(0);
    // Every row starts with OLD cells and alternating locks, so any row or lock the upload leaves
    // alone would show.
    for (int r = 0; r < BookPlaces; ++r) {
        SetBookRow(book, r + 1, Cells({{ColDisplay, "1"}, {ColName, "OLD"}, {ColL, "1.0"}}));
        SetLocked(locks, r, r % 2 == 1);
    }
    QSignalSpy progress(FrmMain->PRGBar, &QProgressBar::valueChanged);

    FrmMain->UpLoadbtn->click();

    const BookRow red = {displayColourCell(" 92.0", " -1.5", "  2.6"),
                         "RED   ",
                         " 92.0",
                         " -1.5",
                         "  2.6",
                         "  2.0",
                         "1.450",
                         "0.062",
                         "0.000",
                         "0.100",
                         "0.150",
                         "81",
                         "x     "};
    EXPECT_EQ(BookRowOf(book, 1), red);
    EXPECT_EQ(BookRowOf(book, 2)[ColStatus], "01");
    EXPECT_EQ(BookRowOf(book, 3)[ColName], "RéD   ");
    EXPECT_EQ(BookRowOf(book, 3)[ColDescr], "x     ");
    EXPECT_TRUE(Locked(locks, 0)) << "flag 81";
    EXPECT_FALSE(Locked(locks, 1)) << "flag 01 unlocks";
    EXPECT_FALSE(Locked(locks, 2));
    for (int r = 3; r < BookPlaces; ++r) {
        EXPECT_EQ(BookRowOf(book, r + 1), Cells({{ColDisplay, "EMPTY"}})) << "row " << r + 1;
        EXPECT_EQ(Locked(locks, r), r % 2 == 1) << "an empty place keeps its lock item";
    }
    EXPECT_EQ(Values(progress), QList<int>({3, 6, 9, 12, 15, 18, 21, 24})) << "full at the end";
    // A book upload writes nothing to the ISOREF section.
    EXPECT_EQ(GetPrivateProfileString("ISOREF", "ISO_L1", "none", 30, ini()), "none");
    QList<QByteArray> expected;
    for (int r = 0; r < BookPlaces; ++r)
        expected << "RG 0" + QByteArray::number(r);
    EXPECT_EQ(newCommands(), expected);
}

// Upload book B, download it to an emptied simulator and get identical words back, then clear the
// table and upload again to get identical cells. blue carries extremes: L 8000 is -3276.8, dE FF
// is 25.5 and the tolerance FFF6 is -0.010.
TEST_F(BooksTest, DownloadThenUploadShowsTheSameCells)
{
    sim.setReference(1, 0, RedReference(0x81));
    Reference blue = RedReference(0x01);
    blue.name = "BLUE 2";
    blue.descr = "Pant  ";
    blue.L = 0x8000;
    blue.dE = 0xFF;
    blue.dTol = 0xFFF6;
    sim.setReference(1, 5, blue);
    FrmMain->BookPages->setCurrentWidget(FrmMain->BookB);
    FrmMain->UpLoadbtnClick();
    const QStringList shown = TableTexts(FrmMain->bookTable(1));
    ASSERT_EQ(CellText(FrmMain->bookTable(1), 6, ColL), "-3276.8");
    ASSERT_TRUE(Locked(FrmMain->bookLocks(1), 0));

    // Only the simulator's store is emptied, so what it holds after the download comes from the
    // cells alone.
    sim.clearReferences();
    FrmMain->DownLoadbtnClick();
    EXPECT_EQ(sim.reference(1, 0), RedReference(0x81));
    EXPECT_EQ(sim.reference(1, 5), blue);

    // CLEAR of the current book empties every cell and unlocks place 0, while the simulator keeps
    // its references for the next upload.
    FrmMain->ClearTabbtnClick();
    EXPECT_FALSE(Locked(FrmMain->bookLocks(1), 0));
    EXPECT_EQ(TableTexts(FrmMain->bookTable(1)), QStringList(BookPlaces * BookColumns, QString()));
    FrmMain->UpLoadbtnClick();
    EXPECT_EQ(TableTexts(FrmMain->bookTable(1)), shown);
    EXPECT_TRUE(Locked(FrmMain->bookLocks(1), 0));
    EXPECT_FALSE(Locked(FrmMain->bookLocks(1), 5));
}

// Names go out in the code page, one byte a letter, and come back as the same letters at the
// record's fixed places: the description behind an umlaut is not shifted.
TEST_F(BooksTest, NamesWithUmlautsComeBackFromTheInstrumentAsTheyWent)
{
    // "Grün Spezial" is cut to six letters, "Grün S", and "Blaß" is padded with two blanks; "€ñé"
    // goes out as three bytes, one a letter.
    QTableWidget *book = FrmMain->bookTable(0);
    SetBookRow(
        book, 1,
        Cells(
            {{ColDisplay, "255"}, {ColName, "Grün Spezial"}, {ColL, "50.0"}, {ColDescr, "Blaß"}}));
    SetBookRow(book, 2,
               Cells({{ColDisplay, "255"}, {ColName, "Ärger"}, {ColL, "60.0"}, {ColDescr, "€ñé"}}));
    FrmMain->DownLoadbtnClick();
    EXPECT_EQ(sim.reference(0, 0).name, "Gr\xFCn S");
    EXPECT_EQ(sim.reference(0, 0).descr, "Bla\xDF  ");
    EXPECT_EQ(sim.reference(0, 1).name, "\xC4rger ");
    EXPECT_EQ(sim.reference(0, 1).descr, "\x80\xF1\xE9   ");
    // The RN line carries the same twelve bytes the simulator stored.
    EXPECT_TRUE(newCommands().contains("RN 00 Gr\xFCn SBla\xDF  "));

    FrmMain->ClearTabbtnClick();
    FrmMain->UpLoadbtnClick();
    EXPECT_EQ(CellText(book, 1, ColName), "Grün S");
    EXPECT_EQ(CellText(book, 1, ColDescr), "Blaß  ");
    EXPECT_EQ(CellText(book, 1, ColL), " 50.0");
    EXPECT_EQ(CellText(book, 2, ColName), "Ärger ");
    EXPECT_EQ(CellText(book, 2, ColDescr), "€ñé   ");
    EXPECT_TRUE(FrmSettings->RxMemo->toPlainText().contains("00 01 Grün S   Blaß  [13][10]"))
        << "the receive log shows the letters too";
}

// DOWNLOAD looks at the whole book or table first: one cell its record cannot carry, and nothing
// is sent, not even the book's opening lines; the message names the place, the field by its
// heading, and what the instrument can hold.
TEST_F(BooksTest, DownloadRefusesAValueTheRecordCannotCarryAndSendsNothing)
{
    // A library colour with L = 1,000,000 in book A's third row.
    Table *colours = FrmColorDB->COLORLIBTAB;
    // L = 1,000,000 enters through the colour library and bookRowOfColour, not by typing, so the
    // refused text is what that conversion writes.
    ASSERT_TRUE(colours->append());
    for (const auto &[field, value] :
         {std::pair{"Name", QVariant("HUGE")}, {"L", 1000000.0}, {"a", 0.0}, {"b", 0.0}})
        ASSERT_TRUE(colours->field(field).setValue(value));
    ASSERT_TRUE(colours->post());
    const std::optional<BookRow> huge = bookRowOfColour(*colours);
    ASSERT_TRUE(huge);
    const BookRow valid =
        Cells({{ColDisplay, "255"}, {ColName, "GOOD"}, {ColL, "50.0"}, {ColdE, "25.5"}});
    // Cases run in order on the same tables: each adds to what earlier ones left, and book A keeps
    // its refused row until it is corrected below.
    const struct
    {
        int page;
        std::function<void()> fill;
        QString message;
    } cases[] = {
        {0,
         [&] {
             SetBookRow(FrmMain->bookTable(0), 1, valid);
             SetBookRow(FrmMain->bookTable(0), 3, *huge);
         },
         "Book A, row 3: L = \"1000000\" cannot be sent; the instrument holds L only from -3276.8 "
         "to 3276.7. Nothing was sent."},
        {1,
         [&] {
             // refColourLine alone would send abc as 0; the download refuses it before anything
             // goes out.
             SetBookRow(FrmMain->bookTable(1), 2,
                        Cells({{ColDisplay, "1"}, {ColName, "X"}, {ColK, "abc"}}));
             // Row 5's dE of 30 is out of range too, but the message names only row 2.
             SetBookRow(FrmMain->bookTable(1), 5, Cells({{ColDisplay, "1"}, {ColdE, "30"}}));
         },
         "Book B, row 2: BLACK = \"abc\" is not a number and cannot be sent; the instrument holds "
         "BLACK as a number from -32.768 to 32.767. Nothing was sent."},
        {4,
         [&] {
             SetCell(FrmMain->isoTable(), 1, 1, "92.0");
             // isoPutLine alone would send dE 30 as its low byte 2C; the download refuses it
             // instead.
             SetCell(FrmMain->isoTable(), 4, 4, "30");
         },
         "ISO check, row 4: dE = \"30\" cannot be sent; the instrument holds dE only from 0.0 to "
         "25.5. Nothing was sent."},
        {4,
         [&] {
             // Clearing the previous case's dE leaves %Tol 300 in row 3 as the only problem; an
             // 8-bit word holds at most 255.
             SetCell(FrmMain->isoTable(), 4, 4, "");
             SetCell(FrmMain->isoTable(), 3, 8, "300");
         },
         "ISO check, row 3: %Tol = \"300\" cannot be sent; the instrument holds %Tol only from 0 "
         "to 255. Nothing was sent."},
    };
    for (const auto &c : cases) {
        FrmMain->BookPages->setCurrentIndex(c.page);
        c.fill();
        // The bar is set to 5 first so the refusal can be seen resetting it, 0 being its only new
        // value.
        FrmMain->PRGBar->setValue(5);
        QSignalSpy progress(FrmMain->PRGBar, &QProgressBar::valueChanged);
        prompts.clear();
        prompts.expectError();
        FrmMain->DownLoadbtn->click();
        EXPECT_EQ(prompts.texts(), QStringList(c.message));
        EXPECT_TRUE(newCommands().isEmpty()) << c.message.toStdString();
        EXPECT_EQ(FrmMain->PRGBar->value(), 0) << c.message.toStdString();
        EXPECT_EQ(Values(progress), QList<int>({0})) << "never more";
    }
    EXPECT_EQ(GetPrivateProfileString("ISOREF", "ISO_L1", "none", 30, ini()), "none")
        << "a refused ISO table is not stored either";
    // Place 0 held a valid row but was not sent, because the whole book is checked before anything
    // goes out.
    EXPECT_EQ(sim.reference(0, 0).flag, 0);

    // Put right, the book goes out as usual.
    FrmMain->BookPages->setCurrentIndex(0);
    // 100.0 fits the range and goes out as 1000, which the signed word reads back.
    SetCell(FrmMain->bookTable(0), 3, ColL, "100.0");
    prompts.clear();
    FrmMain->DownLoadbtnClick();
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(FrmMain->PRGBar->value(), 24);
    EXPECT_EQ(sim.reference(0, 0).name, "GOOD  ");
    // 25.5 is the largest dE an 8-bit word holds, FF.
    EXPECT_EQ(sim.reference(0, 0).dE, 0xFF);
    EXPECT_EQ(qint16(sim.reference(0, 2).L), 1000);
    EXPECT_EQ(sim.reference(0, 2).name, "HUGE  ");
}

// An empty ISO table still sends all fifteen Rc lines of zeros, entry numbers in upper-case hex
// (10 is 0A), and writes every ISOREF key as an empty string. After entry k the bar reads
// isoProgress(k), which is no change for entry 0, and the last step fills it to 24.
TEST_F(BooksTest, IsoDownloadOfAnEmptyTableSendsZerosAndStoresEmptyKeys)
{
    showIsoPage();
    QSignalSpy progress(FrmMain->PRGBar, &QProgressBar::valueChanged);
    FrmMain->DownLoadbtn->click();

    QList<QByteArray> expected;
    for (int k = 0; k < IsoEntries; ++k)
        expected << "Rc " + QByteArray::number(k, 16).toUpper().rightJustified(2, '0') +
                        " 0000 0000 0000 00";
    EXPECT_EQ(newCommands(), expected);
    EXPECT_EQ(Values(progress),
              QList<int>({2, 3, 5, 6, 8, 10, 11, 13, 14, 16, 18, 19, 21, 22, 24}));
    for (const IsoProfileKey &key : isoProfileKeys())
        EXPECT_EQ(GetPrivateProfileString("ISOREF", key.name, "missing", 30, ini()), "")
            << key.name.toStdString();
    // Eleven colour entries with five keys each plus four tone entries with three, 67 in all; the
    // tone entries store no %Tol.
    EXPECT_EQ(isoProfileKeys().size(), 11 * 5 + 4 * 3);
}

// Downloaded ISO values go to the instrument and the ini file alike: CLEAR empties only the table,
// an upload refills it with formatted texts, and a restart restores the texts as typed from the
// stored keys.
TEST_F(BooksTest, IsoValuesGoToTheInstrumentAndComeBackAfterARestart)
{
    showIsoPage();
    QTableWidget *iso = FrmMain->isoTable();
    const QStringList colour = {"123", "92.0", "-1.5", "2.6", "2.0"};
    for (int c = 0; c < 5; ++c)
        SetCell(iso, 1, c, colour[c]);
    const QStringList tone = {"17", "-3", "8", "5"};
    for (int c = 0; c < 4; ++c)
        SetCell(iso, 2, 5 + c, tone[c]);
    // Row 11, column 1 is entry 10, the last colour entry; row 1, column 5 belongs to no entry.
    SetCell(iso, 11, 1, "50.5");
    SetCell(iso, 1, 5, "never sent");

    FrmMain->DownLoadbtnClick();
    // Column 0's 123 is the display cell and is not sent; dE 2.0 becomes 14.
    EXPECT_EQ(sim.isoEntry(0), (IsoEntry{0x0398, 0xFFF1, 0x001A, 0x14}));
    EXPECT_EQ(sim.isoEntry(10), (IsoEntry{0x01F9, 0, 0, 0}));
    // Tone values go out at scale 1, so 8 is 0008 and -3 is FFFD.
    EXPECT_EQ(sim.isoEntry(11), (IsoEntry{0x0011, 0xFFFD, 0x0008, 0x05}));

    // The table's CLEAR keeps the stored values; an upload shows the instrument's.
    FrmMain->ClearTabbtn->click();
    EXPECT_EQ(TableTexts(iso), QStringList(IsoRows * IsoColumns, QString()));
    // Row 3 is entry 2, which the instrument holds as zeros; the upload overwrites the typed text
    // with them.
    SetCell(iso, 3, 1, "typed");
    QSignalSpy progress(FrmMain->PRGBar, &QProgressBar::valueChanged);
    FrmMain->UpLoadbtnClick();
    // The upload resets the bar to 0 first, then steps as the download did.
    EXPECT_EQ(Values(progress),
              QList<int>({0, 2, 3, 5, 6, 8, 10, 11, 13, 14, 16, 18, 19, 21, 22, 24}));
    EXPECT_EQ(CellText(iso, 1, 1), " 92.0");
    EXPECT_EQ(CellText(iso, 1, 2), " -1.5");
    EXPECT_EQ(CellText(iso, 1, 4), "  2.0");
    // The display cell is recomputed from the uploaded L, a and b.
    EXPECT_EQ(CellText(iso, 1, 0), displayColourCell("92.0", "-1.5", "2.6"));
    EXPECT_EQ(CellText(iso, 3, 1), "  0.0") << "the typed value is replaced";
    EXPECT_EQ(CellText(iso, 2, 5), "17");
    EXPECT_EQ(CellText(iso, 2, 6), "-3");
    EXPECT_EQ(CellText(iso, 2, 8), "5");
    EXPECT_EQ(CellText(iso, 1, 5), "") << "columns 5 to 8 of row 1 are never filled";
    EXPECT_EQ(CellText(iso, 6, 5), "");

    FrmMain->ClearTabbtnClick();
    restart();
    iso = FrmMain->isoTable();
    // The restored texts are the typed ones, "92.0" without the upload's padding, and column 0
    // keeps the typed 123.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(CellText(iso, 1, c), colour[c]) << c;
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(CellText(iso, 2, 5 + c), tone[c]) << c;
    EXPECT_EQ(CellText(iso, 2, 8), "") << "%Tol is not stored";
    EXPECT_EQ(CellText(iso, 11, 1), "50.5");
    EXPECT_EQ(CellText(iso, 1, 5), "");
}

// CLEAR on the instrument asks first with No preselected, and only a Yes sends ER. An answered ER
// gives the done notice, no answer gives the unanswered error, and a closed port sends nothing and
// says no instrument is connected; tables and locks stay as they were in every case.
TEST_F(BooksTest, InstrumentClearAsksFirstAndSaysWhetherTheResetWasConfirmed)
{
    const int m = IndexOf("MESSAGES");
    const QString question = GetLanguageString(m + 1), done = GetLanguageString(m + 2);
    const QString unanswered = GetLanguageString(m + 20), noInstrument = GetLanguageString(m + 19);
    using Kind = ScriptedPrompt::Kind;
    const struct
    {
        bool yes;
        bool silent;
        bool portOpen;
        QList<QByteArray> sent;
        QStringList shown;
        Kind outcome;
    } cases[] = {
        {false, false, true, {}, {question}, Kind::Question},
        {true, false, true, {"ER"}, {question, done}, Kind::Information},
        {true, true, true, {"ER"}, {question, unanswered}, Kind::Error},
        {true, false, false, {}, {question, noInstrument}, Kind::Error},
    };
    for (const auto &c : cases) {
        // Each case restores a stored place, a cell and a lock so its own effect is seen afresh.
        sim.setReference(2, 3, RedReference(0x01));
        SetCell(FrmMain->bookTable(2), 4, ColName, "KEPT");
        SetLocked(FrmMain->bookLocks(2), 3, true);
        sim.setSilent(c.silent);
        if (!c.portOpen)
            FrmSettings->RS->close();
        prompts.clear();
        prompts.expectQuestion(c.yes);
        if (c.outcome == Kind::Information)
            prompts.expectInformation();
        else if (c.outcome == Kind::Error)
            prompts.expectError();
        FrmMain->Clear1->trigger();
        EXPECT_EQ(newCommands(), c.sent) << c.yes << c.silent;
        EXPECT_EQ(prompts.texts(), c.shown) << c.yes << c.silent;
        ASSERT_FALSE(prompts.shown().isEmpty());
        EXPECT_EQ(prompts.shown()[0].kind, Kind::Question);
        EXPECT_EQ(prompts.shown()[0].caption, "KALMIR ZR Connect");
        EXPECT_EQ(prompts.shown()[0].preselected, Prompt::Default::No) << "Enter keeps them";
        EXPECT_EQ(prompts.shown().back().kind, c.outcome);
        if (!c.silent) {
            // Only an answering simulator is checked: ER leaves place 3 of book 2 empty, and
            // without ER it keeps the 01 just stored.
            EXPECT_EQ(sim.reference(2, 3).flag == 0, !c.sent.isEmpty());
        }
        EXPECT_EQ(CellText(FrmMain->bookTable(2), 4, ColName), "KEPT") << "the tables stay";
        EXPECT_TRUE(Locked(FrmMain->bookLocks(2), 3));
        // The port is opened again so any case after this one starts connected.
        if (!c.portOpen)
            connectInstrument();
    }
}

// Silencing on RC 01 leaves that record unanswered: RD 01 is skipped, places 2 and 3 each get only
// an unanswered RN, and the closing lines still go out. The bar stops at 4, from RN 01, and the
// message counts 1 of 4 places.
TEST_F(BooksTest, InstrumentThatStopsAnsweringHalfwaySkipsTheRestOfEachPlace)
{
    for (int r = 1; r <= 4; ++r)
        SetBookRow(FrmMain->bookTable(0), r,
                   Cells({{ColDisplay, "255"}, {ColName, "P"}, {ColL, "50.0"}, {ColDescr, "d"}}));
    // The handler runs before the simulator answers, so RC 01 itself gets no reply.
    QObject::connect(&sim, &zrsim::Simulator::commandReceived, &sim,
                     [this](const QByteArray &command) {
                         if (command.startsWith("RC 01"))
                             sim.setSilent(true);
                     });
    QSignalSpy progress(FrmMain->PRGBar, &QProgressBar::valueChanged);
    prompts.expectError();
    FrmMain->DownLoadbtnClick();

    const QList<QByteArray> expected = {
        "RS 08",
        "D",
        "RN 00 P     d     ",
        "RC 00 01F4 0000 0000 00 01",
        "RD 00 0000 0000 0000 0000 0000",
        "RN 01 P     d     ",
        "RC 01 01F4 0000 0000 00 01",
        "RN 02 P     d     ",
        "RN 03 P     d     ",
        "RS 08",
        "D",
        "D",
    };
    EXPECT_EQ(newCommands(), expected);
    EXPECT_EQ(Values(progress), QList<int>({1, 2, 3, 4})) << "the bar stops where it stopped";
    EXPECT_EQ(prompts.texts(),
              QStringList(GetLanguageString(IndexOf("MESSAGES") + 15).arg(1).arg(4)));
}

// The download stays on book A while the page turns to book B and then to the ISO page, and book
// B's place 1 is left unwritten.
TEST_F(BooksTest, DownloadKeepsItsBookWhenTheUserTurnsThePage)
{
    for (int r = 1; r <= 3; ++r)
        SetBookRow(FrmMain->bookTable(0), r,
                   Cells({{ColDisplay, "255"}, {ColName, "P"}, {ColL, "50.0"}, {ColDescr, "d"}}));
    SetBookRow(FrmMain->bookTable(1), 2, Cells({{ColDisplay, "255"}, {ColName, "BOOK B"}}));
    // The user turns to Book B during the first reference and to the ISO page during the second.
    QObject::connect(&sim, &zrsim::Simulator::commandReceived, &sim, [](const QByteArray &command) {
        if (command.startsWith("RN 00"))
            FrmMain->BookPages->setCurrentWidget(FrmMain->BookB);
        else if (command.startsWith("RN 01"))
            FrmMain->BookPages->setCurrentWidget(FrmMain->ISOCheck);
    });
    FrmMain->DownLoadbtnClick();

    QList<QByteArray> expected = {"RS 08", "D"};
    for (int r = 0; r < 3; ++r)
        expected << "RN 0" + QByteArray::number(r) + " P     d     "
                 << "RC 0" + QByteArray::number(r) + " 01F4 0000 0000 00 01"
                 << "RD 0" + QByteArray::number(r) + " 0000 0000 0000 0000 0000";
    expected << "RS 08"
             << "D"
             << "D";
    EXPECT_EQ(newCommands(), expected);
    EXPECT_EQ(sim.reference(1, 1).flag, 0) << "book B is not touched";
}

// With no RG answered, the book keeps its cells and locks rather than turning EMPTY, and the
// message counts 0 of 8 places.
TEST_F(BooksTest, SilentInstrumentLeavesTheBookAsItWas)
{
    sim.setReference(3, 0, RedReference(0x81));
    sim.setSilent(true);
    FrmMain->BookPages->setCurrentWidget(FrmMain->BookD);
    SetBookRow(FrmMain->bookTable(3), 1, Cells({{ColDisplay, "7"}, {ColName, "MINE"}}));
    SetBookRow(FrmMain->bookTable(3), 2, Cells({{ColDisplay, "EMPTY"}}));
    SetLocked(FrmMain->bookLocks(3), 4, true);
    const QStringList before = TableTexts(FrmMain->bookTable(3));
    prompts.expectError();
    FrmMain->UpLoadbtnClick();
    EXPECT_EQ(TableTexts(FrmMain->bookTable(3)), before);
    EXPECT_TRUE(Locked(FrmMain->bookLocks(3), 4));
    EXPECT_FALSE(Locked(FrmMain->bookLocks(3), 0));
    EXPECT_EQ(FrmMain->PRGBar->value(), 0) << "nothing came";
    EXPECT_EQ(prompts.texts(),
              QStringList(GetLanguageString(IndexOf("MESSAGES") + 16).arg(0).arg(8)));
}

// For the ISO table the same silence empties every cell instead, and the message counts 0 of 15
// entries.
TEST_F(BooksTest, SilentInstrumentEmptiesTheIsoTableOnUpload)
{
    sim.setIsoEntry(0, {0x0398, 0, 0, 0});
    sim.setSilent(true);
    showIsoPage();
    SetCell(FrmMain->isoTable(), 1, 1, "92.0");
    SetCell(FrmMain->isoTable(), 2, 5, "17");
    prompts.expectError();
    FrmMain->UpLoadbtnClick();
    EXPECT_EQ(TableTexts(FrmMain->isoTable()), QStringList(IsoRows * IsoColumns, QString()));
    EXPECT_EQ(FrmMain->PRGBar->value(), 0);
    EXPECT_EQ(prompts.texts(),
              QStringList(GetLanguageString(IndexOf("MESSAGES") + 18).arg(0).arg(15)));
}

// What each transfer says when it could not do everything: which MESSAGES entry, with how many
// places or entries went through, and where the bar stopped.
struct Shortfall
{
    const char *name;
    int page;      // 0 to 3 a book, 4 the ISO Check page
    bool download; // else upload
    int counted;   // the MESSAGES entry with the count
    // The total the message names: the three filled rows for a book download, every place or entry
    // otherwise.
    int tried;
};

// The book download runs on book A with three filled rows; the book upload runs on book B.
const Shortfall Shortfalls[] = {
    {"book download", 0, true, 15, 3},
    {"book upload", 1, false, 16, BookPlaces},
    {"ISO download", 4, true, 17, IsoEntries},
    {"ISO upload", 4, false, 18, IsoEntries},
};

// Fills rows 1 to rows, places 0 to rows - 1, with the same small reference.
void FillBookRows(QTableWidget *book, int rows)
{
    for (int r = 1; r <= rows; ++r)
        SetBookRow(book, r,
                   Cells({{ColDisplay, "255"}, {ColName, "P"}, {ColL, "50.0"}, {ColDescr, "d"}}));
}

// With the port closed, each of the four transfers says no instrument is connected, sends nothing
// and leaves the bar at 0.
TEST_F(BooksTest, TransfersWithTheInstrumentNotConnectedSaySoAndLeaveTheBarEmpty)
{
    FillBookRows(FrmMain->bookTable(0), 3);
    FrmSettings->RS->close();
    const QString noInstrument = GetLanguageString(IndexOf("MESSAGES") + 19);
    for (const Shortfall &c : Shortfalls) {
        FrmMain->BookPages->setCurrentIndex(c.page);
        prompts.clear();
        prompts.expectError();
        (c.download ? FrmMain->DownLoadbtn : FrmMain->UpLoadbtn)->click();
        EXPECT_EQ(prompts.texts(), QStringList(noInstrument)) << c.name;
        EXPECT_EQ(FrmMain->PRGBar->value(), 0) << c.name;
    }
    EXPECT_TRUE(newCommands().isEmpty());
}

// The link drops while the instrument handles one command: that one and all after it go
// unanswered, the message counts those before it and the bar stays at the last answered step.
TEST_F(BooksTest, LinkLostHalfwayCountsWhatWentThroughAndStopsTheBar)
{
    FillBookRows(FrmMain->bookTable(0), 3);
    // Worked: the book upload drops at place 3 of book B after places 0 to 2 answered, and since
    // an upload's bar reads 3r after place r, it stays at 6.
    const struct
    {
        const Shortfall &transfer;
        QByteArray dropAt; // the command whose arrival drops the link
        int through;
        int bar;
    } cases[] = {
        {Shortfalls[0], "RC 01", 1, 4},
        {Shortfalls[1], "RG 13", 3, 6},
        {Shortfalls[2], "Rc 06", 6, isoProgress(5)},
        {Shortfalls[3], "Rg 04", 4, isoProgress(3)},
    };
    const int m = IndexOf("MESSAGES");
    for (const auto &c : cases) {
        // The drop waits for a zero-delay timer so the triggering command is received first;
        // setSilent keeps it from being answered meanwhile.
        const QMetaObject::Connection dropper = QObject::connect(
            &sim, &zrsim::Simulator::commandReceived, &sim, [&](const QByteArray &command) {
                if (!command.startsWith(c.dropAt))
                    return;
                sim.setSilent(true);
                QTimer::singleShot(0, &sim, [this] { sim.drop(); });
            });
        FrmMain->BookPages->setCurrentIndex(c.transfer.page);
        prompts.clear();
        prompts.expectError();
        (c.transfer.download ? FrmMain->DownLoadbtn : FrmMain->UpLoadbtn)->click();
        EXPECT_EQ(
            prompts.texts(),
            QStringList(
                GetLanguageString(m + c.transfer.counted).arg(c.through).arg(c.transfer.tried)))
            << c.transfer.name;
        EXPECT_EQ(FrmMain->PRGBar->value(), c.bar) << c.transfer.name;

        // Each case ends by restoring the simulator, pointing port 1 at its path again,
        // reconnecting and discarding the log, so the next case starts clean.
        QObject::disconnect(dropper);
        sim.setSilent(false);
        ASSERT_TRUE(sim.reopen());
        SerialLink::setPortOverride(1, sim.devicePath());
        connectInstrument();
        newCommands();
    }
}

// Replies that come late but within their time-outs make an ordinary transfer: a full bar, and
// nothing said.
TEST_F(BooksTest, SlowInstrumentEndsAtTheDescribedBarValuesWithoutAMessage)
{
    // Every reply comes 100 ms late, within the time-outs.
    sim.setSlowMs(100);
    FillBookRows(FrmMain->bookTable(0), 2);
    const struct
    {
        int page;
        bool download;
        int bar;
    } cases[] = {{0, true, 24}, {0, false, 24}, {4, true, 24}, {4, false, 24}};
    for (const auto &c : cases) {
        FrmMain->BookPages->setCurrentIndex(c.page);
        (c.download ? FrmMain->DownLoadbtn : FrmMain->UpLoadbtn)->click();
        EXPECT_EQ(FrmMain->PRGBar->value(), c.bar) << c.page << c.download;
    }
    EXPECT_TRUE(prompts.shown().isEmpty());
}

bool AnyStartsWith(const QList<QByteArray> &commands, const QByteArray &start)
{
    return std::any_of(commands.begin(), commands.end(),
                       [&](const QByteArray &command) { return command.startsWith(start); });
}

// Cancel pressed while one exchange waits: that exchange runs to its end, nothing after it is
// sent, and the message counts what went through and says the transfer was cancelled.
TEST_F(BooksTest, CancelEndsATransferAfterTheExchangeUnderWay)
{
    // Cancel counts the exchange under way as done: a book download's exchange is a place's RN, RC
    // and RD, so cancelling during RC 01 still finishes place 1, giving 2 places and bar 6, while
    // an upload cancelled during RG 13 gives 4 places and 3 x 3 = 9.
    FillBookRows(FrmMain->bookTable(0), 3);
    const struct
    {
        const Shortfall &transfer;
        QByteArray cancelAt; // the command whose arrival presses Cancel
        QByteArray notSent;  // the next exchange's command, which must not go
        QString waiting;     // what the window said then
        int through;
        int bar;
        int cancelledText;
    } cases[] = {
        {Shortfalls[0], "RC 01", "RN 02", waitText(3).arg("A").arg(2), 2, 6, 9},
        {Shortfalls[1], "RG 13", "RG 14", waitText(5).arg("B").arg(4), 4, 9, 10},
        {Shortfalls[2], "Rc 06", "Rc 07", waitText(4).arg(7), 7, isoProgress(6), 11},
        {Shortfalls[3], "Rg 04", "Rg 05", waitText(6).arg(5), 5, isoProgress(4), 12},
    };
    sim.setSlowMs(50);
    for (const auto &c : cases) {
        QString shownText;
        const QMetaObject::Connection canceller = QObject::connect(
            &sim, &zrsim::Simulator::commandReceived, &sim, [&](const QByteArray &command) {
                if (!command.startsWith(c.cancelAt))
                    return;
                // The click waits for a zero-delay timer so it reaches the wait window while the
                // exchange still waits.
                QTimer::singleShot(0, &sim, [&] {
                    QDialog *notice = ShownWaitNotice();
                    // A failed ASSERT only leaves this lambda; the empty shownText then fails the
                    // check after the click.
                    ASSERT_NE(notice, nullptr) << c.transfer.name;
                    shownText = NoticeText(notice);
                    notice->findChild<QPushButton *>("WaitCancel")->click();
                });
            });
        FrmMain->BookPages->setCurrentIndex(c.transfer.page);
        prompts.clear();
        prompts.expectInformation();
        (c.transfer.download ? FrmMain->DownLoadbtn : FrmMain->UpLoadbtn)->click();
        // Disconnected before the checks so this case's Cancel cannot fire during later cases.
        QObject::disconnect(canceller);

        EXPECT_EQ(shownText, c.waiting) << c.transfer.name;
        EXPECT_EQ(prompts.texts(),
                  QStringList(waitText(c.cancelledText).arg(c.through).arg(c.transfer.tried)))
            << c.transfer.name;
        EXPECT_EQ(FrmMain->PRGBar->value(), c.bar) << c.transfer.name;
        EXPECT_EQ(ShownWaitNotice(), nullptr) << c.transfer.name;
        EXPECT_FALSE(AnyStartsWith(newCommands(), c.notSent)) << c.transfer.name;
    }
}

// With the instrument silent the window stays answerable: Cancel ends the download once the
// exchange under way has timed out, and the book is closed on the instrument all the same.
TEST_F(BooksTest, CancelAnswersWhileTheInstrumentIsSilent)
{
    // A timer presses Cancel every 10 ms whenever a wait window shows, which can only work if the
    // window keeps handling events while the instrument is silent. RN 00 goes out, RN 01 never
    // does, no place counts, and the closing lines still end the log.
    FillBookRows(FrmMain->bookTable(0), 3);
    sim.setSilent(true);
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (QDialog *notice = ShownWaitNotice())
            notice->findChild<QPushButton *>("WaitCancel")->click();
    });
    presser.start(10);
    prompts.expectInformation();
    FrmMain->DownLoadbtnClick();
    presser.stop();
    EXPECT_EQ(prompts.texts(), QStringList(waitText(9).arg(0).arg(3)));
    EXPECT_EQ(FrmMain->PRGBar->value(), 0);
    const QList<QByteArray> sent = newCommands();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(AnyStartsWith(sent, "RN 00")) << sent.join(' ').toStdString();
    EXPECT_FALSE(AnyStartsWith(sent, "RN 01")) << sent.join(' ').toStdString();
    EXPECT_EQ(sent.mid(sent.size() - 3), (QList<QByteArray>{"RS 08", "D", "D"}));
}

// A transfer that misses a place never fills the bar, even when its last place went through.
TEST_F(BooksTest, IncompleteDownloadNeverFillsTheBar)
{
    // setSilent is reset on every command, so only RN 00 goes unanswered: place 0 is missed and
    // places 1 to 7 go through, 7 of 8.
    FillBookRows(FrmMain->bookTable(0), 8);
    const QMetaObject::Connection silencer = QObject::connect(
        &sim, &zrsim::Simulator::commandReceived, &sim,
        [this](const QByteArray &command) { sim.setSilent(command.startsWith("RN 00")); });
    prompts.expectError();
    FrmMain->DownLoadbtnClick();
    QObject::disconnect(silencer);
    EXPECT_EQ(prompts.texts(),
              QStringList(GetLanguageString(IndexOf("MESSAGES") + 15).arg(7).arg(8)));
    // Place 7's RD would give 3 x 7 + 3 = 24, yet the bar stays one short of its maximum because
    // place 0 failed.
    EXPECT_EQ(FrmMain->PRGBar->value(), FrmMain->PRGBar->maximum() - 1);
}

// ---- drawing and drag codes, no instrument needed ----

using BookTablesTest = ProgramFolderTest;

// Cover gives the colour painted over a cell, or none. Column 0 of a book or of the ISO table,
// from row 1, shows a whole number as a colour, 255 as red and 16711680 as blue; texts such as
// EMPTY, 12.5 or red get none. ISO columns 5 to 8 are silver in row 1 and in rows 6 to 11, the
// cells no entry uses, and never in row 0.
TEST(ReferenceCellDelegate, CoversSwatchesAndUnusedIsoCells)
{
    using Table = ReferenceCellDelegate::Table;
    const QColor silver(192, 192, 192);
    const struct
    {
        Table table;
        int row, column;
        QString text;
        std::optional<QColor> cover;
    } cases[] = {
        {Table::Book, 1, 0, "255", QColor(255, 0, 0)},
        {Table::Book, 8, 0, "16711680", QColor(0, 0, 255)},
        {Table::Book, 2, 0, "EMPTY", std::nullopt},
        {Table::Book, 2, 0, "", std::nullopt},
        {Table::Book, 0, 0, "255", std::nullopt},
        {Table::Book, 1, 1, "255", std::nullopt},
        {Table::Book, 1, 5, "", std::nullopt},
        {Table::Iso, 1, 0, "65280", QColor(0, 255, 0)},
        {Table::Iso, 3, 0, "12.5", std::nullopt},
        {Table::Iso, 3, 0, "red", std::nullopt},
        {Table::Iso, 1, 5, "", silver},
        {Table::Iso, 1, 8, "17", silver},
        {Table::Iso, 6, 7, "", silver},
        {Table::Iso, 11, 5, "", silver},
        {Table::Iso, 2, 5, "17", std::nullopt},
        {Table::Iso, 5, 8, "", std::nullopt},
        {Table::Iso, 6, 4, "", std::nullopt},
        {Table::Iso, 0, 5, "75%", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReferenceCellDelegate::Cover(c.table, c.row, c.column, c.text), c.cover)
            << c.row << "," << c.column << " " << c.text.toStdString();
}

// Grabs book A's viewport to see row 1's swatch painted red and the EMPTY row not. Then for each
// book a plain click keeps DragDropSource, 0 before any drag or the previous book's 3 + index
// after one, while a drag sets 3 + its own index.
TEST_F(BookTablesTest, TablesPaintSwatchesAndDragsSetTheDragCode)
{
    start();
    FrmMain->show();
    QTableWidget *book = FrmMain->bookTable(0);
    SetCell(book, 1, 0, "255");
    SetCell(book, 2, 0, "EMPTY");
    const QImage image = book->viewport()->grab().toImage();
    const auto centre = [&](QTableWidget *table, int row, int column) {
        return QColor(image.pixel(table->visualRect(table->model()->index(row, column)).center()));
    };
    EXPECT_EQ(centre(book, 1, 0), QColor(255, 0, 0));
    EXPECT_NE(centre(book, 2, 0), QColor(255, 0, 0));

    QTableWidget *books[] = {FrmMain->bookTable(0), FrmMain->bookTable(1), FrmMain->bookTable(2),
                             FrmMain->bookTable(3)};
    RecordedDrags drags;
    for (int b = 0; b < BookCount; ++b) {
        FrmMain->BookPages->setCurrentIndex(b);
        QTest::mouseClick(books[b]->viewport(), Qt::LeftButton, {}, QPoint(20, 60));
        EXPECT_EQ(FrmMain->DragDropSource, b == 0 ? 0 : 2 + b) << "a click starts no drag";
        dragFrom(books[b], QPoint(20, 60));
        EXPECT_EQ(FrmMain->DragDropSource, 3 + b);
    }
}

} // namespace
