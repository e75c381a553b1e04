/*
 * Checks legacy spreadsheet workbooks from end to end. writeXls and xlsWorkbook build a workbook
 * inside a compound file; xlrd::read and XlsReader read it back; readColourFile and
 * importColourSheet carry a sheet into a colour table. Several tests unwrap a written workbook
 * with compoundStream, patch bytes of its Workbook stream and wrap it again with compoundFile.
 * This gives variants that no writer makes, such as another active sheet, a damaged record or an
 * encrypted stream. Workbooks made by other programs are read from fixture files in the source
 * tree, and every written file goes to a temporary directory owned by the fixture.
 */
#include "Xlrd.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "reports/ColourFiles.h"
#include "reports/ColourSheet.h"
#include "reports/CompoundFile.h"
#include "reports/XlsReader.h"
#include "reports/XlsWriter.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kzr::reports;

namespace {

// Gives each test a fresh temporary directory and helpers that write into it. The directory and
// everything in it go away with the fixture.
class XlsTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // A refusal by writeXls is reported through a non-fatal check, so the test goes on, and the
    // returned path may name a file that was never written.
    QString write(const QList<XlsSheet> &sheets, const QString &name = "book.xls") const
    {
        const QString file = path(name);
        const QString reason = writeXls(file, sheets);
        EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
        return file;
    }
    // The ASSERTs in this void helper end only the helper on failure, not the calling test, which
    // then goes on with whatever file is left.
    static void writeBytes(const QString &file, const QByteArray &bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    QTemporaryDir dir;
};

// A text of n characters that is no repetition of a shorter one at the record boundaries.
QString longText(int n, QChar extra)
{
    // For n = 10 and '-' this gives 0-1-2-3-4-, which is exactly ten characters, so left(n) cuts
    // nothing.
    QString text;
    for (int i = 0; text.size() < n; ++i)
        text += QString::number(i) + extra;
    return text.left(n);
}

// Workbooks written by other programs (python3-xlwt, LibreOffice), made by make_fixtures.py.
QString fixture(const char *name)
{
    // KZR_SOURCE_DIR must expand to a string literal, because it is joined to the path at compile
    // time.
    return QStringLiteral(KZR_SOURCE_DIR "/tests/reports/xls/") + QLatin1String(name);
}

// A cell comes back as an array of type, value, bold flag, font name and height. A row or column
// past the sheet gives an empty array, because QJsonArray yields an undefined value for an index
// out of range.
QJsonArray cellAt(const QJsonObject &sheet, int row, int column)
{
    return sheet["rows"].toArray()[row].toArray()[column].toArray();
}

} // namespace

TEST_F(XlsTest, XlrdReadsSheetsHeadingTypesDatesAndWidths)
{
    const QDateTime measured(QDate(2024, 5, 7), QTime(23, 59, 30));
    const QString wide = QString::fromUtf8("Grün ✓ Blau");
    // Null QVariants and an invalid QDateTime must come back as empty cells, and a qlonglong must
    // come back as a plain number.
    XlsSheet colors{"Colors",
                    {"Name", "L", "OK", "When", "Day", "Descr"},
                    {{"Cyan", 51.25, true, measured, QDate(2024, 5, 3), wide},
                     {"Magenta", -0.5, false, QVariant(), QVariant(), QVariant()},
                     {"Yellow", qlonglong(1234567), QVariant(), QDateTime(), QVariant(), "x"}}};
    XlsSheet jobs{"Jobs", {"JOBID"}, {{"Job 12 A"}}};
    const QJsonObject book = xlrd::read(write({colors, jobs}));
    const QJsonArray sheets = book["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject first = sheets[0].toObject();
    EXPECT_EQ(first["name"].toString(), "Colors");
    EXPECT_EQ(sheets[1].toObject()["name"].toString(), "Jobs");
    EXPECT_TRUE(first["selected"].toBool()) << "the first sheet is the active one";
    EXPECT_FALSE(sheets[1].toObject()["selected"].toBool());
    EXPECT_EQ(first["nrows"].toInt(), 4);
    EXPECT_EQ(first["ncols"].toInt(), 6);

    for (int column = 0; column < 6; ++column) {
        const QJsonArray heading = cellAt(first, 0, column);
        EXPECT_EQ(heading[0].toInt(), 1) << column;
        EXPECT_EQ(heading[1].toString(), colors.heading[column]);
        EXPECT_TRUE(heading[2].toBool()) << "heading bold " << column;
        EXPECT_EQ(heading[3].toString(), "Arial");
        EXPECT_EQ(heading[4].toInt(), 200) << "10 points";
    }
    // The type codes these cases show are 0 empty, 1 text, 2 number, 3 date and 4 boolean. A date
    // without a time reads as midnight of that day.
    const struct
    {
        int row, column, type;
        QJsonValue value;
    } cells[] = {
        {1, 0, 1, "Cyan"},
        {1, 1, 2, 51.25},
        {1, 2, 4, 1},
        {1, 3, 3, "2024-05-07T23:59:30"},
        {1, 4, 3, "2024-05-03T00:00:00"},
        {1, 5, 1, wide},
        {2, 1, 2, -0.5},
        {2, 2, 4, 0},
        {2, 3, 0, ""},
        {2, 5, 0, ""},
        {3, 1, 2, 1234567.0},
        {3, 3, 0, ""},
        {3, 5, 1, "x"},
    };
    for (const auto &c : cells) {
        const QJsonArray cell = cellAt(first, c.row, c.column);
        EXPECT_EQ(cell[0].toInt(), c.type) << c.row << "," << c.column;
        // Empty cells carry no value worth comparing, so only their type is checked.
        if (c.type == 0)
            continue;
        EXPECT_EQ(cell[1], c.value) << c.row << "," << c.column;
        EXPECT_FALSE(cell[2].toBool()) << "data plain " << c.row << "," << c.column;
    }
    // Widths in 1/256 of a character: the longest value (the heading counts one wider, being
    // bold) and two characters of margin.
    const QJsonObject widths = first["widths"].toObject();
    // Example for column 0: Magenta has 7 characters, against 4 + 1 for the bold heading Name, so
    // the width is (7 + 2) * 256 = 2304.
    const struct
    {
        int column, characters;
    } expected[] = {{0, 7}, {1, 7}, {2, 5}, {3, 19}, {4, 10}, {5, 11}};
    for (const auto &e : expected)
        EXPECT_EQ(widths[QString::number(e.column)].toInt(), (e.characters + 2) * 256) << e.column;
}

TEST_F(XlsTest, LongAndManyTextsRunOnInContinueRecords)
{
    // Long texts of one- and two-byte characters, and enough short ones that texts start at
    // many places of the records.
    QList<QVariantList> rows;
    // The texts are 20,000 one-byte characters, 9,000 characters of U+263A that take two bytes
    // each, and one text ten characters past XlsMaxText.
    const QStringList longOnes{longText(20000, u'-'), longText(9000, QChar(0x263A)),
                               longText(XlsMaxText + 10, u'.')};
    for (const QString &text : longOnes)
        rows << QVariantList{text};
    // Every third short text carries a check mark outside Latin-1, so one-byte and two-byte texts
    // alternate and their starting offsets within the records keep shifting.
    for (int i = 0; i < 3000; ++i)
        rows << QVariantList{
            (i % 3 ? QStringLiteral("colour %1") : QStringLiteral("Farbe ✓ %1")).arg(i)};
    const QString file = write({{"Texts", {"Text"}, rows}});
    const QJsonObject sheet = xlrd::read(file, 5000)["sheets"].toArray()[0].toObject();
    ASSERT_EQ(sheet["nrows"].toInt(), rows.size() + 1);
    for (int row = 0; row < rows.size(); ++row) {
        // The expectation is the input cut to XlsMaxText, so only texts longer than that limit
        // differ from what was written.
        const QString text = rows[row][0].toString().left(XlsMaxText);
        ASSERT_EQ(cellAt(sheet, row + 1, 0)[1].toString(), text) << "row " << row;
    }
    // Our own reader reads the same, texts running on over several records included.
    XlsReader reader;
    ASSERT_TRUE(reader.open(file)) << reader.reason().toStdString();
    ASSERT_EQ(reader.rowCount(), rows.size() + 1);
    // XlsReader keeps the heading at row 0, as xlrd does, hence row + 1 for each data row.
    for (int row = 0; row < rows.size(); ++row)
        ASSERT_EQ(reader.cell(row + 1, 0).text, rows[row][0].toString().left(XlsMaxText))
            << "row " << row;
}

TEST_F(XlsTest, LargeStreamKeepsItsBytesThroughTheCompoundFile)
{
    // Past 109 allocation-table sectors, their list goes on in further sectors.
    QByteArray stream(9 * 1024 * 1024 + 77, 0);
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(42);
    // Only stream.size() / 4 whole 32-bit words are filled. Nine MiB plus 77 is not a multiple of
    // four, so the last byte stays zero, and because the size is odd the stream cannot end on a
    // sector boundary.
    random.fillRange(reinterpret_cast<quint32 *>(stream.data()), stream.size() / 4);
    const QString file = path("large.bin");
    writeBytes(file, compoundFile("Workbook", stream));
    // Only the first stream.size() bytes are compared, so any bytes the external reader returns
    // beyond the stream's length do not fail the check.
    EXPECT_EQ(xlrd::compoundStream(file, "Workbook").left(stream.size()), stream);
    // Asking for WORKBOOK finds the stream named Workbook, so stream names match regardless of
    // case.
    EXPECT_EQ(compoundStream(compoundFile("Workbook", stream), "WORKBOOK"), stream);
    EXPECT_EQ(compoundStream(compoundFile("Workbook", "short"), "Workbook")->left(5), "short");
    // A name with no matching stream gives an empty optional rather than some other stream.
    EXPECT_FALSE(compoundStream(compoundFile("Workbook", stream), "Book"));
}

TEST_F(XlsTest, ReaderTakesTheActiveSheet)
{
    const QList<XlsSheet> sheets{{"First", {"Name"}, {{"one"}}},
                                 {"Second", {"Name"}, {{"two"}, {42.5}}}};
    XlsReader reader;
    ASSERT_TRUE(reader.open(write(sheets)));
    // With the workbook as written, the reader opens the first sheet.
    EXPECT_EQ(reader.sheetName(), "First");

    // The same workbook with its second sheet active (WINDOW1's current tab).
    QByteArray stream = *compoundStream(xlsWorkbook(sheets), "Workbook");
    // The stream is unwrapped from the compound file that xlsWorkbook returns. indexOf gives -1
    // when the record is missing, and requiring more than 0 also rules out a match at the stream's
    // very start.
    const qsizetype window1 = stream.indexOf(QByteArray("\x3D\x00\x12\x00", 4));
    ASSERT_GT(window1, 0);
    // Setting this byte to 1 makes the second sheet, counted from zero, the current tab.
    stream[window1 + 4 + 10] = 1;
    const QString file = path("second.xls");
    writeBytes(file, compoundFile("Workbook", stream));
    ASSERT_TRUE(reader.open(file)) << reader.reason().toStdString();
    EXPECT_EQ(reader.sheetName(), "Second");
    // Three rows: the heading and the two data rows.
    EXPECT_EQ(reader.rowCount(), 3) << "a count, not the last index";
    EXPECT_EQ(reader.columnCount(), 1);
    EXPECT_EQ(reader.cell(1, 0), (XlsCell{XlsCell::Kind::Text, 0, "two"}));
    EXPECT_EQ(reader.cell(2, 0), (XlsCell{XlsCell::Kind::Number, 42.5, {}}));
    // A row past the last one, a column past the last one and a negative row all read as Empty
    // instead of failing.
    for (const auto &[row, column] : {std::pair{3, 0}, {0, 1}, {-1, 0}})
        EXPECT_EQ(reader.cell(row, column).kind, XlsCell::Kind::Empty) << row << "," << column;
}

TEST_F(XlsTest, FilesThatAreNoWorkbookAreRefusedWithTheirReason)
{
    // book is a whole compound file, and each variant below changes one thing about it or about
    // its Workbook stream.
    const QByteArray book = xlsWorkbook({{"Colors", {"Name"}, {{"Cyan"}}}});
    QByteArray random(6000, 0);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    // Renaming the directory entry's UTF-16 name from Workbook to Xorkbook leaves a valid
    // container with no workbook stream. A change of case alone would not do this, because stream
    // names match regardless of case.
    QByteArray noStream = book;
    noStream.replace(QByteArray("W\0o\0r\0k\0b\0o\0o\0k", 15),
                     QByteArray("X\0o\0r\0k\0b\0o\0o\0k", 15));
    // Encrypted: a FILEPASS record after the BOF.
    QByteArray stream = *compoundStream(book, "Workbook");
    stream.insert(20, QByteArray("\x2F\x00\x06\x00\x00\x00\x12\x34\x56\x78", 10));
    // Wrapping the patched stream again keeps the container valid, so the refusal has to come from
    // the record inside it.
    const QByteArray encrypted = compoundFile("Workbook", stream);
    // A sheet that starts inside another, and a text longer than its record.
    stream = *compoundStream(book, "Workbook");
    const QByteArray sheetBof("\x09\x08\x10\x00\x00\x06\x10\x00", 8);
    QByteArray nested = stream;
    const qsizetype sheet = nested.indexOf(sheetBof);
    // The first 20 bytes at the sheet's BOF are copied in right after themselves, so a second
    // sheet begins before the first has ended.
    nested.insert(sheet + 20, nested.mid(sheet, 20));
    // Cells that the sheet's dimensions do not hold.
    const QByteArray dimensionsHeader("\x00\x02\x0E\x00", 4);
    // Each later variant patches its own copy of the unchanged stream, so it carries only its own
    // change.
    const qsizetype dimensions = stream.indexOf(dimensionsHeader);
    QByteArray twice = stream;
    // The 18 bytes starting at the dimensions record are repeated directly after it.
    twice.insert(dimensions + 18, stream.mid(dimensions, 18));
    QByteArray outside = stream;
    outside[dimensions + 4 + 4] = 1; // one row: the heading only
    QByteArray again = stream;       // the heading's cell written twice
    const qsizetype heading = stream.indexOf(QByteArray("\xFD\x00\x0A\x00", 4));
    // The 14 bytes at the record found are inserted in front of it, so the same cell appears twice
    // in a row.
    again.insert(heading, stream.mid(heading, 14));
    QByteArray misplaced = stream; // the sheet said to begin a byte later
    misplaced[stream.indexOf(QByteArray("\x85\x00\x0E\x00", 4)) + 4] += 1;
    QByteArray overlong = stream;
    overlong.replace(QByteArray("\x04\x00\x00Name", 7), QByteArray("\xFF\x7F\x00Name", 7));
    // Files with no compound container or no Workbook stream are NotWorkbook. A container that
    // breaks off, or records that contradict each other, are Damaged. The encrypted stream is
    // Protected.
    const struct
    {
        const char *name;
        QByteArray bytes;
        XlsReader::Failure failure;
    } cases[] = {
        {"empty.xls", {}, XlsReader::Failure::NotWorkbook},
        {"text.xls", "Name\tL\na\t1\n", XlsReader::Failure::NotWorkbook},
        {"random.xls", random, XlsReader::Failure::NotWorkbook},
        {"truncated.xls", book.left(book.size() / 2), XlsReader::Failure::Damaged},
        {"nostream.xls", noStream, XlsReader::Failure::NotWorkbook},
        {"encrypted.xls", encrypted, XlsReader::Failure::Protected},
        {"nested.xls", compoundFile("Workbook", nested), XlsReader::Failure::Damaged},
        {"overlong.xls", compoundFile("Workbook", overlong), XlsReader::Failure::Damaged},
        {"misplaced.xls", compoundFile("Workbook", misplaced), XlsReader::Failure::Damaged},
    };
    for (const auto &c : cases) {
        writeBytes(path(c.name), c.bytes);
        XlsReader reader;
        EXPECT_FALSE(reader.open(path(c.name))) << c.name;
        EXPECT_EQ(reader.failure(), c.failure) << c.name << " " << reader.reason().toStdString();
        // A failed open leaves no cells behind, so a reader that refused a file reads as empty.
        EXPECT_EQ(reader.cell(0, 0).kind, XlsCell::Kind::Empty);
    }
    // What other readers forgive is read: cells outside the sheet's stated dimensions, the
    // dimensions given twice, a cell written twice (the last one counts).
    for (const auto &[name, bytes] :
         {std::pair{"twice.xls", twice}, {"again.xls", again}, {"outside.xls", outside}}) {
        XlsReader reader;
        // read takes the bytes directly, so these cases need no file on disk.
        ASSERT_TRUE(reader.read(compoundFile("Workbook", bytes))) << name;
        EXPECT_EQ(reader.cell(0, 0).text, "Name") << name;
        EXPECT_EQ(reader.cell(1, 0).text, "Cyan") << name;
    }
    XlsReader missing;
    EXPECT_FALSE(missing.open(path("missing.xls")));
    // A file that cannot be opened at all is Unreadable, which keeps it apart from files that open
    // but hold no workbook.
    EXPECT_EQ(missing.failure(), XlsReader::Failure::Unreadable);
    EXPECT_FALSE(missing.reason().isEmpty());
}

TEST_F(XlsTest, WriterRefusesWhatASheetCannotHold)
{
    // Each entry is a whole workbook: no sheets, a sheet with an empty name, a 32-character name,
    // XlsMaxRows data rows that make XlsMaxRows + 1 rows with the heading, and one column more
    // than XlsMaxColumns.
    const QList<QList<XlsSheet>> refused{
        {},
        {{"", {"A"}, {}}},
        {{QString(32, 'x'), {"A"}, {}}},
        {{"Big", {"A"}, QList<QVariantList>(XlsMaxRows, {1})}},
        {{"Wide", QStringList(XlsMaxColumns + 1, "A"), {}}},
    };
    for (const auto &sheets : refused) {
        EXPECT_FALSE(writeXls(path("refused.xls"), sheets).isEmpty());
        // The same path serves every case, and a refused workbook must leave no file there, so no
        // half-written file remains.
        EXPECT_FALSE(QFile::exists(path("refused.xls")));
    }
    // A folder that does not exist also gives a reason instead of writing.
    const QString reason = writeXls(path("missing/folder/book.xls"), {{"A", {"A"}, {}}});
    EXPECT_FALSE(reason.isEmpty());
}

TEST_F(XlsTest, CellsOfOtherWritersReadAsTheSpreadsheetShowsThem)
{
    using Kind = XlsCell::Kind;
    const QString pattern = QString("ab").repeated(10000);
    XlsReader check;
    ASSERT_TRUE(check.open(fixture("values.xls"))) << check.reason().toStdString();
    // Row 12, column 10, as the spreadsheet numbers them, holds a 20,000-character shared text
    // built the same way as longText with '-'.
    const QString longText = check.cell(11, 10).text;
    ASSERT_EQ(longText.size(), 20000) << "a shared text over several records";
    EXPECT_TRUE(longText.startsWith("0-1-2-3-") && longText.endsWith("-"));
    // A case given as {} expects a default XlsCell, meaning a cell with nothing in it. A boolean
    // cell reads as the text TRUE, and a number in a date format reads as ISO date text.
    const struct
    {
        const char *file;
        int row; // as the spreadsheet numbers it
        int column;
        XlsCell cell;
    } cases[] = {
        {"values.xls", 1, 0, {Kind::Text, 0, "Name"}},
        {"values.xls", 2, 1, {Kind::Number, 55, {}}},
        {"values.xls", 2, 6, {Kind::Number, 0.1, {}}},
        {"values.xls", 3, 1, {Kind::Text, 0, "abc"}},
        {"values.xls", 4, 1, {}},
        {"values.xls", 5, 1, {Kind::Number, 1e6, {}}},
        {"values.xls", 6, 2, {Kind::Number, -999, {}}},
        {"values.xls", 7, 1, {Kind::Text, 0, "TRUE"}}, // a boolean cell
        {"values.xls", 8, 3, {Kind::Text, 0, " -4.5 "}},
        {"values.xls", 8, 10, {Kind::Number, 42, {}}},
        {"values.xls", 11, 1, {Kind::Error, 0, "#DIV/0!"}},
        {"values.xls", 13, 10, {Kind::Text, 0, "2024-05-03"}}, // a number in a date format
        {"values.xls", 15, 0, {}},
        {"formulas.xls", 2, 1, {Kind::Number, 50, {}}},      // =20+30
        {"formulas.xls", 3, 0, {Kind::Text, 0, "Formula"}},  // ="Form"&"ula"
        {"formulas.xls", 4, 0, {Kind::Number, 2, {}}},       // =1+1
        {"formulas.xls", 5, 1, {Kind::Text, 0, "TRUE"}},     // =1=1
        {"formulas.xls", 6, 1, {Kind::Error, 0, "#DIV/0!"}}, // =1/0
        {"formulas.xls", 7, 1, {Kind::Text, 0, "abc"}},      // ="abc"
        {"formulas.xls", 8, 1, {Kind::Text, 0, "12,5"}},     // ="12,5"
        {"formulas.xls", 9, 0, {Kind::Error, 0, "#N/A"}},    // =NA()
        {"formulas.xls", 11, 10, {Kind::Text, 0, pattern}},  // a text over several records
        {"formulas.xls", 12, 0, {}},                         // =""
        {"formulas.xls", 13, 0, {Kind::Text, 0, "After"}},
    };
    for (const auto &c : cases) {
        XlsReader reader;
        ASSERT_TRUE(reader.open(fixture(c.file))) << c.file;
        EXPECT_EQ(reader.sheetName(), "Colors");
        // Fixture rows are numbered from 1, as the spreadsheet shows them, while the reader counts
        // from 0.
        const XlsCell cell = reader.cell(c.row - 1, c.column);
        EXPECT_EQ(cell.kind, c.cell.kind) << c.file << " " << c.row << "," << c.column;
        EXPECT_EQ(cell.text, c.cell.text) << c.file << " " << c.row << "," << c.column;
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so a value such as 0.1 is
        // compared by closeness, not bit for bit.
        EXPECT_DOUBLE_EQ(cell.number, c.cell.number) << c.file << " " << c.row << "," << c.column;
    }
}

TEST_F(XlsTest, DatesOfOurWriterReadAsIsoText)
{
    XlsReader reader;
    ASSERT_TRUE(reader.open(
        write({{"Dates",
                {"Day", "When"},
                {{QDate(2024, 5, 3), QDateTime(QDate(2024, 5, 7), QTime(23, 59, 30))}}}})));
    EXPECT_EQ(reader.cell(1, 0).text, "2024-05-03");
    // Date-times read back with a space between the date and the time, unlike the T in xlrd's
    // JSON, and a date alone carries no time.
    EXPECT_EQ(reader.cell(1, 1).text, "2024-05-07 23:59:30");
}

namespace {

// A fresh colour database file with its colour table open.
class SheetImportTest : public XlsTest
{
protected:
    // A failing step stops the test, so every test that runs starts from a new, empty colour table
    // in the temporary directory.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(kzr::data::createColorDatabase(path("colours.abs"), &error))
            << error.toStdString();
        database.setFileName(path("colours.abs"));
        ASSERT_TRUE(database.connect());
        colours.setTableName(kzr::data::TableName::ColorLib);
        ASSERT_TRUE(colours.open()) << colours.lastError().toStdString();
    }

    // database is declared before colours, so it is built first and destroyed last, outliving the
    // table that holds its address.
    kzr::data::Database database{"SHEETTEST", true};
    kzr::data::Table colours{&database};
};

// Builds the text a number shows as in the default locale, with no group separators and up to 15
// significant digits, so the expected refusal texts follow that locale. For example, 1e6 comes out
// as 1000000.
QString shown(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

} // namespace

TEST_F(SheetImportTest, ValidRowsGoInAndTheOthersAreNamedWithColumnAndReason)
{
    using Reason = SheetRefusal::Reason;
    using kzr::data::ValueField;
    const struct
    {
        QStringList files;
        // refused counts every row that was turned down, while result.refusals must hold exactly
        // the entries in first. For the values files that is 5 entries against 8 refused rows.
        int copied, skipped, refused;
        // Refusal rows use the spreadsheet's numbering and name the column by its heading. Error
        // refusals carry no field.
        QList<SheetRefusal> first;
        QList<std::pair<QString, double>> imported; // name and L
    } cases[] = {
        {{"values.xls", "values.xlsx"},
         4,
         1,
         8,
         {{3, "L", Reason::NotNumber, "abc", ValueField::L},
          {4, "L", Reason::Empty, "", ValueField::L},
          {5, "L", Reason::OutOfRange, shown(1e6), ValueField::L},
          {6, "a", Reason::OutOfRange, shown(-999), ValueField::a},
          {7, "L", Reason::NotNumber, "TRUE", ValueField::L}},
         {{"Cyan", 55}, {"Comma", 51.2}, {"Long", 60}, {"Dated", 70}}},
        {{"formulas.xls"},
         5,
         0,
         5,
         {{5, "L", Reason::NotNumber, "TRUE", ValueField::L},
          {6, "L", Reason::Error, "#DIV/0!", std::nullopt},
          {7, "L", Reason::NotNumber, "abc", ValueField::L},
          {9, "Name", Reason::Error, "#N/A", std::nullopt},
          {10, "L", Reason::OutOfRange, shown(1e6), ValueField::L}},
         {{"Sum", 50}, {"Formula", 40}, {"2", 30}, {"Text number", 12.5}, {"Long", 60}}},
        // LibreOffice saves the boolean result of =1=1 as the number 1 in an .xlsx workbook.
        {{"formulas.xlsx"},
         6,
         0,
         4,
         {{6, "L", Reason::Error, "#DIV/0!", std::nullopt},
          {7, "L", Reason::NotNumber, "abc", ValueField::L},
          {9, "Name", Reason::Error, "#N/A", std::nullopt},
          {10, "L", Reason::OutOfRange, shown(1e6), ValueField::L}},
         {{"Sum", 50},
          {"Formula", 40},
          {"2", 30},
          {"Boolean L", 1},
          {"Text number", 12.5},
          {"Long", 60}}},
    };
    // The same sheets as Excel 97-2003 and as Office Open XML workbooks give the same import.
    for (const auto &c : cases) {
        // Each file of a case is imported into a freshly emptied table, so the .xls and .xlsx
        // versions are held to the same counts and refusals.
        for (const QString &name : c.files) {
            const std::string file = name.toStdString();
            // The previous file's rows are still in the table, so it is emptied first and the test
            // stops if that fails.
            ASSERT_TRUE(colours.emptyTable());
            const ColourFile read = readColourFile(fixture(file.c_str()));
            ASSERT_TRUE(read.ok()) << file << " " << read.reason.toStdString();
            // read.sheet is dereferenced only after read.ok() has been asserted.
            const SheetImport result = importColourSheet(*read.sheet, colours);
            ASSERT_TRUE(result.written.ok()) << result.written.error.toStdString();
            EXPECT_EQ(result.written.copied, c.copied) << file;
            EXPECT_EQ(result.written.skipped, c.skipped) << file;
            EXPECT_EQ(result.refused, c.refused) << file;
            ASSERT_EQ(result.refusals.size(), c.first.size()) << file;
            for (qsizetype i = 0; i < c.first.size(); ++i) {
                const SheetRefusal &got = result.refusals[i], &want = c.first[i];
                EXPECT_EQ(got.row, want.row) << file << " " << i;
                EXPECT_EQ(got.column, want.column) << file << " " << i;
                EXPECT_EQ(got.reason, want.reason) << file << " " << i;
                EXPECT_EQ(got.text, want.text) << file << " " << i;
                EXPECT_EQ(got.field, want.field) << file << " " << i;
            }
            // The record count must equal the length of the named list, so no row beyond those
            // listed may have gone in.
            ASSERT_EQ(colours.recordCount(), c.imported.size()) << file;
            for (const auto &[name, L] : c.imported) {
                // field reads from the record that locate found.
                ASSERT_TRUE(colours.locate("Name", name)) << file << " " << name.toStdString();
                EXPECT_DOUBLE_EQ(colours.field("L").asDouble(), L) << name.toStdString();
            }
        }
    }
    // The rest of the values in their fields: a text in the user's notation, a number as a
    // description, a date as the sheet shows it, a long text as the field holds it.
    ASSERT_TRUE(colours.emptyTable());
    // The second part checks other fields, using values.xls only.
    XlsReader reader;
    ASSERT_TRUE(reader.open(fixture("values.xls")));
    // The returned result is not needed here; the table's contents are checked instead.
    importColourSheet(reader, colours);
    // Comma's b comes from the text " -4.5 ", spaces and all, and its Descr from the number 42.
    // Long's Descr is the 20,000-character text cut to 255 characters.
    const struct
    {
        const char *name, *field;
        QVariant value;
    } fields[] = {{"Comma", "a", 3.0},
                  {"Comma", "b", -4.5},
                  {"Comma", "dE", 0.0},
                  {"Comma", "Descr", "42"},
                  {"Cyan", "D-Tol", 0.04},
                  {"Cyan", "Descr", "process"},
                  {"Dated", "Descr", "2024-05-03"},
                  {"Long", "Descr", reader.cell(11, 10).text.left(255)}};
    for (const auto &f : fields) {
        ASSERT_TRUE(colours.locate("Name", f.name));
        // Doubles are compared with a tolerance; every other value is compared as the field's
        // string.
        if (f.value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(colours.field(f.field).asDouble(), f.value.toDouble())
                << f.name << " " << f.field;
        else
            EXPECT_EQ(colours.field(f.field).asString(), f.value.toString())
                << f.name << " " << f.field;
    }
}

TEST_F(SheetImportTest, ALibraryThatRefusesOneRowKeepsNone)
{
    // A colour table with a required field that the import leaves empty.
    kzr::data::Table strict{&database};
    // The table takes the colour library's fields plus a required Extra text field of length 10
    // that the sheet never fills, so writing a row fails.
    strict.setTableName("STRICT");
    QList<kzr::data::FieldDef> fields = kzr::data::colorLibFields();
    fields.append({"Extra", kzr::data::FieldType::Text, 10, true});
    ASSERT_TRUE(strict.create(fields));
    ASSERT_TRUE(strict.open());
    XlsReader reader;
    ASSERT_TRUE(reader.open(fixture("formulas.xls")));
    const SheetImport result = importColourSheet(reader, strict);
    EXPECT_FALSE(result.written.ok());
    EXPECT_EQ(result.written.copied, 0) << "nothing reported as written";
    EXPECT_EQ(result.written.skipped, 0);
    EXPECT_EQ(strict.recordCount(), 0);
    // refresh reads the table again, so a count of zero afterwards shows that the failed import
    // left no rows in the stored table either.
    ASSERT_TRUE(strict.refresh());
    EXPECT_EQ(strict.recordCount(), 0) << "nothing half-imported";
}
