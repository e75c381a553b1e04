#include "ui/main.h"

#include "core/DatabaseLocation.h"
#include "core/FileVersion.h"
#include "core/Home.h"
#include "core/IsoProfile.h"
#include "core/Language.h"
#include "core/LanguageTexts.h"
#include "core/Profile.h"
#include "core/QtTranslation.h"
#include "data/ColourLibrary.h"
#include "data/Database.h"
#include "data/DatabaseCopy.h"
#include "data/FieldLimits.h"
#include "data/Schemas.h"
#include "data/ServerLocation.h"
#include "data/Table.h"
#include "data/TableModel.h"
#include "device/BookExchange.h"
#include "device/Records.h"
#include "device/SerialLink.h"
#include "service/MatchGrid.h"
#include "ui/AboutFrm.h"
#include "ui/CalDens.h"
#include "ui/ColorDB.h"
#include "ui/ColourGrids.h"
#include "ui/ConfigWrite.h"
#include "ui/DesignScale.h"
#include "ui/DragDrop.h"
#include "ui/FDDDBGrid.h"
#include "ui/FormEvents.h"
#include "ui/GetData.h"
#include "ui/Glyphs.h"
#include "ui/GridCells.h"
#include "ui/MatchZR.h"
#include "ui/Prompt.h"
#include "ui/ServerDatabase.h"
#include "ui/Settings.h"
#include "ui/SwatchDelegate.h"
#include "ui/ValueInput.h"
#include "ui/WaitNotice.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

using namespace kzr::core;
using namespace kzr::device;
using namespace kzr::data;
using namespace kzr::service;
using namespace kzr::ui;

TFrmMain *FrmMain = nullptr;

namespace {

QStringList bookHeaders()
{
    using T = LanguageText;
    return {"",
            languageText(T::NameHeading),
            "L",
            "a",
            "b",
            "dE",
            languageText(T::CyanHeading),
            languageText(T::MagentaHeading),
            languageText(T::YellowHeading),
            languageText(T::BlackHeading),
            "D-Tol",
            languageText(T::StatusHeading),
            languageText(T::DescrHeading)};
}
const QStringList ISOHeaders = {"", "L", "a", "b", "dE", "75%", "50%", "25%", "%Tol"};

void setHeadingRow(QTableWidget *grid, const QStringList &headings)
{
    for (int c = 0; c < headings.size(); ++c)
        grid->item(0, c)->setText(headings[c]);
}

// The design at 100 %: client area, panel and control sizes in pixels.
const QSize DesignClientSize(1968, 1282);
constexpr int DesignRowHeight = 36;
constexpr int DesignBigButton = 150;
constexpr int DesignIcon = 64;
constexpr int DesignTopPanelHeight = 164;
constexpr int DesignMiddlePanelHeight = 446;
constexpr int DesignLeftPartWidth = 644;
constexpr int DesignCardColumnWidth = 300;
constexpr int DesignLogoHeight = 140;
// Around the tables of the book pages: the tables get the width.
const QMargins PageMargins(4, 4, 4, 4);
// Rows of the book and ISO tables always on view: the header and eight references.
constexpr int VisibleTableRows = 9;
// The texts of one kind of transfer: what it waits for (WAITS, "%1" the book or entry, "%2"
// the place), and "%1 of %2" went through when incomplete (MESSAGES) or cancelled (WAITS).
struct TransferTexts
{
    int waiting;
    int counted;
    int cancelled;
};
constexpr TransferTexts BookDownloadTexts{3, 15, 9};
constexpr TransferTexts IsoDownloadTexts{4, 17, 11};
constexpr TransferTexts BookUploadTexts{5, 16, 10};
constexpr TransferTexts IsoUploadTexts{6, 18, 12};
// No port was open: nothing was sent.
constexpr int NoInstrumentText = 19;
// The reset of the references was not confirmed.
constexpr int ResetUnansweredText = 20;
// DOWNLOADCHECK entries: a cell of a book or of the ISO table that its record cannot carry, a
// number out of the record's range or a text that is no number.
constexpr int BookValueRefused = 1;
constexpr int IsoValueRefused = 2;
constexpr int BookTextRefused = 3;
constexpr int IsoTextRefused = 4;

QToolButton *bigButton(const QString &caption, Glyph glyph, double scale, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(caption);
    b->setIcon(GlyphIcon(glyph));
    const int icon = scaledPixels(DesignIcon, scale);
    b->setIconSize(QSize(icon, icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const int side = scaledPixels(DesignBigButton, scale);
    b->setFixedSize(side, side);
    return b;
}

// Sizes a reference table's columns to their texts in the chosen language: each column as wide
// as its widest heading or value (a swatch as wide as a row is high), the room left over shared
// out evenly so the table still fills its page. Refitted once the cells have changed (a language,
// a drop, an upload or a job fill every cell in a burst) and whenever the table is resized.
class ColumnFit : public QObject
{
public:
    ColumnFit(QTableWidget *grid, ReferenceCellDelegate::Table table)
        : QObject(grid), m_grid(grid), m_table(table)
    {
        m_pending.setSingleShot(true);
        m_pending.setInterval(0);
        connect(&m_pending, &QTimer::timeout, this, &ColumnFit::fit);
        connect(grid->model(), &QAbstractItemModel::dataChanged, &m_pending,
                qOverload<>(&QTimer::start));
        grid->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    void fit()
    {
        // The item delegate's text margins on either side and the grid line.
        const int margins =
            2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1) +
            (m_grid->showGrid() ? 1 : 0);
        const QFontMetrics metrics(m_grid->font());
        const int columns = m_grid->columnCount();
        QList<int> widths(columns, 0);
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < m_grid->rowCount(); ++r) {
                const QString text = CellText(m_grid, r, c);
                if (!ReferenceCellDelegate::Cover(m_table, r, c, text))
                    widths[c] = std::max(widths[c], metrics.horizontalAdvance(text));
            }
            widths[c] += margins;
        }
        widths[0] = std::max(widths[0], m_grid->verticalHeader()->defaultSectionSize());
        int spare = m_grid->viewport()->width();
        for (int w : widths)
            spare -= w;
        spare = std::max(spare, 0);
        for (int c = 0; c < columns; ++c)
            m_grid->setColumnWidth(c, widths[c] + spare / columns + (c == 0 ? spare % columns : 0));
    }

    QTableWidget *m_grid;
    ReferenceCellDelegate::Table m_table;
    QTimer m_pending;
};

// A reference table whose row 0 holds the header texts as cells and rows 1 to n the references.
// Its columns are sized to their texts; the header and eight rows always stay on view.
QTableWidget *referenceGrid(ReferenceCellDelegate::Table table, int columns, int rows,
                            int rowHeight, QWidget *parent)
{
    // Rows and columns come after the headers are hidden: a shown header measures the text
    // of every section it gets, which is a noticeable part of the program's start.
    auto *t = new QTableWidget(parent);
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    t->setRowCount(rows);
    t->setColumnCount(columns);
    t->horizontalHeader()->setMinimumSectionSize(1);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setMinimumSectionSize(rowHeight);
    t->verticalHeader()->setDefaultSectionSize(rowHeight);
    t->setMinimumHeight(VisibleTableRows * rowHeight + 2 * t->frameWidth());
    // Only the ISO table's values are typed in; a book's come from the instrument or the library.
    t->setEditTriggers(table == ReferenceCellDelegate::Table::Iso
                           ? QAbstractItemView::AllEditTriggers
                           : QAbstractItemView::NoEditTriggers);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            t->setItem(r, c, new QTableWidgetItem);
    for (int c = 0; c < columns; ++c) {
        QTableWidgetItem *header = t->item(0, c);
        header->setFlags(header->flags() & ~Qt::ItemIsEditable);
        header->setBackground(QColor(Qt::lightGray));
    }
    t->setItemDelegate(new ReferenceCellDelegate(table, t));
    new ColumnFit(t, table);
    return t;
}

bool isDataRow(int row, int rows)
{
    return row >= 1 && row <= rows;
}

// Why a library colour may not go into a book or the ISO table: a value no reference can hold
// (stored before values were checked, or by another program). Nothing when it may.
std::optional<QString> bookRefusal(const BookRow &cells)
{
    const std::optional<kzr::data::CellProblem> problem = kzr::data::checkLibraryRow(cells);
    if (!problem)
        return std::nullopt;
    return GetLanguageString(IndexOf("VALUES") + 5).arg(cells[ColName].trimmed()) + "\n" +
           valueProblemText(*problem);
}

// The library's current colour as a book row, when it can be a reference; one that cannot is
// refused with a message to the user.
std::optional<BookRow> currentReference(QWidget *parent)
{
    const std::optional<BookRow> cells = bookRowOfColour(*FrmColorDB->COLORLIBTAB);
    if (!cells)
        return std::nullopt;
    if (const std::optional<QString> refusal = bookRefusal(*cells)) {
        prompt().error(parent, MessageTitle, *refusal);
        return std::nullopt;
    }
    return cells;
}

void clearDataRows(QTableWidget *table)
{
    for (int r = 1; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            if (QTableWidgetItem *cell = table->item(r, c); !cell->text().isEmpty())
                cell->setText(QString());
}

} // namespace

TFrmMain::TFrmMain(QWidget *parent)
    : QMainWindow(parent),
      m_scale(QGuiApplication::primaryScreen()
                  ? designScale(DesignClientSize, QGuiApplication::primaryScreen()->availableSize())
                  : 1.0)
{
    buildMenus();
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopPanel());
    layout->addWidget(buildMiddlePanel());
    layout->addWidget(buildBottomPanel(), 1);
    setCentralWidget(central);
    buildDragDrop();

    StatusPanel0 = new QLabel;
    StatusPanel1 = new QLabel;
    StatusPanel2 = new QLabel;
    StatusPanel0->setFixedWidth(scaled(200));
    StatusPanel1->setFixedWidth(scaled(100));
    StatusPanel2->setFixedWidth(scaled(600));
    for (QLabel *panel : {StatusPanel0, StatusPanel1, StatusPanel2})
        statusBar()->addWidget(panel);

    OnActivation(this, [this] { FormActivate(); });

    const QScreen *screen = QGuiApplication::primaryScreen();
    resize(screen ? startClientSize(DesignClientSize, screen->availableSize()) : DesignClientSize);
    FormCreate();
}

void TFrmMain::buildMenus()
{
    File1 = menuBar()->addMenu("File");
    Settings1 = File1->addAction("Settings", this, &TFrmMain::Settings1Click);
    OpenDatabase1 = File1->addAction("Open Database", this, &TFrmMain::OpenDatabase1Click);
    CreateDatabase1 = File1->addAction("Create Database", this, &TFrmMain::CreateDatabase1Click);
    OpenServerDatabase1 =
        File1->addAction("Open Server Database", this, &TFrmMain::OpenServerDatabase1Click);
    CreateServerDatabase1 =
        File1->addAction("Create Server Database", this, &TFrmMain::CreateServerDatabase1Click);
    CopyDatabase1 = File1->addAction("Copy Database", this, &TFrmMain::CopyDatabase1Click);
    Exit1 = File1->addAction("Exit", this, &TFrmMain::Exit1Click);

    Device1 = menuBar()->addMenu("Device");
    Connect1 = Device1->addAction("Connect", this, &TFrmMain::ConnectbtnClick);
    Upload1 = Device1->addAction("Upload", this, &TFrmMain::UpLoadbtnClick);
    DownLoad1 = Device1->addAction("DownLoad", this, &TFrmMain::DownLoadbtnClick);
    Clear1 = Device1->addAction("Clear", this, &TFrmMain::ZRClearbtnClick);
    CalibrateDensity1 =
        Device1->addAction("Calibrate Density", this, &TFrmMain::CalibrateDensity1Click);
    MatchDevice1 = Device1->addAction("Match Device", this, &TFrmMain::MatchDevice1Click);

    Help1 = menuBar()->addMenu("Help");
    About1 = Help1->addAction("About", this, &TFrmMain::About1Click);
}

QWidget *TFrmMain::buildTopPanel()
{
    auto *panel = new QWidget;
    panel->setFixedHeight(scaled(DesignTopPanelHeight));
    auto *row = new QHBoxLayout(panel);
    Connectbtn = bigButton("CONNECT", Glyph::Connect, m_scale, panel);
    ColorDBbtn = bigButton("COLORS", Glyph::Colors, m_scale, panel);
    Jobbtn = bigButton("COLORS", Glyph::Jobs, m_scale, panel);
    Customerbtn = bigButton("CUSTOMER", Glyph::Customer, m_scale, panel);
    Databtn = bigButton("DATA", Glyph::Data, m_scale, panel);
    Closebtn = bigButton("EXIT", Glyph::Exit, m_scale, panel);
    for (QToolButton *b : {Connectbtn, ColorDBbtn, Jobbtn, Customerbtn, Databtn, Closebtn})
        row->addWidget(b);
    row->addStretch(1);
    Logo = new QLabel(panel);
    row->addWidget(Logo);

    connect(Connectbtn, &QToolButton::clicked, this, &TFrmMain::ConnectbtnClick);
    connect(ColorDBbtn, &QToolButton::clicked, this, &TFrmMain::ColorDBbtnClick);
    connect(Jobbtn, &QToolButton::clicked, this, &TFrmMain::JobbtnClick);
    connect(Customerbtn, &QToolButton::clicked, this, &TFrmMain::CustomerbtnClick);
    connect(Databtn, &QToolButton::clicked, this, &TFrmMain::DatabtnClick);
    connect(Closebtn, &QToolButton::clicked, this, &TFrmMain::ClosebtnClick);
    return panel;
}

QWidget *TFrmMain::buildMiddlePanel()
{
    auto *panel = new QWidget;
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(152, 203, 222));
    panel->setPalette(palette);

    auto *left = new QWidget(panel);
    left->setFixedWidth(scaled(DesignLeftPartWidth));
    DeviceIDCard = MakeIdentityCard(scaled(DesignCardColumnWidth), left, rowHeight());
    UpLoadbtn = bigButton("UPLOAD", Glyph::Upload, m_scale, left);
    DownLoadbtn = bigButton("DOWNLOAD", Glyph::Download, m_scale, left);
    ZRClearbtn = bigButton("CLEAR", Glyph::Clear, m_scale, left);
    ClearTabbtn = bigButton("CLEAR", Glyph::ClearTable, m_scale, left);
    PRGBar = new QProgressBar(left);
    PRGBar->setRange(0, 24);
    PRGBar->setValue(0);
    auto *buttons = new QHBoxLayout;
    for (QToolButton *b : {UpLoadbtn, DownLoadbtn, ZRClearbtn, ClearTabbtn})
        buttons->addWidget(b);
    connect(UpLoadbtn, &QToolButton::clicked, this, &TFrmMain::UpLoadbtnClick);
    connect(DownLoadbtn, &QToolButton::clicked, this, &TFrmMain::DownLoadbtnClick);
    connect(ZRClearbtn, &QToolButton::clicked, this, &TFrmMain::ZRClearbtnClick);
    connect(ClearTabbtn, &QToolButton::clicked, this, &TFrmMain::ClearTabbtnClick);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(DeviceIDCard);
    leftLayout->addLayout(buttons);
    leftLayout->addWidget(PRGBar);

    BookPages = new QTabWidget(panel);
    for (QWidget **page : {&BookA, &BookB, &BookC, &BookD}) {
        *page = new QWidget;
        BookPages->addTab(*page, QString());
    }
    buildBookPage(0);
    ISOCheck = new QWidget;
    BookPages->addTab(ISOCheck, QString());
    connect(BookPages, &QTabWidget::currentChanged, this, [this](int index) {
        const QWidget *const pages[] = {BookA, BookB, BookC, BookD};
        for (int book = 0; book < BookCount; ++book)
            if (BookPages->widget(index) == pages[book])
                bookTable(book);
        if (BookPages->widget(index) == ISOCheck)
            isoTable();
    });

    auto *row = new QHBoxLayout(panel);
    row->addWidget(left);
    row->addWidget(BookPages, 1);
    // The design's height, or more when the tables' rows need it.
    panel->setFixedHeight(std::max(scaled(DesignMiddlePanelHeight), row->minimumSize().height()));
    return panel;
}

void TFrmMain::buildBookPage(int book)
{
    QWidget *page = std::array{BookA, BookB, BookC, BookD}.at(book);
    auto *lock = new QListWidget(page);
    lock->setFixedWidth(28);
    lock->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < BookPlaces; ++r) {
        auto *item = new QListWidgetItem(lock);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
        // A Qt grid row includes its grid line, so items as high as a row stand level with it.
        item->setSizeHint(QSize(24, rowHeight()));
    }
    QTableWidget *table = referenceGrid(ReferenceCellDelegate::Table::Book, BookColumns,
                                        BookPlaces + 1, rowHeight(), page);
    setHeadingRow(table, bookHeaders());
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(PageMargins);
    auto *lockColumn = new QVBoxLayout;
    // The lock items stand level with the reference rows below the header row.
    lockColumn->addSpacing(rowHeight());
    lockColumn->addWidget(lock, 1);
    row->addLayout(lockColumn);
    row->addWidget(table, 1);
    // Built on a page already on show, they would appear only after the next pass of events.
    lock->show();
    table->show();
    m_bookLocks[book] = lock;
    m_bookTables[book] = table;
    dragAndDropBook(book);
}

QWidget *TFrmMain::buildBottomPanel()
{
    auto *panel = new QWidget;
    FarbenLabel = new QLabel("Colors", panel);
    AuftraegeLabel = new QLabel("Jobs", panel);
    SelColGrid = new TDDDBGrid(panel);
    JobGrid = new TDDDBGrid(panel);
    // The colour list shows Name and RGB; only the RGB column is painted as a swatch.
    SelColGrid->setItemDelegateForColumn(1, new SwatchDelegate(SelColGrid));
    auto *grid = new QGridLayout(panel);
    grid->addWidget(FarbenLabel, 0, 0);
    grid->addWidget(AuftraegeLabel, 0, 1);
    grid->addWidget(SelColGrid, 1, 0);
    grid->addWidget(JobGrid, 1, 1);
    return panel;
}

// Colours and jobs are dragged from the lists onto the books, a library colour onto an ISO
// row, and a book row back onto the colour list. A book never takes another book's row.
void TFrmMain::buildDragDrop()
{
    const auto started = [this](qint32 code) { DragDropSource = code; };
    new DragSource(SelColGrid, DragCode::ColourList, started);
    new DragSource(JobGrid, DragCode::JobList, started);
    new DropTarget(
        SelColGrid->viewport(),
        [](qint32 code, QPoint) {
            return code >= DragCode::FirstBook && code <= DragCode::LastBook;
        },
        [this](qint32 code, QPoint) {
            QTableWidget *table = bookTable(code - DragCode::FirstBook);
            // Asked once the drag is over: while it lasts, the platform's drag holds the mouse.
            QMetaObject::invokeMethod(
                this, [this, table, row = table->currentRow()] { CopyRefToDB(table, row); },
                Qt::QueuedConnection);
        });
}

void TFrmMain::buildIsoPage()
{
    QTableWidget *table = referenceGrid(ReferenceCellDelegate::Table::Iso, IsoColumns, IsoRows + 1,
                                        rowHeight(), ISOCheck);
    setHeadingRow(table, ISOHeaders);
    auto *isoLayout = new QVBoxLayout(ISOCheck);
    isoLayout->setContentsMargins(PageMargins);
    isoLayout->addWidget(table);
    table->show();
    m_isoTable = table;
    new DropTarget(
        table->viewport(),
        [table](qint32 code, QPoint at) {
            return code == DragCode::ColourList &&
                   isDataRow(RowAtHeight(table, ContentHeight(table, at)), IsoRows);
        },
        [this, table](qint32, QPoint at) { CopyISOFromDB(ContentHeight(table, at)); });
}

void TFrmMain::dragAndDropBook(int book)
{
    QTableWidget *table = m_bookTables[book];
    new DragSource(table, DragCode::FirstBook + book,
                   [this](qint32 code) { DragDropSource = code; });
    new DropTarget(
        table->viewport(),
        [table](qint32 code, QPoint at) {
            return code == DragCode::JobList ||
                   (code == DragCode::ColourList &&
                    isDataRow(RowAtHeight(table, ContentHeight(table, at)), BookPlaces));
        },
        [this, table](qint32 code, QPoint at) {
            if (code == DragCode::JobList)
                CopyRefFromJob(table);
            else
                CopyRefFromDB(table, ContentHeight(table, at));
        });
}

void TFrmMain::FormCreate()
{
    CreateLanguage();
    HomeDir = programDirectory();
    setWindowTitle("KALMIRZR Connect v" + GetVersionInfos(QCoreApplication::applicationFilePath()));
    cf_inifile = HomeDir + "KALMIRZRconnect.INI";
    Logo->setPixmap(QPixmap(HomeDir + "SORVILOGO.jpg", "JPG")
                        .scaledToHeight(scaled(DesignLogoHeight), Qt::SmoothTransformation));

    Sprache = GetPrivateProfileString("KALMIRZR", "SPRACHE", "English", 30, cf_inifile);
    if (LoadLanguage(Sprache)) {
        useQtTranslation(Sprache);
        SetLanguage();
    }
    BookPages->setCurrentWidget(BookA);

    const bool isoCheck =
        GetPrivateProfileString("KALMIRZR", "ISOCHECK", "OFF", 30, cf_inifile) == "ON";
    BookPages->setTabVisible(BookPages->indexOf(ISOCheck), isoCheck);
    if (isoCheck)
        LoadISOfromINI();

    const bool service =
        GetPrivateProfileString("KALMIRZR", "MATCHZR", "OFF", 30, cf_inifile) == "muvendop";
    MatchDevice1->setVisible(service);
    CalibrateDensity1->setVisible(service);
    FirstActivate = true;
}

void TFrmMain::writeTableHeaders()
{
    for (QTableWidget *book : m_bookTables) {
        if (!book)
            continue;
        setHeadingRow(book, bookHeaders());
        clearDataRows(book);
    }
    if (m_isoTable)
        setHeadingRow(m_isoTable, ISOHeaders);
}

void TFrmMain::FormActivate()
{
    if (!FirstActivate)
        return;
    // Cleared before the databases are opened: a database that cannot be opened is reported
    // once, and the user then opens another one from the File menu.
    FirstActivate = false;
    writeTableHeaders();
    DragDropSource = 0;
    SelColGrid->setModel(FrmColorDB->COLORLIBSRC);
    JobGrid->setModel(FrmColorDB->JOBTABSRC);

    // Each database is opened on its own: a colour database the user gives up on does not keep
    // the measurement log closed.
    const StartDatabase databases[] = {
        {"KALMIRDB", HomeDir + "DATABASE/ZRCOLORDB.abs", DbOpen::NoColourDatabase,
         DbOpen::OfferOtherColourFile,
         [](const QString &location, QString *error) {
             return FrmColorDB->OpenWorkingDatabase(location, error);
         },
         [this](const QString &name) { StatusPanel2->setText(name); }},
        {"KALMIRDBDATA", HomeDir + "DATABASEM/ZRDATADB.abs", DbOpen::NoMeasurementDatabase,
         DbOpen::OfferOtherMeasurementFile,
         [](const QString &location, QString *error) {
             return GetDataFrm->OpenMeasurementDatabase(location, error);
         },
         [](const QString &name) { GetDataFrm->ShowDatabaseName(name); }},
    };
    for (const StartDatabase &database : databases) {
        const QFileInfo working(database.workingFile);
        const DatabaseLocation configured =
            configuredDatabase(GetPrivateProfileString(database.section, "DATABASE",
                                                       working.fileName(), 255, cf_inifile),
                               database.workingFile, working.path() + "/");
        database.show(configured.shownName);
        if (const auto opened = openAtStart(database, configured.path))
            database.show(shownDatabaseName(*opened));
    }
}

std::optional<QString> TFrmMain::openAtStart(const StartDatabase &database, QString location)
{
    const QString configured = location;
    const QString workingFolder = QFileInfo(database.workingFile).path() + "/";
    for (;;) {
        QString reason;
        if (database.open(location, &reason)) {
            // A start writes nothing, unless the user chose another database than configured.
            if (location != configured)
                storeSetting(this, database.section, "DATABASE", storedLocation(location));
            return location;
        }
        const QString failed =
            withReason(dbOpenText(database.notUsable).arg(shownDatabaseName(location)), reason);
        const bool working =
            !serverLocationOf(location) &&
            QDir::cleanPath(QFileInfo(location).absoluteFilePath()) ==
                QDir::cleanPath(QFileInfo(database.workingFile).absoluteFilePath());
        if (!working) {
            if (prompt().question(this, MessageTitle,
                                  failed + "\n" +
                                      dbOpenText(DbOpen::OfferWorkingDatabase)
                                          .arg(QDir::toNativeSeparators(database.workingFile)))) {
                location = database.workingFile;
                continue;
            }
        } else if (!prompt().question(this, MessageTitle,
                                      failed + "\n" + dbOpenText(database.offerOther))) {
            return std::nullopt;
        }
        const QString chosen = prompt().openFile(
            this,
            {.caption = OpenDatabase1->text(), .path = workingFolder, .filter = DatabaseFilter});
        if (chosen.isEmpty())
            return std::nullopt;
        location = chosen;
    }
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Without a window manager a shown window may never become active; the first
    // activation's work must happen all the same.
    QTimer::singleShot(0, this, &TFrmMain::FormActivate);
}

// Closing the main window by any means ends the program, whichever windows are open.
void TFrmMain::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    QCoreApplication::quit();
}

void TFrmMain::SetLanguage()
{
    const int m = IndexOf("MAINMENU");
    File1->setTitle(GetLanguageString(m + 1));
    Device1->setTitle(GetLanguageString(m + 2));
    Help1->setTitle(GetLanguageString(m + 3));
    Settings1->setText(GetLanguageString(m + 4));
    Exit1->setText(GetLanguageString(m + 6));
    About1->setText(GetLanguageString(m + 7));
    OpenDatabase1->setText(GetLanguageString(m + 8));
    CreateDatabase1->setText(GetLanguageString(m + 9));
    const int messages = IndexOf("MESSAGES");
    OpenServerDatabase1->setText(GetLanguageString(messages + 70));
    CreateServerDatabase1->setText(GetLanguageString(messages + 71));
    CopyDatabase1->setText(GetLanguageString(messages + 75));
    MatchDevice1->setText(GetLanguageString(m + 10));

    const int p = IndexOf("MAINPANEL");
    Connectbtn->setText(GetLanguageString(p + 1));
    Connect1->setText(GetLanguageString(p + 1));
    ColorDBbtn->setText(GetLanguageString(p + 2));
    Closebtn->setText(GetLanguageString(p + 3));
    DownLoadbtn->setText(GetLanguageString(p + 4));
    DownLoad1->setText(GetLanguageString(p + 4));
    UpLoadbtn->setText(GetLanguageString(p + 5));
    Upload1->setText(GetLanguageString(p + 5));
    // The instrument's reset and the table's emptying: captions that differ, and what each does.
    const int b = IndexOf("BUTTONS");
    ZRClearbtn->setText(GetLanguageString(p + 6));
    ZRClearbtn->setToolTip(GetLanguageString(b + 8));
    Clear1->setText(GetLanguageString(p + 6));
    FarbenLabel->setText(GetLanguageString(p + 11));
    Jobbtn->setText(GetLanguageString(p + 12));
    ClearTabbtn->setText(GetLanguageString(p + 13));
    ClearTabbtn->setToolTip(GetLanguageString(b + 9));
    AuftraegeLabel->setText(GetLanguageString(p + 15));
    Customerbtn->setText(GetLanguageString(p + 16));
    Databtn->setText(GetLanguageString(p + 31));

    using T = LanguageText;
    const QWidget *const pages[] = {BookA, BookB, BookC, BookD};
    const T pageTexts[] = {T::BookA, T::BookB, T::BookC, T::BookD};
    for (int i = 0; i < 4; ++i)
        BookPages->setTabText(BookPages->indexOf(pages[i]), languageText(pageTexts[i]));
    BookPages->setTabText(BookPages->indexOf(ISOCheck), languageText(T::IsoCheck));
    for (QTableWidget *book : m_bookTables)
        if (book)
            setHeadingRow(book, bookHeaders());
    CalibrateDensity1->setText(languageText(T::CalibrateDensity));
    // The port's name stays once a port was chosen.
    if (!FrmSettings || !FrmSettings->RS || !FrmSettings->RS->isOpen())
        StatusPanel0->setText(languageText(T::SelectInterface));
}

void TFrmMain::SaveISOToINI()
{
    QList<QPair<QString, QString>> values;
    for (const IsoProfileKey &key : isoProfileKeys())
        values.append({key.name, CellText(isoTable(), key.row, key.column)});
    storeSettings(this, "ISOREF", values);
}

void TFrmMain::LoadISOfromINI()
{
    for (const IsoProfileKey &key : isoProfileKeys())
        SetCell(isoTable(), key.row, key.column,
                GetPrivateProfileString("ISOREF", key.name, "", 30, cf_inifile));
}

void TFrmMain::CopyRefFromDB(QTableWidget *ZRRefGrid, int Y)
{
    const int row = RowAtHeight(ZRRefGrid, Y);
    if (!isDataRow(row, BookPlaces))
        return;
    // The row's lock stays as it is.
    if (const std::optional<BookRow> cells = currentReference(this))
        SetBookRow(ZRRefGrid, row, *cells);
}

void TFrmMain::CopyISOFromDB(int Y)
{
    const int row = RowAtHeight(isoTable(), Y);
    if (!isDataRow(row, IsoRows))
        return;
    const std::optional<BookRow> cells = currentReference(this);
    if (!cells)
        return;
    // The tone values of columns 5 to 8 stay.
    const int columns[] = {ColDisplay, ColL, Cola, Colb, ColdE};
    for (int c = 0; c < int(std::size(columns)); ++c)
        SetCell(isoTable(), row, c, (*cells)[columns[c]]);
}

void TFrmMain::CopyRefFromJob(QTableWidget *ZRRefGrid)
{
    // The book is emptied and unlocked as its CLEAR does; its page is the one shown.
    for (int book = 0; book < BookCount; ++book)
        if (bookTable(book) == ZRRefGrid)
            BookPages->setCurrentIndex(book);
    ClearTabbtnClick();
    const auto rows = bookRowsOfJob(*FrmColorDB->JOBTAB, *FrmColorDB->COLORLIBTAB);
    // A colour that cannot be a reference leaves its row empty, as a colour gone from the
    // library does; the user learns which.
    QStringList refusals;
    for (int r = 0; r < BookPlaces; ++r) {
        if (!rows[r])
            continue;
        if (const std::optional<QString> refusal = bookRefusal(*rows[r]))
            refusals << *refusal;
        else
            SetBookRow(ZRRefGrid, r + 1, *rows[r]);
    }
    if (!refusals.isEmpty())
        prompt().error(this, MessageTitle, refusals.join("\n\n"));
}

void TFrmMain::CopyRefToDB(QTableWidget *ZRRefGrid, int aRow)
{
    const int m = IndexOf("MESSAGES");
    const BookRow cells = BookRowOf(ZRRefGrid, aRow);
    // Checked before anything is asked: such a row is never stored with part of its fields.
    if (const RowProblem problem = rowProblem(aRow, cells); problem != RowProblem::None) {
        const int entry = problem == RowProblem::HeaderRow     ? 9
                          : problem == RowProblem::NoReference ? 10
                                                               : 11;
        prompt().information(this, MessageTitle, GetLanguageString(m + entry));
        return;
    }
    const std::optional<QString> name =
        prompt().input(this, MessageTitle, GetLanguageString(m + 3), proposedName(cells));
    if (!name || name->isEmpty())
        return;
    saveToLibrary(this, *name, cells);
}

int TFrmMain::scaled(int designPixels) const
{
    return scaledPixels(designPixels, m_scale);
}

int TFrmMain::rowHeight() const
{
    return scaled(DesignRowHeight);
}

bool TFrmMain::isoPageActive() const
{
    return BookPages->currentWidget() == ISOCheck;
}

QTableWidget *TFrmMain::bookTable(int book)
{
    if (!m_bookTables.at(book))
        buildBookPage(book);
    return m_bookTables[book];
}

QTableWidget *TFrmMain::isoTable()
{
    if (!m_isoTable)
        buildIsoPage();
    return m_isoTable;
}

QListWidget *TFrmMain::bookLocks(int book)
{
    if (!m_bookLocks.at(book))
        buildBookPage(book);
    return m_bookLocks[book];
}

void TFrmMain::DownLoadbtnClick()
{
    DownLoad(UnfilledPlaces::Keep);
}

void TFrmMain::DownLoad(UnfilledPlaces unfilled)
{
    PRGBar->setValue(0);
    // A value the records cannot carry would arrive as another one: the whole book or table is
    // checked first, and nothing at all is sent while one cell cannot go.
    if (downloadRefused())
        return;
    WaitNotice notice(this, session());
    TransferTally tally(session());
    const QString bookName(QChar(u'A' + BookPages->currentIndex()));
    TransferTexts texts = BookDownloadTexts;
    if (isoPageActive()) {
        texts = IsoDownloadTexts;
        for (int k = 0; k < IsoEntries; ++k) {
            notice.waitFor(waitText(texts.waiting).arg(k + 1));
            tally.attempt([&] { return DownLoadISOCheck(k); });
        }
        SaveISOToINI();
    } else {
        // The book stays the one shown at the start from its first record to its closing "RS",
        // whichever page the user turns to meanwhile.
        const int book = BookPages->currentIndex();
        openBookDownload(session(), book);
        for (int r = 0; r < BookPlaces; ++r) {
            notice.waitFor(waitText(texts.waiting).arg(bookName).arg(r + 1));
            Exchange exchange = DownloadRef(book, r, bookTable(book), bookLocks(book));
            if (exchange == Exchange::Nothing && unfilled == UnfilledPlaces::Empty)
                exchange = emptyReference(session(), book, r);
            tally.add(exchange);
        }
        closeBookDownload(session(), book);
    }
    notice.finish();
    // The bar is full only when everything went through; otherwise it stays at the last step
    // the instrument answered.
    if (tally.complete())
        PRGBar->setValue(PRGBar->maximum());
    else
        reportTransfer(tally, texts.counted, texts.cancelled);
}

Exchange TFrmMain::DownloadRef(int book, int ref, QTableWidget *ZRRefGrid, QListWidget *LockBx)
{
    return downloadReference(session(), book, ref, BookRowOf(ZRRefGrid, ref + 1),
                             LockBx->item(ref)->checkState() == Qt::Checked,
                             [this](int progress) { PRGBar->setValue(progress); });
}

bool TFrmMain::downloadRefused()
{
    const bool iso = isoPageActive();
    const int book = BookPages->currentIndex();
    std::optional<DownloadProblem> problem;
    if (iso) {
        std::array<IsoFields, IsoEntries> entries;
        for (int k = 0; k < IsoEntries; ++k)
            entries[k] = isoCells(k);
        problem = checkIsoDownload(entries);
    } else {
        std::array<BookRow, BookPlaces> rows;
        for (int r = 0; r < BookPlaces; ++r)
            rows[r] = BookRowOf(bookTable(book), r + 1);
        problem = checkBookDownload(rows);
    }
    if (!problem)
        return false;
    const FieldLimit &limit = fieldLimit(problem->cell.field);
    const QString row = QString::number(problem->row);
    const QString heading = (iso ? ISOHeaders : bookHeaders()).at(problem->column);
    const QString min = fieldValueText(problem->cell.field, limit.recordMin);
    const QString max = fieldValueText(problem->cell.field, limit.recordMax);
    const bool number = problem->cell.check.problem != ValueProblem::NotNumber;
    const int d = IndexOf("DOWNLOADCHECK");
    // One arg() call for all: a cell's own "%1" must not be taken for a place of the message.
    const QString text =
        iso ? GetLanguageString(d + (number ? IsoValueRefused : IsoTextRefused))
                  .arg(row, heading, problem->cell.text, min, max)
            : GetLanguageString(d + (number ? BookValueRefused : BookTextRefused))
                  .arg(QString(QChar(u'A' + book)), row, heading, problem->cell.text, min, max);
    prompt().error(this, MessageTitle, text);
    return true;
}

IsoFields TFrmMain::isoCells(int k)
{
    const IsoPlace place = isoEntryPlace(k);
    IsoFields cells;
    for (int i = 0; i < 4; ++i)
        cells[i] = CellText(isoTable(), place.row, place.column + i);
    return cells;
}

bool TFrmMain::DownLoadISOCheck(int ref)
{
    // Answered or not, the next entry follows; the bar moves on only for an answered one.
    const bool answered = downloadIsoEntry(session(), ref, isoCells(ref));
    if (answered)
        PRGBar->setValue(isoProgress(ref));
    return answered;
}

void TFrmMain::UpLoadbtnClick()
{
    PRGBar->setValue(0);
    WaitNotice notice(this, session());
    TransferTally tally(session());
    const bool iso = isoPageActive();
    const TransferTexts texts = iso ? IsoUploadTexts : BookUploadTexts;
    if (iso) {
        clearDataRows(isoTable());
        for (int k = 0; k < IsoEntries; ++k) {
            notice.waitFor(waitText(texts.waiting).arg(k + 1));
            tally.attempt([&] { return UploadISOCheck(k); });
        }
    } else {
        // A place whose exchange fails keeps the row it had, so the rows are not emptied first;
        // the bar moves on only for an answered place.
        const int book = BookPages->currentIndex();
        const QString bookName(QChar(u'A' + book));
        for (int r = 0; r < BookPlaces; ++r) {
            notice.waitFor(waitText(texts.waiting).arg(bookName).arg(r + 1));
            tally.attempt([&] {
                const bool answered = UploadRef(book, r, bookTable(book), bookLocks(book));
                if (answered)
                    PRGBar->setValue(3 * r);
                return answered;
            });
        }
    }
    notice.finish();
    if (tally.complete())
        PRGBar->setValue(PRGBar->maximum());
    else
        reportTransfer(tally, texts.counted, texts.cancelled);
}

bool TFrmMain::UploadRef(int book, int ref, QTableWidget *ZRRefGrid, QListWidget *LockBx)
{
    const std::optional<ReferenceRecord> record = uploadReference(session(), book, ref);
    if (!record)
        return false;
    if (record->locked)
        LockBx->item(ref)->setCheckState(*record->locked ? Qt::Checked : Qt::Unchecked);
    SetBookRow(ZRRefGrid, ref + 1, record->row);
    return true;
}

bool TFrmMain::UploadISOCheck(int ref)
{
    const std::optional<IsoRecord> record = uploadIsoEntry(session(), ref);
    if (!record)
        return false;
    const IsoPlace place = isoEntryPlace(ref);
    for (int i = 0; i < 4; ++i)
        SetCell(isoTable(), place.row, place.column + i, record->cells[i]);
    if (record->displayColour)
        SetCell(isoTable(), place.row, 0, *record->displayColour);
    PRGBar->setValue(isoProgress(ref));
    return true;
}

void TFrmMain::reportTransfer(const TransferTally &tally, int counted, int cancelled)
{
    const int m = IndexOf("MESSAGES");
    if (!tally.portOpen())
        prompt().error(this, MessageTitle, GetLanguageString(m + NoInstrumentText));
    else if (tally.cancelled())
        prompt().information(this, MessageTitle,
                             waitText(cancelled).arg(tally.through()).arg(tally.tried()));
    else
        prompt().error(this, MessageTitle,
                       GetLanguageString(m + counted).arg(tally.through()).arg(tally.tried()));
}

void TFrmMain::ZRClearbtnClick()
{
    const int m = IndexOf("MESSAGES");
    // Resetting cannot be undone, so Enter answers No.
    if (!prompt().question(this, MessageTitle, GetLanguageString(m + 1), Prompt::Default::No))
        return;
    TransferTally tally(session());
    tally.attempt([] { return resetReferences(session()); });
    if (tally.complete())
        prompt().information(this, MessageTitle, GetLanguageString(m + 2));
    else
        prompt().error(
            this, MessageTitle,
            GetLanguageString(m + (tally.portOpen() ? ResetUnansweredText : NoInstrumentText)));
}

void TFrmMain::ClearTabbtnClick()
{
    if (isoPageActive()) {
        clearDataRows(isoTable()); // the values stored in the configuration stay
        return;
    }
    const int book = BookPages->currentIndex();
    clearDataRows(bookTable(book));
    QListWidget *locks = bookLocks(book);
    for (int r = 0; r < locks->count(); ++r)
        locks->item(r)->setCheckState(Qt::Unchecked);
}

void TFrmMain::ConnectbtnClick()
{
    FrmSettings->ConnectAndIdentify(DeviceIDCard);
}

void TFrmMain::CalibrateDensity1Click()
{
    CalDensFrm->BeginRun();
    // Modal without blocking: the program's other windows stay in view but take no input until
    // it closes. Only for them: the demo's instrument window (no parent) must send the readings.
    CalDensFrm->setWindowModality(Qt::WindowModal);
    CalDensFrm->show();
}

void TFrmMain::MatchDevice1Click()
{
    MatchFrm->ClearTabbtnClick();
    MatchFrm->InitBtnClick();
    // Display colour, L, a, b of each reference: from the four books whichever book page is
    // shown, or the ISO table's rows.
    QList<MatchReference> rows;
    int leftOut = 0;
    if (isoPageActive()) {
        QList<MatchReference> isoRows;
        for (int r = 1; r <= IsoRows; ++r)
            isoRows.append({CellText(isoTable(), r, 0), CellText(isoTable(), r, 1),
                            CellText(isoTable(), r, 2), CellText(isoTable(), r, 3)});
        rows = matchRowsFromIso(isoRows);
    } else {
        QList<MatchReference> places;
        for (int book = 0; book < BookCount; ++book)
            for (int r = 1; r <= BookPlaces; ++r) {
                const BookRow cells = BookRowOf(bookTable(book), r);
                places.append({cells[ColDisplay], cells[ColL], cells[Cola], cells[Colb]});
            }
        rows = matchRowsFromBooks(places, &leftOut);
    }
    QTableWidget *grid = MatchFrm->MessGrid;
    grid->setRowCount(matchGridRowCount(rows));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < int(rows[r].size()); ++c)
            SetCell(grid, r + 1, c + 1, rows[r][c]);
    MatchFrm->GetRefLab();
    grid->setCurrentCell(1, 0);
    MatchFrm->show();
    MatchFrm->raise();
    MatchFrm->activateWindow();
    MatchFrm->ReferencesLeftOut(int(rows.size()) + leftOut);
}

void TFrmMain::ColorDBbtnClick()
{
    FrmColorDB->ShowPage(0);
}

void TFrmMain::JobbtnClick()
{
    FrmColorDB->ShowPage(1);
}

void TFrmMain::CustomerbtnClick()
{
    FrmColorDB->ShowPage(2);
}

void TFrmMain::DatabtnClick()
{
    GetDataFrm->show();
    GetDataFrm->raise();
}

void TFrmMain::ClosebtnClick()
{
    FrmColorDB->KALMIRDB->disconnect();
    GetDataFrm->KALMIRDBData->disconnect();
    close();
}

void TFrmMain::Exit1Click()
{
    FrmColorDB->KALMIRDB->disconnect();
    close();
}

void TFrmMain::Settings1Click()
{
    FrmSettings->show();
    FrmSettings->raise();
    FrmSettings->activateWindow();
    SetLanguage();
}

void TFrmMain::About1Click()
{
    FrmAbout->exec();
}

void TFrmMain::OpenDatabase1Click()
{
    const QString chosen = prompt().openFile(
        this, {.caption = OpenDatabase1->text(),
               .path = openDialogPath(*FrmColorDB->KALMIRDB, HomeDir + "DATABASE/"),
               .filter = DatabaseFilter});
    if (!chosen.isEmpty())
        openColorDatabase(chosen);
}

void TFrmMain::CreateDatabase1Click()
{
    // An existing file is never replaced, so the dialog does not offer to.
    const QString chosen = prompt().saveFile(this, {.caption = CreateDatabase1->text(),
                                                    .path = HomeDir + "DATABASE/",
                                                    .filter = DatabaseFilter,
                                                    .defaultSuffix = "abs",
                                                    .confirmOverwrite = false});
    if (chosen.isEmpty())
        return;
    // The database in use stays until the new one exists.
    const QString reason = copyEmptyDatabase(HomeDir + "DATABASE/ZRCOLORDB.GEN", chosen);
    if (!reason.isEmpty()) {
        prompt().error(this, windowTitle(), dbOpenText(DbOpen::NotCreated) + " " + reason);
        return;
    }
    openColorDatabase(chosen);
}

void TFrmMain::OpenServerDatabase1Click()
{
    const auto chosen =
        askServerDatabase(this, OpenServerDatabase1->text(),
                          GetPrivateProfileString("KALMIRDB", "DATABASE", "", 255, cf_inifile));
    if (chosen)
        openColorDatabase(*chosen);
}

void TFrmMain::CreateServerDatabase1Click()
{
    const auto chosen =
        askServerDatabase(this, CreateServerDatabase1->text(),
                          GetPrivateProfileString("KALMIRDB", "DATABASE", "", 255, cf_inifile));
    if (!chosen)
        return;
    const QString reason = createServerTables(*chosen, createColorTables);
    if (!reason.isEmpty()) {
        prompt().error(this, windowTitle(), dbOpenText(DbOpen::NotCreated) + " " + reason);
        return;
    }
    openColorDatabase(*chosen);
}

// Moves a library between a file and a server: the open colour database is copied into an
// empty one, which the user then opens.
void TFrmMain::CopyDatabase1Click()
{
    const int m = IndexOf("MESSAGES");
    const QString from = FrmColorDB->KALMIRDB->location();
    if (from.isEmpty())
        return;
    const auto target =
        prompt().input(this, CopyDatabase1->text(),
                       GetLanguageString(m + 76).arg(FrmColorDB->KALMIRDB->shownName()), "");
    if (!target || target->trimmed().isEmpty())
        return;
    const QString to = storedLocation(target->trimmed());
    QString reason;
    if (copyDatabase(from, to, &reason))
        prompt().information(this, windowTitle(),
                             GetLanguageString(m + 77).arg(FrmColorDB->KALMIRDB->shownName(),
                                                           shownDatabaseName(to)));
    else
        prompt().error(this, windowTitle(), GetLanguageString(m + 78).arg(reason));
}

void TFrmMain::openColorDatabase(const QString &path)
{
    const QString location = storedLocation(path);
    QString error;
    if (!FrmColorDB->OpenWorkingDatabase(location, &error)) {
        prompt().error(this, windowTitle(),
                       notOpenedMessage(DbOpen::NoColourDatabase, location, DbOpen::ColourStaysOpen,
                                        *FrmColorDB->KALMIRDB, error));
        return;
    }
    storeSetting(this, "KALMIRDB", "DATABASE", location);
    StatusPanel2->setText(shownDatabaseName(location));
}
