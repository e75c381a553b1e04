#include "ui/GetData.h"

#include "ui/GridCells.h"

#include "core/Language.h"
#include "data/Database.h"
#include "ui/FormEvents.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

using namespace kzr::core;
using namespace kzr::device;
using namespace kzr::data;
using namespace kzr::ui;

TGetDataFrm *GetDataFrm = nullptr;

TGetDataFrm::TGetDataFrm(QWidget *parent) : QMainWindow(parent)
{
    setWindowFlag(Qt::Window);
    setWindowTitle("KALMIR ZR Connect");
    KALMIRDBData = new Database("ZRDATADB", false, this);
    // Nothing is opened before the main window's first activation.
    KALMIRDBData->disconnect();
    KALMIRDBData->setFileName(QString());
    OnActivation(this, [this] { SetLanguage(); });
}

void TGetDataFrm::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QMainWindow::setVisible(visible);
}

void TGetDataFrm::ensureBuilt()
{
    if (File1)
        return;
    File1 = menuBar()->addMenu("File");
    OpenDatabase1 = File1->addAction("Open Database");
    CreateDatabase1 = File1->addAction("Create Database");
    Exit1 = File1->addAction("Exit", this, &QWidget::close);

    auto *central = new QWidget(this);
    auto *top = new QHBoxLayout;
    ClearTabbtn = new QToolButton(central);
    ClearTabbtn->setText("CLEAR");
    Exportbtn = new QToolButton(central);
    Exportbtn->setText("SAVE");
    PDFbtn = new QToolButton(central);
    PDFbtn->setText("PDF");
    Closebtn = new QToolButton(central);
    Closebtn->setText("EXIT");
    connect(Closebtn, &QToolButton::clicked, this, &QWidget::close);
    for (QToolButton *b : {ClearTabbtn, Exportbtn, PDFbtn, Closebtn})
        top->addWidget(b);
    top->addStretch(1);

    PageControl1 = new QTabWidget(central);
    COLORPAGE = new QWidget;
    PageControl1->addTab(COLORPAGE, "COLOR");
    JobIDLabel = new QLabel("JOB ID", COLORPAGE);
    InfoLabel = new QLabel("INFO", COLORPAGE);
    FromLabel = new QLabel("From:", COLORPAGE);
    ToLabel = new QLabel("To:", COLORPAGE);
    auto *labels = new QGridLayout(COLORPAGE);
    labels->addWidget(JobIDLabel, 0, 0);
    labels->addWidget(InfoLabel, 0, 1);
    labels->addWidget(FromLabel, 1, 0);
    labels->addWidget(ToLabel, 1, 1);
    DATAGrid = new QTableWidget(COLORPAGE);
    labels->addWidget(DATAGrid, 2, 0, 1, 2);

    auto *layout = new QVBoxLayout(central);
    layout->addLayout(top);
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    StatusPanel0 = new QLabel(m_databaseName);
    StatusPanel0->setFixedWidth(300);
    statusBar()->addWidget(StatusPanel0);
}

void TGetDataFrm::ShowDatabaseName(const QString &name)
{
    m_databaseName = name;
    if (StatusPanel0)
        StatusPanel0->setText(name);
}

TGetDataFrm::~TGetDataFrm()
{
    KALMIRDBData->disconnect();
}

bool TGetDataFrm::OpenMeasurementDatabase(const QString &path, QString *error)
{
    KALMIRDBData->disconnect();
    KALMIRDBData->setFileName(path);
    if (KALMIRDBData->connect())
        return true;
    *error = KALMIRDBData->lastError();
    return false;
}

void TGetDataFrm::SetLanguage()
{
    ensureBuilt();
    const int m = IndexOf("MAINMENU");
    File1->setTitle(GetLanguageString(m + 1));
    Exit1->setText(GetLanguageString(m + 6));
    OpenDatabase1->setText(GetLanguageString(m + 8));
    CreateDatabase1->setText(GetLanguageString(m + 9));
    const int p = IndexOf("MAINPANEL");
    Closebtn->setText(GetLanguageString(p + 3));
    ClearTabbtn->setText(GetLanguageString(p + 13));
    JobIDLabel->setText(GetLanguageString(p + 15));
    Exportbtn->setText(GetLanguageString(p + 25));
    PageControl1->setTabText(0, GetLanguageString(p + 26));
    InfoLabel->setText(GetLanguageString(p + 28));
    FromLabel->setText(GetLanguageString(p + 29));
    ToLabel->setText(GetLanguageString(p + 30));
    PDFbtn->setText(GetLanguageString(p + 35));
}

void TGetDataFrm::SetMessung(const QString &s)
{
    ensureBuilt();
    AppendLineRow(DATAGrid, s);
}
