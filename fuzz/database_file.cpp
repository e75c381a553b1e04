// A file of any content opened as a database the way Open Database and the source of a copy
// open one: read-only, asked what it lacks to be a colour or a measurement database; where it
// passes, its reference sets are read and a job's log table is checked, as the windows do. The
// file's bytes never change and nothing claims a table the file does not hold.

#include "Check.h"
#include "data/Database.h"
#include "data/MeasurementLog.h"
#include "data/ReferenceSets.h"
#include "data/Schemas.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kzr::data;

namespace {

using kzr::fuzz::require;

const QString &DatabaseFile()
{
    static QTemporaryDir dir;
    static const QString file = dir.filePath(QStringLiteral("OPENED.abs"));
    return file;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString &path = DatabaseFile();
    // Journals of an earlier input would be read as this file's.
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
                "the file is written", file.errorString());
    }
    {
        Database database(QStringLiteral("FUZZED"));
        database.setReadOnly(true);
        database.setFileName(path);
        if (database.connect()) {
            if (!schemaGap(database, DatabaseKind::Colour)) {
                for (const QString &set : referenceSetNames(database)) {
                    QString error;
                    const QList<ReferenceTexts> rows = loadReferenceSet(database, set, 31, &error);
                    require(rows.size() <= 31, "a set gives at most the rows asked for");
                }
            }
            if (!schemaGap(database, DatabaseKind::Measurement)) {
                const JobTableCheck check =
                    checkJobTable(database, QStringLiteral("JOB 1"), {QStringLiteral("JOB 1")});
                require(check.refusal != JobTableRefusal::SharedWithJob,
                        "a job alone shares its table with no other");
            }
        }
        database.disconnect();
    }
    require(FileBytes(path) == bytes, "the file's bytes never change");
    return 0;
}
