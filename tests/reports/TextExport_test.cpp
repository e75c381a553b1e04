/*
 * Holds the measurement-log text export to exact bytes: a UTF-8 BOM, a tab after every field
 * including the last, CR LF line ends, numbers right-aligned to ten places with three decimals,
 * and date-times as year-month-day hour:minute:second. Expected bytes are either written out
 * literally or built with std::to_chars and snprintf, so the export must match the standard
 * functions and not Qt's locale-aware formatting. Names and Types are parallel, one entry per
 * column, and every row gives its values in that order; the last test checks that the file writer
 * stores those same bytes.
 */
#include "reports/TextExport.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <charconv>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>

using namespace kzr::reports;

namespace {

// One name per column, in the same order as Types and as each row's values.
const QStringList Names = {"RGB", "L", "a", "b",   "dE",       "C",
                           "M",   "Y", "K", "REF", "DATETIME", "INFO"};
const QList<int> Types = {QMetaType::QString, QMetaType::Double,    QMetaType::Double,
                          QMetaType::Double,  QMetaType::Double,    QMetaType::Double,
                          QMetaType::Double,  QMetaType::Double,    QMetaType::Double,
                          QMetaType::QString, QMetaType::QDateTime, QMetaType::QString};

QList<QVariantList> smallLog()
{
    // The first row puts a tab, CR LF and LF into INFO; the second leaves L, REF and DATETIME as
    // null variants and uses letters beyond ASCII.
    return {
        {"0080FF", 51.2, -0.5, 1234567.5, 0.0, 1.5, 0.25, 0.125, -12.3456, "A0",
         QDateTime(QDate(2024, 5, 7), QTime(23, 59, 30)), "tab\there\r\nand lines\n"},
        {"FFFFFF", QVariant(), 3.0, -1234567.5, 99.9996, 0.0, 0.0, 0.0, 0.0, QVariant(), QVariant(),
         QString::fromUtf8("Größe ✓")},
    };
}

// The whole file, byte by byte: BOM, CR LF, a TAB after every field, numbers with "." even
// where the user's locale writes a comma.
TEST(TextExport, SmallLogIsWrittenByteForByteInAnyLocale)
{
    // Null values leave just the tab ("FFFFFF\t\t"); tab, CR and LF each become a blank, 99.9996
    // rounds to 100.000, and 1234567.500 is wider than ten, so it is not padded.
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "RGB\tL\ta\tb\tdE\tC\tM\tY\tK\tREF\tDATETIME\tINFO\t\r\n"
        "0080FF\t    51.200\t    -0.500\t1234567.500\t     0.000\t     1.500\t     0.250\t"
        "     0.125\t   -12.346\tA0\t2024-05-07 23:59:30\ttab here  and lines \t\r\n"
        "FFFFFF\t\t     3.000\t-1234567.500\t   100.000\t     0.000\t     0.000\t     0.000\t"
        "     0.000\t\t\tGr\xC3\xB6\xC3\x9F"
        "e \xE2\x9C\x93\t\r\n";
    // Saved so the default can be put back after both runs; EXPECT_EQ does not return early, so
    // the restore always runs.
    const QLocale previous;
    // German writes a decimal comma; both locales must give the same bytes.
    for (const QLocale &locale : {QLocale(QLocale::English), QLocale(QLocale::German)}) {
        QLocale::setDefault(locale);
        EXPECT_EQ(measurementLogText(Names, Types, smallLog()), expected)
            << locale.name().toStdString();
    }
    QLocale::setDefault(previous);
}

// Numbers as to_chars writes them with three decimals, and date-times as printf's "%04d-%02d-%02d
// %02d:%02d:%02d" writes them, whatever the value: halves, signs, the very large and very small.
TEST(TextExport, NumbersAndMomentsAreWrittenAsTheStandardFunctionsWriteThem)
{
    QList<double> numbers = {0.0,
                             -0.0,
                             -0.0004,
                             0.0005,
                             1.0625,
                             1.0635,
                             -2.0625,
                             0.1 + 0.2,
                             123456789.0005,
                             9.2e15,
                             -1e18,
                             1.7976931348623157e308,
                             4.9e-324,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    // Adds 4001 times five values: k / 16.0 makes ties held exactly at the fourth decimal, such as
    // 0.0625, and the others are values near thousandths that binary cannot hold exactly.
    for (int k = -2000; k <= 2000; ++k)
        numbers << k / 16.0 << k / 2000.0 << k * 0.001 << k * 1e-4 << k * 12345.6789;
    const QList<QDateTime> moments = {
        QDateTime(QDate(1, 1, 1), QTime(0, 0)), QDateTime(QDate(999, 12, 31), QTime(23, 59, 59)),
        QDateTime(QDate(12345, 6, 7), QTime(8, 9, 10)), QDateTime(QDate(-5, 1, 2), QTime(3, 4, 5)),
        QDateTime(QDate(), QTime())};
    QList<QVariantList> rows;
    QByteArray expected = "\xEF\xBB\xBFL\tDATETIME\t\r\n";
    for (int n = 0; n < numbers.size(); ++n) {
        // 400 bytes hold the fixed form of the largest double, 309 digits plus sign and three
        // decimals.
        char number[400];
        const int length = int(
            std::to_chars(number, number + sizeof number, numbers[n], std::chars_format::fixed, 3)
                .ptr -
            number);
        // Padded to ten on the left; qMax stops the count going negative, so "-1234567.500" (12
        // characters) is written unpadded.
        expected += QByteArray(qMax(0, 10 - length), ' ') + QByteArray(number, length) + '\t';
        // Only the first five rows carry a moment; every later row has a null date and so an empty
        // date field.
        const QDateTime when = n < moments.size() ? moments[n] : QDateTime();
        if (n < moments.size()) {
            const QDate date = when.date();
            const QTime time = when.time();
            char text[64];
            // snprintf returns the length it wrote; %04d gives "0001" for year 1, "-005" for year
            // -5, and all five digits of 12345.
            expected +=
                QByteArray(text, std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d",
                                               date.year(), date.month(), date.day(), time.hour(),
                                               time.minute(), time.second()));
        }
        expected += "\t\r\n";
        // Built alongside the expected text, so row n and line n of the output belong together.
        rows.append({numbers[n], n < moments.size() ? QVariant(when) : QVariant()});
    }
    EXPECT_EQ(
        measurementLogText({"L", "DATETIME"}, {QMetaType::Double, QMetaType::QDateTime}, rows),
        expected);
}

TEST(TextExport, AnEmptyLogHasTheHeadLineOnly)
{
    // With no rows only the BOM and the heading line remain.
    EXPECT_EQ(measurementLogText({"RGB", "L"}, {QMetaType::QString, QMetaType::Double}, {}),
              QByteArray("\xEF\xBB\xBFRGB\tL\t\r\n"));
}

TEST(TextExport, TheFileHoldsTheTextAndAFailureSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("log.txt");
    // An empty reason means the write succeeded.
    ASSERT_EQ(writeMeasurementLogText(path, Names, Types, smallLog()), "");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), measurementLogText(Names, Types, smallLog()));
    // A folder that does not exist must give a reason, and the next check makes sure no file was
    // left behind.
    EXPECT_NE(writeMeasurementLogText(dir.filePath("missing/log.txt"), Names, Types, smallLog()),
              "");
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/log.txt")));
}

} // namespace
