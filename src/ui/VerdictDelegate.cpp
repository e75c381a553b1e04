/*
 * Decorates a cell with the verdict that the Judge function returns for its row. Only the row
 * number is passed in, so every column using this delegate shows the same verdict.
 */
#include "ui/VerdictDelegate.h"

#include "service/JudgementTexts.h"

namespace kzr::ui {

using kzr::service::Verdict;

VerdictDelegate::VerdictDelegate(Judge judge, QObject *parent)
    : QStyledItemDelegate(parent), m_judge(std::move(judge))
{}

void VerdictDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const Verdict verdict = m_judge(index.row()).verdict;
    if (verdict == Verdict::NoReference)
        return;
    // Pass gets green and any other verdict red. The text is forced black so it reads on both
    // grounds.
    option->text += QStringLiteral("  ") + kzr::service::verdictText(verdict);
    option->backgroundBrush =
        verdict == Verdict::Pass ? QColor(170, 230, 170) : QColor(245, 160, 160);
    option->palette.setColor(QPalette::Text, Qt::black);
}

} // namespace kzr::ui
