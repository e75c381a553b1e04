#include "service/WeightCandidates.h"

#include "core/mymath.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

namespace kzr::service {

namespace {

// Values per chunk: the calling thread checks in between chunks.
constexpr int ChunkSize = 256;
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
    : component_(component), afterCount_(Channels - 1 - channel)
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

void WeightCandidates::chunk(const double *values, double *errors, int count) const
{
    std::array<double, ChunkSize> d, w, x, sum{};
    sumsAt(d_, values, d.data(), count);
    sumsAt(white_, values, x.data(), count);
    for (int j = 0; j < count; ++j)
        w[j] = whiteRef_ / rawValue(x[j], d[j]);
    for (int r = 0; r < rowCount_; ++r) {
        const Row &row = rows_[r];
        sumsAt(row.s, values, x.data(), count);
        for (int j = 0; j < count; ++j)
            x[j] = kzr::core::labCompressed(component_, rawValue(x[j], d[j]) * w[j]);
        for (int j = 0; j < count; ++j) {
            std::array<double, 3> f = row.compressed;
            f[component_] = x[j];
            double L = 0, a = 0, b = 0;
            kzr::core::labOfCompressed(f[0], f[1], f[2], L, a, b);
            const double dL = L - row.ref[0];
            const double da = a - row.ref[1];
            const double db = b - row.ref[2];
            sum[j] += dL * dL + da * da + db * db;
        }
    }
    for (int j = 0; j < count; ++j)
        errors[j] = rowCount_ > 0 ? sum[j] / rowCount_ : 0;
}

void WeightCandidates::errors(std::span<const double> values, std::span<double> errors,
                              const std::function<void()> &betweenChunks) const
{
    const int count = int(values.size());
    const int chunks = (count + ChunkSize - 1) / ChunkSize;
    std::atomic<int> next = 0;
    const auto work = [&](bool calling) {
        for (int c = next++; c < chunks; c = next++) {
            const int from = c * ChunkSize;
            chunk(values.data() + from, errors.data() + from, std::min(ChunkSize, count - from));
            if (calling && betweenChunks)
                betweenChunks();
        }
    };
    static const unsigned cores = std::thread::hardware_concurrency();
    std::optional<std::jthread> helper;
    if (chunks > 1 && cores > 1 && long(count) * std::max(rowCount_, 1) >= ThreadedWork)
        helper.emplace(work, false);
    work(true);
}

} // namespace kzr::service
