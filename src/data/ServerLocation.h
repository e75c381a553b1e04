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

    bool operator==(const ServerLocation &) const = default;
};

// The text the configuration keeps where it otherwise keeps a file name:
// "postgresql://user@host:port/database" (the user may be left out).
QString serverLocationText(const ServerLocation &server);
// The server a configured text names; nothing when it names a file.
std::optional<ServerLocation> serverLocationOf(const QString &text);
// What the status bar shows: "host/database".
QString shownServerName(const ServerLocation &server);

} // namespace kzr::data
