/*
 * Tests copyDatabase by filling a colour library, copying it from a file to a server and back to a
 * new file, and comparing what the engine reads from each through contentsOf. A second test checks
 * that a target already holding tables is refused, whether on a server or in a file, and that a
 * copy from a missing source leaves no file. Connections, paths and the temporary folder come from
 * the DataTest fixture; the source must be disconnected before it is copied.
 */
#include "DataTestSupport.h"
#include "data/DatabaseCopy.h"

namespace {

// Everything a database holds as the engine reads it: per table its fields, indexes and rows
// (raw values in natural order, which is the order of the rows' keys).
struct Contents
{
    // Each list keeps the engine's order, so the defaulted comparison also fails when fields,
    // indexes or rows come back reordered.
    struct TableContents
    {
        QStringList fields;
        QList<int> types, sizes;
        QStringList indexes;
        QList<QVariantList> rows;
        bool operator==(const TableContents &) const = default;
    };
    QMap<QString, TableContents> tables;
    bool operator==(const Contents &) const = default;
};

// Opens every listed table once through a fresh Table. It uses EXPECT rather than ASSERT because
// gtest's fatal assertions only work in functions returning void.
Contents contentsOf(Database &db)
{
    Contents contents;
    for (const QString &name : db.tableNames()) {
        Table table(&db);
        table.setTableName(name);
        EXPECT_TRUE(table.open()) << table.lastError().toStdString();
        Contents::TableContents &t = contents.tables[name];
        for (const FieldDef &field : table.fieldDefs()) {
            // A trailing "!" marks a required field, so a copy that drops the constraint compares
            // unequal even when names match.
            t.fields << field.name + (field.required ? "!" : "");
            t.types << int(field.type);
            t.sizes << field.size;
        }
        for (const IndexDef &index : table.indexDefs())
            t.indexes << index.name + (index.unique ? "+" : "-") + index.fields.join(",");
        for (int row = 0; row < table.recordCount(); ++row) {
            QVariantList values;
            for (int column = 0; column < table.fieldDefs().size(); ++column)
                values << table.rawValue(row, column);
            t.rows << values;
        }
    }
    return contents;
}

class DatabaseMove : public DataTest
{
protected:
    // The library of a shop: 10,000 colours (one deleted, so the keys have a gap), jobs,
    // customers and two reference sets.
    void fillLibrary()
    {
        auto colours = openTable(colorDb, TableName::ColorLib);
        ASSERT_TRUE(colorDb.transaction());
        colours->beginBatch();
        for (int i = 0; i <= 10000; ++i)
            appendRow(*colours, {{"Name", QStringLiteral("Colour %1").arg(i)},
                                 {"L", 20 + i * 0.007},
                                 {"a", -40.125 + i % 97},
                                 {"b", 0.1 * (i % 13)},
                                 {"D-Tol", i % 3 ? QVariant(1.5) : QVariant()},
                                 {"Descr", i % 7 ? QString() : QStringLiteral("Ä \"q\" 'x' ?")},
                                 {"RGB", i * 1651}});
        // Removing a row from the middle leaves a gap in the keys, so the copy must keep keys
        // rather than renumber them.
        ASSERT_TRUE(colours->setRecNo(5000));
        ASSERT_TRUE(colours->remove());
        colours->endBatch();
        ASSERT_TRUE(colorDb.commit());

        auto jobs = openTable(colorDb, TableName::JobLib);
        // "J 2" before "J1" and a 3000-character Info exercise spaces in keys and long text.
        appendRow(*jobs, {{"JOBID", "J 2"}, {"CUSTOMER", "Beta"}, {"COLOR1", "Colour 1"}});
        appendRow(*jobs, {{"JOBID", "J1"}, {"LOCK", true}, {"COLOR8", "Colour 9999"}});
        auto customers = openTable(colorDb, TableName::Customer);
        appendRow(*customers, {{"COMPANY", "Beta"}, {"Info", QString(3000, u'x')}});
        for (const QString &set : {QStringLiteral("Shop A"), QStringLiteral("Ä-set")}) {
            Table refs(&colorDb);
            // The second set's name is non-ASCII, so the table name itself must survive the copy.
            refs.setTableName(TableName::CalRefPrefix + set);
            ASSERT_TRUE(refs.create(calRefFields())) << refs.lastError().toStdString();
            ASSERT_TRUE(refs.open());
            // rgb values 2^32 to 2^39 need more than 32 bits, and a = -1/3 and tiny b values check
            // that doubles keep every bit.
            for (int i = 0; i < 8; ++i)
                appendRow(refs, {{"Name", QStringLiteral("R%1").arg(i)},
                                 {"rgb", qint64(1) << (32 + i)},
                                 {"L", 50.0 + i},
                                 {"a", -1.0 / 3},
                                 {"b", 1e-9 * i}});
        }
    }
};

TEST_F(DatabaseMove, FileToServerToFileKeepsEverything)
{
    fillLibrary();
    const Contents original = contentsOf(colorDb);
    // Five tables: the colour, job and customer libraries plus the two reference sets.
    ASSERT_EQ(original.tables.size(), 5);
    ASSERT_EQ(original.tables[TableName::ColorLib].rows.size(), 10000);
    // Disconnects so the source file is not held open while copyDatabase reads it.
    colorDb.disconnect();

    const auto server = newServerDatabase();
    ASSERT_TRUE(server);
    const QString serverText = serverLocationText(*server);
    QString error;
    ASSERT_TRUE(copyDatabase(colorPath(), serverText, &error)) << error.toStdString();
    const QString back = dir.filePath("back.abs");
    ASSERT_TRUE(copyDatabase(serverText, back, &error)) << error.toStdString();

    Database onServer(QStringLiteral("ZRCOLORDB"), true), inFile;
    onServer.setLocation(serverText);
    inFile.setFileName(back);
    ASSERT_TRUE(onServer.connect() && inFile.connect());
    // Both the server copy and the round-trip file must equal the original table by table and row
    // by row.
    EXPECT_EQ(contentsOf(onServer), original);
    EXPECT_EQ(contentsOf(inFile), original);

    // New rows on the server come after the copied ones, whose keys it has taken over.
    auto colours = openTable(onServer, TableName::ColorLib);
    // After the append, refresh and last() show the new row only if the server gives it a key
    // after every copied one.
    appendRow(*colours, {{"Name", "New"}});
    ASSERT_TRUE(colours->refresh());
    ASSERT_TRUE(colours->last());
    EXPECT_EQ(colours->field("Name").asString(), "New");
}

TEST_F(DatabaseMove, ANonEmptyTargetIsNeverOverwritten)
{
    // Gives the source a row so that refusal cannot be put down to an empty source.
    auto colours = openTable(colorDb, TableName::ColorLib);
    appendRow(*colours, {{"Name", "Mine"}});
    // Releasing the table closes it before the file is copied.
    colours.reset();
    const auto server = newServerDatabase();
    ASSERT_TRUE(server);
    Database target;
    target.setServer(*server);
    QString error;
    // Creates the measurement tables on the server so the target is not empty.
    ASSERT_TRUE(createMeasurementTables(target, &error));
    const Contents before = contentsOf(target);

    // Tries both a server target and the data file, which already holds DataTab; each must fail
    // with an error containing "not empty".
    for (const QString &to : {serverLocationText(*server), dataPath()}) {
        EXPECT_FALSE(copyDatabase(colorPath(), to, &error));
        EXPECT_TRUE(error.contains("not empty")) << error.toStdString();
    }
    // Nothing on either target changed: the server tables compare equal, and the data file still
    // holds only DataTab.
    EXPECT_EQ(contentsOf(target), before);
    EXPECT_EQ(contentsOf(dataDb).tables.keys(), QStringList{TableName::DataTab});

    // A failed copy leaves no file behind.
    const QString missing = dir.filePath("none.abs");
    // The source does not exist, so the copy fails before any target file is left behind.
    EXPECT_FALSE(copyDatabase(missing, dir.filePath("new.abs"), &error));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("new.abs")));
}

} // namespace
