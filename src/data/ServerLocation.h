#pragma once

#include <QString>
#include <optional>

namespace kzr::data {

// A database on a PostgreSQL server. There is no password: libpq finds it in the user's password
// file (~/.pgpass, PGPASSFILE) or the server trusts the workstation, so the configuration never
// holds one.
struct ServerLocation
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    // Seconds a step on the server may take (the location's "?timeout=" parameter); 0 for the
    // default. It bounds every statement, the connect, and an unanswered network.
    int timeout = 0;

    bool operator==(const ServerLocation &) const = default;
};

constexpr int DefaultServerTimeout = 30;
constexpr int MinServerTimeout = 2; // the shortest connect time-out libpq keeps
constexpr int MaxServerTimeout = 3600;

// The time-out of a server database in seconds.
inline int serverTimeout(const ServerLocation &server)
{
    return server.timeout > 0 ? server.timeout : DefaultServerTimeout;
}

// The text the configuration keeps where it otherwise keeps a file name:
// "postgresql://user@host:port/database" (the user may be left out), with "?timeout=seconds"
// when the time-out is not the default.
QString serverLocationText(const ServerLocation &server);
// The server a configured text names; nothing when it names a file, or holds a password.
std::optional<ServerLocation> serverLocationOf(const QString &text);
// Whether a location text holds a password, in any form libpq would take one: the user's
// "user:password@" of a postgresql:// or postgres:// location, or a "password=" keyword or
// parameter. Such a text is refused everywhere and never shown back.
bool holdsPassword(const QString &text);
// What the status bar shows: "host/database".
QString shownServerName(const ServerLocation &server);

} // namespace kzr::data
