/*
 * Tests the value checks of kzr::data against the wire encoding of kzr::device. parseNumber
 * accepts plain decimal numbers with "." or "," and an optional exponent. checkValue classifies
 * text against a field's sensible range as Empty, NotNumber or OutOfRange. fitsRecord's wider
 * record range must be exactly what the 16-bit or 8-bit encoders carry. On top of these, row,
 * ISO-entry and whole-download checks return the first cell that fails, with the grid row and
 * column the download reports.
 */
#include "data/FieldLimits.h"
#include "device/Records.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kzr::data;

namespace {

TEST(FieldLimits, ReadsOnlyPlainNumbers)
{
    struct Case
    {
        const char *text;
        std::optional<double> value;
    } const cases[] = {
        {"12.5", 12.5}, {"12,5", 12.5}, {" 92.0", 92.0}, {"-1.5", -1.5},  {"+3", 3.0},
        {".5", 0.5},    {"5.", 5.0},    {"0", 0.0},      {"abc", {}},     {"12,5x", {}},
        {"", {}},       {"-", {}},      {"1e6", 1e6},    {"1e-05", 1e-5}, {"2E+3", 2000.0},
        {"1e", {}},     {"1e6x", {}},   {"1.2.3", {}},   {"1,5.2", {}},   {"1 000", {}},
        {"--1", {}},    {"12%", {}},    {"inf", {}},     {"nan", {}},
    };
    // An empty optional means refused. Thousands separators, two decimal marks, a sign twice, a
    // trailing unit and inf or nan are all refused.
    for (const Case &c : cases)
        EXPECT_EQ(parseNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(FieldLimits, ChecksTheSensibleRange)
{
    struct Case
    {
        ValueField field;
        const char *text;
        ValueProblem problem;
    } const cases[] = {
        {ValueField::L, "0", ValueProblem::None},
        {ValueField::L, "100", ValueProblem::None},
        {ValueField::L, "100.01", ValueProblem::OutOfRange},
        {ValueField::L, "-0.1", ValueProblem::OutOfRange},
        {ValueField::L, "1000000", ValueProblem::OutOfRange},
        {ValueField::L, "   ", ValueProblem::Empty},
        {ValueField::L, "abc", ValueProblem::NotNumber},
        {ValueField::a, "-999", ValueProblem::OutOfRange},
        {ValueField::a, "-128", ValueProblem::None},
        {ValueField::dE, "25.5", ValueProblem::None},
        {ValueField::dE, "25.6", ValueProblem::OutOfRange},
        {ValueField::C, "-0.001", ValueProblem::OutOfRange},
        {ValueField::DTol, "0,15", ValueProblem::None},
        {ValueField::Tone, "-3", ValueProblem::None},
        {ValueField::ToneTol, "-1", ValueProblem::OutOfRange},
    };
    // A range check covers both ends inclusively: L takes 0 and 100 but not 100.01 or -0.1. A text
    // of only spaces is Empty, not NotNumber.
    for (const Case &c : cases)
        EXPECT_EQ(checkValue(c.field, QString::fromLatin1(c.text)).problem, c.problem)
            << fieldLimit(c.field).name << " " << c.text;
    // The numeric overload must not let NaN pass, since NaN fails every comparison against a
    // range.
    EXPECT_EQ(checkValue(ValueField::L, std::numeric_limits<double>::quiet_NaN()).problem,
              ValueProblem::OutOfRange);
}

// The record's range must be exactly what the wire encoding carries without wrapping: the
// encoder's output read back gives the value at both ends, and one step beyond does not fit.
TEST(FieldLimits, RecordRangeIsWhatTheWireCarries)
{
    using namespace kzr::device;
    for (ValueField f : {ValueField::L, ValueField::a, ValueField::b, ValueField::C,
                         ValueField::DTol, ValueField::Tone}) {
        const FieldLimit &limit = fieldLimit(f);
        // decimals fixes the step, e.g. 2 decimals gives scale 100 and a step of 0.01.
        const int scale = int(std::pow(10, limit.decimals));
        // Both ends of the record range must fit and round-trip through the 16-bit encoder
        // exactly.
        for (double v : {limit.recordMin, limit.recordMax}) {
            EXPECT_TRUE(fitsRecord(f, v)) << limit.name << " " << v;
            EXPECT_DOUBLE_EQ(decodeField16(encodeField16(v, scale), scale), v) << limit.name;
        }
        // One step past either end must not fit, so the range is no narrower than the wire allows.
        EXPECT_FALSE(fitsRecord(f, limit.recordMax + 1.0 / scale)) << limit.name;
        EXPECT_FALSE(fitsRecord(f, limit.recordMin - 1.0 / scale)) << limit.name;
        // The record range must enclose the sensible range, so every value the library accepts can
        // travel.
        EXPECT_LE(limit.recordMin, limit.min);
        EXPECT_GE(limit.recordMax, limit.max);
    }
    // dE and ToneTol use one byte: only the top is round-tripped, and one step below zero already
    // fails.
    for (ValueField f : {ValueField::dE, ValueField::ToneTol}) {
        const FieldLimit &limit = fieldLimit(f);
        const int scale = int(std::pow(10, limit.decimals));
        EXPECT_DOUBLE_EQ(decodeField8(encodeField8(limit.recordMax, scale), scale),
                         limit.recordMax);
        EXPECT_FALSE(fitsRecord(f, limit.recordMax + 1.0 / scale));
        EXPECT_FALSE(fitsRecord(f, -1.0 / scale));
    }
    // 3276.74 rounds to the last value the field holds, 3276.75 (to even: 32768) beyond it.
    EXPECT_TRUE(fitsRecord(ValueField::L, 3276.74));
    // 3276.76 × 10 = 32767.6, which rounds to 32768, one past the signed 16-bit maximum.
    EXPECT_FALSE(fitsRecord(ValueField::L, 3276.76));
    EXPECT_FALSE(fitsRecord(ValueField::L, 1000000.0));
}

TEST(FieldLimits, NamesTheLibraryFields)
{
    // Lookup ignores case. Name and Tone are not matched, so not every field with limits has a
    // library column.
    EXPECT_EQ(valueFieldNamed(u"d-tol"), ValueField::DTol);
    EXPECT_EQ(valueFieldNamed(u"L"), ValueField::L);
    EXPECT_EQ(valueFieldNamed(u"Name"), std::nullopt);
    EXPECT_EQ(valueFieldNamed(u"Tone"), std::nullopt);
}

} // namespace

namespace {

using kzr::device::BookRow;

BookRow row(std::initializer_list<std::pair<int, const char *>> cells)
{
    // Cells not listed stay default-constructed, which the checks treat as empty.
    BookRow r;
    for (const auto &[column, text] : cells)
        r[std::size_t(column)] = QString::fromLatin1(text);
    return r;
}

TEST(FieldLimits, RowsForTheLibraryAndForTheInstrument)
{
    using namespace kzr::device;
    // Comma decimals and leading spaces pass both the library check and the record check.
    const BookRow good = row({{ColL, "92.0"}, {Cola, "-1,5"}, {Colb, " 2.6"}, {ColC, "1.450"}});
    // An empty optional means the row has no problem.
    EXPECT_FALSE(checkLibraryRow(good));
    EXPECT_FALSE(checkRecordRow(good));

    // An empty cell is no value, not a wrong one.
    EXPECT_FALSE(checkLibraryRow(row({{Cola, "1"}, {Colb, " "}})));

    // The problem names the field, the original text and the check result.
    const auto letters = checkLibraryRow(row({{ColL, "50"}, {Cola, "12,5x"}, {Colb, "0"}}));
    ASSERT_TRUE(letters);
    EXPECT_EQ(letters->field, ValueField::a);
    EXPECT_EQ(letters->text, "12,5x");
    EXPECT_EQ(letters->check.problem, ValueProblem::NotNumber);

    // L = 1,000,000 is no colour, and no record can carry it either.
    const BookRow huge = row({{ColL, "1000000"}, {Cola, "0"}, {Colb, "0"}});
    EXPECT_EQ(checkLibraryRow(huge)->check.problem, ValueProblem::OutOfRange);
    const auto wire = checkRecordRow(huge);
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->field, ValueField::L);
    // The record check reports the parsed value, 1e6, alongside the field.
    EXPECT_DOUBLE_EQ(wire->check.value, 1000000.0);

    // A density of 6 makes no sense but travels; a dE of 30 does not fit its byte.
    EXPECT_FALSE(checkRecordRow(row({{ColC, "6"}})));
    // 30 is beyond dE's one-byte maximum of 25.5.
    EXPECT_EQ(checkRecordRow(row({{ColdE, "30"}}))->field, ValueField::dE);
    EXPECT_EQ(checkRecordRow(row({{ColDTol, "abc"}}))->check.problem, ValueProblem::NotNumber);
}

TEST(FieldLimits, IsoEntries)
{
    // Which field each of the four texts is depends on the entry index k: at 0 the fourth is dE
    // (limit 25.5), at 11 it is ToneTol (255 passes, 256 fails), and at 14 the first is Tone.
    EXPECT_FALSE(checkIsoRecord(0, {"50", "-3", "2", "25.5"}));
    EXPECT_EQ(checkIsoRecord(0, {"50", "-3", "2", "25.6"})->field, ValueField::dE);
    EXPECT_FALSE(checkIsoRecord(11, {"17", "-3", "12", "255"}));
    EXPECT_FALSE(checkIsoRecord(12, {"17%", "\"3", "", ""})) << "read as the encoder reads it";
    EXPECT_EQ(checkIsoRecord(11, {"17", "-3", "12", "256"})->field, ValueField::ToneTol);
    EXPECT_EQ(checkIsoRecord(14, {"40000", "", "", ""})->field, ValueField::Tone);
}

// A download is checked as a whole: the first cell that cannot go, in the grid's row and column;
// rows that are not sent are not looked at.
TEST(FieldLimits, DownloadFindsTheFirstCellThatCannotGo)
{
    using namespace kzr::device;
    std::array<BookRow, BookPlaces> book;
    // A default book has no display cells, so no row is sent and nothing is checked.
    EXPECT_FALSE(checkBookDownload(book)) << "an empty book sends nothing";
    book[0] = row({{ColDisplay, "255"}, {ColL, "92.0"}, {ColdE, "25.5"}, {ColDTol, "0.150"}});
    // Rows 1 and 2 hold an out-of-range L yet pass: "EMPTY" or no display value keeps a row from
    // being sent.
    book[1] = row({{ColDisplay, "EMPTY"}, {ColL, "1000000"}});
    book[2] = row({{ColL, "1000000"}});
    EXPECT_FALSE(checkBookDownload(book)) << "rows that are not sent are not checked";

    const struct
    {
        int place;
        BookRow cells;
        int row, column;
        ValueProblem problem;
    } bookCases[] = {
        {3, row({{ColDisplay, "1"}, {ColL, "1000000"}}), 4, ColL, ValueProblem::OutOfRange},
        {7, row({{ColDisplay, "1"}, {ColdE, "30"}}), 8, ColdE, ValueProblem::OutOfRange},
        {5, row({{ColDisplay, "1"}, {ColK, "abc"}}), 6, ColK, ValueProblem::NotNumber},
        {5, row({{ColDisplay, "1"}, {ColDTol, "-32.769"}}), 6, ColDTol, ValueProblem::OutOfRange},
    };
    for (const auto &c : bookCases) {
        auto cells = book;
        cells[std::size_t(c.place)] = c.cells;
        const auto problem = checkBookDownload(cells);
        ASSERT_TRUE(problem) << c.row;
        EXPECT_EQ(problem->row, c.row);
        EXPECT_EQ(problem->column, c.column) << c.row;
        EXPECT_EQ(problem->cell.check.problem, c.problem) << c.row;
    }
    auto two = book;
    two[4] = row({{ColDisplay, "1"}, {ColC, "x"}});
    two[6] = row({{ColDisplay, "1"}, {ColL, "5000"}});
    // Places 4 and 6 both fail; the lower place wins, reported as row 5.
    EXPECT_EQ(checkBookDownload(two)->row, 5) << "the first row with a problem";

    std::array<IsoFields, IsoEntries> iso;
    EXPECT_FALSE(checkIsoDownload(iso)) << "empty cells go as zeros";
    iso[0] = {"92.0", "-1.5", "2.6", "2.0"};
    // Entry 11 accepts "17", "-3", "8", "5", as entry 0 accepts its values.
    iso[11] = {"17", "-3", "8", "5"};
    EXPECT_FALSE(checkIsoDownload(iso));
    const struct
    {
        int k;
        IsoFields cells;
        int row, column;
        const char *text;
    } isoCases[] = {
        {0, {"92.0", "-1.5", "2.6", "30"}, 1, 4, "30"},
        {10, {"", "4000", "", ""}, 11, 2, "4000"},
        {11, {"17", "-3", "8", "300"}, 2, 8, "300"},
        {14, {"1", "x", "1", "1"}, 5, 6, "x"},
    };
    for (const auto &c : isoCases) {
        auto cells = iso;
        cells[std::size_t(c.k)] = c.cells;
        const auto problem = checkIsoDownload(cells);
        ASSERT_TRUE(problem) << c.k;
        EXPECT_EQ(problem->row, c.row) << c.k;
        EXPECT_EQ(problem->column, c.column) << c.k;
        EXPECT_EQ(problem->cell.text, c.text) << c.k;
    }
}

} // namespace
