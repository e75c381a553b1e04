/*
 * Runs the density calibration window. The user connects, resets the instrument, reads one density
 * per channel into a four-row grid beside typed targets, writes the user defaults and calibration
 * date with CONFIG, and then creates a certificate PDF. Every instrument step goes through
 * confirmedStep, which sends a command, waits for the awaited answer and reports a missing one.
 * m_configFailed carries the result of the last CONFIG over to CERTIFY, and BeginRun resets it.
 * Controls are created lazily in ensureBuilt; until then SetLanguage only sets the title.
 */
#include "ui/CalDens.h"

#include "core/Home.h"
#include "core/Language.h"
#include "core/LanguageTexts.h"
#include "core/NumberText.h"
#include "core/SaveFile.h"
#include "device/Lines.h"
#include "device/Protocol.h"
#include "reports/CreatePDF.h"
#include "ui/FormEvents.h"
#include "ui/GridCells.h"
#include "ui/Prompt.h"
#include "ui/ReportLogo.h"
#include "ui/ServiceTexts.h"
#include "ui/Settings.h"
#include "ui/ValueInput.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace kzr::core;
using namespace kzr::device;
using namespace kzr::ui;

TCalDensFrm *CalDensFrm = nullptr;

namespace {

// The certificate text is loaded into the memo by CLEAR and written back under the home directory
// by the save button.
const char *const CertificateTextFile = "DENSCALTEXT.txt";
// MESSAGES entry: a calibration date the instrument's date word cannot hold.
constexpr int DateOutOfRangeText = 53;
// The grid rows 1 to 4 are the channels; row 0 holds headings and the grid is made with two more
// rows than channels.
constexpr int Channels = 4;
constexpr int TargetColumn = 2;
constexpr int ToleranceColumn = 3;
// The order C, M, Y, K matches grid rows 1 to 4 and the "CMYK" lookup in SetMessung.
const kzr::data::ValueField ChannelFields[Channels] = {
    kzr::data::ValueField::C, kzr::data::ValueField::M, kzr::data::ValueField::Y,
    kzr::data::ValueField::K};

// Reading and target may differ by this much; shown with the language's decimal separator, and
// never read back (the certificate compares with its own constant).
QString toleranceText()
{
    // Two decimals in the language's format, so with a decimal point this shows as ±0.02.
    return QString::fromUtf8("±") + fixedText(0.02, 2);
}

} // namespace

TCalDensFrm::TCalDensFrm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // Only the title is set here; the controls do not exist until the first show.
    setWindowTitle(languageText(LanguageText::CalibrateDensity));
}

void TCalDensFrm::SetLanguage()
{
    using T = LanguageText;
    setWindowTitle(languageText(T::CalibrateDensity));
    // The controls get their texts when they are built.
    if (!MessGrid)
        return;
    const int p = IndexOf("MAINPANEL");
    Connectbtn->setText(GetLanguageString(p + 1));
    InitBtn->setText(GetLanguageString(p + 22));
    SetZRbtn->setText(languageText(T::ConfigCaption));
    ClearTabbtn->setText(GetLanguageString(p + 13));
    Certifybtn->setText(languageText(T::CertifyCaption));
    Closebtn->setText(GetLanguageString(p + 3));
    SaveMemo->setText(languageText(T::SaveCaption));
    const T headings[] = {T::MeasurementHeading, T::TargetHeading, T::TolHeading};
    // Row 0, columns 1 to 3, hold the measurement, target and tolerance headings.
    for (int column = 1; column <= 3; ++column)
        SetCell(MessGrid, 0, column, languageText(headings[column - 1]));
    const T channels[] = {T::CyanHeading, T::MagentaHeading, T::YellowHeading, T::BlackHeading};
    for (int row = 1; row <= Channels; ++row) {
        SetCell(MessGrid, row, 0, languageText(channels[row - 1]));
        // The tolerance is rewritten on every language change so its decimal separator follows the
        // language.
        SetCell(MessGrid, row, ToleranceColumn, toleranceText());
    }
    // The date picker's display is made to follow the current locale.
    followLocale(DateTimePicker1);
}

void TCalDensFrm::setVisible(bool visible)
{
    if (visible)
        ensureBuilt();
    QWidget::setVisible(visible);
}

void TCalDensFrm::ensureBuilt()
{
    if (MessGrid)
        return;
    DeviceIDCard = MakeIdentityCard(150, this);
    DateTimePicker1 = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    DateTimePicker1->setCalendarPopup(true);

    // The grid has six rows (headings, four channels, one more) and four columns: name, reading,
    // target, tolerance.
    MessGrid = MakeWholeGrid(Channels + 2, 4, this);
    // The typed targets are densities of their channel.
    MessGrid->setItemDelegate(new NumberCellDelegate(
        [](const QModelIndex &index) -> std::optional<NumberCellDelegate::NumberCell> {
            // Only the target cells of rows 1 to 4 get a number editor. Every other cell keeps the
            // default editor.
            if (index.column() != TargetColumn || index.row() < 1 || index.row() > Channels)
                return std::nullopt;
            // The editor checks the typed value against the row's channel field and names it by
            // the channel text in column 0.
            return NumberCellDelegate::NumberCell{ChannelFields[index.row() - 1],
                                                  index.siblingAtColumn(0).data().toString()};
        },
        MessGrid));
    CalRepMemo = new QPlainTextEdit(this);
    SaveMemo = new QPushButton(this);

    auto *top = new QHBoxLayout;
    Connectbtn = new QPushButton(this);
    InitBtn = new QPushButton(this);
    SetZRbtn = new QPushButton(this);
    ClearTabbtn = new QPushButton(this);
    Certifybtn = new QPushButton(this);
    Closebtn = new QPushButton(this);
    for (QPushButton *b : {Connectbtn, InitBtn, SetZRbtn, ClearTabbtn, Certifybtn, Closebtn})
        top->addWidget(b);
    top->addStretch(1);
    connect(Connectbtn, &QPushButton::clicked, this, &TCalDensFrm::ConnectbtnClick);
    connect(InitBtn, &QPushButton::clicked, this, &TCalDensFrm::InitBtnClick);
    connect(SetZRbtn, &QPushButton::clicked, this, &TCalDensFrm::SetZRbtnClick);
    connect(ClearTabbtn, &QPushButton::clicked, this, &TCalDensFrm::ClearTabbtnClick);
    connect(Certifybtn, &QPushButton::clicked, this, &TCalDensFrm::CertifybtnClick);
    connect(Closebtn, &QPushButton::clicked, this, &TCalDensFrm::ClosebtnClick);
    connect(SaveMemo, &QPushButton::clicked, this, &TCalDensFrm::SaveMemoClick);

    auto *grid = new QGridLayout(this);
    grid->addLayout(top, 0, 0, 1, 2);
    grid->addWidget(DeviceIDCard, 1, 0);
    grid->addWidget(DateTimePicker1, 1, 1, Qt::AlignTop);
    grid->addWidget(MessGrid, 2, 0, 1, 2);
    grid->addWidget(CalRepMemo, 3, 0, 1, 2);
    grid->addWidget(SaveMemo, 4, 0, Qt::AlignLeft);
    // ClearTabbtnClick calls ensureBuilt, which returns at once because MessGrid is set;
    // SetLanguage then fills in every caption.
    ClearTabbtnClick();
    SetLanguage();
}

void TCalDensFrm::ConnectbtnClick()
{
    ensureBuilt();
    FrmSettings->ConnectAndIdentify(DeviceIDCard);
}

void TCalDensFrm::BeginRun()
{
    // ClearTabbtnClick builds the controls if needed, so the date picker exists for the next line.
    ClearTabbtnClick();
    DateTimePicker1->setDateTime(QDateTime::currentDateTime());
    // A new run starts without a failed CONFIG, so CERTIFY is allowed again until a CONFIG fails.
    m_configFailed = false;
}

bool TCalDensFrm::confirmedStep(const QByteArray &command, const QString &awaited, int timeoutMs,
                                const QString &button)
{
    // True only when the awaited answer arrives within timeoutMs. Otherwise an error names the
    // command and the button that sent it.
    if (FrmSettings->RSSendWaitStr(command, awaited, timeoutMs))
        return true;
    prompt().error(this, MessageTitle,
                   serviceText(StepNotConfirmedText).arg(commandText(command), button));
    return false;
}

void TCalDensFrm::InitBtnClick()
{
    ensureBuilt();
    // The result is not kept: a failed reset is only reported and blocks nothing that follows.
    confirmedStep(cmdIslopeReset(), AwaitIslopeReset.text, AwaitIslopeReset.timeoutMs,
                  InitBtn->text());
}

void TCalDensFrm::SetZRbtnClick()
{
    ensureBuilt();
    const QDate date = DateTimePicker1->date();
    // A year the date word cannot hold would wrap and read back as another year.
    if (!dateWordHolds(date.year())) {
        // The message shows the chosen date in ISO form and the first and last year the date word
        // can hold.
        prompt().error(this, MessageTitle,
                       GetLanguageString(IndexOf("MESSAGES") + DateOutOfRangeText)
                           .arg(date.toString(Qt::ISODate))
                           .arg(DateWordFirstYear)
                           .arg(DateWordLastYear));
        return;
    }
    // The date goes in only after the user defaults were saved; the first step without an
    // answer ends CONFIG, and CERTIFY refuses until a CONFIG succeeds.
    m_configFailed =
        !confirmedStep(cmdUserDefaultSave(), AwaitUserDefaultSave.text,
                       AwaitUserDefaultSave.timeoutMs, SetZRbtn->text()) ||
        !confirmedStep(cmdEepromPut(parameterAddress(EE_CALDATE),
                                    encodeDateWord(date.year(), date.month(), date.day())),
                       AwaitEepromPut.text, AwaitEepromPut.timeoutMs, SetZRbtn->text());
    // Only a CONFIG whose steps were both confirmed goes on to the settings window's identity
    // request.
    if (!m_configFailed)
        FrmSettings->GetIDbtnClick();
}

void TCalDensFrm::ClearTabbtnClick()
{
    ensureBuilt();
    // Only the reading column is cleared and the tolerance rewritten; typed targets in column 2
    // survive CLEAR.
    for (int row = 1; row <= Channels; ++row) {
        SetCell(MessGrid, row, 1, QString());
        SetCell(MessGrid, row, ToleranceColumn, toleranceText());
    }
    // The first row and column are fixed.
    for (int row = 0; row < MessGrid->rowCount(); ++row)
        for (int column = 0; column < MessGrid->columnCount(); ++column)
            if (row == 0 || column == 0) {
                // The cell is rewritten with its own text so it holds an item before its flags are
                // changed below.
                SetCell(MessGrid, row, column, CellText(MessGrid, row, column));
                QTableWidgetItem *item = MessGrid->item(row, column);
                // Removing the editable flag keeps the heading row and the channel column from
                // being typed over.
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            }
    // The memo is reloaded from the file on each CLEAR, which replaces any unsaved edits with the
    // stored text.
    CalRepMemo->setPlainText(kzr::reports::readReportText(CertificateTextFile).join('\n'));
}

void TCalDensFrm::CertifybtnClick()
{
    ensureBuilt();
    // CERTIFY stays refused after a failed CONFIG until a later CONFIG in the same run succeeds.
    if (m_configFailed) {
        prompt().error(this, MessageTitle, serviceText(CertifyAfterFailedConfigText));
        return;
    }
    // A target that is no density of its channel cannot be certified against (an empty one
    // leaves its row failing).
    for (int row = 1; row <= Channels; ++row) {
        const QString target = CellText(MessGrid, row, TargetColumn);
        // Empty targets are not checked here; the verdict later counts their rows as failing.
        if (target.trimmed().isEmpty())
            continue;
        const kzr::data::ValueCheck check = kzr::data::checkValue(ChannelFields[row - 1], target);
        if (!check.ok()) {
            prompt().error(this, MessageTitle,
                           valueProblemText(CellText(MessGrid, row, 0),
                                            {ChannelFields[row - 1], target, check}));
            // The first bad target is selected so the user can correct it.
            MessGrid->setCurrentCell(row, TargetColumn);
            return;
        }
    }
    // The settings window is built first so its identity card exists when its cells are read for
    // the report.
    FrmSettings->ensureBuilt();
    const QList<QStringList> grid = CellTexts(MessGrid);
    // The verdict is worked out from the grid's texts, and the user confirms it before any file is
    // written.
    const kzr::reports::CertificateVerdict verdict = kzr::reports::densityVerdict(grid);
    if (!confirmCertificate(this, verdict))
        return;
    const QString memo = CalRepMemo->toPlainText();
    const kzr::reports::PdfOutcome outcome = kzr::reports::CreatePDFReport(
        grid, DateTimePicker1->dateTime(), memo.isEmpty() ? QStringList() : memo.split('\n'), 0,
        QString(), CellTexts(FrmSettings->DeviceIDCard), verdict);
    tellDocumentOutcome(this, outcome);
}

void TCalDensFrm::SaveMemoClick()
{
    ensureBuilt();
    // UTF-8 with a byte-order mark, so that no character typed is lost; the readers take files
    // with or without the mark.
    const QString path = HomeDir + CertificateTextFile;
    // Line ends become CR LF and the UTF-8 byte-order mark bytes come first; the whole file is
    // written in one call.
    const QString failure =
        saveFile(path, "\xEF\xBB\xBF" + CalRepMemo->toPlainText().replace('\n', "\r\n").toUtf8());
    // An empty failure text means the file was written.
    if (!failure.isEmpty())
        prompt().error(this, MessageTitle, saveFailedMessage(path, failure));
}

void TCalDensFrm::ClosebtnClick()
{
    close();
}

void TCalDensFrm::SetMessung(const QString &s)
{
    ensureBuilt();
    // Lines without a channel mark are ignored and leave focus where it was.
    const QChar mark = channelMark(s);
    if (mark.isNull())
        return;
    // Channel marks C, M, Y, K fill rows 1 to 4; the typed target comes next.
    const int row = int(QStringLiteral("CMYK").indexOf(mark)) + 1;
    // indexOf gives -1 for a mark outside "CMYK", which makes row 0 and so skips the fill; for
    // example 'M' gives index 1 and fills row 2.
    if (row > 0) {
        SetCell(MessGrid, row, 1, channelDensityField(s));
        // The cursor moves to the target cell of the row just read, ready for typing.
        MessGrid->setCurrentCell(row, 2);
    }
    MessGrid->setFocus();
}
