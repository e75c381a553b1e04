#include "ui/TextCellDelegate.h"

#include <QStyledItemDelegate>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// The grids paint their texts from laid-out copies; the cells look exactly as the style paints
// them: plain, right-aligned and centred, elided, selected, coloured and empty, the second time
// from the copies.
TEST(TextCellDelegate, PaintsWhatTheStylePaints)
{
    QTableWidget grid(7, 3);
    grid.resize(320, 260);
    grid.setItem(0, 0, new QTableWidgetItem("Reflex Blue"));
    auto *number = new QTableWidgetItem("-12,50");
    number->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid.setItem(0, 1, number);
    grid.setItem(1, 0, new QTableWidgetItem("A colour name far too long for its cell"));
    grid.setItem(1, 2, new QTableWidgetItem("Ä ß µ"));
    auto *red = new QTableWidgetItem("FAIL");
    red->setForeground(Qt::red);
    grid.setItem(2, 1, red);
    grid.setItem(3, 2, new QTableWidgetItem(""));
    // Numbers of every width land on fractions of a pixel when moved to the right or centre.
    const std::pair<const char *, Qt::Alignment> moved[] = {
        {"1", Qt::AlignRight},      {"0,5", Qt::AlignRight},    {"-100,25", Qt::AlignRight},
        {"7,75", Qt::AlignHCenter}, {"Gelb", Qt::AlignHCenter}, {"±0,02", Qt::AlignRight},
        {"55,50", Qt::AlignRight}};
    for (int i = 0; i < int(std::size(moved)); ++i) {
        auto *cell = new QTableWidgetItem(moved[i].first);
        cell->setTextAlignment(moved[i].second | Qt::AlignVCenter);
        grid.setItem(4 + i / 3, i % 3, cell);
    }
    grid.selectRow(1);

    grid.setItemDelegate(new QStyledItemDelegate(&grid));
    const QImage style = grid.grab().toImage();
    grid.setItemDelegate(new kzr::ui::TextCellDelegate(&grid));
    for (int pass = 1; pass <= 2; ++pass)
        EXPECT_EQ(grid.grab().toImage(), style) << "pass " << pass;
}

} // namespace
