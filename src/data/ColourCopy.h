#pragma once

#include "data/Database.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace kzr::data {

class Table;

// Sets the current row's RGB from its L, a, b (the screen colour of GetXYZ and GetRGBXYZ), so a
// stored swatch never disagrees with its own values. A row missing one of them keeps its RGB.
// Meant as the colour table's before-post hook.
void setRgbFromLab(Table &colours);

struct CopyOutcome
{
    int copied = 0;
    int skipped = 0;      // names already in the target
    bool written = false; // the copy was committed; otherwise nothing of it was written
    QString error;        // why nothing was written
    Database::Fault fault = Database::Fault::None; // of the server, when it was the reason
    bool ok() const { return written; }
};

// Appends new colours to a colour table, all or nothing, in one transaction of its database,
// which is read again inside it, so names saved meanwhile by another user count. Candidate i
// (0 to count - 1) is named nameOf(i); unless the table already holds that name (compared as
// the table stores it), a row is appended and filled by fill(table, i). Models of the table
// reload once at the end instead of following each row.
CopyOutcome appendNewColours(Table &to, int count, const std::function<QVariant(int)> &nameOf,
                             const std::function<bool(Table &, int)> &fill);

// Appends the given rows of one colour table to another, fields matched by name, skipping a row
// whose name (as the target stores it) is already there. All or nothing, in one transaction of
// the target's database, which is read again inside it, so names saved meanwhile by another
// user count. Models of the target reload once at the end instead of following each row.
CopyOutcome copyColours(Table &from, Table &to, const QList<int> &rows);
// Every row of `from`, first to last.
CopyOutcome copyAllColours(Table &from, Table &to);

} // namespace kzr::data
