#pragma once

// Temporary databases for the engine's tests, in files or on the test run's PostgreSQL server.

#include "PostgresServer.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

using namespace kzr::data;

// Where a test's databases live; the engine's tests run on both.
enum class Engine { File, Server };

inline const char *engineName(Engine engine)
{
    return engine == Engine::File ? "File" : "Server";
}

inline void PrintTo(Engine engine, std::ostream *os)
{
    *os << engineName(engine);
}

inline const auto BothEngines = ::testing::Values(Engine::File, Engine::Server);

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A new, empty database on the test run's server; the test fails when there is none.
inline std::optional<kzr::data::ServerLocation> newServerDatabase()
{
    QString error;
    auto server = kzr::test::PostgresServer::instance().newDatabase(&error);
    EXPECT_TRUE(server) << error.toStdString();
    return server;
}

// A colour database and a measurement database, fresh files in a temporary folder or fresh
// databases on the server, each connected through its own Database (multi-user for the colour
// database, as the program uses it).
class DataTest : public ::testing::Test
{
protected:
    virtual Engine engine() const { return Engine::File; }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        if (engine() == Engine::File) {
            ASSERT_TRUE(createColorDatabase(colorPath(), &error)) << error.toStdString();
            ASSERT_TRUE(createMeasurementDatabase(dataPath(), &error)) << error.toStdString();
            colorDb.setFileName(colorPath());
            dataDb.setFileName(dataPath());
        } else {
            const auto colors = newServerDatabase(), data = newServerDatabase();
            ASSERT_TRUE(colors && data);
            colorDb.setServer(*colors);
            dataDb.setServer(*data);
            ASSERT_TRUE(createColorTables(colorDb, &error)) << error.toStdString();
            ASSERT_TRUE(createMeasurementTables(dataDb, &error)) << error.toStdString();
        }
        ASSERT_TRUE(colorDb.connect()) << colorDb.lastError().toStdString();
        ASSERT_TRUE(dataDb.connect()) << dataDb.lastError().toStdString();
    }

    // COLORLIB with the colours in this order.
    std::unique_ptr<Table> colors(const QStringList &names)
    {
        auto table = openTable(colorDb, TableName::ColorLib);
        for (const QString &name : names)
            appendRow(*table, {{QStringLiteral("Name"), name}});
        return table;
    }

    QString colorPath() const { return dir.filePath(QStringLiteral("ZRCOLORDB.abs")); }
    QString dataPath() const { return dir.filePath(QStringLiteral("ZRDATADB.abs")); }

    // An open table; the test fails when it cannot be opened.
    std::unique_ptr<kzr::data::Table> openTable(kzr::data::Database &db, const QString &name)
    {
        auto table = std::make_unique<kzr::data::Table>(&db);
        table->setTableName(name);
        EXPECT_TRUE(table->open()) << table->lastError().toStdString();
        return table;
    }

    // Appends one row: field name and value pairs.
    static void appendRow(kzr::data::Table &table,
                          const QList<std::pair<QString, QVariant>> &values)
    {
        ASSERT_TRUE(table.append()) << table.lastError().toStdString();
        for (const auto &[name, value] : values)
            ASSERT_TRUE(table.field(name).setValue(value)) << table.lastError().toStdString();
        ASSERT_TRUE(table.post()) << table.lastError().toStdString();
    }

    // The texts of one field, row by row in the table's order.
    static QStringList column(const kzr::data::Table &table, const QString &name)
    {
        QStringList texts;
        for (int row = 0; row < table.recordCount(); ++row)
            texts << table.text(row, table.fieldIndex(name));
        return texts;
    }

    QTemporaryDir dir;
    kzr::data::Database colorDb{QStringLiteral("ZRCOLORDB"), true};
    kzr::data::Database dataDb{QStringLiteral("ZRDATADB"), false};
};

// A test of the engine run on both engines.
class EngineTest : public DataTest, public ::testing::WithParamInterface<Engine>
{
protected:
    Engine engine() const override { return GetParam(); }
};

// A table of cases run on both engines.
template <class Case>
class EngineCaseTest : public DataTest,
                       public ::testing::WithParamInterface<std::tuple<Engine, Case>>
{
protected:
    Engine engine() const override { return std::get<0>(this->GetParam()); }
    const Case &testCase() const { return std::get<1>(this->GetParam()); }
};

// "File_Name" and "Server_Name" for a case with a name.
template <class Case>
std::string engineCaseName(const ::testing::TestParamInfo<std::tuple<Engine, Case>> &info)
{
    return std::string(engineName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

inline std::string engineTestName(const ::testing::TestParamInfo<Engine> &info)
{
    return engineName(info.param);
}
