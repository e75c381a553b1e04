#pragma once

#include <QColor>
#include <QWidget>

namespace kzr::ui {

// A rounded-rectangle swatch of one colour.
class ColourShape : public QWidget
{
    Q_OBJECT
public:
    explicit ColourShape(QWidget *parent = nullptr);

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);
    // The screen colour value of a CIELAB colour (GetXYZ, then GetRGBXYZ).
    void setLab(double L, double a, double b);
    // The colour as a screen colour value (red in bits 0-7).
    qint32 screenValue() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour = Qt::white;
};

} // namespace kzr::ui
