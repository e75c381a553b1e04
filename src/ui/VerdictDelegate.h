#pragma once

#include "service/JobStatistics.h"

#include <QStyledItemDelegate>
#include <functional>

namespace kzr::ui {

// A log row's verdict in its REF cell: the reference followed by PASS or FAIL on a green or red
// ground, so the verdict reads in words as well as in colour. Rows without a job colour stay as
// they are.
class VerdictDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using Judge = std::function<kzr::service::Judgement(int row)>;
    VerdictDelegate(Judge judge, QObject *parent);

    // Public: what the cell shows is what a test reads.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    Judge m_judge;
};

} // namespace kzr::ui
