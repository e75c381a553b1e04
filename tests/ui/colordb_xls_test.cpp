/*
 * Tests of the colour window's spreadsheet import and export, with CGATS and CxF covered at the
 * end. The fixture starts the program over the folder's working database and keeps the window in
 * `w`. `addColour` posts fixed test colours, and `import` answers the open dialog and returns the
 * message it led to. Each test queues the dialog answers and the expected message kind on
 * `prompts` before clicking a button, then checks the library table and the message. Export tests
 * read the written file back with the xlrd or openpyxl helpers, and most then import it again to
 * compare with what was stored.
 */
#include "Openpyxl.h"
#include "ProgramFolder.h"
#include "Xlrd.h"
#include "core/Language.h"
#include "core/NumberText.h"
#include "core/SaveFile.h"
#include "core/mymath.h"
#include "data/Database.h"
#include "data/Table.h"
#include "reports/XlsWriter.h"
#include "ui/ColorDB.h"
#include "ui/FDDDBGrid.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::reports;

namespace {

// Heading row for the sheets the tests write. The value lists below follow this order, so a row's
// tenth value is D-Tol and its eleventh is Descr.
const QStringList SheetColumns{"Name", "L", "a", "b", "dE", "C", "M", "Y", "K", "D-Tol", "Descr"};

// Entries are counted from the MESSAGES index of the loaded language, so expected texts follow a
// language switch. For example, `messages(31).arg(2).arg(3)` is the summary for 2 colours imported
// and 3 skipped.
QString messages(int entry)
{
    return GetLanguageString(IndexOf("MESSAGES") + entry);
}

// Workbooks written by other programs (python3-xlwt, LibreOffice).
QString fixture(const char *name)
{
    // `KZR_SOURCE_DIR` is a string literal joined at compile time, so fixtures are read from the
    // source tree.
    return QStringLiteral(KZR_SOURCE_DIR "/tests/reports/xls/") + QLatin1String(name);
}

// The library window over the program folder's working database, shown.
class ColorDBXlsTest : public ProgramFolderTest
{
protected:
    // The base `SetUp` runs first, then `start()` opens the program. The connection assert stops
    // the test before any button is used on a closed database.
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        start();
        w = FrmColorDB;
        ASSERT_TRUE(w->KALMIRDB->isConnected());
        w->ShowPage(0);
    }

    // Only name, L and Descr vary between colours. The other fields are fixed, with a set to -L/3;
    // for example L 55 gives a = -18.33…, which the export test uses in its RGB check.
    void addColour(Table &table, const QString &name, double L, const QString &descr = {})
    {
        ASSERT_TRUE(table.append());
        // On failure the field name is printed, which shows which field refused its value.
        for (const auto &[field, value] : {std::pair<QString, QVariant>{"Name", name},
                                           {"L", L},
                                           {"a", -L / 3},
                                           {"b", 7.25},
                                           {"dE", 3.0},
                                           {"C", 1.45},
                                           {"M", 0.125},
                                           {"Y", 0.0},
                                           {"K", 2.5},
                                           {"D-Tol", 0.05},
                                           {"Descr", descr}})
            ASSERT_TRUE(table.field(field).setValue(value)) << field.toStdString();
        ASSERT_TRUE(table.post()) << table.lastError().toStdString();
    }

    // Every row of a table as texts, field by field.
    static QList<QStringList> contents(const Table &table)
    {
        QList<QStringList> rows;
        for (int row = 0; row < table.recordCount(); ++row) {
            QStringList texts;
            for (int column = 0; column < table.fieldDefs().size(); ++column)
                texts << table.text(row, column);
            rows << texts;
        }
        return rows;
    }

    // The expectations must be queued before the click. The result is the last prompt text;
    // `value(-1)` yields an empty string if nothing was shown.
    QString import(const QString &file, bool ok = true)
    {
        prompts.expectOpenFile(file);
        ok ? prompts.expectInformation() : prompts.expectError();
        w->ImportTablebtn->click();
        return prompts.texts().value(prompts.texts().size() - 1);
    }

    // Set in `SetUp` from `FrmColorDB`.
    TFrmColorDB *w = nullptr;
};

} // namespace

TEST_F(ColorDBXlsTest, ImportAppendsNewNamesUntilAnEmptyOne)
{
    Table &library = *w->COLORLIBTAB;
    addColour(library, "Red", 50);
    addColour(library, "ABCDEFGHIJKLMNOPQRST", 60);
    const QList<QVariantList> rows{
        {"Cyan", 55.0, -37.0, -50.0, 2.0, 1.45, 0.1, 0.05, 0.02, 0.04, "process"},
        {"Red", 1.0, 2.0, 3.0},                    // in the library: skipped
        {"ABCDEFGHIJKLMNOPQRSTUV", 1.0, 2.0, 3.0}, // stored as the 20-character name above
        {"Grün", "51,2", "3", " 4 ", QVariant(), QVariant(), 1.0, 1.0, 1.0, 1.0, 42.0},
        {"Cyan", 1.0, 2.0, 3.0},        // twice in the sheet: the first counts
        {QVariant(), 10.0, 10.0, 10.0}, // the end, though rows follow
        {"After", 70.0, 0.0, 0.0}};
    const QString file = path("colours.xls");
    ASSERT_EQ(writeXls(file, {{"Colors", SheetColumns, rows}}), "");

    w->PageControl1->setCurrentIndex(2);
    // Cyan and Grün are imported. Red, the name cut to 20 characters and the second Cyan are
    // skipped, which gives 2 and 3. Starting on page 2 checks that the import switches to the
    // colours page.
    EXPECT_EQ(import(file), messages(31).arg(2).arg(3));
    EXPECT_EQ(w->PageControl1->currentWidget(), w->ColorsTab);
    // Red, the 20-character name, Cyan and Grün; "After" is never read because the empty name ends
    // the sheet.
    ASSERT_EQ(library.recordCount(), 4);
    EXPECT_EQ(w->ColorLibGrid->model()->rowCount(), 4) << "the grid follows";
    ASSERT_TRUE(library.locate("Name", "Cyan"));
    const struct
    {
        const char *field;
        double value;
    } cyan[] = {{"L", 55},  {"a", -37},  {"b", -50},  {"dE", 2},      {"C", 1.45},
                {"M", 0.1}, {"Y", 0.05}, {"K", 0.02}, {"D-Tol", 0.04}};
    for (const auto &[field, value] : cyan)
        EXPECT_DOUBLE_EQ(library.field(field).asDouble(), value) << field;
    EXPECT_EQ(library.field("Descr").asString(), "process");
    // RGB is not in the sheet; the import derives it from L, a and b.
    EXPECT_EQ(library.field("RGB").asInteger(), kzr::core::screenColourOfLab(55, -37, -50));
    ASSERT_TRUE(library.locate("Name", QString::fromUtf8("Grün")));
    EXPECT_DOUBLE_EQ(library.field("L").asDouble(), 51.2) << "a decimal comma";
    EXPECT_DOUBLE_EQ(library.field("a").asDouble(), 3) << "a number as text";
    EXPECT_DOUBLE_EQ(library.field("b").asDouble(), 4) << "blanks around it";
    EXPECT_DOUBLE_EQ(library.field("dE").asDouble(), 0) << "empty";
    EXPECT_EQ(library.field("Descr").asString(), "42") << "a number as a description";
    EXPECT_EQ(library.field("RGB").asInteger(), kzr::core::screenColourOfLab(51.2, 3, 4));
    ASSERT_TRUE(library.locate("Name", "Red"));
    EXPECT_EQ(library.field("L").asDouble(), 50) << "an existing colour is not changed";

    // The same sheet again adds nothing.
    EXPECT_EQ(import(file), messages(31).arg(0).arg(5));
    EXPECT_EQ(library.recordCount(), 4);
}

TEST_F(ColorDBXlsTest, ImportNamesTheRefusedRowsAndKeepsOnlyTheValidOnes)
{
    Table &library = *w->COLORLIBTAB;
    // The bounds are shown with `fixedText` at the given decimals, e.g. `range(0, 100, 1)` for L
    // and `range(-150, 150, 1)` for a.
    const auto range = [](double min, double max, int decimals) {
        return QString(" lies outside the range from %1 to %2.")
            .arg(fixedText(min, decimals), fixedText(max, decimals));
    };
    const struct
    {
        const char *file;
        const char *held; // in the library before
        QStringList summary;
        QStringList names; // in the library after
    } cases[] = {
        {"values.xls",
         "Long",
         {"3 colours imported, 2 skipped because the library already holds a colour of that "
          "name, 8 refused:",
          "Row 3, L: \"abc\" is not a number.", "Row 4, L is empty.",
          "Row 5, L: 1000000" + range(0, 100, 1), "Row 6, a: -999" + range(-150, 150, 1),
          "Row 7, L: \"TRUE\" is not a number.", "... and 3 more rows refused."},
         {"Comma", "Cyan", "Dated", "Long"}},
        {"formulas.xls",
         "Red",
         {"5 colours imported, 0 skipped because the library already holds a colour of that "
          "name, 5 refused:",
          "Row 5, L: \"TRUE\" is not a number.", "Row 6, L holds the spreadsheet error #DIV/0!.",
          "Row 7, L: \"abc\" is not a number.", "Row 9, Name holds the spreadsheet error #N/A.",
          "Row 10, L: 1000000" + range(0, 100, 1)},
         {"2", "Formula", "Long", "Red", "Sum", "Text number"}},
    };
    // Each case starts from an empty library holding only its held colour at L 50. This lets the
    // skip count and the unchanged L show that a matching name is never overwritten.
    for (const auto &c : cases) {
        ASSERT_TRUE(library.emptyTable());
        addColour(library, c.held, 50);
        EXPECT_EQ(import(fixture(c.file)).split('\n'), c.summary) << c.file;
        QStringList names;
        for (int row = 0; row < library.recordCount(); ++row)
            names << library.text(row, library.fieldIndex("Name"));
        names.sort();
        EXPECT_EQ(names, c.names) << c.file;
        ASSERT_TRUE(library.locate("Name", c.held));
        EXPECT_EQ(library.field("L").asDouble(), 50) << "an existing colour is not changed";
    }
    // A long cell is named by its start.
    ASSERT_TRUE(library.emptyTable());
    const QString file = path("long.xls");
    // Heading, then one row whose L is a 100-character text.
    ASSERT_EQ(writeXls(file, {{"Colors", SheetColumns, {{"Long", QString(100, 'x'), 0.0, 0.0}}}}),
              "");
    // Rows are counted with the heading as row 1, so the only data row is row 2. The cell text is
    // cut to 39 characters plus an ellipsis (U+2026). `value(1)` is the first line after the
    // summary.
    EXPECT_EQ(import(file).split('\n').value(1),
              "Row 2, L: \"" + QString(39, 'x') + QChar(0x2026) + "\" is not a number.");
    // The only row was refused, so nothing is added.
    EXPECT_EQ(library.recordCount(), 0);

    // The same in German.
    ASSERT_TRUE(library.emptyTable());
    w->PageControl1->setCurrentIndex(0);
    // The language file is copied into the program folder so that `LoadLanguage` finds it there.
    ASSERT_TRUE(QFile::copy(KZR_RESOURCES_DIR "/LANGUAGE/German.txt", path("LANGUAGE/German.txt")));
    ASSERT_TRUE(LoadLanguage("German"));
    const QStringList german = import(fixture("formulas.xls")).split('\n');
    // The summary plus five refused rows and no "more" line, as in English.
    ASSERT_EQ(german.size(), 6);
    EXPECT_EQ(german[0], QString::fromUtf8("5 Farben importiert, 0 übersprungen, weil die "
                                           "Bibliothek schon eine Farbe dieses Namens enthält, "
                                           "5 abgewiesen:"));
    // The second refused row, matching the English "Row 6" line.
    EXPECT_EQ(german[2], "Zeile 6, L enthält den Tabellenfehler #DIV/0!.");
}

TEST_F(ColorDBXlsTest, FilesThatCannotBeReadImportNothing)
{
    Table &library = *w->COLORLIBTAB;
    addColour(library, "Red", 50);
    const QByteArray book = xlsWorkbook({{"Colors", SheetColumns, {{"Cyan", 55.0}}}});
    // `fillRange` fills 5000 / 4 = 1250 words, covering every byte. Seed 3 makes the bytes the
    // same on each run.
    QByteArray random(5000, 0);
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    const struct
    {
        const char *name;
        QByteArray bytes;
        int reason; // MESSAGES entry
    } cases[] = {{"empty.xls", {}, 33},
                 {"text.xls", "Name\tL\nCyan\t55\n", 33},
                 {"random.xls", random, 33},
                 {"truncated.xls", book.left(book.size() - 600), 35}};
    for (const auto &c : cases) {
        QFile out(path(c.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        // `messages(32)` names the file, and the reason follows on the next line.
        EXPECT_EQ(import(path(c.name), false), messages(32).arg(c.name) + "\n" + messages(c.reason))
            << c.name;
        // The one colour added first stays; a failed import adds nothing.
        EXPECT_EQ(library.recordCount(), 1) << c.name;
    }
    // A cancelled dialog does nothing.
    prompts.expectOpenFile(QString());
    w->ImportTablebtn->click();
    EXPECT_EQ(library.recordCount(), 1);
}

TEST_F(ColorDBXlsTest, ExportWritesThePageTableAndImportsBackTheSameColours)
{
    Table &library = *w->COLORLIBTAB;
    addColour(library, "Cyan", 55, "process");
    addColour(library, QString::fromUtf8("Grün ✓"), 51.2);
    addColour(library, "Paper", 95.5, "");
    ASSERT_TRUE(library.setRecNo(1));
    // An edit left in the grid is posted first and goes into the file.
    ASSERT_TRUE(library.edit());
    ASSERT_TRUE(library.field("Descr").setString("edited"));
    const QString file = path("colours.xls");
    prompts.expectSaveFile(file);
    w->Exportbtn->click();
    EXPECT_EQ(library.state(), Table::State::Browse);
    // `setRecNo(1)` chose the second colour, and the export must return to it.
    EXPECT_EQ(library.recNo(), 1) << "the current row is unchanged";
    const QList<QStringList> exported = contents(library);

    // Each xlrd cell is read as [type, value, bold]. Types follow xlrd: 0 empty, 1 text, 2 number,
    // 4 boolean.
    const QJsonObject sheet = xlrd::read(file)["sheets"].toArray()[0].toObject();
    EXPECT_EQ(sheet["name"].toString(), "Colors");
    // One heading row plus three colours.
    ASSERT_EQ(sheet["nrows"].toInt(), 4);
    const QJsonArray rows = sheet["rows"].toArray();
    for (int column = 0; column < library.fieldDefs().size(); ++column) {
        EXPECT_EQ(rows[0][column][1].toString(), library.fieldDefs()[column].name);
        EXPECT_TRUE(rows[0][column][2].toBool()) << "bold heading";
        const bool text = library.fieldDefs()[column].type == FieldType::Text;
        // Text fields become text cells and all other fields numeric cells.
        EXPECT_EQ(rows[1][column][0].toInt(), text ? 1 : 2) << column;
    }
    EXPECT_EQ(rows[2][library.fieldIndex("Descr")][1].toString(), "edited");
    // "Paper" was stored with an empty description, which is written as no cell at all.
    EXPECT_EQ(rows[3][library.fieldIndex("Descr")][0].toInt(), 0) << "an empty text, no cell";
    EXPECT_EQ(rows[1][library.fieldIndex("RGB")][1].toDouble(),
              double(kzr::core::screenColourOfLab(55, -55 / 3., 7.25)));
    // Widths are in 1/256 of a character, so column 0 is at least 7 characters wide.
    EXPECT_GE(sheet["widths"].toObject()["0"].toInt(), 7 * 256) << "the widest name fits";

    ASSERT_TRUE(library.emptyTable());
    // Into the emptied library all three are new: 3 imported, 0 skipped.
    EXPECT_EQ(import(file), messages(31).arg(3).arg(0));
    EXPECT_EQ(contents(library), exported);
}

TEST_F(ColorDBXlsTest, EachPageExportsItsTableUnderItsSheetName)
{
    Table &jobs = *w->JOBTAB;
    ASSERT_TRUE(jobs.append() && jobs.field("JOBID").setString("Job 12 A") &&
                jobs.field("COLOR1").setString("Cyan") && jobs.field("LOCK").setBool(true) &&
                jobs.post());
    Table &customers = *w->CUSTOMERTAB;
    ASSERT_TRUE(customers.append() && customers.field("COMPANY").setString("Sorvi") &&
                customers.field("Info").setString("line one\nline two") && customers.post());
    const struct
    {
        int page;
        const char *sheet;
        Table *table;
        // Pairs of column index and expected value of that cell.
        QList<std::pair<int, QJsonValue>> cells; // of the first data row
    } pages[] = {{0, "Colors", w->COLORLIBTAB, {}},
                 {1, "Jobs", &jobs, {{0, "Job 12 A"}, {2, "Cyan"}, {10, 1}}},
                 {2, "Customers", &customers, {{0, "Sorvi"}, {3, "line one\nline two"}}}};
    for (const auto &p : pages) {
        w->PageControl1->setCurrentIndex(p.page);
        const QString file = path(QString("%1.xls").arg(p.sheet));
        prompts.expectSaveFile(file);
        w->Exportbtn->click();
        const QJsonObject sheet = xlrd::read(file)["sheets"].toArray()[0].toObject();
        EXPECT_EQ(sheet["name"].toString(), p.sheet);
        // One heading row above the table's records.
        EXPECT_EQ(sheet["nrows"].toInt(), p.table->recordCount() + 1);
        EXPECT_EQ(sheet["ncols"].toInt(), p.table->fieldDefs().size()) << p.sheet;
        for (const auto &[column, value] : p.cells)
            EXPECT_EQ(sheet["rows"][1][column][1], value) << p.sheet << " " << column;
    }
    // Type 4 is xlrd's boolean, so the 1 seen above is a boolean cell, not a number.
    EXPECT_EQ(xlrd::read(path("Jobs.xls"))["sheets"][0]["rows"][1][10][0].toInt(), 4)
        << "LOCK is a boolean cell";

    // A file that cannot be written is named with the reason; nothing else changes.
    const QString missing = path("no/such/folder/Jobs.xls");
    prompts.expectSaveFile(missing);
    prompts.expectError();
    w->Exportbtn->click();
    // Only the start is compared because the reason follows the empty-reason text.
    EXPECT_TRUE(prompts.texts().last().startsWith(saveFailedMessage(missing, QString())));
    EXPECT_FALSE(QFile::exists(missing));
    // Without a database there is nothing to write, and the message says so.
    w->KALMIRDB->disconnect();
    const QString closed = path("closed.xls");
    prompts.expectSaveFile(closed);
    prompts.expectError();
    w->Exportbtn->click();
    EXPECT_FALSE(customers.lastError().isEmpty());
    EXPECT_EQ(prompts.texts().last().toStdString(),
              saveFailedMessage(closed, customers.lastError()).toStdString())
        << "the customers page is showing";
    EXPECT_FALSE(QFile::exists(closed));
}

// The type chosen in the dialog (the name's extension) decides the format: each export of the
// library comes back through the import as it was stored.
TEST_F(ColorDBXlsTest, LibraryTravelsAsXlsxCgatsAndCxfAndComesBackAsStored)
{
    Table &library = *w->COLORLIBTAB;
    addColour(library, "Cyan", 55, "process");
    addColour(library, QString::fromUtf8("Grün ✓"), 51.2);
    addColour(library, "Paper white", 95.5, "");
    const QList<QStringList> stored = contents(library);
    for (const char *name : {"colours.xlsx", "colours.cgats", "colours.cxf"}) {
        const QString file = path(name);
        prompts.expectSaveFile(file);
        w->Exportbtn->click();
        // On the library page the filter offers the workbook types and both colour exchange
        // formats.
        EXPECT_EQ(prompts.shown().last().file.filter,
                  "Excel Sheet (*.xls);;Excel Workbook (*.xlsx);;CGATS (*.cgats);;CxF3 (*.cxf)");
        ASSERT_TRUE(library.emptyTable());
        prompts.expectOpenFile(file);
        prompts.expectInformation();
        (QString(name).endsWith(".cxf") ? w->ImportCxF : w->ImportTablebtn)->click();
        // Each round starts empty, so all three come back as new.
        EXPECT_EQ(prompts.texts().last(), messages(31).arg(3).arg(0)) << name;
        EXPECT_EQ(contents(library), stored) << name;
    }
    // The other pages hold no colours: workbooks only.
    w->PageControl1->setCurrentIndex(1);
    // Page 1 is the jobs page.
    prompts.expectSaveFile(path("jobs.xlsx"));
    w->Exportbtn->click();
    EXPECT_EQ(prompts.shown().last().file.filter, "Excel Sheet (*.xls);;Excel Workbook (*.xlsx)");
    EXPECT_EQ(openpyxl::read(path("jobs.xlsx"))[0].toObject()["title"].toString(), "Jobs");
}

TEST_F(ColorDBXlsTest, WorkbooksAndCgatsThatCannotBeReadAreNamedWithTheirReason)
{
    // Like `messages`, but counted from the EXCHANGE index of the language.
    const auto exchange = [](int entry) { return GetLanguageString(IndexOf("EXCHANGE") + entry); };
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"text.xlsx", "Name\tL\nCyan\t55\n", exchange(3)},
        {"nolab.cgats",
         "CGATS.17\nNUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R\nEND_DATA_FORMAT\n"
         "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 255\nEND_DATA\n",
         exchange(2)},
        {"text.cgats", "no colour file at all", exchange(1).arg(QString())},
    };
    for (const auto &c : cases) {
        // `saveFile` returns an error text, asserted empty here.
        ASSERT_TRUE(kzr::core::saveFile(path(c.name), c.bytes).isEmpty());
        const QString text = import(path(c.name), false);
        // `startsWith` is used because further detail may follow the reason.
        EXPECT_TRUE(text.startsWith(messages(32).arg(c.name) + "\n" + c.reason))
            << c.name << ": " << text.toStdString();
        EXPECT_EQ(w->COLORLIBTAB->recordCount(), 0) << c.name;
    }
}
