#include "ui/Windows.h"

#include "ui/AboutFrm.h"
#include "ui/AcceptColorFrm.h"
#include "ui/CalDens.h"
#include "ui/ColorDB.h"
#include "ui/GetData.h"
#include "ui/MatchZR.h"
#include "ui/Messung.h"
#include "ui/SaveRefDlg.h"
#include "ui/Settings.h"
#include "ui/main.h"

void CreateWindows()
{
    // The main window comes first: it loads the language and the configuration that the
    // others rely on. The others are its children so they have no task-bar button of their
    // own and end with it.
    FrmMain = new TFrmMain;
    FrmColorDB = new TFrmColorDB(FrmMain);
    FrmSettings = new TFrmSettings(FrmMain);
    FrmMess = new TFrmMess(FrmMain);
    FrmAbout = new TFrmAbout(FrmMain);
    MatchFrm = new TMatchFrm(FrmMain);
    GetDataFrm = new TGetDataFrm(FrmMain);
    CalDensFrm = new TCalDensFrm(FrmMain);
    SaveCalFrm = new TSaveCalFrm(FrmMain);
    FrmAcceptColor = new TFrmAcceptColor(FrmMain);
}

void DestroyWindows()
{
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
}
