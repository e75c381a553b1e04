#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Name dialog of the matching window for saving a calibration reference set.
class TSaveCalFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TSaveCalFrm(QWidget *parent = nullptr);

    void SetLanguage();

    QLabel *RefLabel;
    QLineEdit *Edit1;
};

extern TSaveCalFrm *SaveCalFrm;
