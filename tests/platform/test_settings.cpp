// The settings stores: machine values with their defaults, and input histories.
#include <gtest/gtest.h>

#include "platform/settings.h"
#include "support/testenv.h"

using namespace kodex;

// Each test gets its own TestEnv, so the settings start empty. Before the file under xdg exists,
// systemValue returns the default it is given. Once the file sets DatabasePassword, the stored
// value replaces that default.
TEST(Settings, MachineValuesFallBackToTheirDefaults) {
    TestEnv env;
    EXPECT_EQ(systemValue("DatabasePassword", "quillbark").toString(), QStringLiteral("quillbark"));
    env.writeFile("xdg/Tolvaro.conf", "[General]\nDatabasePassword=jine\nRedakce=true\n");
    EXPECT_EQ(systemValue("DatabasePassword", "quillbark").toString(), QStringLiteral("jine"));
    // A key read without a default comes from the same file.
    EXPECT_TRUE(systemValue("Redakce").toBool());
}

// 25 distinct entries go in, then "20" again. The list is cut to kHistoryLimit, and the repeat
// moves to the front once instead of appearing twice. "25", the newest before it, follows.
TEST(Settings, HistoriesKeepTwentyDistinctEntriesMostRecentFirst) {
    TestEnv env;
    EXPECT_TRUE(readHistory("Find-name").isEmpty());
    for (int i = 1; i <= 25; ++i) addToHistory("Find-name", QString::number(i));
    QStringList h = addToHistory("Find-name", "20");
    ASSERT_EQ(h.size(), kHistoryLimit);
    EXPECT_EQ(h.first(), QStringLiteral("20"));
    EXPECT_EQ(h[1], QStringLiteral("25"));
    EXPECT_EQ(h.count("20"), 1);
    // What addToHistory returns is what is stored, and a different history name stays empty.
    EXPECT_EQ(readHistory("Find-name"), h);
    EXPECT_TRUE(readHistory("Find-year").isEmpty());
}
