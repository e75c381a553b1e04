/*
 * Writes measurement logs of several sizes with writeMeasurementLogXls and reads each back through
 * xlrd::read to check how the rows are split over sheets. Each case gives the expected number of
 * data rows per sheet. The test walks the sheets in order and keeps in first the log row that
 * opens each sheet, so the first and last data rows of every sheet can be compared with what
 * row(n) produced.
 */
#include "Xlrd.h"
#include "reports/LogWorkbook.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kzr::reports;

// The log's rows go on on further sheets past 65,535, each with the heading; row n of the log
// is found where it belongs, with its types.
TEST(LogWorkbook, RowsContinueOnFurtherSheetsWithTheHeading)
{
    const QStringList fields{"RGB", "L", "REF", "DATETIME", "INFO"};
    const QDateTime start(QDate(2024, 5, 3), QTime(8, 0, 0));
    // Every value of row n is derived from n, so any cell read back can be checked against its log
    // row: L is n itself, REF cycles through A0 to A7, and INFO is empty on odd rows.
    const auto row = [&](int n) {
        return QVariantList{"0080FF", double(n), "A" + QString::number(n % 8), start.addSecs(n),
                            n % 2 ? QVariant() : QVariant("note")};
    };
    // 140,000 rows fill two sheets of 65,535 and leave 8,930 for a third. Zero rows still give one
    // sheet that holds the heading only.
    const struct
    {
        int rows;
        QList<int> sheetRows; // data rows per sheet
    } cases[] = {{0, {0}}, {65535, {65535}}, {65536, {65535, 1}}, {140000, {65535, 65535, 8930}}};
    QTemporaryDir dir;
    for (const auto &c : cases) {
        QList<QVariantList> rows;
        for (int n = 0; n < c.rows; ++n)
            rows << row(n);
        const QString file = dir.filePath(QString("log%1.xls").arg(c.rows));
        const QString reason = writeMeasurementLogXls(file, fields, rows);
        ASSERT_TRUE(reason.isEmpty()) << reason.toStdString();

        const QJsonArray sheets = xlrd::read(file, 2)["sheets"].toArray();
        ASSERT_EQ(sheets.size(), c.sheetRows.size()) << c.rows;
        int first = 0; // the log row of the sheet's first data row
        for (int s = 0; s < sheets.size(); ++s) {
            const QJsonObject sheet = sheets[s].toObject();
            EXPECT_EQ(sheet["name"].toString(),
                      s == 0 ? QString("KALMIRConnect") : QString("KALMIRConnect %1").arg(s + 1));
            // nrows counts the heading as well, so it is one more than the sheet's data rows.
            ASSERT_EQ(sheet["nrows"].toInt(), c.sheetRows[s] + 1) << c.rows << " sheet " << s;
            const QJsonArray rowsRead = sheet["rows"].toArray();
            for (int column = 0; column < fields.size(); ++column) {
                EXPECT_EQ(rowsRead[0][column][1].toString(), fields[column]);
                EXPECT_TRUE(rowsRead[0][column][2].toBool()) << "bold heading";
            }
            // The sheet's first and last data rows.
            for (const auto &[at, n] :
                 {std::pair{1, first}, {rowsRead.size() - 1, first + c.sheetRows[s] - 1}}) {
                // An empty sheet has no data row to index, so the checks stop before reading past
                // the heading.
                if (c.sheetRows[s] == 0)
                    break;
                const QJsonArray cells = rowsRead[at].toArray();
                EXPECT_EQ(cells[0][0].toInt(), 1);
                EXPECT_EQ(cells[1][0].toInt(), 2);
                EXPECT_EQ(cells[1][1].toDouble(), n) << c.rows << " sheet " << s;
                EXPECT_EQ(cells[2][1].toString(), "A" + QString::number(n % 8));
                EXPECT_EQ(cells[3][0].toInt(), 3) << "a date cell";
                EXPECT_EQ(cells[3][1].toString(), start.addSecs(n).toString(Qt::ISODate));
                // Example: the third sheet of the 140,000 case ends on log row 139,999. That row
                // is odd, so INFO reads as empty (type 0), and its REF is A7.
                EXPECT_EQ(cells[4][0].toInt(), n % 2 ? 0 : 1);
            }
            // first moves past this sheet's rows, so the next sheet's first data row carries on
            // the log numbering.
            first += c.sheetRows[s];
        }
    }
}
