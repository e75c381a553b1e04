#pragma once

#include "service/MatchGrid.h"

#include <QString>
#include <QStringList>
#include <array>
#include <bitset>
#include <functional>
#include <optional>

// The device matching computation: the instrument's calibration table, the reference rows with
// their raw readings, and the search for the channel weights that bring the computed colours
// closest to the references.
namespace kzr::service {

inline constexpr int Channels = 8;            // R, O, G, C, B, X, Y, Z
inline constexpr int CalibrationEntries = 35; // W (3), K (8), F[X], F[Y], F[Z] (8 each)

// The program's copy of the calibration table and which entries have arrived.
struct CalibrationTable
{
    std::array<double, 3> w{};                          // white factors of X, Y, Z
    std::array<std::array<double, Channels>, 4> fxyz{}; // row 0 = K, rows 1 to 3 = F[X..Z]
    std::bitset<CalibrationEntries> arrived;

    // Stores entry e (value wrapped to 16 bits); false, and nothing changes, outside 0 to 34.
    bool setEntry(int entry, int value);
    bool complete() const { return arrived.all(); }
};

// One calibration-table line ("EC", entry in positions 5-6, value in 8-12): entry and value, or
// nothing when either is not a number.
struct CalibrationEntry
{
    int entry = 0;
    int value = 0;
};
std::optional<CalibrationEntry> readCalibrationLine(const QString &line);

// The readings of an ADC line into `adc`: a channel whose letter is missing or whose field is not
// a number keeps its value; readings wrap to 16 bits.
void readAdcLine(const QString &line, std::array<double, Channels> &adc);

// The rows of the matching grid: row 0 is the white, the others the patches.
struct MatchRows
{
    int count = 0; // rows in use, at most MaxMatchRows
    std::array<std::array<double, 3>, MaxMatchRows> refLab{};
    std::array<std::array<double, Channels>, MaxMatchRows> adc{};
    std::array<QString, MaxMatchRows> adcStrings;
    std::array<bool, MaxMatchRows> hasReading{};
    std::array<bool, MaxMatchRows> hasReference{};
    std::array<std::array<double, 3>, MaxMatchRows> lab{};
    std::array<double, MaxMatchRows> dE{};

    static bool isRow(int k) { return k >= 0 && k < MaxMatchRows; }
    // Both are false, and nothing changes, for a row outside the arrays.
    bool setReference(int k, double L, double a, double b);
    bool setReading(int k, const QString &line);
    // Only rows with both a reading and reference values take part in the error and the averages.
    bool takesPart(int k) const { return hasReading[k] && hasReference[k]; }
};

struct MatchState
{
    CalibrationTable table;
    MatchRows rows;
};

// Raw XYZ of a row's readings through the table's offsets and weights.
std::array<double, 3> rawXyz(const CalibrationTable &table,
                             const std::array<double, Channels> &adc);

// The white row can give white factors: it has a reading whose raw X, Y, Z are positive and finite.
bool whiteUsable(const MatchState &state);

// Sets the white factors from row 0 and recomputes row k's measured L*a*b* and dE.
void formWhiteFactors(MatchState &state);
void updateRow(MatchState &state, int k);

// The matching error: mean squared colour difference of the patch rows that take part (0 when
// none does), after forming the white factors.
double matchingError(MatchState &state);

struct DeSummary
{
    double avg = 0;
    double max = 0;
};
// White factors formed, every row recomputed; average and largest dE of the rows that take part.
DeSummary allDe(MatchState &state);

// The bounds the search keeps each weight F[c][i] within.
struct WeightBounds
{
    double lower;
    double upper;
};
WeightBounds weightBounds(int component, int channel);

struct RoundProgress
{
    int round = 0;
    double e0 = 0; // the error the search holds at the end of the round
    double avgDe = 0;
    double maxDe = 0;
    double bestDe = 0;
};

struct MatchHooks
{
    std::function<void(const RoundProgress &)> showRound;
    std::function<void(int run)> showRun;
    std::function<void()> letEventsRun;
    std::function<bool()> stopRequested;
};

// Largest Loops value taken: a radius beyond the widest span of a weight's bounds tries nothing
// new.
inline constexpr int MaxLoops = 39500;
// The Loops box: rounded, 0 for a non-number, within 0 to MaxLoops.
int loopsFromText(const QString &text);

// One search run over the 24 weights; returns the number of rounds.
int doIteration(MatchState &state, int start, int loops, int step, const MatchHooks &hooks);

struct MatchResult
{
    bool refused = false; // the white row has no usable reading; nothing was computed
    int runs = 0;
    DeSummary de;
};
MatchResult matchColor(MatchState &state, int loops, const MatchHooks &hooks);

// The instrument words of the table: W × 10000 and F, rounded.
struct ConfigWords
{
    std::array<int, 3> w{};
    std::array<std::array<int, Channels>, 3> f{};
};
// Only when the whole table has arrived and every word fits its 16 bits (W from 1 to 32767).
std::optional<ConfigWords> configWords(const CalibrationTable &table);
// The "EP" and "Ep" argument lines of each component, in the order they are sent.
QStringList configCommands(const ConfigWords &words);

} // namespace kzr::service
