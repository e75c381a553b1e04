#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

// Accepting a spectral colour from a colour-exchange file into the library.
// Its controls are built on its first show or when a public operation needs them.
class TFrmAcceptColor : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmAcceptColor(QWidget *parent = nullptr);

    void SetLanguage();
    void ClearTables();

    // Builds the controls if they are not there yet (code that reads them on a window that
    // has not been shown calls this first).
    void ensureBuilt();
    void setVisible(bool visible) override;

    QTableWidget *MessGrid = nullptr, *FindResGrid = nullptr;
    QLabel *ClosestColorLabel = nullptr;
    QPushButton *SaveToDBbtn = nullptr, *FindColorbtn = nullptr, *Closebtn = nullptr;
};

extern TFrmAcceptColor *FrmAcceptColor;
