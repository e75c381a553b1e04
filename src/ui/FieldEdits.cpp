/*
 * Binds editing controls to one field of a Table's current record. FieldLink shows the field's
 * text again when the table's cursor moves, it reloads, its state changes or the current row
 * changes. It writes edits to the field only while the table is in Edit or Insert. FieldEdit,
 * FieldMemo and FieldLookup each send the user's changes to their link; when the link refuses a
 * write, they show the field's text again, undoing the edit.
 */
#include "ui/FieldEdits.h"

#include "data/Table.h"

#include <QAbstractItemModel>
#include <QScopedValueRollback>

using kzr::data::Table;

namespace kzr::ui {

FieldLink::FieldLink(Table *table, const QString &field, QWidget *control,
                     std::function<void(const QString &)> show)
    : QObject(control), m_table(table), m_field(field), m_show(std::move(show))
{
    // The first three signals can all change what the current record's field holds.
    connect(table, &Table::currentChanged, this, &FieldLink::update);
    connect(table, &Table::reloaded, this, &FieldLink::update);
    connect(table, &Table::stateChanged, this, &FieldLink::update);
    // A change to another row leaves this control's field as it was.
    connect(table, &Table::rowChanged, this, [this](int row) {
        if (row == m_table->recNo())
            update();
    });
}

QString FieldLink::text() const
{
    const int index = m_table->fieldIndex(m_field);
    // A field name the table does not know shows as empty text.
    return index >= 0 ? m_table->text(m_table->recNo(), index) : QString();
}

bool FieldLink::isEditing() const
{
    return m_table->state() == Table::State::Edit || m_table->state() == Table::State::Insert;
}

bool FieldLink::write(const QString &text)
{
    // Outside Edit and Insert nothing is written, and callers then show the field again to undo
    // the user's change.
    if (!isEditing())
        return false;
    // The control already shows what is written: showing it again would move its text cursor.
    QScopedValueRollback guard(m_writing, true);
    return m_table->field(m_field).setString(text);
}

void FieldLink::update()
{
    // Updates that arrive during the link's own write are skipped.
    if (!m_writing)
        m_show(text());
}

FieldEdit::FieldEdit(Table *table, const QString &field, QWidget *parent) : QLineEdit(parent)
{
    m_link = new FieldLink(table, field, this, [this, table, field](const QString &text) {
        const int index = table->fieldIndex(field);
        // The field's size limits the typing; an unknown field, or a size of 0, gives QLineEdit's
        // default maximum of 32767.
        const int size = index >= 0 ? table->fieldDefs()[index].size : 0;
        setMaxLength(size > 0 ? size : 32767);
        setText(text);
    });
    // textEdited fires only for the user's typing, not for setText, so showing the field does not
    // write it back.
    connect(this, &QLineEdit::textEdited, m_link, [this](const QString &text) {
        if (!m_link->write(text))
            m_link->update();
    });
    m_link->update();
}

FieldMemo::FieldMemo(Table *table, const QString &field, QWidget *parent) : QPlainTextEdit(parent)
{
    m_link = new FieldLink(table, field, this, [this](const QString &text) {
        // Unchanged text is not set again, which keeps the cursor and the scroll position.
        if (text == toPlainText())
            return;
        // setPlainText also emits textChanged; m_showing keeps that from being written back as an
        // edit.
        QScopedValueRollback guard(m_showing, true);
        setPlainText(text);
    });
    connect(this, &QPlainTextEdit::textChanged, m_link, [this] {
        if (!m_showing && !m_link->write(toPlainText()))
            m_link->update();
    });
    m_link->update();
}

FieldLookup::FieldLookup(Table *table, const QString &field, QAbstractItemModel *choices,
                         int column, QWidget *parent)
    : QComboBox(parent)
{
    // Editable only to show any text, also one that is not among the choices; typing is off.
    setEditable(true);
    lineEdit()->setReadOnly(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Sized by a length, not by measuring thousands of choices.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    setModel(choices);
    setModelColumn(column);
    // The box is editable, so it can show a field value that is not among the choices.
    m_link = new FieldLink(table, field, this, [this](const QString &text) { setEditText(text); });
    // The box moves its own current item when its choices change: the field is shown again.
    connect(choices, &QAbstractItemModel::modelReset, m_link, &FieldLink::update);
    connect(choices, &QAbstractItemModel::rowsInserted, m_link, &FieldLink::update);
    connect(choices, &QAbstractItemModel::rowsRemoved, m_link, &FieldLink::update);
    // activated fires only when the user picks an item, not when the box moves its own current
    // item.
    connect(this, &QComboBox::activated, m_link, [this](int index) {
        if (!m_link->write(itemText(index)))
            m_link->update();
    });
    m_link->update();
}

} // namespace kzr::ui
