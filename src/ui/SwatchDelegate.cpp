/*
 * Paints packed colour values as swatches and sets up the cells of the book and ISO reference
 * tables. SwatchDelegate decodes a value into a colour. ReferenceCellDelegate reuses that decoding
 * through the static Cover, which decides from table, row, column and text alone whether a colour
 * is laid over a cell. Both its paint and outside callers can ask Cover. IsoNumberCell tells
 * NumberCellDelegate which ISO cells hold which field, so their editors are checked against that
 * field's range.
 */
#include "ui/SwatchDelegate.h"

#include "device/Records.h"

#include <QPainter>

namespace kzr::ui {

QColor SwatchDelegate::ColorOf(qint64 value)
{
    // Bits above 23 are masked away. Example: 0x0080FF gives red 255, green 128, blue 0.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

void SwatchDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    bool ok = false;
    // Empty or non-integer text fails the conversion and is drawn as ordinary text.
    const qint64 value = index.data(Qt::DisplayRole).toLongLong(&ok);
    if (!ok) {
        TextCellDelegate::paint(painter, option, index);
        return;
    }
    // The swatch covers the whole cell, background and selection included. Focus is the only state
    // still marked, by an outline pulled in one pixel so its right and bottom edges stay inside
    // the rect.
    painter->fillRect(option.rect, ColorOf(value));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(option.palette.highlight().color());
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
}

namespace {

// The ISO table's typed cells: L, a, b, dE of every row; the tone values and their tolerance
// in rows 2 to 5. The label is the column's heading in row 0.
std::optional<NumberCellDelegate::NumberCell> IsoNumberCell(const QModelIndex &index)
{
    using kzr::data::ValueField;
    // Row 0 holds the headings and column 0 the swatch, so neither has a field. Column 3 gives
    // fields[2], which is b. Any column above 4 is a tone value only in rows 2 to 5: column 8 is
    // the tolerance, every other column is Tone.
    const int row = index.row();
    const int column = index.column();
    if (row < 1 || column < 1)
        return std::nullopt;
    // The label is read from the heading cell on each call, so it follows a change of language.
    const QString label = index.model()->index(0, column).data().toString();
    if (column <= 4) {
        const ValueField fields[] = {ValueField::L, ValueField::a, ValueField::b, ValueField::dE};
        return NumberCellDelegate::NumberCell{fields[column - 1], label};
    }
    if (row < 2 || row > 5)
        return std::nullopt;
    return NumberCellDelegate::NumberCell{column == 8 ? ValueField::ToneTol : ValueField::Tone,
                                          label};
}

} // namespace

// A book table gets a lookup that never names a field, so none of its cells is checked as a
// number.
ReferenceCellDelegate::ReferenceCellDelegate(Table table, QObject *parent)
    : NumberCellDelegate(table == Table::Iso ? CellOf(IsoNumberCell)
                                             : CellOf([](const QModelIndex &) {
                                                   return std::optional<NumberCell>();
                                               }),
                         parent),
      m_table(table)
{}

std::optional<QColor> ReferenceCellDelegate::Cover(Table table, int row, int column,
                                                   const QString &text)
{
    // The heading row is never covered.
    if (row < 1)
        return std::nullopt;
    if (column == 0) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        // Example: text "255" covers the cell with pure red; text "abc" leaves the text showing.
        return ok ? std::optional(SwatchDelegate::ColorOf(value)) : std::nullopt;
    }
    const bool toneColumn = column >= 5 && column <= 8;
    // Example: ISO row 7, column 6 is silver; row 3, column 6 is left alone. A book table is only
    // ever covered in column 0.
    if (table == Table::Iso && toneColumn && (row == 1 || row >= 6))
        return QColor(192, 192, 192);
    return std::nullopt;
}

void ReferenceCellDelegate::initStyleOption(QStyleOptionViewItem *option,
                                            const QModelIndex &index) const
{
    // The base runs first so the right alignment set below overrides its choice.
    NumberCellDelegate::initStyleOption(option, index);
    // L, a, b, dE, the densities and D-Tol of a book; every column but the swatch of the ISO
    // table.
    const bool numbers = m_table == Table::Book ? index.column() >= kzr::device::ColL &&
                                                      index.column() <= kzr::device::ColDTol
                                                : index.column() >= 1;
    if (numbers)
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

void ReferenceCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // The text is painted before the cover, so a cover hides it completely.
    NumberCellDelegate::paint(painter, option, index);
    const std::optional<QColor> cover =
        Cover(m_table, index.row(), index.column(), index.data(Qt::DisplayRole).toString());
    if (cover)
        painter->fillRect(option.rect, *cover);
}

} // namespace kzr::ui
