#pragma once

#include <QString>
#include <QtGlobal>

// Colour science of the program. CIELAB values are relative to the D50 white
// (96.422, 100, 82.521).

// The number at the start of text; a comma counts as the decimal point and the first '%' and
// '"' are ignored. 0 when the text does not start with a number.
double GetReal(const QString &text);
void GetLab(double X, double Y, double Z, double &L, double &a, double &b);
void GetXYZ(double L, double a, double b, double &X, double &Y, double &Z);
// CIE 1976 colour difference.
double GetDeltaE(double L1, double a1, double b1, double L2, double a2, double b2);
// Screen colour of a D50 XYZ colour: red in bits 0-7, green in 8-15, blue in 16-23.
qint32 GetRGBXYZ(double X, double Y, double Z);

namespace kzr::core {
// The screen colour of a CIELAB colour: GetXYZ, then GetRGBXYZ.
qint32 screenColourOfLab(double L, double a, double b);

// GetLab in two steps, for a search that changes one of X, Y, Z at a time and keeps the other
// two compressed: the cube-root compression of one value (component 0, 1, 2 = X, Y, Z) against
// the white, and L*, a*, b* from the three compressed values.
double labCompressed(int component, double value);
// labCompressed within a relative 1e-13 (the same where it is linear or far beyond any colour),
// several times faster: for bounds that decide when the exact value is not needed.
double labCompressedNear(int component, double value);
inline void labOfCompressed(double fx, double fy, double fz, double &L, double &a, double &b)
{
    L = 116.0 * fy - 16.0;
    a = 500.0 * (fx - fy);
    b = 200.0 * (fy - fz);
}
} // namespace kzr::core
