/*
 * Decides which folder the program works from and prepares it. chooseProgramDirectory takes an
 * explicit home first. Otherwise, when installedDataDirectory finds a shared data tree, it builds
 * the user's working folder from it through makeWorkingFolder, which starts with copyProgramFiles.
 * The chosen folder becomes the override that programDirectory returns. A run from a
 * self-contained program folder sets no override, so programDirectory falls back to the
 * executable's folder. Errors come back through the error string, and work stops at the first file
 * or folder that cannot be made.
 */
#include "core/Home.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace kzr::core;

QString HomeDir;
QString cf_inifile;

namespace {
QString programDirectoryOverride;

// Sets the reason and returns false, so callers can write "return failWith(...)" or "copy ||
// failWith(...)"; error must not be null.
bool failWith(const QString &reason, QString *error)
{
    *error = reason;
    return false;
}

// Copies `name` from one folder to the other; an existing copy is replaced only when `renew`.
bool copyFile(const QDir &from, const QDir &to, const QString &name, bool renew, QString *error)
{
    const QString source = from.filePath(name), target = to.filePath(name);
    if (!QFile::exists(source) || (!renew && QFile::exists(target)))
        return true;
    // QFile::copy does not overwrite an existing file, so the old copy is removed first; a remove
    // that fails shows up as a failed copy.
    QFile::remove(target);
    QFile file(source);
    return file.copy(target) ||
           failWith(QDir::toNativeSeparators(target) + ": " + file.errorString(), error);
}

} // namespace

void kzr::core::setProgramDirectoryOverride(const QString &dir)
{
    programDirectoryOverride = dir;
}

QString kzr::core::programDirectory()
{
    QString dir = programDirectoryOverride.isEmpty() ? QCoreApplication::applicationDirPath()
                                                     : programDirectoryOverride;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString kzr::core::installedDataDirectory()
{
    const QDir executable(QCoreApplication::applicationDirPath());
    // A LANGUAGE folder beside the executable marks a self-contained program folder, which wins
    // over any shared tree that may also exist.
    if (executable.exists("LANGUAGE"))
        return {};
    const QString shared = QDir::cleanPath(executable.filePath("../share/kalmirzr-connect"));
    return QDir(shared).exists("LANGUAGE") ? shared : QString();
}

QString kzr::core::userWorkingDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath("kalmirzr-connect");
}

bool kzr::core::copyProgramFiles(const QString &program, const QString &folder, QString *error)
{
    const QDir from(program), to(folder);
    // mkpath also creates every missing parent, so this makes the working folder itself.
    if (!to.mkpath("LANGUAGE"))
        return failWith("Cannot create the folder " + QDir::toNativeSeparators(folder), error);
    for (const QString &language :
         QDir(from.filePath("LANGUAGE")).entryList({"*.txt", "*.TXT"}, QDir::Files))
        if (!copyFile(from, to, "LANGUAGE/" + language, true, error))
            return false;
    if (!copyFile(from, to, "SORVILOGO.jpg", true, error))
        return false;
    for (const char *userFile : {"CUSTOMLOGO.jpg", "REPORTTEXT.txt", "DENSCALTEXT.txt"})
        if (!copyFile(from, to, userFile, false, error))
            return false;
    return true;
}

bool kzr::core::makeWorkingFolder(const QString &shared, const QString &folder, QString *error)
{
    if (!copyProgramFiles(shared, folder, error))
        return false;
    const QDir from(shared), to(folder);
    const struct
    {
        const char *templateFile, *workingFile;
    } databases[] = {{"DATABASE/ZRCOLORDB.GEN", "DATABASE/ZRCOLORDB.abs"},
                     {"DATABASEM/ZRDATADB.GEN", "DATABASEM/ZRDATADB.abs"}};
    for (const auto &database : databases) {
        const QString dir = QFileInfo(database.templateFile).path();
        if (!to.mkpath(dir))
            return failWith(
                "Cannot create the folder " + QDir::toNativeSeparators(to.filePath(dir)), error);
        if (!copyFile(from, to, database.templateFile, true, error))
            return false;
        // The working database starts as a copy of the template; the user's data is never
        // replaced.
        const QString templatePath = to.filePath(database.templateFile);
        const QString working = to.filePath(database.workingFile);
        if (!QFile::exists(working) && !QFile::copy(templatePath, working))
            return failWith("Cannot copy " + QDir::toNativeSeparators(templatePath) + " to " +
                                QDir::toNativeSeparators(working),
                            error);
    }
    return true;
}

bool kzr::core::chooseProgramDirectory(const QString &home, QString *error)
{
    if (!home.isEmpty()) {
        setProgramDirectoryOverride(home);
        return true;
    }
    const QString shared = installedDataDirectory();
    if (shared.isEmpty())
        return true;
    const QString folder = userWorkingDirectory();
    // Runs on every start of an installed program, so language files and database templates follow
    // an update.
    if (!makeWorkingFolder(shared, folder, error))
        return false;
    setProgramDirectoryOverride(folder);
    return true;
}
