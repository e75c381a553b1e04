#include "Windows.h"

#include "AboutFrm.h"
#include "AcceptColorFrm.h"
#include "CalDens.h"
#include "ColorDB.h"
#include "GetData.h"
#include "MatchZR.h"
#include "Messung.h"
#include "SaveRefDlg.h"
#include "Settings.h"
#include "main.h"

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
