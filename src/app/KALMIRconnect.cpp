// Program start of KALMIR ZR Connect.

#include "app/Demo.h"
#include "core/Home.h"
#include "core/Language.h"
#include "data/DatabaseCopy.h"
#include "data/ServerLocation.h"
#include "ui/ServerDatabase.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace kzr::core;
using namespace kzr::ui;

// The file version of the build, read back from this file by GetVersionInfos for the caption.
[[gnu::used]] static const char VersionRecord[] = "KZR_FILE"
                                                  "VERSION=" KZR_VERSION;

namespace {

struct Options
{
    QString home;
    bool exitAfterStart = false;
    bool demo = false;
};

// The program's own options. Qt's options (-platform, -style, ...) are taken out of the
// arguments by the application object, so the parser sees them only after it exists.
struct commandLine
{
    QCommandLineParser parser;
    const QCommandLineOption help{{"h", "help"}, "Show this help and exit."};
    const QCommandLineOption version{{"v", "version"}, "Show the version and exit."};
    const QCommandLineOption home{"home", "Use DIR as the program folder (also KALMIRZR_HOME).",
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

    commandLine()
    {
        parser.setApplicationDescription(
            "KALMIR ZR Connect: colour library, reference books and measurement log for the "
            "KALMIR ZR colour-measuring instrument.");
        parser.addOptions({help, version, home, demo, exitAfterStart, copyDatabase});
    }
};

// --help and --version are answered before the application object exists, so they work
// without a display.
void answerHelpAndVersion(int argc, char **argv)
{
    commandLine line;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == "-h" || argument == "--help") {
            // The usage line names the program by its file; a core application, which needs no
            // display, is what tells the parser that name.
            const QCoreApplication named(argc, argv);
            std::printf("%s", qPrintable(line.parser.helpText()));
            std::exit(0);
        }
        if (argument == "-v" || argument == "--version") {
            std::printf("KALMIRZR Connect %s\n", VersionRecord + sizeof("KZR_FILEVERSION=") - 1);
            std::exit(0);
        }
    }
}

// --copy-database FROM TO runs without windows and without a display.
void answerCopyDatabase(int argc, char **argv)
{
    bool asked = false;
    for (int i = 1; i < argc && !asked; ++i)
        asked = QString::fromLocal8Bit(argv[i]) == "--copy-database";
    if (!asked)
        return;
    QCoreApplication app(argc, argv);
    commandLine line;
    line.parser.addPositionalArgument("TO", "The new file or empty database of the copy.");
    const QStringList positional = line.parser.parse(QCoreApplication::arguments())
                                       ? line.parser.positionalArguments()
                                       : QStringList();
    if (positional.size() != 1) {
        std::fprintf(stderr, "--copy-database needs FROM and TO\n%s",
                     qPrintable(line.parser.helpText()));
        std::exit(2);
    }
    // A password is never taken from the command line, where other users may read it, and
    // never printed back.
    if (kzr::data::holdsPassword(line.parser.value(line.copyDatabase)) ||
        kzr::data::holdsPassword(positional[0])) {
        std::fprintf(stderr, "The colour database was not copied: a database location must not "
                             "hold a password; the password belongs in the PostgreSQL password "
                             "file of this user (~/.pgpass)\n");
        std::exit(2);
    }
    const QString from = storedLocation(line.parser.value(line.copyDatabase));
    const QString to = storedLocation(positional[0]);
    QString error;
    if (!kzr::data::copyDatabase(from, to, &error)) {
        std::fprintf(stderr, "The colour database was not copied: %s\n", qPrintable(error));
        std::exit(1);
    }
    std::printf("Copied %s to %s\n", qPrintable(from), qPrintable(to));
    std::exit(0);
}

Options parseOptions(const QStringList &arguments)
{
    commandLine line;
    if (!line.parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n%s", qPrintable(line.parser.errorText()),
                     qPrintable(line.parser.helpText()));
        std::exit(2);
    }
    Options options;
    options.home = line.parser.isSet(line.home) ? line.parser.value(line.home)
                                                : qEnvironmentVariable("KALMIRZR_HOME");
    options.exitAfterStart = line.parser.isSet(line.exitAfterStart);
    options.demo = line.parser.isSet(line.demo);
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    answerHelpAndVersion(argc, argv);
    answerCopyDatabase(argc, argv);
    QApplication app(argc, argv);
    const Options options = parseOptions(QCoreApplication::arguments());
    QApplication::setApplicationName("KALMIRZR Connect");
    if (!options.home.isEmpty())
        setProgramDirectoryOverride(options.home);
    setLanguageFailureHandler([](const QString &message) {
        QMessageBox::critical(nullptr, "KALMIRZR Connect", message);
    });

    if (options.demo && !UseDemoFolder())
        return 1;
    CreateWindows();
    FrmMain->show();
    if (options.demo && !StartDemo())
        return 1;
    if (options.exitAfterStart)
        QTimer::singleShot(0, [] {
            // The start is complete once the first activation has opened the databases; what
            // is measured ends here, so the process leaves without tearing anything down.
            FrmMain->FormActivate();
            std::fflush(nullptr);
            std::_Exit(0);
        });
    const int result = QApplication::exec();
    DestroyWindows();
    return result;
}
