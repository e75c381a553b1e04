/*
 * Checks the PDF job reports and certificates that CreateJobPDFReport and CreatePDFReport write.
 * Each test points HomeDir at a temporary folder holding a logo, loads a language file and a
 * locale, and replaces the document opener with one that only records paths. The written file is
 * then read back through the poppler helpers for page info, word boxes, images and fonts. The
 * helper `at` turns a line's top and font size into the word box that pdftotext reports, so each
 * piece of layout is checked to half a point. Later tests cover file names, the rules for
 * verdicts, unreadable logos, and failures that must leave an earlier file untouched.
 */
#include "reports/CreatePDF.h"

#include "Poppler.h"
#include "core/Home.h"
#include "core/Language.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace kzr::reports;

namespace {

// pdftotext puts a word's top at its baseline less the font's ascent (750 of 1000 units), as
// libharu states it for Carlito in the font descriptor.
constexpr double CarlitoAscent = 0.75;

// Identity is the header text the tests expect to be built from the card's first two pairs.
const IdentityCard Card{{"KALMIR ZR", "V5.10"}, {"Serial No.", "1234"}, {"Type", "EPLV"}};
const QString Identity = "KALMIR ZR V5.10 Serial No. 1234";
// Orange, blue and green as the log stores them (red in the lowest byte).
const QString Colours[] = {"0080FF", "FF0000", "00FF00"};

// A log of `count` rows in the log table's fields; INFO says which row it is ("row1" first).
JobRows jobOf(int count)
{
    // Each row follows dataTabFields' order: colour, L, a, b, dE, the four densities C, M, Y and
    // K, REF, DATETIME and INFO. That makes twelve values, matching the twelve columns checked on
    // page 3.
    JobRows job{kzr::data::dataTabFields(), {}};
    const QDateTime start(QDate(2024, 5, 3), QTime(8, 0, 0));
    // Colours cycle every three rows, REF runs A0 to A7 and repeats, the times are one minute
    // apart, and INFO counts from row1.
    for (int i = 0; i < count; ++i)
        job.rows.append(QVariantList{Colours[i % 3], 50.5, 1.25, -2.5, 0.75, 1.4, 1.3, 1.1, 1.7,
                                     QString("A%1").arg(i % 8), start.addSecs(60 * i),
                                     QString("row%1").arg(i + 1)});
    return job;
}

// Blank charts of the pixel sizes the log window renders for print.
JobCharts charts()
{
    // Each chart is the window's chart size multiplied by the print scale, filled white so that
    // only its pixel size matters.
    JobCharts c{QImage(LabChartSize * ChartPrintScale, QImage::Format_RGB32),
                QImage(LChartSize * ChartPrintScale, QImage::Format_RGB32),
                QImage(DEChartSize * ChartPrintScale, QImage::Format_RGB32),
                QImage(DensityChartSize * ChartPrintScale, QImage::Format_RGB32)};
    for (QImage *image : {&c.lab, &c.l, &c.dE, &c.density})
        image->fill(Qt::white);
    return c;
}

// The word's box as a text of the given size written with its line's top at (x, y) gives it.
::testing::AssertionResult at(const QList<poppler::Word> &words, int page, const QString &text,
                              double x, double y, double size)
{
    // The baseline is y + size, and the word's top is the baseline less the ascent. For y 765 at
    // size 10, that gives 775 - 7.5 = 767.5.
    const double top = y + size - CarlitoAscent * size;
    const QList<poppler::Word> found = poppler::find(words, page, text);
    // A word counts as found if both its left edge and its top lie within half a point of the
    // expected place.
    for (const poppler::Word &word : found)
        if (std::abs(word.xMin - x) <= 0.5 && std::abs(word.yMin - top) <= 0.5)
            return ::testing::AssertionSuccess();
    // On failure, the message lists where the text was found and which words sit within 5 points
    // of the expected top, to help tell a shifted line from a missing one.
    auto failure = ::testing::AssertionFailure()
                   << '"' << text.toStdString() << "\" not at x " << x << ", top " << top
                   << " on page " << page << "; found at:";
    for (const poppler::Word &word : found)
        failure << " (" << word.xMin << ", " << word.yMin << ")";
    failure << "; words near that top:";
    for (const poppler::Word &near : words)
        if (near.page == page && std::abs(near.yMin - top) < 5)
            failure << " \"" << near.text.toStdString() << "\" (" << near.xMin << ")";
    return failure;
}

// Object numbers are collected into a set, so an image placed many times counts once for each
// distinct object.
QSet<int> imageObjects(const QList<poppler::Image> &images, int width, int height)
{
    QSet<int> objects;
    for (const poppler::Image &image : images)
        if (image.width == width && image.height == height)
            objects.insert(image.object);
    return objects;
}

class PdfReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // HomeDir is global, so its old value is saved here and put back in TearDown.
        ASSERT_TRUE(home.isValid());
        previousHome = HomeDir;
        HomeDir = home.path() + "/";
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        useLanguage("English");
        writeLogo("SORVILOGO.jpg", QSize(240, 128));
        // The opener only records paths, which lets the tests check that one document was opened,
        // or none when the report fails.
        setDocumentOpener([this](const QString &path) { opened << path; });
    }
    void TearDown() override
    {
        // The opener, the default locale, the home folder and the language texts are all global,
        // and would otherwise carry over into the next test.
        setDocumentOpener({});
        QLocale::setDefault(QLocale::system());
        HomeDir = previousHome;
        langStrings.clear();
    }

    // The texts of a shipped language file.
    static void useLanguage(const QString &language)
    {
        // The language files come from the resources folder the program ships with. A missing one
        // stops the test.
        QFile file(QString(KZR_RESOURCES_DIR "/LANGUAGE/%1.txt").arg(language));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << language.toStdString();
        langStrings = kzr::core::readTextLines(file.readAll());
    }

    QString path(const QString &relative) const { return HomeDir + relative; }
    void writeLogo(const QString &name, const QSize &size)
    {
        QImage logo(size, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        ASSERT_TRUE(logo.save(path(name), "JPG"));
    }
    void writeFile(const QString &relative, const QByteArray &bytes)
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readFile(const QString &relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir home;
    QString previousHome;
    QStringList opened;
};

TEST_F(PdfReportTest, JobReportPutsChartsOnPageTwoAndSixtySixRowsOnEveryFurtherPage)
{
    // The footer text as the settings window keeps it, in the 8-bit code page.
    writeFile("REPORTTEXT.txt", "Gr\xFC\xDF"
                                "e aus dem Labor\r\nZeile 2\r\n");
    // readReportText reads the 8-bit file and splits it at CRLF. The two non-ASCII bytes come back
    // as ü and ß, as the next line checks.
    const QStringList footer = readReportText("REPORTTEXT.txt");
    ASSERT_EQ(footer.value(0), "Grüße aus dem Labor");
    const struct
    {
        int rows, pages;
    } cases[] = {{0, 2}, {1, 3}, {66, 3}, {67, 4}};
    // With no rows there are two pages, summary and charts. Rows 1 to 66 fit on page 3, and row 67
    // starts page 4.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        opened.clear();
        const PdfOutcome outcome =
            CreateJobPDFReport(jobOf(c.rows), QDate(2024, 5, 7), QDate(2024, 5, 3), "J17", footer,
                               Card, charts(), JobSummary{});
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        // The file name joins the card's serial, the job, and the first date as two-digit year,
        // month and day.
        EXPECT_EQ(outcome.path, path("REPORTS/ZR_1234_J17_24-05-07.pdf"));
        // The opener is called exactly once, with the path that was written.
        EXPECT_EQ(opened, QStringList{outcome.path});

        const auto info = poppler::info(outcome.path);
        ASSERT_EQ(poppler::failure(), "");
        EXPECT_EQ(info["Pages"], QString::number(c.pages));
        EXPECT_TRUE(info["Page size"].startsWith("595 x 842 pts"))
            << info["Page size"].toStdString();
        // Title, subject and keywords all hold the same report title.
        for (const char *key : {"Title", "Subject", "Keywords"})
            EXPECT_EQ(info[key], "SORVI ZR REPORT") << key;
        EXPECT_EQ(info["Author"], "https://www.kalmir-zr.example");

        const QList<poppler::Word> words = poppler::words(outcome.path);
        for (int page = 1; page <= c.pages; ++page) {
            SCOPED_TRACE(page);
            // Every page repeats the header and footer, including the summary and chart pages.
            EXPECT_TRUE(at(words, page, QString("Page %1").arg(page), 450, 765, 10));
            EXPECT_TRUE(at(words, page, "KALMIR ZR Colour Instruments", 24, 765, 10));
            EXPECT_TRUE(at(words, page, "Grüße aus dem Labor", 24, 777, 7));
            EXPECT_TRUE(at(words, page, "Zeile 2", 24, 785, 7));
            EXPECT_TRUE(at(words, page, "KALMIR ZR REPORT", 24, 10, 28));
            EXPECT_TRUE(at(words, page, Identity, 24, 42, 16));
            EXPECT_TRUE(at(words, page, "2024/05/03 .. 2024/05/07", 24, 62, 16));
            EXPECT_TRUE(at(words, page, "J17", 200, 62, 16));
        }
        // No row text shows on the first two pages, so the rows start on page 3.
        for (int page : {1, 2})
            EXPECT_TRUE(poppler::find(words, page, "row1").isEmpty())
                << "page 1 holds the summary, page 2 the charts";
        // Column x is 24 + 37 × index. RGB is 0, L is 1, dE is 4, K is 8, REF is 9 and DATETIME is
        // 10. DATETIME's double width moves INFO to 394 + 74 = 468.
        if (c.rows >= 1) {
            // 12 fields: 37 points a column, DATETIME twice as wide.
            const std::pair<const char *, double> titles[] = {
                {"RGB", 24},  {"L", 61},         {"dE", 172},  {"K", 320},
                {"REF", 357}, {"DATETIME", 394}, {"INFO", 468}};
            for (const auto &[title, x] : titles)
                EXPECT_TRUE(at(words, 3, title, x, 100, 8));
            // -2.5 is the b column, index 3: 24 + 3 × 37 = 135.
            EXPECT_TRUE(at(words, 3, "50.5", 61, 109, 8));
            EXPECT_TRUE(at(words, 3, "-2.5", 135, 109, 8));
            EXPECT_TRUE(at(words, 3, "A0", 357, 109, 8));
            EXPECT_TRUE(at(words, 3, "5/3/24 08:00:00", 394, 109, 8));
            EXPECT_TRUE(at(words, 3, "row1", 468, 109, 8));
        }
        if (c.rows >= 66) {
            // Rows sit 9 points apart: row 66 is at 109 + 65 × 9 = 694.
            EXPECT_TRUE(at(words, 3, "row66", 468, 694, 8));
        }
        if (c.rows >= 67) {
            EXPECT_TRUE(at(words, 4, "row67", 468, 109, 8));
        }
    }
}

// The summary page in the language loaded: a line per place with a colour or readings, numbers
// with two decimals in the user's locale, then the job's line.
TEST_F(PdfReportTest, JobReportStartsWithTheSummaryInTheChosenLanguage)
{
    using namespace kzr::service;
    // Places 0 and 2 get names. Place 1 has readings but no name, and place 3 has neither.
    JobSummary summary;
    summary.names[0] = "CYAN 1";
    summary.names[2] = "MAGENTA";
    summary.metric = DeltaEMetric::CMC;
    // The six numbers print in the order Count, Mean, SD, Max., P95 and pass rate. The last number
    // counts passes: 2 of 4 gives 50.0 %, and the job's 2 of 5 gives 40.0 %.
    summary.statistics.places[0] = {4, 1.5, 1.2909944, 3, 2.85, 2};
    summary.statistics.places[1] = {1, 4, 0, 4, 4, 0}; // readings of a place left empty
    summary.statistics.job = {5, 2, 1.5811388, 4, 3.8, 2};
    const struct
    {
        const char *language;
        QLocale locale;
        QStringList title, heading, first, job;
    } cases[] = {
        {"English",
         QLocale(QLocale::English, QLocale::UnitedStates),
         {"Job summary: dE CMC (2:1)"},
         {"Place", "Name", "Count", "Mean", "SD", "Max.", "P95", "Pass rate"},
         {"A0", "CYAN 1", "4", "1.50", "1.29", "3.00", "2.85", "50.0 %"},
         {"Job", "5", "2.00", "1.58", "4.00", "3.80", "40.0 %"}},
        {"German",
         QLocale(QLocale::German, QLocale::Germany),
         {"Auftragsübersicht: dE CMC (2:1)"},
         {"Platz", "Name", "Anzahl", "Mittelwert", "Std.-Abw.", "Max.", "P95", "Gutanteil"},
         {"A0", "CYAN 1", "4", "1,50", "1,29", "3,00", "2,85", "50,0 %"},
         {"Auftrag", "5", "2,00", "1,58", "4,00", "3,80", "40,0 %"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        QFile file(QString(KZR_RESOURCES_DIR "/LANGUAGE/%1.txt").arg(c.language));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Each case loads its own language texts and locale. After the loop the texts are cleared
        // again.
        langStrings = kzr::core::readTextLines(file.readAll());
        QLocale::setDefault(c.locale);
        const PdfOutcome outcome = CreateJobPDFReport(
            jobOf(3), QDate(2024, 5, 7), QDate(2024, 5, 3), "J17", {}, Card, charts(), summary);
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        // pdftotext's reading order, line by line.
        const QStringList lines = poppler::text(outcome.path, 1).split('\n');
        // Lines are compared after simplified(), so the gaps between columns do not matter, only
        // the order of the cells.
        const auto hasLine = [&](const QStringList &cells) {
            const QString wanted = cells.join(' ');
            for (const QString &line : lines)
                if (line.simplified() == wanted)
                    return true;
            return false;
        };
        EXPECT_TRUE(hasLine(c.title)) << lines.join('|').toStdString();
        EXPECT_TRUE(hasLine(c.heading)) << lines.join('|').toStdString();
        EXPECT_TRUE(hasLine(c.first)) << lines.join('|').toStdString();
        EXPECT_TRUE(hasLine(c.job)) << lines.join('|').toStdString();
        const QString page = lines.join('\n');
        // A trailing space keeps "A1" from matching inside longer words.
        EXPECT_TRUE(page.contains("A1 ")) << "a place with readings but no colour";
        EXPECT_TRUE(page.contains("MAGENTA")) << "a colour without readings";
        // A2 still shows, through its name MAGENTA, but A3 has no line at all.
        EXPECT_FALSE(page.contains("A3")) << "a place with neither";
        EXPECT_FALSE(page.contains("row1")) << "the rows come after the charts";
    }
    langStrings.clear();
}

TEST_F(PdfReportTest, JobReportEmbedsLogoChartsAndOnePatchPerColourWithCarlito)
{
    // 140 rows fill pages 3 and 4 with 66 each and put 8 on page 5, so the report has five pages.
    const PdfOutcome outcome = CreateJobPDFReport(jobOf(140), QDate(2024, 5, 7), QDate(2024, 5, 3),
                                                  "J17", {}, Card, charts(), JobSummary{});
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();

    const QList<poppler::Image> images = poppler::images(outcome.path);
    ASSERT_EQ(poppler::failure(), "");
    // The charts at about 290 pixels an inch: 1200 pixels over the a*b* chart's 300 points.
    const std::tuple<int, int, int> chartsAndLogo[] = {
        {1200, 1200, 1}, {320, 1200, 1}, {2000, 320, 2}, {240, 128, 1}};
    // Each size stands for one chart, except 2000 × 320, which two charts share and so gives two
    // objects. The logo is 240 × 128.
    for (const auto &[width, height, count] : chartsAndLogo)
        EXPECT_EQ(imageObjects(images, width, height).size(), count) << width << "x" << height;
    // The three colours give three distinct patch objects, however many rows use them.
    EXPECT_EQ(imageObjects(images, 10, 10).size(), 3) << "one patch per colour";
    int patches = 0, logos = 0;
    // The image list holds one entry for each placement, so counting widths counts every patch and
    // every logo drawn.
    for (const poppler::Image &image : images) {
        patches += image.width == 10;
        logos += image.width == 240;
    }
    EXPECT_EQ(patches, 140);
    EXPECT_EQ(logos, 5) << "the logo on every page, embedded once";

    const QList<poppler::Font> fonts = poppler::fonts(outcome.path);
    // Both fonts are embedded Carlito subsets.
    ASSERT_EQ(fonts.size(), 2);
    for (const poppler::Font &font : fonts) {
        EXPECT_TRUE(font.name.contains("+Carlito")) << font.name.toStdString();
        EXPECT_TRUE(font.embedded) << font.name.toStdString();
    }

    // The page contents are plain operators: a text shown, a picture placed, a rule stroked.
    const QByteArray raw = readFile("REPORTS/ZR_1234_J17_24-05-07.pdf");
    // The raw file holds page content in plain text, so operators for text, images and a rule can
    // be found with a byte search.
    for (const char *op : {"> Tj", " Do", "570 82 l"})
        EXPECT_TRUE(raw.contains(op)) << op;
}

// Lines of the English file that the German one does not hold: texts left untranslated.
QStringList englishOnlyLines()
{
    // Lines are read from both files in the same way the program reads them.
    QStringList lines[2];
    int i = 0;
    for (const char *language : {"English", "German"}) {
        QFile file(QString(KZR_RESOURCES_DIR "/LANGUAGE/%1.txt").arg(language));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << language;
        lines[i++] = kzr::core::readTextLines(file.readAll());
    }
    QStringList only;
    // Each English line is looked up in the German file as it stands, but added to the list
    // trimmed, which is the form the word search takes.
    for (const QString &line : lines[0])
        if (!line.trimmed().isEmpty() && !lines[1].contains(line))
            only << line.trimmed();
    return only;
}

// With German chosen, the job report and the certificates are German throughout: titles,
// headings, verdicts, page numbers and dates.
TEST_F(PdfReportTest, GermanDocumentsHoldNoEnglishText)
{
    useLanguage("German");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const IdentityCard card{{"KALMIR ZR", "V5.10"}, {"Seriennr.", "1234"}, {"Typ", "EPLV"}};
    const PdfOutcome report = CreateJobPDFReport(jobOf(2), QDate(2024, 5, 7), QDate(2024, 5, 3),
                                                 "J17", {}, card, charts(), JobSummary{});
    ASSERT_TRUE(report.ok()) << report.error.toStdString();
    const QList<poppler::Word> reportWords = poppler::words(report.path);
    ASSERT_EQ(poppler::failure(), "");
    // The summary, the charts and the rows.
    for (int page = 1; page <= 3; ++page) {
        // On the first three pages, the German title, the page word and the date range with dots
        // all appear.
        EXPECT_TRUE(at(reportWords, page, "KALMIR ZR BERICHT", 24, 10, 28));
        EXPECT_TRUE(at(reportWords, page, QString("Seite %1").arg(page), 450, 765, 10));
        EXPECT_TRUE(at(reportWords, page, "2024.05.03 .. 2024.05.07", 24, 62, 16));
    }
    EXPECT_TRUE(at(reportWords, 3, "DATUM/ZEIT", 394, 100, 8));
    EXPECT_TRUE(at(reportWords, 3, "03.05.24 08:00:00", 394, 109, 8));

    // Four channel rows with target 1.50 and tolerance 0.02. The third reading, 1.60, fails.
    QList<QStringList> grid{{"", "MESSWERT", "SOLL", "TOL"}};
    for (const char *reading : {"1.50", "1.50", "1.60", "1.50"})
        grid.append({"CH", reading, "1.50", "0.02"});
    const PdfOutcome failed = CreatePDFReport(grid, QDateTime(QDate(2024, 5, 7), QTime(10, 0)), {},
                                              0, {}, card, densityVerdict(grid));
    ASSERT_TRUE(failed.ok()) << failed.error.toStdString();
    const QList<poppler::Word> failedWords = poppler::words(failed.path);
    EXPECT_TRUE(at(failedWords, 1, "KALIBRIERZERTIFIKAT", 24, 100, 28));
    // Row r lies at 250 + 25 × r, so the first row's verdict is at 275 and the third, failing
    // row's at 325.
    EXPECT_TRUE(at(failedWords, 1, "BESTANDEN", 480, 275, 12));
    EXPECT_TRUE(at(failedWords, 1, "NICHT BESTANDEN", 480, 325, 12));
    EXPECT_TRUE(at(failedWords, 1, "DAS GERÄT HAT DIE PRÜFUNG NICHT BESTANDEN: KEINE GÜLTIGKEIT",
                   24, 425, 16));
    // grid[3] is the third channel row. Setting it to 1.50 makes every row pass.
    grid[3][1] = "1.50";
    const PdfOutcome valid = CreatePDFReport(grid, QDateTime(QDate(2024, 5, 7), QTime(10, 0)), {},
                                             0, {}, card, densityVerdict(grid));
    ASSERT_TRUE(valid.ok()) << valid.error.toStdString();
    const QList<poppler::Word> validWords = poppler::words(valid.path);
    // A grid that passes gets a validity date one year after the run.
    EXPECT_TRUE(at(validWords, 1, "KALIBRIERUNG GÜLTIG BIS 2025.05.07", 24, 425, 16));

    // The search covers pages 1 and 2 of all three documents. Any English text left untranslated
    // there fails the test.
    for (const QString &english : englishOnlyLines())
        for (const QList<poppler::Word> *words : {&reportWords, &failedWords, &validWords})
            for (int page = 1; page <= 2; ++page)
                EXPECT_TRUE(poppler::find(*words, page, english).isEmpty())
                    << english.toStdString();
}

TEST_F(PdfReportTest, JobReportDatesAndNumbersFollowTheUsersLocale)
{
    const struct
    {
        QLocale locale;
        QString range, number, dateTime;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "2024/05/03 .. 2024/05/07", "50.5",
         "5/3/24 08:00:00"},
        {QLocale(QLocale::German, QLocale::Germany), "2024.05.03 .. 2024.05.07", "50,5",
         "03.05.24 08:00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // The locale alone sets the separators in dates and numbers. The language stays English.
        QLocale::setDefault(c.locale);
        const PdfOutcome outcome =
            CreateJobPDFReport(jobOf(1), QDate(2024, 5, 7), QDate(2024, 5, 3), "J17", {}, Card,
                               charts(), JobSummary{});
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        const QList<poppler::Word> words = poppler::words(outcome.path);
        EXPECT_TRUE(at(words, 1, c.range, 24, 62, 16));
        EXPECT_TRUE(at(words, 3, c.number, 61, 109, 8));
        EXPECT_TRUE(at(words, 3, c.dateTime, 394, 109, 8));
    }
}

TEST_F(PdfReportTest, FileNamesReplaceWhatAFileNameCannotHoldButTheDocumentKeepsIt)
{
    const struct
    {
        QString serial, job, report, certificate;
    } cases[] = {
        {"1234", "J17", "ZR_1234_J17_24-05-07.pdf", "1234_24-05-07_0905.pdf"},
        {"12/2024", "A/B\\C:D*E?F\"G<H>I|J", "ZR_12_2024_A_B_C_D_E_F_G_H_I_J_24-05-07.pdf",
         "12_2024_24-05-07_0905.pdf"},
        {"1234", "Job 12 A", "ZR_1234_Job 12 A_24-05-07.pdf", "1234_24-05-07_0905.pdf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.job.toStdString());
        IdentityCard card = Card;
        // card[1][1] is the value of the serial pair, which both file names use.
        card[1][1] = c.serial;
        const PdfOutcome report = CreateJobPDFReport(jobOf(0), QDate(2024, 5, 7), QDate(2024, 5, 3),
                                                     c.job, {}, card, charts(), JobSummary{});
        ASSERT_TRUE(report.ok()) << report.error.toStdString();
        EXPECT_EQ(report.path, path("REPORTS/" + c.report));
        EXPECT_TRUE(QFile::exists(report.path));
        const QList<poppler::Word> words = poppler::words(report.path);
        EXPECT_TRUE(at(words, 1, "KALMIR ZR V5.10 Serial No. " + c.serial, 24, 42, 16));
        EXPECT_TRUE(at(words, 1, c.job, 200, 62, 16));

        // The kind of certificate in its name; the same run again gets a number, replacing none.
        QDir(path("CERTIFICATE")).removeRecursively();
        // The run's seconds are dropped: the certificate names carry the hour and minute only.
        const QDateTime run(QDate(2024, 5, 7), QTime(9, 5, 59));
        const struct
        {
            int atype;
            QString name;
        } written[] = {
            {0, "ZR_DENSITY_CERTIFICATE_" + c.certificate},
            {1, "ZR_MATCHING_CERTIFICATE_" + c.certificate},
            {0, "ZR_DENSITY_CERTIFICATE_" + QString(c.certificate).replace(".pdf", "_2.pdf")},
            {0, "ZR_DENSITY_CERTIFICATE_" + QString(c.certificate).replace(".pdf", "_3.pdf")}};
        // Density, then matching, then density twice more for the same run. The repeats get _2 and
        // _3 instead of replacing the first file.
        for (const auto &w : written) {
            const PdfOutcome certificate =
                CreatePDFReport({}, run, {QString("atype %1").arg(w.atype)}, w.atype, {}, card, {});
            ASSERT_TRUE(certificate.ok()) << certificate.error.toStdString();
            EXPECT_EQ(certificate.path, path("CERTIFICATE/" + w.name));
        }
        // Each file still holds its own atype text, so no later write replaced an earlier file.
        for (const auto &w : written)
            EXPECT_FALSE(poppler::find(poppler::words(path("CERTIFICATE/" + w.name)), 1,
                                       QString("atype %1").arg(w.atype))
                             .isEmpty())
                << "each certificate kept: " << w.name.toStdString();
    }
}

TEST_F(PdfReportTest, DensityCertificatePassesRowsWithinTwentyThousandths)
{
    // Reading and target in columns 1 and 2; rows 1 to 4 are cyan, magenta, yellow and black.
    const struct
    {
        QString reading, target, verdict;
    } cases[] = {
        {"1.52", "1.50", "PASS"},  {"1.50", "1.51", "PASS"},    {"1.50", "1.55", "FAIL"},
        {"1.521", "1.50", "FAIL"}, {"1.50", "", "FAIL"},        {"", "1.50", "FAIL"},
        {"0,98", "1.00", "PASS"},  {"  1.512", "1.50", "PASS"},
    };
    const QStringList lines{"Checked against the factory standard.", "Signed: QA"};
    // Two certificates with four rows each. A row passes when the reading differs from the target
    // by at most 0.02: 1.52 against 1.50 passes and 1.521 fails. A comma decimal and leading
    // spaces still pass, and an empty reading or target fails.
    for (int first = 0; first < 8; first += 4) {
        QList<QStringList> grid{{"Channel", "Density", "Target"}};
        for (int i = first; i < first + 4; ++i)
            grid.append({QString("Ch%1").arg(i), cases[i].reading, cases[i].target});
        const PdfOutcome outcome = CreatePDFReport(grid, QDateTime(QDate(2024, 5, 7), QTime(10, 0)),
                                                   lines, 0, {}, Card, densityVerdict(grid));
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        // opened collects every document across the loop, so only its last entry belongs to this
        // certificate.
        EXPECT_EQ(opened.last(), outcome.path);

        const auto info = poppler::info(outcome.path);
        EXPECT_EQ(info["Pages"], "1");
        for (const char *key : {"Title", "Subject", "Keywords"})
            EXPECT_EQ(info[key], "SORVI Certificate") << key;
        const QList<poppler::Word> words = poppler::words(outcome.path);
        EXPECT_TRUE(at(words, 1, "CALIBRATION CERTIFICATE", 24, 100, 28));
        EXPECT_TRUE(at(words, 1, Identity, 24, 160, 16));
        EXPECT_TRUE(at(words, 1, "2024/05/07", 24, 180, 16));
        EXPECT_TRUE(at(words, 1, "Density", 180, 250, 12));
        // Certificates carry no page number.
        EXPECT_TRUE(poppler::find(words, 1, "Page").isEmpty()) << "no page number";
        for (int r = 1; r <= 4; ++r) {
            const auto &c = cases[first + r - 1];
            SCOPED_TRACE((c.reading + " / " + c.target).toStdString());
            // Row r lies at 250 + 25 × r, so the four rows land at 275, 300, 325 and 350.
            EXPECT_TRUE(at(words, 1, QString("Ch%1").arg(first + r - 1), 80, 250 + 25 * r, 12));
            EXPECT_TRUE(at(words, 1, c.verdict, 380, 250 + 25 * r, 12));
        }
        // A failed row in the first four, a missing reading in the second: no validity either way.
        EXPECT_TRUE(at(words, 1,
                       first == 0 ? "THE INSTRUMENT DID NOT PASS: NO VALIDITY"
                                  : "READINGS ARE MISSING: NOT CALIBRATED, NO VALIDITY",
                       24, 425, 16));
        EXPECT_TRUE(poppler::find(words, 1, "VALID UNTIL").isEmpty());
        EXPECT_TRUE(at(words, 1, lines[0], 24, 475, 12));
        EXPECT_TRUE(at(words, 1, lines[1], 24, 489, 12));
        // Each channel row gets its own 200 × 200 colour patch.
        EXPECT_EQ(imageObjects(poppler::images(outcome.path), 200, 200).size(), 4)
            << "cyan, magenta, yellow and black";
    }
}

// A validity date only when every row has a reading and passes; the verdict of a density grid
// counts its four channel rows.
TEST_F(PdfReportTest, ValidityOnlyWhenEveryRowHasAReadingAndPasses)
{
    // Each row has target 1.50 and tolerance ±0.02 written as text.
    const auto grid = [](const QStringList &readings) {
        QList<QStringList> g{{"", "MEASUREMENT", "TARGET", "TOL"}};
        for (const QString &reading : readings)
            g.append({"CH", reading, "1.50", "±0.02"});
        return g;
    };
    const struct
    {
        const char *name;
        QList<QStringList> grid;
        int missing, failed;
        QString line;
    } cases[] = {
        {"all pass", grid({"1.50", "1.52", "  1.480", "1.51"}), 0, 0,
         "CALIBRATION VALID UNTIL 2025/05/07"},
        {"one fails", grid({"1.50", "1.53", "1.50", "1.50"}), 0, 1,
         "THE INSTRUMENT DID NOT PASS: NO VALIDITY"},
        {"one missing, one fails", grid({"1.50", "", "1.60", "1.50"}), 1, 1,
         "READINGS ARE MISSING: NOT CALIBRATED, NO VALIDITY"},
        {"no readings", grid({"", "", "", ""}), 4, 0,
         "READINGS ARE MISSING: NOT CALIBRATED, NO VALIDITY"},
        {"no rows", {}, 4, 0, "READINGS ARE MISSING: NOT CALIBRATED, NO VALIDITY"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CertificateVerdict verdict = densityVerdict(c.grid);
        // A density verdict always counts four rows. Rows that are absent or empty count as
        // missing, as the no-rows case shows.
        EXPECT_EQ(verdict.rows, 4);
        EXPECT_EQ(verdict.missing, c.missing);
        EXPECT_EQ(verdict.failed, c.failed);
        const PdfOutcome outcome = CreatePDFReport(
            c.grid, QDateTime(QDate(2024, 5, 7), QTime(10, 0)), {}, 0, {}, Card, verdict);
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        const QList<poppler::Word> words = poppler::words(outcome.path);
        // The verdict line sits 50 points below the last row. With a header and four rows that is
        // 250 + 125 + 50 = 425, and with no rows it is 300.
        EXPECT_TRUE(at(words, 1, c.line, 24, 250 + 25 * c.grid.size() + 50, 16));
        EXPECT_EQ(poppler::find(words, 1, "VALID UNTIL").size(),
                  verdict.kind() == CertificateVerdict::Kind::Valid ? 1 : 0);
    }
    // A matching certificate without references has nothing to vouch for.
    EXPECT_EQ((CertificateVerdict{0, 0, 0}.kind()), CertificateVerdict::Kind::ReadingsMissing);
}

TEST_F(PdfReportTest, MatchingCertificateListsReferenceAndMeasuredColours)
{
    // Name, reference colour, its L*a*b*, dE, measured colour, its L*a*b*.
    QList<QStringList> grid{{"Name", "RGB", "L-Ref", "a-Ref", "b-Ref", "dE", "RGB", "L", "a", "b"}};
    // Eleven rows, each with reference and measured texts that are unique to that row.
    for (int i = 1; i < 12; ++i)
        grid.append({QString("P%1").arg(i), QString::number(i * 1000), QString("LR%1").arg(i),
                     "1.0", "-2.0", QString("dE%1").arg(i), QString::number(i * 1000 + 1),
                     QString("LM%1").arg(i), "1.5", "-2.5"});
    const struct
    {
        QDate date;
        QString shown, validUntil;
    } cases[] = {{QDate(2024, 5, 7), "2024/05/07", "2025/05/07"},
                 {QDate(2024, 1, 1), "2024/01/01", "2024/12/31"}};
    // A run dated the first day of a year is valid until the last day of that year, not until the
    // same day a year later.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        const PdfOutcome outcome = CreatePDFReport(grid, c.date.startOfDay(), {"Text"}, 1,
                                                   "dE 0.85 / avg. dE 0.42", Card, {11, 0, 0});
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        const QList<poppler::Word> words = poppler::words(outcome.path);
        EXPECT_TRUE(at(words, 1, c.shown, 24, 180, 16));
        const std::pair<const char *, double> titles[] = {
            {"L-Ref", 60}, {"b-Ref", 180}, {"L", 240}, {"b", 360}, {"dE", 420}};
        for (const auto &[title, x] : titles)
            EXPECT_TRUE(at(words, 1, title, x, 210, 10));
        // The Name column is not printed, although the grid holds it.
        EXPECT_TRUE(poppler::find(words, 1, "P1").isEmpty()) << "the name is not printed";
        // Rows are 16 points apart from the titles at 210, so row 11 is at 210 + 16 × 11 = 386.
        EXPECT_TRUE(at(words, 1, "LR11", 60, 386, 10));
        EXPECT_TRUE(at(words, 1, "LM11", 240, 386, 10));
        EXPECT_TRUE(at(words, 1, "dE11", 420, 386, 10));
        EXPECT_TRUE(at(words, 1, "dE 0.85 / avg. dE 0.42", 60, 402, 12));
        EXPECT_TRUE(at(words, 1, "CALIBRATION VALID UNTIL " + c.validUntil, 24, 428, 16));
        EXPECT_TRUE(at(words, 1, "Text", 24, 478, 12));
        EXPECT_EQ(imageObjects(poppler::images(outcome.path), 200, 200).size(), 22)
            << "11 reference and 11 measured colours";
    }
}

TEST_F(PdfReportTest, CustomLogoReplacesTheMakersLogo)
{
    // With both logo files present, only the custom one is embedded.
    writeLogo("CUSTOMLOGO.jpg", QSize(100, 50));
    const PdfOutcome outcome =
        CreatePDFReport({}, QDateTime(QDate(2024, 5, 7), QTime(10, 0)), {}, 0, {}, Card, {});
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    const QList<poppler::Image> images = poppler::images(outcome.path);
    EXPECT_EQ(imageObjects(images, 100, 50).size(), 1);
    EXPECT_EQ(imageObjects(images, 240, 128).size(), 0);
}

// A logo the image decoder cannot read whole is left out; the document is written without it
// and says which file it left out.
TEST_F(PdfReportTest, LogoThatCannotBeReadIsLeftOut)
{
    // A small logo that is valid JPEG, which the cases below spoil.
    writeLogo("SORVILOGO.jpg", QSize(24, 12));
    const QByteArray good = readFile("SORVILOGO.jpg");
    // The frame header: precision, then height and width.
    const qsizetype frame = good.indexOf("\xFF\xC0");
    ASSERT_GE(frame, 0);
    QByteArray huge = good;
    // After the two-byte frame marker and the two-byte length come precision at +4, then height
    // and width with two bytes each from +5. Setting all four bytes to FF gives sides of 65535.
    huge.replace(frame + 5, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
    QByteArray precision16 = good;
    precision16[frame + 4] = 16;
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"not a JPEG", "GIF89a"},
        {"two bytes", QByteArray("\xFF\xD8", 2)},
        {"65535-pixel sides", huge},
        {"16-bit precision", precision16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("CUSTOMLOGO.jpg", c.bytes);
        const PdfOutcome outcome =
            CreatePDFReport({}, QDateTime(QDate(2024, 5, 7), QTime(10, 0)), {}, 0, {}, Card, {});
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        // leftOut names the custom logo, which shows the custom file is tried before the maker's.
        EXPECT_EQ(outcome.leftOut, QStringList{path("CUSTOMLOGO.jpg")});
        // No image at all: the maker's logo is not used as a fallback.
        EXPECT_TRUE(poppler::images(outcome.path).isEmpty());
        EXPECT_FALSE(
            poppler::find(poppler::words(outcome.path), 1, "CALIBRATION CERTIFICATE").isEmpty());
        // Removing the file lets every case write under the same name, instead of the numbered
        // names a repeated run would get.
        QFile::remove(outcome.path);
    }
}

TEST_F(PdfReportTest, AFailedReportLeavesTheEarlierOneAndOpensNothing)
{
    const QString name = "REPORTS/ZR_1234_J17_24-05-07.pdf";
    const struct
    {
        const char *what;
        std::function<void()> spoil;
        JobRows rows;
        QString reason;
    } cases[] = {
        {"missing logo", [&] { QFile::remove(path("SORVILOGO.jpg")); }, jobOf(3), "SORVILOGO.jpg"},
        {"colour not hexadecimal", [] {},
         [] {
             // Index 68 is reported as row 69: the error counts rows from one.
             JobRows rows = jobOf(70);
             rows.rows[68][0] = "12G4";
             return rows;
         }(),
         "row 69"},
        {"empty colour", [] {},
         [] {
             JobRows rows = jobOf(2);
             rows.rows[0][0] = QVariant();
             return rows;
         }(),
         "row 1"},
    };
    // The folder is made once, so the earlier report can be written into it before each case.
    ASSERT_TRUE(QDir(home.path()).mkdir("REPORTS"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeLogo("SORVILOGO.jpg", QSize(240, 128));
        writeFile(name, "the earlier report");
        c.spoil();
        const PdfOutcome outcome = CreateJobPDFReport(c.rows, QDate(2024, 5, 7), QDate(2024, 5, 3),
                                                      "J17", {}, Card, charts(), JobSummary{});
        EXPECT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.path, path(name));
        EXPECT_TRUE(outcome.error.contains(c.reason)) << outcome.error.toStdString();
        EXPECT_EQ(readFile(name), "the earlier report");
        // The folder holds only the earlier file, hidden entries included, so a failed write
        // leaves nothing behind.
        EXPECT_EQ(QDir(path("REPORTS")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"ZR_1234_J17_24-05-07.pdf"});
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST_F(PdfReportTest, JobRowsAreTheRowsTheLogTableShowsTyped)
{
    using namespace kzr::data;
    QString error;
    ASSERT_TRUE(createMeasurementDatabase(path("log.abs"), &error)) << error.toStdString();
    Database db;
    db.setFileName(path("log.abs"));
    Table log(&db);
    log.setTableName(TableName::DataTab);
    ASSERT_TRUE(db.connect() && log.open());
    const QDateTime stored(QDate(2024, 5, 3), QTime(23, 59, 30));
    for (const char *ref : {"A0", "A1", "A2"})
        ASSERT_TRUE(log.append() && log.field("RGB").setString("0080FF") &&
                    log.field("L").setDouble(50.5) && log.field("REF").setString(ref) &&
                    log.field("DATETIME").setDateTime(stored) && log.post());
    // The filter leaves out A1, and jobRows returns only the rows the filter keeps.
    ASSERT_TRUE(log.setFilter({{"REF", FilterTerm::Ne, "A1"}}) && log.setFiltered(true));

    const JobRows rows = jobRows(log);
    ASSERT_EQ(rows.fields.size(), dataTabFields().size());
    EXPECT_EQ(rows.fields[0].name, "RGB");
    ASSERT_EQ(rows.rows.size(), 2);
    const int ref = log.fieldIndex("REF");
    EXPECT_EQ(rows.rows[0][ref], "A0");
    EXPECT_EQ(rows.rows[1][ref], "A2");
    EXPECT_EQ(rows.rows[1][log.fieldIndex("L")], 50.5);
    EXPECT_EQ(rows.rows[1][log.fieldIndex("DATETIME")].toDateTime(), stored);
    // A field that was never set comes back as a null variant.
    EXPECT_TRUE(rows.rows[1][log.fieldIndex("a")].isNull());
}

// A folder nobody may write to, not even root: read-only, and immutable when that is needed.
class UnwritableFolder
{
public:
    // Removes write permission from the folder. If a probe file can still be created, the folder
    // is set immutable as well. ok() tells whether the folder ended up unwritable.
    explicit UnwritableFolder(const QString &dir) : m_dir(dir)
    {
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
        QFile probe(dir + "/probe");
        if (!probe.open(QIODevice::WriteOnly)) {
            m_ok = true;
            return;
        }
        probe.remove();
        // m_immutable records whether the flag was set, so the destructor clears it only then.
        m_immutable = m_ok = setImmutable(true);
    }
    ~UnwritableFolder()
    {
        if (m_immutable)
            setImmutable(false);
        // Write permission comes back, so QTemporaryDir can remove the folder.
        QFile::setPermissions(m_dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool ok() const { return m_ok; }

private:
    bool setImmutable(bool on)
    {
        const int fd = ::open(QFile::encodeName(m_dir).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        // The current flags are read first, so only the immutable bit changes.
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    QString m_dir;
    bool m_ok = false, m_immutable = false;
};

TEST_F(PdfReportTest, AReadOnlyReportsFolderGivesTheReasonAndTouchesNothing)
{
    const QString name = "REPORTS/ZR_1234_J17_24-05-07.pdf";
    ASSERT_TRUE(QDir(home.path()).mkdir("REPORTS"));
    writeFile(name, "the earlier report");
    UnwritableFolder folder(path("REPORTS"));
    // If neither step keeps this user out, the test cannot run.
    if (!folder.ok())
        GTEST_SKIP() << "this user can write to any folder";
    const PdfOutcome outcome = CreateJobPDFReport(jobOf(5), QDate(2024, 5, 7), QDate(2024, 5, 3),
                                                  "J17", {}, Card, charts(), JobSummary{});
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.path, path(name));
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(readFile(name), "the earlier report");
    EXPECT_EQ(
        QDir(path("REPORTS")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"ZR_1234_J17_24-05-07.pdf"});
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
