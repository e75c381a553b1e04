#pragma once

// What the two engines say differently: column types, the row key, statements about a table's
// definition, comparisons that hold for empty fields, NULL ordering, inserted keys, row locks,
// bulk appends and failure kinds. One object per engine, so the table's cursor and posting code
// never asks which engine it runs on.

#include "data/FieldDef.h"
#include "data/Sql.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

namespace kzr::data {

class Dialect
{
public:
    static const Dialect &of(sql::Engine engine);

    virtual ~Dialect() = default;

    // Whether a table, field or index may have this name.
    virtual bool isValidName(const QString &name) const;
    // Bytes a name may have; 0 when the engine takes any length.
    virtual int maxNameBytes() const { return 0; }
    virtual sql::Failure failureKind(const QSqlError &error) const = 0;

    // ---- definitions ----
    // The declaration of the row key column (after its quoted name).
    virtual QString rowKeyDeclaration() const = 0;
    virtual QString declaredType(const FieldDef &field) const = 0;
    // Statements run once before a table is made (types of our own the engine lacks).
    virtual QStringList typeDefinitions() const { return {}; }
    // A field as a declared type reads back (either engine's type names).
    static FieldDef fieldOfDeclaration(const QString &name, const QString &declared, bool required);
    // Reading a definition back, each statement with one parameter: tableParameter(name).
    // Columns: name, declared type, required, part of the primary key.
    virtual QString columnsStatement() const = 0;
    // Indexes other than the primary key: stored name, unique.
    virtual QString indexesStatement() const = 0;
    // The fields of one index (indexParameter's name), in order.
    virtual QString indexFieldsStatement() const = 0;
    virtual QString tableParameter(const QString &stored) const = 0;
    // The tables of the database in the engine's order without regard to case, and the one table
    // of a name (its parameter) without regard to case.
    virtual QString tableNamesStatement() const = 0;
    virtual QString tableExistsStatement() const = 0;

    // ---- rows ----
    // Equal (or not) such that an empty field equals an empty value.
    virtual QString sameOperator(bool negated) const = 0;
    // After an ordering term, so empty fields come first as they do in a file.
    virtual QString emptyFirst() const { return {}; }
    // Appended to a single-row insert; insertedKey() reads the new row's key after it ran.
    virtual QString insertSuffix() const { return {}; }
    virtual qint64 insertedKey(QSqlQuery &insert) const = 0;
    // After rows were written with their keys: the statement, with its parameters, that makes
    // new rows get keys after them; none when the engine does that by itself.
    struct Statement
    {
        QString text;
        QVariantList params;
    };
    virtual std::optional<Statement> continueRowKeys(const QString &table) const = 0;
    // The statements taking and giving back another user's lock of a row (parameters: the quoted
    // table name, the row key); none when the engine has no such locks.
    virtual std::optional<std::pair<QString, QString>> rowLockStatements() const = 0;
    // Writes rows as stored at the end of the table, through the prepared single-row insert or
    // a statement of its own; the new keys in the rows' order. False with the error on failure.
    virtual bool insertRows(QSqlQuery &insert, const QSqlDatabase &connection, const QString &table,
                            const QList<FieldDef> &fields, const QList<QVariantList> &rows,
                            QList<qint64> *keys, QSqlError *error) const = 0;

    // ---- reading ----
    // A value as a table keeps it: QString, qlonglong or double; null when empty (the server's
    // driver reads INTEGER as int, SQLite's as qlonglong).
    static QVariant asStored(QVariant value);
    // Columns 1 to `columns` of the query's current row (column 0 is the row key), as stored.
    static QVariantList storedValues(const QSqlQuery &query, int columns);
    // Runs a query whose first column is the row key and hands over its rows, forward only: the
    // key and the other `columns` values as stored, until `row` returns false. False with the
    // error on failure.
    using RowReader = std::function<bool(qint64 key, QVariantList &&values)>;
    virtual bool readRows(const QSqlDatabase &connection, const QString &statement,
                          const QVariantList &params, int columns, const RowReader &row,
                          QSqlError *error) const;

protected:
    Dialect() = default;
};

} // namespace kzr::data
