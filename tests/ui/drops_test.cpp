/*
 * Tests drops and drags in the main window with the working colour database. Library colours and
 * jobs are dropped onto the four books and the ISO table, and book rows are dropped onto the
 * colour list to save them into the library. The fixture switches on the ISO check before start,
 * shows the window large, and fills the library with three colours plus a nameless row. Drops go
 * through dropOn at points computed from the books' row height, and the expected row texts come
 * from LibraryRow.
 */
#include "Drags.h"
#include "ProgramFolder.h"
#include "core/Language.h"
#include "data/Database.h"
#include "data/Table.h"
#include "device/Records.h"
#include "ui/ColorDB.h"
#include "ui/DragDrop.h"
#include "ui/FDDDBGrid.h"
#include "ui/GridCells.h"
#include "ui/main.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QListWidget>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::device;
using namespace kzr::ui;

namespace {

// The books' and the ISO table's row height (the design's 36 pixels, scaled to the screen).
int RowHeight()
{
    // Book A's default row height stands for every table the tests drop on.
    return FrmMain->bookTable(0)->verticalHeader()->defaultSectionSize();
}

// A point in the middle of a grid row, in the viewport's coordinates of an unscrolled table.
QPoint RowPoint(int row)
{
    // x = 200 falls inside the grid's columns and y is the row's centre; with a 36-pixel height,
    // row 3 gives 3 * 36 + 18 = 126.
    return QPoint(200, row * RowHeight() + RowHeight() / 2);
}

// A full book row in column order, with display 8421504 by default; callers pad the name and the
// Descr text keeps its trailing spaces.
BookRow Filled(const QString &name, const QString &display = "8421504")
{
    return {display, name,    " 52.5", "-10.2", " 30.5", "  2.0", "1.450",
            "0.062", "0.000", "0.100", "0.150", "01",    "x     "};
}

// Reads every column of one row, so whole rows can be compared in one check.
QStringList RowTexts(const QTableWidget *table, int row)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << CellText(table, row, c);
    return texts;
}

// A book row dropped on the colour list: it is saved once the drag is over.
bool DropOnColourList(qint32 code)
{
    // processEvents lets the deferred save run before the caller inspects the library.
    const bool accepted = dropOn(FrmMain->SelColGrid->viewport(), code, RowPoint(1));
    QCoreApplication::processEvents();
    return accepted;
}

bool Locked(const QListWidget *locks, int r)
{
    // Item r of a lock list belongs to book place r, which is grid row r + 1.
    return locks->item(r)->checkState() == Qt::Checked;
}

// The main window shown with the working colour database: three colours and a nameless row
// (a row typed into the library grid without a name).
class DropsTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // ISOCHECK is switched on in the configuration before start(), so the window starts with
        // the ISO check.
        setConfig("KALMIRZR", "ISOCHECK", "ON");
        start();
        // The large size keeps every book row in view, so RowPoint on an unscrolled table hits the
        // intended row.
        FrmMain->resize(1600, 1100);
        FrmMain->show();
        QCoreApplication::processEvents();
        colours = FrmColorDB->COLORLIBTAB;
        jobs = FrmColorDB->JOBTAB;
        addColour("RED", 47.5, 68.25, 48.0);
        addColour("GREEN", 50.0, -65.0, 30.0);
        addColour("BLUE", 25.0, 20.0, -60.5);
        // A record with only L set; this is the nameless row, which libraryNames() lists as an
        // empty string.
        ASSERT_TRUE(colours->append());
        ASSERT_TRUE(colours->field("L").setDouble(99.0));
        ASSERT_TRUE(colours->post());
    }

    void addColour(const QString &name, double L, double a, double b)
    {
        // Sets every field a book row shows, so the fixed texts in LibraryRow match what a drop
        // writes.
        ASSERT_TRUE(colours->append());
        const std::pair<const char *, QVariant> values[] = {
            {"Name", name}, {"L", L},        {"a", a},         {"b", b},
            {"dE", 3.0},    {"C", 1.25},     {"M", 0.5},       {"Y", 0.0},
            {"K", 0.125},   {"D-Tol", 0.05}, {"Descr", "lib"}, {"RGB", 0}};
        for (const auto &[field, value] : values)
            ASSERT_TRUE(colours->field(field).setValue(value));
        ASSERT_TRUE(colours->post());
    }

    void addJob(const QString &id, const QStringList &colourNames)
    {
        ASSERT_TRUE(jobs->append());
        ASSERT_TRUE(jobs->field("JOBID").setString(id));
        // Names fill COLOR1, COLOR2 and on in order; an empty string leaves that slot blank.
        for (int n = 0; n < colourNames.size(); ++n)
            ASSERT_TRUE(jobs->field(QString("COLOR%1").arg(n + 1)).setString(colourNames[n]));
        ASSERT_TRUE(jobs->post());
    }

    // The book row a library colour gives: its texts, Status "1", the colour of L, a, b.
    static QStringList LibraryRow(const QString &name, const QString &L, const QString &a,
                                  const QString &b)
    {
        // displayColourCell turns L, a and b into the swatch text. The remaining texts are the
        // values addColour stores, as the grid prints them, so 0.0 appears as 0.
        return {displayColourCell(L, a, b),
                name,
                L,
                a,
                b,
                "3",
                "1.25",
                "0.5",
                "0",
                "0.125",
                "0.05",
                "1",
                "lib"};
    }

    QStringList libraryNames() const
    {
        // Names in record order, the nameless row as an empty string; tests compare these to show
        // that a drop added or changed nothing.
        QStringList names;
        for (int row = 0; row < colours->recordCount(); ++row)
            names << colours->text(row, colours->fieldIndex("Name"));
        return names;
    }

    // Offset into the MESSAGES block of the loaded language.
    QString message(int entry) const { return GetLanguageString(IndexOf("MESSAGES") + entry); }

    Table *colours = nullptr;
    Table *jobs = nullptr;
};

TEST_F(DropsTest, EachTargetTakesItsSourcesOnly)
{
    // Tries every drag code on every target without dropping and compares acceptance with the
    // expected list. Book row 0 is the header and takes only jobs. Book rows 1 to 8 take jobs and
    // colours, and row 9 lies below the eight places. The ISO table takes colours on rows 1 to 11
    // only. The colour list takes the book codes. The other lists and the identity card take
    // nothing.
    addJob("J1", {"RED"});
    const QList<QTableWidget *> books{FrmMain->bookTable(0), FrmMain->bookTable(1),
                                      FrmMain->bookTable(2), FrmMain->bookTable(3)};
    // The drag codes of books A to D, in that order.
    const QList<qint32> bookCodes{3, 4, 5, 6};
    const QList<qint32> allCodes{DragCode::JobList,       DragCode::ColourList, 3, 4, 5, 6,
                                 DragCode::SecondDatabase};
    struct Case
    {
        QString target;
        QWidget *widget;
        int row;
        QList<qint32> accepted;
    };
    QList<Case> cases;
    for (int book = 0; book < 4; ++book) {
        const QString name = QString("book %1").arg(QChar('A' + book));
        QWidget *viewport = books[book]->viewport();
        cases.append({name + " header", viewport, 0, {DragCode::JobList}});
        for (int row : {1, 3, 8})
            cases.append({name + " row " + QString::number(row),
                          viewport,
                          row,
                          {DragCode::JobList, DragCode::ColourList}});
        cases.append({name + " below row 8", viewport, 9, {DragCode::JobList}});
    }
    QWidget *iso = FrmMain->isoTable()->viewport();
    cases.append({"ISO header", iso, 0, {}});
    for (int row : {1, 11})
        cases.append({"ISO row " + QString::number(row), iso, row, {DragCode::ColourList}});
    cases.append({"ISO below row 11", iso, 12, {}});
    cases.append({"colour list", FrmMain->SelColGrid->viewport(), 1, bookCodes});
    cases.append({"job list", FrmMain->JobGrid->viewport(), 1, {}});
    cases.append({"lock list", FrmMain->bookLocks(0)->viewport(), 1, {}});
    cases.append({"identity card", FrmMain->DeviceIDCard->viewport(), 1, {}});

    for (const Case &c : cases)
        for (qint32 code : allCodes)
            EXPECT_EQ(dropOn(c.widget, code, RowPoint(c.row), false), c.accepted.contains(code))
                << c.target.toStdString() << ", drag code " << code;
}

TEST_F(DropsTest, ColourFillsTheBookRowUnderThePoint)
{
    QTableWidget *book = FrmMain->bookTable(0);
    // Locks the place at grid row 3, the very row the colour lands on; the drop still fills that
    // row and leaves the lock set.
    FrmMain->bookLocks(0)->item(2)->setCheckState(Qt::Checked);
    ASSERT_TRUE(colours->locate("Name", "RED"));
    // Row 1 is untouched, so its texts serve as the empty row for the comparisons below.
    const QStringList empty = RowTexts(book, 1);

    // Row 0 is the header row, so the colour is refused and the header text stays.
    EXPECT_FALSE(dropOn(book->viewport(), DragCode::ColourList, RowPoint(0)));
    EXPECT_EQ(RowTexts(book, 0)[1], "Name") << "the header row stays";

    ASSERT_TRUE(dropOn(book->viewport(), DragCode::ColourList, RowPoint(3)));
    EXPECT_EQ(RowTexts(book, 3), LibraryRow("RED", "47.5", "68.25", "48"));
    EXPECT_TRUE(Locked(FrmMain->bookLocks(0), 2)) << "the lock stays";
    for (int row : {1, 2, 4, 8})
        EXPECT_EQ(RowTexts(book, row), empty) << row;

    // The drag in progress decides, not a code an earlier drag left behind.
    FrmMain->DragDropSource = DragCode::JobList;
    // DragDropSource still holds JobList from an earlier drag, yet a colour drop must still fill a
    // single row.
    ASSERT_TRUE(colours->locate("Name", "BLUE"));
    ASSERT_TRUE(dropOn(book->viewport(), DragCode::ColourList, RowPoint(8)));
    EXPECT_EQ(RowTexts(book, 8), LibraryRow("BLUE", "25", "20", "-60.5"));
}

TEST_F(DropsTest, ColourFillsTheScrolledIsoRowUnderThePoint)
{
    QTableWidget *iso = FrmMain->isoTable();
    FrmMain->BookPages->setCurrentWidget(FrmMain->ISOCheck);
    // Shrunk to five rows and scrolled to the bottom, so drop points must come from
    // rowViewportPosition rather than RowPoint.
    iso->setFixedHeight(5 * RowHeight());
    QCoreApplication::processEvents();
    iso->verticalScrollBar()->setValue(iso->verticalScrollBar()->maximum());
    const int top = iso->rowAt(0);
    ASSERT_GT(top, 3) << "the table is scrolled";
    // A tone value in row 5 that the colour drop must leave alone.
    SetCell(iso, 5, 5, "17");
    ASSERT_TRUE(colours->locate("Name", "GREEN"));

    const auto pointOf = [&](int row) {
        return QPoint(200, iso->rowViewportPosition(row) + RowHeight() / 2);
    };
    EXPECT_TRUE(dropOn(iso->viewport(), DragCode::ColourList, pointOf(top), false))
        << "the top of the view shows a reference row";
    EXPECT_TRUE(dropOn(iso->viewport(), DragCode::ColourList, pointOf(11), false));
    EXPECT_FALSE(
        dropOn(iso->viewport(), DragCode::ColourList, pointOf(11) + QPoint(0, RowHeight()), false))
        << "below the last row";
    EXPECT_FALSE(dropOn(iso->viewport(), DragCode::JobList, pointOf(top), false));

    const int row = 5;
    const QPoint at = pointOf(row);
    ASSERT_EQ(iso->rowAt(at.y()), row);
    ASSERT_TRUE(dropOn(iso->viewport(), DragCode::ColourList, at));
    const QStringList green = LibraryRow("GREEN", "50", "-65", "30");
    // The ISO row takes the swatch, L, a, b and the dE text from the library, keeps the tone
    // column, and has no name column.
    EXPECT_EQ(RowTexts(iso, row),
              (QStringList{green[0], green[2], green[3], green[4], green[5], "17", "", "", ""}))
        << "the tone values stay";
    for (int other = 1; other <= 11; ++other) {
        if (other != row) {
            EXPECT_EQ(CellText(iso, other, 0), "") << other;
        }
    }
}

TEST_F(DropsTest, JobFillsTheBookWithItsLibraryColours)
{
    ASSERT_TRUE(colours->locate("Name", "BLUE"));
    // BLUE is deleted first, so its slot finds no colour; slot 4 is blank and slot 5 repeats RED.
    ASSERT_TRUE(colours->remove()); // slot 3 names a deleted colour
    addJob("J1", {"RED", "GREEN", "BLUE", "", "RED"});
    QTableWidget *book = FrmMain->bookTable(1);
    FrmMain->BookPages->setCurrentWidget(FrmMain->BookB);
    // Every place of book B is filled and locked, so the job drop must both overwrite and unlock
    // them.
    for (int r = 0; r < BookPlaces; ++r) {
        SetBookRow(book, r + 1, Filled("OLD"));
        FrmMain->bookLocks(1)->item(r)->setCheckState(Qt::Checked);
    }
    SetBookRow(FrmMain->bookTable(0), 1, Filled("KEEP"));

    // Dropped on the header row, which is where a book takes a job.
    ASSERT_TRUE(dropOn(book->viewport(), DragCode::JobList, RowPoint(0)));

    const QStringList red = LibraryRow("RED", "47.5", "68.25", "48");
    const QStringList empty(BookColumns);
    const QList<QStringList> expected = {
        red, LibraryRow("GREEN", "50", "-65", "30"), empty, empty, red, empty, empty, empty};
    for (int r = 0; r < BookPlaces; ++r) {
        EXPECT_EQ(RowTexts(book, r + 1), expected[r]) << "row " << r + 1;
        EXPECT_FALSE(Locked(FrmMain->bookLocks(1), r)) << "row " << r + 1;
    }
    EXPECT_EQ(CellText(FrmMain->bookTable(0), 1, ColName), "KEEP") << "only the target book";
    // After the job drop, the library's current record is the last one located: RED, from slot 5.
    EXPECT_EQ(colours->field("Name").asString(), "RED") << "the last colour found is current";
}

// A library colour with a value no reference can hold (stored before values were checked) goes
// into no book and no ISO row; a job leaves its place empty. The user is told which and why.
TEST_F(DropsTest, ColourThatCannotBeAReferenceStaysOutOfTheBooks)
{
    // L = 1000000 is outside 0 to 100, so this colour is stored in the library but cannot become a
    // reference.
    addColour("HUGE", 1000000.0, 0.0, 0.0);
    const QString why = "The colour \"HUGE\" was not put into the book:\n"
                        "L: 1000000 lies outside the range from 0.0 to 100.0.";
    QTableWidget *book = FrmMain->bookTable(0);
    ASSERT_TRUE(colours->locate("Name", "HUGE"));
    prompts.expectError();
    EXPECT_TRUE(dropOn(book->viewport(), DragCode::ColourList, RowPoint(2)));
    EXPECT_EQ(CellText(book, 2, ColDisplay), "");
    prompts.expectError();
    EXPECT_TRUE(dropOn(FrmMain->isoTable()->viewport(), DragCode::ColourList, RowPoint(1)));
    EXPECT_EQ(CellText(FrmMain->isoTable(), 1, 1), "");

    // Three equal messages are expected: one per refused colour drop and one for the job's HUGE
    // slot. RED and BLUE on either side of it still fill their places.
    addJob("J1", {"RED", "HUGE", "BLUE"});
    prompts.expectError();
    ASSERT_TRUE(dropOn(book->viewport(), DragCode::JobList, RowPoint(0)));
    EXPECT_EQ(CellText(book, 1, ColName), "RED");
    EXPECT_EQ(CellText(book, 2, ColDisplay), "") << "the place stays empty";
    EXPECT_EQ(CellText(book, 3, ColName), "BLUE");
    EXPECT_EQ(prompts.texts(), QStringList({why, why, why}));
}

TEST_F(DropsTest, BookRowIsSavedUnderTheNameTheUserGives)
{
    // A plain save first. The prompt proposes the name without padding, and the library gets L, a
    // swatch computed from L, a and b, and Descr unchanged.
    QTableWidget *book = FrmMain->bookTable(2);
    FrmMain->BookPages->setCurrentWidget(FrmMain->BookC);
    SetBookRow(book, 2, Filled("NEW   "));
    book->setCurrentCell(2, 1);
    prompts.expectInput("NEW");
    ASSERT_TRUE(DropOnColourList(DragCode::FirstBook + 2));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown()[0].text, message(3));
    EXPECT_EQ(prompts.shown()[0].proposed, "NEW") << "without the instrument's padding";
    ASSERT_TRUE(colours->locate("Name", "NEW"));
    EXPECT_EQ(colours->field("L").asDouble(), 52.5);
    // The library keeps the swatch of the values it stores, whatever the row's display colour.
    EXPECT_EQ(QString::number(colours->field("RGB").asInteger()),
              displayColourCell(" 52.5", "-10.2", " 30.5"));
    EXPECT_EQ(colours->field("Descr").asString(), "x     ");

    struct Case
    {
        const char *name;
        std::optional<QString> typed;
        std::optional<bool> overwrite; // asked when set
        QStringList library;
        double redL;
    };
    const QStringList before{"RED", "GREEN", "BLUE", "", "NEW"};
    // Run against a row named RED, so typing RED meets the existing library colour. An absent
    // answer means cancel. RED's L changes from 47.5 to 52.5 only when the row is really saved.
    const Case cases[] = {
        {"cancel saves nothing", std::nullopt, std::nullopt, before, 47.5},
        {"an empty name saves nothing", "", std::nullopt, before, 47.5},
        {"an existing name kept", "RED", false, before, 47.5},
        {"an existing name overwritten", "RED", true, before, 52.5},
        {"a new name", "RED2", std::nullopt, before + QStringList{"RED2"}, 52.5},
    };
    SetBookRow(book, 2, Filled("RED   "));
    for (const Case &c : cases) {
        prompts.clear();
        prompts.expectInput(c.typed);
        // The overwrite question is queued only where a case expects it; pending() == 0 shows that
        // no queued answer went unused.
        if (c.overwrite)
            prompts.expectQuestion(*c.overwrite);
        ASSERT_TRUE(DropOnColourList(DragCode::FirstBook + 2)) << c.name;
        EXPECT_EQ(prompts.pending(), 0) << c.name;
        EXPECT_EQ(prompts.shown().size(), c.overwrite ? 2 : 1) << c.name;
        EXPECT_EQ(libraryNames(), c.library) << c.name;
        ASSERT_TRUE(colours->locate("Name", "RED"));
        EXPECT_EQ(colours->field("L").asDouble(), c.redL) << c.name;
    }
}

TEST_F(DropsTest, RowsThatHoldNoReferenceAreRefusedBeforeAnythingIsAsked)
{
    // Each case must be refused with one information message before any name is asked. The cases
    // are the header row, a place whose display is empty or reads EMPTY, and a display that is not
    // a whole number, such as 12.5.
    QTableWidget *book = FrmMain->bookTable(3);
    FrmMain->BookPages->setCurrentWidget(FrmMain->BookD);
    struct Case
    {
        const char *name;
        int row;
        BookRow cells;
        int message;
    };
    const Case cases[] = {
        {"header row", 0, {}, 9},
        {"empty place", 4, Filled("GHOST", ""), 10},
        {"reported empty", 4, Filled("GHOST", "EMPTY"), 10},
        {"colour not a whole number", 4, Filled("GHOST", "12.5"), 11},
    };
    const QStringList before = libraryNames();
    for (const Case &c : cases) {
        if (c.row > 0)
            SetBookRow(book, c.row, c.cells);
        book->setCurrentCell(c.row, 1);
        prompts.clear();
        prompts.expectInformation();
        // LastBook is book D's code, which matches the table the rows were put in.
        ASSERT_TRUE(DropOnColourList(DragCode::LastBook)) << c.name;
        EXPECT_EQ(prompts.texts(), QStringList{message(c.message)}) << c.name;
        EXPECT_FALSE(message(c.message).isEmpty());
        EXPECT_EQ(libraryNames(), before) << c.name;
        // The table is back in Browse, so no half-made record is left behind.
        EXPECT_EQ(colours->state(), Table::State::Browse) << c.name;
    }
}

TEST_F(DropsTest, LockedLibraryIsReportedWithTheFileAndTheReason)
{
    const QString file = path("DATABASE/ZRCOLORDB.abs");
    Database *db = FrmColorDB->KALMIRDB;
    // The short busy timeout lets the save give up quickly while the other connection holds its
    // transaction.
    db->setBusyTimeout(50);
    QString error;
    ASSERT_TRUE(FrmColorDB->OpenWorkingDatabase(file, &error)) << error.toStdString();
    // The table pointer is fetched again after the reopen.
    colours = FrmColorDB->COLORLIBTAB;
    Database other("other", true);
    other.setFileName(file);
    ASSERT_TRUE(other.connect());
    ASSERT_TRUE(other.transaction()); // another workstation is writing
    SetBookRow(FrmMain->bookTable(0), 1, Filled("NEW"));
    FrmMain->bookTable(0)->setCurrentCell(1, 1);
    const QStringList before = libraryNames();

    prompts.expectInput("NEW");
    prompts.expectError();
    ASSERT_TRUE(DropOnColourList(DragCode::FirstBook));
    ASSERT_EQ(prompts.shown().size(), 2);
    const QString shown = prompts.shown()[1].text;
    // The error starts with MESSAGES entry 12 and names the file with native separators.
    EXPECT_TRUE(shown.startsWith(message(12))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(file))) << shown.toStdString();
    EXPECT_EQ(colours->state(), Table::State::Browse);
    // After the rollback and a refresh, the library must hold exactly the same names as before.
    ASSERT_TRUE(other.rollback());
    ASSERT_TRUE(colours->refresh());
    EXPECT_EQ(libraryNames(), before);
}

TEST_F(DropsTest, DragsCarryTheirSourceAndThePressedRow)
{
    // From each source, a drag from row 1 must start one drag with that source's code, record the
    // view, set DragDropSource and make row 1 the current row.
    addJob("J1", {"RED"});
    addJob("J2", {"BLUE"});
    RecordedDrags drags;
    struct Case
    {
        const char *name;
        int page;
        QAbstractItemView *view;
        qint32 code;
    };
    const Case cases[] = {
        {"colour list", 0, FrmMain->SelColGrid, DragCode::ColourList},
        {"job list", 0, FrmMain->JobGrid, DragCode::JobList},
        {"book A", 0, FrmMain->bookTable(0), 3},
        {"book B", 1, FrmMain->bookTable(1), 4},
        {"book C", 2, FrmMain->bookTable(2), 5},
        {"book D", 3, FrmMain->bookTable(3), 6},
    };
    for (const Case &c : cases) {
        FrmMain->BookPages->setCurrentIndex(c.page);
        QCoreApplication::processEvents();
        // Reset for each case, so the value checked afterwards comes from this case's own drag.
        FrmMain->DragDropSource = DragCode::None;
        drags.codes.clear();
        dragFrom(c.view, c.view->visualRect(c.view->model()->index(1, 1)).center());
        EXPECT_EQ(drags.codes, QList<qint32>{c.code}) << c.name;
        EXPECT_EQ(drags.lastSource, c.view) << c.name;
        EXPECT_EQ(FrmMain->DragDropSource, c.code) << c.name;
        EXPECT_EQ(c.view->currentIndex().row(), 1) << c.name << ": the pressed row is carried";
    }
    EXPECT_EQ(colours->recNo(), 1) << "the colour list's pressed row is the library's current";

    // The ISO page is shown last, and a drag from its table must start nothing.
    FrmMain->BookPages->setCurrentWidget(FrmMain->ISOCheck);
    QCoreApplication::processEvents();
    drags.codes.clear();
    dragFrom(FrmMain->isoTable(), RowPoint(2));
    EXPECT_TRUE(drags.codes.isEmpty()) << "the ISO table is no drag source";
}

} // namespace
