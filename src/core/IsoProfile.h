#pragma once

#include <QList>
#include <QString>

namespace kzr::core {

// One key of the configuration section "ISOREF" and the ISO check table cell it holds.
struct IsoProfileKey
{
    QString name;
    int row;
    int column;
};

// The keys in the order they are stored: ISO_L1, ISO_a1, ISO_b1, ISO_dE1, ISO_rgb1 ... row 11,
// then the tone values ISO_751, ISO_501, ISO_251 ... of rows 2 to 5.
const QList<IsoProfileKey> &isoProfileKeys();

} // namespace kzr::core
