#pragma once

#include "reports/CellGrid.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kzr::data {
class Table;
}

namespace kzr::reports {

// CGATS.17 text, written and read by Little CMS's IT8 functions. Colours carry SAMPLE_ID (their
// place, from 1), SAMPLE_NAME, LAB_L, LAB_A, LAB_B, the densities as D_RED, D_GREEN, D_BLUE and
// D_VIS (cyan, magenta, yellow and black are measured through those filters) and the tolerances
// as DE_TOLERANCE and D_TOLERANCE, the description as DESCRIPTION. An empty text is written as
// a blank.
QByteArray libraryCgats(const data::Table &colours);

// The rows of a measurement log (typed values under their field names, as the other exports
// take them): SAMPLE_ID, REFERENCE, MEASUREMENT_DATE (ISO date and time), LAB_L, LAB_A, LAB_B,
// DE and the four densities.
QByteArray logCgats(const QStringList &fieldNames, const QList<QVariantList> &rows);

// A file larger than this is refused unread: a colour file never comes near it.
inline constexpr qint64 MaxCgatsSize = 50 * 1024 * 1024;

struct CgatsRead
{
    enum class Failure {
        None,
        Unreadable,     // the file cannot be opened: `reason` has the system's text
        NotCgats,       // no CGATS text, or one beyond MaxCgatsSize: `reason` says why
        NoColourFields, // no SAMPLE_NAME or SAMPLE_ID, or not all of LAB_L, LAB_A and LAB_B
    };
    Failure failure = Failure::None;
    QString reason;
    // The colours as the spreadsheet import reads a sheet: a heading row, then per set Name
    // (SAMPLE_NAME, else SAMPLE_ID), L, a, b, dE, C, M, Y, K, D-Tol, Descr; fields the file
    // lacks and blank values stay empty.
    CellSheet sheet;
    bool ok() const { return failure == Failure::None; }
};

// The first table of a CGATS text.
CgatsRead readCgats(const QByteArray &text);
CgatsRead readCgatsFile(const QString &path);

} // namespace kzr::reports
