/*
 * Tests TableModel as a Qt item model over a Table, using a fixture that opens the colour library
 * and appends two rows. The model's columns come from an optional list of field names, or from
 * every field when the list is left out. Its rows track the table's appends, cancels, deletes,
 * filters and close without a reset. setData edits the table row under the cursor, and EditRole
 * gives doubles as locale text and integers as qlonglong.
 */
#include "DataTestSupport.h"
#include "data/TableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace kzr::data;

namespace {

class DataTableModel : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        table = openTable(colorDb, TableName::ColorLib);
        // Row 0 is Red and row 1 is Green, so the tests below can address both rows by index.
        appendRow(*table, {{"Name", "Red"}, {"L", 50.5}, {"RGB", 255}});
        appendRow(*table, {{"Name", "Green"}, {"L", 60.0}, {"RGB", 65280}});
    }

    // The Name column, as a view shows it.
    QStringList names(const TableModel &model) const
    {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.index(row, 0).data().toString();
        return texts;
    }

    std::unique_ptr<Table> table;
};

TEST_F(DataTableModel, ShowsTheChosenFieldsAndFollowsTheTable)
{
    // The field list is matched without regard to case and fixes the column order: Name is column
    // 0, RGB column 1 and L column 2. The header uses the field's stored spelling.
    TableModel model(table.get(), {"name", "RGB", "L"});
    // In Fatal mode the tester checks the consistency of every change signal the model emits and
    // aborts the test at the first broken rule.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model.index(0, 1).data(Qt::EditRole).toLongLong(), 255);
    EXPECT_EQ(model.index(0, 2).data().toString(), "50.5");
    EXPECT_EQ(names(model), (QStringList{"Red", "Green"}));

    // Appending shows a new row at once; cancelling takes it away; posting keeps it.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    ASSERT_TRUE(table->append());
    EXPECT_EQ(model.rowCount(), 3);
    // Cancelling an unposted append takes its row out of the view, so the row count drops from 3
    // back to 2.
    table->cancel();
    EXPECT_EQ(model.rowCount(), 2);
    appendRow(*table, {{"Name", "Blue"}});
    EXPECT_EQ(names(model), (QStringList{"Red", "Green", "Blue"}));
    EXPECT_EQ(resets.count(), 0);

    ASSERT_TRUE(table->setRecNo(1));
    ASSERT_TRUE(table->remove());
    EXPECT_EQ(names(model), (QStringList{"Red", "Blue"}));

    ASSERT_TRUE(table->setFilter({{"Name", FilterTerm::Eq, "Blue"}}));
    ASSERT_TRUE(table->setFiltered(true));
    EXPECT_EQ(names(model), QStringList{"Blue"});
    // Once the table is closed, the model shows no rows at all.
    table->close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DataTableModel, EditingACellEditsTheTableRow)
{
    // With no field list, every field becomes a column: 12 for this table.
    TableModel model(table.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.columnCount(), 12);
    EXPECT_TRUE(model.flags(model.index(1, 0)) & Qt::ItemIsEditable);
    // Editing row 1 first moves the table's cursor to that row and puts the table into Edit state.
    ASSERT_TRUE(model.setData(model.index(1, 0), "Lime"));
    EXPECT_EQ(table->recNo(), 1);
    EXPECT_EQ(table->state(), Table::State::Edit);
    EXPECT_EQ(model.index(1, 0).data().toString(), "Lime");
    // Leaving the row stores the change.
    ASSERT_TRUE(model.setData(model.index(0, 1), 42.0));
    ASSERT_TRUE(table->post());
    ASSERT_TRUE(table->refresh());
    EXPECT_EQ(names(model), (QStringList{"Red", "Lime"}));
    EXPECT_EQ(table->value(0, 1).toDouble(), 42.0);
}

// A view edits what EditRole gives: a double as text that keeps every digit (a spin box would
// round it to two decimals), in the user's locale, taking either decimal separator back.
TEST_F(DataTableModel, NumbersAreEditedWithEveryDigit)
{
    // The default locale is saved here and restored at the end, so the German default set in the
    // loop does not affect later tests.
    const QLocale before;
    appendRow(*table, {{"Name", "Cyan"}, {"C", 1.456}, {"RGB", 16777215}});
    TableModel model(table.get(), {"Name", "C", "RGB"});
    const QModelIndex c = model.index(2, 1);
    const int field = table->fieldIndex("C");
    const struct
    {
        QLocale::Language language;
        const char *text;
    } locales[] = {{QLocale::English, "1.456"}, {QLocale::German, "1,456"}};
    for (const auto &l : locales) {
        QLocale::setDefault(QLocale(l.language));
        const QVariant edited = c.data(Qt::EditRole);
        EXPECT_EQ(edited.typeId(), QMetaType::QString);
        EXPECT_EQ(edited.toString(), l.text);
        // The editor committed without a change.
        ASSERT_TRUE(model.setData(c, edited));
        ASSERT_TRUE(table->post());
        EXPECT_EQ(table->value(2, field).toDouble(), 1.456);
    }
    // The default locale is still German here, yet both the comma and the point are read as the
    // decimal separator.
    for (const char *typed : {"0,062", "0.062"}) {
        ASSERT_TRUE(model.setData(c, typed));
        ASSERT_TRUE(table->post());
        EXPECT_EQ(table->value(2, field).toDouble(), 0.062) << typed;
    }
    QLocale::setDefault(before);
    // Red has no C value, so EditRole gives a null variant, not "0".
    EXPECT_TRUE(model.index(0, 1).data(Qt::EditRole).isNull()); // an empty cell stays empty
    EXPECT_EQ(model.index(2, 2).data(Qt::EditRole), QVariant(qlonglong(16777215)));
    EXPECT_FALSE(model.setData(model.index(2, 2), "1e19"));
}

} // namespace
