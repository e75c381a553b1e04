/*
 * Paints the chart it was given across the widget's whole rectangle at each paint event, so that
 * chart must outlive the view.
 */
#include "ui/ChartView.h"

#include "charts/Chart.h"

#include <QPainter>

namespace kzr::ui {

ChartView::ChartView(const kzr::charts::Chart *chart, QWidget *parent)
    : QWidget(parent), m_chart(chart)
{
    setMinimumSize(160, 120);
}

void ChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_chart->paint(painter, rect());
}

} // namespace kzr::ui
