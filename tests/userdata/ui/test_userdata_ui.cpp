// The user's data through the main window over a real collection and profile: the note editor
// opened by "Poznámka uživatele" (empty and existing notes, read-only until "Upravit
// poznámku", saved only when changed), the list of notes, the bookmark keys, menus, panel and
// rename box, and backup and restore through their file dialogs. Windows are driven by their
// object names; questions are answered by the scripted responder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStringConverter>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <map>
#include <memory>

#include "../../cli/collection.h"
#include "../userdatadb.h"
#include "app/userdatawiring.h"
#include "core/config.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/usagecodes.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/datahooks.h"
#include "list/ui/listtab.h"
#include "list/ui/tfkodex.h"
#include "platform/rtf.h"
#include "support/guiapp.h"
#include "support/modalsteps.h"
#include "support/testenv.h"
#include "userdata/ui/bookmarkpanel.h"
#include "userdata/ui/tfnote.h"
#include "viewer/renderer.h"
#include "viewer/ui/dialogs/tcolorpickerbutton.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/twintext.h"
#include "viewer/ui/viewertabs.h"

using namespace kodex;
using namespace Qt::Literals::StringLiterals;
using userdata::testing::bookmarkRows;
using userdata::testing::noteRows;
using viewer::ui::tviewtabsheet;

namespace {

// One folder for the whole test program. The static keeps it, and the generated collection, alive
// across tests until the process exits.
QTemporaryDir& collectionFolder() {
    static QTemporaryDir folder;
    return folder;
}

using tstep = kodex::testing::tmodalstep;

// Each test gets a full main window over its own copy of the collection, with notes and bookmarks
// wired to the window and the viewer tab host.
class UserDataWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The collection is written only once; later suites reuse the file already in the folder.
        if (!QFile::exists(collectionFolder().path() + u"/PREDPISY.FDB"_s))
            fixture::writeCollection(collectionFolder().path());
    }

    // Options, usage counters, registers and today's date are reset so counters and dates start
    // from known values in every test.
    void SetUp() override {
        options() = toptions{};
        options().intro = false;
        usageCounters() = tusagecounters{};
        list::registers() = list::tregisters();
        setTodayOverride(fixture::workingDay());
        const QString folder = env.path(u"data"_s);
        QDir().mkpath(folder);
        // Copying the collection into this test's own data folder keeps one test's changes out of
        // the next.
        ASSERT_TRUE(QFile::copy(collectionFolder().path() + u"/PREDPISY.FDB"_s,
                                folder + u"/PREDPISY.FDB"_s));
        scope = std::make_unique<tinteractionscope>(interaction);
        startup = tstartup::compute({u"-d="_s + folder});
        tstartup::current() = startup;
        // Order matters: the hooks need the window, the data need the hooks, and the window gets
        // the data attached before create() runs.
        window = std::make_unique<list::ui::Tfkodex>(startup);
        hooks = std::make_unique<list::ui::tkodexdatahooks>(*window, nullptr);
        data = std::make_unique<list::Tdata>(startup, interaction, hooks.get());
        window->attachData(data.get());
        // On failure, the reason from failure() is printed.
        ASSERT_TRUE(data->create()) << data->failure().toStdString();
        options().intro = false;
        window->dataCreated();
        // Applying the show-all filter fills the list with every act before the viewer host is
        // built from the data.
        data->currentFilter = data->showAllFilterRec;
        data->applyCurrentFilter(data->areaName);
        host = std::make_unique<viewer::ui::tviewertabhost>(
            *window, viewer::ui::tviewertabhost::contextOf(*data));
        // connectUserData wires notes and bookmarks into the window's actions and the viewer host;
        // the tests reach notes and bookmarks through the returned object.
        user = app::connectUserData(*window, *host);
        ASSERT_NE(user, nullptr);
        window->resize(1000, 700);
        window->show();
        // Waiting for exposure lets the simulated key and mouse events reach visible widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Teardown runs in reverse dependency order: the host first, then the data are detached from
    // the window before they are destroyed, then the window, hooks and interaction scope go.
    // Today's override is cleared with 0.
    void TearDown() override {
        host.reset();
        if (window) window->attachData(nullptr);
        data.reset();
        window.reset();
        hooks.reset();
        scope.reset();
        setTodayOverride(0);
    }

    // Returns the KODEXY ID of the act with this number and year, or 0 when there is none.
    qint32 actOf(int number, int year) {
        db::Statement st(data->tadata);
        st.prepare(u"select ID from KODEXY where CISLO=:C and ROK=:R"_s);
        st.setInt(u"C"_s, number);
        st.setInt(u"R"_s, year);
        st.execute();
        const qint32 id = st.next() ? qint32(st.getInt(0)) : 0;
        st.close();
        return id;
    }

    // Runs work while steps answer the modal windows by their objectName; a window with no
    // step is rejected. Records the names of the windows seen.
    void drive(const std::function<void()>& work, const std::map<QString, tstep>& steps) {
        kodex::testing::answerModals(work, steps, seen);
    }
    // The action must be enabled; it is triggered inside drive so any modal window it opens is
    // answered by steps.
    void trigger(const char* action, const std::map<QString, tstep>& steps) {
        QAction* a = window->action(QLatin1String(action));
        EXPECT_TRUE(a->isEnabled()) << action;
        drive([a] { a->trigger(); }, steps);
    }

    // Opens act 586/1992 in a viewer tab; most note tests work on its current provision.
    tviewtabsheet* openTax() {
        tviewtabsheet* sheet = host->openAct(actOf(586, 1992));
        EXPECT_NE(sheet, nullptr);
        return sheet;
    }
    // The returned index is used directly to index zone().provisions.
    qint32 current(tviewtabsheet* sheet) { return sheet->viewer()->currentProvision(); }

    // A step that runs once, then closes the window.
    static tstep once(std::function<void(QDialog*)> work) {
        auto done = std::make_shared<bool>(false);
        return [work, done](QDialog* dialog) {
            if (!*done) {
                *done = true;
                work(dialog);
            }
            if (dialog->isVisible()) dialog->reject();
        };
    }

    TestEnv env;
    tstartup startup;
    // Questions take the answers queued by pushAnswer; texts(kind) returns the messages shown, in
    // order, by kind.
    tscriptedinteraction interaction{false};
    std::unique_ptr<tinteractionscope> scope;
    std::unique_ptr<list::ui::Tfkodex> window;
    std::unique_ptr<list::ui::tkodexdatahooks> hooks;
    std::unique_ptr<list::Tdata> data;
    std::unique_ptr<viewer::ui::tviewertabhost> host;
    app::tuserdata* user = nullptr;
    // Names of the modal windows, in the order they appeared while driven.
    QStringList seen;
};

// The note is opened and closed with nothing typed, and no row is left in the profile. The
// counters still record one note written, one view and one deletion.
TEST_F(UserDataWindows, ANoteOpenedAndClosedWithoutTypingLeavesNothing) {
    openTax();
    bool editing = false, sbeditEnabled = true;
    trigger("apoznamka", {{u"Tfnote"_s, once([&](QDialog* d) {
                               auto* note = static_cast<userdata::ui::Tfnote*>(d);
                               editing = note->editing();
                               sbeditEnabled = d->findChild<QToolButton*>(u"sbedit"_s)->isEnabled();
                               // The title quotes the act and provision of the viewer's current
                               // position.
                               EXPECT_EQ(d->windowTitle(), u"Poznámka k \"586/1992 Sb., § 1\""_s);
                           })}});
    EXPECT_EQ(seen, QStringList{u"Tfnote"_s});
    // An empty note opens ready for typing.
    EXPECT_TRUE(editing);
    EXPECT_FALSE(sbeditEnabled);
    EXPECT_TRUE(noteRows(data->dprofile).empty());
    EXPECT_EQ(usageCounters().counter(usage::notesWritten), 1);
    EXPECT_EQ(usageCounters().counter(usage::noteView), 1);
    EXPECT_EQ(usageCounters().counter(usage::notesDeleted), 1);
}

// Typing a character and deleting it leaves the text empty. The row is still stored, and it holds
// valid RTF whose plain text is empty.
TEST_F(UserDataWindows, TypingAndDeletingACharacterStoresAnEmptyDocument) {
    openTax();
    trigger("apoznamka", {{u"Tfnote"_s, once([](QDialog* d) {
                               QTextEdit* rtf = d->findChild<QTextEdit*>(u"rtf"_s);
                               QTest::keyClick(rtf, Qt::Key_X);
                               QTest::keyClick(rtf, Qt::Key_Backspace);
                           })}});
    ASSERT_EQ(noteRows(data->dprofile).size(), 1u);
    userdata::tnotes& notes = user->notes();
    ASSERT_EQ(notes.index().size(), 1u);
    // Each index entry is a pair of act and path, which together form the note key.
    const std::optional<userdata::tnote> note =
        notes.load({notes.index()[0].first, notes.index()[0].second});
    ASSERT_TRUE(note.has_value());
    EXPECT_TRUE(isRtf(note->text));
    EXPECT_EQ(userdata::notePlainText(note->text).trimmed(), QString());
}

TEST_F(UserDataWindows, AnExistingNoteOpensReadOnlyAndIsSavedOnlyWhenChanged) {
    tviewtabsheet* sheet = openTax();
    const qint32 provision = current(sheet);
    const viewer::tprovision p = sheet->viewer()->zone().provisions[size_t(provision)];
    userdata::tnotes& notes = user->notes();
    const userdata::tnotekey key{p.act, p.firstPath};
    // The note is created and saved at a fixed time, so a later save can be told apart by its
    // change time.
    setNowOverride(QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
    notes.openOrCreate(key, u"586/1992 Sb., § 1"_s);
    QTextDocument document;
    document.setPlainText(u"Moje poznámka"_s);
    notes.save(key, writeRtf(document));
    // The gutter shows the mark and the hint from the new generation on.
    const viewer::tprovisionmarks marks = sheet->viewer()->marksOf(provision);
    EXPECT_TRUE(marks.note);
    EXPECT_EQ(sheet->viewer()->zone().provisions[size_t(provision)].noteText, u"Moje poznámka"_s);
    const std::vector<userdata::tnoterow> before = notes.rows(userdata::tnoteorder::none);

    // Any save from here on would stamp 2 February, which the checks below look for.
    setNowOverride(QDateTime(QDate(2024, 2, 2), QTime(9, 0)));
    bool readOnlyFirst = false;
    trigger("apoznamka", {{u"Tfnote"_s, once([&](QDialog* d) {
                               auto* note = static_cast<userdata::ui::Tfnote*>(d);
                               readOnlyFirst = !note->editing();
                               // Typing into a read-only note changes nothing.
                               QTest::keyClick(note->editor(), Qt::Key_Y);
                           })}});
    EXPECT_TRUE(readOnlyFirst);
    // The change time is the same as before, so the note was not saved because nothing changed.
    EXPECT_EQ(notes.rows(userdata::tnoteorder::none)[0].changed, before[0].changed);

    // The sbedit button switches the editor to editing; the appended text counts as a change and
    // is saved on close.
    trigger("apoznamka", {{u"Tfnote"_s, once([&](QDialog* d) {
                               QTest::mouseClick(d->findChild<QToolButton*>(u"sbedit"_s),
                                                 Qt::LeftButton);
                               QTextEdit* rtf = d->findChild<QTextEdit*>(u"rtf"_s);
                               rtf->moveCursor(QTextCursor::End);
                               QTest::keyClicks(rtf, u" a dost"_s);
                           })}});
    const userdata::tnoterow after = notes.rows(userdata::tnoteorder::none)[0];
    // A save keeps the creation time of the first save.
    EXPECT_EQ(after.created, before[0].created);

    // A click on the colour button applies the colour it shows once more: over a selection of
    // two colours it is the colour where the selection ends.
    QColor chosen, clicked;
    trigger("apoznamka",
            {{u"Tfnote"_s, once([&](QDialog* d) {
                  QTest::mouseClick(d->findChild<QToolButton*>(u"sbedit"_s), Qt::LeftButton);
                  auto* colour = d->findChild<viewer::ui::TColorPickerButton*>(u"cpbcolor"_s);
                  QTextEdit* rtf = d->findChild<QTextEdit*>(u"rtf"_s);
                  const auto colourAt = [rtf](int position) {
                      QTextCursor c(rtf->document());
                      c.setPosition(position);
                      return c.charFormat().foreground().color();
                  };
                  rtf->moveCursor(QTextCursor::Start);
                  rtf->moveCursor(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
                  colour->setSelectionColor(Qt::red);
                  // Position 2 lies in the first word, which was just coloured red.
                  chosen = colourAt(2);
                  rtf->moveCursor(QTextCursor::Start);
                  rtf->moveCursor(QTextCursor::End, QTextCursor::KeepAnchor);
                  // With the whole text selected, the selection ends in uncoloured text. The
                  // button click applies that colour to everything, so position 2 turns black.
                  QTest::mouseClick(colour, Qt::LeftButton, {}, QPoint(4, 4));
                  clicked = colourAt(2);
              })}});
    EXPECT_EQ(chosen, QColor(Qt::red));
    EXPECT_EQ(clicked, QColor(Qt::black));
    // The change time comes from the second opening, when the text was edited at 2 February.
    EXPECT_EQ(dateTimeOfNumber(after.changed), QDateTime(QDate(2024, 2, 2), QTime(9, 0)));
    // The colour change leaves the plain text unchanged: it is the first text plus the appended
    // words.
    EXPECT_EQ(userdata::notePlainText(notes.load(key)->text), u"Moje poznámka a dost"_s);
    // Cleared here because TearDown resets only today's date, not the clock.
    setNowOverride(QDateTime());
}

TEST_F(UserDataWindows, ADamagedNoteOpensAsFarAsItReadsAndIsNotOverwritten) {
    tviewtabsheet* sheet = openTax();
    const viewer::tprovision p = sheet->viewer()->zone().provisions[size_t(current(sheet))];
    const userdata::tnotekey key{p.act, p.firstPath};
    userdata::tnotes& notes = user->notes();
    notes.openOrCreate(key, u"586/1992 Sb., § 1"_s);
    // The bytes start as readable RTF and then break off in unclosed groups and an oversized \bin;
    // save stores them as given.
    const QByteArray damaged(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\b Tu\\'e8n\\'e9 za\\u269?\\'e1tek\\par "
        "{{{\\*\\bad \\bin999999 xx");
    notes.save(key, damaged);
    QString shown;
    trigger("apoznamka", {{u"Tfnote"_s, once([&](QDialog* d) {
                               shown =
                                   static_cast<userdata::ui::Tfnote*>(d)->editor()->toPlainText();
                           })}});
    // The editor shows the text it could read before the damage.
    EXPECT_TRUE(shown.startsWith(u"Tu"_s)) << shown.toStdString();
    // Closing without edits leaves the stored bytes unchanged.
    EXPECT_EQ(notes.load(key)->text, damaged);
}

TEST_F(UserDataWindows, TheNoteMarkInTheGutterOpensTheNote) {
    tviewtabsheet* sheet = openTax();
    const qint32 provision = current(sheet);
    const viewer::tprovision p = sheet->viewer()->zone().provisions[size_t(provision)];
    user->notes().openOrCreate({p.act, p.firstPath}, u"586/1992 Sb., § 1"_s);
    // The reload brings the new note into the index, so marksOf reports it.
    user->notes().reload();
    const viewer::tprovisionmarks marks = sheet->viewer()->marksOf(provision);
    ASSERT_TRUE(marks.note);
    // markSlots gives the slot number of the note mark; clicking that slot opens the note. With no
    // steps, drive rejects the Tfnote.
    const int slot = viewer::trenderer::markSlots(marks).note;
    drive([&] { sheet->viewer()->markClicked(provision, slot, marks); }, {});
    EXPECT_EQ(seen, QStringList{u"Tfnote"_s});
    EXPECT_EQ(usageCounters().counter(usage::noteViewIcon), 1);
    EXPECT_EQ(usageCounters().counter(usage::noteView), 1);
    // An existing note is never deleted by closing it, even when empty.
    EXPECT_EQ(noteRows(data->dprofile).size(), 1u);
}

TEST_F(UserDataWindows, AFailedRestoreSaysWhyAndReloadsAllTheSame) {
    user->bookmarks().set(1, 1, u"Jedna"_s, u"§ 1"_s);
    // The file has a database extension but holds plain text, so the restore must refuse it.
    env.writeFile(u"spatna.fdb"_s, "není to databáze");
    const quint32 notes = user->notes().generation();
    const quint32 bookmarks = user->bookmarks().generation();
    const QString folder = env.root();
    trigger("aprofilesrestore",
            {{u"odbackup"_s, once([&](QDialog* d) {
                  static_cast<QFileDialog*>(d)->setDirectory(folder);
                  // fileNameEdit is the line edit of Qt's own file dialog; setting it and
                  // accepting chooses that file.
                  d->findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(u"spatna.fdb"_s);
                  d->accept();
              })}});
    const std::vector<QString> errors = interaction.texts(tinteractionkind::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(u"nejde o zálohu uživatelských dat"_s))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(u"Uživatelská data nebyla změněna."_s));
    // Both generations still rise after the failure, so the notes and bookmarks are reloaded
    // anyway; bookmark 1 keeps its name.
    EXPECT_GT(user->notes().generation(), notes);
    EXPECT_GT(user->bookmarks().generation(), bookmarks);
    EXPECT_EQ(user->bookmarks().slot(1).name, u"Jedna"_s);
}

TEST_F(UserDataWindows, SaveAsWritesRtfOrPlainTextByTheExtension) {
    openTax();
    QString rtfFile = env.path(u"Poznamka.Rtf"_s), txtFile = env.path(u"poznamka.txt"_s);
    trigger("apoznamka", {{u"Tfnote"_s, once([&](QDialog* d) {
                               auto* note = static_cast<userdata::ui::Tfnote*>(d);
                               note->editor()->insertPlainText(u"Řádek"_s);
                               // The extension decides the format whatever its case: ".Rtf" writes
                               // RTF and ".txt" writes plain text in the system encoding.
                               EXPECT_TRUE(note->saveasAccept(rtfFile));
                               EXPECT_TRUE(note->saveasAccept(txtFile));
                           })}});
    QFile rtf(rtfFile), txt(txtFile);
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly) && txt.open(QIODevice::ReadOnly));
    EXPECT_TRUE(isRtf(rtf.readAll()));
    const QByteArray plain = txt.readAll();
    EXPECT_FALSE(isRtf(plain));
    EXPECT_TRUE(
        plain.startsWith(QByteArray(QStringEncoder(QStringConverter::System).encode(u"Řádek"_s))));
    // The folder of the last save is remembered in options().notes.
    EXPECT_EQ(options().notes, env.root());
}

TEST_F(UserDataWindows, TheListOfNotesSortsAndDeletes) {
    userdata::tnotes& notes = user->notes();
    // Three notes under act 1 have the paths B, A and C and use the same strings as names.
    for (const QString& name : {u"B"_s, u"A"_s, u"C"_s}) notes.openOrCreate({1, name}, name);
    QStringList orders;
    const auto names = [](QDialog* d) {
        QTableWidget* grid = d->findChild<QTableWidget*>(u"dbgpoznamky"_s);
        QString s;
        for (int r = 0; r < grid->rowCount(); ++r) s += grid->item(r, 0)->text();
        return s;
    };
    // Answers the delete question with yes.
    interaction.pushAnswer(true);
    trigger("apoznamky",
            {{u"Tfnotes"_s, once([&](QDialog* d) {
                  QHeaderView* header =
                      d->findChild<QTableWidget*>(u"dbgpoznamky"_s)->horizontalHeader();
                  // Three clicks on the name heading give ascending, then descending, then
                  // ascending again, matching nextNoteOrder.
                  for (int click = 0; click < 3; ++click) {
                      Q_EMIT header->sectionClicked(0);
                      orders << names(d);
                  }
                  // The current row is the first: "A".
                  QTest::mouseClick(d->findChild<QPushButton*>(u"bbdelete"_s), Qt::LeftButton);
                  orders << names(d);
              })}});
    // Deleting "A" leaves B and C in the list and two entries in the index.
    EXPECT_EQ(orders, (QStringList{u"ABC"_s, u"CBA"_s, u"ABC"_s, u"BC"_s}));
    EXPECT_EQ(interaction.texts(tinteractionkind::question),
              std::vector<QString>{u"Opravdu chcete odstranit poznámku \"A\" ?"_s});
    EXPECT_EQ(notes.index().size(), 2u);
}

TEST_F(UserDataWindows, CtrlShiftDigitSetsAndClearsAndTheMenusFollow) {
    tviewtabsheet* sheet = openTax();
    QWidget* text = sheet->viewer()->text();
    text->setFocus();
    // Ctrl+Shift+5 sets bookmark 5 on the current provision. The bookmark's name joins the act's
    // number, title and provision, and the gutter shows slot 5.
    QTest::keyClick(text, Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier);
    userdata::tbookmarks& bookmarks = user->bookmarks();
    ASSERT_TRUE(bookmarks.assigned(5));
    EXPECT_EQ(bookmarks.slot(5).name, u"586/1992 Sb. Zákon o daních z příjmů, § 1"_s);
    EXPECT_EQ(sheet->viewer()->marksOf(current(sheet)).bookmark, 5);
    // The action texts are checked only after refreshBookmarkMenus.
    user->refreshBookmarkMenus();
    EXPECT_EQ(window->action(u"abmt5"_s)->text(),
              u"Zrušit záložku 5 - 586/1992 Sb. Zákon o daních z příjmů, § 1"_s);
    // An unassigned slot is shown as "<nepřiřazena>"; going to it is disabled, while setting it
    // from the viewer is enabled.
    EXPECT_EQ(window->action(u"abmg3"_s)->text(), u"Jdi na záložku 3 - <nepřiřazena>"_s);
    EXPECT_FALSE(window->action(u"abmg3"_s)->isEnabled());
    EXPECT_TRUE(window->action(u"abmt3"_s)->isEnabled());
    // The same keys clear the slot again: the gutter shows -1, and both toggles are counted for
    // the menu toggle and the key toggle.
    QTest::keyClick(text, Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(bookmarks.assigned(5));
    EXPECT_EQ(sheet->viewer()->marksOf(current(sheet)).bookmark, -1);
    EXPECT_EQ(usageCounters().counter(usage::toggleBookmark), 2);
    EXPECT_EQ(usageCounters().counter(usage::toggleBookmarkKey), 2);
    // On the list tab an empty slot cannot be set.
    window->tabs()->setCurrentIndex(0);
    user->refreshBookmarkMenus();
    EXPECT_FALSE(window->action(u"abmt3"_s)->isEnabled());
    EXPECT_EQ(window->action(u"abmt3"_s)->text(), u"Vložit záložku 3"_s);
}

TEST_F(UserDataWindows, GoingToABookmarkOfARepealedActOffersItsLastDay) {
    // Act 40/1964 is no longer in force on the working day, so going to its bookmark asks whether
    // to show it at its last day.
    const qint32 old = actOf(40, 1964);
    user->bookmarks().set(2, old, u"Starý zákoník"_s, u"§ 1"_s);
    interaction.pushAnswer(true);
    window->listTab()->setFocus();
    // Ctrl+2 goes to bookmark 2 from the list tab; the queued yes accepts the offered day and
    // opens the act.
    QTest::keyClick(window.get(), Qt::Key_2, Qt::ControlModifier);
    const std::vector<QString> questions = interaction.texts(tinteractionkind::question);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0],
              u"Předpis není účinný k  31.12.2020\r\n\r\nChcete jej zobrazit k  31.12.2013 ?"_s);
    tviewtabsheet* sheet = host->activeSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->currentAct(), old);
    EXPECT_EQ(usageCounters().counter(usage::goToBookmark), 1);
    EXPECT_EQ(usageCounters().counter(usage::goToBookmarkKey), 1);
    // Again: the act is open in a tab now, so the tab is used without a question.
    window->tabs()->setCurrentIndex(0);
    trigger("abmg2", {});
    EXPECT_EQ(interaction.texts(tinteractionkind::question).size(), 1u);
    EXPECT_EQ(host->activeSheet(), sheet);
}

TEST_F(UserDataWindows, RenameAsksAgainAfterARefusal) {
    userdata::tbookmarks& bookmarks = user->bookmarks();
    bookmarks.set(1, 1, u"Jedna"_s, u"§ 1"_s);
    bookmarks.set(6, 1, u"Šest"_s, u"§ 6"_s);
    QStringList shown;
    int round = 0;
    // This step is not wrapped in once, so it answers each of the three rename boxes. The first
    // round types a name already used by slot 6, the second only spaces, and the third a name with
    // surrounding spaces.
    trigger("abmr1", {{u"Tfrename"_s, [&](QDialog* d) {
                           QLineEdit* edit = d->findChild<QLineEdit*>(u"enazev"_s);
                           shown << edit->text();
                           const QString typed[] = {u"Šest"_s, u"   "_s, u" Nová "_s};
                           edit->setText(typed[round++]);
                           d->accept();
                       }}});
    // Each reopened box shows what was typed in the refused round, starting from the current name.
    EXPECT_EQ(shown, (QStringList{u"Jedna"_s, u"Šest"_s, u"   "_s}));
    EXPECT_EQ(interaction.texts(tinteractionkind::error),
              (std::vector<QString>{u"Záložka \"Šest\" již existuje (6)\r\nZadejte jiný název"_s,
                                    u"Název záložky nemůže být prázdný"_s}));
    // The accepted name is stored trimmed.
    EXPECT_EQ(bookmarks.slot(1).name, u"Nová"_s);
}

TEST_F(UserDataWindows, ThePanelShowsTheSlotsAndTogglesWithItsAction) {
    QDockWidget* dock = window->findChild<QDockWidget*>(u"dockzalozky"_s);
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(dock->isVisible());
    trigger("azalozkypanel", {});
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(options().panelBookmarks);
    QListWidget* list = window->findChild<QListWidget*>(u"lbzalozky"_s);
    ASSERT_NE(list, nullptr);
    // The panel always lists 10 items, one per slot, assigned or not.
    EXPECT_EQ(list->count(), 10);
    const int empty = list->visualItemRect(list->item(4)).height();
    user->bookmarks().set(4, 1, u"Velmi dlouhý název záložky, který se do úzkého panelu nevejde"_s,
                          u"§ 1"_s);
    // A long name makes the item taller, so the name wraps instead of being cut off.
    EXPECT_GT(list->visualItemRect(list->item(4)).height(), empty);
    // Delete on an assigned slot asks, default No.
    list->setCurrentRow(4);
    list->setFocus();
    // No answer is queued, so the question takes its default No and slot 4 stays assigned; after
    // the queued yes the next Delete clears it.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(user->bookmarks().assigned(4));
    interaction.pushAnswer(true);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_FALSE(user->bookmarks().assigned(4));
    EXPECT_EQ(
        interaction.texts(tinteractionkind::question).back(),
        u"Zrušit záložku 4 - Velmi dlouhý název záložky, který se do úzkého panelu nevejde"_s);
    // The panel's close button hides it and clears the remembered panel option.
    QTest::mouseClick(window->findChild<QToolButton*>(u"sbclose2"_s), Qt::LeftButton);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_FALSE(options().panelBookmarks);
}

TEST_F(UserDataWindows, BackupRefusesAForeignExtensionThenRestoreAsksPerNote) {
    user->notes().openOrCreate({1, u"§ 1"_s}, u"Poznámka"_s);
    user->bookmarks().set(3, 1, u"Tři"_s, u"§ 1"_s);
    int round = 0;
    const QString folder = env.root();
    // In round 0 a ".txt" name is refused with an error and the dialog comes back. In round 1 the
    // name "zaloha" is accepted and written as zaloha.fdb, so round stops at 2.
    trigger("aprofilesbackup", {{u"sdbackup"_s, [&](QDialog* d) {
                                     if (round > 2) {
                                         d->reject();
                                         return;
                                     }
                                     static_cast<QFileDialog*>(d)->setDirectory(folder);
                                     d->findChild<QLineEdit*>(u"fileNameEdit"_s)
                                         ->setText(round++ == 0 ? u"zaloha.txt"_s : u"zaloha"_s);
                                     d->accept();
                                 }}});
    EXPECT_EQ(round, 2);
    EXPECT_EQ(interaction.texts(tinteractionkind::error),
              std::vector<QString>{u"Nesprávná přípona souboru\r\nPřípona musí být .FDB"_s});
    EXPECT_TRUE(QFile::exists(folder + u"/zaloha.fdb"_s));
    // The report counts the one note and the one bookmark; the backup folder is remembered in
    // options().backup.
    EXPECT_EQ(interaction.texts(tinteractionkind::information).back(),
              u"Zálohování uživatelských dat proběhlo v pořádku\r\n\r\n1  uživatelských "
              "poznámek\r\n1  záložek"_s);
    EXPECT_EQ(QDir(options().backup).absolutePath(), QDir(folder).absolutePath());

    const quint32 generation = user->notes().generation();
    trigger("aprofilesrestore",
            {{u"odbackup"_s, [&](QDialog* d) {
                  static_cast<QFileDialog*>(d)->setDirectory(folder);
                  d->findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(u"zaloha.fdb"_s);
                  d->accept();
              }}});
    // The restore asks one question for the one note in the backup. It then reports 0 notes and 0
    // bookmarks and raises the notes generation.
    EXPECT_EQ(interaction.texts(tinteractionkind::question).size(), 1u);
    EXPECT_EQ(interaction.texts(tinteractionkind::information).back(),
              u"Obnovení uživatelských dat ze zálohy proběhlo v pořádku\r\n\r\n0  uživatelských "
              "poznámek\r\n0  záložek"_s);
    EXPECT_GT(user->notes().generation(), generation);
}

}  // namespace

KODEX_GUI_TEST_APPLICATION();
