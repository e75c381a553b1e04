#pragma once

// The program's side of the simulator's pty, opened the way a serial port is (raw, 19200
// 8N1). Every wait runs the event loop, since the simulator lives in the test's thread.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

class Link
{
public:
    explicit Link(const QString &path)
        : m_fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        termios t{};
        if (m_fd >= 0 && ::tcgetattr(m_fd, &t) == 0) {
            ::cfmakeraw(&t);
            ::cfsetspeed(&t, B19200);
            ::tcsetattr(m_fd, TCSANOW, &t);
        }
    }
    ~Link()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    bool isOpen() const { return m_fd >= 0; }

    void writeRaw(const QByteArray &bytes)
    {
        (void)!::write(m_fd, bytes.constData(), bytes.size());
    }
    // One command line: ESC, the command, CR LF.
    void send(const QByteArray &command) { writeRaw('\x1b' + command + "\r\n"); }

    // Everything that arrives within ms.
    QByteArray readFor(int ms)
    {
        QByteArray got;
        pumpUntil(ms, [&] {
            got += readSome();
            return false;
        });
        return got;
    }
    // The first block that arrives (one read), or nothing after timeoutMs.
    QByteArray readBlock(int timeoutMs = 3000)
    {
        QByteArray got;
        pumpUntil(timeoutMs, [&] {
            got = readSome();
            return !got.isEmpty();
        });
        return got;
    }
    // Lines (without CR LF) until count of them have arrived or the time-out.
    QList<QByteArray> readLines(int count, int timeoutMs = 5000)
    {
        QByteArray got;
        pumpUntil(timeoutMs, [&] {
            got += readSome();
            return got.count("\r\n") >= count;
        });
        QList<QByteArray> lines = got.split('\n');
        lines.removeLast(); // the rest after the last line end
        for (QByteArray &line : lines)
            line.chop(line.endsWith('\r') ? 1 : 0);
        return lines;
    }
    // The single reply line to a command, or nothing.
    QByteArray ask(const QByteArray &command)
    {
        send(command);
        return readLines(1).value(0);
    }
    // True when the other side has gone (hang-up or a failing read) within timeoutMs.
    bool hungUp(int timeoutMs = 3000)
    {
        bool gone = false;
        pumpUntil(timeoutMs, [&] {
            pollfd p{m_fd, POLLIN, 0};
            char c;
            gone = ::poll(&p, 1, 0) > 0 && ((p.revents & (POLLHUP | POLLERR)) ||
                                            ((p.revents & POLLIN) && ::read(m_fd, &c, 1) <= 0));
            return gone;
        });
        return gone;
    }

private:
    QByteArray readSome()
    {
        char buffer[8192];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        return n > 0 ? QByteArray(buffer, n) : QByteArray();
    }
    template <typename Done> void pumpUntil(int ms, Done done)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            if (done())
                return;
            pollfd p{m_fd, POLLIN, 0};
            ::poll(&p, 1, 2);
        }
    }

    int m_fd;
};
