#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace kzr::ui {

// Paints a cell as the style does, but its text from a cache of laid-out texts: the style lays a
// cell's text out twice on every paint, which made a grid jumping to another part of a large
// table slow to repaint. Cells with a decoration, a check box, several lines or a text wider
// than the cell are left to the style.
class TextCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    const QStaticText &laidOut(const QString &text, const QFont &font) const;

    mutable QHash<QString, QStaticText> m_texts;
    mutable QFont m_font;
};

} // namespace kzr::ui
