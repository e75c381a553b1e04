#include "DataTestSupport.h"
#include "data/ServerLocation.h"

namespace {

// What the configuration may hold where it names a database: a server only as a full location
// without a password, everything else a file.
TEST(ServerLocation, ConfiguredTextNamesAServerOrAFile)
{
    const struct
    {
        const char *text;
        std::optional<ServerLocation> server;
    } cases[] = {
        {"postgresql://kalmir@server:5433/shop", ServerLocation{"server", 5433, "shop", "kalmir"}},
        {"postgresql://server/shop", ServerLocation{"server", 5432, "shop", ""}},
        {"PostgreSQL://u%40x@10.0.0.2/Shop%20colours",
         ServerLocation{"10.0.0.2", 5432, "Shop colours", "u@x"}},
        {"postgresql://server/shop?timeout=20", ServerLocation{"server", 5432, "shop", "", 20}},
        {"postgresql://server/shop?timeout=1", std::nullopt},
        {"postgresql://server/shop?timeout=soon", std::nullopt},
        {"postgresql://kalmir:secret@server/shop", std::nullopt}, // a password is never kept
        {"postgresql://server", std::nullopt},
        {"postgresql:///shop", std::nullopt},
        {"DATABASE/ZRCOLORDB.abs", std::nullopt},
        {"/home/shop/postgresql://x/y.abs", std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(serverLocationOf(QString::fromUtf8(c.text)), c.server) << c.text;
        if (c.server) {
            EXPECT_EQ(serverLocationOf(serverLocationText(*c.server)), c.server) << c.text;
        }
    }
    // Broken text names no database (it would be written back as another name): half of a
    // character pair, bytes that were no UTF-8, a non-character.
    for (const QString &broken :
         {QString(QChar(0xD800)), QString(QChar(0xDC00)), QStringLiteral("%FF"),
          QString::fromUcs4(U"\U0007FFFF"), QString(QChar(0xFFFE))})
        EXPECT_EQ(serverLocationOf("postgresql://server/shop" + broken), std::nullopt)
            << broken.toStdString();
    EXPECT_EQ(shownServerName({"server", 5432, "shop", "kalmir"}), "server/shop");
}

// A location text that holds a password, in any form libpq would take one, is refused and never
// shown back: a Database given it opens nothing and names none of it.
TEST(ServerLocation, TextsWithAPasswordAreRefusedUnshown)
{
    const struct
    {
        const char *text;
        bool password;
    } cases[] = {
        {"postgresql://kalmir:secret@server/shop", true},
        {"postgres://kalmir:secret@server:5432/shop", true},
        {"  POSTGRESQL://kalmir:@server/shop", true},
        {"postgresql://kalmir@server/shop?password=secret", true},
        {"host=server dbname=shop user=kalmir password=secret", true},
        {"host=server dbname=shop Password = secret", true},
        {"postgresql://kalmir@server:5432/shop", false},
        {"postgresql://server:5432/shop?timeout=20", false},
        {"DATABASE/ZRCOLORDB.abs", false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(holdsPassword(text), c.password) << c.text;
        if (!c.password)
            continue;
        EXPECT_EQ(serverLocationOf(text), std::nullopt) << c.text;
        Database db;
        db.setLocation(text);
        EXPECT_TRUE(db.refusedPassword()) << c.text;
        EXPECT_FALSE(db.connect()) << c.text;
        EXPECT_FALSE(db.lastError().isEmpty());
        for (const QString &shown : {db.lastError(), db.location(), db.shownName()})
            EXPECT_FALSE(shown.contains("secret")) << c.text;
    }
}

// A server database that cannot be opened says why and leaves the Database unconnected.
TEST(ServerLocation, UnreachableOrMissingDatabaseFailsClearly)
{
    const auto existing = newServerDatabase();
    ASSERT_TRUE(existing);
    ServerLocation missing = *existing, nobodyListening = *existing;
    missing.database = "no_such_database";
    nobodyListening.port = 1; // privileged and unused
    for (const ServerLocation &server : {missing, nobodyListening}) {
        Database db;
        db.setServer(server);
        EXPECT_FALSE(db.connect());
        EXPECT_FALSE(db.isConnected());
        EXPECT_FALSE(db.needsPassword());
        EXPECT_TRUE(db.lastError().startsWith("Cannot open database " + shownServerName(server)))
            << db.lastError().toStdString();
        EXPECT_TRUE(db.tableNames().isEmpty());
    }
}

} // namespace
