/*
 * Gathers the user-facing handling of database locations, each of which is either a server
 * location recognised by serverLocationOf or a file path. The helpers use that test to decide how
 * a location is shown, stored and resolved. askServerDatabase checks a typed server location
 * through the prompt. The failure helpers build messages from language entries, with the program's
 * sentence first and the engine's reason on a line after it. databaseRefusal and
 * createServerTables each connect a Database of their own.
 */
#include "ui/ServerDatabase.h"

#include "core/Language.h"
#include "data/Database.h"
#include "data/Schemas.h"
#include "data/ServerLocation.h"
#include "ui/Prompt.h"
#include "ui/ServerWait.h"

#include <QFileInfo>
#include <QUrl>

namespace kzr::ui {

namespace {

QString messageText(int entry)
{
    return GetLanguageString(IndexOf("MESSAGES") + entry);
}

QString serverText(int entry)
{
    return GetLanguageString(IndexOf("SERVER") + entry);
}

} // namespace

core::DatabaseLocation configuredDatabase(const QString &configured, const QString &fallback,
                                          const QString &folder)
{
    // A server location is kept as typed and only given a display name; anything else goes through
    // file resolution with the fallback and folder.
    if (const auto server = data::serverLocationOf(configured))
        return {configured, data::shownServerName(*server)};
    return core::resolveDatabaseFile(configured, fallback, folder);
}

QString shownDatabaseName(const QString &location)
{
    if (const auto server = data::serverLocationOf(location))
        return data::shownServerName(*server);
    return QFileInfo(location).fileName();
}

QString storedLocation(const QString &location)
{
    return data::serverLocationOf(location) ? location : QFileInfo(location).absoluteFilePath();
}

std::optional<QString> askServerDatabase(QWidget *parent, const QString &caption,
                                         const QString &configured)
{
    const auto proposed = data::serverLocationOf(configured);
    const auto typed =
        prompt().input(parent, caption, messageText(72),
                       proposed ? configured : QStringLiteral("postgresql://user@host:5432/"));
    // Cancel and an all-blank entry both give nothing, with no message.
    if (!typed || typed->trimmed().isEmpty())
        return std::nullopt;
    // Checked on the raw text before parsing, so a typed password is refused without being echoed
    // back.
    if (data::holdsPassword(*typed)) {
        prompt().error(parent, MessageTitle, serverText(3));
        return std::nullopt;
    }
    const auto server = data::serverLocationOf(typed->trimmed());
    if (!server) {
        // QUrl strips any password from the text that is echoed.
        prompt().error(parent, MessageTitle,
                       messageText(73).arg(QUrl(*typed).toString(QUrl::RemovePassword)));
        return std::nullopt;
    }
    // Returns the parsed location's own text rather than what was typed.
    return data::serverLocationText(*server);
}

QString createServerTables(const QString &location,
                           bool (*createTables)(data::Database &, QString *))
{
    data::Database fresh;
    fresh.setLocation(location);
    QString reason;
    // A failed connection fills the reason with openFailure's wording; otherwise createTables
    // writes its reason into it.
    if (!fresh.connect())
        reason = openFailure(fresh);
    else
        createTables(fresh, &reason);
    return reason;
}

QString openFailure(const data::Database &database)
{
    // A refused password is checked first, then a missing one, whose message names the database;
    // only otherwise is the engine's last error passed on.
    if (database.refusedPassword())
        return serverText(3);
    return database.needsPassword() ? messageText(74).arg(database.shownName())
                                    : database.lastError();
}

QString databaseRefusal(const QString &location, data::DatabaseKind kind)
{
    data::Database probe;
    // Read-only, so the check cannot change the database it inspects.
    probe.setReadOnly(true);
    probe.setLocation(location);
    if (!probe.connect())
        return openFailure(probe);
    return schemaRefusal(probe, kind);
}

QString schemaRefusal(data::Database &database, data::DatabaseKind kind)
{
    const auto gap = data::schemaGap(database, kind);
    if (!gap)
        return {};
    // An empty field means the whole table is missing: a gap with table T and no field gives
    // TableMissing with T, and one with field F gives FieldMissing with T and F.
    return gap->field.isEmpty() ? dbOpenText(DbOpen::TableMissing).arg(gap->table)
                                : dbOpenText(DbOpen::FieldMissing).arg(gap->table, gap->field);
}

QString dbOpenText(int entry)
{
    return GetLanguageString(IndexOf("DBOPEN") + entry);
}

QString notOpenedMessage(int notUsable, const QString &location, int staysOpen,
                         const data::Database &inUse, const QString &reason)
{
    QString sentence = dbOpenText(notUsable).arg(shownDatabaseName(location));
    // The stays-open sentence is added only while the database in use is connected.
    if (inUse.isConnected())
        sentence +=
            QLatin1Char(' ') + dbOpenText(staysOpen).arg(shownDatabaseName(inUse.location()));
    return withReason(sentence, reason);
}

QString openDialogPath(const data::Database &inUse, const QString &folder)
{
    return inUse.fileName().isEmpty() ? folder : inUse.fileName();
}

QString withReason(const QString &sentence, const QString &reason)
{
    return reason.isEmpty() ? sentence : sentence + QLatin1Char('\n') + reason;
}

QString databaseFailure(const data::Database &database, data::Database::Fault fault,
                        const QString &reason)
{
    switch (fault) {
    case data::Database::Fault::ConnectionLost:
        // Unlike withReason, these cases add the newline even when the reason is empty.
        return serverText(1).arg(database.shownName()) + QLatin1Char('\n') + reason;
    case data::Database::Fault::NoAnswer:
        // A wait that the user gave up on gets its own sentence instead of the timeout one.
        if (database.waitGivenUp())
            return serverWaitText(ServerWaitText::GivenUp).arg(database.shownName()) +
                   QLatin1Char('\n') + reason;
        // SERVER entry 2 takes the database name as the first argument and the timeout as the
        // second.
        return serverText(2).arg(database.shownName()).arg(database.timeout()) + QLatin1Char('\n') +
               reason;
    case data::Database::Fault::None:
        break;
    }
    // With no fault, the engine's words are passed on unchanged.
    return reason;
}

QString refreshFailure(const data::Database &database, const QString &reason)
{
    // SERVER entry 4 names the database, and the fault-specific text follows on the next line.
    return serverText(4).arg(database.shownName()) + QLatin1Char('\n') +
           databaseFailure(database, database.fault(), reason);
}

} // namespace kzr::ui
