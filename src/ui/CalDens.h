#pragma once

#include <QWidget>

class QPushButton;
class QTableWidget;

// Density calibration of the instrument (service function; texts are not translated).
class TCalDensFrm : public QWidget
{
    Q_OBJECT
public:
    explicit TCalDensFrm(QWidget *parent = nullptr);

    void SetLanguage() {}

    QTableWidget *MessGrid, *DeviceIDCard;
    QPushButton *Connectbtn, *Closebtn;
};

extern TCalDensFrm *CalDensFrm;
