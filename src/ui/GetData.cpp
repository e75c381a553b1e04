/*
 * Runs the measurement-log window: a menu for choosing or creating the measurement database, a job
 * list taken from the colour library, a grid and four charts over the chosen job's log table, and
 * a statistics page that judges readings against the job's references. FormActivate runs at each
 * activation; it refreshes the texts, connects the database and reopens the logged job. Picking a
 * job checks or makes its log table (jobTable), opens it (openJobTable) and pushes its references
 * to the main form. SetMessung stores each incoming reading and adds it to the charts and tally
 * alone, while any reload of DATATable recomputes both in reloadCharts. Widgets are built lazily
 * in ensureBuilt, so most methods build first or test a widget pointer.
 */
#include "ui/GetData.h"

#include "core/DatabaseLocation.h"
#include "core/Home.h"
#include "core/Language.h"
#include "core/LanguageTexts.h"
#include "core/Profile.h"
#include "core/SaveFile.h"
#include "data/Database.h"
#include "data/FieldValue.h"
#include "data/JobTolerance.h"
#include "data/MeasurementLog.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "data/TableModel.h"
#include "reports/Cgats.h"
#include "reports/CreatePDF.h"
#include "reports/Formats.h"
#include "service/JudgementTexts.h"
#include "ui/ChartView.h"
#include "ui/ColorDB.h"
#include "ui/ConfigWrite.h"
#include "ui/FDDDBGrid.h"
#include "ui/FileShown.h"
#include "ui/FormEvents.h"
#include "ui/GridCells.h"
#include "ui/Navigator.h"
#include "ui/Prompt.h"
#include "ui/ReportLogo.h"
#include "ui/ServerDatabase.h"
#include "ui/Settings.h"
#include "ui/SwatchDelegate.h"
#include "ui/VerdictDelegate.h"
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
#include <QTableWidget>
#include <QToolButton>
#include <future>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::ui;
using namespace kzr::service;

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
        // The default painting runs first, then the display text is read as base 16, e.g. "FF0000"
        // gives 16711680 for ColorOf; text that does not parse gives 0.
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

// Room for a reference's name beside its check box: twelve of the font's average characters.
int referenceLabelWidth(const QCheckBox &box)
{
    return box.fontMetrics().averageCharWidth() * 12;
}

} // namespace

TGetDataFrm::TGetDataFrm(QWidget *parent) : QMainWindow(parent)
{
    setWindowFlag(Qt::Window);
    setWindowTitle("KALMIR ZR Connect");
    KALMIRDBData = new Database("ZRDATADB", false, this);
    // Nothing is opened before the main window's first activation.
    KALMIRDBData->disconnect();
    // location() stays empty until a database is chosen, and OpenMeasurementDatabase reads that
    // empty location as the start.
    KALMIRDBData->setFileName(QString());
    DATATable = new Table(KALMIRDBData, this);
    DATASource = new TableModel(DATATable, {}, this);
    // The charts follow every change of the rows but the new reading, which is added alone.
    connect(DATATable, &Table::reloaded, this, &TGetDataFrm::reloadCharts);
    connect(DATATable, &Table::rowRemoved, this, &TGetDataFrm::reloadCharts);
    // m_logging is set only while SetMessung stores a reading, which it then adds to the charts
    // and tally itself; reloading here as well would redo the whole log for every line.
    connect(DATATable, &Table::rowChanged, this, [this] {
        if (!m_logging)
            reloadCharts();
    });
    // Activation is where the window builds, refreshes its language, connects the database and
    // reopens the job.
    OnActivation(this, [this] { FormActivate(); });
}

void TGetDataFrm::setVisible(bool visible)
{
    // Built on the first show rather than in the constructor; the other entry points that touch
    // widgets call ensureBuilt too.
    if (visible)
        ensureBuilt();
    QMainWindow::setVisible(visible);
}

void TGetDataFrm::ensureBuilt()
{
    // File1 is the first member set, so it marks a finished build and a second call returns at
    // once.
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
    // Each tool button is 75 pixels square and added left to right to the top row; a null handler
    // leaves the button unconnected.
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
    // QWidget::close returns bool and does not fit the helper's handler type, so it is connected
    // here.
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
    // Looks for the view column whose field is JOBID, the last match winning, so the list shows
    // job ids whatever the model's column order.
    for (int c = 0; c < jobs->columnCount(); ++c)
        if (jobs->fieldIndex(c) == jobs->table()->fieldIndex("JOBID"))
            JobIDList->setModelColumn(c);
    // No job is shown until showJob names one.
    JobIDList->setCurrentIndex(-1);
    // Picking a job makes it the job table's current row; closing the list without a pick
    // (Esc) changes nothing.
    connect(JobIDList, &QComboBox::activated, this, [this](int row) {
        // The list row is passed straight to setRecNo as the job table's record number, and
        // JobIDListCloseUp then reads the job from that current row.
        FrmColorDB->JOBTAB->setRecNo(row);
        JobIDListCloseUp();
    });
    // A post in the library reloads the jobs, and the list would fall onto another one.
    connect(FrmColorDB->JOBTAB, &Table::dataChanged, this, &TGetDataFrm::showJob);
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
        // A fixed width, the name cut to it: a job's long names must not widen the window.
        box->setFixedWidth(referenceLabelWidth(*box) + box->sizeHint().width());
        // Eight places in two rows of four, each a swatch in an even column with its check box in
        // the next: place 5 sits in row 1, columns 2 and 3.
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
    // Verdicts are judged with m_judge while they paint, so a new judge needs only a viewport
    // repaint, as in LoadJobTolerance.
    auto *verdicts = new VerdictDelegate(
        [this](int row) { return m_judge.judge(logReading(*DATATable, row)); }, DATAGrid);
    // After each reload the delegates are mapped again by field: the RGB column gets the swatch,
    // the REF column the verdict, and every other column null, which gives it back the view's own
    // delegate.
    connect(DATATable, &Table::reloaded, DATAGrid, [this, rgbCells, verdicts] {
        for (int c = 0; c < DATASource->columnCount(); ++c) {
            const int field = DATASource->fieldIndex(c);
            QAbstractItemDelegate *delegate = nullptr;
            if (field == DATATable->fieldIndex("RGB"))
                delegate = rgbCells;
            else if (field == DATATable->fieldIndex("REF"))
                delegate = verdicts;
            DATAGrid->setItemDelegateForColumn(c, delegate);
        }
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

    STATSPAGE = new QWidget;
    PageControl1->addTab(STATSPAGE, "STATISTICS");
    // One row per reference place plus a final row for the whole job; the eight columns match the
    // eight labels SetLanguage sets.
    StatsGrid = new QTableWidget(int(JobReferences().size()) + 1, 8, STATSPAGE);
    StatsGrid->verticalHeader()->hide();
    StatsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StatsGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto *statistics = new QVBoxLayout(STATSPAGE);
    statistics->addWidget(StatsGrid);

    auto *layout = new QVBoxLayout(central);
    layout->addLayout(top);
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    // m_databaseName may have been set by ShowDatabaseName before the build.
    StatusPanel0 = new QLabel(m_databaseName);
    StatusPanel0->setFixedWidth(300);
    statusBar()->addWidget(StatusPanel0);
    // First fill: references from the main form's first book, charts and statistics of whatever is
    // open, then the texts.
    showReferences();
    reloadCharts();
    SetLanguage();
}

void TGetDataFrm::ShowDatabaseName(const QString &name)
{
    m_databaseName = name;
    // Before the build only the name is kept, and ensureBuilt shows it.
    if (StatusPanel0)
        StatusPanel0->setText(name);
}

TGetDataFrm::~TGetDataFrm()
{
    KALMIRDBData->disconnect();
}

bool TGetDataFrm::OpenMeasurementDatabase(const QString &location, QString *error)
{
    // As for the colour database: checked apart unless none was chosen yet (the start). The
    // log window's close disconnects the one chosen, which stays the one in use.
    const bool inUse = !KALMIRDBData->location().isEmpty();
    // databaseRefusal is consulted only once a database is already chosen; at the start
    // schemaRefusal checks the opened one instead.
    if (inUse) {
        *error = databaseRefusal(location, DatabaseKind::Measurement);
        if (!error->isEmpty())
            return false;
    }
    const QString previous = KALMIRDBData->location();
    // closeDatabase posts any pending row and drops the job, so even a failed switch leaves no job
    // open.
    closeDatabase();
    KALMIRDBData->setLocation(location);
    // Cleared so that connectDatabase reports a failure of the new location once.
    m_reportedDatabase.clear();
    if (KALMIRDBData->connect()) {
        *error = inUse ? QString() : schemaRefusal(*KALMIRDBData, DatabaseKind::Measurement);
        if (error->isEmpty())
            return true;
        KALMIRDBData->disconnect();
    } else {
        *error = openFailure(*KALMIRDBData);
    }
    // On any failure the previous location is restored and reconnected, unless there was none; the
    // job stays dropped.
    KALMIRDBData->setLocation(previous);
    if (!previous.isEmpty())
        KALMIRDBData->connect();
    return false;
}

void TGetDataFrm::connectDatabase()
{
    const QString location = KALMIRDBData->location();
    // With no location, or a connection that works, the report mark is cleared, so a later failure
    // is reported again.
    if (location.isEmpty() || KALMIRDBData->connect()) {
        m_reportedDatabase.clear();
        return;
    }
    // A location that keeps failing is reported once, not at every activation.
    if (m_reportedDatabase == location)
        return;
    m_reportedDatabase = location;
    message(49, {QDir::toNativeSeparators(KALMIRDBData->shownName()), openFailure(*KALMIRDBData)});
}

void TGetDataFrm::message(int entry, const QStringList &args)
{
    // Entry numbers are offsets from the MESSAGES section; each argument fills the lowest
    // remaining placeholder, so {a, b} fill %1 and then %2.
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
    Charts.setEmptyText(GetLanguageString(IndexOf("FILESHOWN") + 6));
    PageControl1->setTabText(1, toleranceText(ToleranceText::Statistics));
    StatsGrid->setHorizontalHeaderLabels(
        {toleranceText(ToleranceText::Place), toleranceText(ToleranceText::Name),
         toleranceText(ToleranceText::Count), toleranceText(ToleranceText::Mean),
         toleranceText(ToleranceText::SD), toleranceText(ToleranceText::Max),
         toleranceText(ToleranceText::P95), toleranceText(ToleranceText::PassRate)});
    // The place and job names in the statistics rows are translated texts, so the rows are
    // rewritten.
    showStatistics();
    Filterbtn->setText(languageText(LanguageText::FilterCaption));
    // followLocale reads the default locale when called, so the date edits follow the language
    // just set.
    for (QDateEdit *d : {FromDT, ToDT})
        followLocale(d);
    DATASource->setHeadings(FieldHeadings());
    Charts.density.yAxis.title = languageText(LanguageText::DensityTitle);
    DensityChart->update();
}

void TGetDataFrm::FormActivate()
{
    ensureBuilt();
    // At each activation the range is made to end on the current day.
    ToDT->setDate(QDate::currentDate());
    SetLanguage();
    connectDatabase();
    // The job's colours or tolerances may have changed in the library meanwhile; reopening reads
    // them too.
    if (!reopenJob())
        LoadJobTolerance();
}

kzr::service::JobJudge TGetDataFrm::storedJudge(const QString &jobId) const
{
    return jobJudge(*FrmColorDB->KALMIRDB, *FrmColorDB->JOBTAB, *FrmColorDB->COLORLIBTAB, jobId);
}

void TGetDataFrm::LoadJobTolerance()
{
    // Reading the judge is cheap, judging a long log is not.
    JobJudge judge = storedJudge(m_jobId);
    // An equal judge skips the recount and repaint.
    if (judge == m_judge)
        return;
    m_judge = std::move(judge);
    recountStatistics();
    // The REF column's verdicts are painted from m_judge, so a repaint shows the new judgement.
    if (DATAGrid)
        DATAGrid->viewport()->update();
}

JobTally TGetDataFrm::countTally() const
{
    // With no open log the tally is built from no readings, so the statistics show empty.
    return JobTally(DATATable->isActive() ? logReadings(*DATATable) : QList<JobReading>(), m_judge);
}

void TGetDataFrm::recountStatistics()
{
    m_tally = countTally();
    showStatistics();
}

void TGetDataFrm::showStatistics()
{
    if (!StatsGrid)
        return;
    const JobStatistics statistics = m_tally.statistics();
    const auto show = [this](int row, const QString &place, const QString &name,
                             const DeltaEStatistics &s) {
        const QStringList cells = QStringList{place, name} << statisticsTexts(s);
        for (int c = 0; c < cells.size(); ++c)
            if (QTableWidgetItem *item = StatsGrid->item(row, c))
                item->setText(cells[c]);
            else
                StatsGrid->setItem(row, c, new QTableWidgetItem(cells[c]));
    };
    // One row per reference place of the judge; a place with neither a reference nor a reading is
    // hidden, e.g. an unused place with count 0.
    const int places = int(m_judge.references.size());
    for (int place = 0; place < places; ++place) {
        const auto &reference = m_judge.references[place];
        const DeltaEStatistics &s = statistics.places[place];
        show(place, placeName(place), reference ? reference->name : QString(), s);
        StatsGrid->setRowHidden(place, !reference && s.count == 0);
    }
    // The job row follows the places, and its first cell adds the metric's name in brackets.
    show(places,
         toleranceText(ToleranceText::Job) + QStringLiteral(" (") + metricName(m_judge.metric) +
             QLatin1Char(')'),
         QString(), statistics.job);
}

void TGetDataFrm::closeEvent(QCloseEvent *event)
{
    // The job stays chosen: its log opens again when the window comes back.
    postPending();
    // Only the connection closes; the location and m_jobId stay, so FormActivate reconnects and
    // reopenJob reopens the log.
    KALMIRDBData->disconnect();
    QMainWindow::closeEvent(event);
}

void TGetDataFrm::postPending()
{
    const Table::State state = DATATable->state();
    // Only the Edit and Insert states hold an unposted row; a failed post is reported with the
    // table's last error.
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
        // Set while the message shows, so lines that arrive during it return at once.
        m_reportingNoJob = true;
        message(48);
        m_reportingNoJob = false;
        return;
    }
    // Posted first so the new reading's insert does not meet a half-edited row.
    postPending();
    const LogReading reading = readLogLine(s);
    const int before = DATATable->recordCount();
    // Keeps rowChanged from reloading the whole log; this one reading is added to the charts
    // below.
    m_logging = true;
    const QDateTime now = QDateTime::currentDateTime();
    const bool stored = logReading(*DATATable, reading, now, InfoEdit->text());
    m_logging = false;
    if (!stored) {
        const QString error = DATATable->lastError();
        // A failed store is cancelled before the message, so no unposted reading remains.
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
        // Only the new reading is judged: the others' differences are kept.
        m_tally.add(logReading(*DATATable, DATATable->recordCount() - 1), m_judge);
        showStatistics();
    }
}

QString TGetDataFrm::jobTable(const QString &jobId)
{
    const Table *jobs = FrmColorDB->JOBTAB;
    // Every job id in the library is passed, so checkJobTable can tell when the name is already
    // used by another job.
    const int column = jobs->fieldIndex("JOBID");
    QStringList all;
    for (int r = 0; r < jobs->recordCount(); ++r)
        all << jobs->text(r, column);
    const QString name = jobTableName(jobId);
    const JobTableCheck check = checkJobTable(*KALMIRDBData, jobId, all);
    // Each refusal shows a message naming the job and table and returns an empty name, which
    // callers take as no table.
    switch (check.refusal) {
    case JobTableRefusal::None:
        break;
    case JobTableRefusal::Reserved:
        message(45, {jobId, name});
        return {};
    case JobTableRefusal::SharedWithJob:
        message(46, {jobId, check.otherJob, name});
        return {};
    case JobTableRefusal::ForeignFields:
        message(47, {name, jobId});
        return {};
    case JobTableRefusal::NameTooLong:
        message(69, {jobId, name});
        return {};
    }
    QString error;
    // Reached only when no check refused; a failure is shown with its reason and gives an empty
    // name.
    if (!ensureJobTable(*KALMIRDBData, name, &error)) {
        prompt().error(this, MessageTitle,
                       withReason(dbOpenText(DbOpen::LogNotMade).arg(jobId), error));
        return {};
    }
    return name;
}

bool TGetDataFrm::openJobTable(const QString &jobId, const QString &table)
{
    postPending();
    DATATable->setTableName(table);
    // Unfiltered at each open, so a filter set for an earlier job does not carry over.
    DATATable->setFiltered(false);
    // The rows are judged by the job's own colours as they load.
    m_judge = storedJudge(jobId);
    const bool opened = DATATable->open();
    if (opened) {
        // The cursor starts on the last row.
        DATATable->last();
        m_jobId = jobId;
        showJob();
    } else {
        prompt().error(
            this, MessageTitle,
            withReason(dbOpenText(DbOpen::LogNotOpened).arg(jobId), DATATable->lastError()));
        // A log that fails to open drops the job altogether.
        dropJob();
    }
    return opened;
}

void TGetDataFrm::dropJob()
{
    postPending();
    DATATable->setTableName(QString());
    m_jobId.clear();
    showJob();
    LoadJobTolerance();
}

bool TGetDataFrm::reopenJob()
{
    // Reopens only a chosen job whose log is closed while its database is connected; false tells
    // FormActivate to reload the tolerances itself.
    if (m_jobId.isEmpty() || DATATable->isActive() || !KALMIRDBData->isConnected())
        return false;
    const QString table = jobTable(m_jobId);
    if (table.isEmpty())
        dropJob();
    else
        openJobTable(m_jobId, table);
    // True even when the table was refused, since dropJob has already reloaded the judge.
    return true;
}

void TGetDataFrm::showJob()
{
    if (!JobIDList)
        return;
    // The list names the job logged, wherever the library's job cursor is; a job no longer in
    // the library is still named.
    const Table *jobs = FrmColorDB->JOBTAB;
    // When the index is -1 the combo shows the placeholder, so the id is still named for a job
    // missing from the library.
    JobIDList->setCurrentIndex(m_jobId.isEmpty() ? -1 : jobs->find("JOBID", m_jobId));
    JobIDList->setPlaceholderText(m_jobId);
}

void TGetDataFrm::JobIDListCloseUp()
{
    ensureBuilt();
    HourglassCursor hourglass;
    const Table *jobs = FrmColorDB->JOBTAB;
    // The job is read from the job table's current row, which the activated list row set; no
    // current row means no job, and the log is dropped.
    const QString jobId =
        jobs->recNo() >= 0 ? jobs->text(jobs->recNo(), jobs->fieldIndex("JOBID")) : QString();
    if (jobId.isEmpty()) {
        dropJob();
        return;
    }
    // A refused job changes nothing: the job logged before stays logged and shown.
    const QString table = jobTable(jobId);
    if (table.isEmpty()) {
        showJob();
        return;
    }
    if (!openJobTable(jobId, table))
        return;

    // Once the log opens, the main form turns to book A, clears it, copies the job's references
    // into its first table and downloads them.
    FrmMain->BookPages->setCurrentWidget(FrmMain->BookA);
    FrmMain->ClearTabbtnClick();
    FrmMain->CopyRefFromJob(FrmMain->bookTable(0));
    // Places the job leaves empty must not measure against an earlier job's references.
    FrmMain->DownLoad(TFrmMain::UnfilledPlaces::Empty);
    showReferences();
}

void TGetDataFrm::showReferences()
{
    for (int i = 0; i < 8; ++i) {
        // Rows 1 to 8 of the main form's first book table hold each place's colour in column 0,
        // read as a decimal number, and its name in column 1; blank or "EMPTY" means no reference.
        const QString colour = CellText(FrmMain->bookTable(0), i + 1, 0);
        const bool filled = !colour.isEmpty() && colour != "EMPTY";
        QPalette palette = Shapes[i]->palette();
        palette.setColor(QPalette::Window,
                         filled ? SwatchDelegate::ColorOf(colour.toLongLong()) : Qt::white);
        Shapes[i]->setPalette(palette);
        const QString name = filled ? CellText(FrmMain->bookTable(0), i + 1, 1) : QString();
        QCheckBox *box = CheckBoxes[i];
        // A filled place starts checked, so the filter takes in every reference until the user
        // unchecks one.
        box->setChecked(filled);
        // The name is cut to the label width with an ellipsis; the tooltip keeps it whole.
        box->setText(
            box->fontMetrics().elidedText(name, Qt::ElideRight, referenceLabelWidth(*box)));
        box->setToolTip(name);
    }
}

void TGetDataFrm::reloadCharts()
{
    // Judging the rows and filling the charts both only read them: the judging runs beside.
    std::future<JobTally> tally = std::async(std::launch::async, [this] { return countTally(); });
    if (DATATable->isActive())
        kzr::reports::loadLogCharts(Charts, *DATATable);
    else
        Charts.clear();
    updateCharts();
    m_tally = tally.get();
    showStatistics();
}

void TGetDataFrm::updateCharts()
{
    // The charts do not exist before the build.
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
    // checked[i] holds place i's tick, in the same place order as the reference rows.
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
    if (m_jobId.isEmpty())
        return;
    HourglassCursor hourglass;
    postPending();
    // The table may have been dropped meanwhile: it is made again, empty.
    const QString table = jobTable(m_jobId);
    if (table.isEmpty()) {
        dropJob();
        return;
    }
    DATATable->setTableName(table);
    // A failure to empty is reported, but the log is reopened anyway, so the window shows whatever
    // rows remain.
    if (!DATATable->emptyTable())
        prompt().error(
            this, MessageTitle,
            withReason(dbOpenText(DbOpen::LogNotEmptied).arg(m_jobId), DATATable->lastError()));
    openJobTable(m_jobId, table);
}

void TGetDataFrm::ExportbtnClick()
{
    if (!DATATable->isActive())
        return;
    postPending();
    // Four filters in order: text, Excel, the EXCHANGE entry and CGATS; "xls" is added when the
    // name has no suffix.
    const QString chosen = prompt().saveFile(
        this, {.caption = Exportbtn->text(),
               .path = HomeDir + "DATABASEM/",
               .filter = languageText(LanguageText::TextFileFilter) + ";;" +
                         languageText(LanguageText::ExcelFilter) + ";;" +
                         GetLanguageString(IndexOf("EXCHANGE") + 6) + ";;CGATS (*.cgats)",
               .defaultSuffix = "xls"});
    if (chosen.isEmpty())
        return;
    // The format is looked up from the chosen path; null means no format matches, and message 51
    // names the file.
    const kzr::reports::LogFormat *format = kzr::reports::logFormat(chosen);
    if (!format) {
        message(51, {QDir::toNativeSeparators(chosen)});
        return;
    }
    // An empty reason means the file was written, and the window's notice names it and offers its
    // folder.
    if (const QString reason = format->write(chosen, *DATATable); !reason.isEmpty())
        prompt().error(this, MessageTitle, saveFailedMessage(chosen, reason));
    else
        tellFileWritten(this, chosen);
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
    dropJob();
}

std::optional<QString> TGetDataFrm::askServer(const QString &title)
{
    // The dialog starts from the DATABASE entry stored under KALMIRDBDATA in the ini file.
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
    // The path is turned into its stored form first, so the setting written below is the same text
    // that was opened.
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
    // The settings window is built first because the report reads the device card's cells from it.
    FrmSettings->ensureBuilt();
    const PdfOutcome outcome =
        writeJobReport(*DATATable, m_judge, ToDT->date(), FromDT->date(), m_jobId,
                       readReportText("REPORTTEXT.txt"), CellTexts(FrmSettings->DeviceIDCard),
                       renderJobCharts(Charts));
    // The outcome, written or not shown, is reported through the window's notice.
    tellDocumentOutcome(this, outcome);
}
