#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kzr::data {

// Field types of the database engine. Each is stored under its own declared SQL type so that a
// table's definition can be read back from the file.
enum class FieldType { Text, Integer, LargeInt, Double, Boolean, DateTime };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0; // characters of a Text field; 0 = unlimited
    bool required = false;
};

struct IndexDef
{
    QString name;
    QStringList fields;
    bool unique = false;
};

} // namespace kzr::data
