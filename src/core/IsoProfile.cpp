/*
 * Builds, once, the table that maps each ISOREF key to its check-table cell. For n = 3, ISO_L3 to
 * ISO_dE3 fill columns 1 to 4 of row 3 and ISO_rgb3 column 0. The tone keys are shifted down one
 * row, so ISO_752 lands at row 3, column 5.
 */
#include "core/IsoProfile.h"

namespace kzr::core {

namespace {

QList<IsoProfileKey> makeKeys()
{
    QList<IsoProfileKey> keys;
    for (int n = 1; n <= 11; ++n) {
        const QString number = QString::number(n);
        keys.append({"ISO_L" + number, n, 1});
        keys.append({"ISO_a" + number, n, 2});
        keys.append({"ISO_b" + number, n, 3});
        keys.append({"ISO_dE" + number, n, 4});
        keys.append({"ISO_rgb" + number, n, 0});
    }
    for (int n = 1; n <= 4; ++n) {
        const QString number = QString::number(n);
        keys.append({"ISO_75" + number, n + 1, 5});
        keys.append({"ISO_50" + number, n + 1, 6});
        keys.append({"ISO_25" + number, n + 1, 7});
    }
    return keys;
}

} // namespace

const QList<IsoProfileKey> &isoProfileKeys()
{
    static const QList<IsoProfileKey> keys = makeKeys();
    return keys;
}

} // namespace kzr::core
