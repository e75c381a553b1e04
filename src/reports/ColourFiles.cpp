/*
 * Picks a colour file's format from its extension, reads the file into a CellGrid for the import,
 * turns a failed read into the message the user sees, and writes a table in the format a path's
 * extension asks for. readColourFile hands the path to a workbook reader or to readCgatsFile and
 * maps that reader's failure onto ColourFile::Failure. colourFileFailure then turns that failure
 * into text. Xls is the fallback format both for reading and for writing.
 */
#include "reports/ColourFiles.h"

#include "core/Language.h"
#include "core/SaveFile.h"
#include "data/Table.h"
#include "reports/Cgats.h"
#include "reports/ColourSheet.h"
#include "reports/CxfWriter.h"
#include "reports/XlsReader.h"
#include "reports/XlsxReader.h"
#include "reports/XlsxWriter.h"

#include <QFileInfo>

namespace kzr::reports {

namespace {

using Failure = ColourFile::Failure;

// A workbook reader's failure as the import tells it.
template <class Reader> ColourFile workbook(const QString &path, Failure notWorkbook)
{
    // The reader is made on the heap so that, once it opens, it can be moved into
    // ColourFile::sheet as the CellGrid itself.
    auto reader = std::make_unique<Reader>();
    if (reader->open(path))
        return {Failure::None, {}, std::move(reader)};
    // Damaged and a None left after a failed open both fall through to the Damaged result below.
    switch (reader->failure()) {
    case XlsReader::Failure::Unreadable:
        return {Failure::Unreadable, reader->reason(), nullptr};
    case XlsReader::Failure::Protected:
        return {Failure::Protected, reader->reason(), nullptr};
    case XlsReader::Failure::NotWorkbook:
        // The caller picks the failure for a file that is no workbook, so the .xlsx path reports
        // NotXlsx and the .xls path NotWorkbook.
        return {notWorkbook, reader->reason(), nullptr};
    case XlsReader::Failure::Damaged:
    case XlsReader::Failure::None:
        break;
    }
    return {Failure::Damaged, reader->reason(), nullptr};
}

} // namespace

ColourFormat colourFormatOf(const QString &path)
{
    // Only the part after the last dot counts, lowered: "lab.Colours.XLSX" gives "xlsx".
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"xlsx")
        return ColourFormat::Xlsx;
    if (suffix == u"cgats" || suffix == u"it8" || suffix == u"txt")
        return ColourFormat::Cgats;
    if (suffix == u"cxf" || suffix == u"xml")
        return ColourFormat::Cxf;
    // A path with any other extension, or with none (for example "colours.csv" or "colours"), is
    // read and written as .xls.
    return ColourFormat::Xls;
}

ColourFile readColourFile(const QString &path)
{
    switch (colourFormatOf(path)) {
    case ColourFormat::Xlsx:
        return workbook<XlsxReader>(path, Failure::NotXlsx);
    case ColourFormat::Cgats: {
        CgatsRead read = readCgatsFile(path);
        switch (read.failure) {
        case CgatsRead::Failure::None:
            // The CGATS sheet is moved into a heap CellSheet, so it travels in the same CellGrid
            // pointer as a workbook reader.
            return {Failure::None, {}, std::make_unique<CellSheet>(std::move(read.sheet))};
        case CgatsRead::Failure::Unreadable:
            return {Failure::Unreadable, read.reason, nullptr};
        case CgatsRead::Failure::NotCgats:
            return {Failure::NotCgats, read.reason, nullptr};
        case CgatsRead::Failure::NoColourFields:
            return {Failure::NoColourFields, read.reason, nullptr};
        }
        break;
    }
    // A .cxf or .xml path, like .xls, reaches the Excel 97-2003 reader below.
    case ColourFormat::Xls:
    case ColourFormat::Cxf:
        break;
    }
    return workbook<XlsReader>(path, Failure::NotWorkbook);
}

QString colourFileFailure(const ColourFile &read, const QString &path)
{
    // Texts come from the language table by their section's start index plus the entry number.
    const auto text = [](const char *section, int entry) {
        return GetLanguageString(IndexOf(section) + entry);
    };
    QString reason;
    switch (read.failure) {
    case Failure::Unreadable:
        reason = read.reason;
        break;
    case Failure::Protected:
        reason = text("MESSAGES", 34);
        break;
    case Failure::NotWorkbook:
        reason = text("MESSAGES", 33);
        break;
    case Failure::NotXlsx:
        reason = text("EXCHANGE", 3);
        break;
    case Failure::NotCgats:
        // Only this text takes the reader's reason as an argument; Unreadable shows the system's
        // reason as it is.
        reason = text("EXCHANGE", 1).arg(read.reason);
        break;
    case Failure::NoColourFields:
        reason = text("EXCHANGE", 2);
        break;
    case Failure::Damaged:
    case Failure::None:
        reason = text("MESSAGES", 35);
        break;
    }
    // The heading names the file without its folder ("/data/a.it8" gives "a.it8"); the reason goes
    // on the next line.
    return text("MESSAGES", 32).arg(QFileInfo(path).fileName()) + "\n" + reason;
}

QString writeColourTable(const QString &path, const data::Table &table, const QString &sheetName)
{
    switch (colourFormatOf(path)) {
    case ColourFormat::Xlsx:
        return writeXlsx(path, {tableSheet(table, sheetName)});
    case ColourFormat::Cgats:
    case ColourFormat::Cxf:
        // A field named L, in any case, is the only mark of a colour library; any other table is
        // refused before a file is written.
        if (!table.fieldNames().contains(QStringLiteral("L"), Qt::CaseInsensitive))
            return QStringLiteral("only colours can be written as CGATS or CxF");
        return core::saveFile(path, colourFormatOf(path) == ColourFormat::Cgats
                                        ? libraryCgats(table)
                                        : libraryCxf(table));
    case ColourFormat::Xls:
        break;
    }
    return writeXls(path, {tableSheet(table, sheetName)});
}

} // namespace kzr::reports
