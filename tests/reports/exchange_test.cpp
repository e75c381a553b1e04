/*
 * Checks that a colour library and a measurement log keep their values through xlsx, CGATS and
 * CxF, read back two ways. The program's own readers import each written file into a second, empty
 * database, and the stored fields are compared with the source. Outside readers, namely openpyxl
 * and short Python scripts using only the standard library, print JSON that is checked against the
 * source values. The ExchangeTest fixture builds both colour databases in a temporary folder and
 * fills only the source table from Colours. Other tests give readCgats and XlsxReader texts and
 * broken files directly and check what is taken and which Failure is reported.
 */
#include "Openpyxl.h"
#include "core/SaveFile.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "reports/Cgats.h"
#include "reports/ColourFiles.h"
#include "reports/ColourSheet.h"
#include "reports/CompoundFile.h"
#include "reports/CxfReader.h"
#include "reports/LogWorkbook.h"
#include "reports/XlsxReader.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kzr::reports;
using kzr::data::Table;

namespace {

// Runs a script with the system's python (its standard library reads CGATS and XML without any
// code of ours) and takes the JSON it prints.
QJsonValue python(const char *script, const QString &path)
{
    // The script is passed with -c and the file path becomes sys.argv[1].
    QProcess process;
    process.start("/usr/bin/python3", {"-c", script, path});
    // Failures are only recorded here; output that is not JSON gives an empty object, so the
    // caller's own checks fail next.
    EXPECT_TRUE(process.waitForFinished(120000)) << "python3 did not finish";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonDocument json = QJsonDocument::fromJson(process.readAllStandardOutput());
    // Returns the array or object the script printed, whichever is at the top.
    return json.isArray() ? QJsonValue(json.array()) : QJsonValue(json.object());
}

// A CGATS text read by a few lines of its own: the field names, then each set as texts (quoted
// texts without their quotes).
const char *const CgatsPython = R"(
import sys, json, shlex
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
fields = lines[lines.index("BEGIN_DATA_FORMAT") + 1].split()
begin, end = lines.index("BEGIN_DATA"), lines.index("END_DATA")
print(json.dumps({"first": lines[0], "fields": fields,
                  "sets": [shlex.split(l) for l in lines[begin + 1:end]]}))
)";

// The objects of a CxF3 file: Name, Id, L, A, B and the tags.
const char *const CxfPython = R"(
import sys, json, xml.etree.ElementTree as ET
ns = {"cc": "http://colorexchangeformat.com/CxF3-core"}
root = ET.parse(sys.argv[1]).getroot()
out = []
for o in root.iterfind(".//cc:Object", ns):
    lab = o.find(".//cc:ColorCIELab", ns)
    out.append({"name": o.get("Name"), "id": o.get("Id"),
                "lab": [float(lab.find("cc:" + a, ns).text) for a in "LAB"],
                "tags": {t.get("Name"): t.get("Value") for t in o.iterfind(".//cc:Tag", ns)}})
print(json.dumps({"root": root.tag, "objects": out}))
)";

// One library colour as SetUp stores it.
struct Colour
{
    QString name;
    // values[k] belongs to field ValueFields[k].
    std::array<double, 9> values; // L, a, b, dE, C, M, Y, K, D-Tol
    QString descr;
};

// The library's value fields in the order of Colour::values; SetUp writes values[k] into
// ValueFields[k].
const QStringList ValueFields{"L", "a", "b", "dE", "C", "M", "Y", "K", "D-Tol"};

// Names with a blank, quotes, a comment sign and letters beyond ASCII; values with many digits.
const QList<Colour> Colours{
    {"Reflex Blue", {23.61, 21.255, -61.5, 2, 1.62, 0.81, 0.02, 0.1, 0.05}, "process, 2024"},
    {"Grün#2", {55.5, -60.125, 30, 1.5, 1.1, 0.2, 0.9, 0.05, 0.04}, ""},
    {"Rot 'hell'", {48.037, 68.2, 47.75, 3, 0.05, 1.45, 1.3, 0, 0.1}, "Pantone 485"},
};

// source holds the written library (colours) and target receives the imports (copies); both live
// in dir.
class ExchangeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each database is created, connected and has its ColorLib table opened; any failed ASSERT
        // ends SetUp, and gtest then skips the test body.
        for (const auto &[database, table, file] : {std::tuple{&source, &colours, "source.abs"},
                                                    std::tuple{&target, &copies, "target.abs"}}) {
            QString error;
            ASSERT_TRUE(kzr::data::createColorDatabase(path(file), &error)) << error.toStdString();
            database->setFileName(path(file));
            ASSERT_TRUE(database->connect());
            table->setTableName(kzr::data::TableName::ColorLib);
            ASSERT_TRUE(table->open()) << table->lastError().toStdString();
        }
        // Only the source table is filled; copies starts empty.
        for (const Colour &c : Colours) {
            ASSERT_TRUE(colours.append());
            colours.field("Name").setString(c.name);
            for (qsizetype k = 0; k < ValueFields.size(); ++k)
                colours.field(ValueFields[k]).setDouble(c.values[std::size_t(k)]);
            colours.field("Descr").setString(c.descr);
            // Every colour gets the same RGB; the round-trip test skips RGB because the import
            // derives it from L*a*b*.
            colours.field("RGB").setValue(0x123456);
            // A record is append(), then its fields, then post(), which stores it.
            ASSERT_TRUE(colours.post()) << colours.lastError().toStdString();
        }
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Declared first, so it is destroyed last, after the tables and databases that use files
    // inside it.
    QTemporaryDir dir;
    // Distinct names keep the two databases apart.
    kzr::data::Database source{"EXCHANGESOURCE", true}, target{"EXCHANGETARGET", true};
    Table colours{&source}, copies{&target};
};

} // namespace

TEST_F(ExchangeTest, LibraryTravelsThroughEachFormatAndComesBackAsStored)
{
    for (const char *file : {"colours.xlsx", "colours.cgats", "colours.cxf"}) {
        // Each format must start from an empty target, or the counts below would include the
        // previous format's copies.
        ASSERT_TRUE(copies.emptyTable());
        const QString written = path(file);
        const QString reason = writeColourTable(written, colours, "Colors");
        ASSERT_TRUE(reason.isEmpty()) << file << ": " << reason.toStdString();
        SheetImport imported;
        // CxF goes through readCxfFile and a Lab sheet; xlsx and CGATS go through readColourFile.
        if (colourFormatOf(written) == ColourFormat::Cxf) {
            // The program's own CxF import.
            const CxfReadResult read = readCxfFile(written);
            ASSERT_TRUE(read.ok()) << read.detail.toStdString();
            // The written file holds only L*a*b*, so there must be no spectral colours.
            EXPECT_TRUE(read.content.colours.isEmpty()) << "no spectra";
            imported = importColourSheet(labColourSheet(read.content.labColours), copies);
        } else {
            const ColourFile read = readColourFile(written);
            ASSERT_TRUE(read.ok()) << file << ": " << read.reason.toStdString();
            imported = importColourSheet(*read.sheet, copies);
        }
        ASSERT_TRUE(imported.written.ok()) << imported.written.error.toStdString();
        // All three colours must come through: none refused, three copied.
        EXPECT_EQ(imported.refused, 0) << file;
        EXPECT_EQ(imported.written.copied, Colours.size()) << file;
        ASSERT_EQ(copies.recordCount(), colours.recordCount()) << file;
        // Every field as the library stored it; RGB is made again from L*a*b* on the way in.
        const QStringList fields = colours.fieldNames();
        // Compared by row and column index, so row order and field order must survive the trip
        // too.
        for (int row = 0; row < colours.recordCount(); ++row) {
            for (qsizetype column = 0; column < fields.size(); ++column) {
                if (fields[column] != "RGB") {
                    EXPECT_EQ(copies.value(row, int(column)), colours.value(row, int(column)))
                        << file << " row " << row << " " << fields[column].toStdString();
                }
            }
        }
    }
}

TEST_F(ExchangeTest, LibraryFilesReadByOtherReaders)
{
    const QString xlsx = path("colours.xlsx"), cgats = path("colours.cgats"),
                  cxf = path("colours.cxf");
    // All three files come from the same source table.
    for (const QString &file : {xlsx, cgats, cxf})
        ASSERT_TRUE(writeColourTable(file, colours, "Colors").isEmpty());

    // Each cell comes back as an array: value at 0, a date flag at 1, bold at 2.
    const QJsonArray sheets = openpyxl::read(xlsx);
    ASSERT_EQ(sheets.size(), 1);
    const QJsonObject sheet = sheets[0].toObject();
    EXPECT_EQ(sheet["title"].toString(), "Colors");
    const QJsonArray rows = sheet["rows"].toArray();
    // The heading row plus one row per colour.
    ASSERT_EQ(rows.size(), Colours.size() + 1);
    const QStringList heading = colours.fieldNames();
    for (qsizetype column = 0; column < heading.size(); ++column) {
        const QJsonArray cell = rows[0].toArray()[column].toArray();
        EXPECT_EQ(cell[0].toString(), heading[column]);
        EXPECT_TRUE(cell[2].toBool()) << "heading bold";
    }
    for (qsizetype i = 0; i < Colours.size(); ++i) {
        const QJsonArray row = rows[i + 1].toArray();
        EXPECT_EQ(row[0].toArray()[0].toString(), Colours[i].name);
        EXPECT_FALSE(row[0].toArray()[2].toBool()) << "values plain";
        // Columns 1 to 9 hold the values in ValueFields order, after the name in column 0.
        for (qsizetype k = 0; k < ValueFields.size(); ++k)
            EXPECT_DOUBLE_EQ(row[k + 1].toArray()[0].toDouble(), Colours[i].values[std::size_t(k)]);
    }

    const QJsonObject text = python(CgatsPython, cgats).toObject();
    // The first line names the CGATS.17 standard.
    EXPECT_EQ(text["first"].toString(), "CGATS.17");
    const QStringList fields{"SAMPLE_ID", "SAMPLE_NAME",  "LAB_L",       "LAB_A",
                             "LAB_B",     "DE_TOLERANCE", "D_RED",       "D_GREEN",
                             "D_BLUE",    "D_VIS",        "D_TOLERANCE", "DESCRIPTION"};
    // C, M, Y and K are written as D_RED, D_GREEN, D_BLUE and D_VIS.
    EXPECT_EQ(text["fields"].toVariant().toStringList(), fields);
    const QJsonArray sets = text["sets"].toArray();
    ASSERT_EQ(sets.size(), Colours.size());
    for (qsizetype i = 0; i < Colours.size(); ++i) {
        const QStringList set = sets[i].toVariant().toStringList();
        ASSERT_EQ(set.size(), fields.size());
        // SAMPLE_ID is the 1-based row number.
        EXPECT_EQ(set[0], QString::number(i + 1));
        // shlex keeps quoted names whole, so "Reflex Blue" and "Rot 'hell'" must be quoted in the
        // file to come back as one field.
        EXPECT_EQ(set[1], Colours[i].name);
        // L, a, b, dE, C, M, Y, K, D-Tol in the CGATS fields' order.
        for (const auto &[at, k] :
             {std::pair{2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 6}, {9, 7}, {10, 8}})
            EXPECT_DOUBLE_EQ(set[at].toDouble(), Colours[i].values[std::size_t(k)]) << at;
        // An empty description is written as a quoted blank, so the set keeps twelve fields;
        // "Grün#2" comes back with " ".
        EXPECT_EQ(set[11], Colours[i].descr.isEmpty() ? " " : Colours[i].descr);
    }

    const QJsonObject document = python(CxfPython, cxf).toObject();
    // ElementTree names the root with its namespace in braces.
    EXPECT_EQ(document["root"].toString(), "{http://colorexchangeformat.com/CxF3-core}CxF");
    const QJsonArray objects = document["objects"].toArray();
    ASSERT_EQ(objects.size(), Colours.size());
    for (qsizetype i = 0; i < Colours.size(); ++i) {
        const QJsonObject object = objects[i].toObject();
        EXPECT_EQ(object["name"].toString(), Colours[i].name);
        // Id is 1-based, like SAMPLE_ID.
        EXPECT_EQ(object["id"].toString(), QString::number(i + 1));
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(object["lab"].toArray()[k].toDouble(), Colours[i].values[k]);
        const QJsonObject tags = object["tags"].toObject();
        // dE, D-Tol and Descr are tags holding text, so the numbers are parsed before comparing.
        EXPECT_DOUBLE_EQ(tags["dE"].toString().toDouble(), Colours[i].values[3]);
        EXPECT_DOUBLE_EQ(tags["D-Tol"].toString().toDouble(), Colours[i].values[8]);
        EXPECT_EQ(tags["Descr"].toString(), Colours[i].descr);
    }
}

TEST(LogExchange, DatesReferencesAndValuesReadByOtherReaders)
{
    QTemporaryDir dir;
    const QStringList fields{"RGB", "L", "a", "b",   "dE",       "C",
                             "M",   "Y", "K", "REF", "DATETIME", "INFO"};
    // In UTC, so the written times below carry no offset.
    const QDateTime at(QDate(2026, 3, 14), QTime(15, 9, 26), Qt::UTC);
    const QList<QVariantList> rows{
        {"A1B2C3", 50.5, -3.25, 4.0, 1.2, 1.41, 0.1, 0.2, 0.3, "A1", at, "press 2"},
        {"000000", 20.0, 0.0, -1.5, 0.0, 0.0, 0.0, 0.0, 1.9,
         QVariant(QMetaType::fromType<QString>()), at.addSecs(3600), ""}};

    const QString xlsx = dir.filePath("log.xlsx");
    ASSERT_TRUE(writeMeasurementLogXlsx(xlsx, fields, rows).isEmpty());
    const QJsonArray sheets = openpyxl::read(xlsx);
    ASSERT_EQ(sheets.size(), 1);
    // The log workbook has one sheet with this title, marked active.
    EXPECT_EQ(sheets[0].toObject()["title"].toString(), "KALMIRConnect");
    EXPECT_TRUE(sheets[0].toObject()["active"].toBool());
    const QJsonArray read = sheets[0].toObject()["rows"].toArray();
    // The heading and the two rows.
    ASSERT_EQ(read.size(), 3);
    const auto cell = [&](int row, int column) { return read[row].toArray()[column].toArray(); };
    EXPECT_EQ(cell(0, 10)[0].toString(), "DATETIME");
    EXPECT_TRUE(cell(0, 10)[2].toBool()) << "heading bold";
    // The date is stored as a date cell, not as text.
    EXPECT_TRUE(cell(1, 10)[1].toBool()) << "a real date cell";
    EXPECT_EQ(cell(1, 10)[0].toString(), "2026-03-14T15:09:26");
    EXPECT_EQ(cell(2, 10)[0].toString(), "2026-03-14T16:09:26");
    EXPECT_DOUBLE_EQ(cell(1, 2)[0].toDouble(), -3.25);
    EXPECT_EQ(cell(1, 9)[0].toString(), "A1");
    // A missing reference leaves the cell out, so openpyxl reads null.
    EXPECT_TRUE(cell(2, 9)[0].isNull()) << "no reference, no cell";
    EXPECT_EQ(cell(1, 11)[0].toString(), "press 2");

    const QString cgats = dir.filePath("log.cgats");
    ASSERT_TRUE(kzr::core::saveFile(cgats, logCgats(fields, rows)).isEmpty());
    const QJsonObject text = python(CgatsPython, cgats).toObject();
    const QStringList names = text["fields"].toVariant().toStringList();
    // The CGATS log holds eleven fields: no RGB or INFO, and dE becomes DE.
    const QStringList want{"SAMPLE_ID", "REFERENCE", "MEASUREMENT_DATE", "LAB_L",  "LAB_A", "LAB_B",
                           "DE",        "D_RED",     "D_GREEN",          "D_BLUE", "D_VIS"};
    EXPECT_EQ(names, want);
    const QJsonArray sets = text["sets"].toArray();
    ASSERT_EQ(sets.size(), 2);
    const QStringList first = sets[0].toVariant().toStringList(),
                      second = sets[1].toVariant().toStringList();
    // Numbers are written as short as they can be (4.0 as "4") and times as ISO text with Z.
    EXPECT_EQ(first.mid(0, 6),
              (QStringList{"1", "A1", "2026-03-14T15:09:26Z", "50.5", "-3.25", "4"}));
    // A missing reference is written as a quoted blank, as in the library files.
    EXPECT_EQ(second.mid(0, 3), (QStringList{"2", " ", "2026-03-14T16:09:26Z"})) << "no reference";
    // Field 10, D_VIS, holds K.
    EXPECT_EQ(second[10], "1.9");
}

TEST(CgatsImport, ColoursAreTakenByTheirFieldsAndFilesWithoutThemRefused)
{
    using Failure = CgatsRead::Failure;
    // Each case gives a CGATS text, the failure expected and, on success, the sheet rows that
    // should follow the heading.
    const struct
    {
        const char *text;
        Failure failure;
        // A field that is absent reads as an empty cell, such as dE and C in the last case.
        QList<QStringList> rows; // Name, L, a, b, dE, C as the sheet holds them
    } cases[] = {
        {"", Failure::NotCgats, {}},
        {"no colour file at all", Failure::NotCgats, {}},
        {"CGATS.17\nNUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R\nEND_DATA_FORMAT\n"
         "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 255\nEND_DATA\n",
         Failure::NoColourFields,
         {}},
        // Names from SAMPLE_ID when there is no SAMPLE_NAME; densities where present.
        {"CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B D_RED\n"
         "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\nP1 50.5 -3 4 1.25\nP2 60 1 2 0\n"
         "END_DATA\n",
         Failure::None,
         {{"P1", "50.5", "-3", "4", "", "1.25"}, {"P2", "60", "1", "2", "", "0"}}},
        // SAMPLE_NAME before SAMPLE_ID; fields in any order.
        {"CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nLAB_B SAMPLE_NAME SAMPLE_ID LAB_A "
         "LAB_L\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n-7 \"Deep Red\" 9 8 40\n"
         "END_DATA\n",
         Failure::None,
         {{"Deep Red", "40", "8", "-7", "", ""}}},
    };
    // Only successful reads have rows to check.
    for (const auto &c : cases) {
        const CgatsRead read = readCgats(c.text);
        EXPECT_EQ(read.failure, c.failure) << c.text;
        if (!read.ok())
            continue;
        // One heading row, whose first cell is "Name", plus one row per set.
        ASSERT_EQ(read.sheet.rowCount(), c.rows.size() + 1) << c.text;
        EXPECT_EQ(read.sheet.cell(0, 0).text, "Name");
        for (int row = 0; row < c.rows.size(); ++row)
            for (int column = 0; column < c.rows[row].size(); ++column)
                EXPECT_EQ(read.sheet.cell(row + 1, column).text, c.rows[row][column])
                    << c.text << " " << row << "," << column;
    }
}

TEST_F(ExchangeTest, CgatsValuesGoThroughTheSpreadsheetImportsChecks)
{
    // L = 1000 in "Bright" is out of range, so that set alone must be refused by the spreadsheet
    // checks.
    const CgatsRead read =
        readCgats("CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_NAME LAB_L LAB_A LAB_B\n"
                  "END_DATA_FORMAT\nNUMBER_OF_SETS 3\nBEGIN_DATA\nGood 50 1 2\nBright 1000 0 0\n"
                  "Reflex 30 2 3\nEND_DATA\n");
    ASSERT_TRUE(read.ok()) << read.reason.toStdString();
    const SheetImport imported = importColourSheet(read.sheet, copies);
    ASSERT_TRUE(imported.written.ok());
    EXPECT_EQ(imported.written.copied, 2);
    ASSERT_EQ(imported.refused, 1);
    // Good is row 2 and Bright row 3, with the heading as row 1.
    EXPECT_EQ(imported.refusals[0].row, 3) << "the heading counts as row 1";
    EXPECT_EQ(imported.refusals[0].column, "L");
    EXPECT_EQ(imported.refusals[0].reason, SheetRefusal::Reason::OutOfRange);
}

TEST(XlsxImport, ActiveSheetAndFilesThatAreNoWorkbook)
{
    XlsxReader reader;
    // KZR_SOURCE_DIR is joined to the literal at compile time.
    ASSERT_TRUE(reader.open(KZR_SOURCE_DIR "/tests/reports/xls/active.xlsx"))
        << reader.reason().toStdString();
    // The reader opens the workbook's active sheet, not its first.
    EXPECT_EQ(reader.sheetName(), "Second");
    EXPECT_EQ(reader.cell(1, 0), (XlsCell{XlsCell::Kind::Text, 0, "This"}));
    EXPECT_EQ(reader.cell(1, 3), (XlsCell{XlsCell::Kind::Number, 2, {}}));

    using Failure = XlsxReader::Failure;
    // A plain text, compound files holding an EncryptedPackage or Workbook stream, and a ZIP with
    // only its 22-byte end-of-directory record.
    const struct
    {
        QByteArray file;
        Failure failure;
    } cases[] = {
        {"plain text", Failure::NotWorkbook},
        {compoundFile("EncryptedPackage", QByteArray(5000, 'x')), Failure::Protected},
        {compoundFile("Workbook", QByteArray(5000, 'x')), Failure::NotWorkbook},
        {QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'), Failure::NotWorkbook},
    };
    for (const auto &c : cases) {
        // The reader is reused after a successful open; every failed read must leave no rows
        // behind.
        EXPECT_FALSE(reader.read(c.file));
        EXPECT_EQ(reader.failure(), c.failure) << c.file.left(20).toStdString();
        EXPECT_EQ(reader.rowCount(), 0);
    }
}
