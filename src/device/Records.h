#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kzr::device {

// The instrument's reference books and ISO check entries as their command lines carry them,
// and the cell texts the program's tables keep them in.

// ---- number fields ----

// round(value × scale), an exact half to the even neighbour, as the low 16 (8) bits in
// upper-case hexadecimal: -1.0 at scale 10 is "FFF6", 30.0 at scale 10 is "2C".
QString encodeField16(double value, int scale);
QString encodeField8(double value, int scale);
// The value of the hexadecimal digits (either case) at the start of text, up to the first other
// character and at most 7 of them; 0 when there are none.
int leadingHex(QStringView text);
// A 16-bit field is signed ("8000" to "FFFF" are negative), an 8-bit field never negative.
double decodeField16(QStringView text, int scale);
double decodeField8(QStringView text, int scale);

// ---- cell formats, always with a decimal point ----

QString oneDecimalCell(double value);   // right-aligned in 5: " 92.0", " -1.5", "-3276.8"
QString threeDecimalCell(double value); // at least 5 characters: "1.450", "0.000"
// The decimal text of the screen colour of the L, a, b cell texts.
QString displayColourCell(const QString &L, const QString &a, const QString &b);

// ---- reference books ----

inline constexpr int BookCount = 4;
inline constexpr int BookPlaces = 8; // reference r lives in row r + 1
inline constexpr int BookColumns = 13;
enum BookColumn {
    ColDisplay, // screen colour value, "EMPTY" for a place the instrument reported empty
    ColName,
    ColL,
    Cola,
    Colb,
    ColdE,
    ColC,
    ColM,
    ColY,
    ColK,
    ColDTol,
    ColStatus, // the flag byte as received
    ColDescr
};
using BookRow = std::array<QString, BookColumns>;
inline constexpr char EmptyPlace[] = "EMPTY";

// Only rows whose display colour is neither empty nor "EMPTY" go to the instrument.
bool holdsReference(const BookRow &row);

// "RN be" + blank + name and description, each cut or padded with blanks to 6 characters;
// a character that is not printable text goes as a blank, so the record stays one command.
QByteArray refNameLine(int book, int entry, const QString &name, const QString &descr);
// "RC be L a b dE flag": L, a, b, dE at scale 10; flag "81" when locked, else "01".
QByteArray refColourLine(int book, int entry, const BookRow &row, bool locked);
// "RD be C M Y K D-Tol" at scale 1000.
QByteArray refDensityLine(int book, int entry, const BookRow &row);
// The colour record of an empty place: zeros and the flag byte "00", which the instrument reads
// as "no reference here".
QByteArray refEmptyLine(int book, int entry);

// A place read back with "RG": the book row, and the lock state unless the place is empty
// (an empty place leaves the lock as it was).
struct ReferenceRecord
{
    BookRow row;
    std::optional<bool> locked;
};
// The reply as stored by the link, line-end markers included. Fields are read by position: the
// code page's letters in Name and Descr take one place each, as they did on the wire, while a
// control byte's "[n]" marker would shift the fields after it.
ReferenceRecord decodeReferenceReply(const QString &response);

// ---- ISO check entries ----

inline constexpr int IsoEntries = 15;
inline constexpr int IsoColourEntries = 11; // k = 0 to 10; k = 11 to 14 are tone values
inline constexpr int IsoRows = 11;
inline constexpr int IsoColumns = 9;

// The first of the entry's four cells: L, a, b, dE of colour entry k in row k + 1 from column 1;
// 75 %, 50 %, 25 % and the tolerance of tone entry k in row k - 9 from column 5.
struct IsoPlace
{
    int row;
    int column;
};
IsoPlace isoEntryPlace(int k);
using IsoFields = std::array<QString, 4>;

// "Rc kk f1 f2 f3 f4": three 16-bit fields and an 8-bit one, at scale 10 for a colour entry
// and 1 for a tone entry.
QByteArray isoPutLine(int k, const IsoFields &cells);

// An entry read back with "Rg": its four cells, and for a colour entry its display colour.
struct IsoRecord
{
    IsoFields cells;
    std::optional<QString> displayColour;
};
IsoRecord decodeIsoReply(int k, const QString &response);

// The progress bar (0 to 24) at ISO entry k: round(k × 24 / 15).
int isoProgress(int k);

} // namespace kzr::device
