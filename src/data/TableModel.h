#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>

namespace kzr::data {

class Table;

// The rows a Table keeps in memory, as a model for a view. Columns are the named fields in the
// given order (all fields when none are named), headed by the field names. DisplayRole gives a
// field's text, EditRole its typed value, a double as the text that reads back as the same number
// (in the user's locale; any decimal separator is taken back); numbers are right-aligned. Editing a
// cell moves the table's cursor to the row, puts it into Edit state and sets the field; moving to
// another row posts the change.
class TableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TableModel(Table *table, const QStringList &fieldNames = {},
                        QObject *parent = nullptr);

    Table *table() const { return m_table; }
    // Headings shown instead of field names, by field name without regard to case.
    void setHeadings(const QHash<QString, QString> &byField);
    // The table's field index shown in a column, -1 when the table has no such field.
    int fieldIndex(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void reset();

    QPointer<Table> m_table;
    QStringList m_names;
    QList<int> m_columns;               // table field index per column
    QStringList m_columnNames;          // the field name of each column
    QHash<QString, QString> m_headings; // keys in upper case
    int m_rowCount = 0; // follows the table's signals, so the model never runs ahead of them
};

} // namespace kzr::data
