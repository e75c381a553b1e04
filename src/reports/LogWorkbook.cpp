#include "reports/LogWorkbook.h"

#include "reports/XlsWriter.h"

namespace kzr::reports {

QString writeMeasurementLogXls(const QString &path, const QStringList &fieldNames,
                               const QList<QVariantList> &rows)
{
    constexpr qsizetype RowsPerSheet = XlsMaxRows - 1; // below the heading
    QList<XlsSheet> sheets;
    for (qsizetype first = 0; first == 0 || first < rows.size(); first += RowsPerSheet) {
        const QString name = sheets.isEmpty()
                                 ? QStringLiteral("KALMIRConnect")
                                 : QStringLiteral("KALMIRConnect %1").arg(sheets.size() + 1);
        sheets.append({name, fieldNames, rows.mid(first, RowsPerSheet)});
    }
    return writeXls(path, sheets);
}

} // namespace kzr::reports
