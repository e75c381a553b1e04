/*
 * Fills the three format tables declared in the header and looks formats up by a path's extension.
 * Each log writer takes the field names and the rows the log shows (through its filter, in its
 * order) and passes them to the writer for its format. Every colour export shares one writer.
 * Imports read a file into a cell sheet and then hand it to importColourSheet. A CxF file is read
 * with no colour cap, and its spectra or, failing those, its L*a*b* values are laid out as a sheet
 * in the same columns.
 */
#include "reports/Formats.h"

#include "core/Language.h"
#include "core/SaveFile.h"
#include "data/MeasurementLog.h"
#include "data/Table.h"
#include "reports/Cgats.h"
#include "reports/ColourFiles.h"
#include "reports/ColourSheet.h"
#include "reports/CxfReader.h"
#include "reports/LogWorkbook.h"
#include "reports/TextExport.h"

#include <QFileInfo>
#include <QStringList>
#include <limits>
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

QString writeLogXlsx(const QString &path, const data::Table &log)
{
    return writeMeasurementLogXlsx(path, log.fieldNames(), data::shownRows(log));
}

QString writeLogCgats(const QString &path, const data::Table &log)
{
    return core::saveFile(path, logCgats(log.fieldNames(), data::shownRows(log)));
}

QString writeColours(const QString &path, const data::Table &colours)
{
    return writeColourTable(path, colours, "Colors");
}

ColourImport importSheet(const CellGrid &sheet, data::Table &colours)
{
    // A database failure takes precedence: the user gets message 36 and the database's error,
    // whether or not rows were refused.
    const SheetImport imported = importColourSheet(sheet, colours);
    if (!imported.written.ok())
        return {ColourImport::Result::DatabaseFailed,
                GetLanguageString(IndexOf("MESSAGES") + 36) + "\n" + imported.written.error};
    return {imported.refused ? ColourImport::Result::PartlyRefused : ColourImport::Result::Imported,
            sheetImportSummary(imported)};
}

ColourImport importColours(const QString &path, data::Table &colours)
{
    const ColourFile read = readColourFile(path);
    if (!read.ok())
        return {ColourImport::Result::Unreadable, colourFileFailure(read, path)};
    return importSheet(*read.sheet, colours);
}

// Without a window to ask in, every colour is saved as if the user had chosen Save for each.
ColourImport importCxf(const QString &path, data::Table &colours)
{
    const QString file = QFileInfo(path).fileName();
    // The largest int keeps every spectrum, where the window's default keeps only the first 30.
    const CxfReadResult read = readCxfFile(path, std::numeric_limits<int>::max());
    if (!read.ok())
        return {ColourImport::Result::Unreadable, cxfFailure(read, file)};
    const CxfContent &cxf = read.content;
    // Spectra win when a file holds both kinds. Its L*a*b* values are imported only when it has no
    // spectrum.
    if (!cxf.colours.isEmpty())
        return importSheet(spectralColourSheet(cxf), colours);
    if (!cxf.labColours.isEmpty())
        return importSheet(labColourSheet(cxf.labColours), colours);
    // A file that parses but holds neither kind is reported with message 38.
    return {ColourImport::Result::Unreadable,
            GetLanguageString(IndexOf("MESSAGES") + 38).arg(file)};
}

// Only txt has a stream function. The other entries leave it null through the member's default.
const LogFormat LogFormats[] = {
    {"txt", writeLogText, streamMeasurementLogText},
    {"xls", writeLogXls},
    {"xlsx", writeLogXlsx},
    {"cgats", writeLogCgats},
};

// The same function serves all four extensions, so the path passed in is all that tells them
// apart.
const ColourExportFormat ColourExportFormats[] = {
    {"xls", writeColours},
    {"xlsx", writeColours},
    {"cgats", writeColours},
    {"cxf", writeColours},
};

// "it8" files go through the same reader as "cgats".
const ColourImportFormat ColourImportFormats[] = {
    {"xls", importColours}, {"xlsx", importColours}, {"cgats", importColours},
    {"it8", importColours}, {"cxf", importCxf},
};

template <typename Format>
const Format *bySuffix(std::span<const Format> formats, const QString &path)
{
    // QFileInfo gives the text after the last dot. "log.tar.XLSX" yields "XLSX", which matches
    // "xlsx". A path with no dot yields an empty suffix, which matches no entry, so the result is
    // null.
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
    // For LogFormats this gives ".txt, .xls, .xlsx, .cgats".
    return list.join(", ");
}

} // namespace

const LogFormat *logFormat(const QString &path)
{
    // The template argument is explicit because an array is not deduced as a std::span of Format.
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
