#pragma once

#include <QString>

namespace kzr::data {
class Table;
}

// The file formats of the log export and of the library's export and import, each chosen by the
// file's extension from a table of its own: a new format is one more line there.
namespace kzr::reports {

// Writes the rows a measurement log shows (through its filter, in its order); an empty text on
// success, else the reason.
struct LogFormat
{
    const char *suffix;
    QString (*write)(const QString &path, const data::Table &log);
    // The same from a closed table, each row written as it is read; null for a format that
    // needs all rows at once.
    QString (*stream)(const QString &path, data::Table &log) = nullptr;
};
// The format of the file's extension (compared without case), or null.
const LogFormat *logFormat(const QString &path);

// Writes every colour of a library.
struct ColourExportFormat
{
    const char *suffix;
    QString (*write)(const QString &path, const data::Table &colours);
};
const ColourExportFormat *colourExportFormat(const QString &path);

// How an import into the library ended, with the summary the user is shown.
struct ColourImport
{
    enum class Result {
        Imported,
        PartlyRefused,  // imported, without rows the checks refused (the summary names them)
        Unreadable,     // the file cannot be read, or what it holds cannot be taken
        DatabaseFailed, // nothing was written
    };
    Result result = Result::Imported;
    QString summary;
};
struct ColourImportFormat
{
    const char *suffix;
    ColourImport (*import)(const QString &path, data::Table &colours);
};
const ColourImportFormat *colourImportFormat(const QString &path);

// The extensions of a table, ".txt, .xls", for the help and messages.
QString logSuffixes();
QString colourExportSuffixes();
QString colourImportSuffixes();

} // namespace kzr::reports
