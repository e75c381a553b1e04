#pragma once

#include "data/JobTolerance.h"
#include "data/Table.h"

#include <QWidget>

namespace kzr::data {
class Database;
class TableModel;
} // namespace kzr::data
namespace kzr::reports {
class CellGrid;
}
namespace kzr::ui {
class FieldEdit;
class FieldLookup;
class FieldMemo;
class NavigatorBar;
} // namespace kzr::ui
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDDDBGrid;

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
    // Makes a file or server database the working colour database: connected, its three tables
    // open. One that is not a colour database is refused before anything is closed; on any
    // failure the database in use before stays open (if there was one) and the reason is given.
    bool OpenWorkingDatabase(const QString &location, QString *error);

    // The error handler of the three working tables: the engine's refusal is told to the user,
    // the operation cancelled and the table read again.
    kzr::data::Table::ErrorAction HandleMultiUserError(kzr::data::Table &table,
                                                       kzr::data::Table::Operation operation,
                                                       int code, const QString &message);

    void StartMessbtnClick();
    void DBImportClick();
    // The same for a server database: its location is asked for as the main window's Open
    // Server Database does.
    void DBImportServerClick();
    // Reads a chosen CxF file whole, then shows its colours one by one in the accept window.
    void ImportCxFClick();
    // Connects the second colour database (a file or a server database) read-only and shows its
    // colours; a database that is no colour database is refused with the engine's message.
    bool OpenRefDB(const QString &location);
    void CloseRefDBClick();
    void CopyAllbtnClick();
    // Appends the colours of a chosen .xls or .xlsx file's active sheet or of a CGATS file,
    // skipping names the library holds; says how many were imported and skipped, or why the
    // file cannot be read.
    void ImportTablebtnClick();
    // Writes the table of the visible page to a chosen file in the format of the chosen type:
    // .xls or .xlsx, the colours also as CGATS or CxF.
    void ExportbtnClick();
    void DelColClick(int slot); // 1 to 8
    void ClearTabbtnClick();
    // The current job's stored formula and tolerance overrides; the defaults without a job.
    kzr::data::JobTolerance CurrentJobTolerance() const;
    // Stores the current job's formula and tolerance overrides as the controls show them; a
    // value out of its field's range is refused and the stored choices are shown again.
    void JobToleranceChange();

    // Builds the controls if they are not there yet (code that reads them on a window that
    // has not been shown calls this first).
    void ensureBuilt();
    void setVisible(bool visible) override;

    kzr::data::Database *KALMIRDB, *KALMIRDBA;
    kzr::data::Table *COLORLIBTAB, *JOBTAB, *CUSTOMERTAB;
    kzr::data::Table *COLTABA, *JTABA, *CTABA;
    kzr::data::TableModel *COLORLIBSRC, *JOBTABSRC;

    QToolButton *StartMessbtn = nullptr, *DBImport = nullptr, *DBImportServer = nullptr,
                *ImportTablebtn = nullptr, *ImportCxF = nullptr, *Exportbtn = nullptr,
                *Closebtn = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *ColorsTab = nullptr, *JobsTab = nullptr, *Customerstab = nullptr;
    QLabel *StatusPanel1 = nullptr;

    // Colours
    kzr::ui::NavigatorBar *ColorDBNavigator = nullptr;
    TDDDBGrid *ColorLibGrid = nullptr;
    QPushButton *CopyAllbtn = nullptr, *CloseRefDB = nullptr;
    QLabel *CBDBName = nullptr;
    QFrame *ColRefPanel = nullptr;
    TDDDBGrid *COLREFDBGrid = nullptr;

    // Jobs
    kzr::ui::NavigatorBar *DBJobsNavigator = nullptr;
    TDDDBGrid *DBGrid1 = nullptr, *SelColGrid = nullptr;
    QFrame *EditJobPanel = nullptr;
    kzr::ui::FieldEdit *DBJobIDEdit = nullptr;
    kzr::ui::FieldLookup *DBCustomerLookup = nullptr;
    QList<kzr::ui::FieldLookup *> DBColor; // DBColor1 ... DBColor8
    QList<QLabel *> ColorLabel;            // Color1Label ... Color8Label
    QList<QPushButton *> DelCol;           // DelCol1 ... DelCol8
    QLabel *JOBIDLabel = nullptr, *CustomerLabel = nullptr;
    QPushButton *ClearTabbtn = nullptr;
    // The current job's way of judging its readings: its formula, and tolerances that replace
    // its colours' own (empty: each colour's own). Written as soon as one changes.
    QFrame *JobTolerancePanel = nullptr;
    QLabel *JobMetricLabel = nullptr, *JobDETolLabel = nullptr, *JobDTolLabel = nullptr;
    QComboBox *JobMetric = nullptr;
    QLineEdit *JobDETol = nullptr, *JobDTol = nullptr;

    // Customers
    kzr::ui::NavigatorBar *DBNavigator2 = nullptr;
    TDDDBGrid *DBCustomersGrid = nullptr;
    QFrame *EditCustomerPanel = nullptr;
    kzr::ui::FieldEdit *DBCompanyEdit = nullptr, *DBAddressEdit = nullptr, *DBCityEdit = nullptr;
    kzr::ui::FieldMemo *DBCustomerInfo = nullptr;
    QLabel *CompanyName = nullptr, *AddressLabel = nullptr, *CityLabel = nullptr,
           *InfoLabel = nullptr;

private:
    // Appends a sheet's colours through the import's checks and tells what became of them.
    void importColours(const kzr::reports::CellGrid &sheet);
    void buildColoursPage();
    void buildJobsPage();
    void buildCustomersPage();
    // The panel is enabled, and light blue, while its table is being edited.
    void followEditState(QFrame *panel, kzr::data::Table *table);
    void setJobColour(int slot, const QString &name);
    // Whether a colour dragged from the second database may be dropped into the library.
    bool refColourIsNew() const;
    void showRefPanel(bool visible);
    bool connectWorking(const QString &location, bool checkSchema, QString *error);
    // The current job's stored choices in the tolerance controls.
    void showJobTolerance();
    // The identifier of the job table's current row as stored; empty without one.
    QString currentJobId() const;

    kzr::data::TableModel *m_colourModel = nullptr, *m_customerNames = nullptr,
                          *m_refModel = nullptr;
};

extern TFrmColorDB *FrmColorDB;
