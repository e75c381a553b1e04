#include "data/ColourCopy.h"

#include "core/mymath.h"
#include "data/Database.h"
#include "data/FieldValue.h"
#include "data/Table.h"

#include <QSet>
#include <numeric>

namespace kzr::data {

namespace {

const QString NameField = QStringLiteral("Name");

} // namespace

void setRgbFromLab(Table &colours)
{
    const Field L = colours.field(QStringLiteral("L"));
    const Field a = colours.field(QStringLiteral("a"));
    const Field b = colours.field(QStringLiteral("b"));
    if (L.isNull() || a.isNull() || b.isNull())
        return;
    colours.field(QStringLiteral("RGB"))
        .setInteger(core::screenColourOfLab(L.asDouble(), a.asDouble(), b.asDouble()));
}

CopyOutcome appendNewColours(Table &to, int count, const std::function<QVariant(int)> &nameOf,
                             const std::function<bool(Table &, int)> &fill)
{
    CopyOutcome outcome;
    const int toName = to.fieldIndex(NameField);
    if (toName < 0) {
        outcome.error = QObject::tr("A colour table without a Name field");
        return outcome;
    }
    Database *database = to.database();
    // An edit the user left unposted is posted on its own, before the copy.
    if (!to.post()) {
        outcome.error = to.lastError();
        return outcome;
    }
    if (!database->transaction()) {
        outcome.error = database->lastError();
        outcome.fault = database->fault();
        return outcome;
    }
    to.beginBatch();
    // Read inside the write lock: no other user can add a name until the commit.
    bool ok = to.refresh();
    QSet<QString> names;
    for (int row = 0; ok && row < to.recordCount(); ++row)
        names.insert(to.text(row, toName));
    const FieldDef &nameDef = to.fieldDefs()[toName];
    for (int i = 0; ok && i < count; ++i) {
        // Compared as it will be stored: cut to the target's field size.
        const auto stored = storedValue(nameDef, nameOf(i));
        const QString name = stored ? stored->toString() : QString();
        if (names.contains(name)) {
            ++outcome.skipped;
            continue;
        }
        ok = to.append() && fill(to, i) && to.queueAppended();
        if (ok) {
            names.insert(name);
            ++outcome.copied;
        }
    }
    ok = ok && to.writeQueued();
    if (!ok) {
        outcome.error = to.lastError();
        to.cancel();
    }
    if (ok && !database->commit()) {
        ok = false;
        outcome.error = database->lastError();
    }
    if (!ok) {
        // Taken before the undoing steps below, which may open a lost connection again.
        outcome.fault = database->fault();
        database->rollback();
        outcome.copied = 0;
        outcome.skipped = 0;
        to.refresh(); // drops the rows that were undone
    }
    outcome.written = ok;
    to.endBatch();
    return outcome;
}

CopyOutcome copyColours(Table &from, Table &to, const QList<int> &rows)
{
    const int fromName = from.fieldIndex(NameField);
    if (fromName < 0)
        return {.error = QObject::tr("A colour table without a Name field")};
    // Target field index -> source field index, by name.
    QList<std::pair<int, int>> fields;
    for (int target = 0; target < to.fieldDefs().size(); ++target)
        if (const int source = from.fieldIndex(to.fieldDefs()[target].name); source >= 0)
            fields.append({target, source});
    return appendNewColours(
        to, int(rows.size()), [&](int i) { return from.value(rows[i], fromName); },
        [&](Table &table, int i) {
            for (const auto &[target, source] : std::as_const(fields))
                if (!table.field(target).setValue(from.value(rows[i], source)))
                    return false;
            return true;
        });
}

CopyOutcome copyAllColours(Table &from, Table &to)
{
    QList<int> rows(from.recordCount());
    std::iota(rows.begin(), rows.end(), 0);
    return copyColours(from, to, rows);
}

} // namespace kzr::data
