#include "ui/GetData.h"

#include "core/DatabaseLocation.h"
#include "core/Home.h"
#include "core/Language.h"
#include "core/Profile.h"
#include "core/SaveFile.h"
#include "data/Database.h"
#include "data/FieldValue.h"
#include "data/MeasurementLog.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "data/TableModel.h"
#include "reports/Cgats.h"
#include "reports/CreatePDF.h"
#include "reports/LogWorkbook.h"
#include "reports/TextExport.h"
#include "ui/ChartView.h"
#include "ui/ColorDB.h"
#include "ui/ConfigWrite.h"
#include "ui/FDDDBGrid.h"
#include "ui/FormEvents.h"
#include "ui/GridCells.h"
#include "ui/Navigator.h"
#include "ui/Prompt.h"
#include "ui/ReportLogo.h"
#include "ui/ServerDatabase.h"
#include "ui/Settings.h"
#include "ui/SwatchDelegate.h"
#include "ui/main.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::ui;

TGetDataFrm *GetDataFrm = nullptr;

namespace {

// The RGB cell: covered by the colour its six hexadecimal digits give.
class RgbCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty())
            painter->fillRect(option.rect, SwatchDelegate::ColorOf(text.toLongLong(nullptr, 16)));
    }
};

// Restores the cursor however a handler ends.
struct HourglassCursor
{
    HourglassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourglassCursor() { QApplication::restoreOverrideCursor(); }
};

// Read as stored: a log's rows are many, and a local QDateTime costs a time-zone look-up each.
kzr::charts::LogPoint logPoint(const Table &table, int row, const QList<int> &columns)
{
    const auto number = [&](int i) { return table.rawValue(row, columns[i]).toDouble(); };
    const auto [date, time] = storedDateAndTime(table.rawValue(row, columns[9]).toString());
    return {number(0),
            number(1),
            number(2),
            number(3),
            number(4),
            number(5),
            number(6),
            number(7),
            table.rawValue(row, columns[8]).toString(),
            kzr::charts::wallClock(date, time)};
}

} // namespace

TGetDataFrm::TGetDataFrm(QWidget *parent) : QMainWindow(parent)
{
    setWindowFlag(Qt::Window);
    setWindowTitle("KALMIR ZR Connect");
    KALMIRDBData = new Database("ZRDATADB", false, this);
    // Nothing is opened before the main window's first activation.
    KALMIRDBData->disconnect();
    KALMIRDBData->setFileName(QString());
    DATATable = new Table(KALMIRDBData, this);
    DATASource = new TableModel(DATATable, {}, this);
    // The charts follow every change of the rows but the new reading, which is added alone.
    connect(DATATable, &Table::reloaded, this, &TGetDataFrm::reloadCharts);
    connect(DATATable, &Table::rowRemoved, this, &TGetDataFrm::reloadCharts);
    connect(DATATable, &Table::rowChanged, this, [this] {
        if (!m_logging)
            reloadCharts();
    });
    OnActivation(this, [this] { FormActivate(); });
}

void TGetDataFrm::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QMainWindow::setVisible(visible);
}

void TGetDataFrm::ensureBuilt()
{
    if (File1)
        return;
    File1 = menuBar()->addMenu("File");
    OpenDatabase1 = File1->addAction("Open Database", this, &TGetDataFrm::OpenDatabase1Click);
    CreateDatabase1 = File1->addAction("Create Database", this, &TGetDataFrm::CreateDatabase1Click);
    OpenServerDatabase1 =
        File1->addAction("Open Server Database", this, &TGetDataFrm::OpenServerDatabase1Click);
    CreateServerDatabase1 =
        File1->addAction("Create Server Database", this, &TGetDataFrm::CreateServerDatabase1Click);
    Exit1 = File1->addAction("Exit", this, &QWidget::close);

    auto *central = new QWidget(this);
    auto *top = new QHBoxLayout;
    const auto button = [&](QToolButton *&b, const char *caption, void (TGetDataFrm::*handler)()) {
        b = new QToolButton(central);
        b->setText(caption);
        b->setFixedSize(75, 75);
        if (handler)
            connect(b, &QToolButton::clicked, this, handler);
        top->addWidget(b);
    };
    button(ClearTabbtn, "CLEAR", &TGetDataFrm::ClearTabbtnClick);
    button(Filterbtn, "FILTER", &TGetDataFrm::FilterbtnClick);
    button(Exportbtn, "SAVE", &TGetDataFrm::ExportbtnClick);
    button(PDFbtn, "PDF", &TGetDataFrm::PDFbtnClick);
    button(Closebtn, "EXIT", nullptr);
    connect(Closebtn, &QToolButton::clicked, this, &QWidget::close);
    top->addStretch(1);

    PageControl1 = new QTabWidget(central);
    COLORPAGE = new QWidget;
    PageControl1->addTab(COLORPAGE, "COLOR");
    JobIDLabel = new QLabel("JOB ID", COLORPAGE);
    InfoLabel = new QLabel("INFO", COLORPAGE);
    FromLabel = new QLabel("From:", COLORPAGE);
    ToLabel = new QLabel("To:", COLORPAGE);
    JobIDList = new QComboBox(COLORPAGE);
    JobIDList->setMaxVisibleItems(20);
    JobIDList->setMinimumContentsLength(20);
    TableModel *jobs = FrmColorDB->JOBTABSRC;
    JobIDList->setModel(jobs);
    for (int c = 0; c < jobs->columnCount(); ++c)
        if (jobs->fieldIndex(c) == jobs->table()->fieldIndex("JOBID"))
            JobIDList->setModelColumn(c);
    JobIDList->setCurrentIndex(-1);
    // Picking a job makes it the job table's current row; closing the list without a pick
    // (Esc) changes nothing.
    connect(JobIDList, &QComboBox::activated, this, [this](int row) {
        FrmColorDB->JOBTAB->setRecNo(row);
        JobIDListCloseUp();
    });
    InfoEdit = new QLineEdit(COLORPAGE);
    DBNavigator1 = new NavigatorBar(DATATable, COLORPAGE);
    for (auto b :
         {NavigatorBar::Button::Insert, NavigatorBar::Button::Edit, NavigatorBar::Button::Post})
        DBNavigator1->action(b)->setVisible(false);
    auto *references = new QGridLayout;
    for (int i = 0; i < 8; ++i) {
        auto *shape = new QFrame(COLORPAGE);
        shape->setFixedSize(16, 12);
        shape->setFrameShape(QFrame::Box);
        shape->setAutoFillBackground(true);
        auto *box = new QCheckBox(COLORPAGE);
        box->setFont(QFont("Calibri"));
        references->addWidget(shape, i / 4, (i % 4) * 2);
        references->addWidget(box, i / 4, (i % 4) * 2 + 1);
        Shapes << shape;
        CheckBoxes << box;
    }
    FromDT = new QDateEdit(QDate::currentDate(), COLORPAGE);
    ToDT = new QDateEdit(QDate::currentDate(), COLORPAGE);
    for (QDateEdit *d : {FromDT, ToDT})
        d->setCalendarPopup(true);

    auto *panel = new QGridLayout;
    panel->addWidget(JobIDLabel, 0, 0);
    panel->addWidget(JobIDList, 0, 1);
    panel->addWidget(InfoLabel, 0, 2);
    panel->addWidget(InfoEdit, 0, 3);
    panel->addWidget(DBNavigator1, 1, 0, 1, 4);
    panel->addLayout(references, 0, 4, 2, 1);
    panel->addWidget(FromLabel, 0, 5);
    panel->addWidget(FromDT, 0, 6);
    panel->addWidget(ToLabel, 1, 5);
    panel->addWidget(ToDT, 1, 6);
    panel->setColumnStretch(3, 1);

    DATAGrid = new TDDDBGrid(COLORPAGE);
    DATAGrid->setModel(DATASource);
    // Column widths from the rows in view only: a log has far too many to measure them all.
    DATAGrid->horizontalHeader()->setResizeContentsPrecision(0);
    auto *rgbCells = new RgbCellDelegate(DATAGrid);
    connect(DATATable, &Table::reloaded, DATAGrid, [this, rgbCells] {
        for (int c = 0; c < DATASource->columnCount(); ++c)
            DATAGrid->setItemDelegateForColumn(
                c, DATASource->fieldIndex(c) == DATATable->fieldIndex("RGB") ? rgbCells : nullptr);
    });
    LABChart = new ChartView(&Charts.lab, COLORPAGE);
    LChart = new ChartView(&Charts.l, COLORPAGE);
    dEChart = new ChartView(&Charts.dE, COLORPAGE);
    DensityChart = new ChartView(&Charts.density, COLORPAGE);
    auto *left = new QSplitter(Qt::Vertical);
    left->addWidget(DATAGrid);
    left->addWidget(DensityChart);
    auto *upperRight = new QSplitter(Qt::Horizontal);
    upperRight->addWidget(LABChart);
    upperRight->addWidget(LChart);
    auto *right = new QSplitter(Qt::Vertical);
    right->addWidget(upperRight);
    right->addWidget(dEChart);
    auto *body = new QSplitter(Qt::Horizontal);
    body->addWidget(left);
    body->addWidget(right);

    auto *page = new QVBoxLayout(COLORPAGE);
    page->addLayout(panel);
    page->addWidget(body, 1);

    auto *layout = new QVBoxLayout(central);
    layout->addLayout(top);
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    StatusPanel0 = new QLabel(m_databaseName);
    StatusPanel0->setFixedWidth(300);
    statusBar()->addWidget(StatusPanel0);
    showReferences();
    reloadCharts();
}

void TGetDataFrm::ShowDatabaseName(const QString &name)
{
    m_databaseName = name;
    if (StatusPanel0)
        StatusPanel0->setText(name);
}

TGetDataFrm::~TGetDataFrm()
{
    KALMIRDBData->disconnect();
}

bool TGetDataFrm::OpenMeasurementDatabase(const QString &location, QString *error)
{
    // Checked before the database in use is closed: a refused one leaves it open.
    *error = databaseRefusal(location, DatabaseKind::Measurement);
    if (!error->isEmpty())
        return false;
    const QString previous = KALMIRDBData->location();
    closeDatabase();
    KALMIRDBData->setLocation(location);
    m_reportedDatabase.clear();
    if (KALMIRDBData->connect())
        return true;
    *error = openFailure(*KALMIRDBData);
    KALMIRDBData->setLocation(previous);
    if (!previous.isEmpty())
        KALMIRDBData->connect();
    return false;
}

void TGetDataFrm::connectDatabase()
{
    const QString location = KALMIRDBData->location();
    if (location.isEmpty() || KALMIRDBData->connect()) {
        m_reportedDatabase.clear();
        return;
    }
    if (m_reportedDatabase == location)
        return;
    m_reportedDatabase = location;
    message(49, {QDir::toNativeSeparators(KALMIRDBData->shownName()), openFailure(*KALMIRDBData)});
}

void TGetDataFrm::message(int entry, const QStringList &args)
{
    QString text = GetLanguageString(IndexOf("MESSAGES") + entry);
    for (const QString &arg : args)
        text = text.arg(arg);
    prompt().error(this, MessageTitle, text);
}

void TGetDataFrm::SetLanguage()
{
    ensureBuilt();
    const int m = IndexOf("MAINMENU");
    File1->setTitle(GetLanguageString(m + 1));
    Exit1->setText(GetLanguageString(m + 6));
    OpenDatabase1->setText(GetLanguageString(m + 8));
    CreateDatabase1->setText(GetLanguageString(m + 9));
    const int messages = IndexOf("MESSAGES");
    OpenServerDatabase1->setText(GetLanguageString(messages + 70));
    CreateServerDatabase1->setText(GetLanguageString(messages + 71));
    const int p = IndexOf("MAINPANEL");
    Closebtn->setText(GetLanguageString(p + 3));
    ClearTabbtn->setText(GetLanguageString(p + 13));
    JobIDLabel->setText(GetLanguageString(p + 15));
    Exportbtn->setText(GetLanguageString(p + 25));
    PageControl1->setTabText(0, GetLanguageString(p + 26));
    InfoLabel->setText(GetLanguageString(p + 28));
    FromLabel->setText(GetLanguageString(p + 29));
    ToLabel->setText(GetLanguageString(p + 30));
    PDFbtn->setText(GetLanguageString(p + 35));
}

void TGetDataFrm::FormActivate()
{
    ensureBuilt();
    ToDT->setDate(QDate::currentDate());
    SetLanguage();
    connectDatabase();
}

void TGetDataFrm::closeEvent(QCloseEvent *event)
{
    closeDatabase();
    QMainWindow::closeEvent(event);
}

void TGetDataFrm::postPending()
{
    const Table::State state = DATATable->state();
    if ((state == Table::State::Edit || state == Table::State::Insert) && !DATATable->post())
        prompt().error(this, MessageTitle,
                       withReason(dbOpenText(DbOpen::MeasurementNotSaved), DATATable->lastError()));
}

void TGetDataFrm::SetMessung(const QString &s)
{
    ensureBuilt();
    if (!DATATable->isActive()) {
        // Lines that come while the message shows are not stored either; no box per line.
        if (m_reportingNoJob)
            return;
        m_reportingNoJob = true;
        message(48);
        m_reportingNoJob = false;
        return;
    }
    postPending();
    const LogReading reading = readLogLine(s);
    const int before = DATATable->recordCount();
    m_logging = true;
    const QDateTime now = QDateTime::currentDateTime();
    const bool stored = logReading(*DATATable, reading, now, InfoEdit->text());
    m_logging = false;
    if (!stored) {
        const QString error = DATATable->lastError();
        DATATable->cancel();
        message(52, {error});
        return;
    }
    DATATable->last();
    // A reading outside the filter is stored but not shown.
    if (DATATable->recordCount() > before) {
        Charts.addReading({reading.L, reading.a, reading.b, reading.dE, reading.C, reading.M,
                           reading.Y, reading.K, reading.ref,
                           kzr::charts::wallClock(now.date(), now.time())});
        updateCharts();
    }
}

bool TGetDataFrm::useJobTable(const QString &jobId)
{
    const Table *jobs = FrmColorDB->JOBTAB;
    const int column = jobs->fieldIndex("JOBID");
    QStringList all;
    for (int r = 0; r < jobs->recordCount(); ++r)
        all << jobs->text(r, column);
    const QString name = jobTableName(jobId);
    const JobTableCheck check = checkJobTable(*KALMIRDBData, jobId, all);
    switch (check.refusal) {
    case JobTableRefusal::None:
        break;
    case JobTableRefusal::Reserved:
        message(45, {jobId, name});
        return false;
    case JobTableRefusal::SharedWithJob:
        message(46, {jobId, check.otherJob, name});
        return false;
    case JobTableRefusal::ForeignFields:
        message(47, {name, jobId});
        return false;
    case JobTableRefusal::NameTooLong:
        message(69, {jobId, name});
        return false;
    }
    QString error;
    if (!ensureJobTable(*KALMIRDBData, name, &error)) {
        prompt().error(this, MessageTitle,
                       withReason(dbOpenText(DbOpen::LogNotMade).arg(jobId), error));
        return false;
    }
    DATATable->setTableName(name);
    return true;
}

void TGetDataFrm::JobIDListCloseUp()
{
    ensureBuilt();
    HourglassCursor hourglass;
    postPending();
    DATATable->close();
    m_jobId.clear();
    const Table *jobs = FrmColorDB->JOBTAB;
    const QString jobId =
        jobs->recNo() >= 0 ? jobs->text(jobs->recNo(), jobs->fieldIndex("JOBID")) : QString();
    if (jobId.isEmpty() || !useJobTable(jobId))
        return;
    DATATable->setFiltered(false);
    if (!DATATable->open()) {
        prompt().error(
            this, MessageTitle,
            withReason(dbOpenText(DbOpen::LogNotOpened).arg(jobId), DATATable->lastError()));
        return;
    }
    DATATable->last();
    m_jobId = jobId;

    FrmMain->BookPages->setCurrentWidget(FrmMain->BookA);
    FrmMain->ClearTabbtnClick();
    FrmMain->CopyRefFromJob(FrmMain->ZRTableA);
    FrmMain->DownLoadbtnClick();
    showReferences();
}

void TGetDataFrm::showReferences()
{
    for (int i = 0; i < 8; ++i) {
        const QString colour = CellText(FrmMain->ZRTableA, i + 1, 0);
        const bool filled = !colour.isEmpty() && colour != "EMPTY";
        QPalette palette = Shapes[i]->palette();
        palette.setColor(QPalette::Window,
                         filled ? SwatchDelegate::ColorOf(colour.toLongLong()) : Qt::white);
        Shapes[i]->setPalette(palette);
        CheckBoxes[i]->setChecked(filled);
        CheckBoxes[i]->setText(filled ? CellText(FrmMain->ZRTableA, i + 1, 1) : QString());
    }
}

void TGetDataFrm::reloadCharts()
{
    QList<kzr::charts::LogPoint> readings;
    if (DATATable->isActive()) {
        QList<int> columns;
        for (const char *name : {"L", "a", "b", "dE", "C", "M", "Y", "K", "REF", "DATETIME"})
            columns << DATATable->fieldIndex(name);
        if (!columns.contains(-1)) {
            readings.reserve(DATATable->recordCount());
            for (int r = 0; r < DATATable->recordCount(); ++r)
                readings.append(logPoint(*DATATable, r, columns));
        }
    }
    Charts.setReadings(readings);
    updateCharts();
}

void TGetDataFrm::updateCharts()
{
    for (QWidget *chart : {LABChart, LChart, dEChart, DensityChart})
        if (chart)
            chart->update();
}

void TGetDataFrm::FilterbtnClick()
{
    if (!DATATable->isActive())
        return;
    postPending();
    ReferenceChecks checked;
    for (int i = 0; i < 8; ++i)
        checked[i] = CheckBoxes[i]->isChecked();
    // One reload: the new terms replace the old ones whether the filter was on or not.
    DATATable->setFilter(logFilter(FromDT->date(), ToDT->date(), checked));
    if (!DATATable->setFiltered(true))
        prompt().error(this, MessageTitle,
                       withReason(dbOpenText(DbOpen::FilterNotApplied), DATATable->lastError()));
}

void TGetDataFrm::ClearTabbtnClick()
{
    if (!prompt().question(this, MessageTitle, GetLanguageString(IndexOf("MESSAGES") + 8),
                           Prompt::Default::No))
        return;
    HourglassCursor hourglass;
    postPending();
    DATATable->close();
    if (!m_jobId.isEmpty() && useJobTable(m_jobId) && !DATATable->emptyTable())
        prompt().error(
            this, MessageTitle,
            withReason(dbOpenText(DbOpen::LogNotEmptied).arg(m_jobId), DATATable->lastError()));
    if (!DATATable->tableName().isEmpty() && !DATATable->open())
        prompt().error(
            this, MessageTitle,
            withReason(dbOpenText(DbOpen::LogNotOpened).arg(m_jobId), DATATable->lastError()));
}

void TGetDataFrm::SaveToTxT(const QString &Filename, Table *mytable)
{
    saveLog(Filename,
            kzr::reports::writeMeasurementLogText(Filename, mytable->fieldNames(),
                                                  columnTypes(*mytable), shownRows(*mytable)));
}

void TGetDataFrm::ExportbtnClick()
{
    if (!DATATable->isActive())
        return;
    postPending();
    const QString chosen =
        prompt().saveFile(this, {.caption = Exportbtn->text(),
                                 .path = HomeDir + "DATABASEM/",
                                 .filter = "Text file (*.txt);;Excel Sheet (*.xls);;Excel "
                                           "Workbook (*.xlsx);;CGATS (*.cgats)",
                                 .defaultSuffix = "xls"});
    if (chosen.isEmpty())
        return;
    const QString suffix = QFileInfo(chosen).suffix();
    if (suffix.compare("txt", Qt::CaseInsensitive) == 0)
        SaveToTxT(chosen, DATATable);
    else if (suffix.compare("xls", Qt::CaseInsensitive) == 0)
        SaveToXLS(chosen, DATATable);
    else if (suffix.compare("xlsx", Qt::CaseInsensitive) == 0)
        saveLog(chosen, kzr::reports::writeMeasurementLogXlsx(chosen, DATATable->fieldNames(),
                                                              shownRows(*DATATable)));
    else if (suffix.compare("cgats", Qt::CaseInsensitive) == 0)
        saveLog(chosen, kzr::core::saveFile(chosen, kzr::reports::logCgats(DATATable->fieldNames(),
                                                                           shownRows(*DATATable))));
    else
        message(51, {QDir::toNativeSeparators(chosen)});
}

void TGetDataFrm::OpenDatabase1Click()
{
    const QString chosen =
        prompt().openFile(this, {.caption = OpenDatabase1->text(),
                                 .path = openDialogPath(*KALMIRDBData, HomeDir + "DATABASEM/"),
                                 .filter = DatabaseFilter});
    if (!chosen.isEmpty())
        useDatabase(chosen);
}

void TGetDataFrm::CreateDatabase1Click()
{
    // An existing file is never replaced, so the dialog does not offer to.
    const QString chosen = prompt().saveFile(this, {.caption = CreateDatabase1->text(),
                                                    .path = HomeDir + "DATABASEM/",
                                                    .filter = DatabaseFilter,
                                                    .defaultSuffix = "abs",
                                                    .confirmOverwrite = false});
    if (chosen.isEmpty())
        return;
    // The database in use stays until the new one exists.
    const QString reason = copyEmptyDatabase(HomeDir + "DATABASEM/ZRDATADB.GEN", chosen);
    if (!reason.isEmpty()) {
        message(50, {reason});
        return;
    }
    useDatabase(chosen);
}

void TGetDataFrm::closeDatabase()
{
    postPending();
    KALMIRDBData->disconnect();
    m_jobId.clear();
}

std::optional<QString> TGetDataFrm::askServer(const QString &title)
{
    return askServerDatabase(
        this, title, GetPrivateProfileString("KALMIRDBDATA", "DATABASE", "", 255, cf_inifile));
}

void TGetDataFrm::OpenServerDatabase1Click()
{
    const auto chosen = askServer(OpenServerDatabase1->text());
    if (chosen)
        useDatabase(*chosen);
}

void TGetDataFrm::CreateServerDatabase1Click()
{
    const auto chosen = askServer(CreateServerDatabase1->text());
    if (!chosen)
        return;
    // The database in use stays until the new one has its tables.
    const QString reason = createServerTables(*chosen, createMeasurementTables);
    if (!reason.isEmpty()) {
        message(50, {reason});
        return;
    }
    useDatabase(*chosen);
}

void TGetDataFrm::useDatabase(const QString &path)
{
    const QString location = storedLocation(path);
    QString error;
    if (!OpenMeasurementDatabase(location, &error)) {
        prompt().error(this, MessageTitle,
                       notOpenedMessage(DbOpen::NoMeasurementDatabase, location,
                                        DbOpen::MeasurementStaysOpen, *KALMIRDBData, error));
        return;
    }
    storeSetting(this, "KALMIRDBDATA", "DATABASE", location);
    ShowDatabaseName(shownDatabaseName(location));
}

// The job report of the rows shown, over the chosen days, with the charts as they show now.
void TGetDataFrm::PDFbtnClick()
{
    if (!DATATable->isActive())
        return;
    using namespace kzr::reports;
    FrmSettings->ensureBuilt();
    const JobCharts charts{Charts.lab.render(LabChartPixels), Charts.l.render(LChartPixels),
                           Charts.dE.render(DEChartPixels),
                           Charts.density.render(DensityChartPixels)};
    const PdfOutcome outcome = CreateJobPDFReport(
        jobRows(*DATATable), ToDT->date(), FromDT->date(), JobIDList->currentText(),
        readReportText("REPORTTEXT.txt"), CellTexts(FrmSettings->DeviceIDCard), charts);
    tellDocumentOutcome(this, outcome);
}

void TGetDataFrm::SaveToXLS(const QString &Filename, Table *mytable)
{
    saveLog(Filename, kzr::reports::writeMeasurementLogXls(Filename, mytable->fieldNames(),
                                                           shownRows(*mytable)));
}

void TGetDataFrm::saveLog(const QString &path, const QString &reason)
{
    if (!reason.isEmpty())
        prompt().error(this, MessageTitle, saveFailedMessage(path, reason));
}
