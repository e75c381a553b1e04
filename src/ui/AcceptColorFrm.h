#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

// Accepting a spectral colour from a colour-exchange file into the library.
class TFrmAcceptColor : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmAcceptColor(QWidget *parent = nullptr);

    void SetLanguage();
    void ClearTables();

    QTableWidget *MessGrid, *FindResGrid;
    QLabel *ClosestColorLabel;
    QPushButton *SaveToDBbtn, *FindColorbtn, *Closebtn;

protected:
    void changeEvent(QEvent *event) override;
};

extern TFrmAcceptColor *FrmAcceptColor;
