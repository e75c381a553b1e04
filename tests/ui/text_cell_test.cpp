#include "ui/TextCellDelegate.h"

#include <QStyledItemDelegate>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// The grids paint their texts from laid-out copies; the cells look exactly as the style paints
// them: plain, right-aligned, elided, selected, coloured and empty, the second time from the
// copies.
TEST(TextCellDelegate, PaintsWhatTheStylePaints)
{
    QTableWidget grid(4, 3);
    grid.resize(320, 160);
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
    grid.selectRow(1);

    grid.setItemDelegate(new QStyledItemDelegate(&grid));
    const QImage style = grid.grab().toImage();
    grid.setItemDelegate(new kzr::ui::TextCellDelegate(&grid));
    for (int pass = 1; pass <= 2; ++pass)
        EXPECT_EQ(grid.grab().toImage(), style) << "pass " << pass;
}

} // namespace
