#include "charts/Chart.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kzr::charts;

namespace {

const QColor PointColour(0, 128, 192);
const QSize Size(400, 300);

QColor at(const QImage &image, QPointF p)
{
    return image.pixelColor(p.toPoint());
}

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
    ASSERT_EQ(charts.l.series()[0].y, QVector<double>({20, 30, 90}));
    const QImage image = charts.l.render(Size);
    const QRect plot = charts.l.plotArea(image.rect());
    EXPECT_EQ(charts.l.yRange(), std::make_pair(0.0, 110.0));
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
    EXPECT_LT(charts.dE.yRange().first, 1.0);
    EXPECT_GT(charts.dE.yRange().second, 10.0);
    EXPECT_EQ(at(dE, charts.dE.toPixel(dEPlot, t0 + 50001 * 1000.0, 10)), QColor(Qt::red))
        << "the spike's top";
    EXPECT_EQ(at(dE, charts.dE.toPixel(dEPlot, t0 + 20000 * 1000.0, 5)), QColor(Qt::white));
}

TEST(LogCharts, AnEmptyLogDrawsAxesOnly)
{
    LogCharts charts;
    charts.setReadings({reading(50, 0, 0, 1, 0)});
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

} // namespace
