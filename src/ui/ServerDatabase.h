#pragma once

#include "core/DatabaseLocation.h"
#include "data/Database.h"

#include <QString>
#include <optional>

class QWidget;

namespace kzr::data {
enum class DatabaseKind;
} // namespace kzr::data

namespace kzr::ui {

// The database a configuration key names at start: a server database as it stands, otherwise
// the file that resolveDatabaseFile finds.
core::DatabaseLocation configuredDatabase(const QString &configured, const QString &fallback,
                                          const QString &folder);
// What a status bar shows for a location: "host/database", or the file's name.
QString shownDatabaseName(const QString &location);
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

// Why a file or server database cannot serve as a database of this kind, as the user reads it
// (a table or field it lacks, or the engine's reason it cannot be opened); empty when it can.
// Checked over a read-only connection of its own, so the database in use stays open meanwhile
// and the one checked is never changed.
QString databaseRefusal(const QString &location, data::DatabaseKind kind);
// The same check on a database already connected: a table or field it lacks; empty when none.
QString schemaRefusal(data::Database &database, data::DatabaseKind kind);

// Entries of the language section DBOPEN: the program's own sentences that go before an
// engine's message.
namespace DbOpen {
constexpr int NoColourDatabase = 1;      // "%1 cannot be used as the colour database."
constexpr int NoMeasurementDatabase = 2; // "%1 cannot be used as the measurement database."
constexpr int ColourStaysOpen = 3;       // "The colour database %1 stays open."
constexpr int MeasurementStaysOpen = 4;
constexpr int TableMissing = 5;
constexpr int FieldMissing = 6;
constexpr int OfferWorkingDatabase = 7; // a question: Yes opens the program folder's database
constexpr int OfferOtherColourFile = 8; // a question: Yes chooses another file
constexpr int OfferOtherMeasurementFile = 9;
constexpr int NotCreated = 10;
constexpr int RecordNotChanged = 11;
constexpr int RecordNotSaved = 12;
constexpr int RecordNotDeleted = 13;
constexpr int MeasurementNotSaved = 14;
constexpr int LogNotMade = 15; // "%1": the job
constexpr int LogNotOpened = 16;
constexpr int LogNotEmptied = 17;
constexpr int FilterNotApplied = 18;
} // namespace DbOpen
QString dbOpenText(int entry);
// The message of a database that was not opened: our sentence (`notUsable`, "%1" the location),
// then which database stays open (`staysOpen`, "%1" its name) when one does, then the reason.
QString notOpenedMessage(int notUsable, const QString &location, int staysOpen,
                         const data::Database &inUse, const QString &reason);
// Where the file dialog of an Open starts: at the file of the database in use, so its folder
// and name are proposed; in `folder` while none is open or the one in use is on a server.
QString openDialogPath(const data::Database &inUse, const QString &folder);
// Our sentence, then on its own line the reason (an engine's words, as they came).
QString withReason(const QString &sentence, const QString &reason);
// Why a step on the database failed, as the user reads it: after a lost connection or a server
// that did not answer (the fault), a sentence of our own first, then the engine's words.
QString databaseFailure(const data::Database &database, data::Database::Fault fault,
                        const QString &reason);
// The same after a Refresh that could not read the rows again (the rows shown stay).
QString refreshFailure(const data::Database &database, const QString &reason);

} // namespace kzr::ui
