#pragma once

#include "data/FieldDef.h"

#include <optional>

namespace kzr::data {

class Database;

// Tables of the colour database and of the measurement database.
namespace TableName {
inline const QString ColorLib = QStringLiteral("COLORLIB");
inline const QString JobLib = QStringLiteral("JOBLIB");
inline const QString Customer = QStringLiteral("CUSTOMER");
inline const QString DataTab = QStringLiteral("DATATAB"); // template of every job's log table
inline const QString CalRefPrefix = QStringLiteral("CALREF");
} // namespace TableName

// The job table's index in job-identifier order.
namespace IndexName {
inline const QString JobId = QStringLiteral("JOBID");
} // namespace IndexName

// COLORLIB in the column order of the spreadsheet import, RGB last, so an exported sheet can be
// imported again.
QList<FieldDef> colorLibFields();
QList<FieldDef> jobLibFields();
QList<IndexDef> jobLibIndexes(); // "JOBID" (unique) and "CUSTOMER"
QList<FieldDef> customerFields();
QList<FieldDef> calRefFields();  // the fields of a "CALREF" + name table
QList<FieldDef> dataTabFields(); // RGB must stay first: the job report paints it as swatch

// A new file holding COLORLIB, JOBLIB and CUSTOMER, empty. Refuses to overwrite a file.
bool createColorDatabase(const QString &path, QString *error);
// A new database file without tables (WAL mode, as every file the program makes). Refuses to
// overwrite a file.
bool createEmptyDatabase(const QString &path, QString *error);
// A new file holding DATATAB, empty. Refuses to overwrite a file.
bool createMeasurementDatabase(const QString &path, QString *error);
// The same tables made in a database that holds none yet (a server's new database), connecting
// it first when needed; refuses a database that holds any table.
bool createColorTables(Database &database, QString *error);
bool createMeasurementTables(Database &database, QString *error);

// The two kinds of database the program opens.
enum class DatabaseKind { Colour, Measurement };

// What a connected database lacks to be of a kind: the first table the schema needs that is
// missing, or the first of its fields that is missing or stored as another type. Only
// definitions are read; no table is opened, so a file that is not ours is never changed.
struct SchemaGap
{
    QString table;
    QString field; // empty when the table itself is missing
};
std::optional<SchemaGap> schemaGap(Database &database, DatabaseKind kind);

} // namespace kzr::data
