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
    for (int row = 0; row < colours.recordCount(); ++row) {
        ClosestColour colour{colours.value(row, name).toString(), colours.value(row, fl).toDouble(),
                             colours.value(row, fa).toDouble(), colours.value(row, fb).toDouble()};
        if (colour.name.isEmpty())
            continue;
        colour.dE = GetDeltaE(colour.L, colour.a, colour.b, L, a, b);
        // The first slot that is empty or not nearer takes the row; the ones behind move down.
        for (int s = 0; s < Slots; ++s) {
            if (places[s] && places[s]->dE < colour.dE)
                continue;
            for (int t = Slots - 1; t > s; --t)
                places[t] = places[t - 1];
            places[s] = colour;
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
