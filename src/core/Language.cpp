#include "core/Language.h"

#include "core/Ansi.h"
#include "core/Home.h"
#include "core/LineSplit.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

using namespace kzr::core;

QStringList langStrings;

namespace {
LanguageFailureHandler failureHandler;
}

void kzr::core::setLanguageFailureHandler(LanguageFailureHandler handler)
{
    failureHandler = std::move(handler);
}

void CreateLanguage()
{
    langStrings.clear();
}

namespace kzr::core {

bool isPlainFileName(const QString &name)
{
    static const QRegularExpression notPlain(QStringLiteral("[/\\\\\\x00]"));
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(notPlain);
}

} // namespace kzr::core

bool LoadLanguage(const QString &alang)
{
    const QString path =
        (HomeDir.isEmpty() ? programDirectory() : HomeDir) + "LANGUAGE/" + alang + ".txt";
    QFile file(path);
    // The name comes from the configuration file: it must not lead out of the language folder.
    if (!isPlainFileName(alang) || !file.open(QIODevice::ReadOnly)) {
        const QString message = "Language file " + path + " not found!";
        std::fprintf(stderr, "%s\n", qPrintable(message));
        if (failureHandler)
            failureHandler(message);
        std::exit(1);
    }
    langStrings = readTextLines(file.readAll());
    return true;
}

int IndexOf(const QString &s)
{
    // Every text a window shows starts with its section's line, so a line found is kept; it is
    // checked against the lines in use, which a language loaded since may have moved.
    static std::mutex guard;
    static QHash<QString, qsizetype> found;
    const std::lock_guard lock(guard);
    if (const auto known = found.constFind(s);
        known != found.cend() && *known < langStrings.size() &&
        langStrings[*known].compare(s, Qt::CaseInsensitive) == 0)
        return int(*known);
    for (qsizetype i = 0; i < langStrings.size(); ++i) {
        if (langStrings[i].compare(s, Qt::CaseInsensitive) == 0) {
            found.insert(s, i);
            return int(i);
        }
    }
    return -1;
}

QString GetLanguageString(int i)
{
    // A missing section makes callers ask for negative indices too.
    if (i >= 0 && i < langStrings.size())
        return langStrings[i];
    return QString::number(i) + " not found";
}

QStringList kzr::core::readTextLines(const QByteArray &bytes)
{
    std::optional<QStringConverter::Encoding> encoding;
    if (bytes.startsWith(Utf8Bom))
        encoding = QStringConverter::Utf8;
    else if (bytes.startsWith("\xFF\xFE"))
        encoding = QStringConverter::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF"))
        encoding = QStringConverter::Utf16BE;
    // The decoder drops the byte-order mark itself.
    const QString text = encoding ? QStringDecoder(*encoding).decode(bytes) : fromAnsi(bytes);
    QStringList lines;
    forEachLine(text, [&](qsizetype begin, qsizetype end, qsizetype) {
        lines.append(text.sliced(begin, end - begin));
    });
    return lines;
}
