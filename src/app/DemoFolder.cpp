/*
 * Builds the demo's own program folder: the program files are copied, then DATABASE and DATABASEM
 * are made with a colour database and a measurement database. Each database folder gets an empty
 * template made anew on every call and a working file that is made from it only when missing. A
 * new colour working file is filled with the sample colours, customers and jobs in one
 * transaction. The working file is built under a ".new" name and renamed only when complete.
 * sampleColours is the list Demo also uses for the instrument's books and its patch list.
 */
#include "app/DemoFolder.h"

#include "core/Home.h"
#include "core/mymath.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QVariant>
#include <utility>

using namespace kzr::data;

namespace {

// A row to append: values by field name.
using Values = QList<std::pair<QString, QVariant>>;

// A job's colours fill COLOR1, COLOR2 and so on in the order listed; the names match entries of
// sampleColours.
struct SampleJob
{
    const char *id;
    const char *customer;
    QStringList colours;
};

struct SampleCustomer
{
    const char *company, *address, *city, *info;
};

// Each job's customer names one of these companies.
const SampleCustomer Customers[] = {
    {"Alpenblick Verlag", "Getreidegasse 12", "Salzburg", "Magazines, sheet-fed offset"},
    {"Harbour Packaging Ltd", "7 Quay Street", "Bristol", "Folding cartons, spot colours"},
};

const SampleJob Jobs[] = {
    {"J-1001 Catalogue", "Alpenblick Verlag", {"Paper", "Cyan", "Magenta", "Yellow", "Black"}},
    {"J-1002 Carton", "Harbour Packaging Ltd", {"SKYBLUE 2", "Orange", "Leaf Green", "Black"}},
};

// Stores the reason and returns false, so callers can write "return failWith(...)" or "ok ||
// failWith(...)"; error must point somewhere.
bool failWith(const QString &reason, QString *error)
{
    *error = reason;
    return false;
}

// Appends one row; the values by field name.
bool appendRow(Table &table, const Values &values, QString *error)
{
    // The row is appended, its fields set by name and then posted. The first field that cannot be
    // set stops it, with the table and field named in the error.
    if (!table.append())
        return failWith(table.lastError(), error);
    for (const auto &[field, value] : values)
        if (!table.field(field).setValue(value))
            return failWith(table.tableName() + "." + field + ": " + table.lastError(), error);
    return table.post() || failWith(table.lastError(), error);
}

// Appends the rows in order and stops at the first failure; rows already appended stay until the
// caller rolls back.
bool fillTable(Database &database, const QString &name, const QList<Values> &rows, QString *error)
{
    Table table(&database);
    table.setTableName(name);
    if (!table.open())
        return failWith(table.lastError(), error);
    for (const auto &row : rows)
        if (!appendRow(table, row, error))
            return false;
    return true;
}

bool fillSampleLibrary(const QString &path, QString *error)
{
    Database database;
    database.setFileName(path);
    if (!database.connect())
        return failWith(database.lastError(), error);
    QList<Values> colours, customers, jobs;
    for (const SampleColour &c : sampleColours()) {
        // The RGB field is computed from the colour's L*a*b* by screenColourOfLab rather than
        // stored in the list.
        colours.append(Values{{"Name", c.name},
                              {"Descr", c.descr},
                              {"L", c.L},
                              {"a", c.a},
                              {"b", c.b},
                              {"dE", c.dE},
                              {"C", c.C},
                              {"M", c.M},
                              {"Y", c.Y},
                              {"K", c.K},
                              {"D-Tol", c.dTol},
                              {"RGB", kzr::core::screenColourOfLab(c.L, c.a, c.b)}});
    }
    for (const SampleCustomer &c : Customers)
        customers.append(Values{
            {"COMPANY", c.company}, {"Address", c.address}, {"City", c.city}, {"Info", c.info}});
    for (const SampleJob &j : Jobs) {
        Values row = {{"JOBID", j.id}, {"CUSTOMER", j.customer}};
        // Slots are numbered from 1, so "J-1002 Carton" fills COLOR1 to COLOR4.
        for (int slot = 0; slot < j.colours.size(); ++slot)
            row.append({QString("COLOR%1").arg(slot + 1), j.colours[slot]});
        jobs.append(row);
    }
    // All three tables are filled in one transaction, and a failure in any of them rolls all of
    // them back, so the library holds either all the samples or none.
    const bool filled = database.transaction() &&
                        fillTable(database, TableName::ColorLib, colours, error) &&
                        fillTable(database, TableName::Customer, customers, error) &&
                        fillTable(database, TableName::JobLib, jobs, error);
    if (!filled) {
        database.rollback();
        return false;
    }
    return database.commit() || failWith(database.lastError(), error);
}

// An empty template made anew, and the working file from it when missing; `fill` puts the
// sample content into a new working file.
bool makeDatabase(const QDir &folder, const QString &templateName, const QString &workingName,
                  bool (*create)(const QString &, QString *),
                  bool (*fill)(const QString &, QString *), QString *error)
{
    const QString templatePath = folder.filePath(templateName);
    const QString workingPath = folder.filePath(workingName);
    // The template and its -wal and -shm files are removed, so create always starts from nothing.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(templatePath + suffix);
    if (!create(templatePath, error))
        return false;
    // An existing working file is left untouched, so what the user changed in the demo survives
    // the next start.
    if (QFile::exists(workingPath))
        return true;
    // Made under a temporary name, so that a failure never leaves a half-filled library behind
    // that a later start would take as made.
    const QString partial = workingPath + ".new";
    // Leftovers of a failed earlier attempt are removed, since QFile::copy does not overwrite an
    // existing file.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(partial + suffix);
    if (!QFile::copy(templatePath, partial))
        return failWith("Cannot copy " + templatePath + " to " + partial, error);
    // The measurement database has no fill and stays an empty copy of its template.
    if (fill && !fill(partial, error))
        return false;
    // The rename happens only after a successful fill, so the working name never holds a partial
    // file.
    return QFile::rename(partial, workingPath) ||
           failWith("Cannot rename " + partial + " to " + workingPath, error);
}

} // namespace

// The list is built once and shared. Its order matters: the paper comes first for device matching,
// the first ProcessColourCount entries go to book A, and the sample jobs refer to these names.
const QList<SampleColour> &sampleColours()
{
    // Paper and cyan are the examples of the instrument's references and of the colour
    // conversion; magenta, yellow and black are those of offset print on coated paper.
    static const QList<SampleColour> colours = {
        {"Paper", "coated", 92.0, 0.0, 2.6, 2.0, 0.05, 0.06, 0.07, 0.05, 0.05},
        {"Cyan", "process", 55.5, -37.0, -50.0, 3.0, 1.45, 0.55, 0.2, 0.38, 0.1},
        {"Magenta", "process", 48.0, 74.0, -3.0, 3.0, 0.12, 1.4, 0.7, 0.4, 0.1},
        {"Yellow", "process", 89.0, -5.0, 93.0, 3.0, 0.03, 0.08, 1.0, 0.08, 0.1},
        {"Black", "process", 16.0, 0.0, 0.0, 3.0, 1.7, 1.65, 1.5, 1.8, 0.1},
        {"SKYBLUE 2", "spot", 68.5, -14.0, -38.0, 2.0, 0.85, 0.3, 0.12, 0.22, 0.08},
        {"Orange", "spot", 66.0, 48.0, 72.0, 2.0, 0.05, 0.75, 1.1, 0.25, 0.08},
        {"Leaf Green", "spot", 52.0, -58.0, 32.0, 2.0, 0.95, 0.1, 0.85, 0.3, 0.08},
        {"Violet", "spot", 34.0, 38.0, -52.0, 2.0, 0.7, 1.05, 0.25, 0.45, 0.08},
        {"Gold", "spot", 71.0, 6.0, 54.0, 2.0, 0.1, 0.3, 0.8, 0.2, 0.08},
    };
    return colours;
}

QString demoFolder()
{
    // The demo folder is "demo" inside the application's writable data location.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("demo");
}

bool makeDemoFolder(const QString &program, const QString &demo, QString *error)
{
    const QDir to(demo);
    // Program files are copied first, then the two database folders are created. The colour
    // database is made before the measurement database, and && stops at the first failure.
    if (!kzr::core::copyProgramFiles(program, demo, error))
        return false;
    if (!to.mkpath("DATABASE") || !to.mkpath("DATABASEM"))
        return failWith("Cannot create the folder " + QDir::toNativeSeparators(demo), error);
    return makeDatabase(QDir(to.filePath("DATABASE")), "ZRCOLORDB.GEN", "ZRCOLORDB.abs",
                        createColorDatabase, fillSampleLibrary, error) &&
           makeDatabase(QDir(to.filePath("DATABASEM")), "ZRDATADB.GEN", "ZRDATADB.abs",
                        createMeasurementDatabase, nullptr, error);
}
