// Program start of KALMIR ZR Connect.

#include "Demo.h"
#include "Home.h"
#include "Language.h"
#include "Windows.h"
#include "main.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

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

// Parsed before the application object exists, so --help and --version work without a display.
Options parseOptions(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "KALMIR ZR Connect: colour library, reference books and measurement log for the "
        "KALMIR ZR colour-measuring instrument.");
    const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version({"v", "version"}, "Show the version and exit.");
    const QCommandLineOption home("home", "Use DIR as the program folder (also KALMIRZR_HOME).",
                                  "DIR");
    const QCommandLineOption exitAfterStart(
        "exit-after-start", "End at once when the main window is shown and its databases are "
                            "open (for start-up measurements).");
    const QCommandLineOption demo(
        "demo", "Start with a simulated instrument on port 1 and a window to make it measure.");
    parser.addOptions({help, version, home, demo, exitAfterStart});
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        std::exit(2);
    }
    if (parser.isSet(help)) {
        std::printf("%s", qPrintable(parser.helpText()));
        std::exit(0);
    }
    if (parser.isSet(version)) {
        std::printf("KALMIRZR Connect %s\n", VersionRecord + sizeof("KZR_FILEVERSION=") - 1);
        std::exit(0);
    }
    Options options;
    options.home = parser.isSet(home) ? parser.value(home) : qEnvironmentVariable("KALMIRZR_HOME");
    options.exitAfterStart = parser.isSet(exitAfterStart);
    options.demo = parser.isSet(demo);
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parseOptions(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName("KALMIRZR Connect");
    if (!options.home.isEmpty())
        SetProgramDirectoryOverride(options.home);
    SetLanguageFailureHandler([](const QString &message) {
        QMessageBox::critical(nullptr, "KALMIRZR Connect", message);
    });

    CreateWindows();
    FrmMain->show();
    if (options.demo)
        StartDemo();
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
