#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The settings window: serial link, identity card, screen capture, language and reports.
class TFrmSettings : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmSettings(QWidget *parent = nullptr);

    void SetLanguage();

    QTabWidget *PageControl1;
    QWidget *Devicetab, *LanguageTab, *ReportsTab;
    QPushButton *Connectbtn, *Refreshbtn, *GetIDbtn, *Closebtn;
    QTableWidget *DeviceIDCard;
    QLabel *ReportTextLabel, *ReportLogoLabel;

protected:
    void changeEvent(QEvent *event) override;
};

extern TFrmSettings *FrmSettings;
