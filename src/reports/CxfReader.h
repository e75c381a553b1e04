#pragma once

#include "reports/CellGrid.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class QIODevice;
namespace kzr::core {
struct SpectralColour;
}

// One colour of a CxF file: the Name and Id of its object element, the Name of its spectrum
// element and the spectrum's text.
struct TCxFColor
{
    QString Name, ID, SubName, Spektrum;
    bool operator==(const TCxFColor &) const = default;
};

namespace kzr::reports {

// The library's values a CxF object carries as tags beside its L*a*b*, the description last.
inline const QStringList CxfTagFields = {
    QStringLiteral("dE"), QStringLiteral("C"),     QStringLiteral("M"),    QStringLiteral("Y"),
    QStringLiteral("K"),  QStringLiteral("D-Tol"), QStringLiteral("Descr")};

// A colour a CxF file gives as L*a*b* (a ColorCIELab value): its object's Name and Id, the texts
// of L, A and B, and the Value of each of the object's tags by the tag's Name.
struct CxfLabColour
{
    QString name, id, L, a, b;
    QHash<QString, QString> tags;
    bool operator==(const CxfLabColour &) const = default;
};

// What a CxF file holds for the import: its first colours (at most MaxColours, in file order),
// how many spectra it holds, and the wavelength range that applies to all of them, wherever the
// file states it.
struct CxfContent
{
    static constexpr int MaxColours = 30;
    QList<TCxFColor> colours;
    int spectra = 0;
    QList<CxfLabColour> labColours; // all of them, in file order
    int startWL = 400;
    int increment = 10;
};

struct CxfReadResult
{
    enum Problem {
        None,
        Unreadable, // not well-formed XML, or the file cannot be opened; `detail` says why
        BadRange,   // the wavelength range is outside the bounds below
        TooLarge,   // beyond one of the caps below; `limit` says which
    };
    enum class Limit { None, SpectrumText, FileSize, Attributes, Entities };
    CxfContent content;
    Problem problem = None;
    QString detail{};
    Limit limit = Limit::None;
    bool ok() const { return problem == None; }
};

// What a colour file can need and a crafted one would exceed: the text of one spectrum (a
// spectrum of 1 nm steps from 200 to 1000 nm takes some 16 KB), the size of the file, and the
// attributes of one element (which the XML reader checks against each other, in time growing
// with their square). A file that declares entities of its own is refused as well: it would
// grow without bound as they are expanded.
inline constexpr qint64 MaxSpectrumText = 256 * 1024;
inline constexpr qint64 MaxFileSize = 50 * 1024 * 1024;
inline constexpr int MaxAttributes = 1000;

// The wavelength range a file may state, in nm.
inline constexpr int MinStartWL = 200, MaxStartWL = 1000, MinIncrement = 1, MaxIncrement = 100;

// Reads the whole document. Element names are compared with their prefix ("cc:Object" is an
// object, "cc:ObjectCollection" is not), attributes by local name. An object or spectrum
// without a Name or Id attribute has an empty one. Malformed XML, a wavelength range outside
// the bounds above or a file beyond the caps gives an error and no colours. The time taken grows
// with the file's size, however its elements nest.
// `maxColours` caps the spectral colours kept (the window shows the first few; the command line
// takes them all).
CxfReadResult readCxf(QIODevice &device, int maxColours = CxfContent::MaxColours);
CxfReadResult readCxfFile(const QString &path, int maxColours = CxfContent::MaxColours);

// Why a file cannot be imported, as the user is told; `file` is the name shown.
QString cxfFailure(const CxfReadResult &read, const QString &file);

// L*a*b* colours as the spreadsheet import reads a sheet: a heading row, then Name, L, a, b and
// the tags' values in CxfTagFields' order.
CellSheet labColourSheet(const QList<CxfLabColour> &colours);

// The dE and D-Tol a spectral colour is saved with unless the user changes them.
inline constexpr double PresetDE = 3.0, PresetDTol = 0.05;

// What a spectral colour is saved with: L*, a*, b*, then the C, M, Y and K densities.
std::array<double, 7> spectralLibraryValues(const core::SpectralColour &measured);

// Spectral colours in labColourSheet's columns, as if each were saved from the accept window:
// the values of spectralLibraryValues rounded as the window shows them (L*a*b* to 0.1, the
// densities to 0.001), the presets, and the object's Id and the spectrum's Name as the
// description. A spectrum without a sample in the weighted range has no L*a*b*, so the import
// refuses its row.
CellSheet spectralColourSheet(const CxfContent &content);

} // namespace kzr::reports
