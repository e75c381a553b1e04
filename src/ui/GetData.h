#pragma once

#include "charts/Chart.h"
#include "service/JobStatistics.h"

#include <QMainWindow>

#include <optional>

namespace kzr::data {
class Database;
class Table;
class TableModel;
} // namespace kzr::data
namespace kzr::ui {
class ChartView;
class NavigatorBar;
} // namespace kzr::ui
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QTabWidget;
class QTableWidget;
class QToolButton;
class TDDDBGrid;

// The measurement log window: every full measurement is logged into the chosen job's table of the
// measurement database, shown in a grid and four charts, filtered, cleared and exported. It owns
// the measurement database, which exists from start; its controls are built on its first show or
// when a public operation needs them.
class TGetDataFrm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TGetDataFrm(QWidget *parent = nullptr);
    ~TGetDataFrm() override;

    void SetLanguage();
    // A full measurement line from the instrument.
    void SetMessung(const QString &s);

    // Makes a file or server database the measurement database and connects it (no table is
    // opened). One that is not a measurement database is refused before anything is closed; on
    // any failure the database in use before stays (if there was one) and the reason is given.
    bool OpenMeasurementDatabase(const QString &location, QString *error);
    // The file name shown in the status bar's panel (kept until the controls are built).
    void ShowDatabaseName(const QString &name);

    // Builds the controls if they are not there yet (code that reads them on a window that
    // has not been shown calls this first).
    void ensureBuilt();
    void setVisible(bool visible) override;

    // Handlers
    void JobIDListCloseUp();
    void FilterbtnClick();
    void ClearTabbtnClick();
    void ExportbtnClick();
    void PDFbtnClick();
    void OpenDatabase1Click();
    void CreateDatabase1Click();
    void OpenServerDatabase1Click();
    void CreateServerDatabase1Click();
    void FormActivate();
    // Reads the shown job's colours, formula and tolerances from the library again, and judges
    // the rows again when they changed.
    void LoadJobTolerance();

    kzr::data::Database *KALMIRDBData;
    kzr::data::Table *DATATable;
    kzr::data::TableModel *DATASource;
    kzr::charts::LogCharts Charts;

    QToolButton *ClearTabbtn = nullptr, *Filterbtn = nullptr, *Exportbtn = nullptr,
                *PDFbtn = nullptr, *Closebtn = nullptr;
    QLabel *JobIDLabel = nullptr, *InfoLabel = nullptr, *FromLabel = nullptr, *ToLabel = nullptr;
    QComboBox *JobIDList = nullptr;
    QLineEdit *InfoEdit = nullptr;
    kzr::ui::NavigatorBar *DBNavigator1 = nullptr;
    QList<QFrame *> Shapes;        // Shape1 to Shape8
    QList<QCheckBox *> CheckBoxes; // CheckBox1 to CheckBox8
    QDateEdit *FromDT = nullptr, *ToDT = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *COLORPAGE = nullptr;
    // The job's statistics of the rows shown: a line per place, then the job's.
    QWidget *STATSPAGE = nullptr;
    QTableWidget *StatsGrid = nullptr;
    TDDDBGrid *DATAGrid = nullptr;
    kzr::ui::ChartView *LABChart = nullptr, *LChart = nullptr, *dEChart = nullptr,
                       *DensityChart = nullptr;
    QMenu *File1 = nullptr;
    QAction *OpenDatabase1 = nullptr, *CreateDatabase1 = nullptr, *Exit1 = nullptr;
    QAction *OpenServerDatabase1 = nullptr, *CreateServerDatabase1 = nullptr;
    // The one status bar panel: file name of the measurement database.
    QLabel *StatusPanel0 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Tells a failed export of the log, naming its file.
    void saveLog(const QString &path, const QString &reason);
    // A grid edit not posted yet is posted, so closing or switching never loses it.
    void postPending();
    void connectDatabase();
    // Posts what is pending and closes the measurement database and the shown job.
    void closeDatabase();
    // A server database for the measurement database, proposed from the configured one.
    std::optional<QString> askServer(const QString &title);
    // Makes the file or server database the measurement database: configured and shown only
    // when it opened; otherwise the user is told why and the one in use stays.
    void useDatabase(const QString &path);
    // The name of the job's log, made when missing; empty after a message.
    QString jobTable(const QString &jobId);
    // Logs into the job's table from now on; without a job after a message.
    bool openJobTable(const QString &jobId, const QString &table);
    // No job is logged (and none shown).
    void dropJob();
    // The job still chosen when the window was closed logs again.
    // Opens the job logged again when its table was closed; whether it did (and read its judge).
    bool reopenJob();
    // The job list names the job logged.
    void showJob();
    // The job's colours, formula and tolerances as the library stores them.
    kzr::service::JobJudge storedJudge(const QString &jobId) const;
    void showReferences();
    void reloadCharts();
    void updateCharts();
    // The statistics of the rows shown judged again (after a reload or a change of the job's
    // choices), and shown.
    kzr::service::JobTally countTally() const;
    void recountStatistics();
    void showStatistics();
    void message(int entry, const QStringList &args = {});

    QString m_databaseName;
    // The job whose log is shown and written, the one the job list names (the library's shared
    // cursor may be elsewhere by now).
    QString m_jobId;
    kzr::service::JobJudge m_judge;
    kzr::service::JobTally m_tally;
    // The file whose failed connect was reported, so it is not reported at every activation.
    QString m_reportedDatabase;
    bool m_reportingNoJob = false;
    bool m_logging = false;
};

extern TGetDataFrm *GetDataFrm;
