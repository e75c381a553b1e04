#include "reports/Formats.h"

#include "core/Language.h"
#include "data/MeasurementLog.h"
#include "data/Table.h"
#include "reports/ColourSheet.h"
#include "reports/LogWorkbook.h"
#include "reports/TextExport.h"
#include "reports/XlsReader.h"
#include "reports/XlsWriter.h"

#include <QFileInfo>
#include <QStringList>
#include <span>

namespace kzr::reports {

namespace {

QString writeLogText(const QString &path, const data::Table &log)
{
    return writeMeasurementLogText(path, log.fieldNames(), data::columnTypes(log),
                                   data::shownRows(log));
}

QString writeLogXls(const QString &path, const data::Table &log)
{
    return writeMeasurementLogXls(path, log.fieldNames(), data::shownRows(log));
}

QString writeColoursXls(const QString &path, const data::Table &colours)
{
    return writeXls(path, {tableSheet(colours, "Colors")});
}

ColourImport importColoursXls(const QString &path, data::Table &colours)
{
    XlsReader sheet;
    if (!sheet.open(path))
        return {ColourImport::Result::Unreadable, sheetOpenFailure(sheet, path)};
    const SheetImport imported = importColourSheet(sheet, colours);
    if (!imported.written.ok())
        return {ColourImport::Result::DatabaseFailed,
                GetLanguageString(IndexOf("MESSAGES") + 36) + "\n" + imported.written.error};
    return {imported.refused ? ColourImport::Result::PartlyRefused : ColourImport::Result::Imported,
            sheetImportSummary(imported)};
}

const LogFormat LogFormats[] = {
    {"txt", writeLogText},
    {"xls", writeLogXls},
};

const ColourExportFormat ColourExportFormats[] = {
    {"xls", writeColoursXls},
};

const ColourImportFormat ColourImportFormats[] = {
    {"xls", importColoursXls},
};

template <typename Format>
const Format *bySuffix(std::span<const Format> formats, const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const Format &format : formats)
        if (suffix.compare(QLatin1String(format.suffix), Qt::CaseInsensitive) == 0)
            return &format;
    return nullptr;
}

template <typename Format> QString suffixes(std::span<const Format> formats)
{
    QStringList list;
    for (const Format &format : formats)
        list << "." + QString::fromLatin1(format.suffix);
    return list.join(", ");
}

} // namespace

const LogFormat *logFormat(const QString &path)
{
    return bySuffix<LogFormat>(LogFormats, path);
}

const ColourExportFormat *colourExportFormat(const QString &path)
{
    return bySuffix<ColourExportFormat>(ColourExportFormats, path);
}

const ColourImportFormat *colourImportFormat(const QString &path)
{
    return bySuffix<ColourImportFormat>(ColourImportFormats, path);
}

QString logSuffixes()
{
    return suffixes<LogFormat>(LogFormats);
}

QString colourExportSuffixes()
{
    return suffixes<ColourExportFormat>(ColourExportFormats);
}

QString colourImportSuffixes()
{
    return suffixes<ColourImportFormat>(ColourImportFormats);
}

} // namespace kzr::reports
