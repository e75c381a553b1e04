/*
 * Keeps a chart's series of values and their shared value ranges, and paints them into any
 * painter, with `LogCharts` filling four such charts from measurement log readings. Series must be
 * added with `addSeries` before values are appended to them by index; each append widens the
 * chart's minimum and maximum and keeps a per-series flag of whether x never falls. `paint` first
 * lays out the plot area with `plotArea`, which computes the ticks to size the margins. It then
 * clips to the plot and draws each series as points or as pixel columns, and finally draws axes,
 * ticks and titles outside the clip. Tick steps come from `niceStep`, widened until `labelsApart`
 * finds the labels do not collide.
 */
#include "charts/Chart.h"

#include <QBitArray>
#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kzr::charts {

namespace {

// Tick marks reach this far outside the plot, and the x tick labels sit below them, so plotArea
// reserves the same length.
constexpr int TickLength = 4;
// Splits a wallClock() value into a Julian day and a time of day.
constexpr qint64 MsPerDay = 86400000;
constexpr int Margin = 8;

// Used for the chart title and both axis titles; its line height is what plotArea reserves for
// each of them.
QFont titleFont()
{
    QFont font;
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

QFont tickFont()
{
    QFont font;
    font.setPixelSize(11);
    return font;
}

// Steps of a time axis in seconds: from a second to about a month.
constexpr double TimeSteps[] = {1,     2,     5,      10,     15,      30,     60,    120,
                                300,   600,   900,    1800,   3600,    7200,   10800, 21600,
                                43200, 86400, 172800, 604800, 1209600, 2592000};

// The least step at or above raw: 1, 2 or 5 times a power of ten, or a step of a clock or
// calendar.
double niceStep(double raw, bool time)
{
    // Time values are milliseconds while TimeSteps holds seconds. Example: raw 4,000,000 ms passes
    // 3,600,000 and stops at 7,200,000 ms, two hours.
    if (time) {
        for (double seconds : TimeSteps)
            if (seconds * 1000 >= raw)
                return seconds * 1000;
        // Past thirty days the step is a whole number of thirty-day spans: raw 5e9 ms gives
        // ceil(1.93) = 2, so 5,184,000,000 ms.
        return std::ceil(raw / 2592000000.0) * 2592000000.0;
    }
    // Raw must be positive, which axisTicks ensures by dividing a positive span. Example: raw 34
    // gives power 10, and the first multiple reaching 34 is 5, giving 50.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * power >= raw)
            return m * power;
    // Reached when 5 × power is still below raw: raw 0.07 gives power 0.01, 0.05 falls short, so
    // the step is 0.1.
    return 10 * power;
}

QString tickText(const Axis &axis, double value, double step)
{
    // Time ticks are shown in UTC, so the wall clock value is printed as stored without a zone
    // shift; steps of a day or more show only the date.
    if (axis.time) {
        const qint64 ms = qint64(value);
        const QDateTime t(QDate::fromJulianDay(ms / MsPerDay),
                          QTime::fromMSecsSinceStartOfDay(int(ms % MsPerDay)), Qt::UTC);
        return t.toString(step >= MsPerDay ? QStringLiteral("dd.MM.yy")
                                           : QStringLiteral("dd.MM. HH:mm"));
    }
    // Enough decimals for the step's first significant digit: a step of 0.05 gives ceil(1.30) = 2
    // decimals, and 0.2 gives 1.
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step)));
    return QString::number(value, 'f', decimals);
}

// Horizontal labels are centred, so half of each neighbour's width plus a gap must fit between
// their ticks. Vertical labels need a line height plus half a gap. `abs` is needed because
// vertical ticks run upward from a larger pixel to a smaller one.
bool labelsApart(const QList<AxisTick> &ticks, const QFontMetrics &metrics, bool horizontal)
{
    const int gap = tickGap(metrics);
    for (qsizetype i = 1; i < ticks.size(); ++i) {
        const double room = std::abs(ticks[i].at - ticks[i - 1].at);
        const double needed = horizontal ? (metrics.horizontalAdvance(ticks[i - 1].text) +
                                            metrics.horizontalAdvance(ticks[i].text)) /
                                                   2.0 +
                                               gap
                                         : metrics.height() + gap / 2.0;
        if (room < needed)
            return false;
    }
    return true;
}

// floor(v + 0.5) without a library call: the charts round every one of a log's readings at
// each paint. Values far outside any plot (and NaN) are held at a distance that stays clipped.
double pixelRound(double v)
{
    // `!(v > -1e7)` also catches NaN, which is sent to the low limit. The limits keep the qint64
    // cast below in range.
    if (!(v > -1e7))
        v = -1e7;
    else if (v > 1e7)
        v = 1e7;
    // The cast truncates toward zero, which rounds a negative r up. Example: v = -2.7 gives r =
    // -2.2 and t = -2 > r, so the result is -3.
    const double r = v + 0.5;
    const double t = double(qint64(r));
    return t > r ? t - 1 : t;
}

// A fixed range wins even without values. An empty free axis shows 0 to 1, and a single value is
// centred in a unit range. Otherwise 3 % is added at each end: values 10 to 20 give 9.7 to 20.3.
std::pair<double, double> range(const Axis &axis, double min, double max, bool empty)
{
    if (axis.fixed)
        return {axis.min, axis.max};
    if (empty)
        return {0, 1};
    if (min == max) // one value: a range around it
        return {min - 0.5, max + 0.5};
    // A little room, so no value is drawn under an axis.
    const double room = (max - min) * 0.03;
    return {min - room, max + room};
}

} // namespace

int tickGap(const QFontMetrics &metrics)
{
    return metrics.horizontalAdvance(QLatin1Char('0'));
}

QList<AxisTick> axisTicks(const Axis &axis, std::pair<double, double> range, double from, double to,
                          const QFontMetrics &metrics, bool horizontal)
{
    const auto [low, high] = range;
    // An empty or NaN range gives no ticks; this also keeps niceStep from getting a non-positive
    // value.
    if (!(high > low))
        return {};
    const double span = high - low;
    // From about five ticks to wider steps until the labels keep apart; a step wider than the
    // range leaves at most one tick.
    for (double step = niceStep(span / 5, axis.time);; step = niceStep(step * 1.01, axis.time)) {
        QList<AxisTick> ticks;
        // The first tick is the first multiple of the step at or above low. The tolerance on high
        // keeps a last tick that floating error puts a hair beyond the range.
        const double first = std::ceil(low / step);
        for (double i = first; i * step <= high + step * 1e-9; ++i) {
            const double v = i * step;
            // A value within rounding error of zero is snapped to zero, so its label reads "0"
            // rather than a tiny signed number.
            const double value = std::abs(v) < step * 1e-9 ? 0 : v;
            // Linear from low at `from` to high at `to`. Example: range 0 to 100 drawn from pixel
            // 500 to 100 puts the value 50 at pixel 300.
            ticks.append(
                {value, tickText(axis, value, step), from + (v - low) / span * (to - from)});
        }
        // A single tick has no neighbour to collide with, which ends the loop once the step
        // exceeds the span.
        if (ticks.size() <= 1 || labelsApart(ticks, metrics, horizontal))
            return ticks;
    }
}

qint64 wallClock(const QDate &date, const QTime &time)
{
    // Days since the start of the Julian calendar times 86,400,000, plus milliseconds since
    // midnight, with no time zone involved.
    return date.toJulianDay() * MsPerDay + time.msecsSinceStartOfDay();
}

int Chart::addSeries(Series series)
{
    // A series added with values already in it gets its flag from all of them. The explicit NaN
    // check is needed because a NaN compares false and would not break std::is_sorted.
    m_ascending.append(
        std::is_sorted(series.x.cbegin(), series.x.cend()) &&
        std::none_of(series.x.cbegin(), series.x.cend(), [](double x) { return std::isnan(x); }));
    m_series.append(std::move(series));
    return int(m_series.size() - 1);
}

void Chart::clearValues()
{
    for (Series &s : m_series) {
        s.x.clear();
        s.y.clear();
        s.labels.clear();
    }
    // Empty series are trivially ascending again.
    m_ascending.fill(true);
    // The old ranges remain, but the next append reseeds them because m_empty is set.
    m_empty = true;
}

void Chart::reserve(int points)
{
    for (Series &s : m_series) {
        s.x.reserve(points);
        s.y.reserve(points);
        if (s.labelled)
            s.labels.reserve(points);
    }
}

void Chart::append(int series, double x, double y, const QString &label)
{
    Series &s = m_series[series];
    // The flag can only be lost, never regained before clearValues. A NaN x compares false against
    // the last value, so it clears the flag too.
    m_ascending[series] = m_ascending[series] && (s.x.isEmpty() ? !std::isnan(x) : x >= s.x.last());
    s.x.append(x);
    s.y.append(y);
    if (s.labelled)
        s.labels.append(label);
    // The chart's ranges span all its series; the first value appended to any series seeds them.
    if (m_empty) {
        m_xMin = m_xMax = x;
        m_yMin = m_yMax = y;
        m_empty = false;
        return;
    }
    m_xMin = std::min(m_xMin, x);
    m_xMax = std::max(m_xMax, x);
    m_yMin = std::min(m_yMin, y);
    m_yMax = std::max(m_yMax, y);
}

std::pair<double, double> Chart::xRange() const
{
    return range(xAxis, m_xMin, m_xMax, m_empty);
}

std::pair<double, double> Chart::yRange() const
{
    return range(yAxis, m_yMin, m_yMax, m_empty);
}

bool Chart::showsTicks(const Axis &axis) const
{
    return axis.visible && (axis.fixed || !m_empty);
}

// The tick labels depend on the plot's pixel extent, and the plot depends on the label widths. The
// y ticks are therefore computed over the vertical extent this layout gives, before the left
// margin is known. The x ticks are computed after it.
QRect Chart::plotArea(const QRect &area) const
{
    const QFontMetrics ticks(tickFont());
    const int titleHeight = QFontMetrics(titleFont()).height();
    const int top = Margin + (title.isEmpty() ? 0 : titleHeight);
    const int bottom = Margin + (xAxis.visible ? TickLength + ticks.height() : 0) +
                       (xAxis.title.isEmpty() ? 0 : titleHeight);
    // Room for the widest y label beside the axis, and for half the widest x label at either
    // end, so that no label is cut at the chart's edge.
    int yLabels = 0;
    if (showsTicks(yAxis))
        for (const AxisTick &t :
             axisTicks(yAxis, yRange(), area.bottom() - bottom, area.top() + top, ticks, false))
            yLabels = std::max(yLabels, ticks.horizontalAdvance(t.text));
    int left = Margin + (yAxis.title.isEmpty() ? 0 : titleHeight) +
               (yAxis.visible ? yLabels + TickLength + 2 : 0);
    int xHalf = 0;
    if (showsTicks(xAxis))
        for (const AxisTick &t :
             axisTicks(xAxis, xRange(), area.left() + left, area.right() - Margin, ticks, true))
            xHalf = std::max(xHalf, ticks.horizontalAdvance(t.text) / 2 + 1);
    // The left margin also holds half the widest x label, so the first label is not cut at the
    // chart's edge.
    left = std::max(left, Margin + xHalf);
    return area.adjusted(left, top, -Margin - xHalf, -bottom);
}

QPointF Chart::toPixel(const QRect &plot, double x, double y) const
{
    const auto [x0, x1] = xRange();
    const auto [y0, y1] = yRange();
    // x0 maps to the plot's left pixel and x1 to its last pixel (width − 1); y grows upward from
    // the bottom row.
    return {plot.left() + (x - x0) / (x1 - x0) * (plot.width() - 1),
            plot.bottom() - (y - y0) / (y1 - y0) * (plot.height() - 1)};
}

QImage Chart::render(const QSize &size, double scale) const
{
    // The image is in device pixels, size × scale, while the painter's scale lets the layout use
    // the unscaled size.
    QImage image(size * scale, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paint(painter, QRect(QPoint(0, 0), size));
    return image;
}

void Chart::paint(QPainter &painter, const QRect &area) const
{
    painter.save();
    painter.fillRect(area, Qt::white);
    const QRect plot = plotArea(area);
    // With a plot of two pixels or less, series, axes and the empty text are skipped; the title is
    // still drawn.
    if (plot.width() > 2 && plot.height() > 2) {
        painter.save();
        // The clip keeps values outside a fixed range, and the dots' edges, from crossing the
        // axes.
        painter.setClipRect(plot);
        for (int i = 0; i < m_series.size(); ++i)
            m_series[i].kind == Series::Kind::Points ? paintPoints(painter, plot, m_series[i])
                                                     : paintLine(painter, plot, i);
        painter.restore();
        paintAxes(painter, area, plot);
        // The empty text appears only while no value has been appended to any series.
        if (m_empty && !emptyText.isEmpty()) {
            painter.setFont(tickFont());
            painter.setPen(Qt::darkGray);
            painter.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, emptyText);
        }
    }
    if (!title.isEmpty()) {
        painter.setFont(titleFont());
        painter.setPen(Qt::black);
        // The title gets the band above the plot, starting half a margin below the chart's top.
        painter.drawText(QRect(area.left(), area.top() + Margin / 2, area.width(), plot.top()),
                         Qt::AlignHCenter | Qt::AlignTop, title);
    }
    painter.restore();
}

void Chart::paintAxes(QPainter &painter, const QRect &area, const QRect &plot) const
{
    painter.setPen(Qt::black);
    // The y axis line is drawn even when the y axis is hidden; the x axis line only when visible.
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    if (xAxis.visible)
        painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    const QFontMetrics ticks(tickFont());
    painter.setFont(tickFont());
    const auto drawTicks = [&](const Axis &axis, std::pair<double, double> r, bool horizontal) {
        if (!showsTicks(axis))
            return;
        // These pixel ends match those plotArea used for the y axis, so the labels drawn are the
        // ones whose widths sized the left margin.
        const QList<AxisTick> list =
            horizontal
                ? axisTicks(axis, r, plot.left(), plot.left() + plot.width() - 1, ticks, true)
                : axisTicks(axis, r, plot.bottom(), plot.bottom() - (plot.height() - 1), ticks,
                            false);
        for (const AxisTick &tick : list) {
            const int at = int(std::lround(tick.at));
            if (horizontal) {
                painter.drawLine(at, plot.bottom(), at, plot.bottom() + TickLength);
                const int w = ticks.horizontalAdvance(tick.text);
                // Centred under the tick, with the baseline one ascent below the tick's end.
                painter.drawText(at - w / 2, plot.bottom() + TickLength + ticks.ascent(),
                                 tick.text);
            } else {
                painter.drawLine(plot.left() - TickLength, at, plot.left(), at);
                // Right-aligned two pixels left of the tick, with the baseline put near the tick's
                // row so the text sits roughly centred on it.
                painter.drawText(plot.left() - TickLength - 2 - ticks.horizontalAdvance(tick.text),
                                 at + ticks.ascent() / 2 - 1, tick.text);
            }
        }
    };
    drawTicks(xAxis, xRange(), true);
    drawTicks(yAxis, yRange(), false);

    painter.setFont(titleFont());
    const QFontMetrics titles(titleFont());
    if (!xAxis.title.isEmpty())
        painter.drawText(QRect(plot.left(), plot.bottom() + TickLength + ticks.height(),
                               plot.width(), titles.height()),
                         Qt::AlignHCenter, xAxis.title);
    if (!yAxis.title.isEmpty()) {
        painter.save();
        // The origin moves to the left margin at the plot's vertical middle and rotates, so the
        // title reads upward, centred along the plot.
        painter.translate(area.left() + Margin, plot.center().y());
        painter.rotate(-90);
        painter.drawText(QRect(-plot.height() / 2, 0, plot.height(), titles.height()),
                         Qt::AlignHCenter | Qt::AlignTop, yAxis.title);
        painter.restore();
    }
}

void Chart::paintPoints(QPainter &painter, const QRect &plot, const Series &series) const
{
    const auto [x0, x1] = xRange();
    const auto [y0, y1] = yRange();
    const double sx = (plot.width() - 1) / (x1 - x0), sy = (plot.height() - 1) / (y1 - y0);
    const int w = plot.width(), h = plot.height();
    // One byte per plot pixel marks a drawn dot, so repeated readings on a pixel cost only this
    // test. Labels go into cells two "M" wide and one line high, and only the first point in a
    // cell gets one.
    std::vector<char> drawn(std::size_t(w) * h);
    const QFontMetrics metrics(tickFont());
    const int cellWidth = metrics.horizontalAdvance(QStringLiteral("MM")),
              cellHeight = metrics.height();
    const int cellColumns = w / cellWidth + 1;
    QBitArray labelled(cellColumns * (h / cellHeight + 1));
    QVector<QRect> dots;
    QList<std::pair<QPoint, QString>> labels;
    const bool withLabels = series.labelled;
    for (int i = 0; i < series.x.size(); ++i) {
        const int px = int(pixelRound((series.x[i] - x0) * sx));
        const int py = h - 1 - int(pixelRound((series.y[i] - y0) * sy));
        // Points outside the plot, including those of a fixed range, are dropped before the pixel
        // table is indexed.
        if (px < 0 || py < 0 || px >= w || py >= h || drawn[std::size_t(py) * w + px])
            continue;
        drawn[std::size_t(py) * w + px] = 1;
        // A 3 × 3 square centred on the point's pixel.
        dots.append(QRect(plot.left() + px - 1, plot.top() + py - 1, 3, 3));
        const int cell = py / cellHeight * cellColumns + px / cellWidth;
        if (withLabels && i < series.labels.size() && !labelled.testBit(cell)) {
            labelled.setBit(cell);
            // The label starts just right of the dot, with its baseline two pixels above the dot's
            // centre.
            labels.append({QPoint(plot.left() + px + 3, plot.top() + py - 2), series.labels[i]});
        }
    }
    // A 3 x 3 circle without outline on the pixel grid: the middle row and column.
    for (const QRect &dot : std::as_const(dots)) {
        // Two fills form a plus, leaving the corners out.
        painter.fillRect(dot.adjusted(1, 0, -1, 0), series.colour);
        painter.fillRect(dot.adjusted(0, 1, 0, -1), series.colour);
    }
    painter.setPen(Qt::black);
    painter.setFont(tickFont());
    for (const auto &[at, text] : std::as_const(labels))
        painter.drawText(at, text);
}

void Chart::paintLine(QPainter &painter, const QRect &plot, int index) const
{
    const Series &series = m_series[index];
    const auto [x0, x1] = xRange();
    const auto [y0, y1] = yRange();
    const int w = plot.width();
    const double sx = (w - 1) / (x1 - x0), sy = (plot.height() - 1) / (y1 - y0);
    // Plain copies: clang before 16 cannot capture structured bindings.
    const double xFrom = x0, yFrom = y0;
    // The column is relative to the plot's left edge, while the row is an absolute painter
    // coordinate.
    const auto column = [&](qsizetype i) { return pixelRound((series.x[i] - xFrom) * sx); };
    const auto row = [&](double y) { return pixelRound(plot.bottom() - (y - yFrom) * sy); };
    // The first and last rows are those of the column's first and last value in series order; they
    // join the neighbouring columns.
    struct Column
    {
        double low, high, first, last;
        bool used = false;
    };
    QVector<Column> columns(w);
    const qsizetype n = series.x.size();
    // With ascending x, each column holds one contiguous run of values, found by search.
    if (m_ascending[index]) {
        // The row falls as the value rises, so a column's highest and lowest pixels are those of
        // its greatest and least values (NaN is drawn where an infinite value would be).
        const auto ordered = [](double y) {
            return std::isnan(y) ? std::numeric_limits<double>::infinity() : y;
        };
        // The first index from `from` on that is not `before` (which holds for a leading part),
        // searched in steps that double, then halved.
        const auto boundary = [n](qsizetype from, const auto &before) {
            // Doubling steps, then halving. Example: before holds for indices 0 to 9 with n = 20.
            // Probes at 1, 3 and 7 pass and 15 fails, so the search over [7, 15) returns 10.
            qsizetype known = from, step = 1;
            while (known + step < n && before(known + step)) {
                known += step;
                step *= 2;
            }
            qsizetype low = known, high = std::min(n, known + step);
            while (low < high) {
                const qsizetype mid = low + (high - low) / 2;
                if (before(mid))
                    low = mid + 1;
                else
                    high = mid;
            }
            return low;
        };
        // Skips all values left of the plot; this relies on column() never falling, which
        // ascending x gives.
        qsizetype i = boundary(0, [&](qsizetype k) { return column(k) < 0; });
        while (i < n) {
            const double px = column(i);
            // Every later value lies further right, so none can be drawn.
            if (px >= w)
                break;
            const qsizetype end = boundary(i, [&](qsizetype k) { return column(k) == px; });
            double least = ordered(series.y[i]), greatest = least;
            for (qsizetype k = i + 1; k < end; ++k) {
                const double y = ordered(series.y[k]);
                least = std::min(least, y);
                greatest = std::max(greatest, y);
            }
            columns[int(px)] = {row(greatest), row(least), row(series.y[i]), row(series.y[end - 1]),
                                true};
            i = end;
        }
    } else {
        // Each value is placed, and a column's last row is that of its last value in series order.
        for (qsizetype i = 0; i < n; ++i) {
            const int px = int(column(i));
            if (px < 0 || px >= w)
                continue;
            const double py = row(series.y[i]);
            Column &c = columns[px];
            if (!c.used) {
                c = {py, py, py, py, true};
                continue;
            }
            c.low = std::min(c.low, py);
            c.high = std::max(c.high, py);
            c.last = py;
        }
    }
    QVector<QLineF> lines;
    const Column *previous = nullptr;
    int previousX = 0;
    for (int px = 0; px < w; ++px) {
        const Column &c = columns[px];
        if (!c.used)
            continue;
        const double x = plot.left() + px;
        // A vertical stroke is drawn only when the column covers more than one row.
        if (c.high > c.low)
            lines.append(QLineF(x, c.low, x, c.high));
        // Joins the previous used column's last row to this column's first, bridging any empty
        // columns between them.
        if (previous)
            lines.append(QLineF(plot.left() + previousX, previous->last, x, c.first));
        previous = &c;
        previousX = px;
    }
    // Lines stay empty only for one used column with a single row; a three-pixel stroke marks it.
    if (lines.isEmpty() && previous) // one reading: a dot where the line would start
        lines.append(QLineF(plot.left() + previousX - 1, previous->first,
                            plot.left() + previousX + 1, previous->first));
    painter.setPen(QPen(series.colour, 1));
    painter.drawLines(lines);
}

LogCharts::LogCharts()
{
    // The a*b* plane has a fixed range of −120 to 120 on both axes, and its points are labelled
    // with each reading's reference.
    const QColor pointColour(0, 128, 192);
    lab.xAxis = {QStringLiteral("a*"), true, true, -120, 120};
    lab.yAxis = {QStringLiteral("b*"), true, true, -120, 120};
    lab.addSeries({Series::Kind::Points, QStringLiteral("a*b*"), pointColour, {}, {}, true});

    // L* is plotted against the reading's position in the log, so its x axis is hidden.
    l.title = QStringLiteral("L*");
    l.xAxis.visible = false;
    l.yAxis = {QString(), true, true, 0, 110};
    l.addSeries({Series::Kind::Points, QStringLiteral("L*"), pointColour});

    // The dE and density charts plot against wallClock() time, with ranges that follow the values.
    dE.xAxis.time = true;
    dE.yAxis.title = QStringLiteral("dE");
    dE.addSeries({Series::Kind::Line, QStringLiteral("dE"), Qt::red});

    density.xAxis.time = true;
    density.yAxis.title = QStringLiteral("Density");
    density.addSeries({Series::Kind::Line, QStringLiteral("Cyan"), QColor(0, 236, 236)});
    density.addSeries({Series::Kind::Line, QStringLiteral("Magenta"), QColor(202, 0, 101)});
    density.addSeries({Series::Kind::Line, QStringLiteral("Yellow"), QColor(204, 204, 0)});
    density.addSeries({Series::Kind::Line, QStringLiteral("Black"), Qt::black});
}

void LogCharts::setEmptyText(const QString &text)
{
    for (Chart *chart : {&lab, &l, &dE, &density})
        chart->emptyText = text;
}

void LogCharts::clear()
{
    for (Chart *chart : {&lab, &l, &dE, &density})
        chart->clearValues();
    m_count = 0;
}

void LogCharts::reserve(int readings)
{
    for (Chart *chart : {&lab, &l, &dE, &density})
        chart->reserve(readings);
}

void LogCharts::setReadings(const QList<LogPoint> &readings)
{
    // Clearing first also restarts m_count, so the L* positions run from 0 to n − 1.
    clear();
    reserve(int(readings.size()));
    for (const LogPoint &p : readings)
        addReading(p);
}

void LogCharts::addReading(const LogPoint &p)
{
    lab.append(0, p.a, p.b, p.ref);
    // m_count gives the L* chart's x, so readings must be added in log order.
    l.append(0, m_count++, p.L);
    const double t = double(p.time);
    dE.append(0, t, p.dE);
    // Series 0 to 3 are cyan, magenta, yellow and black, in the order the constructor added them.
    density.append(0, t, p.C);
    density.append(1, t, p.M);
    density.append(2, t, p.Y);
    density.append(3, t, p.K);
}

} // namespace kzr::charts
