#pragma once

#include "service/Matching.h"

#include <functional>
#include <span>

namespace kzr::service {

// Raw value of one component from the sum S of offset-corrected readings times weights and the sum
// D of the weights.
inline double rawValue(double s, double d)
{
    return d != 0 ? s / (250 * d) : s;
}

// The matching error for many values of one weight F[c][i], all else held. What such a change
// leaves alone is taken from the state once: the other two components of every row, compressed,
// and the terms of S and D before and after channel i. Bounds from a near cube root rule out most
// values; where a value can still win, its error costs one exact cube root per row instead of
// three and is bit for bit the one matchingError gives: the same sums in the same order.
class WeightCandidates
{
public:
    WeightCandidates(const MatchState &state, int component, int channel);

    // errors[j] := the error with the weight at values[j] (in increasing order), or infinity
    // where that error is provably not below `below` or above another value's: taking the
    // first strict improvements in order ends on the same value and error as with every error.
    // A large batch is shared with a second thread; `betweenChunks` is called on the calling
    // thread after every few hundred values.
    void errors(std::span<const double> values, double below, std::span<double> errors,
                const std::function<void()> &betweenChunks) const;

private:
    // Values whose error is bounded together.
    static constexpr int BlockSize = 32;

    // The terms of S (or of D) of one row: those before channel i summed, the factor of the
    // weight, and the products after channel i.
    struct Sum
    {
        double before = 0;
        double factor = 0;
        std::array<double, Channels - 1> after{};
    };
    struct Row
    {
        Sum s;
        std::array<double, 3> compressed{}; // the held components
        std::array<double, 3> ref{};
    };

    static Sum termsOf(const std::array<double, Channels> &factors,
                       const std::array<double, Channels> &weights, int channel);
    // out[j] := the sum with the weight at values[j].
    void sumsAt(const Sum &sum, const double *values, double *out, int count) const;
    // X of every row at each value of a block.
    using Xs = std::array<std::array<double, BlockSize>, MaxMatchRows>;
    // Bounds of a row's squared difference to its reference with the compressed value anywhere
    // from lo to hi.
    struct TermBounds
    {
        double least = 0;
        double most = 0;
    };
    TermBounds termBounds(const Row &row, double lo, double hi) const;
    // A sum of such bounds shows the error above `below`.
    bool above(double leastSum, double below) const;
    double exactError(const Xs &x, int j) const;
    // The errors of a block where they can be below `below` (and below one another), infinity
    // elsewhere; returns the smallest of `below` and those errors.
    double block(const double *values, double *errors, int count, double below) const;

    int component_;
    double current_; // the weight's present value
    int afterCount_;
    Sum d_;
    Sum white_;
    double whiteRef_ = 0; // the white reference's value of the component
    std::array<Row, MaxMatchRows> rows_{};
    int rowCount_ = 0;
};

} // namespace kzr::service
