/*
 * Opens a pseudo-terminal master in raw mode and records the slave's path for the link under test.
 * If any setup step fails, the master is closed, isValid reports false, and send and receive then
 * do nothing. receive keeps reading until it has the requested number of bytes, the time runs out,
 * or a poll or read brings nothing.
 */
#include "Pty.h"

#include <QElapsedTimer>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

Pty::Pty()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return;
    termios raw{};
    const char *name = nullptr;
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 || tcgetattr(m_master, &raw) != 0 ||
        (name = ptsname(m_master)) == nullptr) {
        // Closing here leaves m_master at -1, which is the state isValid and the other methods
        // check.
        hangUp();
        return;
    }
    cfmakeraw(&raw);
    tcsetattr(m_master, TCSANOW, &raw);
    m_devicePath = QString::fromLocal8Bit(name);
}

Pty::~Pty()
{
    hangUp();
}

bool Pty::send(const QByteArray &bytes)
{
    // A short write counts as a failure, because only the full byte count returns true.
    return m_master >= 0 &&
           ::write(m_master, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

QByteArray Pty::receive(qsizetype count, int timeoutMs)
{
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    while (m_master >= 0 && bytes.size() < count && clock.elapsed() < timeoutMs) {
        pollfd fd{m_master, POLLIN, 0};
        // The poll gets only the time left of the whole timeoutMs, so several reads share one
        // budget. A timeout, an error, or an event other than readable data ends the loop with
        // what has already arrived.
        if (poll(&fd, 1, int(qMax<qint64>(0, timeoutMs - clock.elapsed()))) <= 0 ||
            !(fd.revents & POLLIN))
            break;
        char buffer[4096];
        // One read may return more than count asks for, and all of it is appended.
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    return bytes;
}

void Pty::hangUp()
{
    if (m_master >= 0)
        ::close(m_master);
    // Resetting to -1 makes a second hangUp, including the one in the destructor, close nothing.
    m_master = -1;
}
