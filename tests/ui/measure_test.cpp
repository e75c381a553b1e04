/*
 * Tests of the measurement window, the accept window and the colour database window's CxF import,
 * run on the ProgramFolderTest fixture with the windows already started. Helper functions build
 * instrument lines, expected swatch colours and language texts. MeasureTest keeps the colour
 * library table, adds rows to it and reads stored values back as text. CxfImportTest writes CxF
 * files and answers each accept window from a timer, because ImportCxFClick goes through every
 * window before it returns. Prompts are scripted in the order they are expected.
 */
#include "ProgramFolder.h"
#include "core/Language.h"
#include "core/mymath.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "ui/AcceptColorFrm.h"
#include "ui/ColorDB.h"
#include "ui/ColourShape.h"
#include "ui/GridCells.h"
#include "ui/Messung.h"
#include "ui/SwatchDelegate.h"
#include "ui/WaitNotice.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::ui;

namespace {

// Expected swatch colour of a Lab triple, through the same two steps the windows use. This lets
// tests compare colours without fixed RGB numbers.
QColor labColour(double L, double a, double b)
{
    return SwatchDelegate::ColorOf(kzr::core::screenColourOfLab(L, a, b));
}

// Text of the given entry counted from the MESSAGES heading of the loaded language table. Prompts
// are checked against these entries rather than against literal wording.
QString message(int entry)
{
    return GetLanguageString(IndexOf("MESSAGES") + entry);
}

// A measurement line as the instrument sends it.
QString line(double C, double M, double Y, double K, double L, double a, double b)
{
    // Each value is printed in a 7-wide field after its letter: 3 decimals for C, M, Y and K, 2
    // for L, a and b. So 1.2 gives "C  1.200" and 52.3 gives "L  52.30", whose field text "
    // 52.30" is what the grid shows.
    return QString::asprintf("C%7.3f M%7.3f Y%7.3f K%7.3f L%7.2f a%7.2f b%7.2f A0     0.00", C, M,
                             Y, K, L, a, b);
}

class MeasureTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        // The base SetUp prepares the program folder and must run before start(). The ASSERT ends
        // the test early if the colour library did not open.
        ProgramFolderTest::SetUp();
        start();
        colours = FrmColorDB->COLORLIBTAB;
        ASSERT_TRUE(colours->isActive());
    }

    void addColour(const QString &name, double L, double a, double b)
    {
        // A fatal assertion here returns only from this helper, so the test goes on after a failed
        // append or post.
        ASSERT_TRUE(colours->append());
        ASSERT_TRUE(colours->field("Name").setString(name));
        ASSERT_TRUE(colours->field("L").setDouble(L));
        ASSERT_TRUE(colours->field("a").setDouble(a));
        ASSERT_TRUE(colours->field("b").setDouble(b));
        ASSERT_TRUE(colours->post());
    }

    QString stored(int row, const char *field) const
    {
        // Returns the value as the table formats it, so a stored L reads "51.1" while the grids
        // show "51.10".
        return colours->text(row, colours->fieldIndex(field));
    }

    static QStringList resultRow(QTableWidget *grid, int row)
    {
        QStringList cells;
        // Six columns: name, L, a, b, dE and the screen colour number.
        for (int column = 0; column < 6; ++column)
            cells << CellText(grid, row, column);
        return cells;
    }

    Table *colours = nullptr;
};

TEST_F(MeasureTest, ReadingsAverageAndSwatches)
{
    TFrmMess *w = FrmMess;
    w->show();
    w->SetMessung(line(1.2, 0.1, 0.05, 0.3, 50.0, 10.0, -5.0));
    w->SetMessung(line(1.3, 0.1, 0.05, 0.3, 51.0, 11.0, -5.0));
    // A name typed between readings is cleared by the next reading.
    SetCell(w->MessGrid, 0, 1, "typed");
    w->SetMessung(line(1.4, 0.1, 0.06, 0.3, 52.3, 12.5, -5.02));

    // The last reading as it stands in the line; the name typed before is gone.
    EXPECT_EQ(CellText(w->MessGrid, 1, 1), "  52.30");
    EXPECT_EQ(CellText(w->MessGrid, 3, 1), "  -5.02");
    EXPECT_EQ(CellText(w->MessGrid, 1, 3), "  1.400");
    EXPECT_EQ(CellText(w->MessGrid, 0, 1), "");
    // Cells (4,1) and (5,3) keep 3.0 and 0.050 whatever the readings are. The save test below
    // shows them stored as dE and D-Tol.
    EXPECT_EQ(CellText(w->MessGrid, 4, 1), "3.0");
    EXPECT_EQ(CellText(w->MessGrid, 5, 3), "0.050");
    // After a reading the cursor returns to the name cell.
    EXPECT_EQ(w->MessGrid->currentRow(), 0);
    EXPECT_EQ(w->MessGrid->currentColumn(), 1);
    EXPECT_EQ(w->ColShape->colour(), labColour(52.3, 12.5, -5.02));

    // The averages: L is (50+51+52.3)/3 = 51.1, shown as "51.10", and a is 33.5/3 = 11.166…, shown
    // as "11.17". C is 3.9/3 = 1.3, and Y is 0.16/3 = 0.0533…, shown as "0.053".
    const QStringList average = {CellText(w->AVGGrid, 0, 1), CellText(w->AVGGrid, 1, 1),
                                 CellText(w->AVGGrid, 2, 1), CellText(w->AVGGrid, 0, 3),
                                 CellText(w->AVGGrid, 1, 3), CellText(w->AVGGrid, 2, 3),
                                 CellText(w->AVGGrid, 3, 3)};
    // -5.0066… rounds to -5.01; no minus before a rounded zero.
    EXPECT_EQ(average,
              QStringList({"51.10", "11.17", "-5.01", "1.300", "0.100", "0.053", "0.300"}));
    EXPECT_EQ(w->CountLabel->text(), "# 3");
    EXPECT_EQ(w->AVGShape->colour(),
              labColour((50 + 51 + 52.3) / 3, (10 + 11 + 12.5) / 3, (-5 - 5 - 5.02) / 3));

    // Enter in the average grid recolours from what is typed there; other keys do not.
    SetCell(w->AVGGrid, 0, 1, "30");
    // "20,5" is read with a decimal comma as 20.5, as the colour checked after Return shows.
    SetCell(w->AVGGrid, 1, 1, "20,5");
    SetCell(w->AVGGrid, 2, 1, "-50");
    const QColor before = w->AVGShape->colour();
    QTest::keyClick(w->AVGGrid, Qt::Key_Down);
    EXPECT_EQ(w->AVGShape->colour(), before);
    QTest::keyClick(w->AVGGrid, Qt::Key_Return);
    EXPECT_EQ(w->AVGShape->colour(), labColour(30, 20.5, -50));
    // Typed into a cell and ended with Enter.
    w->AVGGrid->setCurrentCell(0, 1);
    w->AVGGrid->editItem(w->AVGGrid->item(0, 1));
    // The open editor is the QLineEdit that editItem placed in the viewport. Clearing it and
    // typing replaces the cell's text.
    auto *editor = w->AVGGrid->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, "70");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the edit ends after the key
    EXPECT_EQ(CellText(w->AVGGrid, 0, 1), "70");
    EXPECT_EQ(w->AVGShape->colour(), labColour(70, 20.5, -50));

    // Restart empties both grids, the count and the average, and turns the swatch white.
    w->Restartbtn->click();
    EXPECT_EQ(w->CountLabel->text(), "# 0");
    EXPECT_EQ(CellText(w->AVGGrid, 0, 1), "");
    EXPECT_EQ(CellText(w->MessGrid, 1, 1), "");
    EXPECT_EQ(w->AVGShape->colour(), QColor(Qt::white));
    EXPECT_EQ(w->AVGMess.count, 0);
}

TEST_F(MeasureTest, FindListsTheNearestAndLeavesTheCursorOnTheLastRow)
{
    // L values chosen so the distances from black are 70, 5, 10, 6 and 50.
    addColour("FAR", 70, 0, 0);
    addColour("", 5, 0, 0); // a nameless row takes no place
    addColour("DARK", 10, 0, 0);
    addColour("DARKER", 6, 0, 0);
    addColour("GREY", 50, 0, 0);
    // The library cursor starts on the first row, so the final check shows that the search moved
    // it.
    ASSERT_TRUE(colours->setRecNo(0));
    TFrmMess *w = FrmMess;
    w->show();

    // Before any reading the reference is black.
    w->FindColorbtn->click();
    // Only DARKER (dE 6) and DARK (dE 10) are listed, nearest first. FAR, GREY and the nameless
    // row are not.
    EXPECT_EQ(resultRow(w->FindResGrid, 0), QStringList({"Name:", "L", "a", "b", "dE", ""}));
    EXPECT_EQ(resultRow(w->FindResGrid, 1),
              QStringList({"DARKER", "6.00", "0.00", "0.00", "6.00",
                           QString::number(kzr::core::screenColourOfLab(6, 0, 0))}));
    EXPECT_EQ(resultRow(w->FindResGrid, 2),
              QStringList({"DARK", "10.00", "0.00", "0.00", "10.00",
                           QString::number(kzr::core::screenColourOfLab(10, 0, 0))}));
    // QStringList(6) is six empty strings, so the third result row stays blank.
    EXPECT_EQ(resultRow(w->FindResGrid, 3), QStringList(6));
    EXPECT_EQ(colours->recNo(), colours->recordCount() - 1);

    // A search that finds less empties the rows it does not fill.
    SetCell(w->AVGGrid, 0, 1, "45");
    // With L 45 typed, GREY is 5 away while DARK (35) and FAR (25) are not listed, so the second
    // row is emptied.
    w->FindColorbtnClick();
    EXPECT_EQ(resultRow(w->FindResGrid, 1).mid(0, 5),
              QStringList({"GREY", "50.00", "0.00", "0.00", "5.00"}));
    EXPECT_EQ(resultRow(w->FindResGrid, 2), QStringList(6));
    // At L 100 the nearest, FAR, is 30 away, and nothing is listed.
    SetCell(w->AVGGrid, 0, 1, "100");
    w->FindColorbtnClick();
    EXPECT_EQ(resultRow(w->FindResGrid, 1), QStringList(6));
}

TEST_F(MeasureTest, SaveStoresTheAverageUnderItsNameAndKeepsTheReadingsOnNo)
{
    TFrmMess *w = FrmMess;
    w->show();
    // Three readings whose average the previous test checks: L 51.1, a 11.17, b -5.01, C 1.3, Y
    // 0.053.
    auto measureThree = [&] {
        w->SetMessung(line(1.2, 0.1, 0.05, 0.3, 50.0, 10.0, -5.0));
        w->SetMessung(line(1.3, 0.1, 0.05, 0.3, 51.0, 11.0, -5.0));
        w->SetMessung(line(1.4, 0.1, 0.06, 0.3, 52.3, 12.5, -5.02));
    };

    // No name, then no average: refused, nothing changes.
    measureThree();
    // Two refusals in a row, each answered as information. The first is for having no name; the
    // second is for a name typed after Restart, with no readings to average.
    prompts.expectInformation();
    w->SaveToDBbtn->click();
    w->Restartbtn->click();
    SetCell(w->MessGrid, 0, 1, "NOAVERAGE");
    prompts.expectInformation();
    w->SaveToDBbtnClick();
    EXPECT_EQ(prompts.texts(), QStringList({message(3), message(43)}));
    EXPECT_EQ(colours->recordCount(), 0);

    // A new name, cut to the field's 20 characters.
    measureThree();
    // 23 characters, of which only the first 20 are stored.
    const QString longName = "A VERY LONG COLOUR NAME";
    SetCell(w->MessGrid, 0, 1, longName);
    SetCell(w->MessGrid, 0, 3, "three readings");
    // The dE and D-Tol cells are typed over, and the stored row takes them as given.
    SetCell(w->MessGrid, 4, 1, "2.5");
    SetCell(w->MessGrid, 5, 3, "0.08");
    w->SaveToDBbtnClick();
    ASSERT_EQ(colours->recordCount(), 1);
    // The stored values are the rounded average in the table's own format, plus the typed name,
    // description, dE and D-Tol.
    const QStringList row = {stored(0, "Name"),  stored(0, "L"),    stored(0, "a"),
                             stored(0, "b"),     stored(0, "dE"),   stored(0, "C"),
                             stored(0, "M"),     stored(0, "Y"),    stored(0, "K"),
                             stored(0, "D-Tol"), stored(0, "Descr")};
    EXPECT_EQ(row, QStringList({longName.left(20), "51.1", "11.17", "-5.01", "2.5", "1.3", "0.1",
                                "0.053", "0.3", "0.08", "three readings"}));
    // The swatch of the values stored, not of the unrounded average.
    EXPECT_EQ(colours->value(0, colours->fieldIndex("RGB")).toLongLong(),
              kzr::core::screenColourOfLab(51.1, 11.17, -5.01));
    EXPECT_EQ(w->CountLabel->text(), "# 0") << "a save starts over";

    // The same name, told apart only after the 20th character: No keeps everything.
    measureThree();
    // Cut to 20 characters, this equals the stored name, so saving asks whether to replace it.
    SetCell(w->MessGrid, 0, 1, longName.left(20) + " OTHER");
    // Answering No leaves everything as it was: the window keeps its readings, average, typed name
    // and cursor, and the stored row keeps dE 2.5.
    prompts.expectQuestion(false);
    w->SaveToDBbtnClick();
    EXPECT_EQ(prompts.texts().last(), message(4));
    EXPECT_EQ(w->CountLabel->text(), "# 3");
    EXPECT_EQ(CellText(w->AVGGrid, 0, 1), "51.10");
    EXPECT_EQ(CellText(w->MessGrid, 1, 1), "  52.30") << "the last reading stays on view";
    EXPECT_EQ(CellText(w->MessGrid, 0, 1), longName.left(20) + " OTHER");
    EXPECT_EQ(w->MessGrid->currentRow(), 0);
    EXPECT_EQ(w->MessGrid->currentColumn(), 1);
    EXPECT_EQ(stored(0, "dE"), "2.5");

    // Yes replaces the row in its place.
    addColour("AFTER", 20, 0, 0);
    // AFTER is added first, so the replaced row staying at index 0 shows replacement in place
    // rather than an append. dE 3 and an empty Descr show that the whole row is rewritten from the
    // window's present cells.
    prompts.expectQuestion(true);
    w->SaveToDBbtnClick();
    ASSERT_EQ(colours->recordCount(), 2);
    EXPECT_EQ(stored(0, "Name"), longName.left(20));
    EXPECT_EQ(stored(0, "dE"), "3");
    EXPECT_EQ(stored(0, "Descr"), "");
}

// A name another program instance saved after this one read the library is found.
TEST_F(MeasureTest, SaveSeesANameAnotherInstanceAdded)
{
    // A second connection to the same file, under its own name, adds THEIRS without the open
    // COLORLIBTAB seeing it.
    Database other("OTHERINSTANCE", true);
    other.setFileName(FrmColorDB->KALMIRDB->fileName());
    ASSERT_TRUE(other.connect());
    Table theirs(&other);
    theirs.setTableName(TableName::ColorLib);
    ASSERT_TRUE(theirs.open());
    ASSERT_TRUE(theirs.append() && theirs.field("Name").setString("THEIRS") && theirs.post());
    ASSERT_EQ(colours->recordCount(), 0) << "not read again yet";

    TFrmMess *w = FrmMess;
    w->show();
    // With one reading the average is the reading itself, so L 40 is stored.
    w->SetMessung(line(1, 0, 0, 0, 40, 0, 0));
    SetCell(w->MessGrid, 0, 1, "THEIRS");
    // The save finds THEIRS in the file and asks about it. Yes replaces it, so there is still one
    // row.
    prompts.expectQuestion(true);
    w->SaveToDBbtnClick();
    ASSERT_EQ(colours->recordCount(), 1);
    EXPECT_EQ(stored(0, "L"), "40");
}

// Values typed or pasted into the average that are no colour are not saved, whatever the
// readings were (here there are none).
TEST_F(MeasureTest, SaveRefusesAnAverageThatIsNoColour)
{
    TFrmMess *w = FrmMess;
    w->show();
    SetCell(w->MessGrid, 0, 1, "TYPED");
    const struct
    {
        // Each case types L and a into the average, with b 0, and gives the reason expected after
        // message 12.
        const char *L, *a, *why;
    } cases[] = {
        {"abc", "0", "L: \"abc\" is not a number."},
        {"50", "12,5x", "a: \"12,5x\" is not a number."},
        {"1000000", "0", "L: 1000000 lies outside the range from 0.0 to 100.0."},
    };
    for (const auto &c : cases) {
        // Although a decimal comma is accepted, "12,5x" is not a number. 1000000 parses but lies
        // outside 0 to 100.
        SetCell(w->AVGGrid, 0, 1, c.L);
        SetCell(w->AVGGrid, 1, 1, c.a);
        SetCell(w->AVGGrid, 2, 1, "0");
        prompts.expectError();
        w->SaveToDBbtnClick();
        ASSERT_FALSE(prompts.shown().isEmpty());
        EXPECT_EQ(prompts.shown().last().text, message(12) + "\n" + c.why);
        // Clearing the prompts keeps last() on the next case's error.
        prompts.clear();
    }
    EXPECT_EQ(colours->recordCount(), 0);
    EXPECT_EQ(CellText(w->MessGrid, 0, 1), "TYPED") << "the window keeps what was typed";
}

// The perfect white of the weighting table, and what the window makes of it.
TEST_F(MeasureTest, AcceptWindowShowsTheSpectrumsColour)
{
    TFrmAcceptColor *w = FrmAcceptColor;
    // 29 values of 1.0 from 410 nm in 10 nm steps cover 410 to 690 (410 + 28 × 10).
    const TCxFColor white{"Paper", "obj1", "M0", QStringList(29, "1.0").join(' ')};
    w->SetData(white, 410, 10);
    const QStringList values = {CellText(w->MessGrid, 1, 1), CellText(w->MessGrid, 2, 1),
                                CellText(w->MessGrid, 3, 1), CellText(w->MessGrid, 1, 3),
                                CellText(w->MessGrid, 2, 3), CellText(w->MessGrid, 3, 3),
                                CellText(w->MessGrid, 4, 3)};
    EXPECT_EQ(values, QStringList({"100.0", "0.0", "0.0", "-0.004", "0.000", "0.013", "0.001"}));
    EXPECT_EQ(CellText(w->MessGrid, 0, 1), "Paper");
    // The description cell joins the object name and the third field with a blank.
    EXPECT_EQ(CellText(w->MessGrid, 0, 3), "obj1 M0");
    EXPECT_EQ(CellText(w->MessGrid, 4, 1), "3.0");
    EXPECT_EQ(w->ColShape->screenValue(), 16777215);
    EXPECT_EQ(w->spectrum.title(), "Paper");
    EXPECT_EQ(w->spectrum.points().size(), 29);
    EXPECT_EQ(w->CoverageLabel->text(), "");

    // A spectrum that covers part of the range is extended and says so.
    EXPECT_EQ(w->SetData({"Short", "", "", "0.5 0.5 0.5 0.5"}, 380, 10), "");
    // The four values from 380 in 10 nm steps reach 410, and the label names that span. The empty
    // return from SetData above means the spectrum was accepted.
    EXPECT_EQ(w->CoverageLabel->text(), message(41).arg(380).arg(410));
    // With empty second and third fields, the description cell holds only the joining blank.
    EXPECT_EQ(CellText(w->MessGrid, 0, 3), " ");

    // Without a sample from 410 to 690 nm there is no colour: the window shows nothing of it.
    struct Case
    {
        // Each case misses 410 to 690. Three values end at 400, two start at 700, and with a 300
        // nm step the two samples fall at 400 and 700.
        const char *values;
        int start, step;
    } const outside[] = {{"0.5 0.5 0.5", 380, 10}, {"0.5 0.5", 700, 10}, {"0.5 0.5", 400, 300}};
    for (const Case &c : outside) {
        const QString refusal = w->SetData({"Out", "", "", c.values}, c.start, c.step);
        EXPECT_TRUE(refusal.startsWith("Out has no measured value")) << refusal.toStdString();
        EXPECT_EQ(CellText(w->MessGrid, 0, 1), "Short") << "the window keeps the last colour";
    }
}

TEST_F(MeasureTest, AcceptWindowRefusesAnEmptyNameAndStaysOpen)
{
    TFrmAcceptColor *w = FrmAcceptColor;
    // An empty name: the first save is refused with message 3 and the window stays open.
    w->SetData({"", "", "", QStringList(29, "0.5").join(' ')}, 410, 10);
    w->show();
    prompts.expectInformation();
    w->SaveToDBbtn->click();
    EXPECT_TRUE(w->isVisible());
    SetCell(w->MessGrid, 0, 1, "HALF");
    // Named but with L cleared, the save is refused with message 43.
    SetCell(w->MessGrid, 1, 1, "");
    prompts.expectInformation();
    w->SaveToDBbtnClick();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(prompts.texts(), QStringList({message(3), message(43)}));
    EXPECT_EQ(colours->recordCount(), 0);

    // With L back, the save closes the window and stores the row, with C taken from the grid's
    // (1,3) cell.
    SetCell(w->MessGrid, 1, 1, "76.1");
    w->SaveToDBbtnClick();
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(colours->recordCount(), 1);
    EXPECT_EQ(stored(0, "Name"), "HALF");
    EXPECT_EQ(stored(0, "L"), "76.1");
    EXPECT_EQ(CellText(w->MessGrid, 1, 3), "0.298");
    EXPECT_EQ(stored(0, "C"), "0.298");
}

// The import reads the whole file, then shows each colour it keeps in the accept window, which
// the user saves or closes; at the end it says how many were saved.
class CxfImportTest : public MeasureTest
{
protected:
    // Each object Cn has Id n and 31 equal reflectances of 0.02 × n, so C2 is a flat 0.04. The
    // wavelength range comes after the collection, and malformedAfterTen adds an unclosed tag
    // after the tenth object.
    QString writeCxf(const QString &name, int spectra, bool malformedAfterTen = false)
    {
        QByteArray body;
        for (int n = 1; n <= spectra; ++n) {
            body += QString("<cc:Object Name=\"C%1\" Id=\"%1\"><cc:ReflectanceSpectrum>%2"
                            "</cc:ReflectanceSpectrum></cc:Object>")
                        .arg(n)
                        .arg(QStringList(31, QString::number(0.02 * n)).join(' '))
                        .toUtf8();
            if (malformedAfterTen && n == 10)
                body += "<cc:Object Name=\"broken\"";
        }
        const QByteArray text = "<?xml version=\"1.0\"?><cc:CxF xmlns:cc=\"http://"
                                "colorexchangeformat.com/CxF3-core\"><cc:ObjectCollection>" +
                                body +
                                "</cc:ObjectCollection><cc:WavelengthRange StartWL=\"380\" "
                                "Increment=\"10\"/></cc:CxF>";
        // The QFile is closed when the helper returns, which writes the bytes out before the
        // import opens the file. EXPECT is used rather than ASSERT because a fatal assertion
        // cannot return from a helper that returns a value.
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }

    // Answers each accept window: saves the colours named in `save`, closes the others.
    void answerWindows(const QStringList &save)
    {
        // The 1 ms timer fires while the import waits on each accept window, and ticks with no
        // window visible do nothing. Each answered window adds its name and L to `shown`.
        QObject::connect(&answerer, &QTimer::timeout, [this, save] {
            TFrmAcceptColor *w = FrmAcceptColor;
            if (!w->isVisible())
                return;
            const QString name = CellText(w->MessGrid, 0, 1);
            shown << name + " " + CellText(w->MessGrid, 1, 1);
            if (save.contains(name))
                w->SaveToDBbtn->click();
            else
                w->Closebtn->click();
        });
        // The timer keeps firing until the test stops it after the import.
        answerer.start(1);
    }

    QTimer answerer;
    QStringList shown;
};

TEST_F(CxfImportTest, ThirtyOfThirtyFiveShownAndCounted)
{
    // 35 spectra, of which message 39 reports that only 30 are taken.
    const QString file = writeCxf("many.cxf", 35);
    // C2 and C30 are saved, and every other window is closed.
    answerWindows({"C2", "C30"});
    prompts.expectOpenFile(file);
    prompts.expectInformation();
    prompts.expectInformation();
    FrmColorDB->ImportCxFClick();
    answerer.stop();

    ASSERT_EQ(prompts.shown().size(), 3);
    EXPECT_EQ(prompts.shown()[0].file.caption, "CxF Import");
    EXPECT_EQ(prompts.shown()[0].file.filter, "CxF File (*.xml);;CxF File (*.cxf)");
    // Message 39 takes the file name, 35 found and 30 kept. Message 40 takes 2 saved, of 35, and
    // 33 not saved (35 − 2).
    EXPECT_EQ(prompts.texts()[1], message(39).arg("many.cxf").arg(35).arg(30));
    EXPECT_EQ(prompts.texts()[2], message(40).arg(2).arg(35).arg(33));
    ASSERT_EQ(shown.size(), 30);
    EXPECT_TRUE(shown.first().startsWith("C1 ")) << shown.first().toStdString();
    EXPECT_TRUE(shown.last().startsWith("C30 ")) << shown.last().toStdString();
    ASSERT_EQ(colours->recordCount(), 2);
    EXPECT_EQ(stored(0, "Name"), "C2");
    EXPECT_EQ(stored(1, "Name"), "C30");
    // 380 nm and 10 nm from after the objects: a flat spectrum gives the table's white times
    // its value.
    double L, a, b;
    // C2's flat 0.04 times the weighting white goes through GetLab, and the stored L is that value
    // rounded to one decimal.
    GetLab(0.04 * 96.423, 0.04 * 100.003, 0.04 * 82.531, L, a, b);
    EXPECT_EQ(stored(0, "L"), QString::number(std::round(L * 10) / 10));
}

// "Cancel import" and Escape end an import at the colour shown: the colours saved so far stay,
// and the summary counts every colour not saved as skipped.
TEST_F(CxfImportTest, CancelImportKeepsWhatWasSaved)
{
    const QString file = writeCxf("many.cxf", 12);
    // Each case gives how to cancel (button or Escape), at which colour, which names to save, the
    // windows expected and how many the summary reports saved.
    const struct
    {
        bool escape;
        QString cancelAt;
        QStringList save;
        QStringList shown;
        int saved;
    } cases[] = {
        {false, "C4", {"C1", "C3"}, {"C1", "C2", "C3", "C4"}, 2},
        {true, "C2", {}, {"C1", "C2"}, 0},
    };
    for (const auto &c : cases) {
        shown.clear();
        QTimer answer;
        // The local timer and the captured case live only for this round, and the timer is stopped
        // before the round ends.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            TFrmAcceptColor *w = FrmAcceptColor;
            if (!w->isVisible())
                return;
            const QString name = CellText(w->MessGrid, 0, 1);
            shown << name;
            if (name == c.cancelAt && c.escape)
                QTest::keyClick(w, Qt::Key_Escape);
            else if (name == c.cancelAt)
                w->CancelImportbtn->click();
            else if (c.save.contains(name))
                w->SaveToDBbtn->click();
            else
                w->Closebtn->click();
        });
        answer.start(1);
        prompts.clear();
        prompts.expectOpenFile(file);
        // After the file, only one information prompt follows: the summary after cancelling.
        prompts.expectInformation();
        FrmColorDB->ImportCxFClick();
        answer.stop();
        EXPECT_EQ(shown, c.shown) << c.escape;
        // Entry 16 of the wait texts takes the number saved, all 12, and 12 minus saved as
        // skipped. value(1) yields an empty string rather than crashing if the summary is missing.
        EXPECT_EQ(prompts.texts().value(1), waitText(16).arg(c.saved).arg(12).arg(12 - c.saved))
            << c.escape;
        // What the first import saved stays through both.
        ASSERT_EQ(colours->recordCount(), 2) << c.escape;
        // The second import saved nothing, and closing C1 there does not remove the first import's
        // row.
        EXPECT_EQ(stored(0, "Name"), "C1");
        EXPECT_EQ(stored(1, "Name"), "C3");
    }
    EXPECT_EQ(FrmAcceptColor->CancelImportbtn->text(), waitText(15));
}

// A spectrum that ends before 410 nm gives no colour: the user is told and the import goes on.
TEST_F(CxfImportTest, SpectrumOutsideTheRangeIsSkippedWithAWord)
{
    // With StartWL 300, Far's five samples cover 300 to 340 nm and Near's 40 cover 300 to 690.
    QFile file(path("far.cxf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><cc:CxF xmlns:cc=\"http://colorexchangeformat.com/"
               "CxF3-core\"><cc:ObjectCollection>"
               "<cc:Object Name=\"Far\"><cc:ReflectanceSpectrum>0.5 0.5 0.5 0.5 0.5"
               "</cc:ReflectanceSpectrum></cc:Object>"
               "<cc:Object Name=\"Near\"><cc:ReflectanceSpectrum>" +
               QStringList(40, "0.5").join(' ').toUtf8() +
               "</cc:ReflectanceSpectrum></cc:Object></cc:ObjectCollection>"
               "<cc:WavelengthRange StartWL=\"300\" Increment=\"10\"/></cc:CxF>");
    file.close();
    answerWindows({"Near"});
    prompts.expectOpenFile(file.fileName());
    prompts.expectInformation();
    prompts.expectInformation();
    FrmColorDB->ImportCxFClick();
    answerer.stop();

    ASSERT_EQ(prompts.texts().size(), 3);
    EXPECT_TRUE(prompts.texts()[1].startsWith("Far has no measured value between 410 and 690 nm"))
        << prompts.texts()[1].toStdString();
    EXPECT_TRUE(prompts.texts()[1].contains("300 to 340 nm"));
    // One saved of two found, with one not saved.
    EXPECT_EQ(prompts.texts()[2], message(40).arg(1).arg(2).arg(1));
    EXPECT_EQ(shown.size(), 1);
    ASSERT_EQ(colours->recordCount(), 1);
    EXPECT_EQ(stored(0, "Name"), "Near");
}

// A crafted file is refused with the cap it reached, before any window opens.
TEST_F(CxfImportTest, CraftedFilesAreRefusedWithTheirCap)
{
    // One element with 2000 attributes, beyond the cap of 1000 named in the refusal.
    QByteArray attributes = "<CxF><Object";
    for (int n = 0; n < 2000; ++n)
        attributes += " a" + QByteArray::number(n) + "=\"1\"";
    const struct
    {
        const char *name;
        QByteArray bytes;
        int entry;
        QString limit;
    } cases[] = {
        {"attributes.cxf", attributes + "/></CxF>", 3, "1000"},
        {"entities.cxf", "<?xml version=\"1.0\"?><!DOCTYPE CxF [<!ENTITY e \"x\">]><CxF>&e;</CxF>",
         4, ""},
    };
    // The timer records any accept window, so an empty `shown` at the end proves that none opened.
    answerWindows({});
    for (const auto &c : cases) {
        QFile file(path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        prompts.expectOpenFile(file.fileName());
        prompts.expectError();
        FrmColorDB->ImportCxFClick();
        // These are entries 3 and 4 of the CXF section. The attribute refusal takes the file name
        // and the cap; the entity refusal takes only the file name.
        const QString text = GetLanguageString(IndexOf("CXF") + c.entry);
        EXPECT_EQ(prompts.texts().last(),
                  c.limit.isEmpty() ? text.arg(c.name) : text.arg(c.name, c.limit));
    }
    answerer.stop();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(colours->recordCount(), 0);
}

TEST_F(CxfImportTest, BadFilesOpenNoWindow)
{
    answerWindows({});
    const struct
    {
        const char *what;
        QString file;
        int entry;
        bool error;
    } cases[] = {
        {"malformed after the tenth", writeCxf("broken.cxf", 12, true), 37, true},
        {"no spectrum", writeCxf("none.cxf", 0), 38, false},
    };
    for (const auto &c : cases) {
        prompts.clear();
        prompts.expectOpenFile(c.file);
        // A broken file is reported as an error, a file with no spectrum only as information.
        c.error ? prompts.expectError() : prompts.expectInformation();
        FrmColorDB->ImportCxFClick();
        ASSERT_EQ(prompts.shown().size(), 2) << c.what;
        EXPECT_TRUE(
            prompts.texts()[1].startsWith(message(c.entry).arg(QFileInfo(c.file).fileName())))
            << c.what;
    }
    QFile range(path("range.cxf"));
    ASSERT_TRUE(range.open(QIODevice::WriteOnly));
    // An Increment of 0 is refused with message 42, which gives the start and the step.
    range.write("<CxF><WavelengthRange StartWL=\"380\" Increment=\"0\"/><Object Name=\"x\">"
                "<ReflectanceSpectrum>1</ReflectanceSpectrum></Object></CxF>");
    range.close();
    prompts.clear();
    prompts.expectOpenFile(range.fileName());
    prompts.expectError();
    FrmColorDB->ImportCxFClick();
    EXPECT_EQ(prompts.texts().value(1), message(42).arg("range.cxf").arg(380).arg(0));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(colours->recordCount(), 0);
}

} // namespace
