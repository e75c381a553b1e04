#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// Named sets of matching references, each a table "CALREF" + name of the colour database with
// the fields Name, rgb, L, a, b, one row per reference in grid order, the white first.
namespace kzr::data {

class Database;

// One reference as the matching grid holds it: the texts of its columns 0 to 4 (name, display
// colour, L, a, b).
using ReferenceTexts = std::array<QString, 5>;

// The names of the sets the database holds (tables named "CALREF" and more), without "CALREF",
// in the database's order of table names. Other tables are not sets.
QStringList referenceSetNames(const Database &database);

// The first `maxRows` references of a set, in table order, as their fields' texts. A database
// that is not connected or a set that does not exist gives no rows; `error` tells why a set that
// exists could not be read.
QList<ReferenceTexts> loadReferenceSet(Database &database, const QString &name, int maxRows,
                                       QString *error = nullptr);

// Where a grid of references is cut before it is saved: the first row from which on nothing is
// saved (a row missing L, a or b, or holding exactly "0" in all three), and whether a complete
// row follows it (the cut would drop a reference, so the grid is not saved).
struct ReferenceCut
{
    int rows = 0; // the references kept: rows 0 to rows - 1 of those given
    bool drops = false;
};
ReferenceCut referenceCut(const QList<ReferenceTexts> &rows);

// Replaces the set `name` (made when it does not exist) by these references, in one transaction:
// either the whole set is written or the database stays as it was. L, a, b are read from their
// texts and rgb computed from them. Returns the engine's message on failure, else empty.
QString saveReferenceSet(Database &database, const QString &name,
                         const QList<ReferenceTexts> &rows);

} // namespace kzr::data
