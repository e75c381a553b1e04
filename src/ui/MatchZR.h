#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

// Device matching: adjusts the instrument's calibration table against known references.
class TMatchFrm : public QWidget
{
    Q_OBJECT
public:
    explicit TMatchFrm(QWidget *parent = nullptr);

    void SetLanguage();
    // A calibration-table line and an ADC line from the instrument.
    void SetCAlTAble(const QString &s);
    void SetADCValue(const QString &s);

    void InitMessGrid();

    QTableWidget *MessGrid, *DeviceIDCard, *CALTable, *ADCGrid;
    QPushButton *Connectbtn, *ClearTabbtn, *Initbtn, *Matchbtn, *Savebtn, *Closebtn;
    QLabel *RefNameLabel;

protected:
    void changeEvent(QEvent *event) override;
};

extern TMatchFrm *MatchFrm;
