/*
 * Draws the pictures of the large buttons with QPainter into a 64 x 64 design square and wraps
 * them in icons. GlyphIcon gives each QIcon a new GlyphEngine. When Qt needs a picture, pixmap
 * renders it through paint, which maps the design square onto the requested rectangle, dims
 * disabled icons and calls drawGlyph. drawGlyph chooses the shapes for the glyph; arrow, rows and
 * incoming draw the parts that several glyphs share.
 */
#include "ui/Glyphs.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kzr::ui {

namespace {

// Every coordinate below is in this square. paint scales it to the requested rectangle, so a 32 x
// 32 icon halves every coordinate.
constexpr int Size = 64;
// The pen colour for every outline and the fill of the block arrows.
const QColor Ink(31, 95, 139);

// A block arrow whose tip is at y 8 (up) or y 56 (down). base is where the head meets the shaft
// and tail is the end of the shaft. The down arrow mirrors the up one about y 32: 8 becomes 56 and
// 30 becomes 34.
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

// Draws count bars 8 pixels high, starting 12 pixels apart from y 10. Four bars reach down to y
// 54.
void rows(QPainter &p, int count)
{
    for (int i = 0; i < count; ++i)
        p.drawRect(10, 10 + i * 12, 44, 8);
}

// The small arrow into the lower right corner that marks an import.
void incoming(QPainter &p)
{
    // save and restore keep the green pen from carrying over into drawing done after the import
    // mark.
    p.save();
    p.setPen(QPen(QColor(42, 140, 60), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(40, 40, 56, 56);
    p.drawPolyline(QPolygon({{56, 44}, {56, 56}, {44, 56}}));
    p.restore();
}

// Draws a glyph into the 64 x 64 square at the painter's origin.
void drawGlyph(QPainter &p, Glyph glyph)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Each case draws with the Ink pen set above unless it sets its own. Colors drops the pen and
    // uses translucent brushes, so the three discs mix where they overlap.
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
        // Arc angles are in sixteenths of a degree. Running from 0 over 180 * 16 draws the upper
        // half of the circle, which forms the shoulders.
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
        // The red stroke is drawn after the rows so it lies on top of them.
        p.setPen(QPen(QColor(200, 40, 40), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(12, 52, 52, 12);
        break;
    case Glyph::ImportDatabase: // a cylinder
        p.drawEllipse(10, 6, 36, 12);
        p.drawLine(10, 12, 10, 44);
        p.drawLine(46, 12, 46, 44);
        // Both arcs start at 180 degrees and sweep 180 degrees, giving the lower halves: the
        // cylinder's base and a ring across its middle.
        p.drawArc(10, 38, 36, 12, 180 * 16, 180 * 16);
        p.drawArc(10, 24, 36, 12, 180 * 16, 180 * 16);
        incoming(p);
        break;
    case Glyph::ImportSheet: // a grid of cells
        p.drawRect(8, 8, 40, 40);
        p.drawLine(8, 21, 48, 21);
        p.drawLine(8, 34, 48, 34);
        p.drawLine(21, 8, 21, 48);
        p.drawLine(34, 8, 34, 48);
        incoming(p);
        break;
    case Glyph::ImportCxf: // a reflectance curve on a page
        p.drawRect(8, 6, 40, 44);
        p.drawPolyline(QPolygon({{12, 40}, {20, 36}, {26, 20}, {32, 16}, {38, 30}, {44, 34}}));
        incoming(p);
        break;
    case Glyph::ImportServer: // two stacked servers
        p.drawRect(10, 8, 36, 16);
        p.drawRect(10, 30, 36, 16);
        p.drawPoint(18, 16);
        p.drawPoint(18, 38);
        incoming(p);
        break;
    }
}

// Paints the glyph when a button first shows it, at the size and pixel ratio asked for, and
// keeps the last picture made.
class GlyphEngine : public QIconEngine
{
public:
    explicit GlyphEngine(Glyph glyph) : m_glyph(glyph) {}

    // translate followed by scale maps the design square onto rect. save and restore hand the
    // painter back to the caller as it was.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / double(Size), rect.height() / double(Size));
        // A disabled button draws its glyph at 40 percent opacity.
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        drawGlyph(*painter, m_glyph);
        painter->restore();
    }

    // Redraws only when the size or the mode differs from the last picture made. The cache is
    // keyed on size and mode alone, so the state is not part of the key.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (m_cached.size() != size || m_cachedMode != mode) {
            m_cached = QPixmap(size);
            // Starts transparent, so whatever the glyph leaves undrawn shows the button behind it.
            m_cached.fill(Qt::transparent);
            QPainter painter(&m_cached);
            paint(&painter, QRect(QPoint(0, 0), size), mode, state);
            m_cachedMode = mode;
        }
        return m_cached;
    }

    // The copy gets the glyph only and starts with an empty cache.
    QIconEngine *clone() const override { return new GlyphEngine(m_glyph); }

private:
    Glyph m_glyph;
    QPixmap m_cached;
    QIcon::Mode m_cachedMode = QIcon::Normal;
};

} // namespace

// Every call creates its own engine, so two icons made for the same glyph keep separate cached
// pictures.
QIcon GlyphIcon(Glyph glyph)
{
    return QIcon(new GlyphEngine(glyph));
}

} // namespace kzr::ui
