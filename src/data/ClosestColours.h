#pragma once

#include <QList>
#include <QString>

namespace kzr::data {

class Table;

// A library colour found near a reference colour.
struct ClosestColour
{
    QString name;
    double L = 0, a = 0, b = 0;
    double dE = 0; // CIE 1976 difference to the reference
};

// The three library colours (COLORLIB) nearest to L, a, b whose difference is below 15.0,
// nearest first; among equal differences the row later in the table stands first. One pass over
// the rows held in memory; the cursor does not move. Rows without a name are passed over.
QList<ClosestColour> closestColours(const Table &colours, double L, double a, double b);

} // namespace kzr::data
