#pragma once

#include "charts/Chart.h"
#include "data/FieldDef.h"
#include "reports/PdfDocument.h"
#include "service/JobStatistics.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>

namespace kzr::data {
class Table;
}

// The job report and the calibration certificates, written as PDF below the program folder and
// then opened. Both take values, never windows.
namespace kzr::reports {

// The identity card's cells by row, then column: "KALMIR ZR" and the version in row 0,
// "Serial No." and the serial in row 1. Missing cells read as empty.
using IdentityCard = QList<QStringList>;

// The logged rows of a job: the log table's fields in table order (the first holds each row's
// colour as hexadecimal digits, red in the lowest byte) and each row's values typed as the table
// reads them (data::Field::value()).
struct JobRows
{
    QList<data::FieldDef> fields;
    QList<QVariantList> rows;
};
// The rows an open table shows: through its filter, in its order.
JobRows jobRows(const data::Table &table);

// The log window's four charts, each laid out at the size below (in units of the charts' font
// sizes) and rendered at ChartPrintScale pixels a unit. The page holds 1.6 units a point, so the
// tick labels read at about 7 points and the pictures have about 290 pixels an inch.
struct JobCharts
{
    QImage lab, l, dE, density;
};
inline constexpr QSize LabChartSize(480, 480);
inline constexpr QSize LChartSize(128, 480);
inline constexpr QSize DEChartSize(800, 128);
inline constexpr QSize DensityChartSize(800, 128);
inline constexpr double ChartPrintScale = 2.5;
// The charts filled with the rows an open log table shows: empty when a field they need is
// missing.
void loadLogCharts(charts::LogCharts &charts, const data::Table &table);
// The charts as the report draws them.
JobCharts renderJobCharts(const charts::LogCharts &charts);

// Where a document went: its full path, and why it was not written (empty on success).
struct PdfOutcome
{
    QString path;
    QString error;
    // Logo files that could not be read and were left out of the written document.
    QStringList leftOut{};
    // Whether a program could be started to show the written document.
    bool shown = false;
    bool ok() const { return error.isEmpty(); }
};

// Shows a finished document; by default the desktop's PDF viewer, which may find no program to
// start. A document given to another opener counts as shown. An empty opener restores the viewer.
using DocumentOpener = std::function<void(const QString &path)>;
void setDocumentOpener(DocumentOpener opener);

// The lines of a report text file of the program folder ("REPORTTEXT.txt", "DENSCALTEXT.txt");
// a missing file gives no lines.
QStringList readReportText(const QString &fileName);

// A date as year, month and day joined by the user's date separator (2024/05/07).
QString dateText(const QDate &date);

// A grey rule from x = 24 to x = 570.
void DrawLine(PdfDocument &pdf, int y, float width);
// The letterhead of the current page, with "Page " apage when apage > 0; returns the y at which
// the footer lines start.
int Briefpapier(PdfDocument &pdf, int apage);
// The footer lines from y0 down, one every 8 points.
void DrawBottomLines(PdfDocument &pdf, int y0, const QStringList &Lines);

// What a certificate may state: a validity date only when every row has a reading and passes.
struct CertificateVerdict
{
    int rows = 0;    // rows that should have a reading
    int missing = 0; // of them without one
    int failed = 0;  // of them with a reading that does not pass
    enum class Kind { Valid, ReadingsMissing, Failed };
    Kind kind() const
    {
        if (rows == 0 || missing > 0)
            return Kind::ReadingsMissing;
        return failed > 0 ? Kind::Failed : Kind::Valid;
    }
};

// The density grid's verdict: rows 1 to 4, each passing when its reading (column 1) is within
// 0.020 of its target (column 2).
CertificateVerdict densityVerdict(const QList<QStringList> &aGrid);

// The calibration certificate "CERTIFICATE/ZR_DENSITY_CERTIFICATE_<serial>_<yy-mm-dd>_<hhmm>.pdf"
// (atype 0) or "ZR_MATCHING_CERTIFICATE_…" (atype 1) for the run at myDate; when that file
// exists, "_2", "_3", … is added so no earlier certificate is replaced.
// atype 0: the density grid (header row, then cyan, magenta, yellow and black with reading and
// target in columns 1 and 2); atype 1: the matching grid (column 1 the reference's screen colour,
// 2-4 its L*a*b*, 5 dE, 6 the measured screen colour, 7-9 its L*a*b*), with s below it.
// The validity line states a date only for a valid verdict, otherwise why there is none.
PdfOutcome CreatePDFReport(const QList<QStringList> &aGrid, const QDateTime &myDate,
                           const QStringList &Lines, int atype, const QString &s,
                           const IdentityCard &card, const CertificateVerdict &verdict);

// The job report's front page: a line per place that has a colour or readings (place, name,
// count, mean, standard deviation, maximum and 95th percentile of the job's colour difference,
// pass rate), then the job's line.
struct JobSummary
{
    std::array<QString, 8> names{}; // the job's colours by place; empty where none
    service::JobStatistics statistics{};
    service::DeltaEMetric metric = service::DefaultMetric;
};
JobSummary jobSummary(const QList<service::JobReading> &readings, const service::JobJudge &judge);

// The job report "REPORTS/ZR_<serial>_<job>_<yy-mm-dd of toDate>.pdf": the summary on page 1,
// the charts on page 2, then 66 rows a page.
PdfOutcome CreateJobPDFReport(const JobRows &aTable, const QDate &toDate, const QDate &fromDate,
                              const QString &job, const QStringList &Lines,
                              const IdentityCard &card, const JobCharts &charts,
                              const JobSummary &summary);

// The job report of the rows an open log table shows, judged by the job's colours and formula:
// what the log window's PDF button and the command line write.
PdfOutcome writeJobReport(const data::Table &log, const service::JobJudge &judge,
                          const QDate &toDate, const QDate &fromDate, const QString &job,
                          const QStringList &Lines, const IdentityCard &card,
                          const JobCharts &charts);

} // namespace kzr::reports
