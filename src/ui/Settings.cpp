#include "Settings.h"

#include "FormEvents.h"
#include "Language.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

TFrmSettings *FrmSettings = nullptr;

TFrmSettings::TFrmSettings(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle("KALMIR ZR Connect");
    PageControl1 = new QTabWidget(this);
    Devicetab = new QWidget;
    LanguageTab = new QWidget;
    ReportsTab = new QWidget;
    PageControl1->addTab(Devicetab, "Device");
    PageControl1->addTab(LanguageTab, "Language");
    PageControl1->addTab(ReportsTab, "Reports");

    Refreshbtn = new QPushButton("REFRESH", Devicetab);
    Connectbtn = new QPushButton("CONNECT", Devicetab);
    GetIDbtn = new QPushButton("GET ID", Devicetab);
    DeviceIDCard = new QTableWidget(5, 2, Devicetab);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Refreshbtn, Connectbtn, GetIDbtn})
        buttons->addWidget(b);
    auto *device = new QVBoxLayout(Devicetab);
    device->addLayout(buttons);
    device->addWidget(DeviceIDCard);

    ReportTextLabel = new QLabel(ReportsTab);
    ReportLogoLabel = new QLabel(ReportsTab);
    auto *reports = new QVBoxLayout(ReportsTab);
    reports->addWidget(ReportTextLabel);
    reports->addWidget(ReportLogoLabel);

    Closebtn = new QPushButton("EXIT", this);
    connect(Closebtn, &QPushButton::clicked, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(Closebtn, 0, Qt::AlignRight);
}

void TFrmSettings::SetLanguage()
{
    const int p = IndexOf("MAINPANEL");
    Connectbtn->setText(GetLanguageString(p + 1));
    Closebtn->setText(GetLanguageString(p + 3));
    Refreshbtn->setText(GetLanguageString(p + 7));
    GetIDbtn->setText(GetLanguageString(p + 8));
    const int m = IndexOf("MAINMENU");
    PageControl1->setTabText(PageControl1->indexOf(Devicetab), GetLanguageString(m + 2));
    // Set after the panel's entry: the menu's "Exit" wins on this button.
    Closebtn->setText(GetLanguageString(m + 6));
    PageControl1->setTabText(PageControl1->indexOf(ReportsTab), GetLanguageString(m + 11));
    ReportTextLabel->setText(GetLanguageString(m + 12));
    ReportLogoLabel->setText(GetLanguageString(m + 13));
}

void TFrmSettings::changeEvent(QEvent *event)
{
    if (IsActivation(this, event))
        SetLanguage();
    QWidget::changeEvent(event);
}
