/*
 * Turns the matching rows into what the matching window shows: fixed-width dE texts, the swatch
 * grey, references read from grid texts, dE summaries, reading coverage and certificate rows.
 * shownDe only reads the dE values last stored, so allDe or updateRow must run first for current
 * values.
 */
#include "service/MatchDisplay.h"

#include "core/NumberText.h"
#include "core/mymath.h"

#include <algorithm>
#include <cmath>

namespace kzr::service {

QString deText(double value)
{
    // This pads but never cuts: 3.14159 gives " 3.14", while 123.456 stays six characters.
    return core::fixedText(value, 2).rightJustified(5);
}

int greyLevel(double avgDe)
{
    // Example: an average of 3.26 gives 255 - 33 = 222; from 25.5 upward the grey is 0.
    return int(std::clamp(255 - std::round(10 * avgDe), 0.0, 255.0));
}

void readReferences(MatchRows &rows, const QList<QStringList> &labTexts)
{
    rows.count = std::min(int(labTexts.size()), MaxMatchRows);
    // The loop covers all 31 slots, not just count, so slots past the given rows lose any earlier
    // reference.
    for (int k = 0; k < MaxMatchRows; ++k) {
        const QStringList texts = labTexts.value(k);
        const bool complete = texts.size() >= 3 &&
                              std::none_of(texts.begin(), texts.begin() + 3,
                                           [](const QString &t) { return t.trimmed().isEmpty(); });
        if (k < rows.count && complete) {
            rows.setReference(k, GetReal(texts[0]), GetReal(texts[1]), GetReal(texts[2]));
        } else {
            rows.refLab[k] = {};
            rows.hasReference[k] = false;
        }
    }
}

DeSummary shownDe(const MatchRows &rows)
{
    DeSummary summary;
    int n = 0;
    for (int k = 0; k < rows.count; ++k) {
        if (!rows.takesPart(k))
            continue;
        summary.avg += rows.dE[k];
        summary.max = std::max(summary.max, rows.dE[k]);
        ++n;
    }
    if (n > 0)
        summary.avg /= n;
    return summary;
}

ReadingCoverage readingCoverage(const MatchRows &rows)
{
    ReadingCoverage coverage;
    for (int k = 0; k < rows.count; ++k)
        if (rows.hasReference[k]) {
            ++coverage.references;
            if (!rows.hasReading[k])
                ++coverage.missing;
        }
    return coverage;
}

QList<QStringList> certificateRows(const QList<QStringList> &grid, const MatchRows &rows)
{
    QList<QStringList> shown = grid.mid(0, 1);
    for (int k = 0; k < rows.count && k + 1 < grid.size(); ++k)
        if (rows.takesPart(k))
            shown.append(grid[k + 1]);
    return shown;
}

} // namespace kzr::service
