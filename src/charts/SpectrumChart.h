#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

namespace kzr::charts {

// A reflectance curve: one line through (wavelength in nm, reflectance factor) points, no legend,
// a title above. The x axis spans the points' wavelengths, the y axis 0 to 1 or the highest
// reflectance above 1.
class SpectrumChart
{
public:
    void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title; }
    void setPoints(const QList<QPointF> &points) { m_points = points; }
    const QList<QPointF> &points() const { return m_points; }

    // The plot area inside `bounds`, where the axes are drawn.
    QRectF plotArea(const QRectF &bounds) const;
    // Where a point lies in the plot area of `bounds`.
    QPointF map(const QRectF &bounds, QPointF point) const;
    void paint(QPainter &painter, const QRectF &bounds) const;

private:
    struct Range
    {
        double low, high;
    };
    Range xRange() const;
    Range yRange() const;

    QString m_title;
    QList<QPointF> m_points;
};

} // namespace kzr::charts
