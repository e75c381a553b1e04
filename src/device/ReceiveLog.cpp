#include "device/ReceiveLog.h"

#include "core/Ansi.h"

#include <array>

namespace kzr::device {

namespace {

// Bytes 128 to 255 as the code page's characters, one each; the five bytes Windows-1252 leaves
// undefined keep their own value (U+0081 ...), as Windows itself reads them.
QChar UpperHalf(uchar b)
{
    static const std::array<QChar, 128> table = [] {
        std::array<QChar, 128> chars;
        for (int i = 0; i < 128; ++i) {
            const char byte = char(128 + i);
            chars[std::size_t(i)] = fromAnsi(QByteArrayView(&byte, 1)).at(0);
        }
        return chars;
    }();
    return table[b - 128];
}

} // namespace

ReceiveLog::ReceiveLog(QObject *parent) : QObject(parent) {}

bool ReceiveLog::feed(const QByteArray &block, const Dispatch &dispatch)
{
    QString line = lastLine();
    for (const char ch : block) {
        const uchar b = uchar(ch);
        if (b == 8) {
            line.chop(1);
        } else if (b == 10) {
            line += QLatin1String("[10]");
            completeLine(line);
            if (m_overlong) {
                m_overlong = false;
                line.clear();
                continue;
            }
            if (!dispatch(line))
                return false;
            // A dispatcher that waits may have taken further blocks meanwhile.
            line = lastLine();
            continue;
        } else if (b == 13) {
            line += QLatin1String("[13]");
        } else if (b < 32 || b == 127) {
            line += u'[' + QString::number(b) + u']';
        } else if (b > 127) {
            line += UpperHalf(b);
        } else {
            line += QLatin1Char(ch);
        }
        if (line.size() >= MaxLineLength) {
            m_overlong = true;
            completeLine(line);
            line.clear();
        }
    }
    // Only a non-empty line is written back: a line emptied by backspaces keeps its old text
    // in the log and is taken up from there with the next block.
    if (!line.isEmpty()) {
        setLastLine(line);
        emit currentLineChanged(line);
    }
    return true;
}

void ReceiveLog::clear()
{
    m_lines.clear();
    m_overlong = false;
    emit cleared();
}

QString ReceiveLog::lastLine() const
{
    return m_lines.isEmpty() ? QString() : m_lines.last();
}

void ReceiveLog::setLastLine(const QString &line)
{
    if (m_lines.isEmpty())
        m_lines.append(line);
    else
        m_lines.last() = line;
}

void ReceiveLog::completeLine(const QString &line)
{
    setLastLine(line);
    const bool dropFirst = m_lines.size() > MaxLines;
    if (dropFirst)
        m_lines.removeFirst();
    m_lines.append(QString());
    emit lineCompleted(line);
    if (dropFirst)
        emit firstLineDropped();
}

} // namespace kzr::device
