// Program start of KALMIR ZR Connect.

#include "app/Demo.h"
#include "cli/CommandLine.h"
#include "core/Home.h"
#include "core/Language.h"
#include "ui/Windows.h"
#include "ui/main.h"

#include <QApplication>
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

// Qt's options (-platform, -style, ...) are taken out of the arguments by the application object,
// so the parser sees them only after it exists. --help and --version are answered before it
// exists, so they work without a display.
void answerHelpAndVersion(int argc, char **argv)
{
    kzr::cli::ProgramOptions line;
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

Options parseOptions(const QStringList &arguments)
{
    kzr::cli::ProgramOptions line;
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
    if (kzr::cli::asksForCommand(argc, argv))
        return kzr::cli::runCommand(argc, argv);
    QApplication app(argc, argv);
    const Options options = parseOptions(QCoreApplication::arguments());
    QApplication::setApplicationName("KALMIRZR Connect");
    setLanguageFailureHandler([](const QString &message) {
        QMessageBox::critical(nullptr, "KALMIRZR Connect", message);
    });
    QString error;
    if (!chooseProgramDirectory(options.home, &error)) {
        QMessageBox::critical(nullptr, "KALMIRZR Connect",
                              "The working folder could not be made: " + error);
        return 1;
    }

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
