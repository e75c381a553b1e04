#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

namespace kzr::device {

// The one serial port to the instrument: 19200 baud, 8N1, no handshake, DTR raised. Port
// numbers 1 to 8 name devices (see devicePath). Received bytes are delivered as they arrive,
// one block per arrival.
class SerialLink : public QObject
{
    Q_OBJECT
public:
    static constexpr int OutputTimeoutMs = 4000;

    explicit SerialLink(QObject *parent = nullptr);

    // The device behind port number n: an override set by setPortOverride, else the key "COM"n
    // of section "PORTS" in iniFile when it is set, else the n-th serial device of the system
    // in the order of orderSerialDevices. Empty when there is none.
    static QString devicePath(int portNumber, const QString &iniFile);
    // For this process only (never written to the file); an empty path removes the override.
    static void setPortOverride(int portNumber, const QString &devicePath);
    // USB adapters (ttyUSB*), then modems (ttyACM*), then built-in ports (ttyS*), each family
    // in numeric order (ttyUSB2 before ttyUSB10); other names are left out.
    static QStringList orderSerialDevices(const QStringList &devicePaths);

    // Ignored while the port is open; 2 at first.
    void setPortNumber(int portNumber);
    int portNumber() const { return m_portNumber; }

    // Closes the port if open, then opens the device of the port number with both queues purged.
    bool open(const QString &iniFile);
    void close();
    bool isOpen() const { return m_port.isOpen(); }

    // Writes all bytes, giving up after OutputTimeoutMs without progress (the unwritten rest is
    // discarded). False when not everything was written; nothing happens on a closed port.
    bool write(const QByteArray &bytes);

signals:
    void received(const QByteArray &block);
    // The device went away (pty closed, adapter pulled); the port is closed already.
    void lost();

private:
    void readArrived();
    void errorOccurred(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    int m_portNumber = 2;
    // Counts opens, so a loss reported late does not close a port opened since.
    quint64 m_session = 0;
};

} // namespace kzr::device
