/*
 * Defines the field and index layouts of the program's tables and creates or checks databases
 * against them. The public field lists feed the private TableSchema lists of colorTables and
 * measurementTables, which are built once as function statics. createDatabase makes a new file and
 * creates the tables in it, while createTablesInEmpty does the same inside one transaction on an
 * existing database without tables. schemaGap compares a connected database's stored definitions
 * with the same lists. Every creation path reports through the optional error string and succeeds
 * exactly when that message stays empty.
 */
#include "data/Schemas.h"

#include "data/Database.h"
#include "data/Table.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kzr::data {

namespace {

// Text fields are optional unless required is passed; a size of 0 is used for CUSTOMER's Info
// field.
FieldDef text(const QString &name, int size, bool required = false)
{
    return {name, FieldType::Text, size, required};
}

FieldDef field(const QString &name, FieldType type)
{
    return {name, type, 0, false};
}

QList<FieldDef> doubles(const QStringList &names)
{
    QList<FieldDef> fields;
    for (const QString &name : names)
        fields << field(name, FieldType::Double);
    return fields;
}

// One table to create: its name, its fields in column order, and its indexes, which may be none.
struct TableSchema
{
    QString name;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
};

// Stops at the first table that cannot be made and returns its message; tables made before it
// stay, and each caller decides between rollback and deleting the file.
QString createTables(Database &database, const QList<TableSchema> &tables)
{
    for (const TableSchema &schema : tables) {
        Table table(&database);
        table.setTableName(schema.name);
        if (!table.create(schema.fields, schema.indexes))
            return table.lastError();
    }
    return {};
}

// Steps run in order: existence check, exclusive creation, connect, write-ahead log, tables. A
// failure at any step skips the rest and yields a message.
bool createDatabase(const QString &path, const QList<TableSchema> &tables, QString *error)
{
    QString message;
    QFile file(path);
    // NewOnly would refuse an existing file too, but this check gives the clearer message and
    // leaves such a file alone, since the cleanup below is never reached.
    if (QFileInfo::exists(path))
        message = QStringLiteral("File already exists: %1").arg(path);
    else if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        message = QStringLiteral("Cannot create %1: %2").arg(path, file.errorString());
    else {
        file.close(); // an empty file is an empty SQLite database
        Database database;
        database.setFileName(path);
        if (!database.connect() || !database.useWriteAheadLog())
            message = database.lastError();
        else
            message = createTables(database, tables);
        database.disconnect(); // checkpoints the WAL, so the file alone holds everything
        // Only a file this call created reaches here, so removing it together with its -wal and
        // -shm side files leaves no half-made database behind.
        if (!message.isEmpty()) {
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(path + QLatin1String(suffix));
        }
    }
    if (error)
        *error = message;
    return message.isEmpty();
}

bool createTablesInEmpty(Database &database, const QList<TableSchema> &tables, QString *error)
{
    QString message;
    // An already connected database is used as it is; the next branch refuses one that holds any
    // table at all.
    if (!database.isConnected() && !database.connect())
        message = database.lastError();
    else if (!database.tableNames().isEmpty())
        message = QStringLiteral("Database is not empty: %1").arg(database.shownName());
    else if (!database.transaction())
        message = database.lastError();
    else {
        // All tables or none: a half-made database would pass for a used one.
        message = createTables(database, tables);
        if (!message.isEmpty())
            database.rollback();
        else if (!database.commit())
            message = database.lastError();
    }
    if (error)
        *error = message;
    return message.isEmpty();
}

// The lists are built on the first call and shared afterwards; their order is the order in which
// schemaGap looks for the first gap.
const QList<TableSchema> &colorTables()
{
    static const QList<TableSchema> tables = {{TableName::ColorLib, colorLibFields(), {}},
                                              {TableName::JobLib, jobLibFields(), jobLibIndexes()},
                                              {TableName::Customer, customerFields(), {}}};
    return tables;
}

const QList<TableSchema> &measurementTables()
{
    static const QList<TableSchema> tables = {{TableName::DataTab, dataTabFields(), {}}};
    return tables;
}

} // namespace

QList<FieldDef> colorLibFields()
{
    return QList<FieldDef>{text(QStringLiteral("Name"), 20)}
           << doubles({QStringLiteral("L"), QStringLiteral("a"), QStringLiteral("b"),
                       QStringLiteral("dE"), QStringLiteral("C"), QStringLiteral("M"),
                       QStringLiteral("Y"), QStringLiteral("K"), QStringLiteral("D-Tol")})
           << text(QStringLiteral("Descr"), 255)
           << field(QStringLiteral("RGB"), FieldType::Integer);
}

QList<FieldDef> jobLibFields()
{
    QList<FieldDef> fields = {text(QStringLiteral("JOBID"), 30, true),
                              text(QStringLiteral("CUSTOMER"), 50)};
    // Eight colour slots, named COLOR1 to COLOR8, each 20 characters long.
    for (int slot = 1; slot <= 8; ++slot)
        fields << text(QStringLiteral("COLOR%1").arg(slot), 20);
    return fields << field(QStringLiteral("LOCK"), FieldType::Boolean);
}

QList<IndexDef> jobLibIndexes()
{
    return {{IndexName::JobId, {QStringLiteral("JOBID")}, true},
            {QStringLiteral("CUSTOMER"), {QStringLiteral("CUSTOMER")}, false}};
}

QList<FieldDef> customerFields()
{
    return {text(QStringLiteral("COMPANY"), 50), text(QStringLiteral("Address"), 100),
            text(QStringLiteral("City"), 50), text(QStringLiteral("Info"), 0)};
}

QList<FieldDef> calRefFields()
{
    return QList<FieldDef>{text(QStringLiteral("Name"), 20),
                           field(QStringLiteral("rgb"), FieldType::LargeInt)}
           << doubles({QStringLiteral("L"), QStringLiteral("a"), QStringLiteral("b")});
}

QList<FieldDef> dataTabFields()
{
    return QList<FieldDef>{text(QStringLiteral("RGB"), 8)}
           << doubles({QStringLiteral("L"), QStringLiteral("a"), QStringLiteral("b"),
                       QStringLiteral("dE"), QStringLiteral("C"), QStringLiteral("M"),
                       QStringLiteral("Y"), QStringLiteral("K")})
           << text(QStringLiteral("REF"), 4)
           << field(QStringLiteral("DATETIME"), FieldType::DateTime)
           << text(QStringLiteral("INFO"), 255);
}

// Field names are compared without regard to case and types must match exactly. Sizes and required
// flags are not compared, and stored fields the schema does not name are ignored.
std::optional<SchemaGap> schemaGap(Database &database, DatabaseKind kind)
{
    const QList<TableSchema> &tables =
        kind == DatabaseKind::Colour ? colorTables() : measurementTables();
    for (const TableSchema &schema : tables) {
        Table table(&database);
        table.setTableName(schema.name);
        QList<FieldDef> stored;
        // A missing table and an unreadable definition both give a gap with an empty field name.
        if (!database.tableExists(schema.name) || !table.readFields(&stored))
            return SchemaGap{schema.name, {}};
        // Fields are checked in schema order, so the gap names the first needed field that is
        // missing or stored as another type.
        for (const FieldDef &needed : schema.fields) {
            const bool present =
                std::any_of(stored.cbegin(), stored.cend(), [&](const FieldDef &f) {
                    return f.name.compare(needed.name, Qt::CaseInsensitive) == 0 &&
                           f.type == needed.type;
                });
            if (!present)
                return SchemaGap{schema.name, needed.name};
        }
    }
    return std::nullopt;
}

bool createColorDatabase(const QString &path, QString *error)
{
    return createDatabase(path, colorTables(), error);
}

bool createMeasurementDatabase(const QString &path, QString *error)
{
    return createDatabase(path, measurementTables(), error);
}

bool createEmptyDatabase(const QString &path, QString *error)
{
    // With an empty list the file gets only the connection and the write-ahead log, and no tables.
    return createDatabase(path, {}, error);
}

bool createColorTables(Database &database, QString *error)
{
    return createTablesInEmpty(database, colorTables(), error);
}

bool createMeasurementTables(Database &database, QString *error)
{
    return createTablesInEmpty(database, measurementTables(), error);
}

} // namespace kzr::data
