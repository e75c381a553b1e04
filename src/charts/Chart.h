#pragma once

#include <QColor>
#include <QDate>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

class QFontMetrics;
class QPainter;

namespace kzr::charts {

// A time axis counts milliseconds of the wall clock (days since the start of the Julian calendar),
// which costs no time-zone conversion per value.
qint64 wallClock(const QDate &date, const QTime &time);

struct Axis
{
    QString title{};
    bool visible = true;
    // A fixed range stays; otherwise the range follows the values.
    bool fixed = false;
    double min = 0, max = 1;
    // Values are wallClock() times, ticks are labelled as date and time.
    bool time = false;
};

// A tick of an axis: its value, its label and where it lies along the axis in pixels.
struct AxisTick
{
    double value;
    QString text;
    double at;
};

// The ticks of an axis showing `range` from pixel `from` (the range's low end) to pixel `to`:
// about five at a step of 1, 2 or 5 times a power of ten (or of a clock or calendar), and fewer
// wherever the labels, measured in `metrics`, would not keep a gap between them. Horizontal
// labels are centred on their ticks, vertical ones one line high.
QList<AxisTick> axisTicks(const Axis &axis, std::pair<double, double> range, double from, double to,
                          const QFontMetrics &metrics, bool horizontal);
// The least room between two neighbouring labels, in pixels.
int tickGap(const QFontMetrics &metrics);

struct Series
{
    enum class Kind { Points, Line };
    Kind kind = Kind::Points;
    QString name{};
    QColor colour{};
    QVector<double> x{}, y{};
    // A labelled series keeps one text per point, drawn beside it.
    bool labelled = false;
    QStringList labels{};
};

// A two-dimensional chart on a white background, painted into any painter: a window or an image
// of a given size. Painting costs one pass over the values and is bounded by the pixels
// otherwise: points fall on pixels drawn once each (labels where none is drawn yet), lines are
// drawn as the lowest to highest value of each pixel column joined to the next column.
class Chart
{
public:
    QString title{};
    Axis xAxis{}, yAxis{};
    // Written across a chart without values instead of their ticks.
    QString emptyText{};

    // Returns the index of the new series.
    int addSeries(Series series);
    const QList<Series> &series() const { return m_series; }
    // Empties every series, keeping their names, kinds and colours.
    void clearValues();
    void append(int series, double x, double y, const QString &label = {});
    // Also reserves room for many appends.
    void reserve(int points);

    // The range an axis shows: its fixed range, or that of the values.
    std::pair<double, double> xRange() const;
    std::pair<double, double> yRange() const;
    // Where the values are drawn within a painted area.
    QRect plotArea(const QRect &area) const;
    QPointF toPixel(const QRect &plot, double x, double y) const;

    void paint(QPainter &painter, const QRect &area) const;
    // The chart laid out at `size`, with `scale` pixels a unit: sharp on paper at a larger scale.
    QImage render(const QSize &size, double scale = 1) const;

private:
    // An axis of a chart without values shows no ticks unless its range is fixed.
    bool showsTicks(const Axis &axis) const;
    void paintAxes(QPainter &painter, const QRect &area, const QRect &plot) const;
    void paintPoints(QPainter &painter, const QRect &plot, const Series &series) const;
    void paintLine(QPainter &painter, const QRect &plot, int series) const;

    QList<Series> m_series;
    // Whether each series' x values never fall: a line's pixel columns then hold runs of
    // neighbouring values, found without placing every value.
    QList<bool> m_ascending;
    // Ranges of the values, kept as they are appended.
    double m_xMin = 0, m_xMax = 0, m_yMin = 0, m_yMax = 0;
    bool m_empty = true;
};

// One reading of the measurement log as the charts need it.
struct LogPoint
{
    double L = 0, a = 0, b = 0, dE = 0, C = 0, M = 0, Y = 0, K = 0;
    QString ref{};
    qint64 time = 0; // wallClock()
};

// The log window's four charts: a*b* points labelled with the reference, L* per reading, dE and
// the four densities over time.
class LogCharts
{
public:
    LogCharts();

    void setReadings(const QList<LogPoint> &readings);
    void addReading(const LogPoint &reading);
    void clear();
    // Room for many readings to be added.
    void reserve(int readings);
    void setEmptyText(const QString &text);

    Chart lab, l, dE, density;

private:
    int m_count = 0;
};

} // namespace kzr::charts
