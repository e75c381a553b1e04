#pragma once

// Temporary databases for the engine's tests.

#include "data/Database.h"
#include "data/Schemas.h"
#include "data/Table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace kzr::data;

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A colour database and a measurement database in a fresh temporary folder, each connected
// through its own Database (multi-user for the colour database, as the program uses it).
class DataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(createColorDatabase(colorPath(), &error)) << error.toStdString();
        ASSERT_TRUE(createMeasurementDatabase(dataPath(), &error)) << error.toStdString();
        colorDb.setFileName(colorPath());
        dataDb.setFileName(dataPath());
        ASSERT_TRUE(colorDb.connect()) << colorDb.lastError().toStdString();
        ASSERT_TRUE(dataDb.connect()) << dataDb.lastError().toStdString();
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
