#include "core/Home.h"

#include <QCoreApplication>

using namespace kzr::core;

QString HomeDir;
QString cf_inifile;

namespace {
QString programDirectoryOverride;
}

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
