#include "core/mymath.h"

#include <QByteArray>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

namespace {

constexpr double Xn = 96.422, Yn = 100.0, Zn = 82.521;  // D50
constexpr double Xw = 95.047, Yw = 100.0, Zw = 108.883; // D65
constexpr double White[3] = {Xn, Yn, Zn};
// 7.7867 rather than 7.787: stored colours were computed with this slope.
constexpr double Slope = 7.7867;
constexpr double Offset = 16.0 / 116.0;

constexpr double CubeFrom = 0.008856;

double f(double t)
{
    return t > CubeFrom ? std::exp(std::log(t) / 3.0) : Slope * t + Offset;
}

// The cube root of a t from CubeFrom to 1e30: a first guess from the exponent bits (within 4 %),
// then two Halley steps, each cubing the relative error.
double nearCubeRoot(double t)
{
    double y = std::bit_cast<double>(std::bit_cast<quint64>(t) / 3 + 0x2a9f7893782da1ceULL);
    for (int step = 0; step < 2; ++step) {
        const double y3 = y * y * y;
        y *= (y3 + 2 * t) / (2 * y3 + t);
    }
    return y;
}

double finv(double t)
{
    return t > 0.206893034423 ? t * t * t : (t - Offset) / Slope;
}

// sRGB companding, clamped to 0..255 and rounded half to even.
int ScreenChannel(double linear)
{
    const double v =
        linear > 0.0031308 ? 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055 : 12.92 * linear;
    const double scaled = v * 255.0;
    // A value that is not a number (from an absurd input such as 1e300) is drawn as 0.
    if (std::isnan(scaled))
        return 0;
    return int(std::nearbyint(std::clamp(scaled, 0.0, 255.0)));
}

const char *SkipDigits(const char *p, const char *end)
{
    while (p != end && *p >= '0' && *p <= '9')
        ++p;
    return p;
}

} // namespace

double GetReal(const QString &text)
{
    QString s = text;
    if (const qsizetype i = s.indexOf(u','); i >= 0)
        s[i] = u'.';
    if (const qsizetype i = s.indexOf(u'%'); i >= 0)
        s.remove(i, 1);
    if (const qsizetype i = s.indexOf(u'"'); i >= 0)
        s.remove(i, 1);

    // Find the longest leading number, then convert it without regard to the C locale.
    const QByteArray latin = s.toLatin1();
    const char *p = latin.begin();
    const char *const end = latin.end();
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    const char *start = p;
    if (p != end && (*p == '+' || *p == '-'))
        ++p;
    const char *const integer = p;
    p = SkipDigits(p, end);
    bool hasDigits = p != integer;
    if (p != end && *p == '.') {
        const char *const fraction = SkipDigits(p + 1, end);
        hasDigits = hasDigits || fraction != p + 1;
        p = fraction;
    }
    if (!hasDigits)
        return 0.0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        const char *exponent = p + 1;
        if (exponent != end && (*exponent == '+' || *exponent == '-'))
            ++exponent;
        if (const char *const digitsEnd = SkipDigits(exponent, end); digitsEnd != exponent)
            p = digitsEnd;
    }
    if (*start == '+') // from_chars takes no plus sign
        ++start;
    double value = 0.0;
    std::from_chars(start, p, value);
    return value;
}

void GetLab(double X, double Y, double Z, double &L, double &a, double &b)
{
    kzr::core::labOfCompressed(kzr::core::labCompressed(0, X), kzr::core::labCompressed(1, Y),
                               kzr::core::labCompressed(2, Z), L, a, b);
}

void GetXYZ(double L, double a, double b, double &X, double &Y, double &Z)
{
    const double fy = (L + 16.0) / 116.0;
    const double fx = fy + a / 500.0;
    const double fz = fy - b / 200.0;
    X = finv(fx) * Xn;
    Y = finv(fy) * Yn;
    Z = finv(fz) * Zn;
}

double GetDeltaE(double L1, double a1, double b1, double L2, double a2, double b2)
{
    const double dL = L1 - L2, da = a1 - a2, db = b1 - b2;
    return std::sqrt(dL * dL + da * da + db * db);
}

qint32 GetRGBXYZ(double X, double Y, double Z)
{
    // A plain scaling from the D50 to the D65 white, not a cone-space adaptation.
    const double x = X * Xw / Xn / 100.0;
    const double y = Y * Yw / Yn / 100.0;
    const double z = Z * Zw / Zn / 100.0;
    const double r = 3.2406 * x - 1.5372 * y - 0.4986 * z;
    const double g = -0.9689 * x + 1.8758 * y + 0.0415 * z;
    const double bl = 0.0557 * x - 0.2040 * y + 1.0570 * z;
    return ScreenChannel(r) + 256 * ScreenChannel(g) + 65536 * ScreenChannel(bl);
}

namespace kzr::core {

qint32 screenColourOfLab(double L, double a, double b)
{
    double X = 0, Y = 0, Z = 0;
    GetXYZ(L, a, b, X, Y, Z);
    return GetRGBXYZ(X, Y, Z);
}

double labCompressed(int component, double value)
{
    return f(value / White[component]);
}

double labCompressedNear(int component, double value)
{
    const double t = value / White[component];
    return t > CubeFrom && t < 1e30 ? nearCubeRoot(t) : f(t);
}

} // namespace kzr::core
