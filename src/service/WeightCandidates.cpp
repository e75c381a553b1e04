#include "service/WeightCandidates.h"

#include "core/mymath.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

namespace kzr::service {

namespace {

// Blocks per chunk: the calling thread checks in between chunks, every few hundred values.
constexpr int BlocksPerChunk = 8;
// Row evaluations below which a second thread costs more than it saves.
constexpr long ThreadedWork = 8192;

} // namespace

WeightCandidates::Sum WeightCandidates::termsOf(const std::array<double, Channels> &factors,
                                                const std::array<double, Channels> &weights,
                                                int channel)
{
    Sum sum;
    for (int j = 0; j < channel; ++j)
        sum.before += factors[j] * weights[j];
    sum.factor = factors[channel];
    for (int j = channel + 1; j < Channels; ++j)
        sum.after[j - channel - 1] = factors[j] * weights[j];
    return sum;
}

WeightCandidates::WeightCandidates(const MatchState &state, int component, int channel)
    : component_(component), current_(state.table.fxyz[component + 1][channel]),
      afterCount_(Channels - 1 - channel)
{
    MatchState held = state;
    formWhiteFactors(held);
    const CalibrationTable &table = held.table;
    const std::array<double, Channels> &weights = table.fxyz[component + 1];
    const auto factors = [&](int k) {
        std::array<double, Channels> corrected{};
        for (int j = 0; j < Channels; ++j)
            corrected[j] = held.rows.adc[k][j] - table.fxyz[0][j];
        return corrected;
    };
    std::array<double, Channels> ones;
    ones.fill(1);
    d_ = termsOf(ones, weights, channel);
    white_ = termsOf(factors(0), weights, channel);
    std::array<double, 3> white{};
    const std::array<double, 3> &whiteLab = held.rows.refLab[0];
    GetXYZ(whiteLab[0], whiteLab[1], whiteLab[2], white[0], white[1], white[2]);
    whiteRef_ = white[component];

    for (int k = 1; k < held.rows.count; ++k) {
        if (!held.rows.takesPart(k))
            continue;
        Row &row = rows_[rowCount_++];
        row.s = termsOf(factors(k), weights, channel);
        const std::array<double, 3> raw = rawXyz(table, held.rows.adc[k]);
        for (int c = 0; c < 3; ++c)
            row.compressed[c] = kzr::core::labCompressed(c, raw[c] * table.w[c]);
        row.ref = held.rows.refLab[k];
    }
}

void WeightCandidates::sumsAt(const Sum &sum, const double *values, double *out, int count) const
{
    for (int j = 0; j < count; ++j)
        out[j] = sum.before + sum.factor * values[j];
    for (int a = 0; a < afterCount_; ++a)
        for (int j = 0; j < count; ++j)
            out[j] += sum.after[a];
}

WeightCandidates::TermBounds WeightCandidates::termBounds(const Row &row, double lo,
                                                          double hi) const
{
    // L*, a*, b* are linear in the compressed value: a difference to the reference is smallest
    // at an end of the span, or 0 within it, and largest at an end. The margins cover the
    // rounding of the bounds, of the exact error and of labCompressedNear many times over.
    std::array<double, 3> fLo = row.compressed, fHi = fLo;
    fLo[component_] = lo - 1e-12 * std::abs(lo);
    fHi[component_] = hi + 1e-12 * std::abs(hi);
    std::array<double, 3> labLo{}, labHi{};
    kzr::core::labOfCompressed(fLo[0], fLo[1], fLo[2], labLo[0], labLo[1], labLo[2]);
    kzr::core::labOfCompressed(fHi[0], fHi[1], fHi[2], labHi[0], labHi[1], labHi[2]);
    TermBounds bounds;
    for (int q = 0; q < 3; ++q) {
        const double p = labLo[q] - row.ref[q];
        const double u = labHi[q] - row.ref[q];
        // Not a number: no bound either way.
        if (std::isnan(p) || std::isnan(u)) {
            bounds.most = std::numeric_limits<double>::infinity();
            continue;
        }
        const double nearest = (p <= 0) != (u <= 0) ? 0 : std::min(std::abs(p), std::abs(u));
        const double shortened = nearest - 1e-9 - 1e-12 * nearest;
        if (shortened > 0)
            bounds.least += shortened * shortened;
        const double farthest = std::max(std::abs(p), std::abs(u));
        const double lengthened = farthest + 1e-9 + 1e-12 * farthest;
        bounds.most += lengthened * lengthened;
    }
    return bounds;
}

bool WeightCandidates::above(double leastSum, double below) const
{
    return leastSum * (1 - 1e-10) > below * rowCount_;
}

double WeightCandidates::exactError(const Xs &x, int j) const
{
    double sum = 0;
    for (int r = 0; r < rowCount_; ++r) {
        const Row &row = rows_[r];
        std::array<double, 3> f = row.compressed;
        f[component_] = kzr::core::labCompressed(component_, x[r][j]);
        double L = 0, a = 0, b = 0;
        kzr::core::labOfCompressed(f[0], f[1], f[2], L, a, b);
        const double dL = L - row.ref[0];
        const double da = a - row.ref[1];
        const double db = b - row.ref[2];
        sum += dL * dL + da * da + db * db;
    }
    return rowCount_ > 0 ? sum / rowCount_ : 0;
}

double WeightCandidates::block(const double *values, double *errors, int count, double below) const
{
    std::array<double, BlockSize> d, w, s;
    Xs x;
    sumsAt(d_, values, d.data(), count);
    sumsAt(white_, values, s.data(), count);
    for (int j = 0; j < count; ++j)
        w[j] = whiteRef_ / rawValue(s[j], d[j]);
    for (int r = 0; r < rowCount_; ++r) {
        sumsAt(rows_[r].s, values, s.data(), count);
        for (int j = 0; j < count; ++j)
            x[r][j] = rawValue(s[j], d[j]) * w[j];
    }
    std::fill(errors, errors + count, std::numeric_limits<double>::infinity());

    // The compression does not decrease: over the block, each row's value lies between those
    // at its smallest and largest X (a row with an X that is not a number gives no bound).
    double least = 0;
    for (int r = 0; r < rowCount_ && !above(least, below); ++r) {
        double lo = x[r][0], hi = lo;
        bool numbers = true;
        for (int j = 0; j < count; ++j) {
            lo = std::min(lo, x[r][j]);
            hi = std::max(hi, x[r][j]);
            numbers = numbers && !std::isnan(x[r][j]);
        }
        if (numbers)
            least += termBounds(rows_[r], kzr::core::labCompressedNear(component_, lo),
                                kzr::core::labCompressedNear(component_, hi))
                         .least;
    }
    if (above(least, below))
        return below;

    // Then each value by the near compression: bounds from below and above. The lowest bound
    // from above also rules values out; the exact error is taken only where none can decide.
    std::array<double, BlockSize> leastOf;
    for (int j = 0; j < count; ++j) {
        TermBounds sum;
        for (int r = 0; r < rowCount_ && !above(sum.least, below); ++r) {
            const double near = kzr::core::labCompressedNear(component_, x[r][j]);
            const TermBounds row = termBounds(rows_[r], near, near);
            sum.least += row.least;
            sum.most += row.most;
        }
        leastOf[j] = sum.least;
        if (!above(sum.least, below) && rowCount_ > 0)
            below = std::min(below, sum.most * (1 + 1e-10) / rowCount_);
    }
    for (int j = 0; j < count; ++j) {
        if (above(leastOf[j], below))
            continue;
        errors[j] = exactError(x, j);
        below = std::min(below, errors[j]);
    }
    return below;
}

void WeightCandidates::errors(std::span<const double> values, double below,
                              std::span<double> errors,
                              const std::function<void()> &betweenChunks) const
{
    const int count = int(values.size());
    const int blocks = (count + BlockSize - 1) / BlockSize;
    const int chunks = (blocks + BlocksPerChunk - 1) / BlocksPerChunk;
    // Blocks from the weight's present value outwards: the best values usually lie near it, and
    // the lowest error found early lets the bound pass over most of the rest.
    const int centre = std::min(
        int(std::lower_bound(values.begin(), values.end(), current_) - values.begin()) / BlockSize,
        blocks - 1);
    const int near = std::min(centre, blocks - 1 - centre);
    const auto outwards = [&](int t) {
        if (t <= 2 * near)
            return t % 2 ? centre + (t + 1) / 2 : centre - t / 2;
        return centre < blocks - 1 - centre ? centre + (t - near) : centre - (t - near);
    };
    // The lowest error so far bounds the rest: a value above it cannot be the one the search
    // keeps, and a value whose error is not below `below` is never taken.
    std::atomic<double> lowest = below;
    std::atomic<int> next = 0;
    const auto work = [&](bool calling) {
        for (int c = next++; c < chunks; c = next++) {
            for (int t = c * BlocksPerChunk; t < std::min(blocks, (c + 1) * BlocksPerChunk); ++t) {
                const int from = outwards(t) * BlockSize;
                const double least = block(values.data() + from, errors.data() + from,
                                           std::min(BlockSize, count - from),
                                           lowest.load(std::memory_order_relaxed));
                double seen = lowest.load(std::memory_order_relaxed);
                while (least < seen && !lowest.compare_exchange_weak(seen, least)) {
                }
            }
            if (calling && betweenChunks)
                betweenChunks();
        }
    };
    static const unsigned cores = std::thread::hardware_concurrency();
    std::optional<std::jthread> helper;
    if (chunks > 1 && cores > 1 && long(count) * std::max(rowCount_, 1) >= ThreadedWork) {
        try {
            helper.emplace(work, false);
        } catch (const std::system_error &) {
            // No thread to be had: this one does it all.
        }
    }
    work(true);
}

} // namespace kzr::service
