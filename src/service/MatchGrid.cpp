#include "service/MatchGrid.h"

namespace kzr::service {

namespace {

constexpr int IsoRows = 11;
// The instrument reports an empty place as this display colour.
constexpr char EmptyPlace[] = "EMPTY";

} // namespace

QList<MatchReference> matchRowsFromBooks(const QList<MatchReference> &places)
{
    QList<MatchReference> rows{{QStringLiteral("16777215"), QStringLiteral("92.0"),
                                QStringLiteral("0.0"), QStringLiteral("2.6")}};
    for (const MatchReference &place : places) {
        if (rows.size() == MaxMatchRows)
            break;
        if (!place[0].isEmpty() && place[0] != QLatin1String(EmptyPlace))
            rows.append(place);
    }
    return rows;
}

QList<MatchReference> matchRowsFromIso(const QList<MatchReference> &isoRows)
{
    return isoRows.mid(0, IsoRows);
}

} // namespace kzr::service
