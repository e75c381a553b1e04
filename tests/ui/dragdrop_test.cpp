/*
 * Checks the drag-and-drop helpers on plain Qt widgets, without the program's windows. Mime data
 * must round-trip a drag code. A DragSource must start a drag only from a pressed row that is
 * moved, never on a click. A DropTarget must ask its accept function for each code and point, and
 * call its drop function only on a real drop.
 */
#include "Drags.h"
#include "ui/DragDrop.h"

#include <QLabel>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace kzr::ui;

namespace {

TEST(DragDrop, MimeDataCarriesItsCode)
{
    for (qint32 code : {DragCode::JobList, DragCode::ColourList, DragCode::LastBook}) {
        std::unique_ptr<QMimeData> data(dragMimeData(code));
        EXPECT_EQ(dragCodeOf(data.get()), code);
    }
    QMimeData text;
    text.setText("2");
    // Text that happens to look like a number is still not read as a code.
    EXPECT_EQ(dragCodeOf(&text), DragCode::None) << "a foreign drag is none of ours";
    EXPECT_EQ(dragCodeOf(nullptr), DragCode::None);
}

TEST(DragDrop, DragStartsOnlyPastTheDragDistanceFromAPressedRow)
{
    QStandardItemModel model(3, 1);
    QTableView view;
    view.setModel(&model);
    view.resize(200, 200);
    qint32 started = DragCode::None;
    // The callback records the code that a started drag reports.
    new DragSource(&view, DragCode::ColourList, [&](qint32 code) { started = code; });
    RecordedDrags drags;

    const QPoint row0 = view.visualRect(model.index(0, 0)).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, row0);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, row0);
    EXPECT_TRUE(drags.codes.isEmpty()) << "a click is no drag";

    // (190, 190) lies below the three rows, where no index is pressed.
    dragFrom(&view, QPoint(190, 190)); // below the rows: nothing to carry
    EXPECT_TRUE(drags.codes.isEmpty());

    dragFrom(&view, row0);
    EXPECT_EQ(drags.codes, QList<qint32>{DragCode::ColourList});
    EXPECT_EQ(started, DragCode::ColourList);
    EXPECT_EQ(drags.lastSource, &view);
}

TEST(DragDrop, TargetDecidesByCodeAndPoint)
{
    QLabel target;
    target.resize(100, 100);
    QList<std::pair<qint32, QPoint>> dropped;
    new DropTarget(
        &target,
        [](qint32 code, QPoint at) { return code == DragCode::ColourList && at.y() >= 50; },
        [&](qint32 code, QPoint at) {
            dropped.append({code, at});
        });

    EXPECT_FALSE(dropOn(&target, DragCode::ColourList, QPoint(10, 10)));
    EXPECT_FALSE(dropOn(&target, DragCode::JobList, QPoint(10, 60)));
    EXPECT_TRUE(dropOn(&target, DragCode::ColourList, QPoint(10, 60)));
    // The final false stops at the accept check, so only the drop at (10, 60) reaches the drop
    // function.
    EXPECT_TRUE(dropOn(&target, DragCode::ColourList, QPoint(10, 70), false))
        << "accepted, not dropped";
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped[0].second, QPoint(10, 60));
}

} // namespace
