#pragma once

#include <QWidget>

class QDateTimeEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// Density calibration of the instrument (service function): a reset,
// one density reading per channel beside the typed targets, the calibration date written into
// the instrument and a certificate. Its controls are built on its first show or when a public
// operation needs them.
class TCalDensFrm : public QWidget
{
    Q_OBJECT
public:
    explicit TCalDensFrm(QWidget *parent = nullptr);

    void SetLanguage();
    // Opening from the menu: CLEAR, the date now, and a new run (no CONFIG has failed yet).
    void BeginRun();
    // A measurement or density line from the instrument.
    void SetMessung(const QString &s);

    void ConnectbtnClick();
    void InitBtnClick();
    void SetZRbtnClick();
    void ClearTabbtnClick();
    void CertifybtnClick();
    void SaveMemoClick();
    void ClosebtnClick();

    // Builds the controls if they are not there yet (code that reads them on a window that
    // has not been shown calls this first).
    void ensureBuilt();
    void setVisible(bool visible) override;

    QTableWidget *MessGrid = nullptr, *DeviceIDCard = nullptr;
    QPushButton *Connectbtn = nullptr, *InitBtn = nullptr, *SetZRbtn = nullptr,
                *ClearTabbtn = nullptr, *Certifybtn = nullptr, *Closebtn = nullptr,
                *SaveMemo = nullptr;
    QDateTimeEdit *DateTimePicker1 = nullptr;
    QPlainTextEdit *CalRepMemo = nullptr;

private:
    // Sends a step and waits for its answer; an unanswered or refused step is reported, naming
    // the command and the button.
    bool confirmedStep(const QByteArray &command, const QString &awaited, int timeoutMs,
                       const QString &button);

    // A CONFIG of this run failed: the instrument does not hold the calibration date.
    bool m_configFailed = false;
};

extern TCalDensFrm *CalDensFrm;
