#pragma once

#include <QWidget>

namespace kzr::charts {
class Chart;
}

namespace kzr::ui {

// Shows a chart; the chart is painted anew from its values at each paint.
class ChartView : public QWidget
{
    Q_OBJECT
public:
    explicit ChartView(const kzr::charts::Chart *chart, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const kzr::charts::Chart *m_chart;
};

} // namespace kzr::ui
