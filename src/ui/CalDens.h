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
    // A measurement or density line from the instrument.
    void SetMessung(const QString &s);

    QTableWidget *MessGrid, *DeviceIDCard;
    QPushButton *Connectbtn, *Closebtn;
};

extern TCalDensFrm *CalDensFrm;
