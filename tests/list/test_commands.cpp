// The main window's command table and rules, and what the list grid shows and how it colours
// it, decided without a window.
#include <gtest/gtest.h>

#include <Qt>

#include "core/config.h"
#include "core/helpers.h"
#include "list/actlist.h"
#include "list/commands.h"
#include "list/listcells.h"

using namespace kodex;
using namespace kodex::list;

namespace {

// Checks, without any window, the command table and the rules that enable commands. findCommand
// looks up one tcommand by name, and commands() returns the whole table. commandEnabled and
// zoomEnabled decide from a plain tcommandcontext, whose defaults the tests rely on by setting
// only the fields they change. keyActivities turns a key press into activity codes, and only for
// actions the caller reports as enabled. helpTopic picks a topic number. The listcells functions
// choose each grid cell's text, colour and alignment and build the status-bar panels.
TEST(Commands, EveryActionOfTheWindowIsThereWithItsCaptionShortcutsAndActivity) {
    // An activity of -1 means the command counts no activity. An empty shortcut list means the
    // command has no key.
    struct tcase {
        const char* name;
        const char* caption;
        QStringList shortcuts;
        int activity;
    };
    const tcase cases[] = {
        {"aprint", "Tisk", {QStringLiteral("Ctrl+P")}, 86},
        {"aexport", "Export", {}, 92},
        {"acopy", "Kopírovat", {QStringLiteral("Ctrl+C"), QStringLiteral("Ctrl+Ins")}, -1},
        {"asearch", "Hledání slov", {QStringLiteral("Ctrl+F")}, 21},
        {"ahelp", "Nápověda", {QStringLiteral("F1")}, -1},
        {"aabout", "O programu ...", {}, -1},
        {"apoznamka", "Poznámka uživatele", {QStringLiteral("F6")}, -1},
        {"afilter", "Filtr", {QStringLiteral("Ctrl+T")}, 4},
        {"afind", "Jdi na předpis", {QStringLiteral("Ctrl+J"), QStringLiteral("Ctrl+N")}, 78},
        {"afindsection", "Jdi na paragraf", {QStringLiteral("Ctrl+G")}, 106},
        {"ainfo", "Zobrazit všeobecné informace", {QStringLiteral("Ctrl+I")}, 96},
        {"aprovadecky", "Zobrazit prováděčky", {QStringLiteral("Ctrl+D")}, 100},
        {"akodex36", "Nastavit vzhled \"Kodex verze 3.6\"", {}, -1},
        {"aupdate", "&Aktualizace", {}, -1},
        {"ahistorynews", "Zobrazit poslední změny v předpisu", {}, 59},
        {"ahistorynewsall", "Co je nového ve všech předpisech", {}, 3},
        {"ahistorynewsfiltered", "Co je nového v odfiltrovaných předpisech", {}, 107},
        {"ahistoryprovision", "Zobrazit historii ustanovení", {}, 58},
    };
    // ASSERT_NE ends this test on a missing name, so the lines below never dereference a null
    // pointer.
    for (const tcase& c : cases) {
        const tcommand* command = findCommand(QLatin1String(c.name));
        ASSERT_NE(command, nullptr) << c.name;
        EXPECT_EQ(command->caption, QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(command->shortcuts, c.shortcuts) << c.name;
        EXPECT_EQ(command->activity, c.activity) << c.name;
    }
    // The table holds 78 commands in total. Adding or removing a command changes this count.
    EXPECT_EQ(commands().size(), 44u + 30u + 4u);
    for (const char* name : {"aupdate", "aexporthromadny"})
        EXPECT_TRUE(findCommand(QLatin1String(name))->editorialOnly) << name;
    // The & in the caption marks the Qt mnemonic letter.
    EXPECT_EQ(findCommand(QStringLiteral("abmt7"))->caption, QStringLiteral("Záložka &7"));
    // The bookmark menus count going to a bookmark and setting or clearing one; renaming counts
    // nothing.
    EXPECT_EQ(findCommand(QStringLiteral("abmg0"))->activity, 88);
    EXPECT_EQ(findCommand(QStringLiteral("abmt9"))->activity, 90);
    EXPECT_EQ(findCommand(QStringLiteral("abmr4"))->activity, -1);
    // Unlike apoznamka, which counts nothing, apoznamky counts activity 94.
    EXPECT_EQ(findCommand(QStringLiteral("apoznamky"))->activity, 94);
    // An unknown name gives a null pointer instead of throwing.
    EXPECT_EQ(findCommand(QStringLiteral("nothing")), nullptr);
}

// Only bulletin is set here, so the rest is the default context. On the list tab, every command
// that works on an open act's text is disabled.
TEST(Commands, TheListTabDisablesWhatNeedsAnOpenAct) {
    tcommandcontext list;
    list.bulletin = true;
    for (const char* name : {"acopy", "aselectall", "afindsection", "apoznamka",
                             "ahistoryprovision", "asearchexpand", "aimages", "aclose"})
        EXPECT_FALSE(commandEnabled(QLatin1String(name), list)) << name;
    // Printing and export serve the act list too.
    for (const char* name :
         {"aexit", "ahelp", "ahelpcontent", "aabout", "abulletin", "aprint", "aexport",
          "ahistorynews", "ahistorynewsall", "ahistorynewsfiltered", "apoznamky", "aprofilesbackup",
          "aprofilesrestore", "azalozkypanel", "abmg0", "abmt5", "abmr9", "apbmgoto"})
        EXPECT_TRUE(commandEnabled(QLatin1String(name), list)) << name;
    // Zoom applies only to an act tab.
    EXPECT_FALSE(zoomEnabled(list));
    list.bulletin = false;
    // abulletin follows the bulletin flag of the context.
    EXPECT_FALSE(commandEnabled(QStringLiteral("abulletin"), list));
    // Every command's work is in this build: none is left as a disabled placeholder.
    for (const tcommand& c : commands()) EXPECT_TRUE(c.available) << c.name.toStdString();
}

// On an act tab, the per-act history commands need latestChanges. The all-acts news command does
// not depend on it.
TEST(Commands, TheHistoryFollowsTheReleaseCategory) {
    tcommandcontext c;
    c.listTab = false;
    EXPECT_TRUE(commandEnabled(QStringLiteral("ahistoryprovision"), c));
    EXPECT_TRUE(commandEnabled(QStringLiteral("ahistorynews"), c));
    c.latestChanges = false;
    EXPECT_FALSE(commandEnabled(QStringLiteral("ahistoryprovision"), c));
    EXPECT_FALSE(commandEnabled(QStringLiteral("ahistorynews"), c));
    EXPECT_TRUE(commandEnabled(QStringLiteral("ahistorynewsall"), c));
}

// asearch depends on wordSearch alone. asearchexpand also needs an act tab and severalActs, and
// the steps below remove each of these conditions in turn.
TEST(Commands, TheWordSearchFollowsTheWordIndex) {
    tcommandcontext c;
    EXPECT_FALSE(commandEnabled(QStringLiteral("asearch"), c));
    c.wordSearch = true;
    EXPECT_TRUE(commandEnabled(QStringLiteral("asearch"), c));
    EXPECT_FALSE(commandEnabled(QStringLiteral("asearchexpand"), c));
    // The whole act is opened from the found text only.
    c.listTab = false;
    EXPECT_FALSE(commandEnabled(QStringLiteral("asearchexpand"), c));
    c.severalActs = true;
    EXPECT_TRUE(commandEnabled(QStringLiteral("asearchexpand"), c));
    c.wordSearch = false;
    EXPECT_FALSE(commandEnabled(QStringLiteral("asearchexpand"), c));
    EXPECT_FALSE(commandEnabled(QStringLiteral("asearch"), c));
}

// With default flags, an act tab enables both closing and zoom.
TEST(Commands, AnActTabEnablesByTheViewersState) {
    tcommandcontext act;
    act.listTab = false;
    EXPECT_TRUE(commandEnabled(QStringLiteral("aclose"), act));
    EXPECT_TRUE(zoomEnabled(act));
}

TEST(Commands, CtrlKeysCountOnlyWhileTheirActionIsEnabled) {
    QStringList enabledActions{QStringLiteral("ainfo"), QStringLiteral("afind")};
    // This stands in for the window's action state: only ainfo and afind are enabled.
    const auto enabled = [&](const QString& name) { return enabledActions.contains(name); };
    struct tcase {
        int key;
        bool shift, ctrl, alt, textMode;
        std::vector<int> codes;
    };
    // Ctrl+Up, Ctrl+Down and F6 count only in text mode. F1 counts only without Shift. A letter
    // counts only with Ctrl, and Shift does not stop it.
    const tcase cases[] = {
        {Qt::Key_I, false, true, false, false, {97}},
        {Qt::Key_J, false, true, false, false, {79}},
        {Qt::Key_N, false, true, false, false, {79}},
        {Qt::Key_P, false, true, false, false, {}},   // aprint disabled
        {Qt::Key_I, true, true, false, false, {97}},  // Ctrl held, whatever else is
        {Qt::Key_Up, false, true, false, false, {}},
        {Qt::Key_Up, false, true, false, true, {72}},
        {Qt::Key_Down, false, true, false, true, {68}},
        {Qt::Key_F1, false, false, false, false, {41}},
        {Qt::Key_F1, true, false, false, false, {}},
        {Qt::Key_F6, false, false, false, false, {}},
        {Qt::Key_F6, false, false, false, true, {61}},
        {Qt::Key_I, false, false, false, false, {}},
    };
    for (const tcase& c : cases) {
        EXPECT_EQ(keyActivities({c.key, c.shift, c.ctrl, c.alt}, enabled, c.textMode), c.codes)
            << std::hex << c.key << " ctrl " << c.ctrl;
    }
}

TEST(Commands, HelpTopicsFollowThePlace) {
    // The five combinations of the four flags that the window uses. The second flag changes the
    // topic only when the first is set.
    EXPECT_EQ(helpTopic(true, false, false, false), 101);
    EXPECT_EQ(helpTopic(true, true, false, false), 110);
    EXPECT_EQ(helpTopic(false, false, true, true), 106);
    EXPECT_EQ(helpTopic(false, false, false, true), 107);
    EXPECT_EQ(helpTopic(false, false, false, false), 105);
}

// Builds one fixed act. Only its validity dates vary, from the day it takes effect to an optional
// last day.
tlistrow row(qint32 from, std::optional<qint32> until) {
    tlistrow r;
    r.id = 1;
    r.nazev = QStringLiteral("Zákon");
    r.cislo = 12;
    r.rok = 2001;
    r.periodikumzkratka = QStringLiteral("Sb.");
    r.ucinnostod = from;
    r.ucinnostdo = until;
    return r;
}

// d is the working date, and validity is judged against it. The sorted column is shaded only when
// the order index is named after that column: IROKD shades column 2 and INAZEV shades column 0.
// The repealed case shows that the repealed colour wins over the sorted-column shade. An act is
// still in force on its last day and from its first day, so it gets no colour on either.
TEST(ListCells, RowsAreColouredByTheirValidityOnTheWorkingDate) {
    const toptions opts;
    const int d = dayNumber(QDate(2020, 12, 31));
    const int july1 = dayNumber(QDate(2020, 7, 1));
    struct tcase {
        const char* what;
        tlistrow row;
        int column;
        QString order;
        std::optional<int> background;
    };
    const tcase cases[] = {
        {"in force, unsorted column", row(d - 100, std::nullopt), 0, QStringLiteral("IROKD"),
         std::nullopt},
        {"sorted column descending", row(d - 100, std::nullopt), 2, QStringLiteral("IROKD"),
         kSortedColumnColour},
        {"sorted column ascending", row(d - 100, std::nullopt), 0, QStringLiteral("INAZEV"),
         kSortedColumnColour},
        {"periodical indexes are not named after the column", row(d - 100, std::nullopt), 3,
         QStringLiteral("IPERIODIKUM"), std::nullopt},
        {"repealed: in force until 30 June", row(d - 1000, july1 - 1), 2, QStringLiteral("IROKD"),
         opts.backgroundColor1z},
        {"last day in force", row(d - 1000, d), 0, QStringLiteral("IROKD"), std::nullopt},
        {"not yet in force", row(d + 1, std::nullopt), 0, QStringLiteral("IROKD"),
         opts.backgroundColor1b},
        {"in force from today", row(d, std::nullopt), 0, QStringLiteral("IROKD"), std::nullopt},
    };
    for (const tcase& c : cases) {
        const tlistcellstyle style = listCellStyle(c.row, c.column, c.order, d, false, opts);
        EXPECT_EQ(style.background, c.background) << c.what;
        // Only the title column, 0, is left-aligned.
        EXPECT_EQ(style.alignRight, c.column != 0) << c.what;
        EXPECT_FALSE(style.red);
    }
    // The fifth argument on its own turns the text red, whatever the act's dates are.
    EXPECT_TRUE(listCellStyle(row(d, std::nullopt), 0, QString(), d, true, opts).red);
}

// The row's number is cleared here, so column 1 must show an empty string.
TEST(ListCells, CellTextsAndStatusPanels) {
    tlistrow r = row(dayNumber(QDate(2014, 1, 1)), std::nullopt);
    r.cislo.reset();
    EXPECT_EQ(listCellText(r, 0), QStringLiteral("Zákon"));
    EXPECT_EQ(listCellText(r, 1), QString());
    EXPECT_EQ(listCellText(r, 2), QStringLiteral("2001"));
    EXPECT_EQ(listCellText(r, 3), QStringLiteral("Sb."));
    // Dates are written as day.month.year without leading zeros. A null last day gives an empty
    // column 6.
    EXPECT_EQ(listCellText(r, 5), QStringLiteral("1.1.2014"));
    EXPECT_EQ(listCellText(r, 6), QString());
    ASSERT_EQ(listColumns().size(), 7u);
    EXPECT_EQ(listColumns()[3].title, QStringLiteral("Period."));
    EXPECT_EQ(listColumns()[0].width, 456);

    // The four counts and the area name fill five panels, and each label is padded with spaces. A
    // count of zero found acts is shown as "-".
    const auto panels = statusPanels(10, 7, 2, 0, QStringLiteral("Daně"));
    ASSERT_EQ(panels.size(), 5u);
    const QStringList labels{QStringLiteral(" Počet celkem: "), QStringLiteral(" Odfiltrovaných: "),
                             QStringLiteral(" Označených: "), QStringLiteral(" Nalezených: "),
                             QStringLiteral(" Oblast práva: ")};
    const QStringList values{QStringLiteral("10"), QStringLiteral("7"), QStringLiteral("2"),
                             QStringLiteral("-"), QStringLiteral("Daně")};
    const int widths[] = {136, 144, 128, 128, 50};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(panels[i].label, labels[qsizetype(i)]);
        EXPECT_EQ(panels[i].value, values[qsizetype(i)]);
        EXPECT_EQ(panels[i].width, widths[i]);
    }
    // Any non-zero found count is shown as its number.
    EXPECT_EQ(statusPanels(0, 0, 0, 3, QString())[3].value, QStringLiteral("3"));
}

}  // namespace
