/*
 * A matching window that sets reference colours (name, RGB, L*a*b*) against readings from the
 * instrument, row by row, and shows the instrument's calibration table on the Device page and the
 * colour library on the Colors page. Calibration lines go to SetCAlTAble and reading lines go to
 * SetADCValue, which fills the current row. m_state holds the table and rows that the service
 * calls read and change when they compute dE and run the match search. MATCH runs that search
 * under WaitLoop::hold with the controls disabled; lines that arrive meanwhile are queued and
 * applied afterwards. Controls are created on first use by ensureBuilt, which most entry points
 * call first.
 */
#include "ui/MatchZR.h"

#include "core/Home.h"
#include "core/Language.h"
#include "core/LanguageTexts.h"
#include "core/NumberText.h"
#include "core/SaveFile.h"
#include "core/mymath.h"
#include "data/ColourLibrary.h"
#include "data/ReferenceSets.h"
#include "data/Table.h"
#include "data/TableModel.h"
#include "device/Lines.h"
#include "device/Protocol.h"
#include "device/WaitLoop.h"
#include "reports/CreatePDF.h"
#include "reports/ReadingsFile.h"
#include "service/MatchDisplay.h"
#include "ui/ColorDB.h"
#include "ui/ColourGrids.h"
#include "ui/ColourShape.h"
#include "ui/DragDrop.h"
#include "ui/FDDDBGrid.h"
#include "ui/FileShown.h"
#include "ui/FormEvents.h"
#include "ui/Glyphs.h"
#include "ui/GridCells.h"
#include "ui/Prompt.h"
#include "ui/ReportLogo.h"
#include "ui/SaveRefDlg.h"
#include "ui/ServiceTexts.h"
#include "ui/Settings.h"
#include "ui/SwatchDelegate.h"
#include "ui/ValueInput.h"
#include "ui/WaitNotice.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::device;
using namespace kzr::service;
using namespace kzr::ui;

// Starts null.
TMatchFrm *MatchFrm = nullptr;

namespace {

// The titles of MessGrid's row 0: name, reference RGB and L*a*b*, dE, then measured RGB and
// L*a*b*. Their count of ten is also the grid's column count.
QStringList gridTitles()
{
    return {languageText(kzr::core::LanguageText::NameHeading),
            "RGB",
            "L-Ref",
            "a-Ref",
            "b-Ref",
            "dE",
            "RGB",
            "L",
            "a",
            "b"};
}
// The titles of CALTable's row 0. The blank first entry heads the column that holds
// ComponentTitles in rows 1 to 4.
const QStringList TableTitles = {"", "W", "R", "O", "G", "C", "B", "x", "y", "z"};
const QStringList ComponentTitles = {"K", "X", "Y", "Z"};
// One title row plus MaxMatchRows data rows. Grid row r shows match row r - 1.
constexpr int GridRows = MaxMatchRows + 1;
// LRefColumn to LRefColumn + 2 hold the reference's L, a and b. dE is in column 5, the measured
// RGB in column 6 and the measured L, a and b in columns 7 to 9.
enum GridColumn { NameColumn, RefRgbColumn, LRefColumn, DeColumn = 5, RgbColumn, LColumn };
constexpr int DesignRowHeight = 16;
constexpr int DesignButton = 75;
constexpr int DesignShape = 70;
// The progress bar's top. MatchColor maps runs out of 1000 onto this range.
constexpr int ProgressMaximum = 24;
const char *const CertificateTextFile = "DENSCALTEXT.txt";
// MESSAGES entries.
constexpr int NoWhiteReadingText = 54;
constexpr int TableIncompleteText = 55;
constexpr int WordDoesNotFitText = 56;
constexpr int UnconfirmedText = 57;
constexpr int IncompleteRowText = 58;
constexpr int SetNotSavedText = 59;
constexpr int SetNotReadText = 60;
// WAITS entries: INIT and CONFIG waiting for step "%1" of "%2", and cancelled after "%1" of "%2".
constexpr int InitWaitingText = 7;
constexpr int ConfigWaitingText = 8;
constexpr int InitCancelledText = 13;
constexpr int ConfigCancelledText = 14;
// WINDOWSDAY entries: CONFIG's last step, the instrument storing all "%1" values (waited for up
// to "%2" seconds), and cancelled there with the store confirmed or not.
constexpr int ConfigStoringText = 3;
constexpr int ConfigCancelledStoredText = 4;
constexpr int ConfigCancelledUnstoredText = 5;

// Square buttons. SetLanguage may make them wider, but never narrower than DesignButton.
QPushButton *topButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setFixedSize(DesignButton, DesignButton);
    return b;
}

QLabel *largeLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    // 1.6 times the default point size, in bold.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A string grid whose row 0 holds the titles as fixed cells.
void setTitleRow(QTableWidget *grid, const QStringList &titles)
{
    // The titles are made read-only and grey. SetCell reuses these items later, so they keep those
    // flags.
    for (int c = 0; c < titles.size(); ++c) {
        SetCell(grid, 0, c, titles[c]);
        QTableWidgetItem *title = grid->item(0, c);
        title->setFlags(title->flags() & ~Qt::ItemIsEditable);
        title->setBackground(QColor(Qt::lightGray));
    }
}

QString avgDeText(double avg)
{
    return languageText(LanguageText::AverageDe).arg(deText(avg));
}

// A grey whose level greyLevel derives from the average dE. It fills the swatch during and after
// the search.
QColor grey(double avgDe)
{
    const int g = greyLevel(avgDe);
    return QColor(g, g, g);
}

} // namespace

TMatchFrm::TMatchFrm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle("KALMIR ZR Connect");
    // -1 marks a row that has no RGB colour to show.
    RGBVAlues.fill(-1);
    // Every activation reapplies the language and re-reads the names of the reference sets, so
    // sets saved since the last activation appear in the list.
    OnActivation(this, [this] {
        SetLanguage();
        UpdateRefList();
    });
}

void TMatchFrm::setVisible(bool visible)
{
    // Building comes before showing so the layout exists on first display.
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

void TMatchFrm::ensureBuilt()
{
    // MessGrid doubles as the built flag, because every control is created in the same call below.
    if (MessGrid)
        return;
    MessGrid = new QTableWidget(GridRows, int(gridTitles().size()), this);
    MessGrid->horizontalHeader()->hide();
    MessGrid->verticalHeader()->hide();
    // Rows are at least the design height or the font height plus 4. A font 15 pixels high gives
    // rows of 19.
    const int rowHeight = std::max(DesignRowHeight, fontMetrics().height() + 4);
    MessGrid->verticalHeader()->setMinimumSectionSize(rowHeight);
    MessGrid->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The columns share the grid's width, so none is scrolled away beside the row scroll bar.
    MessGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    MessGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    auto *swatches = new SwatchDelegate(MessGrid);
    MessGrid->setItemDelegateForColumn(RefRgbColumn, swatches);
    MessGrid->setItemDelegateForColumn(RgbColumn, swatches);
    // A reference typed into the grid is an L*a*b* colour.
    auto *references = new NumberCellDelegate(
        [](const QModelIndex &index) -> std::optional<NumberCellDelegate::NumberCell> {
            using kzr::data::ValueField;
            // Only data rows in the three reference columns become number cells, with L, a or b
            // chosen by column. The column's row-0 title is their label; every other cell gets
            // nullopt.
            const int at = index.column() - LRefColumn;
            if (index.row() < 1 || at < 0 || at > 2)
                return std::nullopt;
            return NumberCellDelegate::NumberCell{
                std::array{ValueField::L, ValueField::a, ValueField::b}[std::size_t(at)],
                index.siblingAtRow(0).data().toString()};
        },
        MessGrid);
    for (int column = LRefColumn; column < DeColumn; ++column)
        MessGrid->setItemDelegateForColumn(column, references);
    // A drop is accepted only for a colour-list drag and only while no search is running.
    // MessGridDragDrop then places the library's current colour.
    new DropTarget(
        MessGrid->viewport(),
        [this](qint32 code, QPoint) { return code == DragCode::ColourList && !m_running; },
        [this](qint32, QPoint at) { MessGridDragDrop(at); });

    auto *bar = new QHBoxLayout;
    buildTopBar(bar);
    auto *middle = new QHBoxLayout;
    middle->addWidget(MessGrid, 1);
    middle->addWidget(buildRightPanel());
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    // The grid and the pages share the height 3 to 2.
    layout->addLayout(middle, 3);
    layout->addWidget(buildPages(), 2);
    // InitMessGrid and SetLanguage both call ensureBuilt, which returns at once because MessGrid
    // is already set.
    InitMessGrid();
    SetLanguage();
}

void TMatchFrm::buildTopBar(QBoxLayout *bar)
{
    // These captions are replaced by SetLanguage at the end of ensureBuilt.
    ClearTabbtn = topButton("CLEAR", this);
    ClearTabbtn->setIcon(GlyphIcon(Glyph::ClearTable));
    Savebtn = topButton("SAVE", this);
    Connectbtn = topButton("CONNECT", this);
    Connectbtn->setIcon(GlyphIcon(Glyph::Connect));
    InitBtn = topButton("INIT", this);
    Matchbtn = topButton("MATCH", this);
    SetZRbtn = topButton("CONFIG", this);
    Certifybtn = topButton("CERTIFY", this);
    Closebtn = topButton("EXIT", this);
    Closebtn->setIcon(GlyphIcon(Glyph::Exit));
    for (QPushButton *b :
         {ClearTabbtn, Savebtn, Connectbtn, InitBtn, Matchbtn, SetZRbtn, Certifybtn, Closebtn})
        bar->addWidget(b);
    bar->addStretch(1);
    connect(ClearTabbtn, &QPushButton::clicked, this, &TMatchFrm::ClearTabbtnClick);
    connect(Savebtn, &QPushButton::clicked, this, &TMatchFrm::SavebtnClick);
    connect(Connectbtn, &QPushButton::clicked, this, &TMatchFrm::ConnectbtnClick);
    connect(InitBtn, &QPushButton::clicked, this, &TMatchFrm::InitBtnClick);
    connect(Matchbtn, &QPushButton::clicked, this, &TMatchFrm::MatchbtnClick);
    connect(SetZRbtn, &QPushButton::clicked, this, &TMatchFrm::SetZRbtnClick);
    connect(Certifybtn, &QPushButton::clicked, this, &TMatchFrm::CertifybtnClick);
    connect(Closebtn, &QPushButton::clicked, this, &TMatchFrm::ClosebtnClick);
}

QWidget *TMatchFrm::buildRightPanel()
{
    auto *panel = new QWidget(this);
    PRGBar = new QProgressBar(panel);
    PRGBar->setRange(0, ProgressMaximum);
    PRGBar->setValue(0);
    RefLabel = new QLabel("Reference", panel);
    RefList = new QComboBox(panel);
    RefList->setEditable(false);
    // activated fires only when the user chooses an entry, not on setCurrentIndex, so
    // SavebtnClick's choice of entry does not load a set.
    connect(RefList, &QComboBox::activated, this, &TMatchFrm::RefListChange);
    DateTimePicker1 = new QDateTimeEdit(QDateTime::currentDateTime(), panel);
    DateTimePicker1->setCalendarPopup(true);
    ColShape = new ColourShape(panel);
    ColShape->setFixedSize(DesignShape, DesignShape);
    dELabel = largeLabel("dE 0.0", panel);
    AVGdELabel = largeLabel(languageText(LanguageText::AverageDe).arg("0.0"), panel);
    ITLabel = largeLabel("0", panel);
    SaveReadingsbtn = new QPushButton("Save Readings", panel);
    LoadReadingsbtn = new QPushButton("Load Readings", panel);
    connect(SaveReadingsbtn, &QPushButton::clicked, this, &TMatchFrm::SaveReadingsbtnClick);
    connect(LoadReadingsbtn, &QPushButton::clicked, this, &TMatchFrm::LoadReadingsbtnClick);
    // The number of loops that MatchColor reads through loopsFromText.
    Loopedit = new QLineEdit("1000", panel);
    LoopLabel = new QLabel("Loops", panel);

    auto *labels = new QVBoxLayout;
    for (QLabel *label : {dELabel, AVGdELabel, ITLabel})
        labels->addWidget(label);
    auto *shape = new QHBoxLayout;
    shape->addWidget(ColShape);
    shape->addLayout(labels, 1);
    auto *readings = new QHBoxLayout;
    readings->addWidget(SaveReadingsbtn);
    readings->addWidget(LoadReadingsbtn);
    auto *loops = new QHBoxLayout;
    loops->addWidget(Loopedit);
    loops->addWidget(LoopLabel);
    auto *column = new QVBoxLayout(panel);
    column->addWidget(PRGBar);
    column->addWidget(RefLabel);
    column->addWidget(RefList);
    column->addWidget(DateTimePicker1);
    column->addLayout(shape);
    column->addLayout(readings);
    column->addLayout(loops);
    column->addStretch(1);
    return panel;
}

QWidget *TMatchFrm::buildPages()
{
    PageControl1 = new QTabWidget(this);
    DevicePage = new QWidget;
    DeviceIDCard = MakeIdentityCard(150, DevicePage);
    CalRepMemo = new QPlainTextEdit(DevicePage);
    // One title row plus a row for each of the four components.
    CALTable =
        new QTableWidget(int(ComponentTitles.size()) + 1, int(TableTitles.size()), DevicePage);
    CALTable->horizontalHeader()->hide();
    CALTable->verticalHeader()->hide();
    CALTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont small = CALTable->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    CALTable->setFont(small);
    auto *device = new QHBoxLayout(DevicePage);
    device->addWidget(DeviceIDCard);
    device->addWidget(CalRepMemo, 1);
    device->addWidget(CALTable, 2);
    PageControl1->addTab(DevicePage, "Device");

    ColorsPage = new QWidget;
    SelColGrid = new TDDDBGrid(ColorsPage);
    // The grid shows FrmColorDB's library model. Its drags carry the ColourList code that
    // MessGrid's drop target accepts.
    SelColGrid->setModel(FrmColorDB->COLORLIBSRC);
    // Name and RGB; the RGB cells are painted in their colour.
    SelColGrid->setItemDelegateForColumn(1, new SwatchDelegate(SelColGrid));
    new DragSource(SelColGrid, DragCode::ColourList);
    auto *colors = new QVBoxLayout(ColorsPage);
    colors->addWidget(SelColGrid);
    PageControl1->addTab(ColorsPage, "Colors");
    return PageControl1;
}

void TMatchFrm::SetLanguage()
{
    ensureBuilt();
    // Every caption comes from the MAINPANEL section of the language strings or from named texts,
    // looked up again on each call.
    const int p = IndexOf("MAINPANEL");
    Closebtn->setText(GetLanguageString(p + 3));
    ClearTabbtn->setText(GetLanguageString(p + 13));
    InitBtn->setText(GetLanguageString(p + 22));
    Matchbtn->setText(GetLanguageString(p + 23));
    SetZRbtn->setText(serviceText(WriteTableCaption));
    SetZRbtn->setToolTip(serviceText(WriteTableHint));
    RefLabel->setText(GetLanguageString(p + 34));
    using T = LanguageText;
    Savebtn->setText(languageText(T::SaveCaption));
    Connectbtn->setText(GetLanguageString(p + 1));
    Certifybtn->setText(languageText(T::CertifyCaption));
    SaveReadingsbtn->setText(languageText(T::SaveReadings));
    LoadReadingsbtn->setText(languageText(T::LoadReadings));
    LoopLabel->setText(languageText(T::Loops));
    PageControl1->setTabText(PageControl1->indexOf(DevicePage),
                             GetLanguageString(IndexOf("MAINMENU") + 2));
    PageControl1->setTabText(PageControl1->indexOf(ColorsPage), GetLanguageString(p + 11));
    // The title row is written again because its name heading depends on the language.
    setTitleRow(MessGrid, gridTitles());
    followLocale(DateTimePicker1);
    // Captions longer than the design's square buttons widen them.
    for (QPushButton *b :
         {ClearTabbtn, Savebtn, Connectbtn, InitBtn, Matchbtn, SetZRbtn, Certifybtn, Closebtn})
        b->setFixedWidth(std::max(DesignButton, b->sizeHint().width()));
}

// The list is cleared and refilled from the library, so the choice shown falls back to the first
// name.
void TMatchFrm::UpdateRefList()
{
    ensureBuilt();
    RefList->clear();
    RefList->addItems(referenceSetNames(*FrmColorDB->KALMIRDB));
}

// Empties the run: readings, references, dE, RGB values and both dE labels. The grid goes back to
// GridRows rows with blank data cells. m_state.table and the calibration values in CALTable are
// kept; only CALTable's titles are rewritten.
void TMatchFrm::InitMessGrid()
{
    ensureBuilt();
    // Readings belong to one run: the raw lines go with them.
    MatchRows &rows = m_state.rows;
    rows.adc = {};
    rows.adcStrings = {};
    rows.hasReading = {};
    rows.lab = {};
    rows.refLab = {};
    rows.hasReference = {};
    rows.dE = {};
    rows.count = MaxMatchRows;
    RGBVAlues.fill(-1);
    dELabel->setText("dE 0.0");
    AVGdELabel->setText(languageText(LanguageText::AverageDe).arg("0.0"));
    setTitleRow(CALTable, TableTitles);
    for (int r = 1; r <= int(ComponentTitles.size()); ++r)
        SetCell(CALTable, r, 0, ComponentTitles[r - 1]);
    MessGrid->setRowCount(GridRows);
    setTitleRow(MessGrid, gridTitles());
    for (int r = 1; r < GridRows; ++r)
        for (int c = 0; c < MessGrid->columnCount(); ++c)
            SetCell(MessGrid, r, c, QString());
}

// Reads the reference L, a and b texts of every data row in order. Grid row r supplies match row r
// - 1.
void TMatchFrm::GetRefLab()
{
    ensureBuilt();
    QList<QStringList> lab;
    for (int r = 1; r < MessGrid->rowCount(); ++r)
        lab.append({CellText(MessGrid, r, LRefColumn), CellText(MessGrid, r, LRefColumn + 1),
                    CellText(MessGrid, r, LRefColumn + 2)});
    readReferences(m_state.rows, lab);
}

// Turns reading k's raw values into X, Y and Z through the calibration table.
void TMatchFrm::GetXYZADC(int k, double &X, double &Y, double &Z) const
{
    const std::array<double, 3> raw = rawXyz(m_state.table, m_state.rows.adc[k]);
    X = raw[0];
    Y = raw[1];
    Z = raw[2];
}

// Scales X, Y and Z by the table's white factors w[0] to w[2].
void TMatchFrm::NormWhite(double &X, double &Y, double &Z) const
{
    X *= m_state.table.w[0];
    Y *= m_state.table.w[1];
    Z *= m_state.table.w[2];
}

// adc is the match row and row is its grid row. An out-of-range adc is ignored. updateRow always
// brings the row's state up to date; redraw false stops after that.
void TMatchFrm::SetADCToGrid(int adc, int row, bool redraw)
{
    ensureBuilt();
    if (!MatchRows::isRow(adc))
        return;
    updateRow(m_state, adc);
    if (!redraw)
        return;
    // Only a row with both a reading and a reference has a colour difference to show.
    if (!m_state.rows.takesPart(adc)) {
        RGBVAlues[adc] = -1;
        for (int c = DeColumn; c < MessGrid->columnCount(); ++c)
            SetCell(MessGrid, row, c, QString());
        return;
    }
    const std::array<double, 3> &lab = m_state.rows.lab[adc];
    const QString de = deText(m_state.rows.dE[adc]);
    dELabel->setText("dE " + de);
    SetCell(MessGrid, row, DeColumn, de);
    for (int i = 0; i < 3; ++i)
        SetCell(MessGrid, row, LColumn + i, deText(lab[i]));
    double X = 0, Y = 0, Z = 0;
    GetXYZADC(adc, X, Y, Z);
    NormWhite(X, Y, Z);
    // The packed colour derived from white-scaled XYZ. It is shown as a number, which
    // SwatchDelegate paints in RgbColumn.
    RGBVAlues[adc] = GetRGBXYZ(X, Y, Z);
    SetCell(MessGrid, row, RgbColumn, QString::number(RGBVAlues[adc]));
    ColShape->setColour(SwatchDelegate::ColorOf(RGBVAlues[adc]));
}

// Only computes the average over the rows shown; callers write the label.
double TMatchFrm::SetAVGdELabel()
{
    return shownDe(m_state.rows).avg;
}

// The average comes from allDe before any row is redrawn. With redraw false the rows' states are
// still updated, but the grid stays as it is.
double TMatchFrm::GetAllDE(bool redraw)
{
    ensureBuilt();
    const double avg = allDe(m_state).avg;
    if (redraw)
        showTable();
    for (int row = 1; row < MessGrid->rowCount(); ++row)
        SetADCToGrid(row - 1, row, redraw);
    return avg;
}

// W (× 10000) and the weights, rounded, in the coefficient display.
void TMatchFrm::showTable()
{
    const CalibrationTable &table = m_state.table;
    for (int c = 0; c < 3; ++c) {
        // Rows 2 to 4: the white factor times 10000 (0.9876 shows as 9876), then the rounded
        // weights fxyz[1] to fxyz[3]. Row 1 is not written here.
        SetCell(CALTable, c + 2, 1, QString::number(std::lround(table.w[c] * 10000)));
        for (int i = 0; i < Channels; ++i)
            SetCell(CALTable, c + 2, i + 2, QString::number(std::lround(table.fxyz[c + 1][i])));
    }
}

void TMatchFrm::SetCAlTAble(const QString &s)
{
    ensureBuilt();
    // During a search the line is queued in arrival order and applied by MatchColor when the
    // search ends.
    if (m_running) {
        m_deferredLines.append({true, s});
        return;
    }
    const std::optional<CalibrationEntry> entry = readCalibrationLine(s);
    // Lines that are not calibration lines, or entries the table refuses, change nothing on
    // screen.
    if (!entry || !m_state.table.setEntry(entry->entry, entry->value))
        return;
    // Shown as a signed 16-bit number, so a stored 65535 reads -1.
    const QString value = QString::number(qint16(quint16(entry->value)));
    // Entries 0 to 2 are the white factors in column 1 of rows 2 to 4. From entry 3 on, q fills
    // rows from row 1, Channels entries per row, starting at column 2: entry 3 goes to row 1,
    // column 2, and entry 3 + Channels to row 2, column 2.
    if (entry->entry < 3) {
        SetCell(CALTable, entry->entry + 2, 1, value);
    } else {
        const int q = entry->entry - 3;
        SetCell(CALTable, q / Channels + 1, q % Channels + 2, value);
    }
}

void TMatchFrm::SetADCValue(const QString &s)
{
    ensureBuilt();
    if (m_running) {
        m_deferredLines.append({false, s});
        return;
    }
    // A grid with only the title row has no row to take the reading.
    if (MessGrid->rowCount() < 2)
        return;
    // The current row, clamped to the data rows, takes the reading. The cursor then moves down, so
    // successive lines fill successive rows and the last row takes all further ones.
    const int r = std::clamp(MessGrid->currentRow(), 1, MessGrid->rowCount() - 1);
    // A line that is not an ADC line (from the readings file) leaves the row's readings.
    if (isAdcLine(s))
        m_state.rows.setReading(r - 1, s);
    SetADCToGrid(r - 1, r, true);
    AVGdELabel->setText(avgDeText(SetAVGdELabel()));
    if (r < MessGrid->rowCount() - 1)
        MessGrid->setCurrentCell(r + 1, std::max(MessGrid->currentColumn(), 0));
}

void TMatchFrm::MatchColor()
{
    ensureBuilt();
    if (m_running)
        return;
    GetRefLab();
    // Without a usable white reading, dE cannot be judged, so nothing is searched.
    if (!whiteUsable(m_state)) {
        reportMessage(messageText(NoWhiteReadingText));
        return;
    }
    dELabel->setText("dE " + deText(GetAllDE(true)));
    CALSTOP = false;
    PRGBar->setValue(0);

    MatchHooks hooks;
    hooks.showRound = [this](const RoundProgress &round) {
        AVGdELabel->setText(avgDeText(round.avgDe) + " (" + fixedText(round.bestDe, 2) + ")");
        ITLabel->setText(QString::number(round.round));
        ColShape->setColour(grey(round.avgDe));
    };
    hooks.showRun = [this](int run) {
        // runs out of 1000 on the bar: run 500 gives 12 of 24.
        PRGBar->setValue(int(std::lround(double(ProgressMaximum) * run / 1000)));
    };
    // Pending events are processed so that EXIT, which stays enabled, can set CALSTOP during the
    // search.
    hooks.letEventsRun = [] { WaitLoop::runPending(); };
    hooks.stopRequested = [this] { return CALSTOP; };
    // Closing the main window or quitting during the search is carried out after it.
    WaitLoop::hold([&] {
        setRunning(true);
        matchColor(m_state, loopsFromText(Loopedit->text()), hooks);
        PRGBar->setValue(ProgressMaximum);
        GetAllDE(true);
        const DeSummary de = shownDe(m_state.rows);
        ColShape->setColour(grey(de.avg));
        dELabel->setText("dE " + fixedText(de.max, 2));
        ITLabel->setText(languageText(LanguageText::Ready));
        AVGdELabel->setText(avgDeText(de.avg));
        // Controls are re-enabled before the queued lines are replayed. While m_running is still
        // set, SetCAlTAble and SetADCValue would queue them again into the list that was just
        // emptied.
        setRunning(false);
        // The lines that came during the search, in the order they came.
        for (const auto &[calibration, line] : std::exchange(m_deferredLines, {})) {
            if (calibration)
                SetCAlTAble(line);
            else
                SetADCValue(line);
        }
    });
}

void TMatchFrm::setRunning(bool running)
{
    // Closebtn is not in the list, so the window can still be closed and the search stopped while
    // it runs.
    m_running = running;
    for (QWidget *control : std::initializer_list<QWidget *>{
             ClearTabbtn, Savebtn, Connectbtn, InitBtn, Matchbtn, SetZRbtn, Certifybtn, MessGrid,
             RefList, DateTimePicker1, SaveReadingsbtn, LoadReadingsbtn, Loopedit, PageControl1})
        control->setEnabled(!running);
    emit matchRunningChanged(running);
}

void TMatchFrm::ClearTabbtnClick()
{
    // Clearing also reloads the certificate text into the memo.
    InitMessGrid();
    loadCertificateText();
}

void TMatchFrm::loadCertificateText()
{
    ensureBuilt();
    CalRepMemo->setPlainText(kzr::reports::readReportText(CertificateTextFile).join('\n'));
}

void TMatchFrm::ConnectbtnClick()
{
    ensureBuilt();
    FrmSettings->ConnectAndIdentify(DeviceIDCard);
}

void TMatchFrm::InitBtnClick()
{
    WaitNotice notice(this, session());
    const std::pair<QByteArray, Awaited> steps[] = {{cmdEU3(), AwaitEU3}, {cmdEN1(), AwaitEN1}};
    const int count = int(std::size(steps));
    int confirmed = 0;
    // Stops at a cancel or at the first unconfirmed command, with a 200 ms pause after each
    // confirmed one.
    for (const auto &[command, awaited] : steps) {
        if (session().cancelRequested())
            break;
        notice.waitFor(waitText(InitWaitingText).arg(confirmed + 1).arg(count));
        if (!FrmSettings->RSSendWaitStr(command, awaited.text, awaited.timeoutMs))
            break;
        FrmSettings->delay(200);
        ++confirmed;
    }
    notice.finish();
    // Only when both commands were confirmed is the table marked unread and asked for again. A
    // failure without a cancel shows no message here.
    if (confirmed == count) {
        // The table counts as read once all its entries have come again.
        m_state.table.arrived.reset();
        FrmSettings->RSSendString(cmdCalTable());
    } else if (session().cancelRequested()) {
        reportMessage(waitText(InitCancelledText).arg(confirmed).arg(count));
    }
    // The references are read from the grid again whatever the outcome.
    GetRefLab();
}

void TMatchFrm::SetZRbtnClick()
{
    ensureBuilt();
    // Writing needs every calibration entry to have arrived. The message gives how many did out of
    // CalibrationEntries.
    if (!m_state.table.complete()) {
        reportMessage(messageText(TableIncompleteText)
                          .arg(m_state.table.arrived.count())
                          .arg(CalibrationEntries));
        return;
    }
    const std::optional<ConfigWords> words = configWords(m_state.table);
    if (!words) {
        reportMessage(messageText(WordDoesNotFitText));
        return;
    }
    // For each of X, Y, Z the white factor, then the eight weights.
    WaitNotice notice(this, session());
    QStringList unconfirmed;
    const QStringList commands = configCommands(*words);
    int sent = 0;
    // The loop ends early only on a cancel. An unconfirmed command is recorded and the next one is
    // still sent.
    for (; sent < commands.size() && !session().cancelRequested(); ++sent) {
        notice.waitFor(waitText(ConfigWaitingText).arg(sent + 1).arg(commands.size()));
        // Even-indexed commands wait for the matching reply, odd ones for the plain one.
        // commandLine gets the first two characters and the text after the third.
        const Awaited awaited = sent % 2 == 0 ? AwaitEepromPutMatching : AwaitEepromPut;
        if (!FrmSettings->RSSendWaitStr(commandLine(commands[sent].left(2), commands[sent].mid(3)),
                                        awaited.text, awaited.timeoutMs))
            unconfirmed << commands[sent];
        FrmSettings->delay(200);
    }
    // Cancelled, the words written so far are not stored for good.
    if (sent < commands.size()) {
        FrmSettings->RSSendString(cmdCalExit());
        notice.finish();
        reportMessage(waitText(ConfigCancelledText).arg(sent).arg(commands.size()));
        return;
    }
    // The final store waits up to AwaitEN1's timeout; the notice gives that timeout in seconds.
    notice.waitFor(
        windowsDayText(ConfigStoringText).arg(commands.size()).arg(AwaitEN1.timeoutMs / 1000));
    const bool stored = FrmSettings->RSSendWaitStr(cmdEN1(), AwaitEN1.text, AwaitEN1.timeoutMs);
    FrmSettings->delay(200);
    FrmSettings->RSSendString(cmdCalExit());
    notice.finish();
    // A cancel during the store is reported first. Otherwise a beep means every word was
    // confirmed, and the unconfirmed commands are listed if there were any.
    if (session().cancelRequested())
        reportMessage(
            windowsDayText(stored ? ConfigCancelledStoredText : ConfigCancelledUnstoredText)
                .arg(commands.size()));
    else if (unconfirmed.isEmpty())
        QApplication::beep();
    else
        reportMessage(messageText(UnconfirmedText).arg(unconfirmed.join(", ")));
    // Every row is redrawn after the write.
    for (int row = 1; row < MessGrid->rowCount(); ++row)
        SetADCToGrid(row - 1, row, true);
}

void TMatchFrm::CertifybtnClick()
{
    loadCertificateText();
    FrmSettings->ensureBuilt();
    // Every reference must have a reading of this run; a row's dE has no tolerance to fail.
    const ReadingCoverage coverage = readingCoverage(m_state.rows);
    // Counts of references and of missing readings, with 0 as the third value.
    const kzr::reports::CertificateVerdict verdict{coverage.references, coverage.missing, 0};
    if (!confirmCertificate(this, verdict))
        return;
    const QString memo = CalRepMemo->toPlainText();
    // An empty memo gives no lines instead of one empty line.
    const kzr::reports::PdfOutcome outcome = kzr::reports::CreatePDFReport(
        certificateRows(CellTexts(MessGrid), m_state.rows), DateTimePicker1->dateTime(),
        memo.isEmpty() ? QStringList() : memo.split('\n'), 1,
        dELabel->text() + " / " + AVGdELabel->text(), CellTexts(FrmSettings->DeviceIDCard),
        verdict);
    tellDocumentOutcome(this, outcome);
}

void TMatchFrm::ClosebtnClick()
{
    // Stops a running search and ends the instrument's calibration mode before the window closes.
    CALSTOP = true;
    FrmSettings->RSSendString(cmdCalExit());
    close();
}

void TMatchFrm::closeEvent(QCloseEvent *event)
{
    // Closing through the window frame also stops a running search.
    CALSTOP = true;
    QWidget::closeEvent(event);
}

void TMatchFrm::RefListChange()
{
    const QString name = RefList->currentText();
    // The grid is emptied before loading, so a set that fails to read leaves blank rows.
    InitMessGrid();
    QString error;
    QList<ReferenceTexts> references =
        loadReferenceSet(*FrmColorDB->KALMIRDB, name, std::numeric_limits<int>::max(), &error);
    // An error is reported, but any references that came back are still shown.
    if (!error.isEmpty())
        reportMessage(messageText(SetNotReadText).arg(name, error));
    // Warns from the full count before the list is cut to MaxMatchRows.
    ReferencesLeftOut(int(references.size()));
    references.resize(std::min<qsizetype>(references.size(), MaxMatchRows));
    // A set with no rows leaves the grid's empty rows.
    if (!references.isEmpty())
        MessGrid->setRowCount(int(references.size()) + 1);
    for (int r = 1; r <= references.size(); ++r)
        for (int c = 0; c < int(references[r - 1].size()); ++c)
            SetCell(MessGrid, r, c, references[r - 1][c]);
    GetRefLab();
}

QList<ReferenceTexts> TMatchFrm::gridReferences() const
{
    QList<ReferenceTexts> references;
    // One entry per data row, each filled from column 0 across reference.size() columns.
    for (int r = 1; r < MessGrid->rowCount(); ++r) {
        ReferenceTexts &reference = references.emplace_back();
        for (int c = 0; c < int(reference.size()); ++c)
            reference[c] = CellText(MessGrid, r, c);
    }
    return references;
}

void TMatchFrm::SavebtnClick()
{
    ensureBuilt();
    const QList<ReferenceTexts> references = gridReferences();
    const ReferenceCut cut = referenceCut(references);
    // Saving up to the first incomplete row would silently drop complete ones after it.
    if (cut.drops) {
        reportMessage(messageText(IncompleteRowText).arg(cut.rows + 1));
        return;
    }
    // An empty grid would empty the set named in the dialog.
    if (cut.rows == 0) {
        reportMessage(serviceText(NoReferenceToSaveText));
        return;
    }
    QString saved;
    // The set is written only when the dialog is accepted and any set of the same name may be
    // replaced.
    if (SaveCalFrm->exec() == QDialog::Accepted &&
        confirmReplace(SaveCalFrm->Edit1->text(), cut.rows)) {
        // The grid is cut to the saved rows and their references are read again.
        MessGrid->setRowCount(cut.rows + 1);
        GetRefLab();
        const QString name = SaveCalFrm->Edit1->text();
        // An empty name saves nothing; the list is still refreshed below.
        if (!name.isEmpty()) {
            const QString error =
                saveReferenceSet(*FrmColorDB->KALMIRDB, name, references.mid(0, cut.rows));
            if (error.isEmpty())
                saved = name;
            else
                reportMessage(messageText(SetNotSavedText).arg(name, error));
        }
    }
    UpdateRefList();
    // The list is in name order: the set just saved, else the last one, is shown (not loaded).
    const int index = RefList->findText(saved);
    RefList->setCurrentIndex(index >= 0 ? index : RefList->count() - 1);
}

bool TMatchFrm::confirmReplace(const QString &name, int rows)
{
    // An empty name needs no confirmation. Otherwise the user is asked only when a set of that
    // name already holds rows, with No as the default answer.
    if (name.isEmpty())
        return true;
    const qsizetype stored =
        loadReferenceSet(*FrmColorDB->KALMIRDB, name, std::numeric_limits<int>::max()).size();
    return stored == 0 ||
           prompt().question(this, MessageTitle,
                             serviceText(ReplaceSetText).arg(name).arg(stored).arg(rows),
                             Prompt::Default::No);
}

void TMatchFrm::ReferencesLeftOut(int offered)
{
    // Tells how many of the offered references are left out, offered minus MaxMatchRows.
    if (offered > MaxMatchRows)
        prompt().information(this, MessageTitle,
                             serviceText(ReferencesLeftOutText)
                                 .arg(offered)
                                 .arg(MaxMatchRows)
                                 .arg(offered - MaxMatchRows));
}

void TMatchFrm::SaveReadingsbtnClick()
{
    ensureBuilt();
    // A row without a reading of this run gives an empty line.
    QStringList lines;
    // One line per data row, blank for a row without a reading of this run.
    for (int r = 1; r < MessGrid->rowCount(); ++r) {
        const int k = r - 1;
        lines << (MatchRows::isRow(k) && m_state.rows.hasReading[k] ? m_state.rows.adcStrings[k]
                                                                    : QString());
    }
    // A fixed file in HomeDir, the same one that LoadReadingsbtnClick reads.
    const QString path = HomeDir + kzr::reports::ReadingsFileName;
    const QString failure = saveFile(path, kzr::reports::readingsFileBytes(lines));
    if (!failure.isEmpty())
        reportMessage(saveFailedMessage(path, failure));
    else
        tellFileWritten(this, path);
}

void TMatchFrm::LoadReadingsbtnClick()
{
    ensureBuilt();
    const QString path = HomeDir + kzr::reports::ReadingsFileName;
    const std::optional<QStringList> lines = kzr::reports::readReadingsFile(path);
    if (!lines)
        return;
    // Starting at row 1 makes SetADCValue fill from the first data row and move down one row per
    // line.
    MessGrid->setCurrentCell(1, 0);
    // One line per data row; lines beyond the grid are not taken.
    int filled = 0;
    // A line that is not a reading still moves to the next row, but only reading lines are counted
    // as filled.
    for (int i = 0; i < lines->size() && i + 1 < MessGrid->rowCount(); ++i) {
        filled += isAdcLine(lines->at(i)) ? 1 : 0;
        SetADCValue(lines->at(i));
    }
    prompt().information(
        this, MessageTitle,
        serviceText(ReadingsLoadedText).arg(filled).arg(QDir::toNativeSeparators(path)));
}

void TMatchFrm::MessGridDragDrop(QPoint at)
{
    // The row under the drop point, never the title row. A drop below the last row adds a row
    // while the grid has fewer than GridRows rows; with 4 data rows, the drop lands in new row 5.
    // When the grid is full, the last row is replaced.
    int r = std::max(RowAtHeight(MessGrid, ContentHeight(MessGrid, at)), 1);
    if (r >= MessGrid->rowCount()) {
        if (MessGrid->rowCount() < GridRows) {
            r = MessGrid->rowCount();
            MessGrid->setRowCount(r + 1);
        } else {
            r = GridRows - 1;
        }
    }
    // The library table's current colour. Without one, the drop changes nothing.
    const std::optional<BookRow> colour = bookRowOfColour(*FrmColorDB->COLORLIBTAB);
    if (!colour)
        return;
    // Book columns for name, display RGB, L, a and b, written into grid columns 0 to 4.
    const int columns[] = {ColName, ColDisplay, ColL, Cola, Colb};
    for (int c = 0; c < int(std::size(columns)); ++c)
        SetCell(MessGrid, r, c, (*colour)[columns[c]]);
    GetRefLab();
}

void TMatchFrm::reportMessage(const QString &text)
{
    // Every failure here is shown as an error dialog with MessageTitle.
    prompt().error(this, MessageTitle, text);
}
