#pragma once

#include <QStyledItemDelegate>

// Paints a cell holding a screen colour value (red in bits 0-7, green 8-15, blue 16-23) as a
// filled swatch instead of the number.
class SwatchDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QColor ColorOf(qint64 value);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
