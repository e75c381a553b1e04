#pragma once

#include "ui/ValueInput.h"

#include <QStyledItemDelegate>
#include <optional>

namespace kzr::ui {

// Paints a cell holding a screen colour value (red in bits 0-7, green 8-15, blue 16-23) as a
// filled swatch instead of the number.
class SwatchDelegate : public TextCellDelegate
{
    Q_OBJECT
public:
    using TextCellDelegate::TextCellDelegate;

    static QColor ColorOf(qint64 value);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // A swatch follows other values; it is never typed into.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        return nullptr;
    }
};

// The reference tables. Over column 0 of the rows below the header the swatch of the cell's
// screen colour value, unless the cell is empty, "EMPTY" or not a whole number (a value typed
// into the ISO table is then shown as text); in the ISO table the cells that hold no tone value
// (columns 5 to 8 of row 1 and rows 6 to 11) are silver. The columns of numbers, their headers
// included, are right-aligned so that the decimal points line up. The ISO table's cells of
// numbers take only numbers in their field's range.
class ReferenceCellDelegate : public NumberCellDelegate
{
    Q_OBJECT
public:
    enum class Table { Book, Iso };
    ReferenceCellDelegate(Table table, QObject *parent);

    // What is painted over the cell's text, if anything.
    static std::optional<QColor> Cover(Table table, int row, int column, const QString &text);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    Table m_table;
};

} // namespace kzr::ui
