/*
 * Implements Table, a cursor over one database table whose rows are all cached in memory, and
 * Field, a handle to one column of that cursor's current row. open reads the definition, prepares
 * the row statements and loads the rows in index or rowid order. Navigation moves over the cache,
 * while append, edit and setCurrentValue stage values in m_buffer until post writes them through
 * writeRow inside Database's write bracket. Every step that reaches the database first builds a
 * Database::Step and calls ready, which also prepares again the statements dropped when the
 * connection reopened. Errors land in m_lastError through fail; row writes go through
 * handleFailure so an installed handler can choose to abort.
 */
#include "data/Table.h"

#include "data/Database.h"
#include "data/Dialect.h"
#include "data/FieldValue.h"
#include "data/Sql.h"

#include <QScopedValueRollback>
#include <QThreadPool>
#include <utility>

namespace kzr::data {

namespace {

// Freeing a long log's rows takes a noticeable while: a worker does it beside the event loop.
template <typename Rows> void discard(Rows &&rows)
{
    // Lists under 4096 rows return here and are freed where the caller's temporary ends; larger
    // ones are moved into the task and cleared on a pool thread.
    constexpr qsizetype FreedAside = 4096;
    if (rows.size() < FreedAside)
        return;
    QThreadPool::globalInstance()->start([rows = std::move(rows)]() mutable { rows.clear(); });
}

QStringList namesOf(const QList<FieldDef> &fields)
{
    QStringList names;
    for (const FieldDef &field : fields)
        names << field.name;
    return names;
}

// The row key and the fields: copying these copies the rows with their numbers, so a copy keeps
// the natural order and a rebuilt table the identities of its rows.
QString rowColumns(const QList<FieldDef> &fields)
{
    // rowid comes first, then the fields in definition order, so the column lists of INSERT ...
    // SELECT line up position by position.
    return sql::quoted(sql::RowKey) + QStringLiteral(", ") + sql::quotedList(namesOf(fields));
}

// The first case-insensitive match wins; -1 means no such field.
int fieldIndexIn(const QList<FieldDef> &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The pointer points into the given list and is valid only while that list lives unchanged.
const IndexDef *indexIn(const QList<IndexDef> &indexes, const QString &name)
{
    for (const IndexDef &index : indexes)
        if (index.name.compare(name, Qt::CaseInsensitive) == 0)
            return &index;
    return nullptr;
}

} // namespace

// ---- Field ----

bool Field::isValid() const
{
    // A Field made for a missing name carries index -1, fails here, and so reads as null or empty
    // text.
    return m_table && m_index >= 0 && m_index < m_table->m_fields.size();
}

QString Field::name() const
{
    return isValid() ? m_table->m_fields[m_index].name : QString();
}

FieldType Field::type() const
{
    return isValid() ? m_table->m_fields[m_index].type : FieldType::Text;
}

QVariant Field::value() const
{
    // Reads the table's current row, which is the edit buffer while editing or inserting (see
    // rawValue).
    return isValid() ? m_table->value(m_table->m_current, m_index) : QVariant();
}

QString Field::asString() const
{
    return displayText(type(), value());
}

bool Field::setValue(const QVariant &value)
{
    // The index is checked by setCurrentValue, which fails for -1 or any out-of-range index.
    return m_table && m_table->setCurrentValue(m_index, value);
}

// ---- Table ----

Table::Table(Database *database, QObject *parent) : QObject(parent), m_database(database)
{
    // Prepared statements must be gone before the connection closes.
    if (database) {
        // Connected directly, so close runs before the connection goes away.
        connect(database, &Database::aboutToDisconnect, this, &Table::close);
        // A reopened connection knows neither the statements nor the row lock of the old one;
        // the rows shown stay, and the statements are prepared again by the next step.
        connect(database, &Database::aboutToReopen, this, [this] {
            // The cached rows, fields and state stay; only the per-connection statements and the
            // lock record are dropped.
            m_statements = Statements();
            m_prepared = false;
            m_lockedRowid = -1;
        });
    }
}

Database *Table::database() const
{
    return m_database;
}

QSqlDatabase Table::connection() const
{
    return m_database ? m_database->connection() : QSqlDatabase();
}

bool Table::fail(const QString &message)
{
    m_lastError = message;
    return false;
}

QString Table::reason(const QSqlError &error) const
{
    return m_database ? m_database->reason(error) : sql::message(error);
}

// Fails without a database or a reachable step. An inactive table passes without preparing
// anything; an active one prepares its statements once more after a reopen cleared m_prepared.
bool Table::ready(const Database::Step &step)
{
    if (!m_database)
        return fail(tr("The database is not connected"));
    if (!step.reachable())
        return fail(m_database->lastError());
    return !isActive() || m_prepared || prepareStatements();
}

const Dialect &Table::dialect() const
{
    // Without a database the SQLite dialect is used, so the name checks and messages still work.
    return m_database ? m_database->dialect() : Dialect::of(sql::Engine::SQLite);
}

bool Table::connectedAndNamed(const QString &name)
{
    if (!m_database || !m_database->isConnected())
        return fail(tr("The database is not connected"));
    // An empty name or one holding a NUL is reported as invalid; any other name that isValidName
    // rejects is reported as too long for the server.
    if (!m_database->isValidName(name))
        return fail(name.isEmpty() || name.contains(QChar(0))
                        ? tr("Invalid table name: %1").arg(name)
                        : tr("Table name longer than the server's %1 bytes: %2")
                              .arg(dialect().maxNameBytes())
                              .arg(name));
    return true;
}

bool Table::connectedAndNamed()
{
    if (!connectedAndNamed(m_name))
        return false;
    // A file finds a table by its name without regard to case; a server by the name as stored.
    m_name = m_database->storedTableName(m_name);
    return true;
}

void Table::setTableName(const QString &name)
{
    close();
    // close runs first, so no rows, statements or lock of the old table survive the rename.
    m_name = name;
    m_hasRowKey = false; // found out again when the table is opened or written
}

bool Table::exists() const
{
    return m_database && m_database->isConnected() && m_database->tableExists(m_name);
}

bool Table::exec(QSqlQuery &query, const QString &statement, const QVariantList &params,
                 const RowReader &eachRow)
{
    // The statement runs inside Database::call. A false result sets m_lastError from the query's
    // error and returns false.
    return m_database->call([&] {
        // The server prepares only queries and data changes, never definitions.
        if (params.isEmpty()) {
            if (!query.exec(statement))
                return false;
        } else {
            if (!query.prepare(statement))
                return false;
            // Parameters are bound by position in list order.
            for (int i = 0; i < params.size(); ++i)
                query.bindValue(i, params[i]);
            if (!query.exec())
                return false;
        }
        // Without a reader the result rows stay on the query for the caller, as isVisible does
        // with query.next().
        if (!eachRow)
            return true;
        while (query.next()) {
            // A reader that returns false ends the read early, and that still counts as success.
            if (!eachRow(query)) {
                query.finish(); // the rows not read are dropped here, where they may wait
                return true;
            }
        }
        // An error met while stepping through the rows fails the whole call.
        return !query.lastError().isValid();
    }) || fail(reason(query.lastError()));
}

bool Table::readDefinition(const QString &name, QList<FieldDef> *fields, QList<IndexDef> *indexes,
                           bool *hasRowKey)
{
    // Column rows give the name at 0, the declaration at 1 and a flag at 2 for fieldOfDeclaration.
    // A true value at 3 together with the name rowid marks the row key, which never becomes a
    // field.
    const Dialect &dialect = this->dialect();
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    bool rowKey = false;
    if (!exec(query, dialect.columnsStatement(), {dialect.tableParameter(name)},
              [&](const QSqlQuery &row) {
                  const QString column = row.value(0).toString();
                  if (row.value(3).toBool() &&
                      column.compare(sql::RowKey, Qt::CaseInsensitive) == 0)
                      rowKey = true;
                  else
                      fields->append(Dialect::fieldOfDeclaration(column, row.value(1).toString(),
                                                                 row.value(2).toBool()));
                  return true;
              }))
        return false;
    if (hasRowKey)
        *hasRowKey = rowKey;
    // No field rows means the table is taken to be missing.
    if (fields->isEmpty())
        return fail(tr("Table not found: %1").arg(name));

    // Index names are unique per file, so they are stored as table + ":" + name.
    QStringList storedNames;
    QList<bool> unique;
    if (!exec(query, dialect.indexesStatement(), {dialect.tableParameter(name)},
              [&](const QSqlQuery &row) {
                  storedNames << row.value(0).toString();
                  unique << row.value(1).toBool();
                  return true;
              }))
        return false;
    // For table JOBLIB and stored index "JOBLIB:CUSTOMER" the name becomes "CUSTOMER"; the prefix
    // test ignores case, and a name without the prefix is kept whole.
    const QString prefix = name + QLatin1Char(':');
    for (int i = 0; i < storedNames.size(); ++i) {
        const QString &stored = storedNames[i];
        IndexDef index{stored.startsWith(prefix, Qt::CaseInsensitive) ? stored.mid(prefix.size())
                                                                      : stored,
                       {},
                       unique[i]};
        // Each index's fields are looked up by its stored full name, in the order the statement
        // returns them.
        if (!exec(query, dialect.indexFieldsStatement(), {dialect.tableParameter(stored)},
                  [&](const QSqlQuery &row) {
                      index.fields << row.value(0).toString();
                      return true;
                  }))
            return false;
        indexes->append(index);
    }
    return true;
}

bool Table::tableStatements(const QString &name, const QList<FieldDef> &fields,
                            const QList<IndexDef> &indexes, QStringList *statements)
{
    if (fields.isEmpty())
        return fail(tr("A table needs at least one field"));
    // Every table has a key of its own that is never handed out twice (AUTOINCREMENT), so a row
    // that another user deleted can never come back under the same identity.
    const Dialect &dialect = this->dialect();
    // The row key column always comes first, with the dialect's declaration of a never-reused key.
    QStringList columns{sql::quoted(sql::RowKey) + dialect.rowKeyDeclaration()};
    for (const FieldDef &field : fields) {
        // A field may not take the row key's name in any case, as that would clash with the first
        // column.
        if (!m_database->isValidName(field.name) ||
            field.name.compare(sql::RowKey, Qt::CaseInsensitive) == 0)
            return fail(tr("Invalid field name: %1").arg(field.name));
        columns << sql::quoted(field.name) + QLatin1Char(' ') + dialect.declaredType(field) +
                       (field.required ? QStringLiteral(" NOT NULL") : QString());
    }
    // The first statement is always CREATE TABLE and the rest are the indexes; addRowKey relies on
    // this when it takes final.mid(1).
    const QStringList names = namesOf(fields);
    *statements = {QStringLiteral("CREATE TABLE %1 (%2)")
                       .arg(sql::quoted(name), columns.join(QStringLiteral(", ")))};
    for (const IndexDef &index : indexes) {
        // A quoted name that is no column would be taken as a text constant by SQLite.
        for (const QString &field : index.fields)
            if (!names.contains(field, Qt::CaseInsensitive))
                return fail(tr("Index %1 names an unknown field: %2").arg(index.name, field));
        // Index JOBID of table JOBLIB becomes "JOBLIB:JOBID", which readDefinition strips back to
        // "JOBID".
        const QString indexName = name + QLatin1Char(':') + index.name;
        if (!m_database->isValidName(indexName))
            return fail(tr("Index name longer than the server's %1 bytes: %2")
                            .arg(dialect.maxNameBytes())
                            .arg(indexName));
        *statements << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                           .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                                sql::quoted(indexName), sql::quoted(name),
                                sql::quotedList(index.fields));
    }
    return true;
}

bool Table::createTable(const QString &name, const QList<FieldDef> &fields,
                        const QList<IndexDef> &indexes)
{
    QStringList statements;
    if (!tableStatements(name, fields, indexes, &statements))
        return false;
    // The dialect's type definitions run first, in the same transaction as the table.
    statements = dialect().typeDefinitions() + statements;
    if (!m_database->transaction())
        return fail(m_database->lastError());
    QSqlQuery query(connection());
    for (const QString &statement : std::as_const(statements)) {
        if (!exec(query, statement)) {
            m_database->rollback();
            return false;
        }
    }
    return m_database->commit() || fail(m_database->lastError());
}

// Returns no failure once the table has the row key, rebuilding it only when the stored definition
// shows none. Callers run it inside writeRow, so a rebuild shares the write's commit or rollback.
std::optional<Table::Failure> Table::addRowKey()
{
    if (m_hasRowKey)
        return std::nullopt;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
    bool hasRowKey = false; // another user may have added it meanwhile
    if (!readDefinition(m_name, &fields, &indexes, &hasRowKey))
        return Failure{EngineError::Other, m_lastError};
    if (!hasRowKey) {
        // Rebuilt under a name no table or index of ours has, then renamed: rows keep their
        // numbers, so cached rows and other users' stale rows still name the same rows.
        const QString rebuilt = m_name + QStringLiteral(" (rebuilt)");
        QStringList statements, final;
        if (!tableStatements(rebuilt, fields, {}, &statements) ||
            !tableStatements(m_name, fields, indexes, &final))
            return Failure{EngineError::Other, m_lastError};
        // Order: make the rebuilt table, copy the rows with their rowids, drop the old table,
        // rename, then create the indexes, whose names embed the final table name.
        statements << QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                          .arg(sql::quoted(rebuilt), rowColumns(fields), sql::quoted(m_name))
                   << QStringLiteral("DROP TABLE ") + sql::quoted(m_name)
                   << QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                          .arg(sql::quoted(rebuilt), sql::quoted(m_name))
                   << final.mid(1); // the indexes
        QSqlQuery query(connection());
        // execute rather than exec, so errors come back with their kind through failureOf.
        for (const QString &statement : std::as_const(statements))
            if (!m_database->execute(query, statement))
                return failureOf(query.lastError());
    }
    m_hasRowKey = true;
    return std::nullopt;
}

bool Table::create(const QList<FieldDef> &fields, const QList<IndexDef> &indexes)
{
    const Database::Step step(m_database.data());
    if (!ready(step))
        return false;
    if (!connectedAndNamed() || !checkWritable())
        return false;
    if (m_database->tableExists(m_name))
        return fail(tr("Table already exists: %1").arg(m_name));
    return createTable(m_name, fields, indexes);
}

bool Table::emptyTable()
{
    const Database::Step step(m_database.data());
    if (!ready(step))
        return false;
    if (!connectedAndNamed() || !checkWritable())
        return false;
    // Any insert or edit under way and any queued rows are dropped before every row is deleted.
    cancel();
    // Run through writeRow, so a table without a row key is rebuilt first, in the same write.
    const auto failure = writeRow([&]() -> std::optional<Failure> {
        QSqlQuery query(connection());
        if (!m_database->execute(query, QStringLiteral("DELETE FROM ") + sql::quoted(m_name)))
            return failureOf(query.lastError());
        return std::nullopt;
    });
    if (failure)
        return fail(failure->message);
    // Key -1 matches no row, so reload keeps the cursor's position clamped to the new rows, and -1
    // when the table is empty.
    return !isActive() || reload(-1);
}

bool Table::copyTo(const QString &newName)
{
    return copyTable(newName, true);
}

bool Table::copyDefinitionTo(const QString &newName)
{
    return copyTable(newName, false);
}

bool Table::copyTable(const QString &newName, bool withRows)
{
    const Database::Step step(m_database.data());
    if (!ready(step))
        return false;
    // Both names must be valid; only the source's name is normalised to its stored spelling.
    if (!connectedAndNamed() || !connectedAndNamed(newName) || !checkWritable())
        return false;
    if (m_database->tableExists(newName))
        return fail(tr("Table already exists: %1").arg(newName));
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
    if (!readDefinition(m_name, &fields, &indexes))
        return false;
    if (!withRows)
        return createTable(newName, fields, indexes);
    const QString columns = rowColumns(fields);
    if (!m_database->transaction())
        return fail(m_database->lastError());
    QSqlQuery query(connection());
    // Making the table, copying the rows with their keys and the dialect's continueRowKeys
    // statement all share one transaction, so a failure leaves no copy.
    if (!createTable(newName, fields, indexes) ||
        !exec(query, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                         .arg(sql::quoted(newName), columns, sql::quoted(m_name))) ||
        !continueRowKeys(newName)) {
        m_database->rollback();
        return false;
    }
    return m_database->commit() || fail(m_database->lastError());
}

bool Table::copyInto(Database &target)
{
    const Database::Step step(m_database.data());
    if (!ready(step))
        return false;
    const Database::Step targetStep(&target);
    if (!targetStep.reachable())
        return fail(target.lastError());
    if (!connectedAndNamed())
        return false;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
    if (!readDefinition(m_name, &fields, &indexes))
        return false;
    Table copy(&target);
    copy.setTableName(m_name);
    if (!copy.create(fields, indexes))
        return fail(copy.lastError());
    if (!target.transaction())
        return fail(target.lastError());
    // Rows keep their keys, so the copy keeps the natural order and the identities of rows.
    const QString columns = rowColumns(fields);
    QStringList placeholders;
    // One placeholder more than fields, for rowid: three fields give "?, ?, ?, ?".
    for (int i = 0; i <= fields.size(); ++i)
        placeholders << QStringLiteral("?");
    QSqlQuery read(connection());
    read.setForwardOnly(true);
    QSqlQuery insert(target.connection());
    const QString insertStatement =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(sql::quoted(m_name), columns, placeholders.join(QStringLiteral(", ")));
    // Prepared once on the target and bound again for every row read.
    bool inserted = target.call([&] { return insert.prepare(insertStatement); });
    // Each row is written as it is read, by the call that reads (the target's calls made there
    // run directly).
    bool ok =
        (inserted || fail(target.reason(insert.lastError()))) &&
        exec(read,
             QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns, sql::quoted(m_name)),
             {}, [&](const QSqlQuery &row) {
                 // Both databases hear of progress on every row, as a long copy is one step on
                 // each.
                 m_database->stillWorking();
                 target.stillWorking();
                 for (int i = 0; i <= fields.size(); ++i)
                     insert.bindValue(i, Dialect::asStored(row.value(i)));
                 inserted = target.execute(insert);
                 // A failed insert ends the read; exec still reports success, so the check below
                 // turns it into the insert's error.
                 return inserted;
             });
    if (ok && !inserted)
        ok = fail(target.reason(insert.lastError()));
    // Both queries are finished before the key step and the commit, so neither keeps pending
    // results.
    read.finish();
    insert.finish();
    // copy is named like this table, so the key step runs on the new table in the target.
    if (ok && !copy.continueRowKeys(m_name))
        ok = fail(copy.lastError());
    if (!ok) {
        target.rollback();
        return false;
    }
    return target.commit() || fail(target.lastError());
}

bool Table::continueRowKeys(const QString &name)
{
    const auto statement = dialect().continueRowKeys(name);
    if (!statement)
        return true;
    QSqlQuery query(connection());
    return exec(query, statement->text, statement->params);
}

bool Table::readFields(QList<FieldDef> *fields)
{
    const Database::Step step(m_database.data());
    if (!ready(step))
        return false;
    QList<IndexDef> indexes;
    return connectedAndNamed() && readDefinition(m_name, fields, &indexes);
}

QStringList Table::fieldNames() const
{
    return namesOf(m_fields);
}

int Table::fieldIndex(const QString &name) const
{
    return fieldIndexIn(m_fields, name);
}

// A missing field is logged and recorded, and the returned Field is invalid, so its setters fail.
Field Table::field(const QString &name)
{
    const int index = fieldIndex(name);
    if (index < 0) {
        m_lastError = tr("Field not found in %1: %2").arg(m_name, name);
        qWarning("%s", qUtf8Printable(m_lastError));
    }
    return Field(this, index);
}

const IndexDef *Table::findIndex(const QString &name) const
{
    return indexIn(m_indexes, name);
}

bool Table::filterActive() const
{
    // Terms count only while filtering is switched on, and switching it on with no terms filters
    // nothing.
    return m_filtered && !m_filter.isEmpty();
}

bool Table::filterCondition(const QList<FieldDef> &fields, QString *condition, QVariantList *params)
{
    // Equal and not equal hold for an empty field, too.
    const QString operators[] = {dialect().sameOperator(false), dialect().sameOperator(true),
                                 QStringLiteral(" < "),         QStringLiteral(" <= "),
                                 QStringLiteral(" > "),         QStringLiteral(" >= ")};
    QStringList terms;
    for (const FilterTerm &term : std::as_const(m_filter)) {
        const int index = fieldIndexIn(fields, term.field);
        if (index < 0)
            return fail(tr("Unknown field in filter: %1").arg(term.field));
        const auto value = comparedValue(fields[index], term.value);
        if (!value)
            return fail(tr("Filter value for %1 does not fit the field").arg(term.field));
        // term.op indexes the operator array directly. The value goes in as a parameter and never
        // into the statement's text.
        terms << sql::quoted(fields[index].name) + operators[term.op] + QLatin1Char('?');
        params->append(*value);
    }
    *condition = terms.join(QStringLiteral(" AND "));
    return true;
}

// Orders by the named index's fields, putting empty values as the dialect's emptyFirst places
// them, then by rowid, so rows with equal keys keep natural order. An unknown index name leaves
// rowid order alone.
bool Table::selectStatement(const QList<FieldDef> &fields, const QList<IndexDef> &indexes,
                            QString *statement, QVariantList *params)
{
    QString condition;
    if (filterActive() && !filterCondition(fields, &condition, params))
        return false;
    const QString nulls = dialect().emptyFirst();
    QStringList order;
    if (const IndexDef *index = indexIn(indexes, m_indexName))
        for (const QString &field : index->fields)
            order << sql::quoted(field) + nulls;
    order << QStringLiteral("rowid");
    *statement = QStringLiteral("SELECT rowid, %1 FROM %2")
                     .arg(sql::quotedList(namesOf(fields)), sql::quoted(m_name));
    if (!condition.isEmpty())
        *statement += QStringLiteral(" WHERE ") + condition;
    *statement += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return true;
}

bool Table::load()
{
    QString statement;
    QVariantList params;
    if (!selectStatement(m_fields, m_indexes, &statement, &params))
        return false;
    QList<Row> rows;
    const int count = int(m_fields.size());
    // Returns true so the reader goes on; every row also tells the database the step is still
    // working.
    const auto keep = [&](qint64 key, QVariantList &&values) {
        m_database->stillWorking();
        rows.append({key, std::move(values)});
        return true;
    };
    if (m_database->runsOffThread()) {
        // Off the window thread the statement brings every row with it; they are made here
        // without waiting (made there, the worker's memory would be given back and taken anew
        // at every load).
        QSqlQuery query(connection());
        query.setForwardOnly(false);
        if (!exec(query, statement, params))
            return false;
        while (query.next())
            keep(query.value(0).toLongLong(), Dialect::storedValues(query, count));
        if (query.lastError().isValid())
            return fail(reason(query.lastError()));
    } else if (QSqlError error;
               !dialect().readRows(connection(), statement, params, count, keep, &error)) {
        return fail(reason(error));
    }
    // The new rows replace the cache only after a complete read; on any failure above, m_rows
    // stays as it was.
    discard(std::exchange(m_rows, std::move(rows)));
    return true;
}

qint64 Table::currentRowid() const
{
    return m_current >= 0 && m_current < m_rows.size() ? m_rows[m_current].rowid : -1;
}

bool Table::reload(qint64 keepRowid)
{
    const Database::Step step(m_database.data());
    if (!ready(step))
        return false;
    if (!load())
        return false;
    // The row with keepRowid is looked for first; when it is gone, the cursor keeps its position
    // clamped, so current 9 over 5 new rows becomes 4.
    int row = -1;
    for (int i = 0; i < m_rows.size() && row < 0; ++i)
        if (m_rows[i].rowid == keepRowid)
            row = i;
    if (row < 0)
        row = m_rows.isEmpty() ? -1 : qBound(0, m_current, int(m_rows.size()) - 1);
    m_current = row;
    m_bof = m_eof = m_rows.isEmpty();
    emit reloaded();
    emit dataChanged();
    emit currentChanged(m_current);
    return true;
}

// The field lists follow m_fields in order; UPDATE takes the field values and then rowid, which
// post binds after the buffer.
bool Table::prepareStatements()
{
    const QString table = sql::quoted(m_name);
    const QString columns = sql::quotedList(fieldNames());
    QStringList assignments, placeholders;
    for (const FieldDef &field : std::as_const(m_fields)) {
        assignments << sql::quoted(field.name) + QStringLiteral(" = ?");
        placeholders << QStringLiteral("?");
    }
    const Dialect &dialect = this->dialect();
    QList<std::pair<QSqlQuery *, QString>> statements = {
        {&m_statements.readRow,
         QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(columns, table)},
        {&m_statements.insert,
         QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(table, columns, placeholders.join(QStringLiteral(", "))) +
             dialect.insertSuffix()},
        {&m_statements.update, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                   .arg(table, assignments.join(QStringLiteral(", ")))},
        {&m_statements.remove, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table)}};
    const auto rowLocks = dialect.rowLockStatements();
    // Lock statements exist only when the dialect has them and the database is multi-user; lockRow
    // treats an unprepared query as nothing to lock.
    if (rowLocks && m_database->isMultiUser())
        statements << std::pair{&m_statements.lockRow, rowLocks->first}
                   << std::pair{&m_statements.unlockRow, rowLocks->second};
    // Each statement gets a fresh query on the current connection, so none is left tied to a
    // connection that was reopened.
    for (const auto &entry : std::as_const(statements)) {
        QSqlQuery *query = entry.first;
        *query = QSqlQuery(connection());
        if (!m_database->call([&] { return query->prepare(entry.second); }))
            return fail(reason(query->lastError()));
    }
    m_prepared = true;
    return true;
}

bool Table::open()
{
    // Opening an open table does nothing, and its cache is not reloaded.
    if (isActive())
        return true;
    const Database::Step step(m_database.data());
    if (!ready(step))
        return false;
    if (!connectedAndNamed())
        return false;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
    // m_hasRowKey comes from the stored definition, so writeRow knows whether a rebuild is needed.
    if (!readDefinition(m_name, &fields, &indexes, &m_hasRowKey))
        return false;
    m_fields = fields;
    m_indexes = indexes;
    bool ok = true;
    // An index chosen before open must exist in the table.
    if (!m_indexName.isEmpty() && !findIndex(m_indexName))
        ok = fail(tr("Index not found in %1: %2").arg(m_name, m_indexName));
    ok = ok && prepareStatements() && load();
    // Any failure leaves the table inactive with no fields, indexes or statements.
    if (!ok) {
        m_fields.clear();
        m_indexes.clear();
        m_statements = Statements();
        m_prepared = false;
        return false;
    }
    // The cursor starts on the first row with bof set, and with eof set only when there are no
    // rows.
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    setState(State::Browse);
    emit reloaded();
    emit dataChanged();
    emit currentChanged(m_current);
    return true;
}

void Table::close()
{
    if (!isActive())
        return;
    // The lock is released while the unlock statement is still prepared, before the statements are
    // dropped below.
    unlockRow();
    m_buffer.clear();
    m_queued.clear();
    discard(std::exchange(m_rows, {}));
    m_fields.clear();
    m_indexes.clear();
    m_statements = Statements();
    m_prepared = false;
    m_current = -1;
    m_bof = m_eof = true;
    setState(State::Inactive);
    emit reloaded();
    emit dataChanged();
    emit currentChanged(m_current);
}

void Table::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

bool Table::setIndexName(const QString &name)
{
    if (isActive()) {
        if (!name.isEmpty() && !findIndex(name))
            return fail(tr("Index not found in %1: %2").arg(m_name, name));
        // Checked only for an open table: checkBrowseMode posts a pending change before the order
        // changes.
        if (!checkBrowseMode())
            return false;
    }
    m_indexName = name;
    // The reload keeps the current row by its rowid where it is still there.
    return !isActive() || reload(currentRowid());
}

bool Table::setFilter(const QList<FilterTerm> &terms)
{
    // New terms while unfiltered are only stored; they take effect when filtering is switched on.
    if (isActive() && m_filtered && !checkBrowseMode())
        return false;
    const QList<FilterTerm> previous = m_filter;
    m_filter = terms;
    // When the reload fails, the previous terms come back, and the cache was never replaced.
    if (isActive() && m_filtered && !reload(currentRowid())) {
        m_filter = previous;
        return false;
    }
    return true;
}

bool Table::setFiltered(bool on)
{
    if (on == m_filtered)
        return true;
    if (isActive() && !checkBrowseMode())
        return false;
    m_filtered = on;
    // A failed reload switches the filter back, so m_filtered still matches the rows shown.
    if (isActive() && !reload(currentRowid())) {
        m_filtered = !on;
        return false;
    }
    return true;
}

bool Table::checkWritable()
{
    // Without a database this check passes; the steps that need a connection fail on their own.
    return !m_database || !m_database->isReadOnly() ||
           fail(tr("The database is read-only: %1").arg(m_database->shownName()));
}

bool Table::checkNotWaiting()
{
    // While the database is waiting on a step, nothing may change the table and the busy text is
    // reported.
    return !m_database || !m_database->m_waiting || fail(m_database->busyText());
}

bool Table::checkBrowseMode()
{
    if (!checkNotWaiting())
        return false;
    if (!isActive())
        return fail(tr("Table %1 is not open").arg(m_name));
    if (m_state == State::Browse)
        return true;
    // Inside an error handler a pending change is dropped rather than posted, since posting could
    // fail into the handler once more.
    if (m_handlingError) {
        cancel();
        return true;
    }
    return post();
}

void Table::setCursor(int row, bool bof, bool eof)
{
    // An empty table always has cursor -1 with bof and eof set, whatever row was asked for.
    if (m_rows.isEmpty()) {
        m_current = -1;
        m_bof = m_eof = true;
    } else {
        m_current = qBound(0, row, int(m_rows.size()) - 1);
        m_bof = bof;
        m_eof = eof;
    }
    emit currentChanged(m_current);
}

bool Table::first()
{
    if (!checkBrowseMode())
        return false;
    setCursor(0, true, false);
    return true;
}

bool Table::next()
{
    if (!checkBrowseMode())
        return false;
    // At the last row the cursor stays and eof is set: with 3 rows, next from row 2 stays at 2.
    if (m_current >= recordCount() - 1)
        setCursor(m_current, false, true);
    else
        setCursor(m_current + 1, false, false);
    return true;
}

bool Table::prior()
{
    if (!checkBrowseMode())
        return false;
    if (m_current <= 0)
        setCursor(m_current, true, false);
    else
        setCursor(m_current - 1, false, false);
    return true;
}

bool Table::last()
{
    if (!checkBrowseMode())
        return false;
    // On an empty table recordCount() - 1 is -1, which setCursor's empty branch handles.
    setCursor(recordCount() - 1, false, true);
    return true;
}

bool Table::setRecNo(int row)
{
    if (!checkBrowseMode())
        return false;
    if (row < 0 || row >= recordCount())
        return fail(tr("Row %1 is outside table %2").arg(row).arg(m_name));
    setCursor(row, false, false);
    return true;
}

bool Table::locate(const QString &field, const QVariant &value)
{
    if (!checkBrowseMode())
        return false;
    const int index = fieldIndex(field);
    if (index < 0)
        return fail(tr("Field not found in %1: %2").arg(m_name, field));
    // Only the cached rows are searched, so rows hidden by the filter are never found.
    const int row = find(field, value);
    if (row < 0)
        return false;
    setCursor(row, false, false);
    return true;
}

int Table::find(const QString &field, const QVariant &value) const
{
    const int index = fieldIndex(field);
    // The wanted value is first converted to the field's stored form; a value that does not fit
    // matches no row.
    const auto wanted = index < 0 ? std::nullopt : storedValue(m_fields[index], value);
    if (!wanted)
        return -1;
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].values[index] == *wanted)
            return row;
    return -1;
}

bool Table::append()
{
    if (!checkBrowseMode() || !checkWritable())
        return false;
    // Kept so cancel, or a posted row the filter hides, can put the cursor back where it was.
    m_currentBeforeInsert = m_current;
    m_buffer = QVariantList(m_fields.size());
    // The new row sits at index recordCount(), where rawValue serves it from the buffer until it
    // is posted.
    m_current = recordCount();
    m_bof = m_eof = false;
    setState(State::Insert);
    emit rowInserted(m_current);
    emit dataChanged();
    emit currentChanged(m_current);
    return true;
}

bool Table::edit()
{
    if (!isActive())
        return fail(tr("Table %1 is not open").arg(m_name));
    // Editing or inserting already: nothing more to do.
    if (m_state != State::Browse)
        return true;
    if (!checkWritable())
        return false;
    // Editing an empty table starts an insert instead.
    if (m_rows.isEmpty())
        return append();
    const Database::Step step(m_database.data());
    if (!ready(step))
        return handleFailure(Operation::Edit, {EngineError::Other, m_lastError});
    if (m_database->isMultiUser()) {
        // The server's lock keeps other users from editing or deleting the row until this edit
        // is posted or cancelled; a file has no row locks.
        const Row &row = m_rows[m_current];
        // The row is locked first, then compared with the database, so a change made by someone
        // else before the lock is still caught.
        auto failure = lockRow(row.rowid);
        if (!failure)
            failure = checkUnchanged(row, false);
        if (failure) {
            unlockRow();
            return handleFailure(Operation::Edit, *failure);
        }
    }
    // The buffer starts as a copy of the cached values, which post compares with the database.
    m_buffer = m_rows[m_current].values;
    setState(State::Edit);
    return true;
}

Table::Failure Table::failureOf(const QSqlError &error) const
{
    switch (dialect().failureKind(error)) {
    case sql::Failure::Busy:
        return {EngineError::TableLocked, tr("Table %1 is locked by another user").arg(m_name)};
    case sql::Failure::Constraint:
        return {EngineError::ConstraintFailed, reason(error)};
    case sql::Failure::NotADatabase:
    case sql::Failure::Other:
        break;
    }
    return {EngineError::Other, reason(error)};
}

std::optional<Table::Failure> Table::lockRow(qint64 rowid)
{
    // Prepared only where the engine has row locks and several users share the database.
    QSqlQuery &query = m_statements.lockRow;
    // An empty query means the lock statement was never prepared: no lock is taken and the call
    // succeeds.
    if (query.lastQuery().isEmpty())
        return std::nullopt;
    query.bindValue(0, sql::quoted(m_name));
    query.bindValue(1, rowid);
    if (!m_database->call([&] { return query.exec() && query.next(); }))
        return failureOf(query.lastError());
    // The first result column tells whether the server granted the lock.
    const bool locked = query.value(0).toBool();
    query.finish();
    if (!locked)
        return Failure{EngineError::RowLocked, tr("The row is being edited by another user")};
    m_lockedRowid = rowid;
    return std::nullopt;
}

void Table::unlockRow()
{
    if (m_lockedRowid < 0)
        return;
    QSqlQuery &query = m_statements.unlockRow;
    query.bindValue(0, sql::quoted(m_name));
    query.bindValue(1, m_lockedRowid);
    // The unlock's result is not checked; the lock record is cleared in any case.
    m_database->execute(query);
    query.finish();
    m_lockedRowid = -1;
}

// Compares every cached value with the stored row, both in stored form. onDelete only picks which
// error codes are reported.
std::optional<Table::Failure> Table::checkUnchanged(const Row &row, bool onDelete)
{
    QSqlQuery &query = m_statements.readRow;
    query.bindValue(0, row.rowid);
    if (!m_database->execute(query))
        return failureOf(query.lastError());
    if (!query.next()) {
        query.finish();
        return Failure{onDelete ? EngineError::DeletedBeforeDelete : EngineError::DeletedByOther,
                       tr("The row has been deleted by another user")};
    }
    bool same = true;
    for (int i = 0; i < row.values.size() && same; ++i)
        same = Dialect::asStored(query.value(i)) == row.values[i];
    // The existing comment holds; finishing also frees the statement for its next use.
    query.finish(); // a pending read would keep an old snapshot of the file
    if (same)
        return std::nullopt;
    return Failure{onDelete ? EngineError::ChangedBeforeDelete : EngineError::ChangedByOther,
                   tr("The row has been changed by another user since it was read")};
}

std::optional<Table::Failure> Table::writeRow(const std::function<std::optional<Failure>()> &write,
                                              bool savepoint)
{
    QSqlError error;
    if (!m_database->beginWrite(&error, savepoint))
        return failureOf(error);
    // Remembered because addRowKey may set m_hasRowKey, and a failed write undoes the rebuild with
    // it.
    const bool hadRowKey = m_hasRowKey;
    auto failure = addRowKey();
    if (!failure)
        failure = write();
    if (failure)
        m_database->endWrite(false, &error);
    else if (!m_database->endWrite(true, &error))
        failure = failureOf(error);
    if (failure)
        m_hasRowKey = hadRowKey; // a rebuild is undone with the write
    return failure;
}

bool Table::post()
{
    if (!isActive())
        return fail(tr("Table %1 is not open").arg(m_name));
    if (m_state == State::Browse)
        return true;
    const Database::Step step(m_database.data());
    if (!ready(step))
        return handleFailure(Operation::Post, {EngineError::Other, m_lastError});
    if (m_beforePost)
        m_beforePost(*this);
    const bool inserting = m_state == State::Insert;
    // Needed for the update's WHERE clause, and replaced by the new key after an insert.
    qint64 rowid = inserting ? -1 : m_rows[m_current].rowid;
    // Rows appended in a batch inside a bulk transaction need no savepoint each: the bulk
    // callers undo everything when one row fails.
    const bool savepoint = !inserting || m_batchDepth == 0;
    const auto failure = writeRow(
        [&]() -> std::optional<Failure> {
            if (!inserting && m_database->isMultiUser()) {
                // Checked again inside the write bracket, right before the update.
                if (auto changed = checkUnchanged(m_rows[m_current], false))
                    return changed;
            }
            QSqlQuery &query = inserting ? m_statements.insert : m_statements.update;
            for (int i = 0; i < m_buffer.size(); ++i)
                query.bindValue(i, m_buffer[i]);
            // rowid is bound after the field values, matching the UPDATE's last placeholder.
            if (!inserting)
                query.bindValue(int(m_buffer.size()), rowid);
            if (!m_database->execute(query))
                return failureOf(query.lastError());
            // A new row's key comes from the dialect; an update touching no row means the row was
            // deleted meanwhile.
            if (inserting)
                rowid = dialect().insertedKey(query);
            else if (query.numRowsAffected() == 0)
                return Failure{EngineError::DeletedByOther,
                               tr("The row has been deleted by another user")};
            return std::nullopt;
        },
        savepoint);
    // On failure the buffer and the state stay, so the user can change the values and post again
    // or cancel.
    if (failure)
        return handleFailure(Operation::Post, *failure);
    // The lock is released only after a successful write, then the cache and the view are updated.
    unlockRow();
    placePosted(rowid, inserting);
    return true;
}

bool Table::queueAppended()
{
    if (m_state != State::Insert)
        return fail(tr("Table %1 is not in insert mode").arg(m_name));
    if (m_beforePost)
        m_beforePost(*this);
    // The buffer is queued and the insert row leaves the view; writeQueued writes all queued rows
    // in one go.
    m_queued << m_buffer;
    cancelChange();
    return true;
}

std::optional<Table::Failure> Table::insertRows(const QList<QVariantList> &rows,
                                                QList<qint64> *rowids)
{
    QSqlError error;
    if (!m_database->call([&] {
            return dialect().insertRows(m_statements.insert, connection(), m_name, m_fields, rows,
                                        rowids, &error);
        }))
        return failureOf(error);
    return std::nullopt;
}

bool Table::writeQueued()
{
    // The queue is emptied before anything is written, whatever the outcome.
    const QList<QVariantList> rows = std::exchange(m_queued, {});
    if (rows.isEmpty())
        return true;
    const Database::Step step(m_database.data());
    if (!ready(step))
        return handleFailure(Operation::Post, {EngineError::Other, m_lastError});
    if (!checkBrowseMode() || !checkWritable())
        return false;
    QList<qint64> rowids;
    // As appends in a batch: no savepoint inside a bulk transaction.
    const auto failure = writeRow([&] { return insertRows(rows, &rowids); }, m_batchDepth == 0);
    if (failure)
        return handleFailure(Operation::Post, *failure);
    // With an index or filter the database decides where the new rows go, so the table reloads at
    // the last inserted row.
    if (!m_indexName.isEmpty() || filterActive())
        return reload(rowids.last()); // the order and the filter are the database's to tell
    // rowids pair with rows by position, and the rows are appended in the order they were queued.
    for (int i = 0; i < rows.size(); ++i)
        m_rows.append(Row{rowids[i], rows[i]});
    m_current = int(m_rows.size()) - 1;
    m_bof = m_eof = false;
    emit reloaded();
    emit dataChanged();
    emit currentChanged(m_current);
    return true;
}

bool Table::isVisible(qint64 rowid)
{
    QString condition;
    // rowid is the first parameter, followed by the filter's values in term order.
    QVariantList params{rowid};
    if (!filterCondition(m_fields, &condition, &params))
        return false;
    QSqlQuery query(connection());
    const bool visible = exec(query,
                              QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ? AND %2")
                                  .arg(sql::quoted(m_name), condition),
                              params) &&
                         query.next();
    query.finish();
    return visible;
}

void Table::placePosted(qint64 rowid, bool inserted)
{
    // The buffer becomes the cached row under its key, whether new or updated.
    Row row{rowid, m_buffer};
    m_buffer.clear();
    setState(State::Browse);
    if (!m_indexName.isEmpty()) {
        reload(rowid); // the row's place in the index order is the file's to tell
        return;
    }
    // Natural order: a new row comes last, an edited one keeps its place; only the filter can
    // hide it. Appends therefore never reload the table.
    const int viewRow = m_current;
    // Without a filter, or when the filter still admits the row, an insert is appended and an edit
    // replaces the cached row in place.
    if (!filterActive() || isVisible(rowid)) {
        if (inserted)
            m_rows.append(row);
        else
            m_rows[viewRow] = row;
        emit rowChanged(viewRow);
        emit dataChanged();
        return;
    }
    // A hidden inserted row was never cached, so only the view is told; a hidden edited row is
    // removed from the cache too.
    removeViewRow(viewRow, !inserted);
    setCursor(inserted ? m_currentBeforeInsert : viewRow, false, false);
}

// The cached row (or, when not cached, the appended row just dropped) leaves the view.
void Table::removeViewRow(int row, bool cached)
{
    emit rowAboutToBeRemoved(row);
    if (cached)
        m_rows.removeAt(row);
    emit rowRemoved(row);
    emit dataChanged();
}

void Table::cancel()
{
    if (!checkNotWaiting())
        return;
    m_queued.clear();
    cancelChange();
}

void Table::cancelChange()
{
    // The insert row was never cached, so only the view loses it and the cursor goes back to its
    // previous row.
    if (m_state == State::Insert) {
        m_buffer.clear();
        setState(State::Browse);
        removeViewRow(m_current, false);
        setCursor(m_currentBeforeInsert, false, false);
    } else if (m_state == State::Edit) {
        unlockRow();
        m_buffer.clear();
        setState(State::Browse);
        emit rowChanged(m_current);
        emit dataChanged();
    }
}

bool Table::remove()
{
    if (!checkNotWaiting())
        return false;
    if (!isActive())
        return fail(tr("Table %1 is not open").arg(m_name));
    // Deleting the row being inserted only drops it.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    // Any edit is cancelled first, so its lock is released and the delete works on the cached
    // values.
    cancel();
    if (!checkWritable())
        return false;
    if (m_rows.isEmpty())
        return fail(tr("Table %1 is empty").arg(m_name));
    const Database::Step step(m_database.data());
    if (!ready(step))
        return handleFailure(Operation::Delete, {EngineError::Other, m_lastError});

    const Row row = m_rows[m_current];
    // lockRow takes no lock when no lock statement was prepared, so single-user databases go
    // straight to the write.
    auto failure = lockRow(row.rowid);
    if (!failure)
        failure = writeRow([&]() -> std::optional<Failure> {
            if (m_database->isMultiUser()) {
                if (auto changed = checkUnchanged(row, true))
                    return changed;
            }
            QSqlQuery &query = m_statements.remove;
            query.bindValue(0, row.rowid);
            if (!m_database->execute(query))
                return failureOf(query.lastError());
            if (query.numRowsAffected() == 0)
                return Failure{EngineError::DeletedBeforeDelete,
                               tr("The row has been deleted by another user")};
            return std::nullopt;
        });
    // The lock is released whether the delete succeeded or not.
    unlockRow();
    if (failure)
        return handleFailure(Operation::Delete, *failure);
    const int removed = m_current;
    removeViewRow(removed, true);
    // The cursor stays at the same index, now the following row, and is clamped at the end:
    // deleting row 4 of 5 leaves it on row 3.
    setCursor(removed, false, false);
    return true;
}

void Table::beginBatch()
{
    // Only the outermost begin blocks signals and remembers whether they were already blocked.
    if (m_batchDepth++ == 0)
        m_signalsBlockedBeforeBatch = blockSignals(true);
}

void Table::endBatch()
{
    // An unmatched end is ignored, and inner ends only count down.
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    blockSignals(m_signalsBlockedBeforeBatch);
    // One round of signals at the end lets the view catch up with everything the batch changed.
    emit stateChanged(m_state);
    emit reloaded();
    emit dataChanged();
    emit currentChanged(m_current);
}

bool Table::refresh()
{
    const Database::Step step(m_database.data());
    if (!ready(step))
        return false;
    return checkBrowseMode() && reload(currentRowid());
}

bool Table::readRows(const std::function<void(const QList<FieldDef> &fields)> &definition,
                     const std::function<bool(QVariantList &stored)> &row)
{
    const Database::Step step(m_database.data());
    if (!ready(step) || !connectedAndNamed())
        return false;
    // An open table's own definition is used; a closed table's definition is read, without opening
    // it or caching rows.
    QList<FieldDef> fields = m_fields;
    QList<IndexDef> indexes = m_indexes;
    if (!isActive() && !readDefinition(m_name, &fields, &indexes))
        return false;
    if (!m_indexName.isEmpty() && !indexIn(indexes, m_indexName))
        return fail(tr("Index not found in %1: %2").arg(m_name, m_indexName));
    QString statement;
    QVariantList params;
    if (!selectStatement(fields, indexes, &statement, &params))
        return false;
    // The fields are reported before any row, so the consumer can set up its columns.
    definition(fields);
    bool stopped = false;
    QSqlError error;
    const bool read = m_database->call([&] {
        return dialect().readRows(
            connection(), statement, params, int(fields.size()),
            [&](qint64, QVariantList &&values) {
                m_database->stillWorking();
                // A false result from the row callback ends the read, and the method then returns
                // false without a message.
                stopped = !row(values);
                return !stopped;
            },
            &error);
    });
    return (read || fail(reason(error))) && !stopped;
}

bool Table::handleFailure(Operation operation, const Failure &failure)
{
    m_lastError = failure.message;
    // Without a handler the failure only fails the call; Abort also drops the pending change,
    // other actions keep it.
    ErrorAction action = ErrorAction::Fail;
    if (m_errorHandler) {
        QScopedValueRollback guard(m_handlingError, true);
        action = m_errorHandler(*this, operation, failure.code, failure.message);
    }
    if (action == ErrorAction::Abort)
        cancel();
    return false;
}

QVariant Table::value(int row, int column) const
{
    if (column < 0 || column >= m_fields.size())
        return {};
    // Values are cached in stored form and converted to the field's type on every read.
    return typedValue(m_fields[column].type, rawValue(row, column));
}

const QVariant &Table::rawValue(int row, int column) const
{
    static const QVariant null;
    if (column < 0 || column >= m_fields.size())
        return null;
    // While editing or inserting, the current row is served from the buffer, which also covers the
    // insert row at recordCount().
    if ((m_state == State::Edit || m_state == State::Insert) && row == m_current)
        return m_buffer[column];
    return row >= 0 && row < m_rows.size() ? m_rows[row].values[column] : null;
}

QString Table::text(int row, int column) const
{
    return column >= 0 && column < m_fields.size()
               ? displayText(m_fields[column].type, value(row, column))
               : QString();
}

bool Table::setCurrentValue(int index, const QVariant &value)
{
    if (index < 0 || index >= m_fields.size())
        return fail(tr("Field not found in %1").arg(m_name));
    if (m_state != State::Edit && m_state != State::Insert)
        return fail(tr("Table %1 is not in edit or insert mode").arg(m_name));
    if (!checkNotWaiting())
        return false;
    // The value is converted to the field's stored form before it enters the buffer; one that does
    // not fit is refused.
    const auto stored = storedValue(m_fields[index], value);
    if (!stored)
        return fail(
            tr("Value %1 does not fit field %2").arg(value.toString(), m_fields[index].name));
    m_buffer[index] = *stored;
    emit rowChanged(m_current);
    emit dataChanged();
    return true;
}

} // namespace kzr::data
