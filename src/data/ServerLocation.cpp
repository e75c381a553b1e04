#include "data/ServerLocation.h"

#include <QUrl>

namespace kzr::data {

namespace {

const QString Scheme = QStringLiteral("postgresql");

} // namespace

QString serverLocationText(const ServerLocation &server)
{
    QUrl url;
    url.setScheme(Scheme);
    url.setHost(server.host);
    url.setPort(server.port);
    url.setUserName(server.user);
    url.setPath(QLatin1Char('/') + server.database);
    return url.toString(QUrl::FullyEncoded);
}

std::optional<ServerLocation> serverLocationOf(const QString &text)
{
    if (!text.startsWith(Scheme + QStringLiteral("://"), Qt::CaseInsensitive))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    const QString database = url.path(QUrl::FullyDecoded).mid(1);
    if (!url.isValid() || url.host().isEmpty() || database.isEmpty() || !url.password().isEmpty())
        return std::nullopt;
    return ServerLocation{url.host(), url.port(5432), database, url.userName(QUrl::FullyDecoded)};
}

QString shownServerName(const ServerLocation &server)
{
    return server.host + QLatin1Char('/') + server.database;
}

} // namespace kzr::data
