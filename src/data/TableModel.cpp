/*
 * Presents the rows a Table keeps in memory as a Qt table model, so a view reads and edits them
 * without any query of its own. The constructor ties each of the table's row signals to the
 * matching begin/end call of the model, and m_rowCount changes only inside those calls, so views
 * never see a count that differs from what the model has announced. reset() turns the requested
 * field names into table field indexes once, and data() and setData() then go through those
 * indexes to Table::text(), Table::value() and Table::field(). An edit leaves the table in Edit
 * state with the change unposted, and a later cursor move posts it.
 */
#include "data/TableModel.h"

#include "data/FieldValue.h"
#include "data/Table.h"

namespace kzr::data {

TableModel::TableModel(Table *table, const QStringList &fieldNames, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_names(fieldNames)
{
    // A reload may bring another definition, so the columns are resolved again along with the row
    // count, inside a full model reset.
    connect(table, &Table::reloaded, this, [this] {
        beginResetModel();
        reset();
        endResetModel();
    });
    connect(table, &Table::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        ++m_rowCount;
        endInsertRows();
    });
    // Removal is split across two signals: this one opens the removal while the row still counts,
    // and rowRemoved closes it. Each rowRemoved therefore has to follow its own
    // rowAboutToBeRemoved.
    connect(table, &Table::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(table, &Table::rowRemoved, this, [this] {
        --m_rowCount;
        endRemoveRows();
    });
    // A row outside the count the model has announced, or a model without columns, repaints
    // nothing.
    connect(table, &Table::rowChanged, this, [this](int row) {
        if (row >= 0 && row < m_rowCount && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    reset();
}

void TableModel::reset()
{
    // With no names given, the columns are every field the table has at this reset, so they follow
    // the table's definition after each reload.
    const QStringList names = m_names.isEmpty() && m_table ? m_table->fieldNames() : m_names;
    m_columns.clear();
    m_columnNames.clear();
    for (const QString &name : names) {
        // A name the table does not know still gets a column, with -1 as its field: its heading is
        // the given name and flags() leaves it read-only.
        const int field = m_table ? m_table->fieldIndex(name) : -1;
        m_columns << field;
        // The heading takes the table's own spelling of the name, not the caller's.
        m_columnNames << (field >= 0 ? m_table->fieldDefs()[field].name : name);
    }
    m_rowCount = m_table ? m_table->viewRowCount() : 0;
}

void TableModel::setHeadings(const QHash<QString, QString> &byField)
{
    m_headings.clear();
    // Keys are upper-cased here and looked up upper-cased in headerData(), so "depth" and "DEPTH"
    // name the same heading.
    for (auto it = byField.begin(); it != byField.end(); ++it)
        m_headings.insert(it.key().toUpper(), it.value());
    if (!m_columnNames.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columnNames.size()) - 1);
}

int TableModel::fieldIndex(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : -1;
}

int TableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TableModel::data(const QModelIndex &index, int role) const
{
    // Views such as a combo box without a current item ask for the invalid index: no data.
    if (!m_table || !index.isValid() || !checkIndex(index))
        return {};
    const int field = fieldIndex(index.column());
    if (role == Qt::DisplayRole)
        return m_table->text(index.row(), field);
    if (role == Qt::TextAlignmentRole) {
        // Numbers right-aligned, so their decimal points line up.
        const FieldType type = field >= 0 ? m_table->fieldDefs()[field].type : FieldType::Text;
        if (type == FieldType::Double || type == FieldType::Integer || type == FieldType::LargeInt)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role == Qt::EditRole) {
        // A number is edited as the text that reads back as the same number: a view's spin box
        // would round it to its decimals even when the user changes nothing.
        const QVariant value = m_table->value(index.row(), field);
        // Only Double fields are turned into text; integers and other types are passed on as their
        // typed value.
        if (field >= 0 && m_table->fieldDefs()[field].type == FieldType::Double && !value.isNull())
            return numberText(value.toDouble());
        return value;
    }
    return {};
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columnNames.size())
        return m_headings.value(m_columnNames[section].toUpper(), m_columnNames[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (fieldIndex(index.column()) >= 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_table || role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid) ||
        fieldIndex(index.column()) < 0)
        return false;
    // Moving first posts any unposted change of another row. If that post fails, setRecNo()
    // returns false and this edit is refused.
    if (index.row() != m_table->recNo() && !m_table->setRecNo(index.row()))
        return false;
    // On an empty table edit() appends, so the value goes into a new, unposted row.
    return m_table->edit() && m_table->field(fieldIndex(index.column())).setValue(value);
}

} // namespace kzr::data
