#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
namespace kzr::ui {
class ColourShape;
}

// The running statistics: sums of the readings since the last restart, and their count.
struct TMess
{
    double L = 0, a = 0, b = 0, dC = 0, dM = 0, dY = 0, dK = 0;
    qint32 count = 0;
};

// The live measurement window: readings, their running average and the closest colours.
// Its controls are built on its first show or when a public operation needs them.
class TFrmMess : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmMess(QWidget *parent = nullptr);

    void SetLanguage();
    // A full measurement line from the instrument.
    void SetMessung(const QString &s);
    void ClearTables(bool mess = true, bool avg = true, bool find = true);
    // Adds a reading to the average and shows it.
    void UpdateStat(const TMess &reading);

    void FindColorbtnClick();
    void SaveToDBbtnClick();
    // Enter in the average grid: its swatch from the L, a, b typed there.
    void RecolourAverage();

    // Builds the controls if they are not there yet (code that reads them on a window that
    // has not been shown calls this first).
    void ensureBuilt();
    void setVisible(bool visible) override;

    TMess AVGMess;

    // FindResGrid's column beside the swatch: each found colour's difference in the current
    // job's formula, the formula's name as heading.
    static constexpr int MetricColumn = 6;
    QTableWidget *MessGrid = nullptr, *AVGGrid = nullptr, *FindResGrid = nullptr;
    kzr::ui::ColourShape *ColShape = nullptr, *AVGShape = nullptr;
    QLabel *ClosestColorLabel = nullptr, *AvgLabel = nullptr, *CountLabel = nullptr;
    QPushButton *SaveToDBbtn = nullptr, *FindColorbtn = nullptr, *Restartbtn = nullptr,
                *Closebtn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TFrmMess *FrmMess;
