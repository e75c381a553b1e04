#pragma once

#include "charts/SpectrumChart.h"
#include "reports/CxfReader.h"

#include <QWidget>

class QKeyEvent;
class QLabel;
class QPushButton;
class QTableWidget;
namespace kzr::ui {
class ColourShape;
}

// Accepting a spectral colour from a colour-exchange file into the library; shown modally, once
// per colour of the file. Its controls are built on its first show or when a public operation
// needs them.
class TFrmAcceptColor : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmAcceptColor(QWidget *parent = nullptr);

    void SetLanguage();
    void ClearTables();
    // Fills the window for one colour whose samples start at `startWL` nm, `step` nm apart.
    // Shows the colour of a spectrum, or returns why it gives none to save (no sample inside the
    // tabled range) and shows nothing.
    QString SetData(const TCxFColor &color, int startWL, int step);

    void FindColorbtnClick();
    // Stores the colour and closes the window; refused (window open) without a name or L.
    void SaveToDBbtnClick();
    // How the user left the window for one colour of an import.
    enum class Outcome { Saved, Skipped, CancelImport };
    // Shows the window modally until it is closed: saved, skipped (EXIT, the close button), or
    // the rest of the import cancelled (Cancel import, Escape).
    Outcome execModal();

    // Builds the controls if they are not there yet (code that reads them on a window that
    // has not been shown calls this first).
    void ensureBuilt();
    void setVisible(bool visible) override;

    QTableWidget *MessGrid = nullptr, *FindResGrid = nullptr;
    kzr::ui::ColourShape *ColShape = nullptr;
    QWidget *SpektrumChart = nullptr;
    kzr::charts::SpectrumChart spectrum;
    QLabel *ClosestColorLabel = nullptr;
    // Says when the spectrum does not reach over the whole weighted range.
    QLabel *CoverageLabel = nullptr;
    QPushButton *SaveToDBbtn = nullptr, *FindColorbtn = nullptr, *Closebtn = nullptr,
                *CancelImportbtn = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cancelImport();

    Outcome m_outcome = Outcome::Skipped;
};

extern TFrmAcceptColor *FrmAcceptColor;
