#pragma once

#include <QMainWindow>

namespace kzr::data {
class Database;
}
class QLabel;
class QMenu;
class QAction;
class QTabWidget;
class QTableWidget;
class QToolButton;

// The measurement log window. It owns the measurement database, which exists from start;
// its controls are built on its first show or when a public operation needs them.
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
    // The file name shown in the status bar's panel (kept until the controls are built).
    void ShowDatabaseName(const QString &name);

    // Builds the controls if they are not there yet (code that reads them on a window that
    // has not been shown calls this first).
    void ensureBuilt();
    void setVisible(bool visible) override;

    kzr::data::Database *KALMIRDBData;

    QToolButton *ClearTabbtn = nullptr, *Exportbtn = nullptr, *PDFbtn = nullptr,
                *Closebtn = nullptr;
    QLabel *JobIDLabel = nullptr, *InfoLabel = nullptr, *FromLabel = nullptr, *ToLabel = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *COLORPAGE = nullptr;
    QTableWidget *DATAGrid = nullptr;
    QMenu *File1 = nullptr;
    QAction *OpenDatabase1 = nullptr, *CreateDatabase1 = nullptr, *Exit1 = nullptr;
    // The one status bar panel: file name of the measurement database.
    QLabel *StatusPanel0 = nullptr;

private:
    QString m_databaseName;
};

extern TGetDataFrm *GetDataFrm;
