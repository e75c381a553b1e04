#pragma once

#include <QWidget>

class QPushButton;
class QTableWidget;

// Density calibration of the instrument (service function; texts are not translated).
// Its controls are built on its first show or when a public operation needs them.
class TCalDensFrm : public QWidget
{
    Q_OBJECT
public:
    explicit TCalDensFrm(QWidget *parent = nullptr);

    void SetLanguage() {}
    // A measurement or density line from the instrument.
    void SetMessung(const QString &s);

    // Builds the controls if they are not there yet (code that reads them on a window that
    // has not been shown calls this first).
    void ensureBuilt();
    void setVisible(bool visible) override;

    QTableWidget *MessGrid = nullptr, *DeviceIDCard = nullptr;
    QPushButton *Connectbtn = nullptr, *Closebtn = nullptr;
};

extern TCalDensFrm *CalDensFrm;
