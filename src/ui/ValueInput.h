#pragma once

#include "data/FieldLimits.h"
#include "ui/TextCellDelegate.h"

#include <QStyledItemDelegate>
#include <functional>
#include <optional>

class QWidget;

namespace kzr::ui {

// What is wrong with a value, named by the field's label as the window shows it: "L: "abc" is
// not a number", "dE: 30.0 lies outside the range from 0.0 to 25.5".
QString valueProblemText(const QString &label, const kzr::data::CellProblem &problem);
// The same with the field's own name as the label.
QString valueProblemText(const kzr::data::CellProblem &problem);
using kzr::data::fieldValueText;
// The range a field takes, for tool tips: "0.0 to 100.0".
QString rangeText(kzr::data::ValueField field);

// Cells of a grid that hold a number of a reference field. Their editor takes only what can
// become a number (digits, a sign, the decimal point or comma); a number outside the field's
// range is not written to the cell and the user is told the range. Other cells edit as usual.
class NumberCellDelegate : public TextCellDelegate
{
    Q_OBJECT
public:
    struct NumberCell
    {
        kzr::data::ValueField field;
        QString label;
    };
    using CellOf = std::function<std::optional<NumberCell>(const QModelIndex &index)>;

    explicit NumberCellDelegate(CellOf cellOf, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

private:
    CellOf m_cellOf;
};

} // namespace kzr::ui
