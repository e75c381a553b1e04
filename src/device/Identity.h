#pragma once

#include <QString>
#include <QtGlobal>

namespace kzr::device {

// The instrument's identity: the model field of the reply to "I" and the fields of the
// configuration line (the reply to "Ec"), as the identity card shows them.

// Positions 11 to 16 of the identity line.
QString identityModel(const QString &identityLine);

// One letter for each of bits 15, 14, 13, 12: E/T, P/U, L/S, V/K (set/clear).
QString typeLetters(quint16 typeWord);

// The card's cells from four 4-digit hexadecimal words of the configuration line: serial
// (positions 16-19) in decimal, type word (26-29) as letters, production (21-24) and calibration
// (46-49) date words as year/month/day. A field that is not exactly four hexadecimal digits
// (line too short, another character) shows as "?"; the other cells still decode.
struct ConfigFields
{
    QString serial, type, production, calibration;
};
ConfigFields decodeConfig(const QString &configLine);

} // namespace kzr::device
