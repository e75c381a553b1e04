/*
 * Builds and runs the settings window around one instrument session. The window's link fields are
 * references into the session, its link operations forward to it, and the session's signals feed
 * the display picture, the receive-log memo and the not-connected status. Controls are created
 * lazily by ensureBuilt, which the methods that touch them call first; showing the window also
 * relabels the ports and starts a poll timer, which hiding stops. ConnectAndIdentify chains a port
 * scan, a connect to the remembered port and CheckID behind a cancellable notice, then copies the
 * identity card into the caller's table. The language, report text and logo settings are read on
 * activation and written to files in HomeDir.
 */
#include "ui/Settings.h"

#include "core/FileSearch.h"
#include "core/Home.h"
#include "core/Language.h"
#include "core/LanguageTexts.h"
#include "core/Profile.h"
#include "core/SaveFile.h"
#include "device/Identity.h"
#include "device/Protocol.h"
#include "device/ReceiveLog.h"
#include "device/Screen.h"
#include "device/SerialLink.h"
#include "device/Session.h"
#include "ui/ConfigWrite.h"
#include "ui/FileShown.h"
#include "ui/FormEvents.h"
#include "ui/GridCells.h"
#include "ui/Prompt.h"
#include "ui/ReportLogo.h"
#include "ui/WaitNotice.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

using namespace kzr::core;
using namespace kzr::device;
using namespace kzr::ui;

TFrmSettings *FrmSettings = nullptr;

namespace {

// Button id i stands for port number i + 1, so ids 0..7 are com1..com8.
constexpr int PortCount = 8;
// Fill of the display picture until capture rows paint over it.
const QColor ScreenStartColor(136, 0, 21);
// Both files live in HomeDir: FormActivate reads them, and the Save and Open buttons write them.
const char *const ReportTextFile = "REPORTTEXT.txt";
const char *const CustomLogoFile = "CUSTOMLOGO.jpg";
// MESSAGES entry: "%1" (the port) is open, but no instrument answered.
constexpr int NoAnswerText = 21;
// WAITS entries: a port that did not open, "%1" the port and "%2" its device: there is no device,
// the user may not open it, another reason ("%3").
constexpr int NoDeviceText = 17;
constexpr int NoPermissionText = 18;
constexpr int NotOpenedText = 19;
// How often the port list looks for adapters plugged in or pulled while the window is shown.
constexpr int PortPollMs = 2000;
// WINDOWSDAY entries: a screen row cut short ("%1" the row, "%2" its length) or holding a pair
// that is no byte ("%1" the pair, "%2" the row); CONNECT waiting for, and cancelled without or
// after, the identity ("%1" the port).
constexpr int ScreenRowCutShortText = 1;
constexpr int ScreenRowNotHexText = 2;
constexpr int ConnectWaitingText = 6;
constexpr int ConnectCancelledText = 7;
constexpr int ConnectCancelledIdentifiedText = 8;

// A cut-short row gives its row number and character count; any other error gives the pair and
// then the row number, matching the order of each entry's placeholders.
QString screenRowErrorText(const ScreenRowError &error)
{
    if (error.kind == ScreenRowError::Kind::CutShort)
        return windowsDayText(ScreenRowCutShortText).arg(error.rowNumber).arg(error.characters);
    return windowsDayText(ScreenRowNotHexText).arg(error.pair).arg(error.rowNumber);
}

} // namespace

// WaitResponse, Response and ZRScreenOn are references, so writing them here changes the session's
// own state. Signals are connected now because screen rows and link loss can arrive before the
// window is ever shown.
TFrmSettings::TFrmSettings(InstrumentSession &session, QWidget *parent)
    : QWidget(parent, Qt::Window), RS(&session.link()), WaitResponse(session.waiting),
      Response(session.response), ZRScreenOn(session.screenRowsExpected), Log(&session.log()),
      m_session(session)
{
    setWindowTitle("KALMIR ZR Connect Settings");
    // 204 by 99 pixels; showScreen displays it doubled, at 408 by 198.
    ZRImage = QImage(204, 99, QImage::Format_RGB32);
    ZRImage.fill(ScreenStartColor);
    connect(&session, &InstrumentSession::screenRow, this, &TFrmSettings::drawScreenRow);
    connect(&session, &InstrumentSession::screenRowFailed, this,
            [this](const ScreenRowError &error) { reportError(screenRowErrorText(error)); });
    connect(&session, &InstrumentSession::linkLost, this, &TFrmSettings::linkLost);
    OnActivation(this, [this] { FormActivate(); });
}

void TFrmSettings::setVisible(bool visible)
{
    // Building happens before the base class shows the window, so it appears complete. The timer
    // exists only after building, hence the null check when hiding.
    if (visible) {
        ensureBuilt();
        refreshPortList();
        m_portPoll->start();
    } else if (m_portPoll) {
        m_portPoll->stop();
    }
    QWidget::setVisible(visible);
}

void TFrmSettings::ensureBuilt()
{
    // PageControl1 doubles as the built flag. It is set before SetLanguage runs at the end, so
    // SetLanguage's own ensureBuilt call returns at once instead of building twice.
    if (PageControl1)
        return;
    Closebtn = new QPushButton("EXIT", this);
    auto *top = new QHBoxLayout;
    top->addWidget(Closebtn);
    top->addStretch(1);

    PageControl1 = new QTabWidget(this);
    Devicetab = buildDeviceTab();
    LanguageTab = buildLanguageTab();
    ReportsTab = buildReportsTab();
    PageControl1->addTab(LanguageTab, "Language");
    PageControl1->addTab(Devicetab, "Device");
    PageControl1->addTab(ReportsTab, "Reports");
    // The Device tab opens first, although Language is added first.
    PageControl1->setCurrentWidget(Devicetab);

    StatusBar1 = new QStatusBar(this);
    StatusText = new QLabel;
    StatusBar1->addWidget(StatusText, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(StatusBar1);

    connect(Closebtn, &QPushButton::clicked, this, &TFrmSettings::ClosebtnClick);
    m_portPoll = new QTimer(this);
    m_portPoll->setInterval(PortPollMs);
    connect(m_portPoll, &QTimer::timeout, this, &TFrmSettings::refreshPortList);
    // followLog needs RxMemo from buildDeviceTab, and SetLanguage needs every control, so both run
    // last.
    followLog();
    SetLanguage();
}

// The log keeps every line while the window is not built: the memo starts from its current
// lines and then mirrors it through its signals.
void TFrmSettings::followLog()
{
    RxMemo->setPlainText(Log->lines().join('\n'));
    connect(Log, &ReceiveLog::cleared, RxMemo, &QPlainTextEdit::clear);
    // Each change rewrites the memo's last block with the growing line. A completed line is
    // written in full and then a new empty block is opened, so the last block always stands for
    // the log's current line.
    connect(Log, &ReceiveLog::currentLineChanged, this, &TFrmSettings::setLastLogLine);
    connect(Log, &ReceiveLog::lineCompleted, this, [this](const QString &line) {
        setLastLogLine(line);
        QTextCursor cursor(RxMemo->document()->lastBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertBlock();
    });
    // Selecting from the first block's start to the next block's start takes the line and its
    // break, so the memo drops its oldest line just as the log does.
    connect(Log, &ReceiveLog::firstLineDropped, this, [this] {
        QTextCursor cursor(RxMemo->document()->firstBlock());
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });
}

QWidget *TFrmSettings::buildDeviceTab()
{
    auto *tab = new QWidget;
    Comgrp = new QGroupBox("Serial Interface ", tab);
    ComButtons = new QButtonGroup(Comgrp);
    auto *ports = new QGridLayout(Comgrp);
    for (int i = 0; i < PortCount; ++i) {
        auto *button = new QRadioButton(QString("com%1").arg(i + 1), Comgrp);
        ComButtons->addButton(button, i);
        // Two columns of four ports: port i goes to row i % 4, with its button in column 2*(i/4)
        // and its label one column to the right. For example, i = 5 (com6) sits in row 1, columns
        // 2 and 3.
        ports->addWidget(button, i % 4, 2 * (i / 4));
        PortDevices << new QLabel(Comgrp);
        ports->addWidget(PortDevices.last(), i % 4, 2 * (i / 4) + 1);
    }
    // Id 1 (com2) is checked until a remembered port is selected.
    ComButtons->button(1)->setChecked(true);

    Refreshbtn = new QPushButton("REFRESH", tab);
    Connectbtn = new QPushButton("CONNECT", tab);
    GetIDbtn = new QPushButton("GET ID", tab);
    connect(Refreshbtn, &QPushButton::clicked, this, &TFrmSettings::RefreshbtnClick);
    connect(Connectbtn, &QPushButton::clicked, this, &TFrmSettings::ConnectbtnClick);
    connect(GetIDbtn, &QPushButton::clicked, this, &TFrmSettings::GetIDbtnClick);

    DeviceIDCard = MakeIdentityCard(150, tab);

    ZRImageView = new QLabel(tab);
    ColorBox1 = new QComboBox(tab);
    // Each item's data holds its QColor, which ColorBox1CloseUp reads back to fill the picture.
    for (const QColor &color :
         {QColor(Qt::black), QColor(128, 0, 0), QColor(0, 128, 0), QColor(128, 128, 0),
          QColor(0, 0, 128), QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 128),
          QColor(192, 192, 192), QColor(Qt::red), QColor(Qt::green), QColor(Qt::yellow),
          QColor(Qt::blue), QColor(Qt::magenta), QColor(Qt::cyan), QColor(Qt::white)}) {
        QPixmap swatch(16, 16);
        swatch.fill(color);
        ColorBox1->addItem(QIcon(swatch), color.name(), color);
    }
    GetScreen = new QPushButton("GetScreen", tab);
    SaveScreen = new QPushButton("SaveScreen", tab);
    CopyScreen = new QPushButton("CopyScreen", tab);
    connect(ColorBox1, &QComboBox::activated, this, &TFrmSettings::ColorBox1CloseUp);
    connect(GetScreen, &QPushButton::clicked, this, &TFrmSettings::GetScreenClick);
    connect(SaveScreen, &QPushButton::clicked, this, &TFrmSettings::SaveScreenClick);
    connect(CopyScreen, &QPushButton::clicked, this, &TFrmSettings::CopyScreenClick);
    // ZRImageView exists now, so the picture, possibly already painted from earlier rows, is shown
    // at once.
    showScreen();

    RxMemo = new QPlainTextEdit(tab);
    RxMemo->setReadOnly(true);
    RxMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Fixed-pitch so the fixed positions of the instrument's lines line up.
    RxMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {Refreshbtn, Connectbtn, GetIDbtn})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *screenButtons = new QVBoxLayout;
    for (QWidget *w :
         std::initializer_list<QWidget *>{ColorBox1, GetScreen, SaveScreen, CopyScreen})
        screenButtons->addWidget(w);
    screenButtons->addStretch(1);
    auto *upper = new QHBoxLayout;
    upper->addWidget(Comgrp);
    upper->addLayout(buttons);
    upper->addWidget(DeviceIDCard, 0, Qt::AlignTop);
    upper->addWidget(ZRImageView);
    upper->addLayout(screenButtons);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(upper);
    layout->addWidget(RxMemo, 1);
    return tab;
}

QWidget *TFrmSettings::buildLanguageTab()
{
    auto *tab = new QWidget;
    LangFiles = new QListWidget(tab);
    LangFiles->setFlow(QListView::TopToBottom);
    LangFiles->setWrapping(true);
    LangFiles->setResizeMode(QListView::Adjust);
    connect(LangFiles, &QListWidget::itemClicked, this, &TFrmSettings::LangFilesClick);
    (new QVBoxLayout(tab))->addWidget(LangFiles);
    return tab;
}

QWidget *TFrmSettings::buildReportsTab()
{
    auto *tab = new QWidget;
    ReportTextLabel = new QLabel(tab);
    BottomText = new QPlainTextEdit(tab);
    SaveTextbtn = new QPushButton("Save", tab);
    ReportLogoLabel = new QLabel(tab);
    LogoImg = new QLabel(tab);
    LogoImg->setFixedSize(240, 128);
    OpenLogoImgbtn = new QPushButton("Open", tab);
    connect(SaveTextbtn, &QPushButton::clicked, this, &TFrmSettings::SaveTextbtnClick);
    connect(OpenLogoImgbtn, &QPushButton::clicked, this, &TFrmSettings::OpenLogoImgbtnClick);
    auto *grid = new QGridLayout(tab);
    grid->addWidget(ReportTextLabel, 0, 0);
    grid->addWidget(BottomText, 1, 0);
    grid->addWidget(SaveTextbtn, 2, 0, Qt::AlignLeft);
    grid->addWidget(ReportLogoLabel, 0, 1);
    grid->addWidget(LogoImg, 1, 1, Qt::AlignTop);
    grid->addWidget(OpenLogoImgbtn, 2, 1, Qt::AlignLeft);
    return tab;
}

// ---- link operations ----

void TFrmSettings::RSSendString(const QByteArray &s)
{
    m_session.send(s);
}

bool TFrmSettings::RSSendWaitStr(const QByteArray &s, const QString &w, qint32 TimeOut)
{
    return m_session.sendAndWait(s, w, TimeOut);
}

bool TFrmSettings::RSWaitResponse(const QString &s, qint32 TimeOut)
{
    return m_session.waitFor(s, TimeOut);
}

void TFrmSettings::delay(quint32 ms)
{
    m_session.delay(ms);
}

void TFrmSettings::RSReceiveData(const QByteArray &data)
{
    m_session.receive(data);
}

bool TFrmSettings::ParseString(const QString &s)
{
    return m_session.dispatch(s);
}

// ---- connection and identity ----

void TFrmSettings::setMainStatus(const QString &text)
{
    // FrmMain must already exist: its first status panel is written directly.
    FrmMain->StatusPanel0->setText(text);
}

void TFrmSettings::ConnectbtnClick()
{
    ensureBuilt();
    // The log is cleared and no screen rows are expected any more, before the old port is closed.
    Log->clear();
    ZRScreenOn = 0;
    RS->close();
    setMainStatus("NC");
    // checkedId is -1 when no button is checked; the link then keeps its current port number.
    const int selected = ComButtons->checkedId();
    if (selected >= 0)
        RS->setPortNumber(selected + 1);
    RS->open(cf_inifile);
    if (RS->isOpen()) {
        StatusText->setText(languageText(LanguageText::Connected));
        // The stored value is the button id, that is, the port number minus one; com3 is stored as
        // 2, the form selectRememberedPort reads back.
        storeSetting(this, "KALMIRZR", "COM", QString::number(RS->portNumber() - 1));
        setMainStatus(QString("com%1").arg(RS->portNumber()));
    } else {
        StatusText->setText(languageText(LanguageText::NotConnected));
        setMainStatus("NC");
    }
}

void TFrmSettings::refreshPortList()
{
    ensureBuilt();
    // Entries are read by index 0..PortCount-1. Each label shows the device path, followed by the
    // adapter in brackets when the adapter names itself.
    const QList<SerialLink::PortEntry> entries = SerialLink::portEntries(PortCount, cf_inifile);
    for (int i = 0; i < PortCount; ++i) {
        const SerialLink::PortEntry &entry = entries.at(i);
        PortDevices.at(i)->setText(entry.adapter.isEmpty()
                                       ? entry.path
                                       : QString("%1 (%2)").arg(entry.path, entry.adapter));
    }
}

// Every text gets the port name and the device path the link tried; only the fallback text also
// gets the system's error text as %3.
QString TFrmSettings::openFailureMessage() const
{
    const QString port = QString("com%1").arg(RS->portNumber());
    const QString path = RS->openedPath();
    const int w = IndexOf("WAITS");
    switch (RS->openError()) {
    case QSerialPort::DeviceNotFoundError:
        return GetLanguageString(w + NoDeviceText).arg(port, path);
    case QSerialPort::PermissionError:
        // A port in use by another program reports the same error; the text says both.
        return GetLanguageString(w + NoPermissionText).arg(port, path);
    default:
        return GetLanguageString(w + NotOpenedText).arg(port, path, RS->openErrorText());
    }
}

void TFrmSettings::selectRememberedPort()
{
    // Defaults to 0 (com1) when the profile holds no entry. An id outside 0..7 finds no button,
    // and the checked button stays as it was.
    const int remembered = GetPrivateProfileInt("KALMIRZR", "COM", 0, cf_inifile);
    if (QAbstractButton *button = ComButtons->button(remembered))
        button->setChecked(true);
}

// Probes every port in turn by checking its button and connecting. An uppercase caption marks a
// port that opened (COM3 against com3). Each probe clears the log, and each one that opens stores
// its id under KALMIRZR/COM, the key selectRememberedPort reads before the final connect.
void TFrmSettings::RefreshbtnClick()
{
    ensureBuilt();
    ZRScreenOn = 0;
    RS->close();
    for (int i = 0; i < PortCount; ++i) {
        ComButtons->button(i)->setChecked(true);
        ConnectbtnClick();
        ComButtons->button(i)->setText(QString(RS->isOpen() ? "COM%1" : "com%1").arg(i + 1));
    }
    selectRememberedPort();
    ConnectbtnClick();
}

void TFrmSettings::GetIDbtnClick()
{
    CheckID();
}

// Asks for the identity, then the configuration. Returns true once the identity has answered, even
// when the configuration is skipped after Cancel or gets no answer; rows 1 to 4 then keep what
// they held.
bool TFrmSettings::CheckID()
{
    ensureBuilt();
    ZRScreenOn = 0;
    // A failed wait returns before the card is touched.
    if (!RSSendWaitStr(cmdIdentity(), AwaitIdentity.text, AwaitIdentity.timeoutMs))
        return false;
    SetCell(DeviceIDCard, 0, 0, "KALMIR ZR");
    SetCell(DeviceIDCard, 0, 1, identityModel(Response));
    if (m_session.cancelRequested() ||
        !RSSendWaitStr(cmdConfig(), AwaitConfig.text, AwaitConfig.timeoutMs))
        return true;
    const ConfigFields fields = decodeConfig(Response);
    using T = LanguageText;
    const QStringList captions = {languageText(T::SerialNo), languageText(T::TypeLabel),
                                  languageText(T::ProductionLabel),
                                  languageText(T::CalibrationLabel)};
    const QStringList values = {fields.serial, fields.type, fields.production, fields.calibration};
    // Row r pairs captions[r - 1] with values[r - 1]; row 1 holds the serial number, and row 4 the
    // calibration.
    for (int row = 1; row <= 4; ++row) {
        SetCell(DeviceIDCard, row, 0, captions[row - 1]);
        SetCell(DeviceIDCard, row, 1, values[row - 1]);
    }
    return true;
}

TFrmSettings::Connection TFrmSettings::ConnectAndIdentify(QTableWidget *card)
{
    ensureBuilt();
    RefreshbtnClick();
    selectRememberedPort();
    ConnectbtnClick();
    const bool open = RS->isOpen();
    // The failure text is taken now, while openError still describes this open.
    const QString failure = open ? QString() : openFailureMessage();
    // The card never shows an earlier instrument, nor a part of one.
    for (int row = 0; row < DeviceIDCard->rowCount(); ++row)
        for (int column = 0; column < DeviceIDCard->columnCount(); ++column)
            SetCell(DeviceIDCard, row, column, QString());
    const QString port = QString("com%1").arg(RS->portNumber());
    // Both stay false when the port did not open, which leads to the NoPort branch.
    bool answered = false, cancelled = false;
    if (open) {
        WaitNotice notice(card, m_session);
        notice.waitFor(windowsDayText(ConnectWaitingText).arg(port));
        answered = CheckID();
        notice.finish();
        // Read after the notice finishes, so a Cancel pressed at any point during CheckID counts.
        cancelled = m_session.cancelRequested();
    }
    // The copy is made on every path, so after a failure the caller's card is empty too, never an
    // earlier instrument.
    for (int column = 0; column < card->columnCount(); ++column)
        for (int row = 0; row < card->rowCount(); ++row)
            SetCell(card, row, column, CellText(DeviceIDCard, row, column));
    // Cancel is reported first. An identity that did answer still counts as Identified; a cancel
    // without one returns NoAnswer and shows no further error.
    if (cancelled)
        prompt().information(
            card->window(), MessageTitle,
            windowsDayText(answered ? ConnectCancelledIdentifiedText : ConnectCancelledText)
                .arg(port));
    if (answered)
        return Connection::Identified;
    if (cancelled)
        return Connection::NoAnswer;
    // Only an unopened port gets the saved open-failure text; an open port that stayed silent gets
    // the MESSAGES text naming it.
    if (!open) {
        prompt().error(card->window(), MessageTitle, failure);
        return Connection::NoPort;
    }
    prompt().error(card->window(), MessageTitle,
                   GetLanguageString(IndexOf("MESSAGES") + NoAnswerText).arg(port));
    return Connection::NoAnswer;
}

void TFrmSettings::linkLost()
{
    ensureBuilt();
    StatusText->setText(languageText(LanguageText::NotConnected));
    setMainStatus("NC");
}

// ---- settings ----

void TFrmSettings::FormActivate()
{
    // The language list is rebuilt from the .TXT files in HomeDir's LANGUAGE folder, and the entry
    // equal to FrmMain->Sprache, ignoring case, is selected. With no match the current item stays
    // null, and LangFilesClick does nothing.
    ensureBuilt();
    LangFiles->clear();
    for (const FoundEntry &entry :
         FindAllFiles(HomeDir + "LANGUAGE/", "*.TXT", false, false, false, false, true))
        LangFiles->addItem(entry.text);
    LangFiles->setCurrentItem(nullptr);
    for (int i = 0; i < LangFiles->count(); ++i)
        if (LangFiles->item(i)->text().compare(FrmMain->Sprache, Qt::CaseInsensitive) == 0) {
            LangFiles->setCurrentRow(i);
            break;
        }
    LangFilesClick();

    // A missing logo file leaves the previous pixmap; a missing or unopenable report text empties
    // the editor.
    if (QFile::exists(HomeDir + CustomLogoFile))
        LogoImg->setPixmap(QPixmap(HomeDir + CustomLogoFile, "JPG"));
    QFile text(HomeDir + ReportTextFile);
    BottomText->setPlainText(
        text.open(QIODevice::ReadOnly) ? readTextLines(text.readAll()).join('\n') : QString());
    SetLanguage();
}

void TFrmSettings::LangFilesClick()
{
    ensureBuilt();
    const QListWidgetItem *item = LangFiles->currentItem();
    if (item == nullptr)
        return;
    switchLanguage(item->text());
}

void TFrmSettings::SetLanguage()
{
    ensureBuilt();
    // Captions are offsets into language sections; for example, MAINMENU + 2 names the Device tab.
    const int p = IndexOf("MAINPANEL");
    Connectbtn->setText(GetLanguageString(p + 1));
    Refreshbtn->setText(GetLanguageString(p + 7));
    GetIDbtn->setText(GetLanguageString(p + 8));
    const int m = IndexOf("MAINMENU");
    PageControl1->setTabText(PageControl1->indexOf(Devicetab), GetLanguageString(m + 2));
    Closebtn->setText(GetLanguageString(m + 6));
    PageControl1->setTabText(PageControl1->indexOf(ReportsTab), GetLanguageString(m + 11));
    ReportTextLabel->setText(GetLanguageString(m + 12));
    ReportLogoLabel->setText(GetLanguageString(m + 13));
    setWindowTitle("KALMIR ZR Connect " + GetLanguageString(m + 4));
    using T = LanguageText;
    PageControl1->setTabText(PageControl1->indexOf(LanguageTab), languageText(T::LanguageTab));
    Comgrp->setTitle(languageText(T::SerialInterface));
    GetScreen->setText(languageText(T::GetScreen));
    SaveScreen->setText(languageText(T::SaveScreen));
    CopyScreen->setText(languageText(T::CopyScreen));
    SaveTextbtn->setText(languageText(T::SaveTextCaption));
    OpenLogoImgbtn->setText(languageText(T::OpenCaption));
    // The status is rewritten only when it already shows something, so it stays empty until a
    // connect or a lost link has set it.
    if (!StatusText->text().isEmpty())
        StatusText->setText(languageText(RS->isOpen() ? T::Connected : T::NotConnected));
}

void TFrmSettings::SaveTextbtnClick()
{
    ensureBuilt();
    // UTF-8 with a byte-order mark, so that no character typed is lost; the readers take files
    // with or without the mark.
    const QString path = HomeDir + ReportTextFile;
    const QString failure =
        saveFile(path, "\xEF\xBB\xBF" + BottomText->toPlainText().replace('\n', "\r\n").toUtf8());
    // saveFile returns an empty string on success, otherwise the reason for the failure.
    if (!failure.isEmpty())
        reportError(saveFailedMessage(path, failure));
}

void TFrmSettings::OpenLogoImgbtnClick()
{
    ensureBuilt();
    const QString file =
        prompt().openFile(this, {.path = HomeDir,
                                 .filter = languageText(LanguageText::PicturesFilter) + ";;" +
                                           languageText(LanguageText::AllFilesFilter)});
    // An empty path means the dialog was cancelled.
    if (file.isEmpty())
        return;
    QImage source;
    if (!LoadLogoSource(file, &source)) {
        reportError(languageText(LanguageText::PictureUnreadable).arg(file));
        return;
    }
    const QImage logo = MakeReportLogo(source);
    const QString path = HomeDir + CustomLogoFile;
    const QString failure =
        saveFile(path, [&](QIODevice &out) { return logo.save(&out, "JPG", 90); });
    if (!failure.isEmpty()) {
        reportError(saveFailedMessage(path, failure));
        return;
    }
    // The picture changes only after the converted logo has been saved, so the window never shows
    // a logo that is not on disk.
    LogoImg->setPixmap(QPixmap::fromImage(logo));
}

// ---- screen capture ----

void TFrmSettings::GetScreenClick()
{
    // The command goes straight to the link. Response is cleared and WaitResponse set before the
    // wait, so the answer collects in an empty Response. The wait's result is not used;
    // drawScreenRow paints rows as they arrive.
    RS->write(cmdScreen());
    Response.clear();
    WaitResponse = true;
    RSWaitResponse(AwaitScreen.text, AwaitScreen.timeoutMs);
}

void TFrmSettings::setLastLogLine(const QString &line)
{
    // The selection runs from the last block's start to its end, and inserting replaces it, so
    // repeated calls rewrite the same block.
    QTextCursor cursor(RxMemo->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(line);
}

void TFrmSettings::drawScreenRow(const ScreenRow &row, int imageRow)
{
    paintScreenRow(row, imageRow, [this](int x, int y, bool black) {
        // Every pixel of the row becomes pure black or white, whatever fill colour was there.
        ZRImage.setPixel(x, y, black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    });
    // Rows come whether or not the window was ever built; a view built later shows the picture.
    if (ZRImageView)
        showScreen();
}

void TFrmSettings::showScreen()
{
    ZRImageView->setPixmap(QPixmap::fromImage(ZRImage.scaled(ZRImage.size() * 2)));
}

void TFrmSettings::SaveScreenClick()
{
    const QString path =
        prompt().saveFile(this, {.path = HomeDir,
                                 .filter = languageText(LanguageText::BitmapFilter),
                                 .defaultSuffix = "bmp"});
    if (path.isEmpty())
        return;
    const QString failure =
        saveFile(path, [this](QIODevice &out) { return ZRImage.save(&out, "BMP"); });
    if (!failure.isEmpty())
        reportError(saveFailedMessage(path, failure));
    else
        tellFileWritten(this, path);
}

void TFrmSettings::CopyScreenClick()
{
    // The clipboard gets the picture at its own size, not the doubled view.
    QGuiApplication::clipboard()->setImage(ZRImage);
}

void TFrmSettings::ColorBox1CloseUp()
{
    ensureBuilt();
    // Filling the whole picture erases any captured screen.
    ZRImage.fill(ColorBox1->currentData().value<QColor>());
    showScreen();
}

void TFrmSettings::ClosebtnClick()
{
    close();
}

void TFrmSettings::reportError(const QString &message)
{
    // Errors are headed with the window's current, translated title.
    prompt().error(this, windowTitle(), message);
}
