/*
 * Shows one colour of a colour-exchange import so the user can save it to the library, look up the
 * nearest library colours, or skip it. SetData converts the colour's spectrum and fills the
 * reading grid, chart, swatch and coverage note. When the spectrum has no sample in the tabled
 * range it returns a refusal text instead and leaves the window untouched. execModal then shows
 * the window and waits until it is hidden, returning the outcome that the save, cancel and close
 * paths leave in m_outcome. Controls are created lazily by ensureBuilt, which every public entry
 * calls first.
 */
#include "ui/AcceptColorFrm.h"

#include "core/Language.h"
#include "core/NumberText.h"
#include "core/Spectrum.h"
#include "core/mymath.h"
#include "data/ClosestColours.h"
#include "ui/ColorDB.h"
#include "ui/ColourGrids.h"
#include "ui/ColourShape.h"
#include "ui/FormEvents.h"
#include "ui/GridCells.h"
#include "ui/Prompt.h"
#include "ui/SwatchDelegate.h"
#include "ui/WaitNotice.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::ui;

TFrmAcceptColor *FrmAcceptColor = nullptr;

namespace {

// WAITS entry: the button that ends an import before its last colour.
constexpr int CancelImportText = 15;

// Shows the window's spectrum chart.
class ChartView : public QWidget
{
public:
    // Holds a reference, not a copy, so the chart must live as long as the view; here it is the
    // window's own spectrum member.
    ChartView(const kzr::charts::SpectrumChart &chart, QWidget *parent)
        : QWidget(parent), m_chart(chart)
    {
        setMinimumSize(320, 200);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The whole chart is repainted over the full widget rectangle on each paint, so SetData
        // only has to call update().
        m_chart.paint(painter, rect());
    }

private:
    const kzr::charts::SpectrumChart &m_chart;
};

} // namespace

TFrmAcceptColor::TFrmAcceptColor(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle("KALMIR ZR Connect");
    // Application modality blocks the import window behind it while execModal waits.
    setWindowModality(Qt::ApplicationModal);
    // Captions are refreshed at each activation, so a language change made elsewhere shows up the
    // next time the window comes forward.
    OnActivation(this, [this] { SetLanguage(); });
}

void TFrmAcceptColor::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

void TFrmAcceptColor::ensureBuilt()
{
    // All controls are created together, so a non-null MessGrid means the whole window is built.
    if (MessGrid)
        return;
    MessGrid = makeReadingGrid(this);
    FindResGrid = makeResultGrid(this);
    ColShape = new ColourShape(this);
    SpektrumChart = new ChartView(spectrum, this);
    ClosestColorLabel = new QLabel(this);
    CoverageLabel = new QLabel(this);
    CoverageLabel->setWordWrap(true);
    SaveToDBbtn = new QPushButton("Save to DB", this);
    FindColorbtn = new QPushButton("Find", this);
    Closebtn = new QPushButton("EXIT", this);
    CancelImportbtn = new QPushButton(waitText(CancelImportText), this);
    connect(Closebtn, &QPushButton::clicked, this, &QWidget::close);
    connect(CancelImportbtn, &QPushButton::clicked, this, &TFrmAcceptColor::cancelImport);
    connect(FindColorbtn, &QPushButton::clicked, this, &TFrmAcceptColor::FindColorbtnClick);
    connect(SaveToDBbtn, &QPushButton::clicked, this, &TFrmAcceptColor::SaveToDBbtnClick);

    auto *grid = new QGridLayout(this);
    grid->addWidget(MessGrid, 0, 0, 1, 3);
    grid->addWidget(ColShape, 0, 3);
    grid->addWidget(SpektrumChart, 1, 0, 1, 4);
    grid->addWidget(CoverageLabel, 2, 0, 1, 4);
    grid->addWidget(ClosestColorLabel, 3, 0, 1, 4);
    grid->addWidget(FindResGrid, 4, 0, 1, 4);
    grid->addWidget(SaveToDBbtn, 5, 0);
    grid->addWidget(FindColorbtn, 5, 1);
    grid->addWidget(Closebtn, 5, 2);
    grid->addWidget(CancelImportbtn, 5, 3);
    // ClearTables and SetLanguage call ensureBuilt again, but MessGrid is already set by then, so
    // they return at once instead of recursing.
    ClearTables();
    SetLanguage();
}

void TFrmAcceptColor::ClearTables()
{
    ensureBuilt();
    resetReadingGrid(MessGrid);
    ColShape->setColour(Qt::white);
    resetResultGrid(FindResGrid);
}

void TFrmAcceptColor::SetLanguage()
{
    ensureBuilt();
    const int p = IndexOf("MAINPANEL");
    Closebtn->setText(GetLanguageString(p + 3));
    SaveToDBbtn->setText(GetLanguageString(p + 10));
    FindColorbtn->setText(GetLanguageString(p + 32));
    CancelImportbtn->setText(waitText(CancelImportText));
    ClosestColorLabel->setText(GetLanguageString(IndexOf("FRMMESSUNG") + 1));
    labelColourGrids(MessGrid, FindResGrid);
}

QString TFrmAcceptColor::SetData(const TCxFColor &color, int startWL, int step)
{
    // Samples are taken as starting at startWL nm, step nm apart, for example 380 and 10 give 380,
    // 390, 400 and so on.
    const SpectralColour measured = spectralColour(spectrumValues(color.Spektrum), startWL, step);
    // The refusal names the colour and its first and last wavelengths, rounded to whole nm. The
    // window keeps whatever it showed before.
    if (!measured.sampledInRange)
        return GetLanguageString(IndexOf("VALUES") + 6)
            .arg(color.Name)
            .arg(std::lround(measured.firstWavelength))
            .arg(std::lround(measured.lastWavelength));
    // The grids are cleared only once the colour is accepted, so nothing from the previous colour
    // remains.
    ClearTables();
    SetCell(MessGrid, NameRow, ValueColumn, color.Name);
    SetCell(MessGrid, NameRow, DensityColumn, color.ID + " " + color.SubName);
    spectrum.setTitle(color.Name);
    spectrum.setPoints(measured.samples);
    SpektrumChart->update();
    // The note is empty when the spectrum covers the whole weighted range. Otherwise it gives the
    // rounded first and last wavelengths.
    CoverageLabel->setText(measured.covered ? QString()
                                            : messageText(41)
                                                  .arg(std::lround(measured.firstWavelength))
                                                  .arg(std::lround(measured.lastWavelength)));

    ColShape->setColour(SwatchDelegate::ColorOf(GetRGBXYZ(measured.X, measured.Y, measured.Z)));
    // The first three values go into the value column of rows 1 to 3 with one decimal. The next
    // four go into the density column of rows 1 to 4 with three decimals; for example values[6]
    // ends in row 4.
    const std::array<double, 7> values = kzr::reports::spectralLibraryValues(measured);
    for (int row = 1; row <= 3; ++row)
        SetCell(MessGrid, row, ValueColumn, fixedText(values[row - 1], 1));
    for (int d = 0; d < 4; ++d)
        SetCell(MessGrid, d + 1, DensityColumn, fixedText(values[3 + d], 3));
    return {};
}

void TFrmAcceptColor::FindColorbtnClick()
{
    ensureBuilt();
    // The search uses the three numbers as shown in rows 1 to 3, so it finds whatever the grid
    // currently holds.
    showClosest(FindResGrid, closestColours(*FrmColorDB->COLORLIBTAB,
                                            GetReal(CellText(MessGrid, 1, ValueColumn)),
                                            GetReal(CellText(MessGrid, 2, ValueColumn)),
                                            GetReal(CellText(MessGrid, 3, ValueColumn))));
    // After the search the library table's cursor is left on its last record.
    FrmColorDB->COLORLIBTAB->last();
}

void TFrmAcceptColor::SaveToDBbtnClick()
{
    ensureBuilt();
    const QString name = CellText(MessGrid, NameRow, ValueColumn);
    // The window stays open, so the user can give the name or value.
    if (name.isEmpty()) {
        prompt().information(this, windowTitle(), messageText(3));
        return;
    }
    // Row 1 is the L value the save needs; an empty one refuses the save and keeps the window
    // open.
    if (CellText(MessGrid, 1, ValueColumn).isEmpty()) {
        prompt().information(this, windowTitle(), messageText(43));
        return;
    }
    // The library row is built from the grid and the swatch's screen value, so what is saved
    // matches what is shown.
    switch (saveToLibrary(this, name, libraryRow(MessGrid, ColShape->screenValue()))) {
    case SaveResult::Saved:
        // Only a save changes the outcome to Saved. A declined save closes with the Skipped
        // outcome that execModal set beforehand.
        m_outcome = Outcome::Saved;
        close();
        break;
    case SaveResult::Declined:
        close();
        break;
    case SaveResult::Refused: // told by the library's error handler; the colour can be saved again
    case SaveResult::Failed:
        break;
    }
}

void TFrmAcceptColor::cancelImport()
{
    // The outcome is set before close(), because closing hides the window and ends execModal's
    // wait.
    m_outcome = Outcome::CancelImport;
    close();
}

void TFrmAcceptColor::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves the whole import, not only this colour.
    if (event->key() == Qt::Key_Escape)
        cancelImport();
    else
        QWidget::keyPressEvent(event);
}

TFrmAcceptColor::Outcome TFrmAcceptColor::execModal()
{
    ensureBuilt();
    // The outcome is reset for each colour, so EXIT or the title-bar close yields Skipped unless a
    // handler sets something else.
    m_outcome = Outcome::Skipped;
    show();
    raise();
    activateWindow();
    // EXIT, a save or the window's close button hide it, which ends the wait.
    QEventLoop loop;
    // WaitForMoreEvents blocks until events arrive instead of spinning, and the loop ends as soon
    // as any path hides the window.
    while (isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return m_outcome;
}
