#include "data/ServerLocation.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace kzr::data {

namespace {

const QString Scheme = QStringLiteral("postgresql");

// A name decoded from the location's percent-encoding is whole Unicode text: not broken
// (half a character pair, bytes that were no UTF-8) and without non-characters, which would
// be written back as another name.
bool wholeText(const QString &name)
{
    if (!name.isValidUtf16())
        return false;
    const QList<uint> codePoints = name.toUcs4();
    return std::none_of(codePoints.begin(), codePoints.end(), [](uint c) {
        return c == QChar::ReplacementCharacter || QChar::isNonCharacter(c);
    });
}

} // namespace

QString serverLocationText(const ServerLocation &server)
{
    QUrl url;
    url.setScheme(Scheme);
    url.setHost(server.host);
    url.setPort(server.port);
    url.setUserName(server.user);
    url.setPath(QLatin1Char('/') + server.database);
    if (server.timeout > 0)
        url.setQuery(QStringLiteral("timeout=%1").arg(server.timeout));
    return url.toString(QUrl::FullyEncoded);
}

std::optional<ServerLocation> serverLocationOf(const QString &text)
{
    if (!text.startsWith(Scheme + QStringLiteral("://"), Qt::CaseInsensitive))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    const QString database = url.path(QUrl::FullyDecoded).mid(1);
    const QString user = url.userName(QUrl::FullyDecoded);
    if (!url.isValid() || url.host().isEmpty() || database.isEmpty() || !url.password().isEmpty() ||
        holdsPassword(text) || !wholeText(database) || !wholeText(user))
        return std::nullopt;
    int timeout = 0;
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("timeout"))) {
        bool number = false;
        timeout = query.queryItemValue(QStringLiteral("timeout")).toInt(&number);
        if (!number || timeout < MinServerTimeout || timeout > MaxServerTimeout)
            return std::nullopt;
    }
    return ServerLocation{url.host(), url.port(5432), database, user, timeout};
}

bool holdsPassword(const QString &text)
{
    // Both forms need one of these; a file's path seldom has either, and is spared the patterns.
    if (!text.contains(QLatin1Char('=')) && !text.contains(QLatin1Char('@')))
        return false;
    static const QRegularExpression keyword(QStringLiteral("password\\s*="),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userPassword(
        QStringLiteral("^\\s*postgres(ql)?://[^/?#@]*:[^/?#@]*@"),
        QRegularExpression::CaseInsensitiveOption);
    return text.contains(keyword) || text.contains(userPassword);
}

QString shownServerName(const ServerLocation &server)
{
    return server.host + QLatin1Char('/') + server.database;
}

} // namespace kzr::data
