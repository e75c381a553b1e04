/*
 * Reads instrument measurement lines into a reading grid and averages them. Each line is cut into
 * seven values and added to running sums of L, a, b and four densities. The average grid and its
 * swatch show those sums divided by the count. The controls are created on first show or by any
 * method that starts with ensureBuilt, so those methods also work on a window that was never
 * shown. Find compares the average, as shown or as typed over, with the library's closest colours
 * under the job's metric. Save to DB stores the reading row with the shown averages. The average
 * restarts only when all three tables are cleared: on first build, by Restart, or after a save.
 */
#include "ui/Messung.h"

#include "core/Language.h"
#include "core/NumberText.h"
#include "core/mymath.h"
#include "data/ClosestColours.h"
#include "data/JobTolerance.h"
#include "service/JudgementTexts.h"
#include "ui/ColorDB.h"
#include "ui/ColourGrids.h"
#include "ui/ColourShape.h"
#include "ui/FormEvents.h"
#include "ui/GridCells.h"
#include "ui/Prompt.h"
#include "ui/ValueInput.h"

#include <QAbstractItemDelegate>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <array>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::device;
using namespace kzr::ui;

TFrmMess *FrmMess = nullptr;

namespace {

// Where the seven values of a measurement line stand (1-based, seven characters each) and the
// reading grid's cell they go to.
struct LineField
{
    int position, row, column;
};
// SetMessung passes these entries' values to TMess in this array's order, so reordering entries
// changes which member each value lands in.
constexpr LineField LineFields[] = {
    {38, 1, ValueColumn},   {47, 2, ValueColumn},   {56, 3, ValueColumn},  {2, 1, DensityColumn},
    {11, 2, DensityColumn}, {20, 3, DensityColumn}, {29, 4, DensityColumn}};

} // namespace

TFrmMess::TFrmMess(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle("KALMIR ZR Connect");
    // The language texts are applied again through the callback handed to OnActivation.
    OnActivation(this, [this] { SetLanguage(); });
}

void TFrmMess::setVisible(bool visible)
{
    // The controls are built before the base class shows the window, so they exist when it first
    // appears.
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

void TFrmMess::ensureBuilt()
{
    // MessGrid is set first and every other control follows it in this function. Its presence
    // therefore means all controls exist, and repeated calls return without creating widgets
    // twice.
    if (MessGrid)
        return;
    MessGrid = makeReadingGrid(this);
    AVGGrid = MakeWholeGrid(4, 4, this);
    // Key presses on AVGGrid reach eventFilter, where Enter recolours the average swatch.
    AVGGrid->installEventFilter(this);
    // The average may be typed over: L, a, b and the four densities take numbers of their range.
    AVGGrid->setItemDelegate(new NumberCellDelegate(
        [](const QModelIndex &index) -> std::optional<NumberCellDelegate::NumberCell> {
            using kzr::data::ValueField;
            const int row = index.row();
            std::optional<ValueField> field;
            // Column 1 rows 0 to 2 take L, a and b, and column 3 rows 0 to 3 take C, M, Y and K.
            // Label cells and the dE row get no number editor. The second member is the text of
            // the label cell to the left, e.g. cell (2,3) gets field Y with "Y".
            if (index.column() == 1 && row <= 2)
                field = std::array{ValueField::L, ValueField::a, ValueField::b}[row];
            else if (index.column() == 3)
                field = std::array{ValueField::C, ValueField::M, ValueField::Y, ValueField::K}[row];
            if (!field)
                return std::nullopt;
            return NumberCellDelegate::NumberCell{
                *field, index.siblingAtColumn(index.column() - 1).data().toString()};
        },
        AVGGrid));
    // Enter while a cell is being typed into ends the edit instead of reaching the grid.
    connect(AVGGrid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                // Only this hint recolours. An edit left with Tab or Escape leaves the swatch as
                // it was until Enter is pressed on the grid.
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    RecolourAverage();
            });
    FindResGrid = makeResultGrid(this);
    // The extra column past the result grid's own columns holds the metric name in row 0 and each
    // found colour's deltaE below it.
    FindResGrid->setColumnCount(MetricColumn + 1);
    ColShape = new ColourShape(this);
    AVGShape = new ColourShape(this);
    ClosestColorLabel = new QLabel(this);
    AvgLabel = new QLabel(this);
    CountLabel = new QLabel(this);
    QFont bold = CountLabel->font();
    bold.setBold(true);
    CountLabel->setFont(bold);
    CountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SaveToDBbtn = new QPushButton("Save to DB", this);
    FindColorbtn = new QPushButton("Find", this);
    Restartbtn = new QPushButton("Restart", this);
    Closebtn = new QPushButton("EXIT", this);
    connect(Closebtn, &QPushButton::clicked, this, &QWidget::close);
    connect(Restartbtn, &QPushButton::clicked, this, [this] { ClearTables(); });
    connect(FindColorbtn, &QPushButton::clicked, this, &TFrmMess::FindColorbtnClick);
    connect(SaveToDBbtn, &QPushButton::clicked, this, &TFrmMess::SaveToDBbtnClick);

    auto *grid = new QGridLayout(this);
    grid->addWidget(MessGrid, 0, 0, 1, 4);
    grid->addWidget(ColShape, 0, 4);
    grid->addWidget(AvgLabel, 1, 0, 1, 3);
    grid->addWidget(CountLabel, 1, 3);
    grid->addWidget(AVGGrid, 2, 0, 1, 4);
    grid->addWidget(AVGShape, 2, 4);
    grid->addWidget(ClosestColorLabel, 3, 0, 1, 5);
    grid->addWidget(FindResGrid, 4, 0, 1, 5);
    grid->addWidget(SaveToDBbtn, 5, 0);
    grid->addWidget(FindColorbtn, 5, 1);
    grid->addWidget(Restartbtn, 5, 2);
    grid->addWidget(Closebtn, 5, 3);
    // The nested ensureBuilt calls in ClearTables and SetLanguage return at once because MessGrid
    // is already set. This call fills the label cells and sets the count to "# 0".
    ClearTables();
    SetLanguage();
}

void TFrmMess::ClearTables(bool mess, bool avg, bool find)
{
    ensureBuilt();
    if (mess) {
        resetReadingGrid(MessGrid);
        ColShape->setColour(Qt::white);
    }
    if (avg) {
        // Zeroing the count too means the next UpdateStat starts a fresh average from a single
        // reading.
        AVGMess = {};
        // Column 0 holds L, a, b and dE, and column 2 holds C, M, Y and K. The value columns 1 and
        // 3 are left blank.
        const char *const labels[4][2] = {{"L", "C"}, {"a", "M"}, {"b", "Y"}, {"dE", "K"}};
        for (int row = 0; row < 4; ++row) {
            SetCell(AVGGrid, row, 0, labels[row][0]);
            SetCell(AVGGrid, row, 1, QString());
            SetCell(AVGGrid, row, 2, labels[row][1]);
            SetCell(AVGGrid, row, 3, QString());
        }
        AVGShape->setColour(Qt::white);
        CountLabel->setText("# 0");
    }
    if (find) {
        resetResultGrid(FindResGrid);
        // The metric column is emptied row by row here as well.
        for (int row = 0; row < FindResGrid->rowCount(); ++row)
            SetCell(FindResGrid, row, MetricColumn, QString());
    }
}

void TFrmMess::SetLanguage()
{
    ensureBuilt();
    const int p = IndexOf("MAINPANEL");
    const int f = IndexOf("FRMMESSUNG");
    Closebtn->setText(GetLanguageString(p + 3));
    SaveToDBbtn->setText(GetLanguageString(p + 10));
    FindColorbtn->setText(GetLanguageString(p + 32));
    Restartbtn->setText(GetLanguageString(p + 36));
    ClosestColorLabel->setText(GetLanguageString(f + 1));
    AvgLabel->setText(GetLanguageString(f + 2));
    labelColourGrids(MessGrid, FindResGrid);
}

void TFrmMess::SetMessung(const QString &s)
{
    // The previous reading and results are cleared, but the average is kept so each line adds to
    // it.
    ClearTables(true, false, true);
    for (const LineField &field : LineFields)
        SetCell(MessGrid, field.row, field.column, s.mid(field.position - 1, 7));
    // The values are read back from the grid cells, so the reading holds exactly the text placed
    // in the grid.
    auto value = [this](const LineField &field) {
        return GetReal(CellText(MessGrid, field.row, field.column));
    };
    const TMess reading{value(LineFields[0]), value(LineFields[1]), value(LineFields[2]),
                        value(LineFields[3]), value(LineFields[4]), value(LineFields[5]),
                        value(LineFields[6])};
    MessGrid->setCurrentCell(NameRow, ValueColumn);
    ColShape->setLab(reading.L, reading.a, reading.b);
    UpdateStat(reading);
    MessGrid->setFocus();
}

void TFrmMess::UpdateStat(const TMess &reading)
{
    ensureBuilt();
    // Sums are kept rather than averages, and each call divides by the count. For example, L
    // readings of 50.00 and 52.00 sum to 102 with count 2, and 51.00 is shown. Densities are shown
    // to three decimals.
    AVGMess.L += reading.L;
    AVGMess.a += reading.a;
    AVGMess.b += reading.b;
    AVGMess.dC += reading.dC;
    AVGMess.dM += reading.dM;
    AVGMess.dY += reading.dY;
    AVGMess.dK += reading.dK;
    ++AVGMess.count;
    const double n = AVGMess.count;
    const double lab[] = {AVGMess.L / n, AVGMess.a / n, AVGMess.b / n};
    const double densities[] = {AVGMess.dC / n, AVGMess.dM / n, AVGMess.dY / n, AVGMess.dK / n};
    for (int row = 0; row < 3; ++row)
        SetCell(AVGGrid, row, 1, fixedText(lab[row], 2));
    for (int row = 0; row < 4; ++row)
        SetCell(AVGGrid, row, 3, fixedText(densities[row], 3));
    AVGShape->setLab(lab[0], lab[1], lab[2]);
    CountLabel->setText(QStringLiteral("# %1").arg(AVGMess.count));
}

void TFrmMess::RecolourAverage()
{
    ensureBuilt();
    // L, a and b are taken from the grid text, typed values included; the densities do not affect
    // the swatch.
    AVGShape->setLab(GetReal(CellText(AVGGrid, 0, 1)), GetReal(CellText(AVGGrid, 1, 1)),
                     GetReal(CellText(AVGGrid, 2, 1)));
}

bool TFrmMess::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the grid itself, with no editor open, recolours. The base filter's result is
    // returned, so the key is not consumed here.
    if (watched == AVGGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            RecolourAverage();
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmMess::FindColorbtnClick()
{
    ensureBuilt();
    // The average as shown, or as the user typed it.
    const kzr::service::Lab average{GetReal(CellText(AVGGrid, 0, 1)),
                                    GetReal(CellText(AVGGrid, 1, 1)),
                                    GetReal(CellText(AVGGrid, 2, 1))};
    const QList<ClosestColour> found =
        closestColours(*FrmColorDB->COLORLIBTAB, average.L, average.a, average.b);
    showClosest(FindResGrid, found);
    // An unrecognised metric code of the job tolerance falls back to DefaultMetric.
    const auto metric = kzr::service::metricOfCode(FrmColorDB->CurrentJobTolerance().metric)
                            .value_or(kzr::service::DefaultMetric);
    SetCell(FindResGrid, 0, MetricColumn, kzr::service::metricName(metric));
    // Row r shows found[r - 1]. Rows past the found list get an empty metric cell; with 3 colours
    // found, rows 1 to 3 are filled.
    for (int row = 1; row < FindResGrid->rowCount(); ++row) {
        const ClosestColour *c = row <= found.size() ? &found[row - 1] : nullptr;
        SetCell(FindResGrid, row, MetricColumn,
                c ? fixedText(kzr::service::deltaE(metric, {c->L, c->a, c->b}, average), 2)
                  : QString());
    }
    // The library's current row ends on its last row, where a walk over the rows leaves it.
    FrmColorDB->COLORLIBTAB->last();
}

void TFrmMess::SaveToDBbtnClick()
{
    ensureBuilt();
    const QString name = CellText(MessGrid, NameRow, ValueColumn);
    // Without a name, or without an average L, nothing is saved; the user is told and the grids
    // stay as they are.
    if (name.isEmpty()) {
        prompt().information(this, windowTitle(), messageText(3));
        return;
    }
    if (CellText(AVGGrid, 0, 1).isEmpty()) {
        prompt().information(this, windowTitle(), messageText(43));
        return;
    }
    // The averages as shown are stored; the grids stay as they are until the save is done.
    BookRow cells = libraryRow(MessGrid, AVGShape->screenValue());
    cells[ColL] = CellText(AVGGrid, 0, 1);
    cells[Cola] = CellText(AVGGrid, 1, 1);
    cells[Colb] = CellText(AVGGrid, 2, 1);
    cells[ColC] = CellText(AVGGrid, 0, 3);
    cells[ColM] = CellText(AVGGrid, 1, 3);
    cells[ColY] = CellText(AVGGrid, 2, 3);
    cells[ColK] = CellText(AVGGrid, 3, 3);
    // Only Saved clears all three tables, which restarts the average. Refused and Failed leave
    // everything in place for another try.
    switch (saveToLibrary(this, name, cells)) {
    case SaveResult::Saved:
        ClearTables();
        break;
    case SaveResult::Declined: // the readings stay; the user may type another name
        MessGrid->setCurrentCell(NameRow, ValueColumn);
        MessGrid->setFocus();
        break;
    case SaveResult::Refused:
    case SaveResult::Failed:
        break;
    }
}
