#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal whose master side plays the instrument: the link under test opens the
// slave device, the test writes the instrument's bytes to the master and reads what the
// link sent. The master is raw, so bytes pass unchanged.
class Pty
{
public:
    Pty();
    ~Pty();
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString devicePath() const { return m_devicePath; }

    bool send(const QByteArray &bytes);
    // What has arrived from the link, reading until `count` bytes or timeoutMs have passed.
    QByteArray receive(qsizetype count, int timeoutMs);
    // The instrument goes away.
    void hangUp();

private:
    int m_master = -1;
    QString m_devicePath;
};
