#include "ui/ColorDB.h"

#include "core/Language.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"
#include "data/TableModel.h"
#include "ui/FormEvents.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kzr::core;
using namespace kzr::data;
using namespace kzr::ui;

TFrmColorDB *FrmColorDB = nullptr;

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
    COLORLIBSRC = new TableModel(COLORLIBTAB, {"Name", "RGB"}, this);
    JOBTABSRC = new TableModel(JOBTAB, {"JOBID", "CUSTOMER"}, this);

    // Nothing is opened before the main window's first activation.
    KALMIRDB->disconnect();
    KALMIRDB->setFileName(QString());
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
    if (StartMessbtn)
        return;
    StartMessbtn = new QToolButton(this);
    StartMessbtn->setText("Measure");
    Exportbtn = new QToolButton(this);
    Exportbtn->setText("Export");
    Closebtn = new QToolButton(this);
    Closebtn->setText("EXIT");
    connect(Closebtn, &QToolButton::clicked, this, &QWidget::close);
    auto *top = new QHBoxLayout;
    for (QToolButton *b : {StartMessbtn, Exportbtn, Closebtn})
        top->addWidget(b);
    top->addStretch(1);

    PageControl1 = new QTabWidget(this);
    ColorsTab = new QWidget;
    JobsTab = new QWidget;
    Customerstab = new QWidget;
    PageControl1->addTab(ColorsTab, "Colors");
    PageControl1->addTab(JobsTab, "Jobs");
    PageControl1->addTab(Customerstab, "Customers");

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
}

TFrmColorDB::~TFrmColorDB()
{
    KALMIRDB->disconnect();
}

bool TFrmColorDB::OpenWorkingDatabase(const QString &path, QString *error)
{
    KALMIRDB->disconnect();
    KALMIRDB->setFileName(path);
    const bool opened =
        KALMIRDB->connect() && COLORLIBTAB->open() && JOBTAB->open() && CUSTOMERTAB->open();
    if (!opened) {
        *error = !KALMIRDB->isConnected()   ? KALMIRDB->lastError()
                 : !COLORLIBTAB->isActive() ? COLORLIBTAB->lastError()
                 : !JOBTAB->isActive()      ? JOBTAB->lastError()
                                            : CUSTOMERTAB->lastError();
        KALMIRDB->disconnect();
    }
    return opened;
}

void TFrmColorDB::ShowPage(int page)
{
    ensureBuilt();
    PageControl1->setCurrentIndex(page);
    show();
    raise();
    activateWindow();
}

void TFrmColorDB::SetLanguage()
{
    ensureBuilt();
    const int p = IndexOf("MAINPANEL");
    Closebtn->setText(GetLanguageString(p + 3));
    StartMessbtn->setText(GetLanguageString(p + 9));
    PageControl1->setTabText(0, GetLanguageString(p + 11));
    PageControl1->setTabText(1, GetLanguageString(p + 12));
    PageControl1->setTabText(2, GetLanguageString(p + 16));
    Exportbtn->setText(GetLanguageString(p + 25));
}

void TFrmColorDB::FormActivate()
{
    ensureBuilt();
    SetLanguage();
    StatusPanel1->setText(KALMIRDB->fileName());
}
