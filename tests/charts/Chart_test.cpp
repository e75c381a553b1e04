/*
 * Renders charts into images and checks the colours of chosen pixels. LogCharts holds the a*b*, L,
 * dE and density charts and fills them from LogPoint readings through setReadings, addReading and
 * clear. Each test renders a chart, takes its plot area with plotArea, and maps values to pixels
 * with toPixel to find where a point, line, axis or background must be. Lone Chart objects test
 * line drawing with series appended by hand, and axisTicks is tested on its own against measured
 * label sizes.
 */
#include "charts/Chart.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using namespace kzr::charts;

namespace {

// The colour the tests expect at each drawn point of the a*b* and L charts.
const QColor PointColour(0, 128, 192);
const QSize Size(400, 300);

// Text and axes: a dark grey, unlike the series' colours.
bool isGrey(const QColor &c)
{
    // Equal channels with lightness below 160 pick out black and dark grey, but not white
    // backgrounds or the series colours used here, whose channels differ.
    return c.red() == c.green() && c.green() == c.blue() && c.lightness() < 160;
}

QColor at(const QImage &image, QPointF p)
{
    // toPoint rounds to the nearest pixel, so a mapped value lands on the pixel that was painted
    // for it.
    return image.pixelColor(p.toPoint());
}

// Builds a LogPoint from L, a, b, dE, four densities, reference and time, in that order; the
// densities default to zero.
LogPoint reading(double L, double a, double b, double dE, qint64 time, const QString &ref = "A0",
                 std::array<double, 4> densities = {})
{
    return {L, a, b, dE, densities[0], densities[1], densities[2], densities[3], ref, time};
}

// The a*b* chart: fixed axes from -120 to 120, a point where its values are, axes in black on
// white.
TEST(LogCharts, PointsSitAtTheirValuesOnFixedAxes)
{
    LogCharts charts;
    charts.setReadings({reading(50, 60, -30, 1, 0), reading(50, -100, 100, 1, 1000)});
    // The range stays -120 to 120 whatever the values. The origin is white because the axes run
    // along the plot's left and bottom edges, not through zero.
    const QImage image = charts.lab.render(Size);
    ASSERT_EQ(image.size(), Size);
    const QRect plot = charts.lab.plotArea(image.rect());
    EXPECT_EQ(charts.lab.xRange(), std::make_pair(-120.0, 120.0));
    EXPECT_EQ(at(image, charts.lab.toPixel(plot, 60, -30)), PointColour);
    EXPECT_EQ(at(image, charts.lab.toPixel(plot, -100, 100)), PointColour);
    EXPECT_EQ(at(image, charts.lab.toPixel(plot, 0, 0)), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(plot.left(), plot.center().y()), QColor(Qt::black)) << "b* axis";
    EXPECT_EQ(image.pixelColor(plot.center().x(), plot.bottom()), QColor(Qt::black)) << "a* axis";
    EXPECT_EQ(image.pixelColor(image.width() - 1, 0), QColor(Qt::white));
}

// A new reading is added to what the chart holds; the chart shows it at once.
TEST(LogCharts, ANewReadingIsAddedWithoutReloading)
{
    LogCharts charts;
    charts.setReadings({reading(20, 0, 0, 1, 0), reading(30, 0, 0, 1, 500)});
    charts.addReading(reading(90, 0, 0, 1, 1000));
    // The new reading is appended after the two set before it.
    ASSERT_EQ(charts.l.series()[0].y, QVector<double>({20, 30, 90}));
    const QImage image = charts.l.render(Size);
    const QRect plot = charts.l.plotArea(image.rect());
    EXPECT_EQ(charts.l.yRange(), std::make_pair(0.0, 110.0));
    // The L chart's horizontal position is the reading's index, so the third reading sits at 2,
    // and the range stays 0 to 110.
    EXPECT_EQ(at(image, charts.l.toPixel(plot, 2, 90)), PointColour);
    EXPECT_EQ(at(image, charts.l.toPixel(plot, 1, 30)), PointColour);
    EXPECT_EQ(image.pixelColor(plot.center().x(), plot.bottom()), QColor(Qt::white))
        << "the horizontal axis is hidden";
}

// Each density is a line of its colour over time; a spike among many readings of one pixel
// column is still drawn.
TEST(LogCharts, LinesKeepEveryColumnsExtremes)
{
    LogCharts charts;
    const qint64 t0 = QDateTime(QDate(2024, 5, 3), QTime(8, 0)).toMSecsSinceEpoch();
    QList<LogPoint> readings;
    // 100001 readings one second apart put many readings into each pixel column. Only index 50001
    // has dE 10, all others 1, and every reading has densities 1, 0.5, 0.25 and 0.
    for (int i = 0; i <= 100000; ++i)
        readings << reading(50, 0, 0, i == 50001 ? 10 : 1, t0 + i * 1000, "A0", {1, 0.5, 0.25, 0});
    charts.setReadings(readings);
    const QImage density = charts.density.render(Size);
    const QRect plot = charts.density.plotArea(density.rect());
    const double middle = double(t0 + 50000 * 1000);
    EXPECT_EQ(at(density, charts.density.toPixel(plot, middle, 1)), QColor(0, 236, 236));
    EXPECT_EQ(at(density, charts.density.toPixel(plot, middle, 0.5)), QColor(202, 0, 101));
    EXPECT_EQ(at(density, charts.density.toPixel(plot, middle, 0.25)), QColor(204, 204, 0));
    EXPECT_EQ(at(density, charts.density.toPixel(plot, middle, 0)), QColor(Qt::black));

    const QImage dE = charts.dE.render(Size);
    const QRect dEPlot = charts.dE.plotArea(dE.rect());
    // The dE range is widened around the values, below 1 and above 10.
    EXPECT_LT(charts.dE.yRange().first, 1.0);
    EXPECT_GT(charts.dE.yRange().second, 10.0);
    EXPECT_EQ(at(dE, charts.dE.toPixel(dEPlot, t0 + 50001 * 1000.0, 10)), QColor(Qt::red))
        << "the spike's top";
    // Halfway up at another time stays white, so the spike is drawn only in its own column.
    EXPECT_EQ(at(dE, charts.dE.toPixel(dEPlot, t0 + 20000 * 1000.0, 5)), QColor(Qt::white));
}

// A line whose times never fall is drawn from runs of readings per pixel column; it looks as the
// same line drawn reading by reading (a time that is no number, never drawn, makes it so).
TEST(Chart, ALineInTimeOrderLooksAsDrawnReadingByReading)
{
    struct Case
    {
        const char *what;
        int count;
        double step;
        bool fixed;
    };
    // x is floor(i * step), so a step of 0.25 gives four readings on each x. In the last case the
    // 5000 readings run past both ends of the fixed 1000 to 3000 range.
    const Case cases[] = {
        {"many readings a column", 20000, 1, false},
        {"fewer readings than columns", 37, 1, false},
        {"one reading", 1, 1, false},
        {"equal times in runs", 3000, 0.25, false},
        {"beyond both ends of a fixed range", 5000, 1, true},
    };
    for (const Case &c : cases) {
        Chart ordered, unordered;
        for (Chart *chart : {&ordered, &unordered}) {
            chart->xAxis = {QString(), true, c.fixed, 1000, 3000};
            chart->addSeries({Series::Kind::Line, "dE", Qt::red});
            for (int i = 0; i < c.count; ++i) {
                // Every 97th reading, counting from index 5, has no value; the others vary in sign
                // and size.
                const double y = i % 97 == 5 ? std::nan("") : std::sin(i * 0.37) * (i % 13);
                chart->append(0, std::floor(i * c.step), y);
            }
        }
        // Only the unordered chart gets this reading, which breaks its time order.
        unordered.append(0, std::nan(""), 0);
        EXPECT_EQ(ordered.render(Size), unordered.render(Size)) << c.what;
    }
}

TEST(LogCharts, AnEmptyLogDrawsAxesOnly)
{
    LogCharts charts;
    charts.setReadings({reading(50, 0, 0, 1, 0)});
    // clear must drop the reading, leaving a black axis and a white centre on every chart.
    charts.clear();
    for (const Chart *chart : {&charts.lab, &charts.l, &charts.dE, &charts.density}) {
        const QImage image = chart->render(Size);
        const QRect plot = chart->plotArea(image.rect());
        EXPECT_EQ(image.pixelColor(plot.left(), plot.center().y()), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(plot.center()), QColor(Qt::white));
    }
}

// A chart painted into part of a picture (as the PDF report places them) stays inside that part,
// its axis titles included.
TEST(LogCharts, PaintsOnlyInsideItsArea)
{
    LogCharts charts;
    charts.setReadings({reading(50, 10, 10, 1, 0), reading(60, 20, 20, 2, 60000)});
    for (const Chart *chart : {&charts.lab, &charts.l, &charts.dE, &charts.density}) {
        // The area is the right half of an 800 by 300 image, so the left half must stay green and
        // the area's top-left corner turns white.
        QImage image(800, 300, QImage::Format_RGB32);
        image.fill(Qt::green);
        QPainter painter(&image);
        chart->paint(painter, QRect(400, 0, 400, 300));
        painter.end();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < 400; ++x)
                ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::green)) << x << "," << y;
        EXPECT_EQ(image.pixelColor(400, 0), QColor(Qt::white));
    }
}

// Tick labels keep apart by their measured widths (or line heights), whatever the range, the
// axis's length and the font: the a*b* axis of a small window once read "-10050 0 50100".
TEST(AxisTicks, LabelsNeverOverlap)
{
    // Times are milliseconds, hence 86400000 per day. The cases cover tiny and huge ranges, short
    // and long axes, large fonts, vertical axes, and time spans from about a minute to over a
    // year.
    const qint64 day = wallClock(QDate(2024, 11, 24), QTime(0, 0));
    const struct
    {
        double low, high;
        int length, pixelSize;
        bool horizontal, time;
    } cases[] = {
        {-120, 120, 250, 11, true, false},
        {-120, 120, 90, 16, true, false},
        {-120, 120, 1000, 11, true, false},
        {-100000, 100000, 200, 11, true, false},
        {0, 0.0035, 150, 11, true, false},
        {400, 700, 120, 11, true, false},
        {0, 110, 60, 11, false, false},
        {0, 110, 500, 24, false, false},
        {double(day), day + 3 * 86400000.0, 300, 11, true, true},
        {double(day), day + 90000.0, 200, 11, true, true},
        {double(day), day + 400 * 86400000.0, 250, 14, true, true},
    };
    for (const auto &c : cases) {
        QFont font;
        font.setPixelSize(c.pixelSize);
        const QFontMetrics metrics(font);
        Axis axis;
        axis.time = c.time;
        // Vertical axes run upwards from their low end.
        const double from = c.horizontal ? 0 : c.length, to = c.horizontal ? c.length : 0;
        const QList<AxisTick> ticks =
            axisTicks(axis, {c.low, c.high}, from, to, metrics, c.horizontal);
        const std::string what = std::to_string(c.low) + ".." + std::to_string(c.high) + " in " +
                                 std::to_string(c.length);
        ASSERT_GE(ticks.size(), 2) << what;
        for (qsizetype i = 0; i < ticks.size(); ++i) {
            EXPECT_GE(ticks[i].value, c.low) << what;
            EXPECT_LE(ticks[i].value, c.high) << what;
            // Each tick sits where its value maps linearly between the axis ends, within half a
            // pixel.
            EXPECT_NEAR(ticks[i].at,
                        from + (ticks[i].value - c.low) / (c.high - c.low) * (to - from), 0.5)
                << what;
            if (i == 0)
                continue;
            EXPECT_GT(ticks[i].value, ticks[i - 1].value) << what;
            const QRect previous = metrics.boundingRect(ticks[i - 1].text);
            const QRect next = metrics.boundingRect(ticks[i].text);
            // Labels are centred on their ticks, so one label's right edge must stay left of the
            // next label's left edge. On vertical axes, neighbouring ticks must be at least one
            // line height apart.
            if (c.horizontal)
                EXPECT_LT(ticks[i - 1].at + previous.right() - previous.width() / 2.0,
                          ticks[i].at + next.left() - next.width() / 2.0)
                    << what << ": " << ticks[i - 1].text.toStdString() << " | "
                    << ticks[i].text.toStdString();
            else
                EXPECT_GE(ticks[i - 1].at - ticks[i].at, metrics.height()) << what;
        }
    }
}

// A chart without values says so instead of showing an invented range of dates or numbers.
TEST(LogCharts, AnEmptyChartSaysItHasNoReadings)
{
    LogCharts charts;
    charts.setEmptyText("No readings");
    const QImage empty = charts.dE.render(Size);
    const QRect plot = charts.dE.plotArea(empty.rect());
    const auto darkPixels = [](const QImage &image, const QRect &r) {
        int count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                count += isGrey(image.pixelColor(x, y));
        return count;
    };
    const QRect middle(plot.center() - QPoint(60, 10), QSize(120, 20));
    // The band starts 6 pixels below the plot, where tick labels would be, and runs to the image's
    // bottom edge.
    const QRect underAxis(plot.left(), plot.bottom() + 6, plot.width(),
                          Size.height() - plot.bottom() - 7);
    EXPECT_GT(darkPixels(empty, middle), 0) << "the text across the chart";
    EXPECT_EQ(darkPixels(empty, underAxis), 0) << "no tick labels";
    // One reading must replace the text with tick labels under the axis.
    charts.addReading(reading(50, 0, 0, 1, wallClock(QDate(2024, 11, 24), QTime(8, 0))));
    const QImage one = charts.dE.render(Size);
    EXPECT_EQ(darkPixels(one, middle.intersected(charts.dE.plotArea(one.rect()))), 0);
    EXPECT_GT(darkPixels(one, QRect(0, charts.dE.plotArea(one.rect()).bottom() + 6, Size.width(),
                                    Size.height() - charts.dE.plotArea(one.rect()).bottom() - 7)),
              0)
        << "tick labels with a reading";
}

// Rendered for print, a chart keeps its layout and has `scale` times the pixels.
TEST(LogCharts, RendersAtAScaleForPrint)
{
    LogCharts charts;
    charts.setReadings({reading(50, 60, -30, 1, 0)});
    // A scale of 2.5 turns 400 by 300 into 1000 by 750. The point is placed at scale 1 and
    // multiplied, so the layout must scale with the pixels.
    const QImage image = charts.lab.render(Size, 2.5);
    EXPECT_EQ(image.size(), Size * 2.5);
    const QPointF at = charts.lab.toPixel(charts.lab.plotArea(QRect(QPoint(0, 0), Size)), 60, -30);
    EXPECT_EQ(image.pixelColor((at * 2.5).toPoint()), PointColour);
}

} // namespace
