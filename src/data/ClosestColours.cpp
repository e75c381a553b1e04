#include "data/ClosestColours.h"

#include "core/mymath.h"
#include "data/Table.h"

#include <array>
#include <optional>

namespace kzr::data {

namespace {

constexpr int Slots = 3;
constexpr double Limit = 15.0;

} // namespace

QList<ClosestColour> closestColours(const Table &colours, double L, double a, double b)
{
    const int name = colours.fieldIndex(QStringLiteral("Name"));
    const int fl = colours.fieldIndex(QStringLiteral("L"));
    const int fa = colours.fieldIndex(QStringLiteral("a"));
    const int fb = colours.fieldIndex(QStringLiteral("b"));
    if (name < 0 || fl < 0 || fa < 0 || fb < 0)
        return {};
    std::array<std::optional<ClosestColour>, Slots> places;
    // The stored values are read in place: the row's name becomes a text only once it is placed.
    for (int row = 0; row < colours.recordCount(); ++row) {
        const QVariant &rowName = colours.rawValue(row, name);
        if (rowName.isNull() || rowName.toString().isEmpty())
            continue;
        const double rowL = colours.rawValue(row, fl).toDouble();
        const double rowA = colours.rawValue(row, fa).toDouble();
        const double rowB = colours.rawValue(row, fb).toDouble();
        const double dE = GetDeltaE(rowL, rowA, rowB, L, a, b);
        // The first slot that is empty or not nearer takes the row; the ones behind move down.
        for (int s = 0; s < Slots; ++s) {
            if (places[s] && places[s]->dE < dE)
                continue;
            for (int t = Slots - 1; t > s; --t)
                places[t] = places[t - 1];
            places[s] = ClosestColour{rowName.toString(), rowL, rowA, rowB, dE};
            break;
        }
    }
    QList<ClosestColour> found;
    for (const auto &slot : places)
        if (slot && slot->dE < Limit)
            found.append(*slot);
    return found;
}

} // namespace kzr::data
