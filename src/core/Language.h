#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The lines of the loaded language file; a section's entry n is the n-th line after its name.
extern QStringList langStrings;

void CreateLanguage();
// Loads LANGUAGE/<alang>.txt of the program folder. A missing file, or a name that is no plain
// file name, ends the program (exit code 1).
bool LoadLanguage(const QString &alang);
// Index of the first line equal to s without regard to case, or -1.
int IndexOf(const QString &s);
// Line i, or i followed by " not found" when there is no such line.
QString GetLanguageString(int i);

namespace kzr::core {

// Lines of a text file: UTF-8 or UTF-16 by byte-order mark, else Windows-1252; not trimmed.
QStringList readTextLines(const QByteArray &bytes);

// Shows a missing language file to the user before the program ends.
using LanguageFailureHandler = std::function<void(const QString &message)>;
void setLanguageFailureHandler(LanguageFailureHandler handler);

// A name that stays inside the folder it is joined to: not empty, not "." or "..", and without a
// separator or a NUL character (a colon is an ordinary character of a file name here).
bool isPlainFileName(const QString &name);

} // namespace kzr::core
