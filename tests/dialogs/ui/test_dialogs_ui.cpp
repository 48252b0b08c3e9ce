// The tips dialog over TIPTRIK (titles, "<%d>" for blank ones, the chosen tip's description
// and text, an empty table) and the introduction with its check box kept across starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "cli/collection.h"
#include "core/config.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "datagen/builder.h"
#include "db/firebird.h"
#include "dialogs/tips.h"
#include "dialogs/ui/tfintro.h"
#include "dialogs/ui/tftiptricks.h"
#include "list/tdata.h"
#include "support/guiapp.h"
#include "support/testenv.h"

KODEX_GUI_TEST_APPLICATION();

using namespace kodex;
using namespace kodex::dialogs;

namespace {

const db::Credentials kCredentials{QStringLiteral("SYSDBA"), QStringLiteral("quillbark")};

// Wraps an RTF fragment in a minimal RTF document whose header declares code page 1250 and a font
// of charset 238, and closes it with \par so the body forms a single paragraph.
QByteArray tipRtf(const char* body) {
    return QByteArray("{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset238 Arial;}}\\f0 ") +
           body + "\\par}";
}

// A data database with only the given tips.
class Tips : public ::testing::Test {
  protected:
    // Builds PREDPISY.FDB in the test environment from the given tips only. The inner scope
    // destroys the builder after finish() so the file is complete before it is opened. Clearing
    // tipList() drops tips kept from an earlier test, so the dialog reads them from this database.
    void open(const std::vector<datagen::Tip>& tips) {
        const QString path = env.path(QStringLiteral("PREDPISY.FDB"));
        {
            datagen::DataBuilder builder(path);
            for (const datagen::Tip& tip : tips) builder.addTip(tip);
            builder.finish();
        }
        database.open(path, kCredentials);
        tipList().clear();
    }
    TestEnv env;
    db::Database database;
    // Declared after database, so it is built after it and destroyed before it.
    db::Transaction tr{database};
};

TEST_F(Tips, ListsTheTitlesAndShowsTheChosenTip) {
    // The tips are added as 3, 1, 2 but the list shows them ordered by that first field. Titles
    // are trimmed, and the blank title of tip 2 is shown as "<2>".
    open({{3, QStringLiteral("Záložky"), QStringLiteral("Záložky si pamatují ustanovení."),
           tipRtf("Z\\'e1lo\\'9eka"), 0},
          {1, QStringLiteral("  Rychlé hledání "), QStringLiteral("Předpis najdete rychle."),
           tipRtf("Stiskn\\'ecte {\\b Ctrl+J}."), 0},
          {2, QStringLiteral("   "), QStringLiteral("Tip bez názvu"), QByteArray("prostý text"),
           0}});
    dialogs::ui::Tftiptricks dialog(nullptr, tr);
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lbtiptricks"));
    auto* description = dialog.findChild<QLabel*>(QStringLiteral("mpopis"));
    auto* text = dialog.findChild<QTextEdit*>(QStringLiteral("retext"));
    ASSERT_TRUE(list && description && text);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Rychlé hledání"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("<2>"));
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Záložky"));
    // The first row is chosen when the dialog opens, so the boxes already show tip 1.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(description->text(), QStringLiteral("Předpis najdete rychle."));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Stiskněte Ctrl+J."));
    EXPECT_GE(dialog.minimumWidth(), 640);
    EXPECT_GE(dialog.minimumHeight(), 475);

    list->setCurrentRow(2);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Záložka"));
    // Row 1 is tip 2, whose text is plain rather than RTF.
    list->setCurrentRow(1);
    EXPECT_EQ(description->text(), QStringLiteral("Tip bez názvu"));
    EXPECT_EQ(text->toPlainText(), QString()) << "a text that is not RTF shows nothing";

    // The list is kept for the rest of the run.
    EXPECT_EQ(tipList().tips().size(), 3u);
}

// With no rows nothing is chosen, so both boxes stay empty.
TEST_F(Tips, AnEmptyTableGivesAnEmptyListAndEmptyBoxes) {
    open({});
    dialogs::ui::Tftiptricks dialog(nullptr, tr);
    EXPECT_EQ(dialog.findChild<QListWidget*>(QStringLiteral("lbtiptricks"))->count(), 0);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("mpopis"))->text(), QString());
    EXPECT_EQ(dialog.findChild<QTextEdit*>(QStringLiteral("retext"))->toPlainText(), QString());
}

// Runs the data module three times with the same startup, resetting options() between runs as a
// new start would. Whatever the check box was left at must come back from stored settings, not
// from memory.
TEST(Introduction, ShowsOurDocumentAndKeepsTheCheckBoxAcrossStarts) {
    TestEnv env;
    // Defaults, so an option changed by an earlier test cannot leak into this one.
    options() = toptions{};
    // A fixed today for the collection; it is reset to 0 at the end of the test so later tests use
    // the real date.
    setTodayOverride(fixture::workingDay());
    const QString folder = env.path(QStringLiteral("data"));
    fixture::writeCollection(folder);
    tscriptedinteraction interaction(false);
    tinteractionscope scope(interaction);
    const tstartup startup = tstartup::compute({QStringLiteral("-d=") + folder});
    {
        list::Tdata data(startup, interaction);
        ASSERT_TRUE(data.create());
        // Built after data.create(), so it reads the intro option loaded by that run.
        dialogs::ui::Tfintro dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Úvod"));
        EXPECT_EQ(dialog.size(), QSize(560, 424));
        auto* text = dialog.findChild<QTextEdit*>(QStringLiteral("reintro"));
        auto* show = dialog.findChild<QCheckBox*>(QStringLiteral("cbshow"));
        ASSERT_TRUE(text && show);
        EXPECT_EQ(show->text(), QStringLiteral("Zobrazovat při spuštění"));
        const QTextBlock first = text->document()->begin();
        EXPECT_EQ(first.text(), QStringLiteral("Vítejte v programu Kodex"));
        EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("Jdi na předpis")));
        EXPECT_TRUE(show->isChecked()) << "shown at start by default";
        // The dialog is shown and events are processed, so the text is laid out before its scroll
        // position is checked.
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(text->verticalScrollBar()->value(), 0) << "the introduction opens at its top";
        show->setChecked(false);
        // Closing with Escape still stores the unchecked box at once.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(options().intro);
    }
    // Only a stored value can now make intro false again.
    options() = toptions{};
    {
        list::Tdata data(startup, interaction);
        ASSERT_TRUE(data.create());
        EXPECT_FALSE(options().intro);
        // With intro off, showAtStart shows nothing and returns false.
        EXPECT_FALSE(dialogs::ui::Tfintro::showAtStart(nullptr));
        dialogs::ui::Tfintro dialog;
        auto* show = dialog.findChild<QCheckBox*>(QStringLiteral("cbshow"));
        EXPECT_FALSE(show->isChecked());
        show->setChecked(true);
        // Cancel also stores the check box state, here true.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("bbcancel")),
                          Qt::LeftButton);
        EXPECT_TRUE(options().intro);
    }
    options() = toptions{};
    // Set to false before create(), so the true read in the block below can only come from what
    // the second run stored.
    options().intro = false;
    {
        list::Tdata data(startup, interaction);
        ASSERT_TRUE(data.create());
        EXPECT_TRUE(options().intro);
    }
    setTodayOverride(0);
}

}  // namespace
