/*
 * Builds the rows handed to the matching window, either from book places with the white first or
 * from the ISO rows.
 */
#include "service/MatchGrid.h"

#include "device/Records.h"

#include <algorithm>

namespace kzr::service {

using device::EmptyPlace;
using device::IsoRows;

QList<MatchReference> matchRowsFromBooks(const QList<MatchReference> &places, int *leftOut)
{
    QList<MatchReference> rows{{QStringLiteral("16777215"), QStringLiteral("92.0"),
                                QStringLiteral("0.0"), QStringLiteral("2.6")}};
    for (const MatchReference &place : places)
        if (!place[0].isEmpty() && place[0] != QLatin1String(EmptyPlace))
            rows.append(place);
    if (leftOut)
        *leftOut = int(std::max<qsizetype>(rows.size() - MaxMatchRows, 0));
    rows.resize(std::min<qsizetype>(rows.size(), MaxMatchRows));
    return rows;
}

QList<MatchReference> matchRowsFromIso(const QList<MatchReference> &isoRows)
{
    return isoRows.mid(0, IsoRows);
}

} // namespace kzr::service
