#include "data/Dialect.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <algorithm>
#include <array>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace kzr::data {

namespace {

// The server has no type names of its own for truth values and date-times as the engine stores
// them (0/1 and sortable text), so they are domains, whose names the definition reads back.
const QString ServerBoolean = QStringLiteral("kzr_boolean");
const QString ServerDateTime = QStringLiteral("kzr_datetime");

QString textType(const FieldDef &field)
{
    return field.size > 0 ? QStringLiteral("VARCHAR(%1)").arg(field.size) : QStringLiteral("TEXT");
}

// A stored value bound as Qt's driver binds it.
int bind(sqlite3_stmt *query, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(query, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(query, index, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(query, index, value.toDouble());
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(query, index, text.constData(), int(text.size()),
                                 SQLITE_TRANSIENT);
    }
    }
}

// A column's texts repeat from row to row (references, notes): each of the last few distinct
// ones is converted once and then shared.
class RecentTexts
{
public:
    QString text(const char *utf8, int size)
    {
        for (Entry &e : m_entries)
            if (e.filled && e.bytes.size() == std::size_t(size) &&
                std::memcmp(e.bytes.data(), utf8, size) == 0)
                return e.text;
        Entry &e = m_entries[m_next];
        m_next = (m_next + 1) % m_entries.size();
        e.bytes.assign(utf8, size); // the entry's room is reused
        e.text = QString::fromUtf8(utf8, size);
        e.filled = true;
        return e.text;
    }

private:
    struct Entry
    {
        std::string bytes;
        QString text;
        bool filled = false;
    };
    std::array<Entry, 4> m_entries;
    std::size_t m_next = 0;
};

// A column of the current row in the type SQLite stored it with, as Qt's driver gives it.
QVariant columnValue(sqlite3_stmt *query, int column, RecentTexts &texts)
{
    switch (sqlite3_column_type(query, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(query, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(query, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(query, column)),
                          sqlite3_column_bytes(query, column));
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(query, column));
        return texts.text(text, sqlite3_column_bytes(query, column));
    }
    }
}

// SQLite's primary result codes.
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteConstraint = 19;
constexpr int SqliteNotADatabase = 26;

class SqliteDialect final : public Dialect
{
public:
    sql::Failure failureKind(const QSqlError &error) const override
    {
        // The driver may report extended codes; the primary code is the low byte.
        switch (error.nativeErrorCode().toInt() & 0xff) {
        case SqliteBusy:
        case SqliteLocked:
            return sql::Failure::Busy;
        case SqliteConstraint:
            return sql::Failure::Constraint;
        case SqliteNotADatabase:
            return sql::Failure::NotADatabase;
        default:
            return sql::Failure::Other;
        }
    }

    QString rowKeyDeclaration() const override
    {
        return QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    }

    QString declaredType(const FieldDef &field) const override
    {
        switch (field.type) {
        case FieldType::Text:
            return textType(field);
        case FieldType::Integer:
            return QStringLiteral("INTEGER");
        case FieldType::LargeInt:
            return QStringLiteral("BIGINT");
        case FieldType::Double:
            return QStringLiteral("DOUBLE");
        case FieldType::Boolean:
            return QStringLiteral("BOOLEAN");
        case FieldType::DateTime:
            return QStringLiteral("DATETIME");
        }
        return {};
    }

    // The table name is a bound parameter of the pragma functions, never part of the text.
    QString columnsStatement() const override
    {
        return QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) "
                              "ORDER BY cid");
    }

    QString indexesStatement() const override
    {
        return QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?) "
                              "WHERE origin = 'c' ORDER BY name");
    }

    QString indexFieldsStatement() const override
    {
        return QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno");
    }

    QString tableParameter(const QString &stored) const override { return stored; }

    QString tableNamesStatement() const override
    {
        return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                              "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                              "ORDER BY name COLLATE NOCASE");
    }

    QString tableExistsStatement() const override
    {
        return QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' "
                              "AND name = ? COLLATE NOCASE");
    }

    QString sameOperator(bool negated) const override
    {
        return negated ? QStringLiteral(" IS NOT ") : QStringLiteral(" IS ");
    }

    qint64 insertedKey(QSqlQuery &insert) const override
    {
        return insert.lastInsertId().toLongLong();
    }

    // AUTOINCREMENT follows keys inserted as they are.
    std::optional<Statement> continueRowKeys(const QString &) const override
    {
        return std::nullopt;
    }

    // A file has no row locks.
    std::optional<std::pair<QString, QString>> rowLockStatements() const override
    {
        return std::nullopt;
    }

    // Qt's driver reads each value through a cache of its own and converts every text to UTF-16
    // inside SQLite: a log of many rows loads in a fraction of that time from the handle.
    bool readRows(const QSqlDatabase &connection, const QString &statement,
                  const QVariantList &params, int columns, const RowReader &row,
                  QSqlError *error) const override
    {
        const QVariant handle = connection.driver()->handle();
        sqlite3 *db = qstrcmp(handle.typeName(), "sqlite3*") == 0
                          ? *static_cast<sqlite3 *const *>(handle.constData())
                          : nullptr;
        if (!db)
            return Dialect::readRows(connection, statement, params, columns, row, error);
        sqlite3_stmt *query = nullptr;
        const auto failed = [&] {
            *error =
                QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)),
                          QSqlError::StatementError, QString::number(sqlite3_extended_errcode(db)));
            sqlite3_finalize(query);
            return false;
        };
        const QByteArray text = statement.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &query, nullptr) !=
            SQLITE_OK)
            return failed();
        for (int i = 0; i < params.size(); ++i)
            if (bind(query, i + 1, params[i]) != SQLITE_OK)
                return failed();
        std::vector<RecentTexts> texts(columns + 1);
        int step;
        while ((step = sqlite3_step(query)) == SQLITE_ROW) {
            QVariantList values;
            values.reserve(columns);
            for (int c = 1; c <= columns; ++c)
                values.append(columnValue(query, c, texts[c]));
            if (!row(sqlite3_column_int64(query, 0), std::move(values))) {
                step = SQLITE_DONE;
                break;
            }
        }
        if (step != SQLITE_DONE)
            return failed();
        sqlite3_finalize(query);
        return true;
    }

    // A file has no round trips to save: the prepared single-row insert is as fast.
    bool insertRows(QSqlQuery &insert, const QSqlDatabase &, const QString &,
                    const QList<FieldDef> &, const QList<QVariantList> &rows, QList<qint64> *keys,
                    QSqlError *error) const override
    {
        for (const QVariantList &row : rows) {
            for (int i = 0; i < row.size(); ++i)
                insert.bindValue(i, row[i]);
            if (!insert.exec()) {
                *error = insert.lastError();
                return false;
            }
            *keys << insert.lastInsertId().toLongLong();
        }
        return true;
    }
};

class PostgresDialect final : public Dialect
{
public:
    // PostgreSQL cuts a longer identifier without an error, so two long names could become one.
    int maxNameBytes() const override { return 63; }

    sql::Failure failureKind(const QSqlError &error) const override
    {
        // SQLSTATE: class 23 integrity constraints; a lock time-out (55P03), deadlock and
        // serialization failures mean another user holds what the statement needs.
        const QString code = error.nativeErrorCode();
        if (code.startsWith(QLatin1String("23")))
            return sql::Failure::Constraint;
        if (code == QLatin1String("55P03") || code == QLatin1String("40P01") ||
            code == QLatin1String("40001"))
            return sql::Failure::Busy;
        return sql::Failure::Other;
    }

    QString rowKeyDeclaration() const override
    {
        return QStringLiteral(" BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    }

    QString declaredType(const FieldDef &field) const override
    {
        switch (field.type) {
        case FieldType::Text:
            // Text sorts by code point as it does in a file.
            return textType(field) + QStringLiteral(" COLLATE \"C\"");
        case FieldType::Integer:
            return QStringLiteral("INTEGER");
        case FieldType::LargeInt:
            return QStringLiteral("BIGINT");
        case FieldType::Double:
            return QStringLiteral("DOUBLE PRECISION");
        case FieldType::Boolean:
            return ServerBoolean;
        case FieldType::DateTime:
            return ServerDateTime;
        }
        return {};
    }

    QStringList typeDefinitions() const override
    {
        return {
            QStringLiteral("DO $$ BEGIN "
                           "IF to_regtype('%1') IS NULL THEN CREATE DOMAIN %1 AS SMALLINT; END IF; "
                           "IF to_regtype('%2') IS NULL THEN "
                           "CREATE DOMAIN %2 AS TEXT COLLATE \"C\"; END IF; END $$")
                .arg(ServerBoolean, ServerDateTime)};
    }

    QString columnsStatement() const override
    {
        return QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
                              "a.attnotnull, coalesce(a.attnum = ANY (p.indkey::int2[]), false) "
                              "FROM pg_attribute a LEFT JOIN pg_index p "
                              "ON p.indrelid = a.attrelid AND p.indisprimary "
                              "WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 "
                              "AND NOT a.attisdropped ORDER BY a.attnum");
    }

    QString indexesStatement() const override
    {
        return QStringLiteral("SELECT c.relname, i.indisunique FROM pg_index i "
                              "JOIN pg_class c ON c.oid = i.indexrelid "
                              "WHERE i.indrelid = to_regclass(?) AND NOT i.indisprimary "
                              "ORDER BY c.relname");
    }

    QString indexFieldsStatement() const override
    {
        return QStringLiteral("SELECT a.attname FROM pg_index i "
                              "CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY "
                              "AS k(attnum, position) JOIN pg_attribute a "
                              "ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
                              "WHERE i.indexrelid = to_regclass(?) ORDER BY k.position");
    }

    // The server takes the bound name as a quoted identifier.
    QString tableParameter(const QString &stored) const override { return sql::quoted(stored); }

    QString tableNamesStatement() const override
    {
        return QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = "
                              "current_schema() ORDER BY lower(tablename)");
    }

    QString tableExistsStatement() const override
    {
        return QStringLiteral("SELECT 1 FROM pg_tables WHERE schemaname = "
                              "current_schema() AND lower(tablename) = lower(?)");
    }

    QString sameOperator(bool negated) const override
    {
        return negated ? QStringLiteral(" IS DISTINCT FROM ")
                       : QStringLiteral(" IS NOT DISTINCT FROM ");
    }

    // The server would sort empty fields last.
    QString emptyFirst() const override { return QStringLiteral(" NULLS FIRST"); }

    QString insertSuffix() const override { return QStringLiteral(" RETURNING rowid"); }

    qint64 insertedKey(QSqlQuery &insert) const override
    {
        const qint64 key = insert.next() ? insert.value(0).toLongLong() : -1;
        insert.finish();
        return key;
    }

    // The sequence does not follow keys inserted as they are.
    std::optional<Statement> continueRowKeys(const QString &table) const override
    {
        return Statement{QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'rowid'), "
                                        "coalesce((SELECT max(rowid) FROM %1), 0) + 1, false)")
                             .arg(sql::quoted(table)),
                         {sql::quoted(table)}};
    }

    // The lock of a row being edited is keyed by the table's identity and the row key.
    std::optional<std::pair<QString, QString>> rowLockStatements() const override
    {
        const QString rowLock =
            QStringLiteral("SELECT %1(to_regclass(?)::oid::integer, (? % 2147483648)::integer)");
        return std::pair{rowLock.arg(QStringLiteral("pg_try_advisory_lock")),
                         rowLock.arg(QStringLiteral("pg_advisory_unlock"))};
    }

    // One round trip for all rows: one array of each column's values. The server converts an
    // array in one go, while every value of a multi-row VALUES list is a constant it parses and
    // plans on its own. Text goes as text[], so a text too long for its VARCHAR is refused on
    // assignment, never cut.
    bool insertRows(QSqlQuery &, const QSqlDatabase &connection, const QString &table,
                    const QList<FieldDef> &fields, const QList<QVariantList> &rows,
                    QList<qint64> *keys, QSqlError *error) const override
    {
        QStringList arrays, names;
        for (const FieldDef &field : fields) {
            arrays << QStringLiteral("CAST(? AS %1[])").arg(elementType(field.type));
            names << field.name;
        }
        QSqlQuery query(connection);
        if (!query.prepare(
                QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3) RETURNING rowid")
                    .arg(sql::quoted(table), sql::quotedList(names),
                         arrays.join(QStringLiteral(", "))))) {
            *error = query.lastError();
            return false;
        }
        for (int i = 0; i < fields.size(); ++i)
            query.bindValue(i, array(rows, i));
        if (!query.exec()) {
            *error = query.lastError();
            return false;
        }
        // Keys are drawn in the rows' order; RETURNING need not keep it.
        QList<qint64> drawn;
        while (query.next())
            drawn << query.value(0).toLongLong();
        std::sort(drawn.begin(), drawn.end());
        *keys << drawn;
        return true;
    }

private:
    // The type of a field's values in a bound array; the column's own type takes them on
    // assignment.
    static QString elementType(FieldType type)
    {
        switch (type) {
        case FieldType::Text:
        case FieldType::DateTime:
            return QStringLiteral("TEXT");
        case FieldType::Integer:
            return QStringLiteral("INTEGER");
        case FieldType::LargeInt:
            return QStringLiteral("BIGINT");
        case FieldType::Double:
            return QStringLiteral("DOUBLE PRECISION");
        case FieldType::Boolean:
            return QStringLiteral("SMALLINT");
        }
        return {};
    }

    // The array literal of one column of stored rows: every value double-quoted with its quotes
    // and backslashes escaped, so the server reads each back as the very text it was; NULL for
    // an empty field. Doubles in their shortest exact form.
    static QString array(const QList<QVariantList> &rows, int column)
    {
        QString array(QLatin1Char('{'));
        for (int r = 0; r < rows.size(); ++r) {
            if (r > 0)
                array += QLatin1Char(',');
            const QVariant &value = rows[r][column];
            if (value.isNull()) {
                array += QLatin1String("NULL");
                continue;
            }
            const QString text =
                value.typeId() == QMetaType::Double
                    ? QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest)
                    : value.toString();
            array += QLatin1Char('"');
            for (const QChar c : text) {
                if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                    array += QLatin1Char('\\');
                array += c;
            }
            array += QLatin1Char('"');
        }
        return array + QLatin1Char('}');
    }
};

} // namespace

const Dialect &Dialect::of(sql::Engine engine)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    if (engine == sql::Engine::PostgreSQL)
        return postgres;
    return sqlite;
}

bool Dialect::isValidName(const QString &name) const
{
    // SQLite cuts a statement at a NUL character; such a name could never be quoted safely.
    return !name.isEmpty() && !name.contains(QChar(0)) &&
           (maxNameBytes() == 0 || name.toUtf8().size() <= maxNameBytes());
}

FieldDef Dialect::fieldOfDeclaration(const QString &name, const QString &declared, bool required)
{
    // The file's declarations and the server's type names.
    static const QRegularExpression varchar(
        QStringLiteral("^(VARCHAR|character varying)\\((\\d+)\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QList<std::pair<QString, FieldType>> types = {
        {QStringLiteral("INTEGER"), FieldType::Integer},
        {QStringLiteral("BIGINT"), FieldType::LargeInt},
        {QStringLiteral("DOUBLE"), FieldType::Double},
        {QStringLiteral("double precision"), FieldType::Double},
        {QStringLiteral("BOOLEAN"), FieldType::Boolean},
        {ServerBoolean, FieldType::Boolean},
        {QStringLiteral("DATETIME"), FieldType::DateTime},
        {ServerDateTime, FieldType::DateTime}};
    FieldDef field{name, FieldType::Text, 0, required};
    const QString type = declared.trimmed();
    if (const auto match = varchar.match(type); match.hasMatch())
        field.size = match.captured(2).toInt();
    for (const auto &[typeName, fieldType] : types)
        if (type.compare(typeName, Qt::CaseInsensitive) == 0)
            field.type = fieldType;
    return field;
}

QVariant Dialect::asStored(QVariant value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Int)
        return value.toLongLong();
    return value; // moved: a loaded table passes every value of every row through here
}

QVariantList Dialect::storedValues(const QSqlQuery &query, int columns)
{
    QVariantList values;
    values.reserve(columns);
    for (int c = 1; c <= columns; ++c)
        values.append(asStored(query.value(c)));
    return values;
}

bool Dialect::readRows(const QSqlDatabase &connection, const QString &statement,
                       const QVariantList &params, int columns, const RowReader &row,
                       QSqlError *error) const
{
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    bool ran = params.isEmpty() ? query.exec(statement) : query.prepare(statement);
    if (ran && !params.isEmpty()) {
        for (int i = 0; i < params.size(); ++i)
            query.bindValue(i, params[i]);
        ran = query.exec();
    }
    if (ran) {
        while (query.next())
            if (!row(query.value(0).toLongLong(), storedValues(query, columns)))
                break;
        ran = !query.lastError().isValid();
    }
    if (!ran)
        *error = query.lastError();
    return ran;
}

} // namespace kzr::data
