#pragma once

#include "core/DatabaseLocation.h"
#include "data/Database.h"

#include <QString>
#include <optional>

class QWidget;

namespace kzr::ui {

// The database a configuration key names at start: a server database as it stands, otherwise
// the file that resolveDatabaseFile finds.
core::DatabaseLocation configuredDatabase(const QString &configured, const QString &fallback,
                                          const QString &folder);
// What a status bar shows for a location: "host/database", or the file's name.
QString shownDatabaseName(const QString &location);
// The configured file, or the default file name when the configured database is on a server:
// what a file dialog proposes.
QString configuredFile(const QString &configured, const QString &defaultName);
// A location as the configuration keeps it: a server's text as it stands, a file's absolute path.
QString storedLocation(const QString &location);

// Asks for a server database, proposing the configured one when that is on a server. Nothing
// when cancelled, or when the text names no server database (the user was told so).
std::optional<QString> askServerDatabase(QWidget *parent, const QString &caption,
                                         const QString &configured);

// Makes the tables of a new database (createColorTables or createMeasurementTables) in the
// empty server database; empty on success, else why not.
QString createServerTables(const QString &location,
                           bool (*createTables)(data::Database &, QString *));

// Why the database could not be opened, as the user reads it: a server that asks for a password
// is told where the password belongs (it is never typed into the program), and a location that
// holds one is refused without being shown.
QString openFailure(const data::Database &database);

// Why a step on the database failed, as the user reads it: after a lost connection or a server
// that did not answer (the fault), a sentence of our own first, then the engine's words.
QString databaseFailure(const data::Database &database, data::Database::Fault fault,
                        const QString &reason);
// The same after a Refresh that could not read the rows again (the rows shown stay).
QString refreshFailure(const data::Database &database, const QString &reason);

} // namespace kzr::ui
