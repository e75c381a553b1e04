/*
 * Finds and drives the serial device behind a port number. A path comes from a per-process
 * override table, else the configuration file, else the system's ports in orderSerialDevices
 * order; portEntries repeats that lookup and attaches adapter details. Opening sets 19200 8N1
 * without handshake, raises DTR and counts a session. Arrivals are forwarded as blocks, and a
 * hang-up error closes the port later from the event loop and emits lost, unless the port was
 * reopened meanwhile.
 */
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

// The override or the configuration key of a port number; empty when neither names a device.
QString chosenPath(int portNumber, const QString &iniFile)
{
    const QString overridden = Overrides().value(portNumber);
    if (!overridden.isEmpty())
        return overridden;
    // Key "COM"n of section "PORTS", e.g. "COM2" for port 2, with an empty default so an unset key
    // falls through to the system list.
    return GetPrivateProfileString("PORTS", "COM" + QString::number(portNumber), QString(), 255,
                                   iniFile);
}

QStringList systemPaths(const QList<QSerialPortInfo> &infos)
{
    QStringList paths;
    for (const QSerialPortInfo &info : infos)
        paths << info.systemLocation();
    return SerialLink::orderSerialDevices(paths);
}

} // namespace

SerialLink::SerialLink(QObject *parent) : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLink::readArrived);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::errorOccurred);
}

QString SerialLink::devicePath(int portNumber, const QString &iniFile)
{
    const QString chosen = chosenPath(portNumber, iniFile);
    if (!chosen.isEmpty())
        return chosen;
    // value() gives an empty text out of range, so port 3 with two devices found, or port 0,
    // yields an empty path.
    return systemPaths(QSerialPortInfo::availablePorts()).value(portNumber - 1);
}

QList<SerialLink::PortEntry> SerialLink::portEntries(int count, const QString &iniFile)
{
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    const QStringList system = systemPaths(infos);
    QList<PortEntry> entries;
    for (int n = 1; n <= count; ++n) {
        PortEntry &entry = entries.emplace_back();
        entry.path = chosenPath(n, iniFile);
        if (entry.path.isEmpty())
            entry.path = system.value(n - 1);
        // Only a path a system port reports gets adapter details; an override or file path not
        // among them keeps an empty adapter.
        for (const QSerialPortInfo &info : infos)
            if (!entry.path.isEmpty() && info.systemLocation() == entry.path)
                entry.adapter =
                    describeAdapter(info.manufacturer(), info.description(), info.serialNumber());
    }
    return entries;
}

QString SerialLink::describeAdapter(const QString &manufacturer, const QString &description,
                                    const QString &serialNumber)
{
    QStringList parts;
    // Trimmed parts are compared, so ("ACME", " ACME", "") gives just "ACME".
    for (const QString &part : {manufacturer, description, serialNumber})
        if (!part.trimmed().isEmpty() && !parts.contains(part.trimmed()))
            parts << part.trimmed();
    return parts.join(", ");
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
    // /dev/ttyS0, /dev/ttyUSB10, /dev/ttyUSB2 come out as ttyUSB2, ttyUSB10, ttyS0: the family
    // sorts by its index in families, the digits as a number.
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
    // Closing first makes open a reopen; the result fields are reset before any early return, so
    // they describe this attempt.
    close();
    const QString path = devicePath(m_portNumber, iniFile);
    m_openedPath = path;
    m_openError = QSerialPort::NoError;
    m_openErrorText.clear();
    if (path.isEmpty()) {
        m_openError = QSerialPort::DeviceNotFoundError;
        return false;
    }
    m_port.setPortName(path);
    m_port.setBaudRate(QSerialPort::Baud19200);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_openError = m_port.error();
        m_openErrorText = m_port.errorString();
        return false;
    }
    // Counted only after a successful open, so a loss queued under the previous session sees a
    // different number and is dropped.
    ++m_session;
    // A pty has no modem lines: these fail there with UnsupportedOperationError, harmlessly.
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(false);
    // Bytes left from before opening are discarded, and the modem-line errors above are cleared
    // from the port.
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
    // A short write discards what was queued, so no partial command goes out later.
    if (m_port.write(bytes) != bytes.size()) {
        m_port.clear(QSerialPort::Output);
        return false;
    }
    // Each wait allows OutputTimeoutMs for some progress, so a long block may take longer in total
    // while bytes keep leaving.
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
    // The lambda keeps the session number of now; a different number when it runs means the port
    // was reopened and this loss no longer applies.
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
