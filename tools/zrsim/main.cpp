// zrsim: the simulated instrument as a process. It prints the pty to open and then takes
// control commands from standard input, so that end-to-end tests and people can drive it.

#include "zrsim/Control.h"
#include "zrsim/Simulator.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace {

void print(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout); // a driving process waits for each answer
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--help"))) {
        print(QStringLiteral(
                  "usage: zrsim\n"
                  "Simulates a KALMIR ZR instrument on a pseudo-terminal (19200 8N1). Prints\n"
                  "\"zrsim: device /dev/pts/N\", then reads commands from standard input, one\n"
                  "per line, until \"quit\" or the end of the input:\n\n") +
              zrsim::ControlHelp());
        return 0;
    }
    zrsim::Simulator sim;
    if (!sim.isOpen()) {
        std::fprintf(stderr, "zrsim: cannot make a pseudo-terminal\n");
        return 1;
    }
    print(QStringLiteral("zrsim: device %1\n").arg(sim.devicePath()));

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[1024];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            bool quit = false;
            print(zrsim::RunControl(sim, QString::fromLocal8Bit(pending.left(end)), &quit));
            pending.remove(0, end + 1);
            if (quit) {
                input.setEnabled(false);
                app.quit();
                return;
            }
        }
    });
    return app.exec();
}
