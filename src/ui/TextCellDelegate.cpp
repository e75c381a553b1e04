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
    // The text goes where the style puts it: inside the focus margin, at its left edge; a text
    // aligned otherwise (the style places it to a fraction of a pixel) or too wide for its cell
    // (wrapped or elided) is left to the style.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = opt.rect.adjusted(margin, 0, -margin, 0);
    const QStaticText *laid = text.isEmpty() ? nullptr : &laidOut(text, opt.font);
    const Qt::Alignment across = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
    if (laid && (laid->size().width() > room.width() || !(across & Qt::AlignLeft))) {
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
    // Placed by the laid-out size cut to whole pixels, as the style does.
    const QRect place =
        QStyle::alignedRect(opt.direction, opt.displayAlignment,
                            QSize(int(laid->size().width()), int(laid->size().height())), room);
    painter->save();
    painter->setClipRect(room, Qt::IntersectClip);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(
        group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawStaticText(place.topLeft(), *laid);
    painter->restore();
}

} // namespace kzr::ui
