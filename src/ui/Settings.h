#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTimer;
namespace kzr::device {
class ReceiveLog;
}
namespace kzr::device {
class SerialLink;
}
namespace kzr::device {
struct ScreenRow;
}

namespace kzr::device {
class InstrumentSession;
}

// The settings window. It shows the instrument session (the one serial link, its state, the
// receive log) and connects it, and holds the language, report text and logo settings and the
// capture of the instrument's display. The link state and the display picture (ZRImage) exist
// from start; the window's controls are built on its first show or when a public operation
// needs them.
class TFrmSettings : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmSettings(kzr::device::InstrumentSession &session, QWidget *parent = nullptr);

    // Link state shared by every window that talks to the instrument: the session's own.
    kzr::device::SerialLink *RS;
    bool &WaitResponse;
    QString &Response;
    qint32 &ZRScreenOn;
    kzr::device::ReceiveLog *Log;

    // Link operations, carried out by the session.
    void RSSendString(const QByteArray &s);
    bool RSSendWaitStr(const QByteArray &s, const QString &w, qint32 TimeOut);
    bool RSWaitResponse(const QString &s, qint32 TimeOut);
    void delay(quint32 ms);
    void RSReceiveData(const QByteArray &data);
    // Returns false when the line could not be handled (a bad screen row): the rest of the
    // received block is then dropped.
    bool ParseString(const QString &s);

    // Connection and identity.
    void ConnectbtnClick();
    void RefreshbtnClick();
    void GetIDbtnClick();
    // Whether the instrument answered the identity request.
    bool CheckID();
    // What CONNECT of another window achieved.
    enum class Connection { NoPort, NoAnswer, Identified };
    // CONNECT of the main, density-calibration and matching windows: connect, identify and
    // copy the identity card into `card`. A port that does not open, or opens without an
    // instrument answering, is reported (why it did not open, or that nobody answered), and
    // the card is emptied. While the identity is awaited a notice offers Cancel: the
    // configuration is then not asked for, and the user hears how far it got.
    Connection ConnectAndIdentify(QTableWidget *card);
    // Why the link's last open failed, for the user: no device, no permission (and how to get
    // it), or the system's words.
    QString openFailureMessage() const;
    // Shows beside each port number the device it names now and what the adapter says of
    // itself; runs when the window is shown and every few seconds while it is.
    void refreshPortList();

    // Settings.
    void FormActivate();
    void SetLanguage();
    void LangFilesClick();
    void SaveTextbtnClick();
    void OpenLogoImgbtnClick();
    void GetScreenClick();
    void SaveScreenClick();
    void CopyScreenClick();
    void ColorBox1CloseUp();
    void ClosebtnClick();

    // Builds the controls if they are not there yet (code that reads them on a window that
    // has not been shown calls this first).
    void ensureBuilt();
    void setVisible(bool visible) override;

    QImage ZRImage;
    QTabWidget *PageControl1 = nullptr;
    QWidget *Devicetab = nullptr, *LanguageTab = nullptr, *ReportsTab = nullptr;
    QGroupBox *Comgrp = nullptr;
    QButtonGroup *ComButtons = nullptr;
    // Beside each port's button: its device and adapter.
    QList<QLabel *> PortDevices;
    QPushButton *Connectbtn = nullptr, *Refreshbtn = nullptr, *GetIDbtn = nullptr,
                *Closebtn = nullptr;
    QPushButton *GetScreen = nullptr, *SaveScreen = nullptr, *CopyScreen = nullptr;
    QComboBox *ColorBox1 = nullptr;
    QTableWidget *DeviceIDCard = nullptr;
    QLabel *ZRImageView = nullptr;
    QPlainTextEdit *RxMemo = nullptr;
    QListWidget *LangFiles = nullptr;
    QLabel *ReportTextLabel = nullptr, *ReportLogoLabel = nullptr, *LogoImg = nullptr;
    QPlainTextEdit *BottomText = nullptr;
    QPushButton *SaveTextbtn = nullptr, *OpenLogoImgbtn = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusText = nullptr;

private:
    QWidget *buildDeviceTab();
    QWidget *buildLanguageTab();
    QWidget *buildReportsTab();
    void setMainStatus(const QString &text);
    void selectRememberedPort();
    void followLog();
    void setLastLogLine(const QString &line);
    void showScreen();
    void drawScreenRow(const kzr::device::ScreenRow &row, int imageRow);
    void linkLost();
    void reportError(const QString &message);

    kzr::device::InstrumentSession &m_session;
    QTimer *m_portPoll = nullptr;
};

extern TFrmSettings *FrmSettings;
