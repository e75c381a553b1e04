#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

class QAbstractItemModel;

namespace kzr::data {
class Table;
}

namespace kzr::ui {

// Ties a control to one field of a table's current row: the control shows the field of the row
// under the cursor (with its unposted change), and what the user enters is written into the row
// while the table is in Edit or Insert state, never otherwise.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    FieldLink(kzr::data::Table *table, const QString &field, QWidget *control,
              std::function<void(const QString &text)> show);

    QString text() const;
    bool isEditing() const;
    // Into the row being edited; false (and nothing changes) in any other state.
    bool write(const QString &text);
    // Shows the field's current text in the control.
    void update();

private:
    kzr::data::Table *m_table;
    QString m_field;
    std::function<void(const QString &)> m_show;
    bool m_writing = false;
};

// A line edit bound to a text field; its length is limited to the field's size.
class FieldEdit : public QLineEdit
{
    Q_OBJECT
public:
    FieldEdit(kzr::data::Table *table, const QString &field, QWidget *parent = nullptr);

private:
    FieldLink *m_link;
};

// A multi-line box bound to a text field.
class FieldMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    FieldMemo(kzr::data::Table *table, const QString &field, QWidget *parent = nullptr);

private:
    FieldLink *m_link;
    bool m_showing = false;
};

// A look-up box bound to a field: it shows the field's text (also a value missing from the
// choices) and the user picks a new value from a column of another model, typically a
// TableModel over the table that holds the choices.
class FieldLookup : public QComboBox
{
    Q_OBJECT
public:
    FieldLookup(kzr::data::Table *table, const QString &field, QAbstractItemModel *choices,
                int column, QWidget *parent = nullptr);

private:
    FieldLink *m_link;
};

} // namespace kzr::ui
