/*
 * Tests how the match grid's rows come from a page of four reference books or from an ISO page,
 * and how many grid rows result. The count is always one more than the rows handed over. Books
 * yield white first, then the filled places in book order, at most 30 of them; the ISO page is
 * passed through unchanged.
 */
#include "service/MatchGrid.h"

#include <gtest/gtest.h>

using namespace kzr::service;

namespace {

// Every books result starts with this white.
const MatchReference White{"16777215", "92.0", "0.0", "2.6"};

MatchReference Reference(int n)
{
    // Each reference carries a distinct number, 1000 + n, and L n, so a misplaced row shows in the
    // comparison.
    return {QString::number(1000 + n), QString::number(n), "1.5", "-2.0"};
}

// The 32 places of books A to D; `filled` names (book, place) pairs that hold a reference,
// `reportedEmpty` those the instrument reported empty.
QList<MatchReference> Books(const QList<std::pair<int, int>> &filled,
                            const QList<std::pair<int, int>> &reportedEmpty = {})
{
    // Place p of book b sits at b × 8 + p. For example, book C (2) place 7 is entry 23.
    QList<MatchReference> places(32);
    for (const auto &[book, place] : filled)
        places[book * 8 + place] = Reference(book * 8 + place);
    for (const auto &[book, place] : reportedEmpty)
        places[book * 8 + place] = {"EMPTY", "", "", ""};
    return places;
}

TEST(MatchGrid, BookPagesHandWhiteAndTheFilledPlacesInBookOrder)
{
    struct Case
    {
        const char *name;
        QList<MatchReference> places;
        QList<MatchReference> expected;
    };
    QList<std::pair<int, int>> all;
    QList<MatchReference> first30;
    for (int book = 0; book < 4; ++book)
        for (int place = 0; place < 8; ++place) {
            all.append({book, place});
            // With all 32 places filled, only the first 30 references fit after white.
            if (first30.size() < 30)
                first30.append(Reference(book * 8 + place));
        }
    const Case cases[] = {
        {"A two, C one",
         Books({{0, 0}, {0, 3}, {2, 7}}),
         {White, Reference(0), Reference(3), Reference(23)}},
        {"reported empty places are skipped",
         Books({{1, 1}}, {{0, 0}, {3, 7}}),
         {White, Reference(9)}},
        {"empty books", Books({}), {White}},
        {"four full books stop at white and 30", Books(all), QList{White} + first30},
    };
    for (const Case &c : cases) {
        const QList<MatchReference> rows = matchRowsFromBooks(c.places);
        EXPECT_EQ(rows, c.expected) << c.name;
        EXPECT_EQ(matchGridRowCount(rows), c.expected.size() + 1) << c.name;
    }
    // Of all 32 filled places plus white, 33 are offered, 31 become rows and 2 are left out. The
    // grid count is 31 + 1 = 32.
    int leftOut = -1;
    EXPECT_EQ(matchGridRowCount(matchRowsFromBooks(Books(all), &leftOut)), 32);
    EXPECT_EQ(leftOut, 2) << "white and 32 references offered, 31 rows";
    EXPECT_EQ(matchGridRowCount(matchRowsFromBooks(Books({{0, 0}, {0, 3}, {2, 7}}), &leftOut)), 5);
    EXPECT_EQ(leftOut, 0);
}

TEST(MatchGrid, IsoPageHandsItsElevenRowsAsTheyStand)
{
    QList<MatchReference> iso;
    for (int row = 1; row <= 11; ++row)
        iso.append(row == 4 ? MatchReference{} : Reference(row));
    const QList<MatchReference> rows = matchRowsFromIso(iso);
    EXPECT_EQ(rows, iso);
    EXPECT_EQ(matchGridRowCount(rows), 12);
}

} // namespace
