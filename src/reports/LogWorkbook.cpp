/*
 * Splits a measurement log into as many worksheets as the format's row limit needs and passes them
 * to the xls or xlsx writer.
 */
#include "reports/LogWorkbook.h"

#include "reports/XlsWriter.h"
#include "reports/XlsxWriter.h"

namespace kzr::reports {

namespace {

// The log in sheets "KALMIRConnect", "KALMIRConnect 2", ... of at most `rowsPerSheet` rows
// below their heading.
QList<XlsSheet> logSheets(const QStringList &fieldNames, const QList<QVariantList> &rows,
                          qsizetype rowsPerSheet)
{
    QList<XlsSheet> sheets;
    // The test first == 0 runs the loop once even for an empty log, so the writer always gets at
    // least one sheet with its heading.
    for (qsizetype first = 0; first == 0 || first < rows.size(); first += rowsPerSheet) {
        const QString name = sheets.isEmpty()
                                 ? QStringLiteral("KALMIRConnect")
                                 : QStringLiteral("KALMIRConnect %1").arg(sheets.size() + 1);
        sheets.append({name, fieldNames, rows.mid(first, rowsPerSheet)});
    }
    return sheets;
}

} // namespace

QString writeMeasurementLogXls(const QString &path, const QStringList &fieldNames,
                               const QList<QVariantList> &rows)
{
    // One row of each sheet is the heading, so a sheet holds XlsMaxRows - 1 log rows.
    return writeXls(path, logSheets(fieldNames, rows, XlsMaxRows - 1));
}

QString writeMeasurementLogXlsx(const QString &path, const QStringList &fieldNames,
                                const QList<QVariantList> &rows)
{
    return writeXlsx(path, logSheets(fieldNames, rows, XlsxMaxRows - 1));
}

} // namespace kzr::reports
