/*
 * Lays out the calibration certificates and the job report as PDF pages through PdfDocument,
 * writes them below the program folder and then opens them. A certificate is drawn in one pass:
 * letterhead, title, identity, then the density or matching table, the verdict line and the report
 * text. The job report has a summary page, a chart page and then table pages, and every page is
 * begun by the same lambda, which numbers it and draws the letterhead, footer and header.
 * writeDocument is the common end of both: it finishes the document, creates the folder, saves the
 * file and opens it. The document opener is shared state, kept in a function-local static and
 * replaced through setDocumentOpener.
 */
#include "reports/CreatePDF.h"

#include "core/Home.h"
#include "core/Language.h"
#include "core/LanguageTexts.h"
#include "core/Maker.h"
#include "core/SaveFile.h"
#include "core/mymath.h"
#include "data/FieldValue.h"
#include "data/Table.h"
#include "service/JudgementTexts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <cmath>

using namespace kzr::core;

namespace kzr::reports {

namespace {

// Grey draws the rules, while Green and Red draw the pass and fail words and the red verdict
// lines.
const QColor Grey(128, 128, 128);
const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);

// These are the size arguments given to pdf.swatch for certificate patches and for job-row
// patches. The size drawn on the page is given separately at each image call.
constexpr int CertificateSwatchPixels = 200;
constexpr int JobSwatchPixels = 10;
// The footer starts 12 points below the company line at 765, which sits under the lower rule at
// 760.
constexpr int FooterTop = 777;

// An empty std::function here means writeDocument falls back to the desktop viewer.
DocumentOpener &opener()
{
    static DocumentOpener open;
    return open;
}

// A missing row or column gives empty text rather than an out-of-range access, so a short card
// still prints. Callers in this file only pass indices 0 and 1.
QString cell(const IdentityCard &card, int row, int column)
{
    return row < card.size() && column < card[row].size() ? card[row][column] : QString();
}

// "KALMIR ZR", the version, "Serial No." and the serial.
QString identityText(const IdentityCard &card)
{
    // Missing cells join as empty text. For example, a card with only the row {"A","B"} gives "A B
    // ".
    return QStringList{cell(card, 0, 0), cell(card, 0, 1), cell(card, 1, 0), cell(card, 1, 1)}.join(
        QLatin1Char(' '));
}

// The text with every character a file name cannot hold (here or on a Windows share the file
// may be copied to) replaced by "_".
QString fileNamePart(QString text)
{
    // Each character is replaced one for one, so the length is kept. For example, "A/B:1" becomes
    // "A_B_1".
    for (QChar &c : text)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return text;
}

PdfInfo documentInfo(const QString &title)
{
    return {QString::fromLatin1(MakerWebSite), title, title, title};
}

// A screen colour value: red in bits 0-7, green in 8-15, blue in 16-23.
QColor screenColor(qint64 value)
{
    // For example, 0x0080FF gives red 255, green 128 and blue 0. Bits above 23 are ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Reading and target of a density row agree when they differ by at most 0.020, compared in
// thousandths so that a difference shown as 0.020 is not lost to the doubles' rounding.
bool densityPasses(const QString &reading, const QString &target)
{
    // A blank reading or target fails rather than being parsed as zero.
    if (reading.trimmed().isEmpty() || target.trimmed().isEmpty())
        return false;
    // For example, 1.520 against 1.500 rounds to 20 and passes, while 1.521 rounds to 21 and
    // fails.
    return std::llround(std::fabs(GetReal(reading) - GetReal(target)) * 1000) <= 20;
}

// Ends the document, writes it through a temporary file and opens it.
PdfOutcome writeDocument(PdfDocument &pdf, const QString &folder, const QString &fileName)
{
    // leftOut is taken before finish(). The path is filled in even when writing fails, so callers
    // can still name the intended file.
    PdfOutcome outcome{folder + QLatin1Char('/') + fileName, {}, pdf.leftOut()};
    const QByteArray bytes = pdf.finish();
    // The first failure wins: a document error stops the folder from being created, and a folder
    // error stops the save. saveFile's result becomes the error, empty on success.
    if (pdf.failed())
        outcome.error = pdf.error();
    else if (!QDir().mkpath(folder))
        outcome.error = languageText(LanguageText::FolderNotCreated).arg(folder);
    else
        outcome.error = saveFile(outcome.path, bytes);
    // A custom opener counts as shown without any check, while the desktop viewer's result is
    // recorded as it is. Nothing is opened after a failure.
    if (outcome.ok() && opener()) {
        opener()(outcome.path);
        outcome.shown = true;
    } else if (outcome.ok())
        outcome.shown = QDesktopServices::openUrl(QUrl::fromLocalFile(outcome.path));
    return outcome;
}

// Title, identity, the range of dates and the job, from y to y + 72.
void reportHeader(PdfDocument &pdf, int y, const IdentityCard &card, const QDate &fromDate,
                  const QDate &toDate, const QString &job)
{
    // Each line sits at a fixed offset from y: the title at y, the identity at y + 32, and the
    // dates and job at y + 52, with the job starting at x = 200.
    pdf.setFont(PdfFont::Bold, 28);
    pdf.text(24, y, languageText(LanguageText::ReportTitle));
    pdf.setFont(PdfFont::Bold, 16);
    pdf.text(24, y + 32, identityText(card));
    pdf.setFont(PdfFont::Regular, 16);
    pdf.text(24, y + 52, dateText(fromDate) + QStringLiteral(" .. ") + dateText(toDate));
    pdf.setFont(PdfFont::Bold, 16);
    pdf.text(200, y + 52, job);
}

// The column step of the job report's table: the DATETIME column is twice as wide.
int columnStep(const QString &field, int w)
{
    // Headings and cells both advance x by this step. A table that has a DATETIME column is
    // therefore one column width wider than 450 points.
    return field.compare(QLatin1String("DATETIME"), Qt::CaseInsensitive) == 0 ? 2 * w : w;
}

// The summary's columns: place, name, count, mean, SD, max, P95, pass rate.
void summaryLine(PdfDocument &pdf, double y, const QStringList &cells)
{
    // Fixed x positions in points. Cells past the eighth are dropped, and fewer cells leave the
    // later columns blank.
    const int x[] = {24, 60, 220, 270, 330, 390, 450, 510};
    for (int i = 0; i < cells.size() && i < int(std::size(x)); ++i)
        pdf.text(x[i], y, cells[i]);
}

void summaryPage(PdfDocument &pdf, const JobSummary &summary)
{
    using service::ToleranceText;
    using service::toleranceText;
    pdf.setFont(PdfFont::Bold, 14);
    pdf.text(24, 100,
             toleranceText(ToleranceText::Summary) + QStringLiteral(": ") +
                 service::metricName(summary.metric));
    pdf.setFont(PdfFont::Bold, 10);
    summaryLine(pdf, 130,
                {toleranceText(ToleranceText::Place), toleranceText(ToleranceText::Name),
                 toleranceText(ToleranceText::Count), toleranceText(ToleranceText::Mean),
                 toleranceText(ToleranceText::SD), toleranceText(ToleranceText::Max),
                 toleranceText(ToleranceText::P95), toleranceText(ToleranceText::PassRate)});
    pdf.setFont(PdfFont::Regular, 10);
    double y = 146;
    // statistics.places is indexed by the same place as names, so it must hold at least eight
    // entries.
    for (int place = 0; place < int(summary.names.size()); ++place) {
        const service::DeltaEStatistics &s = summary.statistics.places[place];
        // A place with neither a name nor readings is skipped, so an empty job shows only the job
        // line.
        if (summary.names[place].isEmpty() && s.count == 0)
            continue;
        summaryLine(pdf, y,
                    QStringList{service::placeName(place), summary.names[place]}
                        << service::statisticsTexts(s));
        y += 14;
    }
    // The rule sits just after the last printed place line, so it moves up when places are
    // skipped.
    DrawLine(pdf, int(y), 1);
    pdf.setFont(PdfFont::Bold, 10);
    summaryLine(pdf, y + 4,
                QStringList{toleranceText(ToleranceText::Job), QString()}
                    << service::statisticsTexts(summary.statistics.job));
}

// The job report's column heading of a field: its name, the date's in the chosen language.
QString columnHeading(const QString &field)
{
    return field.compare(QLatin1String("DATETIME"), Qt::CaseInsensitive) == 0
               ? languageText(LanguageText::DateTimeHeading)
               : field;
}

// Every grid row is printed in 25-point steps from y 250, with columns 100 points apart from x 80.
// On return, *y is 50 points below the row after the last one, which is where the verdict goes.
void densityTable(PdfDocument &pdf, const QList<QStringList> &grid, int *y)
{
    // Cyan, magenta, yellow and a near-black, matched in that order to rows 1 to 4.
    const QColor channels[] = {QColor(0, 255, 255), QColor(255, 0, 255), QColor(255, 255, 0),
                               QColor(16, 16, 16)};
    constexpr int y0 = 250;
    qsizetype columns = 0;
    for (const QStringList &row : grid)
        columns = std::max(columns, row.size());
    pdf.setFont(PdfFont::Regular, 12);
    for (int r = 0; r < grid.size(); ++r) {
        const int rowY = y0 + 25 * r;
        for (int c = 0; c < grid[r].size(); ++c)
            pdf.text(80 + 100 * c, rowY, grid[r][c]);
        // Row 0 is the header, and rows past 4 have no channel, so neither gets a swatch or a
        // verdict.
        if (r < 1 || r > 4)
            continue;
        pdf.image(pdf.swatch(channels[r - 1], CertificateSwatchPixels), 24, rowY, 15, 15);
        const bool pass = densityPasses(grid[r].value(1), grid[r].value(2));
        pdf.setTextColor(pass ? Green : Red);
        // The verdict word sits one column past the widest row. For example, with three cells in a
        // row, columns is 3 and the word goes at x 380.
        pdf.text(80 + 100 * double(columns), rowY,
                 languageText(pass ? LanguageText::PassText : LanguageText::FailText));
        // The colour is reset so that the text that follows is black.
        pdf.setTextColor(Qt::black);
    }
    *y = y0 + 25 * int(grid.size()) + 50;
}

// Rows are printed in 16-point steps from y 210. s goes on the line after the last row, and *y
// ends up 10 points below it.
void matchingTable(PdfDocument &pdf, const QList<QStringList> &grid, const QString &s, int *y)
{
    constexpr int y0 = 210;
    // L-Ref, a-Ref, b-Ref, L, a, b and dE.
    const int columns[] = {2, 3, 4, 7, 8, 9, 5};
    pdf.setFont(PdfFont::Regular, 10);
    for (int r = 0; r < grid.size(); ++r) {
        const int rowY = y0 + 16 * r;
        // Row 0 is the header, so it gets no swatches. Columns 1 and 6 hold packed screen colours,
        // drawn at x 24 and x 36.
        if (r >= 1) {
            for (const auto &[column, x] : {std::pair(1, 24), std::pair(6, 36)}) {
                const QColor color = screenColor(std::llround(GetReal(grid[r].value(column))));
                pdf.image(pdf.swatch(color, CertificateSwatchPixels), x, rowY, 12, 12);
            }
        }
        for (int i = 0; i < 7; ++i)
            pdf.text(60 + 60 * i, rowY, grid[r].value(columns[i]));
    }
    const int rows = int(grid.size());
    pdf.setFont(PdfFont::Regular, 12);
    pdf.text(60, y0 + 16 * rows, s);
    *y = y0 + 16 * (rows + 1) + 10;
}

} // namespace

void setDocumentOpener(DocumentOpener open)
{
    // An empty function brings back the desktop viewer, because writeDocument tests the opener for
    // emptiness.
    opener() = std::move(open);
}

QStringList readReportText(const QString &fileName)
{
    QFile file(HomeDir + fileName);
    // An unreadable file gives no lines, just as a missing one does. The name is appended to
    // HomeDir as it stands, as is done for the logos and the output folders.
    return file.open(QIODevice::ReadOnly) ? readTextLines(file.readAll()) : QStringList();
}

QString dateText(const QDate &date)
{
    // The first character of the short date format that is neither a field letter nor quoted.
    QChar separator = QLatin1Char('/');
    bool quoted = false;
    // Quote characters toggle the quoted state and are never taken as the separator. For example,
    // "dd.MM.yyyy" gives ".", while a format with only letters, spaces or quoted text keeps "/".
    for (const QChar c : QLocale().dateFormat(QLocale::ShortFormat)) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && !c.isLetter() && !c.isSpace()) {
            separator = c;
            break;
        }
    }
    const auto number = [](int value, int digits) {
        return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
    };
    // The order is always year, month, day with zero padding; only the separator follows the
    // locale. For example, 7 May 2024 with "." gives 2024.05.07.
    return number(date.year(), 4) + separator + number(date.month(), 2) + separator +
           number(date.day(), 2);
}

JobRows jobRows(const data::Table &table)
{
    JobRows out{table.fieldDefs(), {}};
    // Values are copied through table.value(), the typed reading, in record order, with one value
    // per field.
    out.rows.reserve(table.recordCount());
    for (int r = 0; r < table.recordCount(); ++r) {
        QVariantList values;
        values.reserve(out.fields.size());
        for (int c = 0; c < out.fields.size(); ++c)
            values.append(table.value(r, c));
        out.rows.append(values);
    }
    return out;
}

void loadLogCharts(charts::LogCharts &charts, const data::Table &table)
{
    // Clearing first means a table that lacks any of the ten fields leaves the charts empty rather
    // than holding old readings.
    charts.clear();
    QList<int> columns;
    for (const char *name : {"L", "a", "b", "dE", "C", "M", "Y", "K", "REF", "DATETIME"})
        columns << table.fieldIndex(name);
    if (columns.contains(-1))
        return;
    // Read as stored, straight into the charts: a log's rows are many, and a local QDateTime
    // costs a time-zone look-up each.
    charts.reserve(table.recordCount());
    for (int row = 0; row < table.recordCount(); ++row) {
        // Indices 0 to 7 are L, a, b, dE, C, M, Y and K, read as doubles from the stored values.
        const auto number = [&](int i) { return table.rawValue(row, columns[i]).toDouble(); };
        const auto [date, time] =
            data::storedDateAndTime(table.rawValue(row, columns[9]).toString());
        charts.addReading({number(0), number(1), number(2), number(3), number(4), number(5),
                           number(6), number(7), table.rawValue(row, columns[8]).toString(),
                           charts::wallClock(date, time)});
    }
}

JobCharts renderJobCharts(const charts::LogCharts &charts)
{
    // Each chart is rendered at its layout size times ChartPrintScale. For example, the 480 by 480
    // lab chart becomes 1200 by 1200 pixels.
    return {charts.lab.render(LabChartSize, ChartPrintScale),
            charts.l.render(LChartSize, ChartPrintScale),
            charts.dE.render(DEChartSize, ChartPrintScale),
            charts.density.render(DensityChartSize, ChartPrintScale)};
}

void DrawLine(PdfDocument &pdf, int y, float width)
{
    pdf.horizontalLine(24, 570, y, width, Grey);
}

int Briefpapier(PdfDocument &pdf, int apage)
{
    const QString custom = HomeDir + QStringLiteral("CUSTOMLOGO.jpg");
    // CUSTOMLOGO.jpg is used in place of SORVILOGO.jpg whenever it exists.
    const QString logo = QFile::exists(custom) ? custom : HomeDir + QStringLiteral("SORVILOGO.jpg");
    pdf.image(pdf.jpegFile(logo), 450, 24, 120, 64);
    DrawLine(pdf, 90, 2);
    DrawLine(pdf, 760, 2);
    pdf.setFont(PdfFont::Bold, 10);
    pdf.setTextColor(Qt::black);
    pdf.text(24, 765, QString::fromLatin1(MakerCompanyLine));
    // Certificates pass 0, so their single page shows no number.
    if (apage > 0)
        pdf.text(450, 765, languageText(LanguageText::PageNumber).arg(apage));
    // The value is constant and does not depend on the logo or the page number.
    return FooterTop;
}

void DrawBottomLines(PdfDocument &pdf, int y0, const QStringList &Lines)
{
    pdf.setFont(PdfFont::Regular, 7);
    for (int i = 0; i < Lines.size(); ++i)
        pdf.text(24, y0 + 8 * i, Lines[i]);
}

CertificateVerdict densityVerdict(const QList<QStringList> &aGrid)
{
    CertificateVerdict verdict;
    // Exactly four rows are always counted, so a short grid still gives rows 4. A missing row
    // reads as empty, counts as missing and makes the verdict ReadingsMissing.
    for (int r = 1; r <= 4; ++r) {
        const QStringList row = aGrid.value(r);
        ++verdict.rows;
        // A blank reading counts as missing rather than failed. A reading with a blank target
        // counts as failed, because densityPasses rejects it.
        if (row.value(1).trimmed().isEmpty())
            ++verdict.missing;
        else if (!densityPasses(row.value(1), row.value(2)))
            ++verdict.failed;
    }
    return verdict;
}

PdfOutcome CreatePDFReport(const QList<QStringList> &aGrid, const QDateTime &myDate,
                           const QStringList &Lines, int atype, const QString &s,
                           const IdentityCard &card, const CertificateVerdict &verdict)
{
    PdfDocument pdf(documentInfo(QStringLiteral("SORVI Certificate")));
    pdf.addPage();
    Briefpapier(pdf, 0);
    pdf.setFont(PdfFont::Bold, 28);
    pdf.text(24, 100, languageText(LanguageText::CertificateTitle));
    pdf.setFont(PdfFont::Bold, 16);
    pdf.text(24, 160, identityText(card));
    pdf.setFont(PdfFont::Regular, 16);
    pdf.text(24, 180, dateText(myDate.date()));
    // The table drawers move y on. Any atype other than 0 or 1 draws no table and leaves the
    // verdict at 200.
    int y = 200;
    if (atype == 0)
        densityTable(pdf, aGrid, &y);
    else if (atype == 1)
        matchingTable(pdf, aGrid, s, &y);
    pdf.setFont(PdfFont::Bold, 16);
    switch (verdict.kind()) {
    case CertificateVerdict::Kind::Valid:
        pdf.text(24, y,
                 languageText(LanguageText::ValidUntil).arg(dateText(myDate.date().addDays(365))));
        break;
    case CertificateVerdict::Kind::ReadingsMissing:
        pdf.setTextColor(Red);
        pdf.text(24, y, languageText(LanguageText::ReadingsMissingVerdict));
        break;
    case CertificateVerdict::Kind::Failed:
        pdf.setTextColor(Red);
        pdf.text(24, y, languageText(LanguageText::NotPassedVerdict));
        break;
    }
    // This undoes the red of the verdict lines so that the report text is black.
    pdf.setTextColor(Qt::black);
    y += 50;
    pdf.setFont(PdfFont::Regular, 12);
    for (int i = 0; i < Lines.size(); ++i)
        pdf.text(24, y + 14 * i, Lines[i]);
    // Any other atype gives no kind part, for example "ZR_CERTIFICATE_…".
    const QString kind = atype == 0   ? QStringLiteral("DENSITY_")
                         : atype == 1 ? QStringLiteral("MATCHING_")
                                      : QString();
    const QString folder = HomeDir + QStringLiteral("CERTIFICATE");
    // With minute precision, two runs in the same minute share a name, and unusedPath tells them
    // apart.
    const QString fileName = QStringLiteral("ZR_") + kind + QStringLiteral("CERTIFICATE_") +
                             fileNamePart(cell(card, 1, 1)) + QLatin1Char('_') +
                             myDate.toString(QStringLiteral("yy-MM-dd_HHmm")) +
                             QStringLiteral(".pdf");
    // Only the file name of the free path is kept, because writeDocument joins it to the folder
    // again.
    return writeDocument(pdf, folder,
                         QFileInfo(unusedPath(folder + QLatin1Char('/') + fileName)).fileName());
}

JobSummary jobSummary(const QList<service::JobReading> &readings, const service::JobJudge &judge)
{
    JobSummary summary{{}, service::jobStatistics(readings, judge), judge.metric};
    // The names start empty, and only places whose judge has a reference get that reference's
    // name.
    for (int place = 0; place < int(summary.names.size()); ++place)
        if (judge.references[place])
            summary.names[place] = judge.references[place]->name;
    return summary;
}

PdfOutcome writeJobReport(const data::Table &log, const service::JobJudge &judge,
                          const QDate &toDate, const QDate &fromDate, const QString &job,
                          const QStringList &Lines, const IdentityCard &card,
                          const JobCharts &charts)
{
    // The table rows and the statistics both come from the same log table.
    return CreateJobPDFReport(jobRows(log), toDate, fromDate, job, Lines, card, charts,
                              jobSummary(service::logReadings(log), judge));
}

PdfOutcome CreateJobPDFReport(const JobRows &aTable, const QDate &toDate, const QDate &fromDate,
                              const QString &job, const QStringList &Lines,
                              const IdentityCard &card, const JobCharts &charts,
                              const JobSummary &summary)
{
    // The name has no time in it, so reports for the same serial, job and end date share one name.
    const QString folder = HomeDir + QStringLiteral("REPORTS");
    const QString fileName = QStringLiteral("ZR_") + fileNamePart(cell(card, 1, 1)) +
                             QLatin1Char('_') + fileNamePart(job) + QLatin1Char('_') +
                             toDate.toString(QStringLiteral("yy-MM-dd")) + QStringLiteral(".pdf");
    PdfDocument pdf(documentInfo(QStringLiteral("SORVI ZR REPORT")));
    // n is the number Briefpapier prints. It is raised before every startPage after the first, so
    // the summary is page 1 and the charts are page 2.
    int n = 1;
    const auto startPage = [&] {
        pdf.addPage();
        // The footer lines start where Briefpapier says, and the header is then drawn from y 10.
        DrawBottomLines(pdf, Briefpapier(pdf, n), Lines);
        reportHeader(pdf, 10, card, fromDate, toDate, job);
    };
    startPage();
    summaryPage(pdf, summary);
    ++n;
    startPage();
    // The images are bound by reference to charts, which outlives this loop. A null image is
    // skipped and its area stays blank.
    const struct
    {
        const QImage &image;
        QRect place;
    } placed[] = {{charts.lab, QRect(24, 100, 300, 300)},
                  {charts.l, QRect(330, 100, 80, 300)},
                  {charts.dE, QRect(24, 410, 500, 80)},
                  {charts.density, QRect(24, 500, 500, 80)}};
    for (const auto &chart : placed)
        if (!chart.image.isNull())
            pdf.image(pdf.picture(chart.image), chart.place.x(), chart.place.y(),
                      chart.place.width(), chart.place.height());

    const QList<data::FieldDef> &fields = aTable.fields;
    // Each field gets an equal share of 450 points. For example, five fields give 90 each, with
    // DATETIME's heading step at 180; no fields gives 0.
    const int w = fields.isEmpty() ? 0 : 450 / int(fields.size());
    // Starting above the 700 limit makes the first row open the first table page.
    int y = 710;
    // The loop stops once the document has failed, and writeDocument then reports that error.
    for (int r = 0; r < aTable.rows.size() && !pdf.failed(); ++r) {
        const QVariantList &row = aTable.rows[r];
        // Rows run from 109 in 9-point steps, and the last one that fits is 109 + 9 × 65 = 694,
        // giving 66 rows a page.
        if (y > 700) {
            ++n;
            startPage();
            pdf.setFont(PdfFont::Bold, 8);
            int x = 24;
            for (const data::FieldDef &field : fields) {
                pdf.text(x, 100, columnHeading(field.name));
                x += columnStep(field.name, w);
            }
            pdf.setFont(PdfFont::Regular, 8);
            y = 109;
        }
        const QString colour = row.value(0).toString().trimmed();
        bool isHex = false;
        const uint value = colour.toUInt(&isHex, 16);
        // Column 0 must parse as hex. Otherwise the report ends with an error naming the 1-based
        // row, and no file is written.
        if (!isHex)
            return {folder + QLatin1Char('/') + fileName,
                    languageText(LanguageText::NotHexColour).arg(r + 1).arg(colour)};
        // The 23 by 8 swatch fits under the 9-point row step.
        pdf.image(pdf.swatch(screenColor(value), JobSwatchPixels), 24, y, 23, 8);
        int x = 24 + w;
        // Field 0 is shown only as the swatch, so the text cells start one column width further
        // right.
        for (int f = 1; f < fields.size(); ++f) {
            pdf.text(x, y, data::displayText(fields[f].type, row.value(f)));
            x += columnStep(fields[f].name, w);
        }
        y += 9;
    }
    return writeDocument(pdf, folder, fileName);
}

} // namespace kzr::reports
