#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

class QSerialPortInfo;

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

    // A port number's device as the port list shows it: its path, and for an adapter of the
    // system what it says about itself. Looked up afresh, so an adapter plugged in meanwhile
    // is there.
    struct PortEntry
    {
        QString path;    // empty when the port number names no device
        QString adapter; // maker, product, serial number; empty for a pty or a built-in port
    };
    static QList<PortEntry> portEntries(int count, const QString &iniFile);
    // Maker, product and serial number as one text, leaving out what is empty or repeated.
    static QString describeAdapter(const QString &manufacturer, const QString &description,
                                   const QString &serialNumber);

    // Ignored while the port is open; 2 at first.
    void setPortNumber(int portNumber);
    int portNumber() const { return m_portNumber; }

    // Closes the port if open, then opens the device of the port number with both queues purged.
    bool open(const QString &iniFile);
    void close();
    bool isOpen() const { return m_port.isOpen(); }
    // Why the last open failed (NoError after a success; DeviceNotFoundError when the port
    // number names no device), the system's words for it, and the device it tried.
    QSerialPort::SerialPortError openError() const { return m_openError; }
    QString openErrorText() const { return m_openErrorText; }
    QString openedPath() const { return m_openedPath; }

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
    QSerialPort::SerialPortError m_openError = QSerialPort::NoError;
    QString m_openErrorText;
    QString m_openedPath;
    // Counts opens, so a loss reported late does not close a port opened since.
    quint64 m_session = 0;
};

} // namespace kzr::device
