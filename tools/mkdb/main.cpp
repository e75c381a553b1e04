// Makes the database files of a program folder: the templates are always made anew, the
// working files only when missing, so a rebuild never wipes a user's data.

#include "data/Schemas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

using namespace kzr::data;

namespace {

struct DatabaseFiles
{
    const char *folder;
    const char *templateName;
    const char *workingName;
    bool (*create)(const QString &path, QString *error);
};

bool make(const QDir &home, const DatabaseFiles &files, QString *error)
{
    const QString folder = home.filePath(QLatin1String(files.folder));
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Cannot create folder %1").arg(folder);
        return false;
    }
    const QString templatePath = QDir(folder).filePath(QLatin1String(files.templateName));
    const QString workingPath = QDir(folder).filePath(QLatin1String(files.workingName));
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(templatePath + QLatin1String(suffix));
    if (!files.create(templatePath, error))
        return false;
    if (!QFile::exists(workingPath) && !QFile::copy(templatePath, workingPath)) {
        *error = QStringLiteral("Cannot copy %1 to %2").arg(templatePath, workingPath);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // Qt SQL loads its driver as a plug-in
    if (argc != 2) {
        std::fprintf(stderr, "usage: kzr_mkdb <program folder>\n");
        return 2;
    }
    const QDir home(QString::fromLocal8Bit(argv[1]));
    const DatabaseFiles databases[] = {
        {"DATABASE", "ZRCOLORDB.GEN", "ZRCOLORDB.abs", createColorDatabase},
        {"DATABASEM", "ZRDATADB.GEN", "ZRDATADB.abs", createMeasurementDatabase}};
    for (const DatabaseFiles &files : databases) {
        QString error;
        if (!make(home, files, &error)) {
            std::fprintf(stderr, "kzr_mkdb: %s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
