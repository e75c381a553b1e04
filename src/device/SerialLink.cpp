#include "device/SerialLink.h"

#include "core/Profile.h"

#include <QHash>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>
#include <tuple>
#include <vector>

using namespace kzr::core;

namespace kzr::device {

namespace {

QHash<int, QString> &Overrides()
{
    static QHash<int, QString> overrides;
    return overrides;
}

} // namespace

SerialLink::SerialLink(QObject *parent) : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLink::readArrived);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::errorOccurred);
}

QString SerialLink::devicePath(int portNumber, const QString &iniFile)
{
    const QString overridden = Overrides().value(portNumber);
    if (!overridden.isEmpty())
        return overridden;
    const QString configured = GetPrivateProfileString("PORTS", "COM" + QString::number(portNumber),
                                                       QString(), 255, iniFile);
    if (!configured.isEmpty())
        return configured;
    QStringList system;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        system << info.systemLocation();
    return orderSerialDevices(system).value(portNumber - 1);
}

void SerialLink::setPortOverride(int portNumber, const QString &devicePath)
{
    if (devicePath.isEmpty())
        Overrides().remove(portNumber);
    else
        Overrides().insert(portNumber, devicePath);
}

QStringList SerialLink::orderSerialDevices(const QStringList &devicePaths)
{
    static const QRegularExpression name(QStringLiteral("^/dev/tty(USB|ACM|S)(\\d+)$"));
    static const QStringList families = {"USB", "ACM", "S"};
    struct Device
    {
        qsizetype family;
        qulonglong number;
        QString path;
    };
    std::vector<Device> devices;
    for (const QString &path : devicePaths) {
        const QRegularExpressionMatch match = name.match(path);
        if (match.hasMatch())
            devices.push_back(
                {families.indexOf(match.captured(1)), match.captured(2).toULongLong(), path});
    }
    std::sort(devices.begin(), devices.end(), [](const Device &a, const Device &b) {
        return std::tie(a.family, a.number) < std::tie(b.family, b.number);
    });
    QStringList ordered;
    for (const Device &device : devices)
        ordered << device.path;
    return ordered;
}

void SerialLink::setPortNumber(int portNumber)
{
    if (!isOpen())
        m_portNumber = portNumber;
}

bool SerialLink::open(const QString &iniFile)
{
    close();
    const QString path = devicePath(m_portNumber, iniFile);
    if (path.isEmpty())
        return false;
    m_port.setPortName(path);
    m_port.setBaudRate(QSerialPort::Baud19200);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite))
        return false;
    ++m_session;
    // A pty has no modem lines: these fail there with UnsupportedOperationError, harmlessly.
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(false);
    m_port.clear(QSerialPort::AllDirections);
    m_port.clearError();
    return true;
}

void SerialLink::close()
{
    if (m_port.isOpen())
        m_port.close();
}

bool SerialLink::write(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    if (m_port.write(bytes) != bytes.size()) {
        m_port.clear(QSerialPort::Output);
        return false;
    }
    while (m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(OutputTimeoutMs)) {
            if (isOpen())
                m_port.clear(QSerialPort::Output);
            return false;
        }
    }
    return true;
}

void SerialLink::readArrived()
{
    const QByteArray block = m_port.readAll();
    if (!block.isEmpty())
        emit received(block);
}

void SerialLink::errorOccurred(QSerialPort::SerialPortError error)
{
    // A hang-up shows as ResourceError or, on a pty whose other side closed, as a ReadError
    // that repeats on every poll. The port is closed from the event loop, not from inside
    // QSerialPort's own notification.
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, session = m_session] {
            if (session != m_session || !isOpen())
                return;
            close();
            emit lost();
        },
        Qt::QueuedConnection);
}

} // namespace kzr::device
