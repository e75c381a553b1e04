#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Name dialog of the matching window for saving a reference set: SAVE ends it with Accepted,
// EXIT with Rejected; the name typed stays for the next use.
class TSaveCalFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TSaveCalFrm(QWidget *parent = nullptr);

    void SetLanguage();

    QLabel *RefNameLabel;
    QLineEdit *Edit1;
    QPushButton *Savebtn, *Closebtn;
};

extern TSaveCalFrm *SaveCalFrm;
