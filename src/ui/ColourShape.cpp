/*
 * A widget that paints one colour as a rounded rectangle with a black outline. setColour stores
 * the colour and schedules a repaint, and setLab converts a CIELAB colour to a screen value first.
 */
#include "ui/ColourShape.h"

#include "core/mymath.h"
#include "ui/SwatchDelegate.h"

#include <QPainter>

namespace kzr::ui {

ColourShape::ColourShape(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(60, 40);
}

void ColourShape::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void ColourShape::setLab(double L, double a, double b)
{
    setColour(SwatchDelegate::ColorOf(kzr::core::screenColourOfLab(L, a, b)));
}

qint32 ColourShape::screenValue() const
{
    // Red is the low byte, green the next and blue the next; for example pure red 255 gives 255,
    // and pure blue 255 gives 16711680.
    return m_colour.red() + 256 * m_colour.green() + 65536 * m_colour.blue();
}

void ColourShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(m_colour);
    // Inset by half a pixel, so the 1-pixel pen lies inside the widget and the outline is not
    // clipped.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(r, 8, 8);
}

} // namespace kzr::ui
