#include "ui/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int Size = 64;
const QColor Ink(31, 95, 139);

void arrow(QPainter &p, bool up)
{
    QPainterPath path;
    const int tip = up ? 8 : 56, base = up ? 30 : 34, tail = up ? 56 : 8;
    path.moveTo(32, tip);
    path.lineTo(12, base);
    path.lineTo(24, base);
    path.lineTo(24, tail);
    path.lineTo(40, tail);
    path.lineTo(40, base);
    path.lineTo(52, base);
    path.closeSubpath();
    p.fillPath(path, Ink);
}

void rows(QPainter &p, int count)
{
    for (int i = 0; i < count; ++i)
        p.drawRect(10, 10 + i * 12, 44, 8);
}

} // namespace

QIcon GlyphIcon(Glyph glyph)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (glyph) {
    case Glyph::Connect: // a plug
        p.drawRect(18, 24, 28, 22);
        p.drawLine(26, 10, 26, 24);
        p.drawLine(38, 10, 38, 24);
        p.drawLine(32, 46, 32, 58);
        break;
    case Glyph::Colors:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(224, 58, 62, 220));
        p.drawEllipse(QPointF(24, 38), 16, 16);
        p.setBrush(QColor(42, 168, 74, 220));
        p.drawEllipse(QPointF(40, 38), 16, 16);
        p.setBrush(QColor(47, 111, 208, 220));
        p.drawEllipse(QPointF(32, 24), 16, 16);
        break;
    case Glyph::Jobs:
        rows(p, 4);
        break;
    case Glyph::Customer:
        p.drawEllipse(QPointF(32, 20), 10, 10);
        p.drawArc(12, 34, 40, 40, 0, 180 * 16);
        break;
    case Glyph::Data:
        p.drawLine(10, 54, 54, 54);
        p.drawLine(10, 54, 10, 10);
        p.drawPolyline(QPolygon({{14, 44}, {26, 30}, {36, 38}, {52, 16}}));
        break;
    case Glyph::Exit:
        p.drawLine(16, 16, 48, 48);
        p.drawLine(48, 16, 16, 48);
        break;
    case Glyph::Upload:
        arrow(p, true);
        break;
    case Glyph::Download:
        arrow(p, false);
        break;
    case Glyph::Clear: // the instrument's references wiped
        p.drawRoundedRect(14, 8, 36, 48, 6, 6);
        p.drawLine(22, 24, 42, 44);
        p.drawLine(42, 24, 22, 44);
        break;
    case Glyph::ClearTable:
        rows(p, 4);
        p.setPen(QPen(QColor(200, 40, 40), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(12, 52, 52, 12);
        break;
    }
    p.end();
    return QIcon(pixmap);
}
