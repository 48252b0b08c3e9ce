// The key=value reader: key matching, line breaks, and reading files in either encoding.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "core/tini.h"
#include "support/testenv.h"

namespace kodex {
namespace {

TEST(Tini, KeysMatchWithoutCaseOrBlanks) {
    // Keys are trimmed and compared without letter case, and values are trimmed. The first
    // matching line wins, which is why the empty key finds "just text" before "=empty key".
    const tini ini = tini::fromText(
        QStringLiteral(" server = host \r\nUsername=sysdba\rpassword= tajné =x\nSERVER=second\n"
                       "  just text  \n=empty key\nPort=3050\nBad=12x"));
    struct Case {
        const char* key;
        QString value;
    };
    const Case cases[] = {
        {"Server", QStringLiteral("host")},  // first line wins over "SERVER=second"
        {" server ", QStringLiteral("host")},
        {"USERNAME", QStringLiteral("sysdba")},
        {"Password", QStringLiteral("tajné =x")},  // value is everything after the first "="
        {"", QStringLiteral("just text")},         // a line without "=" has the empty key
        {"missing", QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(ini.getText(QLatin1String(c.key)), c.value) << c.key;
    // getInteger returns the default when the key is missing or its value is not a whole integer,
    // as with "12x".
    EXPECT_EQ(ini.getInteger(QStringLiteral("port"), 1), 3050);
    EXPECT_EQ(ini.getInteger(QStringLiteral("bad"), 1), 1);
    EXPECT_EQ(ini.getInteger(QStringLiteral("missing"), -4), -4);
}

TEST(Tini, SplitsLinesAtEveryKindOfBreak) {
    // "\r\n", "\n" and "\r" each count as one break. An empty line between breaks is kept, but an
    // empty text gives no lines at all.
    EXPECT_EQ(tini::fromText(QStringLiteral("a\r\nb\nc\rd\r\n\r\ne")).lines(),
              (QStringList{"a", "b", "c", "d", "", "e"}));
    EXPECT_TRUE(tini::fromText(QString()).lines().isEmpty());
}

TEST(Tini, ReadsUtf8AndOldCodePageFiles) {
    TestEnv env;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The same text is stored as UTF-8, as UTF-8 with a byte-order mark, and as single-byte
    // cp1250. All three must read back the same value, so the mark is dropped and bytes that are
    // not valid UTF-8 are read in the older code page.
    const Case cases[] = {
        {"utf8.ini", "Server=pr\xC3\xA1vo\r\n"},
        {"bom.ini", "\xEF\xBB\xBFServer=pr\xC3\xA1vo\n"},
        {"cp1250.ini", "Server=pr\xE1vo\r\n"},
    };
    for (const Case& c : cases) {
        const tini ini = tini::fromFile(env.writeFile(QLatin1String(c.name), c.bytes));
        EXPECT_EQ(ini.getText(QStringLiteral("server")), QStringLiteral("právo")) << c.name;
    }
}

TEST(Tini, MissingFileIsCreatedOnlyWhenAsked) {
    TestEnv env;
    const QString path = env.path(QStringLiteral("new/folder/server.ini"));
    // Without the create flag a missing file raises and nothing is made on disk.
    EXPECT_THROW(tini::fromFile(path), std::runtime_error);
    EXPECT_FALSE(QFile::exists(path));

    // With the flag, the missing folders and an empty file are created, and reading the file again
    // finds no keys.
    const tini ini = tini::fromFile(path, true);
    EXPECT_TRUE(ini.lines().isEmpty());
    QFile created(path);
    ASSERT_TRUE(created.exists());
    EXPECT_EQ(created.size(), 0);
    EXPECT_EQ(tini::fromFile(path).getText(QStringLiteral("Server")), QString());
}

}  // namespace
}  // namespace kodex
