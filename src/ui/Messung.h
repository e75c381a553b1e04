#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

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

    void ClearTables();

    // Builds the controls if they are not there yet (code that reads them on a window that
    // has not been shown calls this first).
    void ensureBuilt();
    void setVisible(bool visible) override;

    QTableWidget *MessGrid = nullptr, *AVGGrid = nullptr, *FindResGrid = nullptr;
    QLabel *ClosestColorLabel = nullptr, *AvgLabel = nullptr;
    QPushButton *SaveToDBbtn = nullptr, *FindColorbtn = nullptr, *Restartbtn = nullptr,
                *Closebtn = nullptr;
};

extern TFrmMess *FrmMess;
