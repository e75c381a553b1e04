/*
 * Runs the colour database window. It has a working database with colour, job and customer tables,
 * and a second, read-only database whose colours can be dragged or copied into the library. The
 * constructor creates the databases, tables and list models but leaves the working database
 * closed. ensureBuilt later creates the tool bar, the three tab pages and the status bar.
 * OpenWorkingDatabase and connectWorking switch the working database, going back to the previous
 * location when the new one fails. Sheet, CxF and second-database imports all post into the colour
 * table, whose before-post hook sets each swatch from its L*a*b*. The job page reads and writes
 * tolerances for each job through the working database.
 */
#include "ui/ColorDB.h"

#include "core/Home.h"
#include "core/Language.h"
#include "core/LanguageTexts.h"
#include "core/SaveFile.h"
#include "data/ColourCopy.h"
#include "data/Database.h"
#include "data/JobTolerance.h"
#include "data/Schemas.h"
#include "data/TableModel.h"
#include "reports/ColourFiles.h"
#include "reports/ColourSheet.h"
#include "reports/CxfReader.h"
#include "service/JudgementTexts.h"
#include "ui/AcceptColorFrm.h"
#include "ui/DragDrop.h"
#include "ui/FDDDBGrid.h"
#include "ui/FieldEdits.h"
#include "ui/FileShown.h"
#include "ui/FormEvents.h"
#include "ui/Glyphs.h"
#include "ui/GridCells.h"
#include "ui/Messung.h"
#include "ui/Navigator.h"
#include "ui/Prompt.h"
#include "ui/ServerDatabase.h"
#include "ui/SwatchDelegate.h"
#include "ui/ValueInput.h"
#include "ui/WaitNotice.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::reports;
using namespace kzr::ui;

TFrmColorDB *FrmColorDB = nullptr;

namespace {

// WAITS entry: the summary of a CxF import cancelled before its last colour.
constexpr int ImportCancelledText = 16;
const QColor EditingColour(152, 203, 222); // 14601112 as a screen colour value
// Jobs hold colour names in fields COLOR1 to COLOR8, shown as two columns of four on the job
// panel.
constexpr int JobSlots = 8;

QString slotField(int slot)
{
    // For example, slot 3 gives the field name "COLOR3".
    return QStringLiteral("COLOR%1").arg(slot);
}

bool isEditing(const Table *table)
{
    // Both editing an existing row and inserting a new one count as editing, which the slot drops,
    // slot writes and edit panels depend on.
    return table->state() == Table::State::Edit || table->state() == Table::State::Insert;
}

// A grid that only shows its rows (editing goes through the panels).
TDDDBGrid *readOnlyGrid(QAbstractItemModel *model)
{
    auto *grid = new TDDDBGrid;
    grid->setModel(model);
    // No edit triggers, so double clicks and typing never open an editor in these grids.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// A narrow grid of colour names and swatches (Name and RGB).
TDDDBGrid *swatchList(QAbstractItemModel *model, QObject *owner)
{
    TDDDBGrid *grid = readOnlyGrid(model);
    // Column 1 is RGB, given the models' Name, RGB column order, so it is drawn as a swatch.
    grid->setItemDelegateForColumn(1, new SwatchDelegate(owner));
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->setColumnWidth(1, 60);
    return grid;
}

QString messages(int entry)
{
    // Entry numbers count from the start of the language file's MESSAGES section.
    return GetLanguageString(IndexOf("MESSAGES") + entry);
}

QString exchange(int entry)
{
    return GetLanguageString(IndexOf("EXCHANGE") + entry);
}

// The first type of each list decides the format of a name typed without an extension.
QString importFilter()
{
    return languageText(LanguageText::ExcelFilter) + ";;" + exchange(6) +
           ";;CGATS (*.cgats *.it8 *.txt)";
}
QString sheetExportFilter()
{
    return languageText(LanguageText::ExcelFilter) + ";;" + exchange(6);
}
QString colourExportFilter()
{
    // CGATS and CxF3 are offered only when exporting colours; jobs and customers get the sheet
    // formats alone.
    return sheetExportFilter() + ";;CGATS (*.cgats);;CxF3 (*.cxf)";
}

} // namespace

TFrmColorDB::TFrmColorDB(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle("KALMIR ZR connect");
    KALMIRDB = new Database("ZRCOLORDB", true, this);
    COLORLIBTAB = new Table(KALMIRDB, this);
    COLORLIBTAB->setTableName(TableName::ColorLib);
    JOBTAB = new Table(KALMIRDB, this);
    JOBTAB->setTableName(TableName::JobLib);
    JOBTAB->setIndexName(IndexName::JobId);
    CUSTOMERTAB = new Table(KALMIRDB, this);
    CUSTOMERTAB->setTableName(TableName::Customer);
    // All three working tables send their database errors to HandleMultiUserError, which decides
    // the message and always aborts.
    for (Table *table : {COLORLIBTAB, JOBTAB, CUSTOMERTAB})
        table->setErrorHandler(
            [this](Table &t, Table::Operation operation, int code, const QString &message) {
                return HandleMultiUserError(t, operation, code, message);
            });
    // However a colour is posted, its swatch follows its L*a*b*.
    COLORLIBTAB->setBeforePost(setRgbFromLab);
    // These two lists are shared: the main window shows them, and the job page uses them for
    // lookups and the swatch list.
    COLORLIBSRC = new TableModel(COLORLIBTAB, {"Name", "RGB"}, this);
    JOBTABSRC = new TableModel(JOBTAB, {"JOBID", "CUSTOMER"}, this);
    // The main window shows these before this window is first built.
    for (TableModel *model : {COLORLIBSRC, JOBTABSRC})
        model->setHeadings(FieldHeadings());

    // The second colour database is only ever read.
    KALMIRDBA = new Database("ZRDBA", false, this);
    // Even when open, the second database is read-only, so a drag or copy cannot change it.
    KALMIRDBA->setReadOnly(true);
    COLTABA = new Table(KALMIRDBA, this);
    COLTABA->setTableName(TableName::ColorLib);
    JTABA = new Table(KALMIRDBA, this);
    JTABA->setTableName(TableName::JobLib);
    CTABA = new Table(KALMIRDBA, this);
    CTABA->setTableName(TableName::Customer);

    // Nothing is opened before the main window's first activation.
    KALMIRDB->disconnect();
    // With no file name set, the status bar shows nothing and no location counts as in use.
    KALMIRDB->setFileName(QString());
    // Each activation runs FormActivate, which refreshes the captions and the status bar.
    OnActivation(this, [this] { FormActivate(); });
}

void TFrmColorDB::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

void TFrmColorDB::ensureBuilt()
{
    // All controls are created together, so a non-null StartMessbtn means the window is built.
    if (StartMessbtn)
        return;
    StartMessbtn = new QToolButton(this);
    connect(StartMessbtn, &QToolButton::clicked, this, &TFrmColorDB::StartMessbtnClick);
    DBImport = new QToolButton(this);
    connect(DBImport, &QToolButton::clicked, this, &TFrmColorDB::DBImportClick);
    DBImportServer = new QToolButton(this);
    connect(DBImportServer, &QToolButton::clicked, this, &TFrmColorDB::DBImportServerClick);
    ImportTablebtn = new QToolButton(this);
    connect(ImportTablebtn, &QToolButton::clicked, this, &TFrmColorDB::ImportTablebtnClick);
    ImportCxF = new QToolButton(this);
    connect(ImportCxF, &QToolButton::clicked, this, &TFrmColorDB::ImportCxFClick);
    Exportbtn = new QToolButton(this);
    connect(Exportbtn, &QToolButton::clicked, this, &TFrmColorDB::ExportbtnClick);
    Closebtn = new QToolButton(this);
    connect(Closebtn, &QToolButton::clicked, this, &QWidget::close);
    auto *top = new QHBoxLayout;
    for (QToolButton *b :
         {StartMessbtn, DBImport, DBImportServer, ImportTablebtn, ImportCxF, Exportbtn, Closebtn}) {
        // The 40-pixel button height matches the logo, which is scaled to 40 pixels high below.
        b->setMinimumSize(80, 40);
        top->addWidget(b);
    }
    // The imports carry pictures drawn like the main window's, so they differ at a glance.
    for (const auto &[button, glyph] :
         {std::pair{DBImport, Glyph::ImportDatabase},
          std::pair{DBImportServer, Glyph::ImportServer},
          std::pair{ImportTablebtn, Glyph::ImportSheet}, std::pair{ImportCxF, Glyph::ImportCxf}}) {
        button->setIcon(GlyphIcon(glyph));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
    top->addStretch(1);
    // The logo is added only if its file loads; otherwise the bar ends with the stretch.
    if (const QPixmap logo(HomeDir + "SORVILOGO.jpg", "JPG"); !logo.isNull()) {
        auto *picture = new QLabel(this);
        picture->setPixmap(logo.scaledToHeight(40, Qt::SmoothTransformation));
        top->addWidget(picture);
    }

    PageControl1 = new QTabWidget(this);
    ColorsTab = new QWidget;
    JobsTab = new QWidget;
    Customerstab = new QWidget;
    // Tab captions start empty and are set by SetLanguage.
    PageControl1->addTab(ColorsTab, QString());
    PageControl1->addTab(JobsTab, QString());
    PageControl1->addTab(Customerstab, QString());
    buildColoursPage();
    buildJobsPage();
    buildCustomersPage();

    auto *status = new QStatusBar(this);
    auto *panel0 = new QLabel;
    panel0->setFixedWidth(100);
    StatusPanel1 = new QLabel;
    status->addWidget(panel0);
    status->addWidget(StatusPanel1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(status);
    // Fits a 1366 x 768 screen with its task bar; the grids take what a larger window gives.
    resize(1180, 660);
    SetLanguage();
}

void TFrmColorDB::buildColoursPage()
{
    ColorDBNavigator = new NavigatorBar(COLORLIBTAB);
    CopyAllbtn = new QPushButton;
    connect(CopyAllbtn, &QPushButton::clicked, this, &TFrmColorDB::CopyAllbtnClick);
    CBDBName = new QLabel;
    CBDBName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CloseRefDB = new QPushButton;
    connect(CloseRefDB, &QPushButton::clicked, this, &TFrmColorDB::CloseRefDBClick);
    auto *bar = new QHBoxLayout;
    bar->addWidget(ColorDBNavigator);
    bar->addStretch(1);
    bar->addWidget(CopyAllbtn);
    bar->addWidget(CBDBName);
    bar->addWidget(CloseRefDB);

    // With no column names given, the model shows all of the table's fields; these are known only
    // once the table is open.
    m_colourModel = new TableModel(COLORLIBTAB, {}, this);
    ColorLibGrid = new TDDDBGrid;
    ColorLibGrid->setModel(m_colourModel);
    // The columns are the table's fields, known once it is open: the swatch goes where RGB is,
    // numbers get narrow columns and Descr takes the room that is left.
    auto *swatch = new SwatchDelegate(this);
    // Typed L*a*b*, tolerances and densities are numbers within their field's range.
    const auto numberField = [this](int column) {
        // A column with no table field behind it gives -1 and so never gets a number editor.
        const int field = m_colourModel->fieldIndex(column);
        return field < 0 ? std::nullopt
                         : kzr::data::valueFieldNamed(COLORLIBTAB->fieldDefs()[field].name);
    };
    auto *numbers = new NumberCellDelegate(
        [numberField](const QModelIndex &index) -> std::optional<NumberCellDelegate::NumberCell> {
            const auto field = numberField(index.column());
            if (!field)
                return std::nullopt;
            // The editor names the value by its field limit's name in messages.
            return NumberCellDelegate::NumberCell{
                *field, QLatin1String(kzr::data::fieldLimit(*field).name)};
        },
        this);
    QHeaderView *header = ColorLibGrid->horizontalHeader();
    header->setDefaultSectionSize(72);
    // The delegates and widths are applied again on each model reset, because the columns change
    // when a database is opened.
    const auto arrangeColumns = [this, swatch, numbers, numberField, header] {
        for (int c = 0; c < m_colourModel->columnCount(); ++c) {
            const int field = m_colourModel->fieldIndex(c);
            QAbstractItemDelegate *delegate = nullptr;
            // A column that is neither RGB nor a number gets a null delegate, which puts the
            // view's default editor back.
            if (field == COLORLIBTAB->fieldIndex("RGB"))
                delegate = swatch;
            else if (numberField(c))
                delegate = numbers;
            ColorLibGrid->setItemDelegateForColumn(c, delegate);
            header->setSectionResizeMode(c, field == COLORLIBTAB->fieldIndex("Descr")
                                                ? QHeaderView::Stretch
                                                : QHeaderView::Interactive);
            if (field == COLORLIBTAB->fieldIndex("Name"))
                ColorLibGrid->setColumnWidth(c, 160);
        }
    };
    connect(m_colourModel, &QAbstractItemModel::modelReset, this, arrangeColumns);
    arrangeColumns();
    new DragSource(ColorLibGrid, DragCode::ColourList);
    new DropTarget(
        ColorLibGrid->viewport(),
        [this](qint32 code, QPoint) {
            // Drops are accepted only from the second database's grid, and only when the dragged
            // colour's name is not already in the library.
            return code == DragCode::SecondDatabase && refColourIsNew();
        },
        [this](qint32, QPoint) {
            // Only the second database's current colour is copied; a failure is reported together
            // with the working database's reason.
            const CopyOutcome outcome = copyColours(*COLTABA, *COLORLIBTAB, {COLTABA->recNo()});
            if (!outcome.ok())
                prompt().error(this, windowTitle(),
                               messages(26) + "\n" +
                                   databaseFailure(*KALMIRDB, outcome.fault, outcome.error));
        });

    m_refModel = new TableModel(COLTABA, {"Name", "RGB"}, this);
    COLREFDBGrid = swatchList(m_refModel, this);
    // The second database's list is a drag source, so its colours can be dropped on the library
    // grid.
    new DragSource(COLREFDBGrid, DragCode::SecondDatabase);
    ColRefPanel = new QFrame;
    ColRefPanel->setFixedWidth(240);
    auto *refLayout = new QVBoxLayout(ColRefPanel);
    refLayout->setContentsMargins(0, 0, 0, 0);
    refLayout->addWidget(COLREFDBGrid);

    auto *grids = new QHBoxLayout;
    grids->addWidget(ColorLibGrid, 1);
    grids->addWidget(ColRefPanel);
    auto *page = new QVBoxLayout(ColorsTab);
    page->addLayout(bar);
    page->addLayout(grids, 1);
    // The reference panel and its buttons stay hidden until OpenRefDB succeeds.
    showRefPanel(false);
}

void TFrmColorDB::buildJobsPage()
{
    DBJobsNavigator = new NavigatorBar(JOBTAB);
    DBGrid1 = readOnlyGrid(JOBTABSRC);
    auto *left = new QVBoxLayout;
    left->addWidget(DBJobsNavigator);
    left->addWidget(DBGrid1, 1);

    EditJobPanel = new QFrame;
    EditJobPanel->setFrameShape(QFrame::StyledPanel);
    auto *form = new QGridLayout(EditJobPanel);
    JOBIDLabel = new QLabel;
    DBJobIDEdit = new FieldEdit(JOBTAB, "JOBID");
    CustomerLabel = new QLabel;
    m_customerNames = new TableModel(CUSTOMERTAB, {"COMPANY"}, this);
    // The customer box offers the COMPANY names from column 0 of the customer list.
    DBCustomerLookup = new FieldLookup(JOBTAB, "CUSTOMER", m_customerNames, 0);
    form->addWidget(JOBIDLabel, 0, 0);
    form->addWidget(DBJobIDEdit, 0, 1, 1, 4);
    form->addWidget(CustomerLabel, 1, 0);
    form->addWidget(DBCustomerLookup, 1, 1, 1, 4);
    for (int slot = 1; slot <= JobSlots; ++slot) {
        auto *label = new QLabel;
        // Each slot box offers the names in the library list and writes its choice into the job's
        // COLOR field.
        auto *box = new FieldLookup(JOBTAB, slotField(slot), COLORLIBSRC, 0);
        // Drops land on the box, not on the text field inside it.
        box->lineEdit()->setAcceptDrops(false);
        new DropTarget(
            box,
            [this](qint32 code, QPoint) {
                // A drop is taken only from a colour list, only while the job is being edited or
                // inserted, and only when the library has a current row.
                return code == DragCode::ColourList && isEditing(JOBTAB) &&
                       COLORLIBTAB->recNo() >= 0;
            },
            [this, slot](qint32, QPoint) {
                // The slot receives the name of the library's current row, which a drag from
                // either colour grid makes current.
                setJobColour(slot, COLORLIBTAB->field("Name").asString());
            });
        auto *del = new QPushButton(QString::fromUtf8("\u2716"));
        del->setFixedWidth(32);
        connect(del, &QPushButton::clicked, this, [this, slot] { DelColClick(slot); });
        // Slots 1 to 4 take rows 2 to 5 of columns 0 to 2, and slots 5 to 8 the same rows of
        // columns 3 to 5. For slot 6, row = 2 + 5 % 4 = 3 and column = 5 / 4 * 3 = 3.
        const int row = 2 + (slot - 1) % 4;
        const int column = (slot - 1) / 4 * 3;
        form->addWidget(label, row, column);
        form->addWidget(box, row, column + 1);
        form->addWidget(del, row, column + 2);
        // These lists are indexed by slot minus one, as SetLanguage expects.
        ColorLabel << label;
        DBColor << box;
        DelCol << del;
    }
    ClearTabbtn = new QPushButton;
    connect(ClearTabbtn, &QPushButton::clicked, this, &TFrmColorDB::ClearTabbtnClick);
    form->addWidget(ClearTabbtn, 6, 1);
    form->setRowStretch(7, 1);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(4, 1);
    // The job fields can be typed in only while the job table is editing, and the panel is tinted
    // while they can.
    followEditState(EditJobPanel, JOBTAB);

    SelColGrid = swatchList(COLORLIBSRC, this);
    SelColGrid->setFixedWidth(240);
    // The narrow list on the right is a colour-list drag source too, so its names can be dropped
    // on the slot boxes.
    new DragSource(SelColGrid, DragCode::ColourList);

    JobTolerancePanel = new QFrame;
    JobTolerancePanel->setFrameShape(QFrame::StyledPanel);
    auto *tolerances = new QFormLayout(JobTolerancePanel);
    JobMetricLabel = new QLabel;
    JobMetric = new QComboBox;
    // showJobTolerance and SetLanguage use int(metric) as the combo index, so AllMetrics must list
    // the metrics in their enum order starting at 0.
    for (kzr::service::DeltaEMetric metric : kzr::service::AllMetrics)
        JobMetric->addItem(QString(), kzr::service::metricCode(metric));
    // activated fires only on a user's choice, so setting the index in showJobTolerance does not
    // write anything back.
    connect(JobMetric, &QComboBox::activated, this, &TFrmColorDB::JobToleranceChange);
    JobDETolLabel = new QLabel;
    JobDTolLabel = new QLabel;
    JobDETol = new QLineEdit;
    JobDTol = new QLineEdit;
    for (const auto &entry : {std::pair{JobDETol, kzr::data::ValueField::dE},
                              std::pair{JobDTol, kzr::data::ValueField::DTol}}) {
        QLineEdit *edit = entry.first;
        edit->setToolTip(rangeText(entry.second));
        edit->setMaximumWidth(70);
        // editingFinished also fires when focus leaves the field; the modified flag, which setText
        // clears, keeps an untouched field from causing a write.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            if (edit->isModified())
                JobToleranceChange();
        });
    }
    tolerances->addRow(JobMetricLabel, JobMetric);
    tolerances->addRow(JobDETolLabel, JobDETol);
    tolerances->addRow(JobDTolLabel, JobDTol);
    // The panel is refilled whenever the job row changes or the table reloads.
    connect(JOBTAB, &Table::currentChanged, this, &TFrmColorDB::showJobTolerance);
    connect(JOBTAB, &Table::reloaded, this, &TFrmColorDB::showJobTolerance);
    showJobTolerance();

    auto *editing = new QVBoxLayout;
    editing->addWidget(EditJobPanel, 1);
    editing->addWidget(JobTolerancePanel);
    auto *page = new QHBoxLayout(JobsTab);
    page->addLayout(left, 1);
    page->addLayout(editing, 2);
    page->addWidget(SelColGrid);
}

QString TFrmColorDB::currentJobId() const
{
    // No current row, or one past the end, gives an empty id, meaning no job.
    const int row = JOBTAB->recNo();
    return row >= 0 && row < JOBTAB->recordCount() ? JOBTAB->text(row, JOBTAB->fieldIndex("JOBID"))
                                                   : QString();
}

kzr::data::JobTolerance TFrmColorDB::CurrentJobTolerance() const
{
    return kzr::data::readJobTolerance(*KALMIRDB, currentJobId());
}

void TFrmColorDB::showJobTolerance()
{
    if (!JobTolerancePanel)
        return;
    const QString jobId = currentJobId();
    // Without a job the tolerance controls are disabled, although they still show whatever was
    // read.
    JobTolerancePanel->setEnabled(!jobId.isEmpty());
    const kzr::data::JobTolerance stored = CurrentJobTolerance();
    // A stored code that names no metric shows the default metric.
    const auto metric =
        kzr::service::metricOfCode(stored.metric).value_or(kzr::service::DefaultMetric);
    JobMetric->setCurrentIndex(int(metric));
    // An empty field means the job has no dE override of its own.
    JobDETol->setText(stored.dE ? fieldValueText(kzr::data::ValueField::dE, *stored.dE)
                                : QString());
    JobDTol->setText(stored.dTol ? fieldValueText(kzr::data::ValueField::DTol, *stored.dTol)
                                 : QString());
}

void TFrmColorDB::JobToleranceChange()
{
    ensureBuilt();
    const QString jobId = currentJobId();
    // Without a job there is nowhere to store the values, so nothing happens.
    if (jobId.isEmpty())
        return;
    using kzr::data::ValueField;
    // The metric code comes from the combo's item data; both overrides start unset.
    kzr::data::JobTolerance tolerance{JobMetric->currentData().toString(), {}, {}};
    const struct
    {
        QLineEdit *edit;
        QLabel *label;
        ValueField field;
        std::optional<double> *value;
    } overrides[] = {{JobDETol, JobDETolLabel, ValueField::dE, &tolerance.dE},
                     {JobDTol, JobDTolLabel, ValueField::DTol, &tolerance.dTol}};
    for (const auto &o : overrides) {
        const QString text = o.edit->text();
        // An empty field leaves its override unset instead of storing zero.
        if (text.trimmed().isEmpty())
            continue;
        const kzr::data::ValueCheck check = kzr::data::checkValue(o.field, text);
        // On the first invalid value nothing is written: the error names the field and the
        // controls are refilled from the stored tolerance.
        if (!check.ok()) {
            prompt().error(
                this, windowTitle(),
                valueProblemText(kzr::data::fieldLimit(o.field).name, {o.field, text, check}));
            showJobTolerance();
            return;
        }
        *o.value = check.value;
    }
    QString error;
    // The write stores the metric and both overrides together. A failure is reported with the job
    // id and its reason.
    if (!kzr::data::writeJobTolerance(*KALMIRDB, jobId, tolerance, &error))
        prompt().error(
            this, windowTitle(),
            withReason(
                kzr::service::toleranceText(kzr::service::ToleranceText::NotStored).arg(jobId),
                error));
    // The controls are refilled from storage after any write attempt, so they show what was
    // actually kept.
    showJobTolerance();
}

void TFrmColorDB::buildCustomersPage()
{
    DBNavigator2 = new NavigatorBar(CUSTOMERTAB);
    // The customer grid uses the same company list as the job page's customer box.
    DBCustomersGrid = readOnlyGrid(m_customerNames);
    auto *left = new QVBoxLayout;
    left->addWidget(DBNavigator2);
    left->addWidget(DBCustomersGrid, 1);

    EditCustomerPanel = new QFrame;
    EditCustomerPanel->setFrameShape(QFrame::StyledPanel);
    auto *form = new QFormLayout(EditCustomerPanel);
    CompanyName = new QLabel;
    AddressLabel = new QLabel;
    CityLabel = new QLabel;
    InfoLabel = new QLabel;
    DBCompanyEdit = new FieldEdit(CUSTOMERTAB, "COMPANY");
    DBAddressEdit = new FieldEdit(CUSTOMERTAB, "Address");
    DBCityEdit = new FieldEdit(CUSTOMERTAB, "City");
    DBCustomerInfo = new FieldMemo(CUSTOMERTAB, "Info");
    form->addRow(CompanyName, DBCompanyEdit);
    form->addRow(AddressLabel, DBAddressEdit);
    form->addRow(CityLabel, DBCityEdit);
    form->addRow(InfoLabel, DBCustomerInfo);
    followEditState(EditCustomerPanel, CUSTOMERTAB);

    auto *page = new QHBoxLayout(Customerstab);
    page->addLayout(left, 1);
    page->addWidget(EditCustomerPanel, 2);
}

void TFrmColorDB::followEditState(QFrame *panel, Table *table)
{
    // Without auto fill the palette's window colour would not be painted behind the panel.
    panel->setAutoFillBackground(true);
    const auto follow = [panel, table] {
        const bool editing = isEditing(table);
        panel->setEnabled(editing);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, editing ? EditingColour : QColor(Qt::white));
        panel->setPalette(palette);
    };
    // The panel follows every state change of its table; the call below sets its look for the
    // current state.
    connect(table, &Table::stateChanged, panel, follow);
    follow();
}

TFrmColorDB::~TFrmColorDB()
{
    // Both databases are closed before the window and its tables are destroyed.
    KALMIRDBA->disconnect();
    KALMIRDB->disconnect();
}

bool TFrmColorDB::OpenWorkingDatabase(const QString &location, QString *error)
{
    // With a database in use, the new one is checked on a connection of its own before the
    // one in use is closed: a refused one leaves it open. With none (the start), it is checked
    // on the connection it is opened with, which spares a second opening.
    const bool inUse = KALMIRDB->isConnected();
    if (inUse) {
        *error = databaseRefusal(location, DatabaseKind::Colour);
        if (!error->isEmpty())
            return false;
    }
    // The previous location is remembered only when a database is in use, since only then is there
    // one to go back to.
    const QString previous = inUse ? KALMIRDB->location() : QString();
    // The schema is checked here only at the start, because with a database in use databaseRefusal
    // has already checked it.
    if (connectWorking(location, !inUse, error))
        return true;
    QString again;
    // When there was no previous database, or reopening it fails too, the file name is cleared so
    // no location looks open.
    if (previous.isEmpty() || !connectWorking(previous, false, &again))
        KALMIRDB->setFileName(QString());
    return false;
}

bool TFrmColorDB::connectWorking(const QString &location, bool checkSchema, QString *error)
{
    // Closing first makes the new location take effect on a closed connection.
    KALMIRDB->disconnect();
    KALMIRDB->setLocation(location);
    if (!KALMIRDB->connect()) {
        *error = openFailure(*KALMIRDB);
        KALMIRDB->disconnect();
        return false;
    }
    // Any schema refusal closes the connection again, so the tables never open on a database of
    // the wrong kind.
    if (checkSchema) {
        *error = schemaRefusal(*KALMIRDB, DatabaseKind::Colour);
        if (!error->isEmpty()) {
            KALMIRDB->disconnect();
            return false;
        }
    }
    // The tables open in order and the first failure stops the rest from opening.
    if (COLORLIBTAB->open() && JOBTAB->open() && CUSTOMERTAB->open())
        return true;
    *error = !KALMIRDB->isConnected()   ? openFailure(*KALMIRDB)
             : !COLORLIBTAB->isActive() ? COLORLIBTAB->lastError()
             : !JOBTAB->isActive()      ? JOBTAB->lastError()
                                        : CUSTOMERTAB->lastError();
    // Closing on any failure leaves no half-open database behind.
    KALMIRDB->disconnect();
    return false;
}

void TFrmColorDB::ShowPage(int page)
{
    ensureBuilt();
    // Page 0 holds the colours, 1 the jobs and 2 the customers.
    PageControl1->setCurrentIndex(page);
    show();
    raise();
    activateWindow();
}

void TFrmColorDB::SetLanguage()
{
    ensureBuilt();
    // Entry numbers count from the start of the MAINPANEL section.
    const int p = IndexOf("MAINPANEL");
    Closebtn->setText(GetLanguageString(p + 3));
    StartMessbtn->setText(GetLanguageString(p + 9));
    PageControl1->setTabText(0, GetLanguageString(p + 11));
    PageControl1->setTabText(1, GetLanguageString(p + 12));
    JOBIDLabel->setText(GetLanguageString(p + 15));
    CustomerLabel->setText(GetLanguageString(p + 16));
    PageControl1->setTabText(2, GetLanguageString(p + 16));
    // For example, slot 3 shows the colour caption followed by " 3".
    for (int slot = 1; slot <= JobSlots; ++slot)
        ColorLabel[slot - 1]->setText(GetLanguageString(p + 17) + QString(" %1").arg(slot));
    CompanyName->setText(GetLanguageString(p + 18));
    AddressLabel->setText(GetLanguageString(p + 19));
    CityLabel->setText(GetLanguageString(p + 20));
    InfoLabel->setText(GetLanguageString(p + 21));
    // The four imports told apart by caption and tool tip.
    const int b = IndexOf("BUTTONS");
    DBImport->setText(GetLanguageString(b + 1));
    DBImport->setToolTip(GetLanguageString(b + 4));
    DBImportServer->setText(messages(79));
    DBImportServer->setToolTip(GetLanguageString(b + 5));
    ImportTablebtn->setText(GetLanguageString(b + 2));
    ImportTablebtn->setToolTip(exchange(4));
    ImportCxF->setText(GetLanguageString(b + 3));
    ImportCxF->setToolTip(exchange(5));
    Exportbtn->setText(GetLanguageString(p + 25));
    ClearTabbtn->setText(GetLanguageString(p + 13));
    using kzr::service::ToleranceText;
    JobMetricLabel->setText(kzr::service::toleranceText(ToleranceText::Formula));
    JobDETolLabel->setText(kzr::service::toleranceText(ToleranceText::DETolerance));
    JobDTolLabel->setText(kzr::service::toleranceText(ToleranceText::DTolerance));
    for (kzr::service::DeltaEMetric metric : kzr::service::AllMetrics)
        JobMetric->setItemText(int(metric), kzr::service::metricName(metric));
    CopyAllbtn->setText(messages(27));
    CloseRefDB->setText(messages(28));
    // An open second database is named there instead.
    if (!KALMIRDBA->isConnected())
        CBDBName->setText(languageText(LanguageText::CopyFromDatabase));
    // All four lists get the current language's field headings.
    for (TableModel *model : {COLORLIBSRC, JOBTABSRC, m_colourModel, m_refModel})
        model->setHeadings(FieldHeadings());
}

void TFrmColorDB::FormActivate()
{
    ensureBuilt();
    SetLanguage();
    // The status bar names the working database file, or shows nothing when none is open.
    StatusPanel1->setText(KALMIRDB->fileName());
}

Table::ErrorAction TFrmColorDB::HandleMultiUserError(Table &table, Table::Operation operation,
                                                     int code, const QString &message)
{
    // Each engine error code maps to a DBERROR entry, and says whether the table must be refreshed
    // because another user deleted or changed the row.
    const struct
    {
        int code;
        int entry; // of DBERROR
        bool refresh;
    } answers[] = {
        {EngineError::TableLocked, 2, false},      {EngineError::RowLocked, 1, false},
        {EngineError::ConstraintFailed, 4, false}, {EngineError::DeletedBeforeDelete, 4, true},
        {EngineError::DeletedByOther, 4, true},    {EngineError::ChangedBeforeDelete, 3, true},
        {EngineError::ChangedByOther, 3, true}};
    // The first matching code is answered with its message; a refresh follows only for rows
    // deleted or changed by another user.
    for (const auto &answer : answers) {
        if (answer.code != code)
            continue;
        prompt().information(this, windowTitle(),
                             GetLanguageString(IndexOf("DBERROR") + answer.entry));
        if (answer.refresh)
            table.refresh(); // drops the failed change and shows the other user's rows
        return Table::ErrorAction::Abort;
    }
    // Other codes get a sentence chosen by the operation: Edit gives not changed, Post gives not
    // saved and any other gives not deleted, followed by the database's reason.
    const int sentence = operation == Table::Operation::Edit   ? DbOpen::RecordNotChanged
                         : operation == Table::Operation::Post ? DbOpen::RecordNotSaved
                                                               : DbOpen::RecordNotDeleted;
    prompt().error(
        this, windowTitle(),
        withReason(dbOpenText(sentence),
                   databaseFailure(*table.database(), table.database()->fault(), message)));
    return Table::ErrorAction::Abort;
}

void TFrmColorDB::StartMessbtnClick()
{
    ensureBuilt();
    // The colours page comes to the front so the user sees the library while measuring.
    PageControl1->setCurrentWidget(ColorsTab);
    FrmMess->ClearTables();
    FrmMess->show();
}

void TFrmColorDB::DBImportClick()
{
    // The second database is closed before the choice, so a cancelled dialog leaves none open.
    KALMIRDBA->disconnect();
    const QString chosen =
        prompt().openFile(this, {.caption = GetLanguageString(IndexOf("MAINMENU") + 8),
                                 .path = HomeDir + "DATABASE/",
                                 .filter = DatabaseFilter});
    // An empty choice hides the panel, because its grid would otherwise stand over a closed
    // database.
    if (chosen.isEmpty())
        showRefPanel(false); // no grid over a closed database
    else
        OpenRefDB(chosen);
}

void TFrmColorDB::DBImportServerClick()
{
    KALMIRDBA->disconnect();
    const auto chosen = askServerDatabase(this, DBImportServer->text(), KALMIRDBA->location());
    // A chosen server database opens like a file one; cancelling hides the panel.
    if (chosen)
        OpenRefDB(*chosen);
    else
        showRefPanel(false);
}

void TFrmColorDB::ImportCxFClick()
{
    const QString path =
        prompt().openFile(this, {.caption = languageText(LanguageText::CxfImportCaption),
                                 .path = HomeDir,
                                 .filter = languageText(LanguageText::CxfXmlFilter) + ";;" +
                                           languageText(LanguageText::CxfFilter)});
    if (path.isEmpty())
        return;
    const QString file = QFileInfo(path).fileName();
    // A file that cannot be read or parsed is reported by its file name, and nothing is imported.
    const CxfReadResult read = readCxfFile(path);
    if (!read.ok()) {
        prompt().error(this, windowTitle(), cxfFailure(read, file));
        return;
    }
    const CxfContent &cxf = read.content;
    // A file of L*a*b* values (as the export writes the library) goes in like a sheet.
    if (cxf.colours.isEmpty() && !cxf.labColours.isEmpty()) {
        importColours(labColourSheet(cxf.labColours));
        return;
    }
    // A file with neither spectral nor L*a*b* colours is reported and nothing is shown.
    if (cxf.colours.isEmpty()) {
        prompt().information(this, windowTitle(), messages(38).arg(file));
        return;
    }
    // When the file holds more spectra than usable colours, the user is told both counts before
    // the colours are shown.
    if (cxf.spectra > cxf.colours.size())
        prompt().information(this, windowTitle(),
                             messages(39).arg(file).arg(cxf.spectra).arg(cxf.colours.size()));
    // Colours saved before a cancel stay; the ones not shown count as skipped.
    int saved = 0;
    bool cancelled = false;
    for (const TCxFColor &colour : cxf.colours) {
        // A colour refused by SetData is reported and passed over without showing the window.
        if (const QString refusal = FrmAcceptColor->SetData(colour, cxf.startWL, cxf.increment);
            !refusal.isEmpty()) {
            prompt().information(this, windowTitle(), refusal);
            continue;
        }
        const TFrmAcceptColor::Outcome outcome = FrmAcceptColor->execModal();
        saved += outcome == TFrmAcceptColor::Outcome::Saved ? 1 : 0;
        // Each outcome replaces the flag, so it is true only when the last colour shown cancelled
        // the import.
        cancelled = outcome == TFrmAcceptColor::Outcome::CancelImport;
        if (cancelled)
            break;
    }
    // The summary gives saved, total spectra and spectra minus saved; for example 10 spectra with
    // 3 saved report 7 not saved, counting those skipped, refused or never shown.
    prompt().information(this, windowTitle(),
                         (cancelled ? waitText(ImportCancelledText) : messages(40))
                             .arg(saved)
                             .arg(cxf.spectra)
                             .arg(cxf.spectra - saved));
}

bool TFrmColorDB::OpenRefDB(const QString &location)
{
    ensureBuilt();
    // Any earlier second database is closed first, so a failure leaves none open.
    KALMIRDBA->disconnect();
    // The location is checked before connecting, and each later step runs only while no error has
    // been found.
    QString error = databaseRefusal(location, DatabaseKind::Colour);
    if (error.isEmpty()) {
        KALMIRDBA->setLocation(location);
        if (!KALMIRDBA->connect())
            error = openFailure(*KALMIRDBA);
        // The tables open in order, and only the first error is kept.
        for (Table *table : {COLTABA, JTABA, CTABA})
            if (error.isEmpty() && !table->open())
                error = table->lastError();
    }
    if (!error.isEmpty()) {
        KALMIRDBA->disconnect();
        showRefPanel(false);
        // The error names the database as it is shown to the user, with the reason.
        prompt().error(this, windowTitle(),
                       withReason(messages(24).arg(shownDatabaseName(location)), error));
        return false;
    }
    // The trailing spaces keep the name apart from the close button beside it.
    CBDBName->setText(shownDatabaseName(location) + "  ");
    showRefPanel(true);
    return true;
}

void TFrmColorDB::showRefPanel(bool visible)
{
    // The reference grid, its close and copy buttons and the name label are always shown or hidden
    // together.
    for (QWidget *w :
         std::initializer_list<QWidget *>{ColRefPanel, CloseRefDB, CopyAllbtn, CBDBName})
        w->setVisible(visible);
}

void TFrmColorDB::CloseRefDBClick()
{
    showRefPanel(false);
    KALMIRDBA->disconnect();
}

bool TFrmColorDB::refColourIsNew() const
{
    // The current colour counts as new only if both tables are open, the second database has a
    // current row and its name is not already in the library.
    return COLTABA->isActive() && COLTABA->recNo() >= 0 && COLORLIBTAB->isActive() &&
           COLORLIBTAB->find("Name", COLTABA->field("Name").value()) < 0;
}

void TFrmColorDB::CopyAllbtnClick()
{
    // The copy reports how many colours were copied and how many were skipped; a failure gives the
    // working database's reason.
    const CopyOutcome outcome = copyAllColours(*COLTABA, *COLORLIBTAB);
    if (outcome.ok())
        prompt().information(this, windowTitle(),
                             messages(25).arg(outcome.copied).arg(outcome.skipped));
    else
        prompt().error(this, windowTitle(),
                       messages(26) + "\n" +
                           databaseFailure(*KALMIRDB, outcome.fault, outcome.error));
}

void TFrmColorDB::setJobColour(int slot, const QString &name)
{
    // Outside editing the write is ignored, so the delete buttons and CLEAR do nothing unless the
    // job is being edited.
    if (isEditing(JOBTAB))
        JOBTAB->field(slotField(slot)).setString(name);
}

void TFrmColorDB::DelColClick(int slot)
{
    setJobColour(slot, QString());
}

void TFrmColorDB::ClearTabbtnClick()
{
    for (int slot = 1; slot <= JobSlots; ++slot)
        setJobColour(slot, QString());
}

void TFrmColorDB::ImportTablebtnClick()
{
    ensureBuilt();
    // The colours page comes to the front so the imported rows can be seen.
    PageControl1->setCurrentWidget(ColorsTab);
    const QString chosen = prompt().openFile(
        this, {.caption = ImportTablebtn->text(), .path = HomeDir, .filter = importFilter()});
    if (chosen.isEmpty())
        return;
    // The sheet is used only after a successful read; a failure is reported with the chosen path.
    const ColourFile read = readColourFile(chosen);
    if (!read.ok()) {
        prompt().error(this, windowTitle(), colourFileFailure(read, chosen));
        return;
    }
    importColours(*read.sheet);
}

void TFrmColorDB::importColours(const CellGrid &sheet)
{
    // The sheet's rows go into the library. A write failure is reported with the database's
    // reason, otherwise a summary of the import is shown.
    const SheetImport imported = importColourSheet(sheet, *COLORLIBTAB);
    const CopyOutcome &outcome = imported.written;
    if (!outcome.ok()) {
        prompt().error(this, windowTitle(),
                       messages(36) + "\n" +
                           databaseFailure(*KALMIRDB, outcome.fault, outcome.error));
        return;
    }
    prompt().information(this, windowTitle(), sheetImportSummary(imported));
}

void TFrmColorDB::ExportbtnClick()
{
    ensureBuilt();
    const struct
    {
        Table *table;
        const char *sheet;
    } pages[] = {{COLORLIBTAB, "Colors"}, {JOBTAB, "Jobs"}, {CUSTOMERTAB, "Customers"}};
    // The current tab picks the table to export; the index is clamped to 0 to 2, so no current tab
    // (-1) falls back to the colours.
    const auto &page = pages[qBound(0, PageControl1->currentIndex(), 2)];
    const QString chosen = prompt().saveFile(
        this, {.caption = Exportbtn->text(),
               .path = HomeDir,
               .filter = page.table == COLORLIBTAB ? colourExportFilter() : sheetExportFilter(),
               .defaultSuffix = "xls"});
    if (chosen.isEmpty())
        return;
    // An edit left in the grid goes into the file too; a refused post was told by the table's
    // error handler, a closed table (no database) is told here.
    QString reason;
    // Posting first puts a pending edit into the table before it is written out.
    if (!page.table->post())
        reason = page.table->isActive() ? QString() : page.table->lastError();
    else
        reason = writeColourTable(chosen, *page.table, page.sheet);
    if (!reason.isEmpty())
        prompt().error(this, windowTitle(), saveFailedMessage(chosen, reason));
    else
        tellFileWritten(this, chosen);
}
