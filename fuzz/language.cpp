// A language file of any content, read as text lines and loaded as the current language from
// a temporary program folder.

#include "core/Language.h"
#include "Check.h"
#include "core/Home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kzr::core;

namespace {

using kzr::fuzz::require;

// The lambda runs once. It makes a LANGUAGE folder in the temporary home and points HomeDir there,
// so the name "Fuzz" resolves to this file for every input.
const QString &LanguageFile()
{
    static QTemporaryDir home;
    static const QString file = [] {
        QDir(home.path()).mkpath(QStringLiteral("LANGUAGE"));
        HomeDir = home.path() + u'/';
        return HomeDir + QStringLiteral("LANGUAGE/Fuzz.txt");
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The lines are read before the file is written, so the loaded language can be compared with
    // them.
    const QStringList lines = readTextLines(bytes);
    for (const QString &line : lines)
        require(!line.contains(u'\r') && !line.contains(u'\n'), "a line holds no line end", line);

    QFile file(LanguageFile());
    require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
            "the language file is written", file.errorString());
    file.close();
    require(LoadLanguage(QStringLiteral("Fuzz")), "the language loads");
    require(langStrings == lines, "the loaded language holds the file's lines");
    // When a section is missing, IndexOf gives -1, so i runs from 0 to 39. An index past the last
    // line must read as missing: with three lines, entry 5 reads "5 not found".
    for (const char *section : {"MAINMENU", "MAINPANEL", "MESSAGES", "FRMMESSUNG", "DBERROR"}) {
        const int s = IndexOf(QLatin1String(section));
        require(s >= -1 && s < lines.size(), "a section index", QString::number(s));
        for (int n = 1; n <= 40; ++n) {
            const int i = s + n;
            require(GetLanguageString(i) ==
                        (i < lines.size() ? lines[i] : QString::number(i) + " not found"),
                    "an entry is its line or says it is missing", QString::number(i));
        }
    }
    return 0;
}
