#pragma once

#include "data/ReferenceSets.h"
#include "service/Matching.h"

#include <QStringList>
#include <QWidget>
#include <array>

class QBoxLayout;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TDDDBGrid;
namespace kzr::ui {
class ColourShape;
}

// Device matching: the instrument's calibration table is read, the weights searched so that the
// colours computed from the raw readings of known references come closest to them, and the
// result written back. The computation is kzr::service's; the window holds the grid of
// references and readings, the reference sets, the readings file and the certificate. Its
// controls are built on its first show or when a public operation needs them.
class TMatchFrm : public QWidget
{
    Q_OBJECT
public:
    explicit TMatchFrm(QWidget *parent = nullptr);

    void SetLanguage();
    void UpdateRefList();

    // A calibration-table line and an ADC line from the instrument; while MATCH runs they wait
    // for its end.
    void SetCAlTAble(const QString &s);
    void SetADCValue(const QString &s);

    void InitMessGrid();
    void GetRefLab();
    void GetXYZADC(int k, double &X, double &Y, double &Z) const;
    void NormWhite(double &X, double &Y, double &Z) const;
    void SetADCToGrid(int adc, int row, bool redraw);
    double SetAVGdELabel();
    double GetAllDE(bool redraw);
    void MatchColor();

    // Handlers.
    void ClearTabbtnClick();
    void SavebtnClick();
    void ConnectbtnClick();
    void InitBtnClick();
    void MatchbtnClick() { MatchColor(); }
    void SetZRbtnClick();
    void CertifybtnClick();
    void ClosebtnClick();
    void RefListChange();
    void SaveReadingsbtnClick();
    void LoadReadingsbtnClick();
    // Tells how many of the references offered did not fit the grid (nothing when all did).
    void ReferencesLeftOut(int offered);
    // A colour of the library dropped at a point of the grid's viewport.
    void MessGridDragDrop(QPoint at);

    // Ends a running MATCH after its current round (EXIT, closing the window, quitting).
    void requestStop() { CALSTOP = true; }
    bool matchRunning() const { return m_running; }
    const kzr::service::MatchState &matchState() const { return m_state; }

    // Builds the controls if they are not there yet (code that reads them on a window that
    // has not been shown calls this first).
    void ensureBuilt();
    void setVisible(bool visible) override;

    QPushButton *ClearTabbtn = nullptr, *Savebtn = nullptr, *Connectbtn = nullptr,
                *InitBtn = nullptr, *Matchbtn = nullptr, *SetZRbtn = nullptr, *Certifybtn = nullptr,
                *Closebtn = nullptr;
    QTableWidget *MessGrid = nullptr, *DeviceIDCard = nullptr, *CALTable = nullptr;
    QProgressBar *PRGBar = nullptr;
    QLabel *RefLabel = nullptr, *dELabel = nullptr, *AVGdELabel = nullptr, *ITLabel = nullptr,
           *LoopLabel = nullptr;
    QComboBox *RefList = nullptr;
    QDateTimeEdit *DateTimePicker1 = nullptr;
    kzr::ui::ColourShape *ColShape = nullptr;
    QPushButton *SaveReadingsbtn = nullptr, *LoadReadingsbtn = nullptr;
    QLineEdit *Loopedit = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *DevicePage = nullptr, *ColorsPage = nullptr;
    QPlainTextEdit *CalRepMemo = nullptr;
    TDDDBGrid *SelColGrid = nullptr;

    // Display colour of each row's measured colour; -1 = none.
    std::array<qint32, kzr::service::MaxMatchRows> RGBVAlues{};
    bool CALSTOP = false;

signals:
    // A MATCH starts (true) or has ended (false).
    void matchRunningChanged(bool running);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTopBar(QBoxLayout *bar);
    QWidget *buildRightPanel();
    QWidget *buildPages();
    void setRunning(bool running);
    void loadCertificateText();
    void showTable();
    // The references of the grid's data rows (columns 0 to 4), from row 1.
    QList<kzr::data::ReferenceTexts> gridReferences() const;
    void reportMessage(const QString &text);
    // Saving `rows` references under `name`: true when no set of that name holds references, or
    // the user agrees to replace them.
    bool confirmReplace(const QString &name, int rows);

    kzr::service::MatchState m_state;
    bool m_running = false;
    // Lines that arrived during a MATCH: true for a calibration-table line, else an ADC line.
    QList<std::pair<bool, QString>> m_deferredLines;
};

extern TMatchFrm *MatchFrm;
