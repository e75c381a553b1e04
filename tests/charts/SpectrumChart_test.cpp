#include "charts/SpectrumChart.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kzr::charts;

namespace {

QImage render(const SpectrumChart &chart, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red); // the chart paints its whole area
    QPainter painter(&image);
    chart.paint(painter, QRectF(QPointF(0, 0), size));
    return image;
}

bool isLine(QRgb pixel)
{
    return qBlue(pixel) > 150 && qRed(pixel) < 100;
}

// A line along the points, axes at the plot area's edges, the title above, nothing outside.
TEST(SpectrumChart, DrawsTheCurveWhereItsPointsLie)
{
    SpectrumChart chart;
    chart.setTitle("Cyan");
    chart.setPoints({{400, 0.2}, {550, 0.8}, {700, 0.5}});
    const QSize size(400, 300);
    const QImage image = render(chart, size);
    const QRectF bounds(QPointF(0, 0), size);
    const QRectF area = chart.plotArea(bounds);

    for (const QPointF &p : chart.points()) {
        const QPoint at = chart.map(bounds, p).toPoint();
        EXPECT_TRUE(isLine(image.pixel(at))) << p.x();
        EXPECT_TRUE(area.adjusted(-1, -1, 1, 1).contains(at)) << p.x();
    }
    // The segment from 400 to 550 nm passes its middle.
    EXPECT_TRUE(isLine(image.pixel(chart.map(bounds, {475, 0.5}).toPoint())));
    EXPECT_FALSE(isLine(image.pixel(chart.map(bounds, {475, 0.9}).toPoint())));
    // The x axis along the bottom, y from 0 at the bottom to 1 at the top.
    EXPECT_EQ(chart.map(bounds, {400, 0}), area.bottomLeft());
    EXPECT_EQ(chart.map(bounds, {700, 1}), area.topRight());
    EXPECT_EQ(QColor(image.pixel(area.center().toPoint().x(), int(area.bottom()))), Qt::black);
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));

    // The title is dark text above the plot area.
    int dark = 0;
    for (int y = 0; y < int(area.top()); ++y)
        for (int x = 0; x < size.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 10);
    chart.setTitle(QString());
    const QImage untitled = render(chart, size);
    EXPECT_EQ(untitled.copy(0, int(area.bottom()) + 1, 400, 20),
              image.copy(0, int(area.bottom()) + 1, 400, 20));
    EXPECT_NE(untitled.copy(0, 0, 400, int(area.top())), image.copy(0, 0, 400, int(area.top())));
}

// A reflectance above 1 (a fluorescent paper) stays inside: the y axis reaches it.
TEST(SpectrumChart, AxisReachesTheHighestReflectance)
{
    SpectrumChart chart;
    chart.setPoints({{400, 0.5}, {450, 1.25}, {500, 0.5}});
    const QRectF bounds(0, 0, 300, 200);
    EXPECT_EQ(chart.map(bounds, {450, 1.25}).y(), chart.plotArea(bounds).top());
    SpectrumChart empty;
    const QImage image = render(empty, QSize(300, 200));
    EXPECT_EQ(image.pixel(150, 100), qRgb(255, 255, 255));
}

} // namespace
