#include "DataTestSupport.h"

#include <QProcess>

namespace {

struct SchemaCase
{
    const char *table;
    bool colorDatabase;
    // name:declared type, in table order
    QStringList columns;
};

void PrintTo(const SchemaCase &c, std::ostream *os)
{
    *os << c.table;
}

class Schema : public DataTest, public ::testing::WithParamInterface<SchemaCase>
{};

// What SQLite itself says about the table, so the check does not go through Table.
QStringList declaredColumns(Database &db, const QString &table)
{
    QSqlQuery query(db.connection());
    query.prepare("SELECT name, type, \"notnull\" FROM pragma_table_info(?) ORDER BY cid");
    query.addBindValue(table);
    EXPECT_TRUE(query.exec());
    QStringList columns;
    while (query.next())
        columns << query.value(0).toString() + ":" + query.value(1).toString() +
                       (query.value(2).toBool() ? " NOT NULL" : "");
    return columns;
}

TEST_P(Schema, FieldsInOrderWithTheirDeclaredTypes)
{
    const SchemaCase &c = GetParam();
    Database &db = c.colorDatabase ? colorDb : dataDb;
    // First the row key, which no row number is ever given out twice by; it is no field.
    EXPECT_EQ(declaredColumns(db, c.table), QStringList{"rowid:INTEGER"} + c.columns);
    // Table reads the same definition back.
    auto table = openTable(db, c.table);
    QStringList names;
    for (const QString &column : c.columns)
        names << column.section(':', 0, 0);
    EXPECT_EQ(table->fieldNames(), names);
}

INSTANTIATE_TEST_SUITE_P(
    Data, Schema,
    ::testing::Values(SchemaCase{"COLORLIB",
                                 true,
                                 {"Name:VARCHAR(20)", "L:DOUBLE", "a:DOUBLE", "b:DOUBLE",
                                  "dE:DOUBLE", "C:DOUBLE", "M:DOUBLE", "Y:DOUBLE", "K:DOUBLE",
                                  "D-Tol:DOUBLE", "Descr:VARCHAR(255)", "RGB:INTEGER"}},
                      SchemaCase{"JOBLIB",
                                 true,
                                 {"JOBID:VARCHAR(30) NOT NULL", "CUSTOMER:VARCHAR(50)",
                                  "COLOR1:VARCHAR(20)", "COLOR2:VARCHAR(20)", "COLOR3:VARCHAR(20)",
                                  "COLOR4:VARCHAR(20)", "COLOR5:VARCHAR(20)", "COLOR6:VARCHAR(20)",
                                  "COLOR7:VARCHAR(20)", "COLOR8:VARCHAR(20)", "LOCK:BOOLEAN"}},
                      SchemaCase{"CUSTOMER",
                                 true,
                                 {"COMPANY:VARCHAR(50)", "Address:VARCHAR(100)", "City:VARCHAR(50)",
                                  "Info:TEXT"}},
                      SchemaCase{"DATATAB",
                                 false,
                                 {"RGB:VARCHAR(8)", "L:DOUBLE", "a:DOUBLE", "b:DOUBLE", "dE:DOUBLE",
                                  "C:DOUBLE", "M:DOUBLE", "Y:DOUBLE", "K:DOUBLE", "REF:VARCHAR(4)",
                                  "DATETIME:DATETIME", "INFO:VARCHAR(255)"}}),
    [](const auto &info) { return std::string(info.param.table); });

using Definitions = EngineTest;

TEST_P(Definitions, ReadBackAsTheyWereGiven)
{
    const struct
    {
        QString table;
        QList<FieldDef> fields;
    } cases[] = {{"COLORLIB", colorLibFields()},
                 {"JOBLIB", jobLibFields()},
                 {"CUSTOMER", customerFields()},
                 {"CALREF Shop 1", calRefFields()}};
    Table calRef(&colorDb);
    calRef.setTableName("CALREF Shop 1");
    ASSERT_TRUE(calRef.create(calRefFields()));
    for (const auto &c : cases) {
        auto table = openTable(colorDb, c.table);
        ASSERT_EQ(table->fieldDefs().size(), c.fields.size()) << c.table.toStdString();
        for (int i = 0; i < c.fields.size(); ++i) {
            const FieldDef &read = table->fieldDefs()[i], &given = c.fields[i];
            EXPECT_EQ(read.name, given.name);
            EXPECT_EQ(read.type, given.type) << given.name.toStdString();
            EXPECT_EQ(read.size, given.size) << given.name.toStdString();
            EXPECT_EQ(read.required, given.required) << given.name.toStdString();
        }
    }
    auto jobs = openTable(colorDb, "JOBLIB");
    ASSERT_EQ(jobs->indexDefs().size(), 2);
    EXPECT_EQ(jobs->indexDefs()[0].name, "CUSTOMER");
    EXPECT_EQ(jobs->indexDefs()[0].fields, QStringList{"CUSTOMER"});
    EXPECT_FALSE(jobs->indexDefs()[0].unique);
    EXPECT_EQ(jobs->indexDefs()[1].name, "JOBID");
    EXPECT_TRUE(jobs->indexDefs()[1].unique);
}

INSTANTIATE_TEST_SUITE_P(Data, Definitions, BothEngines, engineTestName);

TEST_F(DataTest, NewDatabasesAreEmptyInWalModeAndNeverOverwrite)
{
    EXPECT_TRUE(openTable(colorDb, "COLORLIB")->recordCount() == 0);
    colorDb.disconnect();
    dataDb.disconnect();
    for (const QString &path : {colorPath(), dataPath()}) {
        const QByteArray bytes = fileBytes(path);
        ASSERT_GT(bytes.size(), 20);
        EXPECT_TRUE(bytes.startsWith("SQLite format 3"));
        EXPECT_EQ(bytes[18], 2); // WAL
        QString error;
        EXPECT_FALSE(createColorDatabase(path, &error));
        EXPECT_FALSE(createMeasurementDatabase(path, &error));
        EXPECT_TRUE(error.contains("exists"));
        EXPECT_EQ(fileBytes(path), bytes);
    }
}

// The build tool renews the templates and makes the working files only when they are missing.
TEST(DataMakeDatabases, RebuildKeepsTheWorkingDatabases)
{
    QTemporaryDir home;
    const auto run = [&] {
        QProcess tool;
        tool.start(KZR_MKDB, {home.path()});
        ASSERT_TRUE(tool.waitForFinished());
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    };
    run();
    const QDir dir(home.path());
    for (const char *file : {"DATABASE/ZRCOLORDB.GEN", "DATABASE/ZRCOLORDB.abs",
                             "DATABASEM/ZRDATADB.GEN", "DATABASEM/ZRDATADB.abs"})
        EXPECT_TRUE(QFile::exists(dir.filePath(file))) << file;

    for (const char *file : {"DATABASE/ZRCOLORDB.abs", "DATABASE/ZRCOLORDB.GEN"}) {
        Database db;
        db.setFileName(dir.filePath(file));
        ASSERT_TRUE(db.connect());
        Table table(&db);
        table.setTableName("COLORLIB");
        ASSERT_TRUE(table.open());
        ASSERT_TRUE(table.append());
        ASSERT_TRUE(table.field("Name").setValue("Kept"));
        ASSERT_TRUE(table.post());
    }
    run();
    const auto colours = [&](const char *file) {
        Database db;
        db.setFileName(dir.filePath(file));
        EXPECT_TRUE(db.connect());
        Table table(&db);
        table.setTableName("COLORLIB");
        EXPECT_TRUE(table.open());
        return table.recordCount();
    };
    EXPECT_EQ(colours("DATABASE/ZRCOLORDB.abs"), 1);
    EXPECT_EQ(colours("DATABASE/ZRCOLORDB.GEN"), 0);
}

// What a database lacks to be a colour or a measurement database, found from the definitions
// alone; nothing is changed by looking.
class SchemaGapTest : public EngineTest
{};

TEST_P(SchemaGapTest, NamesTheFirstMissingTableOrField)
{
    const auto gap = [](Database &db, DatabaseKind kind) {
        const auto found = schemaGap(db, kind);
        return found ? found->table + "." + found->field : QStringLiteral("none");
    };
    EXPECT_EQ(gap(colorDb, DatabaseKind::Colour), "none");
    EXPECT_EQ(gap(dataDb, DatabaseKind::Measurement), "none");
    EXPECT_EQ(gap(colorDb, DatabaseKind::Measurement), "DATATAB.");
    EXPECT_EQ(gap(dataDb, DatabaseKind::Colour), "COLORLIB.");

    // A job log beside the template, and a table of the user's own, change nothing.
    Table extra(&dataDb);
    extra.setTableName("Notes");
    ASSERT_TRUE(extra.create({{"Text", FieldType::Text, 40, false}}));
    EXPECT_EQ(gap(dataDb, DatabaseKind::Measurement), "none");

    // A field missing, or kept as another type.
    QSqlQuery query(colorDb.connection());
    ASSERT_TRUE(query.exec("DROP TABLE \"CUSTOMER\""));
    Table customers(&colorDb);
    customers.setTableName("CUSTOMER");
    QList<FieldDef> fields = customerFields();
    fields.removeAt(2); // City
    ASSERT_TRUE(customers.create(fields));
    EXPECT_EQ(gap(colorDb, DatabaseKind::Colour), "CUSTOMER.City");
    ASSERT_TRUE(query.exec("DROP TABLE \"JOBLIB\""));
    Table jobs(&colorDb);
    jobs.setTableName("JOBLIB");
    fields = jobLibFields();
    fields.last().type = FieldType::Text; // LOCK
    ASSERT_TRUE(jobs.create(fields));
    EXPECT_EQ(gap(colorDb, DatabaseKind::Colour), "JOBLIB.LOCK");
}

INSTANTIATE_TEST_SUITE_P(Data, SchemaGapTest, BothEngines, engineTestName);

} // namespace
