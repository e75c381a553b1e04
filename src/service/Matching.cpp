/*
 * Holds the calibration table and the grid rows, parses instrument lines into them, and searches
 * for F weights that bring measured colours close to the references. Raw XYZ comes from
 * offset-corrected readings weighted by F. White factors then scale it so row 0 meets its
 * reference XYZ, and each error or dE call forms those factors again first. matchColor repeats
 * doIteration runs of rounds with a shrinking radius. configWords and configCommands turn the
 * table back into instrument words.
 */
#include "service/Matching.h"

#include "core/mymath.h"
#include "service/WeightCandidates.h"

#include <QElapsedTimer>
#include <QStringView>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kzr::service {

namespace {

// Channel i's letter in an ADC line, in the order of the K and F columns.
constexpr char ChannelLetters[Channels + 1] = "ROGCBXYZ";

qint16 wrap16(int value)
{
    // Keeps the low 16 bits as a signed value: 40000 becomes -25536 and 65535 becomes -1.
    return qint16(quint16(value));
}

// A signed decimal integer with blanks around it, or nothing.
std::optional<int> readInteger(QStringView field)
{
    bool ok = false;
    const int value = field.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The table is indexed [component][channel]. Each component's own channel (X of F[X], Y of F[Y], Z
// of F[Z]) is held at 5000 or more, while the others may go negative.
constexpr WeightBounds Bounds[3][Channels] = {
    {{-7500, 32000},
     {-7500, 32000},
     {-7500, 12500},
     {-7500, 7500},
     {-7500, 7500},
     {5000, 32000},
     {-7500, 12500},
     {-7500, 7500}},
    {{-7500, 7500},
     {-7500, 20000},
     {-7500, 32000},
     {-7500, 12500},
     {-7500, 7500},
     {-7500, 7500},
     {5000, 32000},
     {-7500, 7500}},
    {{-7500, 7500},
     {-7500, 7500},
     {-7500, 20000},
     {-7500, 32000},
     {-7500, 32000},
     {-7500, 7500},
     {-7500, 7500},
     {5000, 32000}},
};

std::array<double, 3> measuredLab(const MatchState &state, int k)
{
    const std::array<double, 3> raw = rawXyz(state.table, state.rows.adc[k]);
    std::array<double, 3> lab{};
    GetLab(raw[0] * state.table.w[0], raw[1] * state.table.w[1], raw[2] * state.table.w[2], lab[0],
           lab[1], lab[2]);
    return lab;
}

// Scales a weight row so its largest weight is 32000, then clamps it into its bounds; true when
// a weight changed.
bool rescaleRow(std::array<double, Channels> &f, int component)
{
    // Because mx starts at 0, a row with no positive weight is left as it is.
    double mx = 0;
    for (const double v : f)
        mx = std::max(mx, v);
    if (mx <= 0)
        return false;
    bool changed = false;
    for (int i = 0; i < Channels; ++i) {
        const WeightBounds b = Bounds[component][i];
        // Example: with a largest weight of 16000 every weight doubles before clamping, so a
        // weight whose upper bound is under 32000 ends at that bound.
        const double v = std::clamp(32000 * f[i] / mx, b.lower, b.upper);
        changed = changed || v != f[i];
        f[i] = v;
    }
    return changed;
}

// Lets events run after every round and, within a round, whenever 20 ms have passed since they
// last did, so the window answers while a round at a large radius runs.
class EventPacer
{
public:
    // The pacer holds a reference to the hooks, so the hooks must outlive it.
    explicit EventPacer(const MatchHooks &hooks) : hooks_(hooks) { clock_.start(); }
    void poll()
    {
        if (clock_.hasExpired(20))
            run();
    }
    void run()
    {
        clock_.restart();
        if (hooks_.letEventsRun)
            hooks_.letEventsRun();
    }

private:
    const MatchHooks &hooks_;
    QElapsedTimer clock_;
};

// The values a weight at v tries within radius m, in order, those within its bounds only: so a
// huge radius costs nothing.
void candidateValues(double v, int m, WeightBounds b, std::vector<double> &values)
{
    values.clear();
    // Example: v = 31990, m = 20 and bounds -7500 to 32000 give k from -20 to 10, which is 31
    // values from 31970 to 32000. They come in ascending order, as the lower_bound in
    // WeightCandidates::errors needs.
    const double from = std::max(-double(m), std::ceil(b.lower - v));
    const double to = std::min(double(m), std::floor(b.upper - v));
    for (double k = from; k <= to; ++k) {
        const double u = v + k;
        // The rounding of v + k can still step past a bound.
        if (u >= b.lower && u <= b.upper)
            values.push_back(u);
    }
}

bool stopRequested(const MatchHooks &hooks)
{
    return hooks.stopRequested && hooks.stopRequested();
}

} // namespace

bool CalibrationTable::setEntry(int entry, int value)
{
    if (entry < 0 || entry >= CalibrationEntries)
        return false;
    const double v = wrap16(value);
    // Entries 0 to 2 are W in ten-thousandths, so 10000 gives 1.0. From entry 3 on they fill K,
    // F[X], F[Y] and F[Z] eight at a time, so entry 12 is F[X] channel 1.
    if (entry < 3)
        w[entry] = v / 10000;
    else
        fxyz[(entry - 3) / 8][(entry - 3) % 8] = v;
    // An entry that arrives again is marked again, and its later value replaces the earlier one.
    arrived.set(entry);
    return true;
}

std::optional<CalibrationEntry> readCalibrationLine(const QString &line)
{
    const QStringView view(line);
    // These are zero-based positions 4-5 and 7-11. A short line gives an empty or cut field, and
    // an empty field is not a number.
    const std::optional<int> entry = readInteger(view.mid(4, 2));
    const std::optional<int> value = readInteger(view.mid(7, 5));
    if (!entry || !value)
        return std::nullopt;
    return CalibrationEntry{*entry, *value};
}

void readAdcLine(const QString &line, std::array<double, Channels> &adc)
{
    const QStringView view(line);
    for (int i = 0; i < Channels; ++i) {
        // Only the first occurrence of each letter is read, with up to six characters after it.
        const qsizetype p = view.indexOf(QLatin1Char(ChannelLetters[i]));
        if (p < 0)
            continue;
        if (const std::optional<int> value = readInteger(view.mid(p + 1, 6)))
            adc[i] = wrap16(*value);
    }
}

bool MatchRows::setReference(int k, double L, double a, double b)
{
    if (!isRow(k))
        return false;
    refLab[k] = {L, a, b};
    hasReference[k] = true;
    return true;
}

bool MatchRows::setReading(int k, const QString &line)
{
    if (!isRow(k))
        return false;
    adcStrings[k] = line;
    // The line is parsed into the existing readings, so channels absent from it keep their
    // previous values.
    readAdcLine(line, adc[k]);
    hasReading[k] = true;
    return true;
}

std::array<double, 3> rawXyz(const CalibrationTable &table, const std::array<double, Channels> &adc)
{
    std::array<double, 3> raw{};
    for (int c = 0; c < 3; ++c) {
        const std::array<double, Channels> &f = table.fxyz[c + 1];
        double s = 0, d = 0;
        for (int i = 0; i < Channels; ++i) {
            // Each reading less its K offset, weighted by that component's F; d sums the weights
            // alone, and rawValue combines the two.
            s += (adc[i] - table.fxyz[0][i]) * f[i];
            d += f[i];
        }
        raw[c] = rawValue(s, d);
    }
    return raw;
}

bool whiteUsable(const MatchState &state)
{
    // The raw check keeps formWhiteFactors from dividing by a zero, negative or non-finite value.
    if (state.rows.count < 1 || !state.rows.hasReading[0])
        return false;
    const std::array<double, 3> raw = rawXyz(state.table, state.rows.adc[0]);
    return std::all_of(raw.begin(), raw.end(), [](double v) { return std::isfinite(v) && v > 0; });
}

void formWhiteFactors(MatchState &state)
{
    std::array<double, 3> white{};
    const std::array<double, 3> &ref = state.rows.refLab[0];
    // The white's reference L*a*b* is turned into XYZ. Dividing it by row 0's raw XYZ makes the
    // scaled raw XYZ of row 0 equal that XYZ.
    GetXYZ(ref[0], ref[1], ref[2], white[0], white[1], white[2]);
    const std::array<double, 3> raw = rawXyz(state.table, state.rows.adc[0]);
    for (int c = 0; c < 3; ++c)
        state.table.w[c] = white[c] / raw[c];
}

void updateRow(MatchState &state, int k)
{
    MatchRows &rows = state.rows;
    rows.lab[k] = measuredLab(state, k);
    rows.dE[k] = GetDeltaE(rows.lab[k][0], rows.lab[k][1], rows.lab[k][2], rows.refLab[k][0],
                           rows.refLab[k][1], rows.refLab[k][2]);
}

double matchingError(MatchState &state)
{
    formWhiteFactors(state);
    MatchRows &rows = state.rows;
    double sum = 0;
    int n = 0;
    // The loop starts at row 1, leaving out the white. The error is the squared L*a*b* distance,
    // not GetDeltaE: rows adding 9 (dL 1, da 2, db 2) and 1 give 5.
    for (int k = 1; k < rows.count; ++k) {
        if (!rows.takesPart(k))
            continue;
        rows.lab[k] = measuredLab(state, k);
        const double dL = rows.lab[k][0] - rows.refLab[k][0];
        const double da = rows.lab[k][1] - rows.refLab[k][1];
        const double db = rows.lab[k][2] - rows.refLab[k][2];
        sum += dL * dL + da * da + db * db;
        ++n;
    }
    return n > 0 ? sum / n : 0;
}

DeSummary allDe(MatchState &state)
{
    formWhiteFactors(state);
    DeSummary summary;
    int n = 0;
    for (int k = 0; k < state.rows.count; ++k) {
        // Every row in use is recomputed, even one that does not take part. Only rows that take
        // part enter the summary, the white among them.
        updateRow(state, k);
        if (!state.rows.takesPart(k))
            continue;
        summary.avg += state.rows.dE[k];
        summary.max = std::max(summary.max, state.rows.dE[k]);
        ++n;
    }
    if (n > 0)
        summary.avg /= n;
    return summary;
}

WeightBounds weightBounds(int component, int channel)
{
    return Bounds[component][channel];
}

int loopsFromText(const QString &text)
{
    const double loops = std::round(GetReal(text));
    // The negated test also sends NaN to 0. A value of 2.6 gives 3, and 50000 gives MaxLoops.
    if (!(loops > 0))
        return 0;
    return int(std::min(loops, double(MaxLoops)));
}

int doIteration(MatchState &state, int start, int loops, int step, const MatchHooks &hooks)
{
    // best follows the lowest average dE seen, and e0 is the matching error that the search holds
    // and lowers.
    double best = allDe(state).avg;
    double e0 = matchingError(state);
    EventPacer events(hooks);
    const auto poll = [&events] { events.poll(); };
    std::vector<double> values, errors;
    int n = 0;
    for (;;) {
        const double eBefore = e0;
        // The radius shrinks by step each round but never goes below 20: start 100 with step 1
        // gives 100, 99 and so on down to 20.
        const int m = std::max(start - n * step, 20);
        for (int c = 0; c < 3; ++c) {
            std::array<double, Channels> &f = state.table.fxyz[c + 1];
            // The clamp can move the table off the error the search holds; take the table's own.
            if (rescaleRow(f, c))
                e0 = matchingError(state);
            for (int i = 0; i < Channels; ++i) {
                candidateValues(f[i], m, Bounds[c][i], values);
                errors.resize(values.size());
                // This passes e0 as the bound, so a value ruled out keeps an infinite error and is
                // never taken.
                WeightCandidates(state, c, i).errors(values, e0, errors, poll);
                // Taken in order, a later value must be strictly better: as if tried one by one.
                for (size_t j = 0; j < values.size(); ++j) {
                    if (errors[j] < e0) {
                        f[i] = values[j];
                        e0 = errors[j];
                    }
                }
            }
        }
        ++n;
        const DeSummary de = allDe(state);
        best = std::min(best, de.avg);
        if (hooks.showRound)
            hooks.showRound({n, e0, de.avg, de.max, best});
        events.run();
        // A run makes at most loops + 1 rounds, and loops 0 still makes one round at radius 20.
        // eBefore is taken at the start of the round, so a rescale that raises e0 also ends the
        // run.
        if (stopRequested(hooks) || n > loops || eBefore - e0 < 0.00001)
            return n;
    }
}

MatchResult matchColor(MatchState &state, int loops, const MatchHooks &hooks)
{
    MatchResult result;
    if (!whiteUsable(state)) {
        result.refused = true;
        return result;
    }
    result.de = allDe(state);
    if (hooks.letEventsRun)
        hooks.letEventsRun();
    loops = std::clamp(loops, 0, MaxLoops);
    int n = 0;
    // There are up to 1001 runs. The search goes on only while the largest dE is 1 or more, no
    // stop is requested and the last run took two rounds or more.
    do {
        ++result.runs;
        n = doIteration(state, loops, loops, 1, hooks);
        result.de = allDe(state);
        if (hooks.showRun)
            hooks.showRun(result.runs);
    } while (result.runs <= 1000 && result.de.max >= 1 && !stopRequested(hooks) && n >= 2);
    result.de = allDe(state);
    return result;
}

std::optional<ConfigWords> configWords(const CalibrationTable &table)
{
    if (!table.complete())
        return std::nullopt;
    ConfigWords words;
    for (int c = 0; c < 3; ++c) {
        // std::round rounds halves away from zero: W 0.98765 gives 9876.5 and then 9877. The
        // negated range tests also reject NaN.
        const double w = std::round(table.w[c] * 10000);
        if (!(w >= 1 && w <= 32767))
            return std::nullopt;
        words.w[c] = int(w);
        for (int i = 0; i < Channels; ++i) {
            const double f = std::round(table.fxyz[c + 1][i]);
            if (!(f >= -32768 && f <= 32767))
                return std::nullopt;
            words.f[c][i] = int(f);
        }
    }
    return words;
}

QStringList configCommands(const ConfigWords &words)
{
    const auto hex = [](int value, int digits) {
        // Negative words show as their 16-bit two's complement, so -1 gives FFFF.
        return QString::number(quint16(value), 16).toUpper().rightJustified(digits, u'0');
    };
    QStringList commands;
    for (int c = 0; c < 3; ++c) {
        // W goes to 20100, 20102 and 20104 (hex), so W 10000 gives "EP 20100 2710". The F rows go
        // as eight words each to 20116, 20126 and 20136.
        commands << QStringLiteral("EP %1 %2")
                        .arg(QString::number(0x20100 + 2 * c, 16).toUpper(), hex(words.w[c], 4));
        QString weights =
            QStringLiteral("Ep %1 8").arg(QString::number(0x20116 + 16 * c, 16).toUpper());
        for (const int f : words.f[c])
            weights += u' ' + hex(f, 4);
        commands << weights;
    }
    return commands;
}

} // namespace kzr::service
