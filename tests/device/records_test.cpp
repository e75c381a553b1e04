/*
 * Checks, against exact strings, the record formats exchanged with the instrument: numbers as
 * 16-bit or 8-bit hex words at a fixed scale, the fixed-width cell texts read back from them, the
 * RN, RC and RD lines that send a book place, the RG reply that returns one, and the ISO entries'
 * Rc and Rg lines. Each case table fixes the expected rounding, wrapping, padding and handling of
 * odd input. Framed and Row only build expected values.
 */
#include "device/Records.h"

#include <gtest/gtest.h>

using namespace kzr::device;

namespace {

// Adds the ESC before and the CR LF after that every record line is expected to carry, so cases
// list only the command text.
QByteArray Framed(const char *command)
{
    return "\x1b" + QByteArray(command) + "\r\n";
}

// Only the listed columns are set; a column listed twice keeps its last text.
BookRow Row(std::initializer_list<std::pair<int, const char *>> cells)
{
    BookRow row;
    for (const auto &[column, text] : cells)
        row[column] = text;
    return row;
}

// The reply of the round trip: fields at 8 to 52, name at 54-59, description at 63-68.
const QString RoundTripReply = "RG 00: 05AA 003E 0000 0064 0096 0398 FFF1 001A 14 81 RED      x"
                               "     [13][10]";

TEST(RecordFields, WriteRoundsHalfToEvenAndKeepsTheLowBits)
{
    // In each case the 8-bit text is the last two digits of the 16-bit one.
    const struct
    {
        double value;
        int scale;
        QString field16, field8;
    } cases[] = {
        {12.25, 10, "007A", "7A"},    // 122.5 goes to the even 122
        {0.0625, 1000, "003E", "3E"}, // 62.5 goes to 62
        {0.25, 10, "0002", "02"},     {0.75, 10, "0008", "08"},   {-0.25, 10, "FFFE", "FE"},
        {-0.75, 10, "FFF8", "F8"},    {92.0, 10, "0398", "98"},   {-1.5, 10, "FFF1", "F1"},
        {-1.0, 10, "FFF6", "F6"},     {30.0, 10, "012C", "2C"},   {25.5, 10, "00FF", "FF"},
        {-3276.8, 10, "8000", "00"},  {6553.6, 10, "0000", "00"}, {1.45, 1000, "05AA", "AA"},
        {1e12, 10, "A000", "00"},     {-1e12, 10, "6000", "00"},  {17, 1, "0011", "11"},
        {-3, 1, "FFFD", "FD"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(encodeField16(c.value, c.scale), c.field16) << c.value << " x" << c.scale;
        EXPECT_EQ(encodeField8(c.value, c.scale), c.field8) << c.value << " x" << c.scale;
    }
}

// Hex digits of either case are read up to the first other character, taken as a signed 16-bit
// word and divided by the scale; an empty field, or one starting with a blank, a minus or G, reads
// 0. Worked: "03G8" stops after 03, so 3 / 10 = 0.3; "8000" is -32768, so -3276.8.
TEST(RecordFields, ReadStopsAtTheFirstNonHexCharacter)
{
    const struct
    {
        QString field;
        QString oneDecimal;   // 16-bit at scale 10
        QString threeDecimal; // 16-bit at scale 1000
    } cases[] = {
        {"0398", " 92.0", "0.920"},     {"FFF6", " -1.0", "-0.010"},  {"fff1", " -1.5", "-0.015"},
        {"8000", "-3276.8", "-32.768"}, {"7FFF", "3276.7", "32.767"}, {"05AA", "145.0", "1.450"},
        {"003E", "  6.2", "0.062"},     {"0000", "  0.0", "0.000"},   {"03G8", "  0.3", "0.003"},
        {"G398", "  0.0", "0.000"},     {"1A", "  2.6", "0.026"},     {"", "  0.0", "0.000"},
        {" 398", "  0.0", "0.000"},     {"-001", "  0.0", "0.000"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(oneDecimalCell(decodeField16(c.field, 10)), c.oneDecimal)
            << c.field.toStdString();
        EXPECT_EQ(threeDecimalCell(decodeField16(c.field, 1000)), c.threeDecimal)
            << c.field.toStdString();
    }
    // 8-bit fields are never negative: dE 30.0 went out as "2C" and comes back as 4.4.
    EXPECT_EQ(oneDecimalCell(decodeField8(QString("2C"), 10)), "  4.4");
    // FF is 255, hence 25.5, not a negative value.
    EXPECT_EQ(oneDecimalCell(decodeField8(QString("FF"), 10)), " 25.5");
    EXPECT_EQ(oneDecimalCell(decodeField8(QString("9x"), 10)), "  0.9");
    // Ten F digits stop after seven, 0xFFFFFFF, which still fits a signed 32-bit int.
    EXPECT_EQ(leadingHex(QString("FFFFFFFFFF")), 0xFFFFFFF) << "at most seven digits";
}

// One decimal right-aligned in five characters, or three decimals with no padding, so 12.5 takes
// six characters; both use a point.
TEST(RecordFields, CellFormatsUseAPointAndTheirWidths)
{
    EXPECT_EQ(oneDecimalCell(92.0), " 92.0");
    EXPECT_EQ(oneDecimalCell(2), "  2.0");
    EXPECT_EQ(oneDecimalCell(-1.5), " -1.5");
    EXPECT_EQ(oneDecimalCell(100.0), "100.0");
    EXPECT_EQ(threeDecimalCell(1.45), "1.450");
    EXPECT_EQ(threeDecimalCell(12.5), "12.500");
}

// RN puts book and entry side by side as two digits, then name and description, each cut or
// blank-padded to six characters; blanks already in them stay where they are, so "  x" becomes "
// x" and three blanks.
TEST(BookRecords, NameRecordCutsAndPadsToSixCharacters)
{
    const struct
    {
        int book, entry;
        QString name, descr;
        const char *line;
    } cases[] = {
        {2, 4, "MAGENTA", "x", "RN 24 MAGENTx     "},
        {0, 0, "SKYBLUE 2", "red", "RN 00 SKYBLUred   "},
        {3, 7, "ABCDEFGH", "12345678", "RN 37 ABCDEF123456"},
        {1, 2, "AB", "", "RN 12 AB          "},
        {0, 1, "", "", "RN 01             "},
        {0, 0, "RED   ", "  x", "RN 00 RED     x   "},
        {0, 0, "Grün", "", "RN 00 Gr\xFCn        "}, // the 8-bit code page
    };
    for (const auto &c : cases)
        EXPECT_EQ(refNameLine(c.book, c.entry, c.name, c.descr), Framed(c.line)) << c.line;
}

// Before the six-character cut, control characters (C1 ones too) and the zero-width space become
// blanks, while a lone surrogate, a character outside the code page or one beyond the basic plane
// becomes a single '?': the emoji case keeps five letters of "abcdef" behind its '?'.
TEST(BookRecords, NameRecordSendsAControlCharacterAsABlank)
{
    const struct
    {
        QString name, descr;
        QByteArray fields; // the twelve bytes after "RN 00 "
    } cases[] = {
        {QString("A") + QChar(27) + "ER\r\n", "x", "A ER  x     "}, // else a second command
        {"\tTAB", QString(QChar(0)) + "x\x7f", " TAB   x    "},
        {QString(QChar(0x85)) + "C1", QString(QChar(0x200B)) + "zw", " C1    zw   "},
        {QString(QChar(0xD800)) + "lone", "", "?lone       "}, // a broken character
        {"\x1b\x1b\x1b\x1b\x1b\x1b"
         "AB",
         "", "            "},              // cut after the replacement
        {"ä€Ж", "", "\xE4\x80?         "}, // the code page, '?' beyond it
        {QString::fromUcs4(U"\U0001F600abcdef"), "", "?abcde      "},
        {QString("D") + QChar(0x034F) + "x", "", "D?x         "}, // the encoder would drop it
    };
    for (const auto &c : cases) {
        EXPECT_EQ(refNameLine(0, 0, c.name, c.descr), "\x1bRN 00 " + c.fields + "\r\n")
            << c.fields.toPercentEncoding().constData();
    }
}

// RC carries L, a and b as 16-bit words and dE as an 8-bit word at scale 10, then flag 81 when
// locked or 01 when not; RD carries C, M, Y, K and the tolerance as 16-bit words at scale 1000.
// Worked: dE 30.0 is 300, low byte 2C; a tolerance of "1,5" is 1500, 05DC.
TEST(BookRecords, ColourAndDensityRecordsFromCellTexts)
{
    const struct
    {
        BookRow row;
        bool locked;
        const char *colour, *density;
    } cases[] = {
        {Row({{ColL, "92.0"},
              {Cola, "-1.5"},
              {Colb, "2.6"},
              {ColdE, "2.0"},
              {ColC, "1.450"},
              {ColM, "0.062"},
              {ColY, "0.000"},
              {ColK, "0.100"},
              {ColDTol, "0.150"}}),
         false, "RC 00 0398 FFF1 001A 14 01", "RD 00 05AA 003E 0000 0064 0096"},
        {Row({{ColL, "12.25"}, {ColdE, "30.0"}, {ColC, "0.0625"}}), true,
         "RC 00 007A 0000 0000 2C 81", "RD 00 003E 0000 0000 0000 0000"},
        // Unreadable or empty cells go out as 0; a comma is a decimal point.
        {Row({{ColL, "abc"}, {Cola, "-1,5"}, {ColDTol, "1,5"}}), false,
         "RC 00 0000 FFF1 0000 00 01", "RD 00 0000 0000 0000 0000 05DC"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(refColourLine(0, 0, c.row, c.locked), Framed(c.colour)) << c.colour;
        EXPECT_EQ(refDensityLine(0, 0, c.row), Framed(c.density)) << c.density;
    }
    // An empty row still makes a full RC of zeros with the unlocked flag; book 3, entry 5 reads
    // 35.
    EXPECT_EQ(refColourLine(3, 5, BookRow(), false), Framed("RC 35 0000 0000 0000 00 01"));
    // An emptied place: the same record with the flag byte that reads as empty.
    EXPECT_EQ(refEmptyLine(0, 7), Framed("RC 07 0000 0000 0000 00 00"));
}

// RG lists C, M, Y, K and the tolerance before L, a, b, dE and the flag, then name and description
// at fixed positions; the decoded row must re-encode to the same words, so an upload followed by a
// download changes nothing.
TEST(BookRecords, RoundTripOfAStoredReference)
{
    const ReferenceRecord record = decodeReferenceReply(RoundTripReply);
    ASSERT_TRUE(record.locked.has_value());
    EXPECT_TRUE(*record.locked);
    const BookRow &row = record.row;
    // The display cell is taken from displayColourCell itself, so its formula is not pinned here;
    // the status column keeps the flag text, and name and description keep their trailing blanks.
    const BookRow expected = {
        displayColourCell(" 92.0", " -1.5", "  2.6"),
        "RED   ",
        " 92.0",
        " -1.5",
        "  2.6",
        "  2.0",
        "1.450",
        "0.062",
        "0.000",
        "0.100",
        "0.150",
        "81",
        "x     ",
    };
    for (int c = 0; c < BookColumns; ++c)
        EXPECT_EQ(row[c], expected[c]) << "column " << c;
    EXPECT_TRUE(holdsReference(row));
    EXPECT_EQ(refColourLine(0, 0, row, *record.locked), Framed("RC 00 0398 FFF1 001A 14 81"));
    EXPECT_EQ(refDensityLine(0, 0, row), Framed("RD 00 05AA 003E 0000 0064 0096"));
    EXPECT_EQ(refNameLine(0, 0, row[ColName], row[ColDescr]), Framed("RN 00 RED   x     "));
}

// The two flag characters are read as hex: zero, a non-hex start or a reply too short to reach
// them means an empty place, and any other value a stored one, locked from 80 up. Worked: a1
// locks, 7F does not, and "1 " reads as 1; the status column keeps the characters as received.
TEST(BookRecords, FlagByteDecidesBetweenStoredLockedAndEmpty)
{
    const QString head = "RG 00: 05AA 003E 0000 0064 0096 0398 FFF1 001A 14 ";
    const struct
    {
        QString reply;
        bool stored;
        bool locked;
        QString status;
    } cases[] = {
        {head + "81 RED      x     [13][10]", true, true, "81"},
        {head + "01 RED      x     [13][10]", true, false, "01"},
        {head + "a1 RED      x     [13][10]", true, true, "a1"},
        {head + "7F RED      x     [13][10]", true, false, "7F"},
        {head + "1  RED      x     [13][10]", true, false, "1 "},
        {head + "00 RED      x     [13][10]", false, false, ""},
        {head + "G1 RED      x     [13][10]", false, false, ""},
        {head + "0", false, false, ""},   // shorter than the flag
        {"RG[13][10]", false, false, ""}, // nothing but the markers
        {"x", false, false, ""},
    };
    for (const auto &c : cases) {
        const ReferenceRecord record = decodeReferenceReply(c.reply);
        EXPECT_EQ(record.locked.has_value(), c.stored) << c.reply.toStdString();
        if (c.stored) {
            EXPECT_EQ(*record.locked, c.locked) << c.reply.toStdString();
            EXPECT_EQ(record.row[ColStatus], c.status);
            EXPECT_EQ(record.row[ColName], "RED   ");
        } else {
            EXPECT_EQ(record.row[ColDisplay], "EMPTY") << c.reply.toStdString();
            for (int column = 1; column < BookColumns; ++column)
                EXPECT_EQ(record.row[column], "") << column;
            EXPECT_FALSE(holdsReference(record.row));
        }
    }
}

// Texts are cut by character position, so short replies give short or empty texts. Worked: "R[7]D"
// is two characters longer than "RED", so the description starts two positions later and reads "
// x   ".
TEST(BookRecords, ShortRepliesAndMarkersShiftTheTextFieldsButLettersDoNot)
{
    const QString head = "RG 00: 05AA 003E 0000 0064 0096 0398 FFF1 001A 14 01 ";
    const struct
    {
        QString reply;
        QString name, descr;
    } cases[] = {
        {head + "RED      x     [13][10]", "RED   ", "x     "},
        {head + "RED      xy[13][10]", "RED   ", "xy"},
        {head + "RED   [13][10]", "RED   ", ""},
        {head + "RE[13][10]", "RE", ""},
        {head + "[13][10]", "", ""},
        // A letter of the code page is one character and keeps the positions; a control byte
        // arrives as a marker and shifts them.
        {head + "Grün S   Blaß  [13][10]", "Grün S", "Blaß  "},
        {head + "R[7]D      x     [13][10]", "R[7]D ", "  x   "},
    };
    for (const auto &c : cases) {
        const ReferenceRecord record = decodeReferenceReply(c.reply);
        ASSERT_TRUE(record.locked.has_value()) << c.reply.toStdString();
        EXPECT_EQ(record.row[ColName], c.name) << c.reply.toStdString();
        EXPECT_EQ(record.row[ColDescr], c.descr) << c.reply.toStdString();
        EXPECT_EQ(record.row[ColL], " 92.0");
    }
}

// Only the display column decides, and EMPTY is matched exactly: lower-case empty counts as a
// colour.
TEST(BookRecords, OnlyRowsWithADisplayColourAreSent)
{
    EXPECT_FALSE(holdsReference(Row({})));
    EXPECT_FALSE(holdsReference(Row({{ColDisplay, "EMPTY"}, {ColName, "RED"}})));
    EXPECT_TRUE(holdsReference(Row({{ColDisplay, "255"}})));
    EXPECT_TRUE(holdsReference(Row({{ColDisplay, "empty"}})));
}

// The progress values equal k x 24 / 15 rounded: entry 11 gives 17.6, shown as 18. Entries 11 to
// 14 start again at row 2, in column 5.
TEST(IsoRecords, EntriesLiveInTheirRowsAndColumns)
{
    const struct
    {
        int k, row, column, progress;
    } cases[] = {
        {0, 1, 1, 0},    {1, 2, 1, 2},   {2, 3, 1, 3},   {3, 4, 1, 5},   {4, 5, 1, 6},
        {5, 6, 1, 8},    {6, 7, 1, 10},  {7, 8, 1, 11},  {8, 9, 1, 13},  {9, 10, 1, 14},
        {10, 11, 1, 16}, {11, 2, 5, 18}, {12, 3, 5, 19}, {13, 4, 5, 21}, {14, 5, 5, 22},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isoEntryPlace(c.k).row, c.row) << c.k;
        EXPECT_EQ(isoEntryPlace(c.k).column, c.column) << c.k;
        EXPECT_EQ(isoProgress(c.k), c.progress) << c.k;
    }
}

// Entries below 11 are written at scale 10, later ones at scale 1, with the same rounding and
// wrapping as above. Worked: 50.5 is 505 or 01F9, 9.5 at scale 1 rounds to the even 10 or 000A,
// and 300 keeps its low byte 2C.
TEST(IsoRecords, WrittenAtScaleTenForColoursAndOneForToneValues)
{
    const struct
    {
        int k;
        IsoFields cells;
        const char *line;
    } cases[] = {
        {0, {}, "Rc 00 0000 0000 0000 00"},
        {3, {"50.5", "-1.5", "2.6", "3.0"}, "Rc 03 01F9 FFF1 001A 1E"},
        {10, {" 92.0", " -1.5", "  2.6", " 30.0"}, "Rc 0A 0398 FFF1 001A 2C"},
        {11, {"17", "-3", "8.5", "5"}, "Rc 0B 0011 FFFD 0008 05"},
        {14, {"9.5", "x", "", "300"}, "Rc 0E 000A 0000 0000 2C"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isoPutLine(c.k, c.cells), Framed(c.line)) << c.line;
}

// Rg holds four signed 16-bit words, the first right after the entry number; a colour entry's
// fourth word is read whole at scale 10, so 0014 gives 2.0, and any missing or unreadable word
// counts as 0.
TEST(IsoRecords, ReadFourSixteenBitFields)
{
    const struct
    {
        int k;
        QString reply;
        IsoFields cells;
    } cases[] = {
        {10, "Rg0A 0398 FFF1 001A 0014[13][10]", {" 92.0", " -1.5", "  2.6", "  2.0"}},
        {0, "Rg00 0000 0000 0000 0000[13][10]", {"  0.0", "  0.0", "  0.0", "  0.0"}},
        {11, "Rg0B 0011 FFFD 0000 0005[13][10]", {"17", "-3", "0", "5"}},
        {14, "Rg0E 8000 7FFF 00x1 0[13][10]", {"-32768", "32767", "0", "0"}},
        {12, "Rg0C 0011", {"17", "0", "0", "0"}},
        {1, "Rg", {"  0.0", "  0.0", "  0.0", "  0.0"}},
    };
    for (const auto &c : cases) {
        const IsoRecord record = decodeIsoReply(c.k, c.reply);
        EXPECT_EQ(record.cells, c.cells) << c.reply.toStdString();
        EXPECT_EQ(record.displayColour.has_value(), c.k < IsoColourEntries);
        if (record.displayColour) {
            EXPECT_EQ(*record.displayColour, displayColourCell(c.cells[0], c.cells[1], c.cells[2]));
        }
    }
}

} // namespace
