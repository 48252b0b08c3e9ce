// The bookmark slots over a real profile: reload rules, a mark moving between slots, the two
// toggles, the rename checks, and the wrapping of names in the panel.
#include <gtest/gtest.h>

#include "support/testenv.h"
#include "userdata/bookmarks.h"
#include "userdata/ui/bookmarkpanel.h"
#include "userdatadb.h"

namespace kodex::userdata {
namespace {

using testing::bookmarkRows;

// The fixture works on user 1's slots over the shared profile; the constructor empties ZALOZKY for
// every user and reloads, so each test starts with no slot assigned.
class Bookmarks : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { databases(); }
    Bookmarks() : profile_(databases().profile), bookmarks_(profile_, 1) {
        testing::execute(profile_, QStringLiteral("delete from ZALOZKY"));
        bookmarks_.reload();
    }
    static list::testing::tlistdatabases& databases() {
        static list::testing::tlistdatabases* shared =
            new list::testing::tlistdatabases([](datagen::DataBuilder&) {});
        return *shared;
    }
    db::Database& profile_;
    tbookmarks bookmarks_;
};

TEST_F(Bookmarks, SettingAPlaceMarkedByAnotherSlotMovesTheMark) {
    // Slot 3 is set to the same KODEX and path as slot 7, so the mark leaves slot 7.
    bookmarks_.set(7, 10, QStringLiteral("Sedm"), QStringLiteral("par7"));
    bookmarks_.set(3, 10, QStringLiteral("Tři"), QStringLiteral("par7"));
    EXPECT_FALSE(bookmarks_.assigned(7));
    EXPECT_TRUE(bookmarks_.assigned(3));
    // In the rows checked next, the fields are joined by | in the order user, slot, KODEX, path,
    // name, with - for null.
    EXPECT_EQ(bookmarks_.slotOf(10, QStringLiteral("par7")), 3);
    // Slot 7 keeps its row, with nulls.
    EXPECT_EQ(bookmarkRows(profile_), (std::vector<QString>{QStringLiteral("1|3|10|par7|Tři"),
                                                            QStringLiteral("1|7|-|-|-")}));
}

TEST_F(Bookmarks, TheExplicitToggleSetsAndClearsTheSamePlace) {
    // generation() is read first to show that the set-and-clear pair changes it.
    const quint32 before = bookmarks_.generation();
    // With the last argument true, toggling the same slot at the same place first sets it and then
    // clears it.
    EXPECT_TRUE(bookmarks_.toggle(5, 10, QStringLiteral("par1"), QStringLiteral("§ 1"), true));
    EXPECT_FALSE(bookmarks_.toggle(5, 10, QStringLiteral("par1"), QStringLiteral("§ 1"), true));
    EXPECT_FALSE(bookmarks_.assigned(5));
    EXPECT_GT(bookmarks_.generation(), before);
    // At another place the explicit toggle moves the slot there.
    bookmarks_.toggle(5, 10, QStringLiteral("par1"), QStringLiteral("§ 1"), true);
    EXPECT_TRUE(bookmarks_.toggle(5, 10, QStringLiteral("par2"), QStringLiteral("§ 2"), true));
    EXPECT_EQ(bookmarks_.slot(5).path, QStringLiteral("par2"));
    // The menu's toggle clears an assigned slot wherever the cursor stands.
    EXPECT_FALSE(bookmarks_.toggle(5, 10, QStringLiteral("par9"), QStringLiteral("§ 9"), false));
    EXPECT_FALSE(bookmarks_.assigned(5));
}

TEST_F(Bookmarks, TheReloadSkipsRowsOutsideTheSlotsAndRowsWithoutAPlace) {
    // Of these rows only slot 9 is kept: slot 12 is outside the slots, the two other rows of user
    // 1 lack a path or a KODEX, and slot 6 belongs to user 2.
    for (const char* sql :
         {"insert into ZALOZKY (UID, ID, KODEX, CESTA, NAZEV) values (1, 12, 10, 'par1', "
          "'dvanáct')",
          "insert into ZALOZKY (UID, ID, KODEX, CESTA, NAZEV) values (1, 2, 10, null, 'bez cesty')",
          "insert into ZALOZKY (UID, ID, KODEX, CESTA, NAZEV) values (1, 4, null, 'par1', 'bez "
          "předpisu')",
          "insert into ZALOZKY (UID, ID, KODEX, CESTA, NAZEV) values (2, 6, 10, 'par6', 'cizí')",
          "insert into ZALOZKY (UID, ID, KODEX, CESTA, NAZEV) values (1, 9, 10, 'par9', 'devět')"})
        testing::execute(profile_, QString::fromUtf8(sql));
    bookmarks_.reload();
    for (int slot = 0; slot < kBookmarkSlots; ++slot)
        EXPECT_EQ(bookmarks_.assigned(slot), slot == 9) << slot;
    EXPECT_EQ(bookmarks_.displayName(9), QStringLiteral("devět"));
    // An unassigned slot shows the placeholder name.
    EXPECT_EQ(bookmarks_.displayName(2), QStringLiteral("<nepřiřazena>"));
}

TEST_F(Bookmarks, RenameRefusesWhatTheTableCannotHold) {
    bookmarks_.set(1, 10, QStringLiteral("Jedna"), QStringLiteral("par1"));
    bookmarks_.set(6, 10, QStringLiteral("Šest"), QStringLiteral("par6"));
    struct tcase {
        QString typed;
        trenameresult result;
        QString message;
    };
    // The cases run in order on slot 1, and each one but the last must leave the name Jedna; the
    // typed text is trimmed before it is checked, so "  Jedna " counts as unchanged.
    const tcase cases[] = {
        {QStringLiteral("  Jedna "), trenameresult::unchanged, QString()},
        {QStringLiteral("   "), trenameresult::empty,
         QStringLiteral("Název záložky nemůže být prázdný")},
        {QString(81, QLatin1Char('x')), trenameresult::tooLong,
         QStringLiteral("Název záložky je příliš dlouhý (81 znaků)\r\nJe povoleno max. 80 znaků")},
        {QStringLiteral("Šest"), trenameresult::duplicate,
         QStringLiteral("Záložka \"Šest\" již existuje (6)\r\nZadejte jiný název")},
        {QStringLiteral(" Nová jednička "), trenameresult::renamed, QString()},
    };
    for (const tcase& c : cases) {
        const trenameoutcome outcome = bookmarks_.rename(1, c.typed);
        EXPECT_EQ(outcome.result, c.result) << c.typed.toStdString();
        EXPECT_EQ(outcome.message, c.message) << c.typed.toStdString();
        if (c.result != trenameresult::renamed) {
            EXPECT_EQ(bookmarks_.slot(1).name, QStringLiteral("Jedna")) << c.typed.toStdString();
        }
    }
    // The stored name is the trimmed text, both in the object and in the row.
    EXPECT_EQ(bookmarks_.slot(1).name, QStringLiteral("Nová jednička"));
    EXPECT_EQ(bookmarkRows(profile_)[0], QStringLiteral("1|1|10|par1|Nová jednička"));
}

TEST_F(Bookmarks, AnotherUsersSlotsAreNeverTouched) {
    // User 2 marks the same place in slot 3; user 1 setting and clearing slot 3 must leave user
    // 2's row as it was.
    tbookmarks theirs(profile_, 2);
    theirs.set(3, 10, QStringLiteral("Jejich"), QStringLiteral("par3"));
    bookmarks_.set(3, 10, QStringLiteral("Moje"), QStringLiteral("par3"));
    bookmarks_.clear(3);
    theirs.reload();
    EXPECT_EQ(theirs.slot(3).name, QStringLiteral("Jejich"));
    // A rename checks names among the user's own rows only.
    bookmarks_.set(4, 10, QStringLiteral("Moje"), QStringLiteral("par4"));
    EXPECT_EQ(bookmarks_.rename(4, QStringLiteral("Jejich")).result, trenameresult::renamed);
}

// Each case lists the lines expected: a break after a space keeps that space, a word wider than
// the panel is cut at the width, spaces beyond the first at a break are dropped, and empty text
// gives no lines.
TEST(BookmarkNames, WrapToTheWidthOfThePanel) {
    // One character is one unit wide.
    const auto measure = [](const QString& s) { return int(s.size()); };
    struct tcase {
        QString text;
        int width;
        QStringList lines;
    };
    const tcase cases[] = {
        {QStringLiteral("abc def"), 10, {QStringLiteral("abc def")}},
        {QStringLiteral("abc def ghi"),
         6,
         {QStringLiteral("abc "), QStringLiteral("def "), QStringLiteral("ghi")}},
        {QStringLiteral("abcdefghij"),
         4,
         {QStringLiteral("abcd"), QStringLiteral("efgh"), QStringLiteral("ij")}},
        {QStringLiteral("ab   cd"), 3, {QStringLiteral("ab "), QStringLiteral("cd")}},
        {QStringLiteral("<nepřiřazena>"), 20, {QStringLiteral("<nepřiřazena>")}},
        {QString(), 10, {}},
    };
    for (const tcase& c : cases)
        EXPECT_EQ(ui::wrapBookmarkName(c.text, c.width, measure), c.lines) << c.text.toStdString();
}

}  // namespace
}  // namespace kodex::userdata
