#include "core/Home.h"

#include <QCoreApplication>

QString HomeDir;
QString cf_inifile;

namespace {
QString programDirectoryOverride;
}

void SetProgramDirectoryOverride(const QString &dir)
{
    programDirectoryOverride = dir;
}

QString ProgramDirectory()
{
    QString dir = programDirectoryOverride.isEmpty() ? QCoreApplication::applicationDirPath()
                                                     : programDirectoryOverride;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}
