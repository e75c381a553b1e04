#include "SwatchDelegate.h"

#include <QPainter>

QColor SwatchDelegate::ColorOf(qint64 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

void SwatchDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    bool ok = false;
    const qint64 value = index.data(Qt::DisplayRole).toLongLong(&ok);
    if (!ok) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->fillRect(option.rect, ColorOf(value));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(option.palette.highlight().color());
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
}
