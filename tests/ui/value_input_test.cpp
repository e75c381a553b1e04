/*
 * Drives each numeric grid the way a user does. The view's own delegate builds the cell's editor,
 * QTest feeds it the keys one at a time so its validator filters them, and the delegate then
 * commits the edit. A table of cases records, for each cell, what the editor kept, what the cell
 * holds after the commit and, when a refusal is expected, the text of the last prompt shown. The
 * cases run in order against the same windows, so each table-widget cell is first reset to its
 * starting text.
 */
#include "ProgramFolder.h"
#include "core/Language.h"
#include "data/Table.h"
#include "ui/CalDens.h"
#include "ui/ColorDB.h"
#include "ui/FDDDBGrid.h"
#include "ui/GridCells.h"
#include "ui/MatchZR.h"
#include "ui/Messung.h"
#include "ui/main.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace kzr::ui;

namespace {

// Typing into a cell as a user does: the cell's own editor, the keys one by one (so the
// editor's validator sees them), then the commit the view makes when the edit ends.
struct Typed
{
    QString editorText; // what the editor took of the keys
    QString cell;       // the cell afterwards
};

// Uses the delegate the view would use for this index, so the editor and validator are the ones a
// user gets. If that editor is not a line edit, the marker text makes the editorText check fail
// with a readable message.
Typed TypeInto(QAbstractItemView *view, const QModelIndex &index, const QString &keys)
{
    QAbstractItemDelegate *delegate = view->itemDelegateForIndex(index);
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    // The editor is never handed to the view and is deleted on return, so no edit is left open
    // between cases.
    std::unique_ptr<QWidget> editor(delegate->createEditor(view->viewport(), option, index));
    auto *line = qobject_cast<QLineEdit *>(editor.get());
    if (!line)
        return {"(no line editor)", {}};
    delegate->setEditorData(line, index);
    // Selecting the loaded text makes the keys replace it. For "50" followed by "abc", every
    // letter is refused, so the text stays "50".
    line->selectAll();
    QTest::keyClicks(line, keys);
    // The text is read before the commit, which may rewrite the cell's form. For "0,05", the
    // editor keeps "0,05" but the cell ends as "0.05".
    const QString taken = line->text();
    delegate->setModelData(line, view->model(), index);
    QCoreApplication::processEvents(); // the refusal is told once the edit is over
    return {taken, index.data().toString()};
}

class ValueInputTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The setting is written before start() so that the program starts with it.
        setConfig("KALMIRZR", "ISOCHECK", "ON");
        start();
    }
};

// Every grid a user types numbers into: only what can become a number is taken, a number
// outside its field's range leaves the cell as it was and names the range.
TEST_F(ValueInputTest, TypedCellsTakeNumbersOfTheirRange)
{
    FrmMess->show();
    FrmColorDB->show();
    kzr::data::Table *colours = FrmColorDB->COLORLIBTAB;
    // Gives the library grid a row 0 to type into. The cancel at the end of the test follows it.
    ASSERT_TRUE(colours->append());
    ASSERT_TRUE(colours->field("Name").setString("RED"));
    ASSERT_TRUE(colours->field("L").setDouble(47.5));
    ASSERT_TRUE(colours->post());
    QAbstractItemView *library = FrmColorDB->ColorLibGrid;
    // Finds the column by its header text and returns an invalid index when no header matches,
    // which the isValid assertion below reports.
    const auto libraryCell = [&](const char *field) {
        for (int c = 0; c < library->model()->columnCount(); ++c)
            if (library->model()->headerData(c, Qt::Horizontal).toString() == field)
                return library->model()->index(0, c);
        return QModelIndex();
    };

    struct Case
    {
        const char *grid;
        QAbstractItemView *view;
        QModelIndex index;
        const char *before;
        const char *keys;
        const char *taken;
        const char *after;
        const char *refusal; // empty: none
    };
    QTableWidget *iso = FrmMain->isoTable();
    QTableWidget *avg = FrmMess->AVGGrid;
    QTableWidget *reading = FrmMess->MessGrid;
    // Builds these windows before their grids are read, since the grid pointers are taken from
    // them.
    MatchFrm->ensureBuilt();
    CalDensFrm->ensureBuilt();
    QTableWidget *match = MatchFrm->MessGrid;
    QTableWidget *targets = CalDensFrm->MessGrid;
    // Keys the validator refuses are dropped one by one. "12,5x" keeps "12,5", and "1e.5" keeps
    // "1.5". A value outside its range is typed in whole but leaves the cell at its before text.
    const Case cases[] = {
        {"ISO L", iso, iso->model()->index(1, 1), "", "12,5x", "12,5", "12,5", ""},
        {"ISO L", iso, iso->model()->index(1, 1), "50", "abc", "50", "50", ""},
        {"ISO L", iso, iso->model()->index(1, 1), "50", "100.5", "100.5", "50",
         "L: 100.5 lies outside the range from 0.0 to 100.0."},
        {"ISO dE", iso, iso->model()->index(3, 4), "2.0", "30", "30", "2.0",
         "dE: 30 lies outside the range from 0.0 to 25.5."},
        {"ISO 75%", iso, iso->model()->index(2, 5), "", "-3", "-3", "-3", ""},
        {"ISO %Tol", iso, iso->model()->index(2, 8), "5", "-1", "-1", "5",
         "%Tol: -1 lies outside the range from 0 to 100."},
        {"average L", avg, avg->model()->index(0, 1), "", "-2", "-2", "",
         "L: -2 lies outside the range from 0.0 to 100.0."},
        {"average K", avg, avg->model()->index(3, 3), "", "1e.5", "1.5", "1.5", ""},
        {"reading dE", reading, reading->model()->index(4, 1), "3.0", "26", "26", "3.0",
         "dE: 26 lies outside the range from 0.0 to 25.5."},
        {"library a", library, libraryCell("a"), "", "-999", "-999", "",
         "a: -999 lies outside the range from -150.0 to 150.0."},
        {"library D-Tol", library, libraryCell("D-Tol"), "", "0,05", "0,05", "0.05", ""},
        {"matching b-Ref", match, match->model()->index(2, 4), "", "-200", "-200", "",
         "b-Ref: -200 lies outside the range from -150.0 to 150.0."},
        {"matching L-Ref", match, match->model()->index(2, 2), "", "92,5", "92,5", "92,5", ""},
        {"density target", targets, targets->model()->index(2, 2), "", "x1.5y", "1.5", "1.5", ""},
        {"density target", targets, targets->model()->index(4, 2), "", "7", "7", "",
         "BLACK: 7 lies outside the range from 0.000 to 5.000."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.grid) + " typed " + c.keys);
        ASSERT_TRUE(c.index.isValid());
        // Only table-widget cells get a starting text. The library cell keeps what its row holds.
        if (auto *table = qobject_cast<QTableWidget *>(c.view))
            SetCell(table, c.index.row(), c.index.column(), c.before);
        // The expected error is announced before typing, since the refusal comes during the commit
        // or the events processed after it.
        if (*c.refusal)
            prompts.expectError();
        const Typed typed = TypeInto(c.view, c.index, c.keys);
        EXPECT_EQ(typed.editorText, c.taken);
        EXPECT_EQ(typed.cell, c.after);
        if (*c.refusal) {
            ASSERT_FALSE(prompts.shown().isEmpty());
            EXPECT_EQ(prompts.shown().last().text, c.refusal);
        }
        // Clearing the prompts makes each case's last() refer to its own prompt only.
        prompts.clear();
    }
    colours->cancel();
}

} // namespace
