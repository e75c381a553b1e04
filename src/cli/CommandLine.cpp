/*
 * Runs the program's window-less commands. runCommand finds the command named in argv in the
 * Commands table and creates a QGuiApplication on the offscreen platform or a QCoreApplication. It
 * then parses the options and checks the count of positional files. For working-folder commands it
 * sets HomeDir, cf_inifile and the language before calling the command. Each command opens its
 * databases through openDatabase, which reads the location from the INI file, and returns a
 * Status. Results go to standard output, and a failure prints one message to standard error. The
 * log commands share chosenLogRows and openJobLog for the --from, --to and --refs filter.
 */
#include "cli/CommandLine.h"

#include "charts/Chart.h"
#include "core/Home.h"
#include "core/Language.h"
#include "core/Profile.h"
#include "core/SaveFile.h"
#include "data/Database.h"
#include "data/DatabaseCopy.h"
#include "data/FieldValue.h"
#include "data/MeasurementLog.h"
#include "data/Schemas.h"
#include "data/ServerLocation.h"
#include "data/Table.h"
#include "reports/CreatePDF.h"
#include "service/JobStatistics.h"
#include "ui/ServerDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <cstdio>
#include <memory>

namespace kzr::cli {

using core::saveFailedMessage;
using data::Database;
using data::DatabaseKind;
using data::Table;

ProgramOptions::ProgramOptions()
{
    parser.setApplicationDescription(
        "KALMIR ZR Connect: colour library, reference books and measurement log for the "
        "KALMIR ZR colour-measuring instrument.\n"
        "--copy-database, --list-jobs, --export-log, --report, --import-colours and "
        "--export-colours run without windows and need no display; see the README for their "
        "exit statuses.");
    parser.addOptions({help, version, home, demo, exitAfterStart, copyDatabase, listJobs, exportLog,
                       from, to, refs, report, importColours, exportColours});
}

namespace {

void printLine(FILE *stream, const QString &text)
{
    // The newline is added before the text is encoded to UTF-8, so each call writes one whole line
    // with a single fwrite.
    const QByteArray bytes = (text + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

int fail(int status, const QString &message)
{
    printLine(stderr, message);
    return status;
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// What a command gets: the parsed line and the values that follow its option.
struct Call
{
    const ProgramOptions &line;
    QStringList files; // the positional arguments
};

int copyDatabase(const Call &call)
{
    const ProgramOptions &line = call.line;
    // A password is never taken from the command line, where other users may read it, and
    // never printed back.
    if (data::holdsPassword(line.parser.value(line.copyDatabase)) ||
        data::holdsPassword(call.files[0]))
        return fail(BadArguments,
                    "The colour database was not copied: a database location must not hold a "
                    "password; the password belongs in the PostgreSQL password file of this user "
                    "(~/.pgpass)");
    const QString from = ui::storedLocation(line.parser.value(line.copyDatabase));
    const QString to = ui::storedLocation(call.files[0]);
    QString error;
    if (!data::copyDatabase(from, to, &error))
        return fail(Failed, "The colour database was not copied: " + error);
    printLine(stdout, "Copied " + from + " to " + to);
    return Done;
}

// The configured database of one kind, else the working folder's, as the start opens it.
struct DatabaseKey
{
    // This is the INI section whose DATABASE key names the file.
    const char *section;
    const char *workingFile; // below the working folder
    DatabaseKind kind;
    // This value is passed to ui::dbOpenText to build the sentence that opens the failure message.
    int notUsable; // the DBOPEN sentence
};
const DatabaseKey ColourDatabase{"KALMIRDB", "DATABASE/ZRCOLORDB.abs", DatabaseKind::Colour,
                                 ui::DbOpen::NoColourDatabase};
const DatabaseKey MeasurementDatabase{"KALMIRDBDATA", "DATABASEM/ZRDATADB.abs",
                                      DatabaseKind::Measurement, ui::DbOpen::NoMeasurementDatabase};

// Opens the database; the message of why not otherwise.
QString openDatabase(Database &database, const DatabaseKey &key)
{
    // The file name of this path, such as ZRCOLORDB.abs, is the INI default. The full path and its
    // folder, with a trailing slash, are passed along as the places to look.
    const QFileInfo working(HomeDir + key.workingFile);
    const QString location =
        ui::configuredDatabase(
            GetPrivateProfileString(key.section, "DATABASE", working.fileName(), 255, cf_inifile),
            working.filePath(), working.path() + "/")
            .path;
    // A refusal from databaseRefusal means connect is never tried. When there is none and connect
    // fails, openFailure gives the reason instead.
    QString reason = ui::databaseRefusal(location, key.kind);
    if (reason.isEmpty()) {
        database.setLocation(location);
        if (!database.connect())
            reason = ui::openFailure(database);
    }
    // An empty string means the database is open. Otherwise the DBOPEN sentence, naming the shown
    // database, is joined with the reason.
    return reason.isEmpty()
               ? QString()
               : ui::withReason(ui::dbOpenText(key.notUsable).arg(ui::shownDatabaseName(location)),
                                reason);
}

// An open table of a database, or the reason it is not.
QString openTable(Table &table, const QString &name)
{
    table.setTableName(name);
    // The result is empty when the table opened, else the table's last error.
    return table.open() ? QString() : table.lastError();
}

int listJobs(const Call &)
{
    // Each job prints as JOBID, a tab and CUSTOMER. An empty job library prints nothing and still
    // returns Done.
    Database colours;
    if (const QString error = openDatabase(colours, ColourDatabase); !error.isEmpty())
        return fail(NoDatabase, error);
    Table jobs(&colours);
    jobs.setIndexName(data::IndexName::JobId);
    if (const QString error = openTable(jobs, data::TableName::JobLib); !error.isEmpty())
        return fail(NoDatabase, error);
    const int id = jobs.fieldIndex("JOBID"), customer = jobs.fieldIndex("CUSTOMER");
    for (int row = 0; row < jobs.recordCount(); ++row)
        printLine(stdout, jobs.text(row, id) + u'\t' + jobs.text(row, customer));
    return Done;
}

// A job's log with the filter of the log window applied.
struct JobLog
{
    // Members are destroyed in reverse order, so the tables built on `colours` and `measurements`
    // go before those databases.
    Database colours, measurements;
    Table jobs{&colours};
    std::unique_ptr<Table> table;
    LogRows rows;
};

// Opens the job's log, or with `load` false only finds its table for a read of its own; the exit
// status and its message when it cannot.
int openJobLog(const Call &call, const QString &job, JobLog &log, bool load = true)
{
    // The dates and references are checked before any database opens, so a bad argument returns
    // status 2 without a connection.
    log.rows = chosenLogRows(call.line);
    if (!log.rows.error.isEmpty())
        return fail(BadArguments, log.rows.error);
    QString error;
    if (error = openDatabase(log.colours, ColourDatabase); !error.isEmpty())
        return fail(NoDatabase, error);
    if (error = openTable(log.jobs, data::TableName::JobLib); !error.isEmpty())
        return fail(NoDatabase, error);
    // find gives a negative index when the job is absent, which gives exit status 3.
    if (log.jobs.find("JOBID", job) < 0)
        return fail(UnknownJob,
                    "No job " + job + " in the colour database " + log.colours.shownName());
    if (error = openDatabase(log.measurements, MeasurementDatabase); !error.isEmpty())
        return fail(NoDatabase, error);
    // A job that has not logged yet has an empty log: the template's fields without rows.
    const QString name = data::jobTableName(job);
    log.table = std::make_unique<Table>(&log.measurements);
    const bool logged = log.measurements.tableExists(name);
    // Filtered before it opens, so that the rows are read once.
    log.table->setFilter(data::logFilter(log.rows.from, log.rows.to, log.rows.checked));
    log.table->setFiltered(true);
    log.table->setTableName(logged ? name : data::TableName::DataTab);
    // With load false the table is named and filtered but left closed, and the format's stream
    // function reads it on its own.
    if (load && !log.table->open())
        return fail(NoDatabase, log.table->lastError());
    return Done;
}

int exportLog(const Call &call)
{
    const QString job = call.line.parser.value(call.line.exportLog);
    const QString file = call.files[0];
    const reports::LogFormat *format = reports::logFormat(file);
    // A null format means the file's extension names none of the log formats.
    if (!format)
        return fail(BadArguments, "--export-log: " + file +
                                      ": the file's extension must be one of " +
                                      reports::logSuffixes());
    JobLog log;
    // A log of any length is written as it is read when its format allows.
    if (const int status = openJobLog(call, job, log, !format->stream); status != Done)
        return status;
    // A streaming format takes the unopened table. Otherwise write takes the table that openJobLog
    // loaded.
    if (const QString reason =
            format->stream ? format->stream(file, *log.table) : format->write(file, *log.table);
        !reason.isEmpty())
        return fail(NotWritten, saveFailedMessage(file, reason));
    printLine(stdout, shownPath(file));
    return Done;
}

int report(const Call &call)
{
    const QString job = call.line.parser.value(call.line.report);
    JobLog log;
    if (const int status = openJobLog(call, job, log); status != Done)
        return status;
    // The days of the report: those asked for, else those of the first and last row.
    const int when = log.table->fieldIndex("DATETIME");
    // A row outside the table falls back to today. An empty log gives rows 0 and −1, so both days
    // default to the current date.
    const auto day = [&](int row) {
        return row < 0 || row >= log.table->recordCount()
                   ? QDate::currentDate()
                   : data::storedDateAndTime(log.table->rawValue(row, when).toString()).first;
    };
    // A --from or --to that was given wins. Otherwise the first and last filtered rows set the
    // days.
    const QDate from = log.rows.from.isValid() ? log.rows.from : day(0);
    const QDate to = log.rows.to.isValid() ? log.rows.to : day(log.table->recordCount() - 1);
    charts::LogCharts charts;
    reports::loadLogCharts(charts, *log.table);
    // Written for a script: no viewer is opened.
    reports::setDocumentOpener([](const QString &) {});
    // Without the instrument at hand, the report has no identity card.
    Table library(&log.colours);
    if (const QString error = openTable(library, data::TableName::ColorLib); !error.isEmpty())
        return fail(NoDatabase, error);
    const reports::PdfOutcome outcome = reports::writeJobReport(
        *log.table, service::jobJudge(log.colours, log.jobs, library, job), to, from, job,
        reports::readReportText("REPORTTEXT.txt"), {}, reports::renderJobCharts(charts));
    if (!outcome.ok())
        return fail(NotWritten, saveFailedMessage(outcome.path, outcome.error));
    QString written = outcome.path;
    // When FILE is given, the PDF is copied there and the original is removed. Any existing FILE
    // is removed first because QFile::copy does not overwrite.
    if (!call.files.isEmpty()) {
        const QString file = call.files[0];
        QFile::remove(file);
        QFile made(outcome.path);
        // If the copy fails, the made PDF is also removed, so no report is left behind.
        if (!made.copy(file)) {
            const QString reason = made.errorString();
            made.remove();
            return fail(NotWritten, saveFailedMessage(file, reason));
        }
        made.remove();
        written = file;
    }
    // Unreadable logos are only warned about. The command still prints the path and returns Done.
    for (const QString &logo : outcome.leftOut)
        printLine(stderr, "Left out of the report, not readable: " + shownPath(logo));
    printLine(stdout, shownPath(written));
    return Done;
}

// Opens the colour database and its library; the exit status and its message when it cannot.
int openLibrary(Database &colours, Table &library)
{
    if (const QString error = openDatabase(colours, ColourDatabase); !error.isEmpty())
        return fail(NoDatabase, error);
    if (const QString error = openTable(library, data::TableName::ColorLib); !error.isEmpty())
        return fail(NoDatabase, error);
    return Done;
}

int importColours(const Call &call)
{
    const QString file = call.line.parser.value(call.line.importColours);
    const reports::ColourImportFormat *format = reports::colourImportFormat(file);
    if (!format)
        return fail(BadArguments, "--import-colours: " + file +
                                      ": the file's extension must be one of " +
                                      reports::colourImportSuffixes());
    Database colours;
    Table library(&colours);
    if (const int status = openLibrary(colours, library); status != Done)
        return status;
    const reports::ColourImport imported = format->import(file, library);
    // Imported returns 0. PartlyRefused prints the summary to standard output but returns 4.
    // Unreadable prints it to standard error with 4. DatabaseFailed, and any other value, returns
    // 1.
    switch (imported.result) {
    case reports::ColourImport::Result::Imported:
        printLine(stdout, imported.summary);
        return Done;
    case reports::ColourImport::Result::PartlyRefused:
        printLine(stdout, imported.summary);
        return BadInput;
    case reports::ColourImport::Result::Unreadable:
        return fail(BadInput, imported.summary);
    case reports::ColourImport::Result::DatabaseFailed:
        break;
    }
    return fail(Failed, imported.summary);
}

int exportColours(const Call &call)
{
    const QString file = call.line.parser.value(call.line.exportColours);
    const reports::ColourExportFormat *format = reports::colourExportFormat(file);
    if (!format)
        return fail(BadArguments, "--export-colours: " + file +
                                      ": the file's extension must be one of " +
                                      reports::colourExportSuffixes());
    Database colours;
    Table library(&colours);
    if (const int status = openLibrary(colours, library); status != Done)
        return status;
    // An empty reason means the whole library was written. Otherwise the save-failed message gives
    // status 5.
    if (const QString reason = format->write(file, library); !reason.isEmpty())
        return fail(NotWritten, saveFailedMessage(file, reason));
    printLine(stdout, shownPath(file));
    return Done;
}

struct Command
{
    const char *name;
    int (*run)(const Call &call);
    // For example, report accepts zero or one FILE and copy-database exactly one, the TO.
    int minFiles, maxFiles; // positional arguments after the option's own value
    // When true, runCommand sets the working folder, INI file and language before run.
    bool inWorkingFolder;   // false: works only on the locations it is given
    bool draws;             // needs fonts and painting: a GUI application on no screen
};
// Only report draws. Only copy-database runs outside the working folder, since both its locations
// come from the line.
const Command Commands[] = {
    {"copy-database", copyDatabase, 1, 1, false, false},
    {"list-jobs", listJobs, 0, 0, true, false},
    {"export-log", exportLog, 1, 1, true, false},
    {"report", report, 0, 1, true, true},
    {"import-colours", importColours, 0, 0, true, false},
    {"export-colours", exportColours, 0, 0, true, false},
};

bool mentions(int argc, char **argv, const char *name)
{
    const QByteArray option = QByteArray("--") + name;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // The option matches as "--report" or "--report=J1", but not as "--reports".
        if (argument == option || argument.startsWith(option + '='))
            return true;
    }
    return false;
}

} // namespace

LogRows chosenLogRows(const ProgramOptions &line)
{
    LogRows rows;
    // The dates are parsed as ISO YYYY-MM-DD. The first bad one returns at once with `error` set,
    // before --refs is read.
    for (auto [option, date] : {std::pair{&line.from, &rows.from}, std::pair{&line.to, &rows.to}}) {
        if (!line.parser.isSet(*option))
            continue;
        *date = QDate::fromString(line.parser.value(*option), Qt::ISODate);
        if (!date->isValid()) {
            rows.error = "--" + option->names().first() +
                         ": not a date YYYY-MM-DD: " + line.parser.value(*option);
            return rows;
        }
    }
    const bool some = line.parser.isSet(line.refs);
    // Without --refs every reference is checked. With it, all start unchecked and only the listed
    // ones are set.
    rows.checked.fill(!some);
    if (!some)
        return rows;
    // The pattern is case-insensitive. "a3, A5" checks 3 and 5, because each part is trimmed and
    // empty parts are skipped. "A8" sets the error.
    static const QRegularExpression reference("^A([0-7])$",
                                              QRegularExpression::CaseInsensitiveOption);
    for (const QString &ref : line.parser.value(line.refs).split(u',', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = reference.match(ref.trimmed());
        if (!match.hasMatch()) {
            rows.error = "--refs: not a reference A0 to A7: " + ref;
            return rows;
        }
        rows.checked[match.captured(1).toInt()] = true;
    }
    return rows;
}

bool asksForCommand(int argc, char **argv)
{
    for (const Command &command : Commands)
        if (mentions(argc, argv, command.name))
            return true;
    return false;
}

int runCommand(int argc, char **argv)
{
    const Command *command = nullptr;
    // Each match switches the choice between that command and none, so one named command is kept
    // and two give none.
    for (const Command &c : Commands)
        if (mentions(argc, argv, c.name))
            command = command ? nullptr : &c;
    // The application must exist before parsing, since QCoreApplication::arguments reads from it.
    std::unique_ptr<QCoreApplication> app;
    if (command && command->draws) {
        // Charts and fonts need a GUI application; it never needs a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    ProgramOptions line;
    line.parser.addPositionalArgument(
        "FILE", "The file of --export-log and --report, the TO of --copy-database.", "[FILE]");
    if (!line.parser.parse(QCoreApplication::arguments()))
        return fail(BadArguments, line.parser.errorText() + "\n" + line.parser.helpText());
    if (!command)
        return fail(BadArguments, "One command at a time\n" + line.parser.helpText());
    const QStringList files = line.parser.positionalArguments();
    // A count outside minFiles to maxFiles gives status 2. The message says which end was missed,
    // followed by the help text.
    if (files.size() < command->minFiles || files.size() > command->maxFiles)
        return fail(BadArguments, "--" + QString::fromLatin1(command->name) + ": " +
                                      (files.size() < command->minFiles
                                           ? QStringLiteral("a file is missing")
                                           : "too many arguments: " + files.join(u' ')) +
                                      "\n" + line.parser.helpText());
    if (command->inWorkingFolder) {
        QString error;
        // --home takes precedence over the KALMIRZR_HOME variable.
        const QString home = line.parser.isSet(line.home) ? line.parser.value(line.home)
                                                          : qEnvironmentVariable("KALMIRZR_HOME");
        if (!core::chooseProgramDirectory(home, &error))
            return fail(Failed, "The working folder could not be made: " + error);
        // openDatabase and the language loader read these globals, so they must be set before run
        // is called.
        HomeDir = core::programDirectory();
        cf_inifile = HomeDir + "KALMIRZRconnect.INI";
        // The handler is set before CreateLanguage and LoadLanguage, so their failures appear on
        // standard error.
        core::setLanguageFailureHandler([](const QString &message) { printLine(stderr, message); });
        CreateLanguage();
        LoadLanguage(GetPrivateProfileString("KALMIRZR", "SPRACHE", "English", 30, cf_inifile));
    }
    return command->run({line, files});
}

} // namespace kzr::cli
