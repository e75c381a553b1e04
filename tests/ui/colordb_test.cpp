/*
 * Tests the colour library window over the temporary program folder. Each test creates the
 * windows, then works navigators, grids, drags and buttons as a user would, and checks the tables
 * behind them and the prompts shown. The conflict cases open a second Database on the same file,
 * acting as another program instance, to change, delete or lock rows between the window's steps.
 * Drags go through RecordedDrags and dropOn, and every message the window shows must be scripted
 * on prompts before the click that shows it.
 */
#include "Drags.h"
#include "ProgramFolder.h"
#include "core/Language.h"
#include "core/mymath.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "ui/ColorDB.h"
#include "ui/FDDDBGrid.h"
#include "ui/FieldEdits.h"
#include "ui/Messung.h"
#include "ui/Navigator.h"
#include "ui/SwatchDelegate.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::ui;
using Button = NavigatorBar::Button;

namespace {

// The background of a job or customer panel while its record is being edited.
const QColor LightBlue(152, 203, 222);

// Empty when the file cannot be read; used to compare a file's bytes before and after.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The library window over the program folder's working database, built and shown.
class ColorDBTest : public ProgramFolderTest
{
protected:
    // Used in place of start() so the busy timeout can be set on the window's database between
    // creating the windows and the main window's activation.
    void startWindow()
    {
        CreateWindows();
        // A table locked by another user is reported after this wait instead of three seconds.
        FrmColorDB->KALMIRDB->setBusyTimeout(100);
        FrmMain->FormActivate();
        ASSERT_TRUE(FrmColorDB->KALMIRDB->isConnected());
        w = FrmColorDB;
        // Every test starts from the first page.
        w->ShowPage(0);
    }

    // Appends and posts one row; a failed step stops that row and fails the test.
    static void appendRow(Table &table, const QList<std::pair<QString, QVariant>> &values)
    {
        ASSERT_TRUE(table.append()) << table.lastError().toStdString();
        for (const auto &[name, value] : values)
            ASSERT_TRUE(table.field(name).setValue(value)) << table.lastError().toStdString();
        ASSERT_TRUE(table.post()) << table.lastError().toStdString();
    }

    // The text of one field in every row, in table order. Empty for an empty table.
    static QStringList column(const Table &table, const QString &name)
    {
        QStringList texts;
        for (int row = 0; row < table.recordCount(); ++row)
            texts << table.text(row, table.fieldIndex(name));
        return texts;
    }

    // Every colour gets the same a and b (10 and 5), so swatch values differ only by L.
    void addColours(const QStringList &names)
    {
        for (const QString &name : names)
            appendRow(*w->COLORLIBTAB, {{"Name", name}, {"L", 50.0}, {"a", 10.0}, {"b", 5.0}});
    }

    // A second colour database holding these colours.
    QString secondDatabase(const QStringList &names)
    {
        // Each colour gets L = 40 + its position and Descr "second": the second name gets L 41,
        // which the copy test checks.
        const QString file = path("DATABASE/SECOND.abs");
        QString error;
        EXPECT_TRUE(createColorDatabase(file, &error)) << error.toStdString();
        Database db;
        db.setFileName(file);
        EXPECT_TRUE(db.connect());
        Table colours(&db);
        colours.setTableName(TableName::ColorLib);
        EXPECT_TRUE(colours.open());
        for (int i = 0; i < names.size(); ++i)
            appendRow(colours, {{"Name", names[i]}, {"L", 40.0 + i}, {"Descr", "second"}});
        return file;
    }

    // The centre of a row's first cell, in viewport coordinates, as dragFrom and a press expect.
    QPoint rowPoint(TDDDBGrid *grid, int row) const
    {
        return grid->visualRect(grid->model()->index(row, 0)).center();
    }

    // Compares the Window role of the panel's palette, the role the panels' background is checked
    // by.
    static bool isLightBlue(QWidget *panel)
    {
        return panel->palette().color(QPalette::Window) == LightBlue;
    }

    TFrmColorDB *w = nullptr;
};

// A drop fills a job's colour slot only while the job is inserted or edited, and only from the
// working library.
TEST_F(ColorDBTest, JobPanelFollowsTheNavigatorAndTakesDropsOnlyWhileEditing)
{
    startWindow();
    addColours({"Red", "Green", "Blue"});
    w->PageControl1->setCurrentWidget(w->JobsTab);
    EXPECT_FALSE(w->EditJobPanel->isEnabled());
    // A job not being edited shows a white panel.
    EXPECT_EQ(w->EditJobPanel->palette().color(QPalette::Window), QColor(Qt::white));

    // Lives to the end of the test, so every drag started below is recorded.
    RecordedDrags drags;
    dragFrom(w->SelColGrid, rowPoint(w->SelColGrid, 1));
    EXPECT_EQ(drags.codes, QList<qint32>{DragCode::ColourList});
    // Pressing a row to drag it also moves the library's cursor to that row.
    EXPECT_EQ(w->COLORLIBTAB->field("Name").asString(), "Green") << "the pressed colour";
    // DBColor is indexed from 0, so this is slot 3.
    QWidget *slot3 = w->DBColor[2];
    const QPoint centre = slot3->rect().center();
    EXPECT_FALSE(dropOn(slot3, DragCode::ColourList, centre)) << "not being edited";

    w->DBJobsNavigator->click(Button::Insert);
    EXPECT_TRUE(w->EditJobPanel->isEnabled());
    EXPECT_TRUE(isLightBlue(w->EditJobPanel));
    EXPECT_FALSE(dropOn(slot3, DragCode::SecondDatabase, centre))
        << "only the working library fills job slots";
    EXPECT_TRUE(dropOn(slot3, DragCode::ColourList, centre));
    EXPECT_EQ(w->JOBTAB->field("COLOR3").asString(), "Green");
    EXPECT_EQ(w->DBColor[2]->currentText(), "Green");
    // The cursor moves to Blue (row 2), so the next drops fill slots 1 and 8 with Blue.
    ASSERT_TRUE(w->COLORLIBTAB->setRecNo(2));
    for (int slot : {1, 8})
        EXPECT_TRUE(dropOn(w->DBColor[slot - 1], DragCode::ColourList, centre));
    QTest::keyClicks(w->DBJobIDEdit, "JOB-1");
    w->DBJobsNavigator->click(Button::Post);
    EXPECT_FALSE(w->EditJobPanel->isEnabled());
    EXPECT_FALSE(isLightBlue(w->EditJobPanel));
    ASSERT_EQ(w->JOBTAB->recordCount(), 1);
    EXPECT_EQ(w->JOBTAB->field("JOBID").asString(), "JOB-1");
    EXPECT_EQ(w->JOBTAB->field("COLOR1").asString(), "Blue");
    EXPECT_EQ(w->JOBTAB->field("COLOR8").asString(), "Blue");
    EXPECT_EQ(w->DBJobIDEdit->text(), "JOB-1");

    // The delete and clear buttons empty slots of a job being edited.
    w->DelCol[2]->click();
    // The delete button does nothing while the job is only browsed.
    EXPECT_EQ(w->JOBTAB->field("COLOR3").asString(), "Green") << "not being edited";
    w->DBJobsNavigator->click(Button::Edit);
    EXPECT_TRUE(isLightBlue(w->EditJobPanel));
    w->DelCol[2]->click();
    // Deleting a slot sets the field to null and empties the slot's combo.
    EXPECT_TRUE(w->JOBTAB->field("COLOR3").isNull());
    EXPECT_EQ(w->DBColor[2]->currentText(), "");
    w->ClearTabbtn->click();
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_TRUE(w->JOBTAB->field(QString("COLOR%1").arg(slot)).isNull()) << slot;
    // Cancel throws away both the delete and the clear, so the posted values come back.
    w->DBJobsNavigator->click(Button::Cancel);
    EXPECT_FALSE(w->EditJobPanel->isEnabled());
    EXPECT_EQ(w->JOBTAB->field("COLOR1").asString(), "Blue") << "cancelled";
    EXPECT_FALSE(dropOn(slot3, DragCode::ColourList, centre));

    // Delete asks first: No keeps the job, Yes deletes it.
    prompts.expectQuestion(false);
    // Answered No, so the job stays.
    w->DBJobsNavigator->click(Button::Delete);
    EXPECT_EQ(w->JOBTAB->recordCount(), 1);
    prompts.expectQuestion(true);
    w->DBJobsNavigator->click(Button::Delete);
    EXPECT_EQ(w->JOBTAB->recordCount(), 0);
    // The last text shown is the delete question, entry 23 of MESSAGES.
    EXPECT_EQ(prompts.texts().last(), GetLanguageString(IndexOf("MESSAGES") + 23));
}

TEST_F(ColorDBTest, NavigatorButtonsFollowTheCursorAndState)
{
    startWindow();
    addColours({"Red", "Green"});
    NavigatorBar *bar = w->ColorDBNavigator;
    // One character per navigator button, in enum order up to Refresh: '1' when enabled.
    const auto enabled = [bar] {
        QString flags;
        for (int b = 0; b <= int(Button::Refresh); ++b)
            flags += bar->action(Button(b))->isEnabled() ? '1' : '0';
        return flags;
    };
    bar->click(Button::First);
    EXPECT_EQ(w->COLORLIBTAB->recNo(), 0);
    // On the first of two rows the first two flags are off; on the last row, checked next, the
    // following two are off.
    EXPECT_EQ(enabled(), "0011111001");
    bar->click(Button::Next);
    EXPECT_EQ(w->COLORLIBTAB->recNo(), 1);
    EXPECT_EQ(enabled(), "1100111001");
    // Editing switches three further flags; Cancel then returns the bar to browsing.
    bar->click(Button::Edit);
    EXPECT_EQ(enabled(), "1100110111");
    bar->click(Button::Cancel);
    bar->click(Button::Prior);
    EXPECT_EQ(w->COLORLIBTAB->recNo(), 0);
    bar->click(Button::Last);
    EXPECT_EQ(w->COLORLIBTAB->recNo(), 1);
}

// However a colour is posted, its swatch follows its L*a*b*.
TEST_F(ColorDBTest, RgbFollowsLabOnPostAndOnLeavingTheRow)
{
    startWindow();
    addColours({"Red", "Green"});
    QAbstractItemModel *model = w->ColorLibGrid->model();
    // Columns are found by their header text, with -1 when absent, which the ASSERTs below catch.
    int lColumn = -1, rgbColumn = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString header = model->headerData(c, Qt::Horizontal).toString();
        lColumn = header == "L" ? c : lColumn;
        rgbColumn = header == "RGB" ? c : rgbColumn;
    }
    ASSERT_GE(lColumn, 0);
    ASSERT_GE(rgbColumn, 0);
    EXPECT_NE(qobject_cast<SwatchDelegate *>(w->ColorLibGrid->itemDelegateForColumn(rgbColumn)),
              nullptr);
    // A null editor means the swatch cell cannot be edited in the grid.
    EXPECT_EQ(w->ColorLibGrid->itemDelegateForColumn(rgbColumn)->createEditor(
                  w->ColorLibGrid->viewport(), {}, model->index(0, rgbColumn)),
              nullptr)
        << "the swatch is read-only";
    EXPECT_EQ(model->index(0, lColumn).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);

    // Post on the navigator.
    ASSERT_TRUE(model->setData(model->index(0, lColumn), "80"));
    // Row 0 is posted with L 80 through the navigator.
    w->ColorDBNavigator->click(Button::Post);
    // Leaving the row in the grid.
    ASSERT_TRUE(model->setData(model->index(1, lColumn), "20"));
    // Moving the current index off row 1 posts its pending L of 20; the Browse state shows the
    // post happened.
    w->ColorLibGrid->setCurrentIndex(model->index(0, 0));
    EXPECT_EQ(w->COLORLIBTAB->state(), Table::State::Browse);

    // The table is read back from the file, so the RGB values checked are the stored ones, with a
    // and b still 10 and 5.
    ASSERT_TRUE(w->COLORLIBTAB->refresh());
    EXPECT_EQ(column(*w->COLORLIBTAB, "RGB"),
              (QStringList{QString::number(kzr::core::screenColourOfLab(80, 10, 5)),
                           QString::number(kzr::core::screenColourOfLab(20, 10, 5))}));
    EXPECT_EQ(model->index(0, rgbColumn).data().toLongLong(),
              kzr::core::screenColourOfLab(80, 10, 5));
}

TEST_F(ColorDBTest, CustomersAreEditedInTheirPanelAndPickedForJobs)
{
    startWindow();
    w->PageControl1->setCurrentWidget(w->Customerstab);
    EXPECT_FALSE(w->EditCustomerPanel->isEnabled());
    for (const char *company : {"ACME", "Bolt & Co"}) {
        w->DBNavigator2->click(Button::Insert);
        EXPECT_TRUE(isLightBlue(w->EditCustomerPanel));
        QTest::keyClicks(w->DBCompanyEdit, company);
        QTest::keyClicks(w->DBCityEdit, "Graz");
        w->DBCustomerInfo->setFocus();
        QTest::keyClicks(w->DBCustomerInfo, "line 1");
        QTest::keyClick(w->DBCustomerInfo, Qt::Key_Return);
        QTest::keyClicks(w->DBCustomerInfo, "line 2");
        w->DBNavigator2->click(Button::Post);
    }
    EXPECT_FALSE(w->EditCustomerPanel->isEnabled());
    EXPECT_EQ(column(*w->CUSTOMERTAB, "COMPANY"), (QStringList{"ACME", "Bolt & Co"}));
    EXPECT_EQ(column(*w->CUSTOMERTAB, "Info"), (QStringList{"line 1\nline 2", "line 1\nline 2"}));
    ASSERT_TRUE(w->CUSTOMERTAB->first());
    EXPECT_EQ(w->DBCompanyEdit->text(), "ACME");
    // Typing while the row is only browsed leaves the field unchanged.
    QTest::keyClicks(w->DBCompanyEdit, "X");
    EXPECT_EQ(w->CUSTOMERTAB->field("COMPANY").asString(), "ACME") << "not being edited";

    FieldLookup *lookup = w->DBCustomerLookup;
    ASSERT_EQ(lookup->count(), 2);
    w->DBJobsNavigator->click(Button::Insert);
    // Emitting activated stands in for the user picking that company in the lookup.
    emit lookup->activated(lookup->findText("Bolt & Co"));
    QTest::keyClicks(w->DBJobIDEdit, "J1");
    w->DBJobsNavigator->click(Button::Post);
    EXPECT_EQ(w->JOBTAB->field("CUSTOMER").asString(), "Bolt & Co");
    EXPECT_EQ(lookup->currentText(), "Bolt & Co");
    // A pick made while the job is not being edited changes neither the field nor the shown text.
    emit lookup->activated(lookup->findText("ACME"));
    EXPECT_EQ(w->JOBTAB->field("CUSTOMER").asString(), "Bolt & Co") << "not being edited";
    EXPECT_EQ(lookup->currentText(), "Bolt & Co");
}

// Two program instances on one file: the window's refusals, each with its message, end with
// the table cancelled (and read again where another user changed or deleted the row).
struct ConflictCase
{
    // The test's name, used as the parameter's printed form and as the test name.
    const char *name;
    // Selects, by index, the table, its navigator, its key field and the field that is changed.
    int table; // 0 colours, 1 jobs, 2 customers
    enum { Change, Delete, Lock } byOther;
    // The navigator button the window's user clicks after, or during, the other program's action.
    Button button;
    // An offset into the DBERROR section of the language file: 3 for a changed row, 4 for a
    // deleted row, 2 for a locked table.
    int dbError;
};

// Lets googletest print the case by its name in failure messages.
void PrintTo(const ConflictCase &c, std::ostream *os)
{
    *os << c.name;
}

class Conflicts : public ColorDBTest, public ::testing::WithParamInterface<ConflictCase>
{};

TEST_P(Conflicts, AreToldAndLeaveTheTableConsistent)
{
    const ConflictCase &c = GetParam();
    startWindow();
    Table *mine = QList<Table *>{w->COLORLIBTAB, w->JOBTAB, w->CUSTOMERTAB}[c.table];
    NavigatorBar *bar =
        QList<NavigatorBar *>{w->ColorDBNavigator, w->DBJobsNavigator, w->DBNavigator2}[c.table];
    const QString key = QStringList{"Name", "JOBID", "COMPANY"}[c.table];
    const QString field = QStringList{"Descr", "CUSTOMER", "City"}[c.table];
    // Both rows carry only the key, so the changed field starts empty. The window's cursor is on
    // A, the row the other program acts on.
    appendRow(*mine, {{key, "A"}});
    appendRow(*mine, {{key, "B"}});
    ASSERT_TRUE(mine->first());

    // A second connection to the same file acts as another program instance; its short busy
    // timeout keeps a lock from delaying the test.
    Database other("ZRCOLORDB", true);
    other.setFileName(w->KALMIRDB->fileName());
    other.setBusyTimeout(100);
    ASSERT_TRUE(other.connect());
    Table theirs(&other);
    theirs.setTableName(mine->tableName());
    ASSERT_TRUE(theirs.open());
    ASSERT_TRUE(theirs.locate(key, "A"));
    // Change posts "theirs" into A, Delete removes A, and Lock opens a transaction that stays open
    // until the rollback below.
    const std::function<void()> byOther = [&] {
        switch (c.byOther) {
        case ConflictCase::Change:
            ASSERT_TRUE(theirs.edit());
            ASSERT_TRUE(theirs.field(field).setString("theirs"));
            ASSERT_TRUE(theirs.post());
            break;
        case ConflictCase::Delete:
            ASSERT_TRUE(theirs.remove());
            break;
        case ConflictCase::Lock:
            ASSERT_TRUE(other.transaction());
            break;
        }
    };

    // For Edit, the other program acts before the click. For Post, the window starts editing and
    // writes "mine" first, so the post meets the changed row. Any other button is Delete, whose
    // question is answered Yes before the refusal.
    switch (c.button) {
    case Button::Edit:
        byOther();
        prompts.expectInformation();
        bar->click(Button::Edit);
        break;
    case Button::Post:
        bar->click(Button::Edit);
        ASSERT_TRUE(mine->field(field).setString("mine"));
        byOther();
        prompts.expectInformation();
        bar->click(Button::Post);
        break;
    default:
        byOther();
        prompts.expectQuestion(true);
        prompts.expectInformation();
        bar->click(Button::Delete);
        break;
    }
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_EQ(prompts.shown().last().kind, Prompt::Kind::Information);
    // For example, JobDeletedThenEdit expects entry DBERROR + 4.
    EXPECT_EQ(prompts.texts().last(), GetLanguageString(IndexOf("DBERROR") + c.dbError));
    EXPECT_EQ(mine->state(), Table::State::Browse);
    // Neither row received a value in the changed field, so empty values show that nothing from
    // "mine" was written.
    if (c.byOther == ConflictCase::Lock) {
        ASSERT_TRUE(other.rollback());
        EXPECT_EQ(column(*mine, field), (QStringList{"", ""})) << "nothing half-written";
    } else if (c.byOther == ConflictCase::Change) {
        // The window read the row again and shows the other program's value.
        EXPECT_EQ(column(*mine, field).first(), "theirs") << "read again";
    } else {
        // The window read the table again, and only B is left.
        EXPECT_EQ(column(*mine, key), QStringList{"B"}) << "read again";
    }
    // Read from the file, "mine" is absent in every case.
    ASSERT_TRUE(mine->refresh());
    EXPECT_FALSE(column(*mine, field).contains("mine"));
}

// The lambda turns each case's name into the test name.
INSTANTIATE_TEST_SUITE_P(
    ColorDB, Conflicts,
    ::testing::Values(
        ConflictCase{"ColourChangedThenEdit", 0, ConflictCase::Change, Button::Edit, 3},
        ConflictCase{"JobChangedThenPost", 1, ConflictCase::Change, Button::Post, 3},
        ConflictCase{"CustomerChangedThenDelete", 2, ConflictCase::Change, Button::Delete, 3},
        ConflictCase{"JobDeletedThenEdit", 1, ConflictCase::Delete, Button::Edit, 4},
        ConflictCase{"ColourDeletedThenPost", 0, ConflictCase::Delete, Button::Post, 4},
        ConflictCase{"CustomerDeletedThenDelete", 2, ConflictCase::Delete, Button::Delete, 4},
        ConflictCase{"CustomersLockedThenPost", 2, ConflictCase::Lock, Button::Post, 2},
        ConflictCase{"ColoursLockedThenPost", 0, ConflictCase::Lock, Button::Post, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// Both an empty job ID and the existing "J1" are refused with entry DBERROR + 4. The inserted row
// is cancelled, and exactly two messages are shown.
TEST_F(ColorDBTest, EmptyOrRepeatedJobIdIsRefusedAndTheRowCancelled)
{
    startWindow();
    appendRow(*w->JOBTAB, {{"JOBID", "J1"}});
    for (const char *id : {"", "J1"}) {
        w->DBJobsNavigator->click(Button::Insert);
        QTest::keyClicks(w->DBJobIDEdit, id);
        prompts.expectInformation();
        w->DBJobsNavigator->click(Button::Post);
        EXPECT_EQ(prompts.texts().last(), GetLanguageString(IndexOf("DBERROR") + 4)) << id;
        EXPECT_EQ(w->JOBTAB->state(), Table::State::Browse) << id;
        EXPECT_FALSE(w->EditJobPanel->isEnabled()) << id;
        EXPECT_EQ(column(*w->JOBTAB, "JOBID"), QStringList{"J1"}) << id;
    }
    EXPECT_EQ(prompts.shown().size(), 2);
}

// HandleMultiUserError is called directly. A locked row gives an information message, DBERROR + 1.
// Any other code gives an error, DBOPEN + 12, followed by a newline and the engine's text. Both
// return Abort.
TEST_F(ColorDBTest, OtherCodesShowTheEnginesMessageAfterOurs)
{
    startWindow();
    const struct
    {
        int code;
        Prompt::Kind kind;
        QString text;
    } cases[] = {
        {EngineError::RowLocked, Prompt::Kind::Information,
         GetLanguageString(IndexOf("DBERROR") + 1)},
        {EngineError::Other, Prompt::Kind::Error,
         GetLanguageString(IndexOf("DBOPEN") + 12) + "\ndisk I/O error"},
    };
    for (const auto &c : cases) {
        if (c.kind == Prompt::Kind::Error)
            prompts.expectError();
        else
            prompts.expectInformation();
        EXPECT_EQ(w->HandleMultiUserError(*w->COLORLIBTAB, Table::Operation::Post, c.code,
                                          "disk I/O error"),
                  Table::ErrorAction::Abort);
        EXPECT_EQ(prompts.shown().last().kind, c.kind);
        EXPECT_EQ(prompts.texts().last(), c.text);
    }
}

TEST_F(ColorDBTest, SecondDatabaseIsReadOnlyAndCopiesOnlyNewNames)
{
    // The library already holds the 20-character form, so the full name counts as present.
    const QString longName = "Reflex Blue Extra 2024"; // its first 20 characters are stored
    startWindow();
    addColours({"Red", longName.left(20)});
    const QString second = secondDatabase({"Red", "Cyan", longName, "Magenta"});
    const QByteArray before = fileBytes(second);
    EXPECT_FALSE(w->ColRefPanel->isVisibleTo(w));

    // The dialog is answered with the second database's path.
    prompts.expectOpenFile(second);
    w->DBImport->click();
    EXPECT_EQ(prompts.shown().last().file.filter, "KALMIRConnect Database (*.abs)");
    EXPECT_TRUE(prompts.shown().last().file.path.endsWith("DATABASE/"));
    for (QWidget *shown : std::initializer_list<QWidget *>{w->ColRefPanel, w->CopyAllbtn,
                                                           w->CBDBName, w->CloseRefDB})
        EXPECT_TRUE(shown->isVisibleTo(w));
    // The caption is the file name followed by two blanks.
    EXPECT_EQ(w->CBDBName->text(), "SECOND.abs  ");
    QAbstractItemModel *refModel = w->COLREFDBGrid->model();
    ASSERT_EQ(refModel->columnCount(), 2);
    EXPECT_EQ(refModel->headerData(1, Qt::Horizontal).toString(), "RGB");
    EXPECT_NE(qobject_cast<SwatchDelegate *>(w->COLREFDBGrid->itemDelegateForColumn(1)), nullptr);
    EXPECT_EQ(w->COLTABA->recordCount(), 4);

    // One colour dragged across: only a name the library does not hold yet.
    RecordedDrags drags;
    QWidget *library = w->ColorLibGrid->viewport();
    const QPoint at = library->rect().center();
    // Row 0 (Red) and row 2 (the long name, truncated) are already in the library and are refused;
    // row 1 (Cyan) is copied. Each press also moves the second database's cursor to that row.
    for (const auto &[row, accepted] : {std::pair{0, false}, {2, false}, {1, true}}) {
        dragFrom(w->COLREFDBGrid, rowPoint(w->COLREFDBGrid, row));
        EXPECT_EQ(drags.codes.last(), DragCode::SecondDatabase);
        EXPECT_EQ(w->COLTABA->recNo(), row);
        EXPECT_EQ(dropOn(library, DragCode::SecondDatabase, at), accepted) << row;
    }
    EXPECT_FALSE(dropOn(library, DragCode::ColourList, at)) << "a library colour onto itself";
    // The second database's cursor is still on Cyan, which the library now holds.
    EXPECT_FALSE(dropOn(library, DragCode::SecondDatabase, at)) << "Cyan is there now";
    EXPECT_EQ(column(*w->COLORLIBTAB, "Name"), (QStringList{"Red", longName.left(20), "Cyan"}));
    ASSERT_TRUE(w->COLORLIBTAB->locate("Name", "Cyan"));
    EXPECT_EQ(w->COLORLIBTAB->field("Descr").asString(), "second");
    // Cyan was the second name, so its L is 40 + 1.
    EXPECT_EQ(w->COLORLIBTAB->field("L").asDouble(), 41.0);

    // Copying everything twice adds only what is missing.
    for (const QString &result : {GetLanguageString(IndexOf("MESSAGES") + 25).arg(1).arg(3),
                                  GetLanguageString(IndexOf("MESSAGES") + 25).arg(0).arg(4)}) {
        prompts.expectInformation();
        w->CopyAllbtn->click();
        EXPECT_EQ(prompts.texts().last(), result);
    }
    EXPECT_EQ(column(*w->COLORLIBTAB, "Name"),
              (QStringList{"Red", longName.left(20), "Cyan", "Magenta"}));
    EXPECT_EQ(w->ColorLibGrid->model()->rowCount(), 4);
    // The job slot combos offer every library colour, including the copied ones.
    EXPECT_EQ(w->DBColor[0]->count(), 4) << "the job slots' choices follow";

    w->CloseRefDB->click();
    EXPECT_FALSE(w->ColRefPanel->isVisibleTo(w));
    EXPECT_FALSE(w->KALMIRDBA->isConnected());
    // Opening, dragging and copying read the second database without writing to it.
    EXPECT_EQ(fileBytes(second), before) << "the second database's file never changes";
}

TEST_F(ColorDBTest, FileThatIsNoColourDatabaseIsRefused)
{
    startWindow();
    // 4096 bytes of 'x' stand for a file that is no database at all; the measurement database is a
    // database of another kind.
    QFile text(path("DATABASE/NOTES.abs"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    const QString colours = secondDatabase({"Cyan"});
    for (const QString &file : {path("DATABASE/NOTES.abs"), path("DATABASEM/ZRDATADB.abs")}) {
        // A valid second database is opened first, so each refusal also has to close it.
        ASSERT_TRUE(w->OpenRefDB(colours));
        EXPECT_TRUE(w->ColRefPanel->isVisibleTo(w));
        prompts.expectOpenFile(file);
        prompts.expectError();
        w->DBImport->click();
        const QString message = prompts.texts().last();
        // The message begins with MESSAGES + 24 filled with the file name, and the engine's text
        // follows on a further line.
        EXPECT_TRUE(message.startsWith(
            GetLanguageString(IndexOf("MESSAGES") + 24).arg(QFileInfo(file).fileName())))
            << message.toStdString();
        EXPECT_GT(message.count('\n'), 0) << "with the engine's own message";
        EXPECT_FALSE(w->ColRefPanel->isVisibleTo(w));
        EXPECT_FALSE(w->KALMIRDBA->isConnected());
    }
    // A cancelled dialog disconnects, and no grid stays over the closed database.
    ASSERT_TRUE(w->OpenRefDB(colours));
    // An empty path cancels the dialog, which also closes the open second database.
    prompts.expectOpenFile(QString());
    w->DBImport->click();
    EXPECT_FALSE(w->KALMIRDBA->isConnected());
    EXPECT_FALSE(w->ColRefPanel->isVisibleTo(w));
}

TEST_F(ColorDBTest, MeasureShowsTheClearedMeasurementWindow)
{
    startWindow();
    w->PageControl1->setCurrentWidget(w->Customerstab);
    // Feeds the measurement window one reading, so the clearing below can be seen.
    FrmMess->SetMessung("C  1.234");
    ASSERT_EQ(FrmMess->AVGMess.count, 1);
    // Measuring switches to the colours tab and shows the measurement window with its grid,
    // average and count cleared.
    w->StartMessbtn->click();
    EXPECT_EQ(w->PageControl1->currentWidget(), w->ColorsTab);
    EXPECT_TRUE(FrmMess->isVisible());
    EXPECT_EQ(FrmMess->MessGrid->item(1, 3)->text(), "");
    EXPECT_EQ(FrmMess->AVGMess.count, 0);
    EXPECT_EQ(FrmMess->CountLabel->text(), "# 0");
    // EXIT hides the window without disconnecting its database.
    w->Closebtn->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->KALMIRDB->isConnected()) << "EXIT only hides the window";
}

TEST_F(ColorDBTest, SetLanguageWritesEveryText)
{
    // German is copied into the folder so LoadLanguage can find it.
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/German.txt", path("LANGUAGE/German.txt")));
    startWindow();
    for (const char *language : {"English", "German"}) {
        ASSERT_TRUE(LoadLanguage(language));
        w->SetLanguage();
        const int p = IndexOf("MAINPANEL");
        const int m = IndexOf("MESSAGES");
        // Each pair is the text shown and the entry it must come from. A colour label adds its
        // slot number, 1 to 8, to the entry.
        const QList<std::pair<QString, QString>> texts = {
            {w->Closebtn->text(), GetLanguageString(p + 3)},
            {w->StartMessbtn->text(), GetLanguageString(p + 9)},
            {w->PageControl1->tabText(0), GetLanguageString(p + 11)},
            {w->PageControl1->tabText(1), GetLanguageString(p + 12)},
            {w->JOBIDLabel->text(), GetLanguageString(p + 15)},
            {w->CustomerLabel->text(), GetLanguageString(p + 16)},
            {w->PageControl1->tabText(2), GetLanguageString(p + 16)},
            {w->ColorLabel[0]->text(), GetLanguageString(p + 17) + " 1"},
            {w->ColorLabel[7]->text(), GetLanguageString(p + 17) + " 8"},
            {w->CompanyName->text(), GetLanguageString(p + 18)},
            {w->AddressLabel->text(), GetLanguageString(p + 19)},
            {w->CityLabel->text(), GetLanguageString(p + 20)},
            {w->InfoLabel->text(), GetLanguageString(p + 21)},
            {w->DBImport->text(), GetLanguageString(IndexOf("BUTTONS") + 1)},
            {w->DBImportServer->text(), GetLanguageString(m + 79)},
            {w->ImportTablebtn->text(), GetLanguageString(IndexOf("BUTTONS") + 2)},
            {w->ImportCxF->text(), GetLanguageString(IndexOf("BUTTONS") + 3)},
            {w->Exportbtn->text(), GetLanguageString(p + 25)},
            {w->CopyAllbtn->text(), GetLanguageString(m + 27)},
            {w->CloseRefDB->text(), GetLanguageString(m + 28)}};
        for (const auto &[shown, expected] : texts) {
            EXPECT_FALSE(expected.isEmpty()) << language;
            EXPECT_EQ(shown, expected) << language;
        }
        // The four imports are told apart by caption and by tool tip.
        const QList<QToolButton *> imports = {w->DBImport, w->DBImportServer, w->ImportTablebtn,
                                              w->ImportCxF};
        // Sets of four distinct, non-empty captions and tool tips show that no two imports share a
        // text.
        QSet<QString> captions, tips;
        for (const QToolButton *button : imports) {
            captions << button->text();
            tips << button->toolTip();
        }
        EXPECT_EQ(captions.size(), 4) << language;
        EXPECT_EQ(tips.size(), 4) << language;
        EXPECT_FALSE(tips.contains(QString())) << language;
        for (int entry = 23; entry <= 28; ++entry)
            EXPECT_FALSE(GetLanguageString(m + entry).isEmpty()) << language << entry;
    }
    // German was loaded last, so Close now shows the German caption.
    EXPECT_EQ(w->Closebtn->text(), "ENDE");
}

// The window fits a 1366 x 768 screen and its grids take the room of a larger window.
TEST_F(ColorDBTest, FitsASmallScreenAndGrowsOnALargeOne)
{
    startWindow();
    // The test program's screen is 1366 x 768; 40 pixels are allowed for a task bar and 30 for a
    // title bar.
    const QSize minimum = w->minimumSizeHint();
    EXPECT_LE(minimum.width(), 1366);
    EXPECT_LE(minimum.height(), 768 - 40 - 30) << "task bar and title bar";
    EXPECT_LE(w->width(), 1366);
    EXPECT_LE(w->height(), 768 - 40 - 30);
    const QSize grid = w->ColorLibGrid->size();
    w->resize(1900, 1000);
    // Pending resize events are handled and the layout is activated before the grid's new size is
    // measured.
    QTest::qWait(0);
    w->layout()->activate();
    EXPECT_GT(w->ColorLibGrid->width(), grid.width() + 500);
    EXPECT_GT(w->ColorLibGrid->height(), grid.height() + 250);
}

} // namespace
