#pragma once

#include "data/MeasurementLog.h"
#include "reports/Formats.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace kzr::cli {

// The exit statuses of the commands (the README lists them).
enum Status : int {
    Done = 0,
    Failed = 1,       // the database refused a write, or the working folder could not be made
    BadArguments = 2, // unknown option, missing or extra value, a date or reference not understood
    UnknownJob = 3,
    BadInput = 4,   // a file that cannot be read, or an import that refused rows of it
    NotWritten = 5, // a file that cannot be written
    NoDatabase = 6, // a database that cannot be opened or is not one of the program's
};

// Every option of the program, for the windows' start and for the commands.
struct ProgramOptions
{
    QCommandLineParser parser;
    const QCommandLineOption help{{"h", "help"}, "Show this help and exit."};
    const QCommandLineOption version{{"v", "version"}, "Show the version and exit."};
    const QCommandLineOption home{"home", "Use DIR as the working folder (also KALMIRZR_HOME).",
                                  "DIR"};
    const QCommandLineOption demo{
        "demo", "Start with a simulated instrument on port 1 and a window to make it measure, "
                "in a demo folder of its own with a sample library."};
    const QCommandLineOption exitAfterStart{
        "exit-after-start", "End at once when the main window is shown and its databases are "
                            "open (for start-up measurements)."};
    const QCommandLineOption copyDatabase{
        "copy-database",
        "Copy the colour database FROM into TO and exit, to move a library between a file and a "
        "server. Each is a file name or postgresql://user@host:port/database (the password comes "
        "from the PostgreSQL password file); TO must be a new file or an empty database.",
        "FROM> <TO"};
    const QCommandLineOption listJobs{"list-jobs",
                                      "Print the jobs, one a line: JOBID, a TAB, CUSTOMER."};
    const QCommandLineOption exportLog{
        "export-log",
        "Write the log of JOB into FILE, in the format its extension names (" +
            reports::logSuffixes() + ").",
        "JOB> <FILE"};
    const QCommandLineOption from{
        "from", "With --export-log and --report: the rows from this day on.", "YYYY-MM-DD"};
    const QCommandLineOption to{"to", "With --export-log and --report: the rows up to this day.",
                                "YYYY-MM-DD"};
    const QCommandLineOption refs{
        "refs", "With --export-log and --report: only the rows of these references (A0 to A7).",
        "A1,A3,..."};
    const QCommandLineOption report{
        "report", "Write the PDF report of JOB into FILE when one follows, else into REPORTS/.",
        "JOB"};
    const QCommandLineOption importColours{"import-colours",
                                           "Import the colours of FILE (" +
                                               reports::colourImportSuffixes() +
                                               ") into the library and print the summary.",
                                           "FILE"};
    const QCommandLineOption exportColours{
        "export-colours", "Write the library into FILE (" + reports::colourExportSuffixes() + ").",
        "FILE"};

    ProgramOptions();
};

// The rows of a log that --from, --to and --refs choose, as the log window's FILTER does: an
// open end without a date, every reference without --refs. `error` names a value not understood.
struct LogRows
{
    QDate from, to;
    data::ReferenceChecks checked{};
    QString error;
};
LogRows chosenLogRows(const ProgramOptions &line);

// Whether the arguments ask for a command that runs without windows and without a display.
bool asksForCommand(int argc, char **argv);
// Runs that command: what it wrote or found on standard output, errors on standard error.
int runCommand(int argc, char **argv);

} // namespace kzr::cli
