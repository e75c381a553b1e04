/*
 * Draws a reflectance curve with QPainter into a given rectangle. paint fills the background and
 * writes the title, then draws the grid, the axes, the wavelength ticks from axisTicks and the
 * reflectance labels, and last strokes one path through the points. xRange and yRange are worked
 * out again from m_points on every call. map uses plotArea and those same ranges, so paint and map
 * put a point in the same place for the same bounds. A point with a non-finite reflectance is left
 * out of the y range and out of the line.
 */
#include "charts/SpectrumChart.h"

#include "charts/Chart.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace kzr::charts {

namespace {

constexpr double Margin = 8;
constexpr int Ticks = 5;
const QColor LineColour(0, 90, 200);

} // namespace

SpectrumChart::Range SpectrumChart::xRange() const
{
    // With no points the axis spans 400 to 700 nm, so map never divides by a zero width.
    if (m_points.isEmpty())
        return {400, 700};
    const auto [low, high] =
        std::minmax_element(m_points.begin(), m_points.end(),
                            [](const QPointF &p, const QPointF &q) { return p.x() < q.x(); });
    // When every point has the same wavelength the span would be zero, so the axis is widened by 5
    // on each side: one point at 550 gives 545 to 555.
    return low->x() < high->x() ? Range{low->x(), high->x()} : Range{low->x() - 5, low->x() + 5};
}

SpectrumChart::Range SpectrumChart::yRange() const
{
    // Starting at 1 keeps the axis at least 0 to 1, while a highest reflectance of 1.2 gives 0 to
    // 1.2. Skipping non-finite values stops a NaN or an infinity from setting the top.
    double high = 1;
    for (const QPointF &p : m_points)
        if (std::isfinite(p.y()))
            high = std::max(high, p.y());
    return {0, high};
}

QRectF SpectrumChart::plotArea(const QRectF &bounds) const
{
    // Room for the title above, the tick labels left and below.
    return bounds.adjusted(Margin + 40, Margin + 24, -Margin, -(Margin + 20));
}

QPointF SpectrumChart::map(const QRectF &bounds, QPointF point) const
{
    const QRectF area = plotArea(bounds);
    const Range x = xRange(), y = yRange();
    // This is a linear map. With x from 400 to 700 and an area 300 pixels wide, 550 lands at
    // area.left() + 150. The y term is subtracted from the bottom because screen y grows downward.
    return {area.left() + (point.x() - x.low) / (x.high - x.low) * area.width(),
            area.bottom() - (point.y() - y.low) / (y.high - y.low) * area.height()};
}

void SpectrumChart::paint(QPainter &painter, const QRectF &bounds) const
{
    // The restore at the end undoes the pen, the antialiasing and the clip, so the caller's
    // painter is left as it was.
    painter.save();
    painter.fillRect(bounds, Qt::white);
    const QRectF area = plotArea(bounds);
    const QFontMetricsF metrics(painter.font());
    painter.setPen(Qt::black);
    painter.drawText(QRectF(bounds.left(), bounds.top() + Margin, bounds.width(), 20),
                     Qt::AlignHCenter | Qt::AlignVCenter, m_title);

    const Range x = xRange(), y = yRange();
    painter.setPen(QPen(Qt::lightGray, 0));
    // Ticks + 1 gives six grid lines at fifths of the height, the same heights as the value labels
    // drawn below.
    for (int t = 0; t <= Ticks; ++t) {
        const double gy = area.bottom() - area.height() * t / Ticks;
        painter.drawLine(QPointF(area.left(), gy), QPointF(area.right(), gy));
    }
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.bottomLeft(), area.topLeft());
    // Wavelength labels kept apart by their measured widths, and within the chart at its ends.
    const QFontMetrics whole(painter.font());
    for (const AxisTick &tick : axisTicks({}, {x.low, x.high}, area.left(), area.right(), whole,
                                          /*horizontal=*/true)) {
        const double w = metrics.horizontalAdvance(tick.text);
        // The clamp keeps the whole label inside bounds: a tick at the right edge has its label
        // pulled left by its own width.
        const double left = std::clamp(tick.at - w / 2, bounds.left(), bounds.right() - w);
        painter.drawLine(QPointF(tick.at, area.bottom()), QPointF(tick.at, area.bottom() + 2));
        painter.drawText(QPointF(left, area.bottom() + 3 + metrics.ascent()), tick.text);
    }
    for (int t = 0; t <= Ticks; ++t) {
        // For a 0 to 1 axis the labels read 0.0, 0.2 … 1.0, each with one decimal.
        const double yv = y.low + (y.high - y.low) * t / Ticks;
        const double gy = area.bottom() - area.height() * t / Ticks;
        painter.drawText(QRectF(bounds.left(), gy - metrics.height() / 2,
                                area.left() - 4 - bounds.left(), metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(yv, 'f', 1));
    }

    QPainterPath line;
    bool started = false;
    for (const QPointF &p : m_points) {
        if (!std::isfinite(p.y()))
            continue;
        const QPointF at = map(bounds, p);
        // The first finite point starts the path with moveTo. Every later one joins with lineTo,
        // so a skipped point is bridged rather than leaving a gap.
        started ? line.lineTo(at) : line.moveTo(at);
        started = true;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip is one pixel wider than the plot area on every side, so the 2-pixel line is not cut
    // in half where it runs along an edge.
    painter.setClipRect(area.adjusted(-1, -1, 1, 1));
    painter.setPen(QPen(LineColour, 2));
    painter.drawPath(line);
    painter.restore();
}

} // namespace kzr::charts
