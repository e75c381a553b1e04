#include "ui/TextCellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace kzr::ui {

namespace {

// Enough for every cell a large grid shows at once, several times over.
constexpr int CachedTexts = 4096;

} // namespace

const QStaticText &TextCellDelegate::laidOut(const QString &text, const QFont &font) const
{
    if (font != m_font || m_texts.size() >= CachedTexts) {
        m_texts.clear();
        m_font = font;
    }
    auto it = m_texts.find(text);
    if (it == m_texts.end()) {
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.prepare(QTransform(), font);
        it = m_texts.insert(text, laid);
    }
    return *it;
}

void TextCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    if (text.contains(QChar::LineFeed) ||
        (opt.features &
         (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator))) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget *widget = opt.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The text goes where the style puts it, inside the focus margin; a text too wide for its
    // cell (wrapped or elided) is left to the style.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = opt.rect.adjusted(margin, 0, -margin, 0);
    const QStaticText *laid = text.isEmpty() ? nullptr : &laidOut(text, opt.font);
    if (laid && laid->size().width() > room.width()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Background, selection and focus as the style draws them, without the text; a plain cell
    // has none of them.
    const bool plain = !(opt.state & (QStyle::State_Selected | QStyle::State_HasFocus)) &&
                       !(opt.features & QStyleOptionViewItem::Alternate) &&
                       opt.backgroundBrush.style() == Qt::NoBrush;
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    if (!plain)
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (!laid)
        return;
    QPalette::ColorGroup group =
        opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    // Placed as the style's text layout places its line: a line as wide as the room, its top
    // on a whole pixel, the text moved across within it to a fraction of a pixel (in the
    // layout's 1/64 steps) when it is not aligned to the left.
    const QRect line = QStyle::alignedRect(opt.direction, opt.displayAlignment,
                                           QSize(room.width(), int(laid->size().height())), room);
    const Qt::Alignment across = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
    const int spare = room.width() * 64 - qRound(laid->size().width() * 64);
    const int shift = across & Qt::AlignRight ? spare : across & Qt::AlignHCenter ? spare / 2 : 0;
    const QPointF place(line.left() + shift / 64.0, line.top());
    painter->save();
    painter->setClipRect(room, Qt::IntersectClip);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(
        group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawStaticText(place, *laid);
    painter->restore();
}

} // namespace kzr::ui
