/*
 * Reads and edits INI-style configuration files in place. Each call reads the whole file. ParseIni
 * cuts it into lines with byte offsets and kinds, and Find locates the section, the key and the
 * section's last non-blank line. Reading takes the key's value. Writing splices new bytes in at
 * those offsets, so every other line keeps its bytes. A leading UTF-8 byte-order mark picks the
 * encoding, which is used both to decode lines and to encode what is written.
 */
#include "core/Profile.h"

#include "core/Ansi.h"
#include "core/LineSplit.h"
#include "core/SaveFile.h"

#include <QFile>
#include <QList>
#include <optional>

using namespace kzr::core;

namespace {

struct IniLine
{
    qsizetype begin, end, next; // content [begin, end), terminator [end, next)
    enum Kind { Other, Section, Entry } kind;
    // True for a line of only whitespace; blank lines do not move lastFilled, so a new key goes
    // before the blank lines that close a section.
    bool blank;
    QString name; // section name or key
    QString value;
};

enum class Encoding { Ansi, Utf8 };

Encoding EncodingOf(QByteArrayView bytes)
{
    return bytes.startsWith(Utf8Bom) ? Encoding::Utf8 : Encoding::Ansi;
}

QString Decode(QByteArrayView bytes, Encoding encoding)
{
    return encoding == Encoding::Utf8 ? QString::fromUtf8(bytes) : fromAnsi(bytes);
}

QByteArray Encode(const QString &text, Encoding encoding)
{
    return encoding == Encoding::Utf8 ? text.toUtf8() : toAnsi(text);
}

// Line ends, brackets and '=' are ASCII in both encodings, so the file is cut into lines as bytes
// and each line decoded on its own: offsets are byte offsets into the whole file.
QList<IniLine> ParseIni(const QByteArray &bytes)
{
    const Encoding encoding = EncodingOf(bytes);
    // The mark is cut off before splitting so it does not stick to the first line, and start is
    // added back to every offset.
    const qsizetype start = encoding == Encoding::Utf8 ? Utf8Bom.size() : 0;
    const QByteArrayView body = QByteArrayView(bytes).sliced(start);
    QList<IniLine> lines;
    forEachLine(body, [&](qsizetype begin, qsizetype end, qsizetype next) {
        const QString line = Decode(body.sliced(begin, end - begin), encoding);
        const QStringView content = QStringView(line).trimmed();
        IniLine::Kind kind = IniLine::Other;
        QStringView name, value;
        if (content.startsWith(u'[')) {
            // A '[' with no later ']' stays Other; "[]" is a section with an empty name; text
            // after the last ']' is ignored.
            if (const qsizetype close = content.lastIndexOf(u']'); close > 0) {
                kind = IniLine::Section;
                name = content.sliced(1, close - 1);
            }
        } else if (!content.startsWith(u';')) {
            if (const qsizetype equals = content.indexOf(u'='); equals >= 0) {
                kind = IniLine::Entry;
                // Split at the first '=': "a=b=c" gives key "a" and value "b=c".
                name = content.first(equals).trimmed();
                value = content.sliced(equals + 1).trimmed();
            }
        }
        lines.append({start + begin, start + end, start + next, kind, content.isEmpty(),
                      name.toString(), value.toString()});
    });
    return lines;
}

struct Match
{
    qsizetype section = -1;
    qsizetype key = -1;
    qsizetype lastFilled = -1; // last non-blank line of the section
};

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

Match Find(const QList<IniLine> &lines, const QString &section, const QString &key)
{
    Match match;
    // Only the first matching section counts: a key in a later section of the same name is never
    // read, and writes go to the first one.
    for (qsizetype i = 0; i < lines.size() && match.section < 0; ++i) {
        if (lines[i].kind == IniLine::Section && SameName(lines[i].name, section))
            match.section = i;
    }
    if (match.section < 0)
        return match;
    // Starting at the section line makes a new key in an empty section go right after its header.
    match.lastFilled = match.section;
    for (qsizetype i = match.section + 1; i < lines.size() && lines[i].kind != IniLine::Section;
         ++i) {
        if (match.key < 0 && lines[i].kind == IniLine::Entry && SameName(lines[i].name, key))
            match.key = i;
        if (!lines[i].blank)
            match.lastFilled = i;
    }
    return match;
}

std::optional<QByteArray> ReadFile(const QString &file, QString *reason = nullptr)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = in.errorString();
        return std::nullopt;
    }
    return in.readAll();
}

// Windows drops one pair of matching quotes around a value.
QString Unquoted(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// Inserts text after line, ending that line first when it is the file's unterminated last line.
void InsertAfter(QByteArray &bytes, const IniLine &line, QByteArray text)
{
    if (line.next == line.end)
        text.prepend("\r\n");
    bytes.insert(line.next, text);
}

} // namespace

QString GetPrivateProfileString(const QString &section, const QString &key, const QString &def,
                                int bufferSize, const QString &file)
{
    QString result = def;
    if (const std::optional<QByteArray> bytes = ReadFile(file)) {
        const QList<IniLine> lines = ParseIni(*bytes);
        if (const Match match = Find(lines, section, key); match.key >= 0)
            result = Unquoted(lines[match.key].value);
    }
    // A bufferSize of 1 or less gives an empty string; 30 keeps at most 29 characters.
    return result.left(qMax(bufferSize - 1, 0));
}

int GetPrivateProfileInt(const QString &section, const QString &key, int def, const QString &file)
{
    const QString value = GetPrivateProfileString(section, key, QString(), 30, file);
    if (value.isEmpty())
        return def;
    // "-12abc" gives i = 1, then digits 1 and 2 make 12, and the result is -12; "abc" gives 0;
    // "4294967297" wraps to 1.
    const bool negative = value.front() == u'-';
    qsizetype i = negative || value.front() == u'+' ? 1 : 0;
    // Like Windows, overflow wraps around.
    quint32 number = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i)
        number = number * 10 + (value[i].unicode() - u'0');
    return int(negative ? 0u - number : number);
}

bool WritePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &file)
{
    return writeProfileString(section, key, value, file).isEmpty();
}

namespace kzr::core {

QString writeProfileString(const QString &section, const QString &key, const QString &value,
                           const QString &file)
{
    QByteArray bytes;
    if (QFile::exists(file)) {
        // An unreadable file must not be replaced by one holding only the new key.
        QString reason;
        const std::optional<QByteArray> existing = ReadFile(file, &reason);
        if (!existing)
            return reason;
        bytes = *existing;
    }
    // Windows-1252 is converted without loss, so only the encoding of the file changes.
    if (EncodingOf(bytes) == Encoding::Ansi && !fitsAnsi(section + key + value))
        bytes = Utf8Bom.toByteArray() + fromAnsi(bytes).toUtf8();
    const Encoding encoding = EncodingOf(bytes);
    const QList<IniLine> lines = ParseIni(bytes);
    const Match match = Find(lines, section, key);
    const QByteArray entry = Encode(key + u'=' + value, encoding) + "\r\n";
    if (match.key >= 0) {
        const IniLine &line = lines[match.key];
        // The old line goes with its terminator and any leading whitespace, and the entry's own CR
        // LF takes their place.
        bytes.replace(line.begin, line.next - line.begin, entry);
    } else if (match.section >= 0) {
        InsertAfter(bytes, lines[match.lastFilled], entry);
    } else {
        const QByteArray text = Encode(u'[' + section + u']', encoding) + "\r\n" + entry;
        // A file with no lines, including one holding only the mark, gets the section appended;
        // otherwise it goes after the last line, even a blank one.
        if (lines.isEmpty())
            bytes += text;
        else
            InsertAfter(bytes, lines.last(), text);
    }
    return saveFile(file, bytes);
}

} // namespace kzr::core
