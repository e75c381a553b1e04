#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kzr::reports {

// Writes a measurement log as an Excel 97-2003 workbook: sheet "KALMIRConnect" with a bold
// heading of the field names, then one row per log row (numbers, date-times as date cells,
// texts). Past 65,535 rows the log goes on in sheets "KALMIRConnect 2", "KALMIRConnect 3", ...,
// each with the heading. An empty text on success, else the reason.
QString writeMeasurementLogXls(const QString &path, const QStringList &fieldNames,
                               const QList<QVariantList> &rows);

// The same as an Office Open XML workbook (.xlsx), written row by row in little memory; past
// 1,048,575 rows the log goes on in further sheets named as above.
QString writeMeasurementLogXlsx(const QString &path, const QStringList &fieldNames,
                                const QList<QVariantList> &rows);

} // namespace kzr::reports
