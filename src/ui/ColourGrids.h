#pragma once

#include "data/ClosestColours.h"
#include "data/ColourLibrary.h"
#include "device/Records.h"

#include <QList>

class QTableWidget;
class QWidget;

namespace kzr::ui {

// The grids the measurement and accept windows share: the reading grid (4 × 6: labels in
// columns 0 and 2, values in 1 and 3) and the result grid of the closest colours (6 × 4).
enum ReadingCell { ValueColumn = 1, DensityColumn = 3, NameRow = 0, ToleranceRow = 4, DTolRow = 5 };

QTableWidget *makeReadingGrid(QWidget *parent);
QTableWidget *makeResultGrid(QWidget *parent);

// Labels and presets, every value empty.
void resetReadingGrid(QTableWidget *grid);
// Headings in row 0, rows 1 to 3 empty.
void resetResultGrid(QTableWidget *grid);
// The labels of both grids that are words, in the chosen language.
void labelColourGrids(QTableWidget *readingGrid, QTableWidget *resultGrid);
// Rows 1 to 3: name, L, a, b, difference, and the screen colour value drawn as a swatch. Rows
// without a colour are emptied, so nothing of an earlier search stays.
void showClosest(QTableWidget *grid, const QList<kzr::data::ClosestColour> &colours);

// The reading grid's record as a library colour row: name, description, L, a, b, dE, the four
// densities and D-Tol as their texts, and the screen colour given.
kzr::device::BookRow libraryRow(const QTableWidget *grid, qint32 screenColour);

// Saves a row as the library colour `name` (cut to the field's size), asking before it
// replaces a colour of that name. A failed write is told here (the engine's refusals by the
// library's error handler).
kzr::data::SaveResult::Outcome saveToLibrary(QWidget *parent, const QString &name,
                                             const kzr::device::BookRow &cells);

// A message of the MESSAGES section.
QString messageText(int entry);

} // namespace kzr::ui
