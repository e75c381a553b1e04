#pragma once

#include <QWidget>

namespace kzr::data {
class Database;
}
namespace kzr::data {
class Table;
}
namespace kzr::data {
class TableModel;
}
class QLabel;
class QTabWidget;
class QToolButton;

// The colour library window. It owns the working colour database and the three tables
// that every other window reads and writes, so all windows share one current row per table.
// The database, its tables and their models exist from start; the window's controls are
// built on its first show or when a public operation needs them.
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

    // Builds the controls if they are not there yet (code that reads them on a window that
    // has not been shown calls this first).
    void ensureBuilt();
    void setVisible(bool visible) override;

    kzr::data::Database *KALMIRDB;
    kzr::data::Table *COLORLIBTAB, *JOBTAB, *CUSTOMERTAB;
    kzr::data::TableModel *COLORLIBSRC, *JOBTABSRC;

    QToolButton *StartMessbtn = nullptr, *Exportbtn = nullptr, *Closebtn = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *ColorsTab = nullptr, *JobsTab = nullptr, *Customerstab = nullptr;
    QLabel *StatusPanel1 = nullptr;
};

extern TFrmColorDB *FrmColorDB;
