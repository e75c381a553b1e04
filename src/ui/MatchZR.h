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
    void InitMessGrid();

    QTableWidget *MessGrid, *DeviceIDCard;
    QPushButton *Connectbtn, *ClearTabbtn, *Initbtn, *Matchbtn, *Savebtn, *Closebtn;
    QLabel *RefNameLabel;

protected:
    void changeEvent(QEvent *event) override;
};

extern TMatchFrm *MatchFrm;
