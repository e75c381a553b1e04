#pragma once

#include <QString>

namespace kzr::data {

class Database;

// Copies every table of one database (definition, indexes, rows with their keys) into another,
// so that a library moves from a file to a server database or back in one step. The target must
// hold no table: nothing is ever overwritten. All or nothing.
bool copyDatabase(Database &from, Database &to, QString *error);

// The same between two configured locations (a file name or a server's location text). A target
// file that does not exist is made; when the copy fails it is removed again.
bool copyDatabase(const QString &fromLocation, const QString &toLocation, QString *error);

} // namespace kzr::data
