#pragma once

#include "device/Records.h"

#include <QMainWindow>
#include <array>

#include <functional>
#include <optional>

namespace kzr::device {
enum class Exchange;
class TransferTally;
} // namespace kzr::device

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QTabWidget;
class QTableWidget;
class QToolButton;
class TDDDBGrid;

// The home screen: instrument connection and identity, the four reference books and the
// ISO check table, the colour and job lists, and the menus that reach every other window.
class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);

    // Name of the current language (file name without ".txt").
    QString Sprache;
    // Which control started the last drag (0 none, 1 job list, 2 colour list, 3-6 books), set
    // when the drag starts; a drop is decided by the code its own drag carries.
    qint32 DragDropSource = 0;
    // True until the first activation has opened the databases.
    bool FirstActivate = false;

    void SetLanguage();
    void FormActivate();

    // Reference books and the ISO check table: transfers with the instrument, clearing, and
    // the ISO table in the configuration file. Each transfer of one place or entry returns
    // what it achieved: whether the instrument answered.
    bool UploadRef(int book, int ref, QTableWidget *ZRRefGrid, QListWidget *LockBx);
    bool UploadISOCheck(int ref);
    kzr::device::Exchange DownloadRef(int book, int ref, QTableWidget *ZRRefGrid,
                                      QListWidget *LockBx);
    bool DownLoadISOCheck(int ref);
    // What a book download does with the places whose rows are empty: DOWNLOAD keeps what the
    // instrument holds there; a job's book empties them, so no reading is taken against an
    // earlier job's reference.
    enum class UnfilledPlaces { Keep, Empty };
    void DownLoad(UnfilledPlaces unfilled);
    void SaveISOToINI();
    void LoadISOfromINI();
    // Copies between the books and the colour library (the drops call them): the library's
    // current colour into the book row at pixel height Y (from the top of the table's content),
    // into the ISO table row at pixel height Y, the current job's colours into a book, and a
    // book row into the library under a name the user gives.
    void CopyRefFromDB(QTableWidget *ZRRefGrid, int Y);
    void CopyISOFromDB(int Y);
    void CopyRefFromJob(QTableWidget *ZRRefGrid);
    void CopyRefToDB(QTableWidget *ZRRefGrid, int aRow);

    // Top panel
    QToolButton *Connectbtn, *ColorDBbtn, *Jobbtn, *Customerbtn, *Databtn, *Closebtn;
    QLabel *Logo;
    // Middle panel
    QTableWidget *DeviceIDCard;
    QToolButton *UpLoadbtn, *DownLoadbtn, *ZRClearbtn, *ClearTabbtn;
    QProgressBar *PRGBar;
    QTabWidget *BookPages;
    QWidget *BookA, *BookB, *BookC, *BookD, *ISOCheck;
    // A book's grid and its list of locks, and the ISO table. Book A is on show from the start;
    // the others are built the first time they are shown or asked for, which shortens the
    // program's start.
    QTableWidget *bookTable(int book);
    QListWidget *bookLocks(int book);
    QTableWidget *isoTable();
    // Bottom panel
    QLabel *FarbenLabel, *AuftraegeLabel;
    TDDDBGrid *SelColGrid, *JobGrid;
    // Status bar panels (200, 100 and 600 pixels)
    QLabel *StatusPanel0, *StatusPanel1, *StatusPanel2;
    // Menus
    QMenu *File1, *Device1, *Help1;
    QAction *Settings1, *OpenDatabase1, *CreateDatabase1, *Exit1;
    // A colour database on a PostgreSQL server, and moving a library between file and server.
    QAction *OpenServerDatabase1, *CreateServerDatabase1, *CopyDatabase1;
    QAction *Connect1, *Upload1, *DownLoad1, *Clear1, *CalibrateDensity1, *MatchDevice1;
    QAction *About1;

    // Handlers
    void ConnectbtnClick();
    void ColorDBbtnClick();
    void JobbtnClick();
    void CustomerbtnClick();
    void DatabtnClick();
    void ClosebtnClick();
    void Exit1Click();
    void Settings1Click();
    void About1Click();
    void OpenDatabase1Click();
    void CreateDatabase1Click();
    void OpenServerDatabase1Click();
    void CreateServerDatabase1Click();
    void CopyDatabase1Click();
    void UpLoadbtnClick();
    void DownLoadbtnClick();
    void ZRClearbtnClick();
    void ClearTabbtnClick();
    void CalibrateDensity1Click();
    void MatchDevice1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::array<QTableWidget *, kzr::device::BookCount> m_bookTables{};
    std::array<QListWidget *, kzr::device::BookCount> m_bookLocks{};
    QTableWidget *m_isoTable = nullptr;
    void FormCreate();
    void buildMenus();
    QWidget *buildTopPanel();
    QWidget *buildMiddlePanel();
    QWidget *buildBottomPanel();
    void buildBookPage(int book);
    void buildDragDrop();
    // A book's rows are dragged out to the colour list; colours and jobs are dropped on them.
    void dragAndDropBook(int book);
    void buildIsoPage();
    void writeTableHeaders();
    // Says what an incomplete or cancelled transfer achieved: `counted` (MESSAGES) and
    // `cancelled` (WAITS) are the entries of its kind that say how many went through.
    void reportTransfer(const kzr::device::TransferTally &tally, int counted, int cancelled);
    // Checks the book or ISO table of the active page before a download; true, with the
    // message shown, when a cell cannot be sent.
    bool downloadRefused();
    // The four cells of ISO entry k.
    std::array<QString, 4> isoCells(int k);
    bool isoPageActive() const;
    // Makes the file or server database the colour database: configured and shown only when
    // it opened; otherwise the user is told why and the one in use stays.
    void openColorDatabase(const QString &path);
    // One of the two databases at start.
    struct StartDatabase
    {
        const char *section; // of its configuration key
        QString workingFile; // the program folder's database
        int notUsable;       // DBOPEN: "%1 cannot be used as ..."
        int offerOther;      // DBOPEN: the question when the working database fails too
        std::function<bool(const QString &, QString *)> open;
        std::function<void(const QString &name)> show; // where its name is shown
    };
    // Opens the database at start. One that cannot be opened is told, and the user chooses the
    // program folder's working database or another file instead (a choice is configured); nothing
    // when the user gives up.
    std::optional<QString> openAtStart(const StartDatabase &database, QString location);
    // Pixels of the design at the scale this screen needs.
    int scaled(int designPixels) const;
    int rowHeight() const;

    // The design's scale on the screen the window starts on.
    const double m_scale;
};

extern TFrmMain *FrmMain;
