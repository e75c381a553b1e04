#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

// Device matching: adjusts the instrument's calibration table against known references.
// Its controls are built on its first show or when a public operation needs them.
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

    // Builds the controls if they are not there yet (code that reads them on a window that
    // has not been shown calls this first).
    void ensureBuilt();
    void setVisible(bool visible) override;

    QTableWidget *MessGrid = nullptr, *DeviceIDCard = nullptr, *CALTable = nullptr,
                 *ADCGrid = nullptr;
    QPushButton *Connectbtn = nullptr, *ClearTabbtn = nullptr, *Initbtn = nullptr,
                *Matchbtn = nullptr, *Savebtn = nullptr, *Closebtn = nullptr;
    QLabel *RefNameLabel = nullptr;
};

extern TMatchFrm *MatchFrm;
