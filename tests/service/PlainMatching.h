/*
 * The plain side keeps everything in doubles: per channel offsets K, weights F and white factors
 * W. Row 0 is the white; E and AllDe both refresh W from it first, so W always follows the current
 * F. DoIteration is a coordinate search over each weight, with rescaling and clamping to fixed
 * bounds. Fixture writes one made-up data set both into a MatchState, through setEntry, setReading
 * and setReference, and into an oracle Table and rows, so a test can compare the program and this
 * copy outright.
 */
#pragma once

// The matching formulas evaluated as plainly as they read, kept apart from the program's search,
// and small fixtures of references with readings from a made-up sensor.

#include "core/mymath.h"
#include "service/Matching.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kzr::plainmatch {

using namespace kzr::service;

namespace oracle {

// W scales X, Y and Z. K is subtracted from each of the 8 channels. F[c][i] weights channel i for
// output c.
struct Table
{
    double W[3] = {};
    double K[8] = {};
    double F[3][8] = {};
};

// Each output's own channel (X, Y and Z are channels 5, 6 and 7) may not fall below 5000. All
// other weights may go down to -7500.
const double Lower[3][8] = {{-7500, -7500, -7500, -7500, -7500, 5000, -7500, -7500},
                            {-7500, -7500, -7500, -7500, -7500, -7500, 5000, -7500},
                            {-7500, -7500, -7500, -7500, -7500, -7500, -7500, 5000}};
const double Upper[3][8] = {{32000, 32000, 12500, 7500, 7500, 32000, 12500, 7500},
                            {7500, 20000, 32000, 12500, 7500, 7500, 32000, 7500},
                            {7500, 7500, 20000, 32000, 32000, 7500, 7500, 32000}};

struct Row
{
    double ref[3];
    double adc[8];
};

// raw = Σ (adc - K) × F / (250 × Σ F). When the weights sum to 0, S is returned undivided.
void Raw(const Table &t, const Row &row, double raw[3])
{
    for (int c = 0; c < 3; ++c) {
        double S = 0, D = 0;
        for (int i = 0; i < 8; ++i) {
            S += (row.adc[i] - t.K[i]) * t.F[c][i];
            D += t.F[c][i];
        }
        raw[c] = D != 0 ? S / (250 * D) : S;
    }
}

// rows must not be empty. W is chosen so the white's raw values map onto its reference XYZ.
void WhiteFactors(Table &t, const std::vector<Row> &rows)
{
    double ref[3], raw[3];
    GetXYZ(rows[0].ref[0], rows[0].ref[1], rows[0].ref[2], ref[0], ref[1], ref[2]);
    Raw(t, rows[0], raw);
    for (int c = 0; c < 3; ++c)
        t.W[c] = ref[c] / raw[c];
}

void Measured(const Table &t, const Row &row, double lab[3])
{
    double raw[3];
    Raw(t, row, raw);
    GetLab(raw[0] * t.W[0], raw[1] * t.W[1], raw[2] * t.W[2], lab[0], lab[1], lab[2]);
}

// The mean of squared L*a*b* differences over every row but the white. A single row gives 0. As a
// side effect, W is refreshed.
double E(Table &t, const std::vector<Row> &rows)
{
    WhiteFactors(t, rows);
    double sum = 0;
    for (size_t k = 1; k < rows.size(); ++k) {
        double lab[3];
        Measured(t, rows[k], lab);
        const double dL = lab[0] - rows[k].ref[0], da = lab[1] - rows[k].ref[1],
                     db = lab[2] - rows[k].ref[2];
        sum += dL * dL + da * da + db * db;
    }
    return rows.size() > 1 ? sum / double(rows.size() - 1) : 0;
}

struct De
{
    double avg, max;
};

// Unlike E, the white row is included and the average runs over all rows.
De AllDe(Table &t, const std::vector<Row> &rows)
{
    WhiteFactors(t, rows);
    De de{0, 0};
    for (const Row &row : rows) {
        double lab[3];
        Measured(t, row, lab);
        const double d = GetDeltaE(lab[0], lab[1], lab[2], row.ref[0], row.ref[1], row.ref[2]);
        de.avg += d;
        de.max = std::max(de.max, d);
    }
    de.avg /= double(rows.size());
    return de;
}

// The search run; with `recomputeAfterClamp` the error is taken afresh after a rescale.
int DoIteration(Table &t, const std::vector<Row> &rows, int start, int loops, int step,
                bool recomputeAfterClamp, std::vector<double> *e0s)
{
    AllDe(t, rows);
    double E0 = E(t, rows);
    int n = 0;
    for (;;) {
        const double Ebefore = E0;
        // The radius shrinks by step each round, down to a floor of 20. For example, start 25 with
        // step 1 tries 25, 24 … 20, 20.
        int m = start - n * step;
        if (m < 20)
            m = 20;
        for (int c = 0; c < 3; ++c) {
            double mx = 0;
            for (int i = 0; i < 8; ++i)
                if (t.F[c][i] > mx)
                    mx = t.F[c][i];
            if (mx > 0) {
                bool changed = false;
                for (int i = 0; i < 8; ++i) {
                    // The largest weight is rescaled to 32000 and then every weight is clamped to
                    // its bounds. This happens only when some weight is positive.
                    double v = 32000 * t.F[c][i] / mx;
                    v = std::min(std::max(v, Lower[c][i]), Upper[c][i]);
                    changed = changed || v != t.F[c][i];
                    t.F[c][i] = v;
                }
                // Without the recompute, E0 keeps the error from before the clamp.
                if (changed && recomputeAfterClamp)
                    E0 = E(t, rows);
            }
            for (int i = 0; i < 8; ++i) {
                const double v = t.F[c][i];
                double keep = v;
                // Every in-bound value within ±m of the weight is tried. Only a strictly lower
                // error replaces the kept one, so a tie keeps the earlier value.
                for (int k = -m; k <= m; ++k) {
                    const double u = v + k;
                    if (u >= Lower[c][i] && u <= Upper[c][i]) {
                        t.F[c][i] = u;
                        const double e = E(t, rows);
                        if (e < E0) {
                            keep = u;
                            E0 = e;
                        }
                    }
                }
                t.F[c][i] = keep;
            }
        }
        ++n;
        AllDe(t, rows);
        if (e0s)
            e0s->push_back(E0);
        // The round count is returned once it exceeds loops, or the round gained less than
        // 0.00001. With loops 0, one round runs.
        if (n > loops || Ebefore - E0 < 0.00001)
            return n;
    }
}

} // namespace oracle

// White and some patches whose readings come from a made-up sensor, against a rough table; the
// program's state and the plain evaluation's copy of the same.
struct Fixture
{
    MatchState state;
    oracle::Table table;
    std::vector<oracle::Row> rows;

    // The fixture holds patches + 1 rows, white first. Entries 0 to 2 set W to 1.0, 3 + i the
    // offsets, and 11 + 8c + i the weights.
    explicit Fixture(int patches = 5)
    {
        const double labs[][3] = {{92.0, 0.0, 2.6},    {52.0, 60.0, 30.0},   {60.0, -40.0, 20.0},
                                  {45.0, 10.0, -45.0}, {85.0, -5.0, 70.0},   {30.0, 2.0, 1.0},
                                  {70.0, 30.0, -10.0}, {40.0, -20.0, -30.0}, {55.0, 45.0, 50.0},
                                  {65.0, -30.0, 5.0},  {75.0, 12.0, 35.0}};
        const double k[8] = {12, 9, 15, 11, 8, 10, 14, 13};
        const double f[3][8] = {{8000, 0, 7000, 0, 0, 16000, 0, 0},
                                {0, 1000, 8000, 0, 0, 0, 16000, 0},
                                {0, 0, 0, 2000, 8000, 0, 0, 16000}};
        for (int e = 0; e < 3; ++e)
            state.table.setEntry(e, 10000);
        for (int i = 0; i < 8; ++i) {
            table.K[i] = k[i];
            state.table.setEntry(3 + i, int(k[i]));
            for (int c = 0; c < 3; ++c) {
                table.F[c][i] = f[c][i];
                state.table.setEntry(11 + 8 * c + i, int(f[c][i]));
            }
        }
        for (int r = 0; r <= patches; ++r) {
            // The 11 colours repeat. From row 11 on, L is lowered by r % 7 to make the repeats
            // differ.
            const double *lab = labs[r % 11];
            const double L = lab[0] - (r >= 11 ? r % 7 : 0);
            double X, Y, Z;
            GetXYZ(L, lab[1], lab[2], X, Y, Z);
            // A sensor whose channels do not follow X, Y, Z exactly.
            const double wobble = 1.0 + 0.03 * std::sin(r * 1.7);
            const double adc[8] = {60 * X * wobble + 5 * Y,  40 * X + 30 * Y, 50 * Y + 5 * Z,
                                   30 * Y + 30 * Z * wobble, 60 * Z,          80 * X,
                                   80 * Y * wobble,          80 * Z};
            oracle::Row row{{L, lab[1], lab[2]}, {}};
            QString line;
            for (int i = 0; i < 8; ++i) {
                // The reading is rounded and lifted by the offset. The line gives each channel's
                // letter and a 6-wide number, the same form readAdcLine parses.
                row.adc[i] = std::round(adc[i]) + k[i];
                line += QStringLiteral("%1%2 ").arg(QChar("ROGCBXYZ"[i])).arg(int(row.adc[i]), 6);
            }
            rows.push_back(row);
            state.rows.setReference(r, L, lab[1], lab[2]);
            state.rows.setReading(r, line);
        }
        // Rows 0 to patches were set above, so count covers exactly them.
        state.rows.count = patches + 1;
    }
};

} // namespace kzr::plainmatch
