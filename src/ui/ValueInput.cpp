/*
 * Turns value checks into messages for the user and keeps out-of-range numbers out of grid cells.
 * For each index, NumberCellDelegate asks its CellOf function which field the cell holds. When a
 * field is named, createEditor limits a line edit to number-like text and puts the field's range
 * in its tool tip. setModelData checks the text with checkValue before the base class may write
 * it. A refused value leaves the cell unchanged, and a message from valueProblemText is shown
 * after the editor has closed.
 */
#include "ui/ValueInput.h"

#include "core/Language.h"
#include "ui/Prompt.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace kzr::ui {

using kzr::data::CellProblem;
using kzr::data::ValueField;
using kzr::data::ValueProblem;

namespace {

QString valuesText(int entry)
{
    // Entries are counted from the index of the VALUES section.
    return GetLanguageString(IndexOf("VALUES") + entry);
}

} // namespace

QString rangeText(ValueField field)
{
    const kzr::data::FieldLimit &limit = kzr::data::fieldLimit(field);
    // Both limits are formatted the way the field formats its own values.
    return valuesText(4).arg(fieldValueText(field, limit.min), fieldValueText(field, limit.max));
}

QString valueProblemText(const QString &label, const CellProblem &problem)
{
    const kzr::data::FieldLimit &limit = kzr::data::fieldLimit(problem.field);
    // Empty and NotNumber get messages of their own. OutOfRange and None both fall through to the
    // range message.
    switch (problem.check.problem) {
    case ValueProblem::Empty:
        return valuesText(2).arg(label);
    case ValueProblem::NotNumber:
        return valuesText(1).arg(label, problem.text.trimmed());
    case ValueProblem::OutOfRange:
    case ValueProblem::None:
        break;
    }
    // A value the record cannot carry lies outside the record's range, else outside the sensible
    // one; either way the sensible range is what the user can give.
    const QString given = problem.text.trimmed().isEmpty()
                              ? fieldValueText(problem.field, problem.check.value)
                              : problem.text.trimmed();
    // When the typed text is blank, the checked value itself is formatted in its place.
    return valuesText(3).arg(label, given, fieldValueText(problem.field, limit.min),
                             fieldValueText(problem.field, limit.max));
}

QString valueProblemText(const CellProblem &problem)
{
    return valueProblemText(QLatin1String(kzr::data::fieldLimit(problem.field).name), problem);
}

NumberCellDelegate::NumberCellDelegate(CellOf cellOf, QObject *parent)
    : TextCellDelegate(parent), m_cellOf(std::move(cellOf))
{}

QWidget *NumberCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    // Only a QLineEdit editor is restricted; any other editor is returned unchanged.
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    const std::optional<NumberCell> cell = m_cellOf(index);
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && cell) {
        // The pattern admits whole entries such as " -12,5 " or "3." but says nothing about range;
        // range is checked in setModelData. Being static, it is compiled only once.
        static const QRegularExpression number(QStringLiteral("\\s*[+-]?\\d*([.,]\\d*)?\\s*"));
        line->setValidator(new QRegularExpressionValidator(number, line));
        line->setToolTip(cell->label + u' ' + rangeText(cell->field));
    }
    return editor;
}

void NumberCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    const std::optional<NumberCell> cell = m_cellOf(index);
    auto *line = qobject_cast<QLineEdit *>(editor);
    // Cells without a field, editors that are not line edits, and blank text go straight to the
    // base class. Blank text therefore clears the cell.
    if (!cell || !line || line->text().trimmed().isEmpty()) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QString text = line->text();
    const kzr::data::ValueCheck check = kzr::data::checkValue(cell->field, text);
    if (check.ok()) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // The cell keeps its value; the message comes once the editor has closed, since a message
    // box inside the commit would take the focus the commit is handling.
    const QString message = valueProblemText(cell->label, {cell->field, text, check});
    // A QPointer becomes null if the view is destroyed before the timer fires, and the message
    // then has no parent window.
    QPointer<QWidget> view = qobject_cast<QWidget *>(parent());
    // With this delegate as context, the queued message is dropped if the delegate is destroyed
    // first.
    QTimer::singleShot(0, this, [view, message] {
        prompt().error(view ? view->window() : nullptr, MessageTitle, message);
    });
}

} // namespace kzr::ui
