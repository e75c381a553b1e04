#include "ui/Windows.h"

#include "core/Home.h"
#include "core/Language.h"
#include "core/Profile.h"
#include "core/QtTranslation.h"
#include "device/Session.h"
#include "device/WaitLoop.h"
#include "ui/AboutFrm.h"
#include "ui/AcceptColorFrm.h"
#include "ui/CalDens.h"
#include "ui/ColorDB.h"
#include "ui/ConfigWrite.h"
#include "ui/FormEvents.h"
#include "ui/GetData.h"
#include "ui/MatchZR.h"
#include "ui/Messung.h"
#include "ui/SaveRefDlg.h"
#include "ui/ServerWait.h"
#include "ui/Settings.h"
#include "ui/main.h"

#include <QApplication>
#include <QLocale>
#include <QWindow>

using namespace kzr::core;
using namespace kzr::device;
using namespace kzr::ui;

namespace {

InstrumentSession *Session = nullptr;

// A full measurement line goes to the first showing of the measurement, log and
// density-calibration windows.
void routeMeasurement(const QString &line)
{
    if (FrmMess->isVisible())
        FrmMess->SetMessung(line);
    else if (GetDataFrm->isVisible())
        GetDataFrm->SetMessung(line);
    else if (CalDensFrm->isVisible())
        CalDensFrm->SetMessung(line);
}

void routeDensity(const QString &line)
{
    if (CalDensFrm->isVisible())
        CalDensFrm->SetMessung(line);
}

void routeLines(InstrumentSession &session)
{
    QObject::connect(&session, &InstrumentSession::measurementLine, &routeMeasurement);
    QObject::connect(&session, &InstrumentSession::densityLine, &routeDensity);
    // The matching window takes its lines whether it is showing or not.
    QObject::connect(&session, &InstrumentSession::calibrationTableLine,
                     [](const QString &line) { MatchFrm->SetCAlTAble(line); });
    QObject::connect(&session, &InstrumentSession::adcLine,
                     [](const QString &line) { MatchFrm->SetADCValue(line); });
}

bool isWindowOf(const QObject *target, const QWidget *window)
{
    return window && (target == window || target == window->windowHandle());
}

// Only the main window's and the settings window's closes (and the quit) wait for the end of a
// running exchange; every dialog, menu and tooltip closes at once. A close taken hides the
// settings window.
void deferClosesDuringWaits()
{
    WaitLoop::setCloseDeferred([](QObject *target) {
        return isWindowOf(target, FrmMain) || isWindowOf(target, FrmSettings);
    });
    WaitLoop::setDeferredHandler([] {
        if (FrmSettings)
            FrmSettings->hide();
        // A running MATCH ends after its round, so the close or quit comes soon.
        if (MatchFrm)
            MatchFrm->requestStop();
    });
    WaitLoop::setCloseReplay([](QObject *target) {
        if (auto *widget = qobject_cast<QWidget *>(target))
            widget->close();
        else if (auto *window = qobject_cast<QWindow *>(target))
            window->close();
    });
}

} // namespace

void CreateWindows()
{
    Session = new InstrumentSession;
    // The main window comes first: it loads the language and the configuration that the
    // others rely on. The others are its children so they have no task-bar button of their
    // own and end with it.
    FrmMain = new TFrmMain;
    // From here on, with the language loaded, a statement that waits for a server keeps the
    // windows answering.
    installServerWait();
    FrmColorDB = new TFrmColorDB(FrmMain);
    FrmSettings = new TFrmSettings(*Session, FrmMain);
    FrmMess = new TFrmMess(FrmMain);
    FrmAbout = new TFrmAbout(FrmMain);
    MatchFrm = new TMatchFrm(FrmMain);
    GetDataFrm = new TGetDataFrm(FrmMain);
    CalDensFrm = new TCalDensFrm(FrmMain);
    SaveCalFrm = new TSaveCalFrm(FrmMain);
    FrmAcceptColor = new TFrmAcceptColor(FrmMain);
    for (QWidget *window : std::initializer_list<QWidget *>{
             FrmColorDB, FrmSettings, FrmMess, MatchFrm, GetDataFrm, CalDensFrm, FrmAcceptColor})
        KeepOnScreen(window);
    routeLines(*Session);
    deferClosesDuringWaits();
    // The service windows wait while a MATCH runs.
    QObject::connect(MatchFrm, &TMatchFrm::matchRunningChanged, FrmMain, [](bool running) {
        FrmMain->CalibrateDensity1->setEnabled(!running);
        FrmMain->MatchDevice1->setEnabled(!running);
    });
}

void DestroyWindows()
{
    removeServerWait();
    delete FrmMain;
    FrmMain = nullptr;
    FrmColorDB = nullptr;
    FrmSettings = nullptr;
    FrmMess = nullptr;
    FrmAbout = nullptr;
    MatchFrm = nullptr;
    GetDataFrm = nullptr;
    CalDensFrm = nullptr;
    SaveCalFrm = nullptr;
    FrmAcceptColor = nullptr;
    delete Session;
    Session = nullptr;
    // Qt's own texts go back to English with the windows whose language they followed.
    useQtTranslation(QString());
}

namespace kzr::ui {

kzr::device::InstrumentSession &session()
{
    return *Session;
}

void switchLanguage(const QString &language)
{
    FrmMain->Sprache = language;
    LoadLanguage(language);
    useQtTranslation(language);
    // Windows built so far take the language's locale; those built later get it by default.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->setLocale(QLocale());
    FrmSettings->SetLanguage();
    storeSetting(FrmSettings, "KALMIRZR", "SPRACHE", language);
    FrmMain->SetLanguage();
    FrmColorDB->SetLanguage();
    FrmMess->SetLanguage();
    CalDensFrm->SetLanguage();
    SaveCalFrm->SetLanguage();
    GetDataFrm->SetLanguage();
    FrmAbout->SetLanguage();
    MatchFrm->SetLanguage();
    FrmAcceptColor->SetLanguage();
}

} // namespace kzr::ui
