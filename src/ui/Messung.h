#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

// The live measurement window: readings, their running average and the closest colours.
class TFrmMess : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmMess(QWidget *parent = nullptr);

    void SetLanguage();
    // A full measurement line from the instrument.
    void SetMessung(const QString &s);

    void ClearTables();

    QTableWidget *MessGrid, *AVGGrid, *FindResGrid;
    QLabel *ClosestColorLabel, *AvgLabel;
    QPushButton *SaveToDBbtn, *FindColorbtn, *Restartbtn, *Closebtn;

protected:
    void changeEvent(QEvent *event) override;
};

extern TFrmMess *FrmMess;
