#pragma once

#include "data/Database.h"
#include "data/FieldDef.h"
#include "data/Sql.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <optional>

namespace kzr::data {

class Table;

// Codes with which the engine refuses an edit, post or delete (passed to the error handler).
namespace EngineError {
constexpr int Other = 0;                // any other database failure; the message says what
constexpr int ChangedByOther = -4;      // edit or post: row changed by another user since read
constexpr int ChangedBeforeDelete = -5; // delete: the same
constexpr int DeletedByOther = -6;      // edit or post: row deleted by another user
constexpr int DeletedBeforeDelete = -7; // delete: the same
constexpr int ConstraintFailed = -8;    // post: a required field is empty or a unique key repeats
constexpr int RowLocked = -12; // another user is editing the row (a server's lock; a file has none)
constexpr int TableLocked = -13; // another user holds the table's write lock
} // namespace EngineError

// One term of a filter: field, operator, value. Terms are joined by AND; the value is compared
// in the field's own type (a date-time field takes a QDateTime or QDate). Ne is true for an
// empty field.
struct FilterTerm
{
    enum Op { Eq, Ne, Lt, Le, Gt, Ge };
    QString field;
    Op op = Eq;
    QVariant value;
};

// A field of the table's current row (the row being edited or appended, if any).
class Field
{
public:
    bool isValid() const;
    QString name() const;
    FieldType type() const;

    bool isNull() const { return value().isNull(); }
    // Typed: QString, qlonglong, double, bool or QDateTime; a null QVariant when empty.
    QVariant value() const;
    // Plain text: doubles with up to 15 significant digits and the user's decimal separator,
    // date-times in the user's short date and HH:mm:ss; empty when null.
    QString asString() const;
    double asDouble() const { return value().toDouble(); }
    qint64 asInteger() const { return value().toLongLong(); }
    QDateTime asDateTime() const { return value().toDateTime(); }
    bool asBool() const { return value().toBool(); }

    // Only while the table is in Edit or Insert state. The value is converted to the field's
    // type as kzr::data::storedValue() does (text cut to the field's size; an empty text or a
    // null QVariant empties the field); a value that does not fit is refused.
    bool setValue(const QVariant &value);
    bool setString(const QString &value) { return setValue(value); }
    bool setDouble(double value) { return setValue(value); }
    bool setInteger(qint64 value) { return setValue(value); }
    bool setDateTime(const QDateTime &value) { return setValue(value); }
    bool setBool(bool value) { return setValue(value); }
    bool clear() { return setValue(QVariant()); }

private:
    friend class Table;
    Field(Table *table, int index) : m_table(table), m_index(index) {}
    Table *m_table;
    int m_index;
};

// One table of a Database with a cursor. The rows of the open table, in its order and through
// its filter, are kept in memory: moving the cursor and painting a grid never query the file.
class Table : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)
    enum class Operation { Edit, Post, Delete };
    // Abort cancels the failed operation (state back to Browse); Fail leaves the state as it
    // was, and the operation returns false with lastError() set.
    enum class ErrorAction { Fail, Abort };
    using ErrorHandler = std::function<ErrorAction(Table &table, Operation operation, int code,
                                                   const QString &message)>;

    explicit Table(Database *database, QObject *parent = nullptr);

    Database *database() const;
    // Closes the table when it is open.
    void setTableName(const QString &name);
    QString tableName() const { return m_name; }
    bool exists() const;

    bool create(const QList<FieldDef> &fields, const QList<IndexDef> &indexes = {});
    bool emptyTable();
    // Copies definition, indexes and rows under a new name (which must not exist yet).
    bool copyTo(const QString &newName);
    // The same without the rows: an empty table of the same definition.
    bool copyDefinitionTo(const QString &newName);
    // Copies definition, indexes and rows with their keys into a table of the same name in
    // another database (a file or a server), which must not hold it yet. Inside the target's
    // transaction, when one is open.
    bool copyInto(Database &target);
    // The fields of the named table as the file defines them, without opening it.
    bool readFields(QList<FieldDef> *fields);

    // Orders the rows by the named index; an empty name gives the natural (insertion) order.
    bool setIndexName(const QString &name);
    QString indexName() const { return m_indexName; }

    // A filter naming an unknown field is refused (set on a closed table: open() fails).
    bool setFilter(const QList<FilterTerm> &terms);
    QList<FilterTerm> filter() const { return m_filter; }
    bool setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

    bool open();
    // Drops an unposted change.
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    const QList<FieldDef> &fieldDefs() const { return m_fields; }
    const QList<IndexDef> &indexDefs() const { return m_indexes; }
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const; // without regard to case; -1 when unknown
    Field field(const QString &name);
    Field field(int index) { return Field(this, index < m_fields.size() ? index : -1); }

    // Cursor. A move first posts an unposted change and stays put when that post fails.
    // last() and a next() past the last row set eof(); first() and a prior() before the first
    // row set bof(); both hold on an empty table.
    bool first();
    bool next();
    bool prior();
    bool last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recordCount() const { return int(m_rows.size()); }
    // 0-based current row, -1 when empty; recordCount() while an appended row is unposted.
    int recNo() const { return m_current; }
    bool setRecNo(int row);
    // The first row whose field equals the value exactly (text: case-sensitive, whole value),
    // the value taken as the field would store it (text cut to the field's size).
    // Not found: false, and the cursor stays.
    bool locate(const QString &field, const QVariant &value);
    // The same comparison among the posted rows without moving the cursor: the row, or -1.
    int find(const QString &field, const QVariant &value) const;

    bool append();
    bool edit(); // on an empty table: append()
    bool post();
    // Also drops the queued appended rows (see queueAppended()).
    void cancel();
    bool remove(); // of an appended, unposted row: cancel()
    // Bulk appends: queueAppended() takes the appended row as post() would store it (the
    // before-post hook run) and leaves it unwritten, back in Browse state; writeQueued() writes
    // the queued rows at the end of the table, all or none, in one statement on a server (one
    // round trip each would dominate), and puts the cursor on the last of them. A
    // failure goes to the error handler as a post's would. Closing the table drops the queue.
    bool queueAppended();
    bool writeQueued();
    // Reloads the rows from the file and keeps the current row when it is still there.
    bool refresh();

    // Reads the rows open() would load (through the filter, in the index's order) one at a time
    // in one forward-only query without keeping them, for exports of logs too long to hold:
    // `definition` gets the fields first, then `row` the stored values of each row (its own to
    // change) until it returns false. A closed table stays closed. False when the read failed
    // (lastError() says why) or `row` stopped it.
    bool readRows(const std::function<void(const QList<FieldDef> &fields)> &definition,
                  const std::function<bool(QVariantList &stored)> &row);

    // What a grid shows: the rows plus the unposted appended row at the end, and the current
    // row with its unposted changes. Values are typed as in Field::value().
    int viewRowCount() const { return recordCount() + (m_state == State::Insert ? 1 : 0); }
    QVariant value(int row, int column) const;
    // As stored, unconverted: QString (also of a date-time), qlonglong or double; null when empty.
    // A reference: a log's charts read every value of every row.
    const QVariant &rawValue(int row, int column) const;
    QString text(int row, int column) const;

    // Runs at the start of every post of an edited or appended row, so fields that follow other
    // fields are set however the post comes about (Post itself or a cursor move).
    using BeforePost = std::function<void(Table &table)>;
    void setBeforePost(BeforePost hook) { m_beforePost = std::move(hook); }

    // Between beginBatch() and endBatch() the table sends no signals, so models and views do not
    // follow thousands of appends one by one; the outermost endBatch() makes them reload once.
    void beginBatch();
    void endBatch();

    // Called when an edit, post or delete fails; without a handler the action is Fail. Inside
    // the handler refresh() and cursor moves drop the failed change instead of posting it.
    void setErrorHandler(ErrorHandler handler) { m_errorHandler = std::move(handler); }
    QString lastError() const { return m_lastError; }

signals:
    // Row signals are in view rows (see viewRowCount()) and sent after the change, except
    // rowAboutToBeRemoved. Rows are only ever inserted at the end.
    void reloaded();
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void dataChanged(); // after each of the four above
    void currentChanged(int row);
    void stateChanged(Table::State state);

private:
    friend class Field;
    struct Row
    {
        qint64 rowid;
        QVariantList values; // as stored: QString, qlonglong, double; null = QVariant()
    };
    struct Failure
    {
        int code;
        QString message;
    };
    // Prepared once per open, reused for every row.
    struct Statements
    {
        QSqlQuery readRow, insert, update, remove;
        QSqlQuery lockRow, unlockRow; // only on a server, for several users
    };

    QSqlDatabase connection() const;
    const Dialect &dialect() const;
    bool fail(const QString &message);
    // The engine's words for a failed statement (never empty).
    QString reason(const QSqlError &error) const;
    // At the start of a step: the connection is there (a lost one opened again) and the open
    // table's statements are prepared on it.
    bool ready(const Database::Step &step);
    bool connectedAndNamed(const QString &name);
    // The same for this table, whose name then takes the case the database stores it in.
    bool connectedAndNamed();
    // Takes each row of a query as it is fetched (a forward-only query on a server fetches them
    // one by one, which may wait): it runs where the statement runs (see Database::call), so it
    // touches only what it owns; false stops reading.
    using RowReader = std::function<bool(const QSqlQuery &row)>;
    // A statement, prepared with its parameters when it has any, and its rows read by `eachRow`.
    bool exec(QSqlQuery &query, const QString &statement, const QVariantList &params = {},
              const RowReader &eachRow = {});
    bool readDefinition(const QString &name, QList<FieldDef> *fields, QList<IndexDef> *indexes,
                        bool *hasRowKey = nullptr);
    bool tableStatements(const QString &name, const QList<FieldDef> &fields,
                         const QList<IndexDef> &indexes, QStringList *statements);
    bool createTable(const QString &name, const QList<FieldDef> &fields,
                     const QList<IndexDef> &indexes);
    bool copyTable(const QString &newName, bool withRows);
    // After rows were written with their keys: new rows get keys after them.
    bool continueRowKeys(const QString &name);
    const IndexDef *findIndex(const QString &name) const;
    bool filterActive() const;
    bool filterCondition(const QList<FieldDef> &fields, QString *condition, QVariantList *params);
    // The query of the rows the table shows, of the given definition.
    bool selectStatement(const QList<FieldDef> &fields, const QList<IndexDef> &indexes,
                         QString *statement, QVariantList *params);
    bool prepareStatements();
    bool load();
    bool reload(qint64 keepRowid);
    qint64 currentRowid() const;
    bool checkBrowseMode();
    // While a statement of the database waits, the rows, the cursor and the row being edited
    // belong to the step that waits: changes are refused (false, with the reason).
    bool checkNotWaiting();
    // Refuses every change to a table of a read-only database.
    bool checkWritable();
    void setCursor(int row, bool bof, bool eof);
    void setState(State state);
    Failure failureOf(const QSqlError &error) const;
    std::optional<Failure> checkUnchanged(const Row &row, bool onDelete);
    // Tables made by earlier builds have no row key, and SQLite gives a new row the number of a
    // deleted last row; such a table is rebuilt with its key before it is first written.
    std::optional<Failure> addRowKey();
    // One write transaction (a savepoint inside a bulk transaction), after addRowKey().
    std::optional<Failure> writeRow(const std::function<std::optional<Failure>()> &write,
                                    bool savepoint = true);
    // Inserts rows as stored; their new keys in the rows' order.
    std::optional<Failure> insertRows(const QList<QVariantList> &rows, QList<qint64> *rowids);
    bool isVisible(qint64 rowid);
    void placePosted(qint64 rowid, bool inserted);
    void removeViewRow(int row, bool cached);
    // Drops the unposted change only.
    void cancelChange();
    bool handleFailure(Operation operation, const Failure &failure);
    // The server's lock of a row against other users' edits and deletes (nothing on a file).
    std::optional<Failure> lockRow(qint64 rowid);
    void unlockRow();
    bool setCurrentValue(int index, const QVariant &value);

    QPointer<Database> m_database;
    QString m_name;
    QString m_indexName;
    QList<FilterTerm> m_filter;
    bool m_filtered = false;
    State m_state = State::Inactive;
    QList<FieldDef> m_fields;
    QList<IndexDef> m_indexes;
    bool m_hasRowKey = false; // the table has its own never-reused key (else: not yet known)
    QList<Row> m_rows;
    Statements m_statements;
    bool m_prepared = false; // m_statements are prepared on the current connection
    qint64 m_lockedRowid = -1;
    QVariantList m_buffer;        // the row being edited or appended, as it will be stored
    QList<QVariantList> m_queued; // appended rows not yet written
    int m_current = -1;
    int m_currentBeforeInsert = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_handlingError = false;
    ErrorHandler m_errorHandler;
    BeforePost m_beforePost;
    int m_batchDepth = 0;
    bool m_signalsBlockedBeforeBatch = false;
    QString m_lastError;
};

} // namespace kzr::data
