#pragma once

#include <QMainWindow>

class Database;
class QLabel;
class QMenu;
class QAction;
class QTabWidget;
class QTableWidget;
class QToolButton;

// The measurement log window. It owns the measurement database.
class TGetDataFrm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TGetDataFrm(QWidget *parent = nullptr);
    ~TGetDataFrm() override;

    void SetLanguage();
    // A full measurement line from the instrument.
    void SetMessung(const QString &s);

    // Sets the measurement database file and connects it (no table is opened).
    bool OpenMeasurementDatabase(const QString &path, QString *error);

    Database *KALMIRDBData;

    QToolButton *ClearTabbtn, *Exportbtn, *PDFbtn, *Closebtn;
    QLabel *JobIDLabel, *InfoLabel, *FromLabel, *ToLabel;
    QTabWidget *PageControl1;
    QWidget *COLORPAGE;
    QTableWidget *DATAGrid;
    QMenu *File1;
    QAction *OpenDatabase1, *CreateDatabase1, *Exit1;
    // The one status bar panel: file name of the measurement database.
    QLabel *StatusPanel0;

protected:
    void changeEvent(QEvent *event) override;
};

extern TGetDataFrm *GetDataFrm;
