// A file of any content chosen as the second colour database: opened read-only and its colours
// copied, twice, into a working library. The file's bytes never change, the library never holds
// a name twice, and a second copy finds nothing new.

#include "Check.h"
#include "data/ColourCopy.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace kzr::data;

namespace {

using kzr::fuzz::require;

struct Working
{
    QTemporaryDir dir;
    Database database{QStringLiteral("ZRCOLORDB"), true};
    Table library{&database};
    QString second = dir.filePath(QStringLiteral("SECOND.abs"));

    Working()
    {
        QString error;
        const QString path = dir.filePath(QStringLiteral("ZRCOLORDB.abs"));
        require(createColorDatabase(path, &error), "the working database is made", error);
        database.setFileName(path);
        library.setTableName(TableName::ColorLib);
        require(database.connect() && library.open(), "the working library opens",
                library.lastError());
    }
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Working working;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Journals of an earlier input would be read as this file's.
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(working.second + QLatin1String(suffix));
    {
        QFile file(working.second);
        require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
                "the file is written", file.errorString());
    }
    require(working.library.emptyTable(), "the library is emptied", working.library.lastError());

    {
        Database second(QStringLiteral("ZRDBA"), false);
        second.setReadOnly(true);
        second.setFileName(working.second);
        Table colours(&second);
        colours.setTableName(TableName::ColorLib);
        if (second.connect() && colours.open()) {
            const CopyOutcome first = copyAllColours(colours, working.library);
            const CopyOutcome again = copyAllColours(colours, working.library);
            if (first.ok() && again.ok())
                require(again.copied == 0, "a second copy finds nothing new");
        }
    }
    require(fileBytes(working.second) == bytes, "the second database's file never changes");

    Table &library = working.library;
    require(library.refresh(), "the library reads back", library.lastError());
    QSet<QString> names;
    const int name = library.fieldIndex(QStringLiteral("Name"));
    for (int row = 0; row < library.recordCount(); ++row) {
        const QString text = library.text(row, name);
        require(!names.contains(text), "no name twice in the library", text);
        names.insert(text);
    }
    return 0;
}
