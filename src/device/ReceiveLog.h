#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace kzr::device {

// The receive log: cuts the received bytes into lines, keeps the last MaxLines completed lines
// and hands each completed line to the dispatcher. The line being received is the log's last
// line and lives nowhere else, so clearing the log drops a partial line.
//
// Bytes become text one by one: BS deletes the last character of the line being built (also
// a marker's), LF appends "[10]" and completes the line, CR appends "[13]", other bytes below
// 32 and DEL (127) append "[n]" in decimal, printable ASCII stands as it is, and bytes 128 to
// 255 are the code page's characters (Windows-1252, the 8-bit text the names are sent in), one
// character a byte, so that a name with "ü" keeps the fixed positions of the fields after it.
//
// A line that reaches MaxLineLength characters without a line feed is no instrument line (a
// faulty device or cable streaming bytes): it is completed in the log as it stands and
// received on in a new log line, and none of it, up to and including the line feed that ends
// it, is dispatched, so that no piece of it can pass for a reply or a measurement.
//
// A view can mirror the log from the signals alone: currentLineChanged replaces the text of
// its last line (adding one when it has none); lineCompleted does the same and then adds an
// empty last line; firstLineDropped removes the first line; cleared empties it.
class ReceiveLog : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxLines = 10000;
    // The instrument's longest lines (a measurement line, a reference record, a screen row)
    // hold under 100 bytes; even with every byte shown as a five-character marker such a line
    // stays under half the cap. Without a cap the line would grow without end, and each block
    // copies it.
    static constexpr int MaxLineLength = 1024;
    // Returns false to abandon the rest of the block (a line it could not take).
    using Dispatch = std::function<bool(const QString &line)>;

    explicit ReceiveLog(QObject *parent = nullptr);

    // Appends one received block; false when the dispatcher abandoned its rest.
    bool feed(const QByteArray &block, const Dispatch &dispatch);
    void clear();
    // The completed lines, oldest first, then the line in progress once the log has one.
    QStringList lines() const { return m_lines; }

signals:
    void lineCompleted(const QString &line);
    void currentLineChanged(const QString &line);
    void firstLineDropped();
    void cleared();

private:
    QString lastLine() const;
    void setLastLine(const QString &line);
    void completeLine(const QString &line);

    QStringList m_lines;
    // The line being received was cut: the rest of it, to its line feed, is not dispatched.
    bool m_overlong = false;
};

} // namespace kzr::device
