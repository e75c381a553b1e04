#pragma once

#include <QWidget>

class Database;
class Table;
class TableModel;
class QLabel;
class QTabWidget;
class QToolButton;

// The colour library window. It owns the working colour database and the three tables
// that every other window reads and writes, so all windows share one current row per table.
class TFrmColorDB : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmColorDB(QWidget *parent = nullptr);
    ~TFrmColorDB() override;

    void SetLanguage();
    void FormActivate();
    // Shows the window, not modally, with page 0 (colours), 1 (jobs) or 2 (customers).
    void ShowPage(int page);
    // Sets the working database file, connects it and opens the three tables. On failure
    // the database is left disconnected and the engine's message is returned.
    bool OpenWorkingDatabase(const QString &path, QString *error);

    Database *KALMIRDB;
    Table *COLORLIBTAB, *JOBTAB, *CUSTOMERTAB;
    TableModel *COLORLIBSRC, *JOBTABSRC;

    QToolButton *StartMessbtn, *Exportbtn, *Closebtn;
    QTabWidget *PageControl1;
    QWidget *ColorsTab, *JobsTab, *Customerstab;
    QLabel *StatusPanel1;

protected:
    void changeEvent(QEvent *event) override;
};

extern TFrmColorDB *FrmColorDB;
