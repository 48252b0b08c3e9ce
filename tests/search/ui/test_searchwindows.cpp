// The word search through the main window: "Hledání slov" opens the search dialog, which refuses
// a search of nothing, takes the viewer's selection as its first field and offers "Ve
// vyhledaném textu" only once found text exists; the search window counts what was found, warns
// at the group limit and closes without a result on "Storno" during the search; the found text
// opens in its tab, Tab and Shift+Tab walk its hits, and "Zobrazit celý předpis" opens the act
// with the hits of the last search.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "../searchcorpus.h"
#include "app/searchwiring.h"
#include "core/config.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/usagecodes.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/datahooks.h"
#include "list/ui/listgrid.h"
#include "list/ui/listtab.h"
#include "list/ui/tfkodex.h"
#include "search/ui/tfsearch.h"
#include "search/ui/tfsearching.h"
#include "support/guiapp.h"
#include "support/modalsteps.h"
#include "support/testenv.h"
#include "viewer/copy.h"
#include "viewer/loader.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/twintext.h"
#include "viewer/ui/viewertabs.h"

using namespace kodex;
using namespace Qt::Literals::StringLiterals;
using viewer::ui::tviewkodex;
using viewer::ui::tviewtabsheet;

namespace {

// A function-local static, so the temporary folder lives for the whole program run and is removed
// when the program ends.
QTemporaryDir& corpusFolder() {
    static QTemporaryDir folder;
    return folder;
}

// Holds the identifiers of the corpus, which later tests use to reach its act and versions.
searchtest::tcorpus& corpus() {
    static searchtest::tcorpus c;
    return c;
}

// What to do in a modal window: called again and again while the window is open.
using tstep = kodex::testing::tmodalstep;

class SearchWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Writes the corpus only once; the EditorialSearch suite runs this again and reuses the
        // file and the corpus identifiers already written.
        if (!QFile::exists(corpusFolder().path() + u"/PREDPISY.FDB"_s))
            corpus() = searchtest::writeSearchCorpus(corpusFolder().path());
    }

    // Resets the global options, counters, registers and today override before each test, so no
    // state passes from one test to the next. Each test copies the corpus database into its own
    // folder. The order is fixed: startup settings, window, hooks, data, attaching the data,
    // creation, the show-all filter, the viewer host and the search wiring, and finally showing
    // the window.
    void SetUp() override {
        options() = toptions{};
        options().intro = false;
        usageCounters() = tusagecounters{};
        list::registers() = list::tregisters();
        setTodayOverride(searchtest::searchDay());
        const QString folder = env.path(u"data"_s);
        QDir().mkpath(folder);
        ASSERT_TRUE(
            QFile::copy(corpusFolder().path() + u"/PREDPISY.FDB"_s, folder + u"/PREDPISY.FDB"_s));
        scope = std::make_unique<tinteractionscope>(interaction);
        // Written before tstartup::compute and the window are made; EditorialSearch expects the
        // window to report editorial mode.
        if (editorial()) env.writeFile(u"xdg/Tolvaro.conf"_s, "[General]\nRedakce=true\n");
        startup = tstartup::compute({u"-d="_s + folder});
        tstartup::current() = startup;
        window = std::make_unique<list::ui::Tfkodex>(startup);
        hooks = std::make_unique<list::ui::tkodexdatahooks>(*window, nullptr);
        data = std::make_unique<list::Tdata>(startup, interaction, hooks.get());
        window->attachData(data.get());
        ASSERT_TRUE(data->create()) << data->failure().toStdString();
        options().intro = false;
        window->dataCreated();
        // The show-all filter lists every act of the corpus in the window.
        data->currentFilter = data->showAllFilterRec;
        data->applyCurrentFilter(data->areaName);
        host = std::make_unique<viewer::ui::tviewertabhost>(
            *window, viewer::ui::tviewertabhost::contextOf(*data));
        // Connects the search to the window and the viewer tabs; the tests reach it only through
        // the window's actions.
        app::connectSearch(*window, *host);
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The publisher's editors' mode ("Redakce" in the machine settings).
    virtual bool editorial() const { return false; }

    // Destroys in an order in which nothing outlives what it uses: the host first, the data
    // detached from the window before it is destroyed, and the today override cleared last.
    void TearDown() override {
        host.reset();
        if (window) window->attachData(nullptr);
        data.reset();
        window.reset();
        hooks.reset();
        scope.reset();
        setTodayOverride(0);
    }

    // Triggers action while steps answer the modal windows by their objectName; a window with
    // no step is closed with Storno.
    void drive(const char* action, const std::map<QString, tstep>& steps) {
        QAction* a = window->action(QLatin1String(action));
        EXPECT_TRUE(a->isEnabled()) << action;
        // Triggers the action and feeds each modal window to the step named by its objectName;
        // seen collects the names of the windows that opened.
        kodex::testing::answerModals([a] { a->trigger(); }, steps, seen);
    }

    template <class T>
    static T* child(QWidget* parent, const char* name) {
        // Uses EXPECT, not ASSERT, so a missing widget is reported but null is returned, and the
        // caller then dereferences it.
        T* found = parent->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << "no " << name;
        return found;
    }

    // The search dialog's step: fills the first field (unless null), runs fill, presses
    // "Hledej !" once.
    tstep searchFor(const QString& words, std::function<void(QDialog*)> fill = {}) {
        // The done flag is shared by every copy of the step. A step is called again and again
        // while its window is open, so on the second call the dialog is rejected; this ends the
        // loop when a search is refused and the dialog stays open.
        auto done = std::make_shared<bool>(false);
        return [words, fill, done](QDialog* dialog) {
            if (*done) {
                dialog->reject();
                return;
            }
            *done = true;
            // The first field is set before fill runs, so fill can still change it or any other
            // field before OK is pressed.
            child<QComboBox>(dialog, "cbslovo1")->setEditText(words);
            if (fill) fill(dialog);
            QTest::mouseClick(child<QPushButton>(dialog, "bbok"), Qt::LeftButton);
        };
    }
    // The search window's step: OK once the search is over.
    static tstep confirm() {
        // OK stays disabled while the search runs; the step is called repeatedly until it is
        // enabled and then confirms once.
        return [](QDialog* dialog) {
            QPushButton* ok = child<QPushButton>(dialog, "bbok");
            if (ok->isEnabled()) QTest::mouseClick(ok, Qt::LeftButton);
        };
    }
    // Searches words over every act and confirms the result.
    void searchAll(const QString& words, std::function<void(QDialog*)> more = {}) {
        // The scope "all" is chosen before more runs, so more can still pick another scope.
        drive("asearch",
              {{u"Tfsearch"_s, searchFor(words,
                                         [more](QDialog* d) {
                                             child<QRadioButton>(d, "rbvsechny")->setChecked(true);
                                             if (more) more(d);
                                         })},
               {u"Tfsearching"_s, confirm()}});
    }

    tviewtabsheet* active() const {
        // Null when the current tab is not a viewer sheet.
        return qobject_cast<tviewtabsheet*>(window->tabs()->currentWidget());
    }
    tviewtabsheet* foundText() const {
        // The first viewer sheet that shows found text; null while no search has opened one.
        for (tviewtabsheet* sheet : host->sheets())
            if (sheet->viewer()->viewer().kind() == viewer::kTabFoundText) return sheet;
        return nullptr;
    }
    std::vector<QString> texts(tinteractionkind kind) const { return interaction.texts(kind); }

    TestEnv env;
    tstartup startup;
    tscriptedinteraction interaction{false};
    std::unique_ptr<tinteractionscope> scope;
    std::unique_ptr<list::ui::Tfkodex> window;
    std::unique_ptr<list::ui::tkodexdatahooks> hooks;
    std::unique_ptr<list::Tdata> data;
    std::unique_ptr<viewer::ui::tviewertabhost> host;
    QStringList seen;
};

TEST_F(SearchWindows, RefusesNoWordAndAnEmptyScopeAndStaysOpen) {
    bool stillOpen[2] = {false, false};
    QString marked;
    drive("asearch", {{u"Tfsearch"_s, [&](QDialog* dialog) {
                           auto* ok = child<QPushButton>(dialog, "bbok");
                           // Spaces only count as nothing.
                           child<QComboBox>(dialog, "cbslovo1")->setEditText(u"   "_s);
                           QTest::mouseClick(ok, Qt::LeftButton);
                           // Blank input must leave the dialog open after OK.
                           stillOpen[0] = dialog->isVisible();
                           // No act is marked.
                           child<QComboBox>(dialog, "cbslovo2")->setEditText(u"alfa"_s);
                           // The second field is filled so the word check passes and the empty
                           // marked scope is what refuses the search.
                           child<QRadioButton>(dialog, "rboznacene")->setChecked(true);
                           marked = child<QLabel>(dialog, "lcoznacene")->text();
                           QTest::mouseClick(ok, Qt::LeftButton);
                           stillOpen[1] = dialog->isVisible();
                           dialog->reject();
                       }}});
    EXPECT_TRUE(stillOpen[0]);
    EXPECT_TRUE(stillOpen[1]);
    EXPECT_EQ(marked, u"- 0 předpisů"_s);
    // Both refusals raise one error each, in the order the checks were made.
    EXPECT_EQ(texts(tinteractionkind::error),
              (std::vector<QString>{u"Musíte zadat nějaké slovo"_s,
                                    u"Výsledkem zadaných podmínek je 0 předpisů k prohledání  "
                                    "(filtr + hledání slov)"_s}));
    // The search window never opened, so neither search ran.
    EXPECT_FALSE(seen.contains(u"Tfsearching"_s));
    EXPECT_EQ(foundText(), nullptr);
}

TEST_F(SearchWindows, TheSelectionOfTheViewerBecomesTheFirstField) {
    ASSERT_NE(host->openAct(corpus().act), nullptr);
    tviewkodex* view = active()->viewer();
    const viewer::tdocument& document = view->zone().document;
    // The text of the whole document, from the first character to the last, used to find where
    // "alfa" stands.
    const QString text = viewer::selectionText(document, 0, document.textLength() - 1);
    const qint32 at = qint32(text.indexOf(u"alfa"_s));
    ASSERT_GE(at, 0);
    // Selects 30 characters from "alfa", enough to span more than one word.
    view->text()->setSelection(at, at + 30);
    ASSERT_TRUE(view->hasSelection());
    const viewer::txzonerec& zone = view->zone();
    // The selection is simplified, so runs of whitespace become single spaces, and the dialog's
    // first field must equal this form.
    const QString selected =
        viewer::selectionText(zone.document, zone.selectionStart, zone.selectionEnd).simplified();
    // The selection must hold a space, so the check shows a whole word group is taken, not just
    // one word.
    ASSERT_TRUE(selected.contains(u' ')) << selected.toStdString();

    QString first, second, title, version;
    bool oneAct = false, skipEnabled = true, foundEnabled = true, versionEnabled = false;
    drive("asearch", {{u"Tfsearch"_s, [&](QDialog* dialog) {
                           first = child<QComboBox>(dialog, "cbslovo1")->currentText();
                           second = child<QComboBox>(dialog, "cbslovo2")->currentText();
                           title = child<QLabel>(dialog, "lcjeden")->text();
                           version = child<QLabel>(dialog, "ldjeden")->text();
                           oneAct = child<QRadioButton>(dialog, "rbjeden")->isChecked();
                           skipEnabled = child<QCheckBox>(dialog, "cbnovely")->isEnabled();
                           versionEnabled = child<QLabel>(dialog, "ldjeden")->isEnabled();
                           foundEnabled = child<QRadioButton>(dialog, "rbvyhledane")->isEnabled();
                           dialog->reject();
                       }}});
    EXPECT_EQ(first, selected);
    EXPECT_TRUE(second.isEmpty());
    EXPECT_EQ(title, u"Zákon o hledání"_s);
    EXPECT_FALSE(version.isEmpty());
    EXPECT_TRUE(oneAct);
    EXPECT_TRUE(versionEnabled);
    // One act has no amendments to leave out.
    EXPECT_FALSE(skipEnabled);
    // No search has opened found text yet.
    EXPECT_FALSE(foundEnabled);
}

TEST_F(SearchWindows, ASearchOpensTheFoundTextAndTabWalksItsGroups) {
    searchAll(u"alfa beta"_s);
    EXPECT_TRUE(seen.contains(u"Tfsearching"_s));
    tviewtabsheet* sheet = foundText();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(active(), sheet);
    tviewkodex* view = sheet->viewer();
    EXPECT_EQ(view->viewer().zone.caption, u"Vyhledaný text"_s);
    // Showing the whole act becomes possible once found text exists.
    EXPECT_TRUE(window->action(u"asearchexpand"_s)->isEnabled());
    // Two groups of two words: four marks, Tab stops at the first word of each group.
    const auto& marks = view->zone().hitMarks;
    // Two groups of two words each give four marks.
    ASSERT_EQ(marks.size(), 4u);
    std::vector<qint32> firsts;
    // Word number 1 marks the first word of a group; only those are Tab stops.
    for (const auto& mark : marks)
        if (mark.wordNo == 1) firsts.push_back(mark.start);
    ASSERT_EQ(firsts.size(), 2u);
    view->hideToc();
    view->text()->setCaretPosition(firsts[0], true);
    // The part after "/" in the status is the total of 4 marks.
    EXPECT_EQ(view->statusPosition().section(u'/', 1), u"4"_s);
    QTest::keyClick(view->text(), Qt::Key_Tab);
    EXPECT_EQ(view->text()->caretPosition(), firsts[1]);
    // Tab on the last group stays there instead of wrapping around to the first.
    QTest::keyClick(view->text(), Qt::Key_Tab);
    EXPECT_EQ(view->text()->caretPosition(), firsts[1]);
    QTest::keyClick(view->text(), Qt::Key_Backtab);
    EXPECT_EQ(view->text()->caretPosition(), firsts[0]);
    // Back on the first group, the status shows position 1.
    EXPECT_TRUE(view->statusPosition().startsWith(u"1/"_s));
    // The table of hits counts the hits of each row.
    qint32 counted = 0;
    // The hit counts add up to 2, one per group, not one per marked word.
    for (const auto& p : view->zone().provisions) counted += p.hitCount;
    EXPECT_EQ(counted, 2);

    // Now the found text can be searched, and it is searched at its own versions only.
    bool foundEnabled = false, versionsEnabled = true, versionsChecked = true;
    // All versions is checked before found text is chosen, so the results show that choosing found
    // text both clears and disables it.
    drive("asearch",
          {{u"Tfsearch"_s, searchFor(u"beta"_s,
                                     [&](QDialog* d) {
                                         auto* found = child<QRadioButton>(d, "rbvyhledane");
                                         foundEnabled = found->isEnabled();
                                         child<QCheckBox>(d, "cbhladiny")->setChecked(true);
                                         QTest::mouseClick(found, Qt::LeftButton);
                                         versionsEnabled =
                                             child<QCheckBox>(d, "cbhladiny")->isEnabled();
                                         versionsChecked =
                                             child<QCheckBox>(d, "cbhladiny")->isChecked();
                                     })},
           {u"Tfsearching"_s, confirm()}});
    EXPECT_TRUE(foundEnabled);
    EXPECT_FALSE(versionsEnabled);
    EXPECT_FALSE(versionsChecked);
    // The second search reuses the same tab rather than opening another.
    ASSERT_EQ(host->sheets().size(), 1u) << "the tab of found text is reused";
    // "beta" is one word in each of the two groups, which gives 2 marks.
    EXPECT_EQ(foundText()->viewer()->zone().hitMarks.size(), 2u);

    // "psí" stands in a block the found text does not show: nothing is found, nothing opens.
    QString groups;
    drive("asearch",
          {{u"Tfsearch"_s,
            searchFor(u"psí"_s,
                      [](QDialog* d) { child<QRadioButton>(d, "rbvyhledane")->setChecked(true); })},
           {u"Tfsearching"_s, [&](QDialog* d) {
                QPushButton* ok = child<QPushButton>(d, "bbok");
                // Waits for OK to be enabled, that is until the search is over, before reading the
                // group count.
                if (!ok->isEnabled()) return;
                groups = child<QLabel>(d, "lslov")->text();
                QTest::mouseClick(ok, Qt::LeftButton);
            }}});
    EXPECT_EQ(groups, u"0"_s);
    // A search that finds nothing leaves the earlier found text and its 2 marks in place.
    EXPECT_EQ(foundText()->viewer()->zone().hitMarks.size(), 2u);
}

TEST_F(SearchWindows, OneActOnTheListTabIsTheListsCurrentActAtTheWorkingDate) {
    // Puts the list's current row on the corpus act, which the dialog then offers as its single
    // act.
    window->listTab()->grid()->goToAct(corpus().act);
    QString title, version;
    drive("asearch", {{u"Tfsearch"_s, [&](QDialog* d) {
                           title = child<QLabel>(d, "lcjeden")->text();
                           version = child<QLabel>(d, "ldjeden")->text();
                           d->reject();
                       }}});
    EXPECT_EQ(title, u"Zákon o hledání"_s);
    // The version shown is the one the registers give for this act on the search day.
    EXPECT_EQ(version, list::registers().versionText(corpus().act, searchtest::searchDay()));
    // "nový" stands only in the version in force then, "starý" only in the older one.
    for (const auto& [word, found] : {std::pair{u"nový"_s, true}, std::pair{u"starý"_s, false}}) {
        QString groups;
        drive("asearch", {{u"Tfsearch"_s, searchFor(word)},
                          {u"Tfsearching"_s, [&](QDialog* d) {
                               QPushButton* ok = child<QPushButton>(d, "bbok");
                               if (!ok->isEnabled()) return;
                               groups = child<QLabel>(d, "lslov")->text();
                               QTest::mouseClick(ok, Qt::LeftButton);
                           }}});
        EXPECT_EQ(groups, found ? u"1"_s : u"0"_s) << word.toStdString();
    }
}

TEST_F(SearchWindows, TheStatesFollowTheRadioButtonsAndAllVersions) {
    struct tstate {
        bool dateVisible, exclamation, bold;
        QColor background;
    };
    tstate before{}, after{};
    bool allChecked = false;
    drive("asearch", {{u"Tfsearch"_s, [&](QDialog* d) {
                           // Records the date label, the exclamation label, the bold font and the
                           // dialog background at one moment.
                           const auto take = [&](tstate& s) {
                               s.dateVisible = child<QLabel>(d, "ldvsechny")->isVisible();
                               s.exclamation = child<QLabel>(d, "lvykricnik")->isVisible();
                               s.bold = child<QLabel>(d, "lcvsechny")->font().bold();
                               s.background = d->palette().color(QPalette::Window);
                           };
                           take(before);
                           // A click on a scope's label checks its radio button.
                           QTest::mouseClick(child<QLabel>(d, "lcvsechny"), Qt::LeftButton);
                           allChecked = child<QRadioButton>(d, "rbvsechny")->isChecked();
                           QTest::mouseClick(child<QCheckBox>(d, "cbhladiny"), Qt::LeftButton);
                           take(after);
                           d->reject();
                       }}});
    EXPECT_TRUE(allChecked);
    EXPECT_FALSE(before.dateVisible);
    EXPECT_FALSE(before.exclamation);
    EXPECT_FALSE(before.bold);
    // Before all versions is checked, the background is not the warning colour that after must
    // show.
    EXPECT_NE(before.background, QColor(255, 124, 128));
    EXPECT_TRUE(after.dateVisible);
    EXPECT_TRUE(after.exclamation);
    EXPECT_TRUE(after.bold);
    EXPECT_EQ(after.background, QColor(255, 124, 128));
}

TEST_F(SearchWindows, TheWholeActOpensWithTheHitsOfItsVersion) {
    searchAll(u"alfa beta"_s);
    tviewtabsheet* found = foundText();
    ASSERT_NE(found, nullptr);
    tviewkodex* view = found->viewer();
    view->hideToc();
    // Puts the caret on the first hit so that the current provision row is the row of the first
    // group.
    view->text()->setCaretPosition(view->zone().hitMarks.front().start, true);
    const qint32 index = view->currentProvision();
    ASSERT_GE(index, 0);
    // Copied before the new tab opens, so the row's version can be compared once the act is shown.
    const viewer::tprovision row = view->zone().provisions[size_t(index)];
    const qint32 before = usageCounters().counter(usage::searchShowWholeAct);
    // No modal window is expected; any that opens is closed with Storno by drive.
    drive("asearchexpand", {});
    tviewtabsheet* act = active();
    ASSERT_NE(act, nullptr);
    ASSERT_NE(act, found);
    EXPECT_EQ(act->viewer()->viewer().kind(), viewer::kTabAct);
    // The act opens at the version of the row the caret was on, not necessarily its current
    // version.
    EXPECT_EQ(act->viewer()->zone().versionId, row.versionId);
    // One group of two words lies in that version.
    EXPECT_EQ(act->viewer()->zone().hitMarks.size(), 2u);
    // Each showing of the whole act adds exactly one to its usage counter.
    EXPECT_EQ(usageCounters().counter(usage::searchShowWholeAct), before + 1);
}

TEST_F(SearchWindows, TheGroupLimitIsAnnouncedAndTheFirstGroupsShown) {
    QString groups;
    bool timeVisible = true;
    drive("asearch",
          {{u"Tfsearch"_s,
            searchFor(u"opak"_s,
                      [](QDialog* d) { child<QRadioButton>(d, "rbvsechny")->setChecked(true); })},
           {u"Tfsearching"_s, [&](QDialog* d) {
                QPushButton* ok = child<QPushButton>(d, "bbok");
                if (!ok->isEnabled()) return;
                groups = child<QLabel>(d, "lslov")->text();
                // The time label stays hidden outside editorial mode.
                timeVisible = child<QLabel>(d, "lcas")->isVisible();
                QTest::mouseClick(ok, Qt::LeftButton);
            }}});
    // More groups exist, but the count stops at the limit of 500.
    EXPECT_EQ(groups, u"500"_s);
    EXPECT_FALSE(timeVisible);
    EXPECT_EQ(texts(tinteractionkind::information),
              std::vector<QString>{u"Příliš mnoho vyhledaných slov - zobrazím jich pouze 500"_s});
    ASSERT_NE(foundText(), nullptr);
    // Only the first 500 groups are marked in the found text.
    EXPECT_EQ(foundText()->viewer()->zone().hitMarks.size(), 500u);
}

// The heading row of a version opens both the act and the version in found text over all
// versions; its hits are still marked and counted once.
TEST_F(SearchWindows, AHitInAHeadingIsCountedOnceOverAllVersions) {
    QString groups;
    drive("asearch",
          {{u"Tfsearch"_s, searchFor(u"ledna"_s,
                                     [](QDialog* d) {
                                         child<QRadioButton>(d, "rbvsechny")->setChecked(true);
                                         // Checking all versions makes a version's heading row
                                         // open both the act and the version.
                                         child<QCheckBox>(d, "cbhladiny")->setChecked(true);
                                     })},
           {u"Tfsearching"_s, [&](QDialog* d) {
                QPushButton* ok = child<QPushButton>(d, "bbok");
                if (!ok->isEnabled()) return;
                groups = child<QLabel>(d, "lslov")->text();
                QTest::mouseClick(ok, Qt::LeftButton);
            }}});
    ASSERT_NE(foundText(), nullptr);
    const viewer::txzonerec& zone = foundText()->viewer()->zone();
    EXPECT_GE(groups.toInt(), 2);
    // Each group gives exactly one mark, even though the heading appears twice.
    EXPECT_EQ(qint32(zone.hitMarks.size()), groups.toInt());
    qint32 counted = 0;
    for (const auto& p : zone.provisions) counted += p.hitCount;
    // The provisions' hit counts add up to the group count, so no hit is counted twice.
    EXPECT_EQ(counted, groups.toInt());
}

TEST_F(SearchWindows, StornoDuringTheSearchClosesWithoutAResult) {
    bool clickedWhileSearching = false;
    int words = 0;
    bool okEnabled = true;
    QString status;
    // "opak" reaches the group limit, whose warning a cancelled search does not give.
    drive("asearch", {{u"Tfsearch"_s,
                       searchFor(u"opak"_s,
                                 [](QDialog* d) {
                                     child<QComboBox>(d, "cbslovo2")->setEditText(u"alfa beta"_s);
                                     child<QRadioButton>(d, "rbvsechny")->setChecked(true);
                                 })},
                      {u"Tfsearching"_s, [&](QDialog* d) {
                           // Acts only once, and only while the search is still running.
                           auto* window = qobject_cast<search::ui::Tfsearching*>(d);
                           if (window == nullptr || !window->searching() || clickedWhileSearching)
                               return;
                           clickedWhileSearching = true;
                           // The bar's maximum is the number of words searched: "opak" plus "alfa
                           // beta" makes 3.
                           words = child<QProgressBar>(d, "pbhledani")->maximum();
                           okEnabled = child<QPushButton>(d, "bbok")->isEnabled();
                           status = child<QLabel>(d, "lstatus")->text();
                           // Storno only asks the search to stop; the window closes after the
                           // engine finishes.
                           QTest::mouseClick(child<QPushButton>(d, "bbstorno"), Qt::LeftButton);
                           // The window stays until the engine is done.
                           EXPECT_TRUE(d->isVisible());
                       }}});
    EXPECT_TRUE(clickedWhileSearching);
    EXPECT_EQ(words, 3);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(status, u"Probíhá hledání ..."_s);
    // No modal window is left open, no found text is opened and no limit warning is given.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(foundText(), nullptr);
    EXPECT_TRUE(texts(tinteractionkind::information).empty());
}

// A database error ends the search: the window stays open with OK disabled and the error
// shown, and Storno closes it without a result.
TEST_F(SearchWindows, AnErrorEndsTheSearchAndOnlyStornoCloses) {
    db::Transaction idle(data->ddata);  // never started: every statement in it fails
    search::tsearchengine engine(idle, list::registers());
    engine.queries[0] = u"alfa"_s;
    engine.options.scope = search::scopeAll;
    search::tscopecontext context;
    context.workingDay = searchtest::searchDay();
    // The scope must not be empty, so the engine actually runs and reaches the failing statements.
    ASSERT_GT(engine.buildScope(context), 0);
    bool okEnabled = true;
    bool failed = false;
    // A zero-interval timer fires on each pass of the modal event loop and waits until the window
    // is visible, has stopped searching and reports the failure.
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* w = qobject_cast<search::ui::Tfsearching*>(QApplication::activeModalWidget());
        if (w == nullptr || !w->isVisible() || w->searching() || !w->failed()) return;
        failed = true;
        okEnabled = child<QPushButton>(w, "bbok")->isEnabled();
        QTest::mouseClick(child<QPushButton>(w, "bbstorno"), Qt::LeftButton);
    });
    timer.start();
    // Blocks until the search window closes; the timer above is what closes it.
    const bool result = search::ui::Tfsearching::execute(window.get(), engine, nullptr);
    timer.stop();
    EXPECT_FALSE(result);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(okEnabled);
    // The failure raises a single error message.
    EXPECT_EQ(texts(tinteractionkind::error).size(), 1u);
}

TEST_F(SearchWindows, TheHistoryKeepsEachFieldsWords) {
    searchAll(u"alfa beta"_s);
    QStringList history;
    drive("asearch", {{u"Tfsearch"_s, [&](QDialog* d) {
                           auto* box = child<QComboBox>(d, "cbslovo1");
                           // Reads every entry of the first field's history list.
                           for (int i = 0; i < box->count(); ++i) history << box->itemText(i);
                           d->reject();
                       }}});
    EXPECT_EQ(history, QStringList{u"alfa beta"_s});
}

// "Vynechat znění novel" starts as the configuration stored it and is stored back on OK.
TEST_F(SearchWindows, SkippingAmendmentsIsKeptInTheConfiguration) {
    // The stored value is cleared first, so the checkbox must start unchecked.
    options().searchNovels = false;
    bool checked = true;
    drive("asearch",
          {{u"Tfsearch"_s, searchFor(u"alfa"_s,
                                     [&](QDialog* d) {
                                         auto* box = child<QCheckBox>(d, "cbnovely");
                                         checked = box->isChecked();
                                         child<QRadioButton>(d, "rbvsechny")->setChecked(true);
                                         // Checked in the dialog, then confirmed through the
                                         // search, so OK must store true back.
                                         box->setChecked(true);
                                     })},
           {u"Tfsearching"_s, confirm()}});
    EXPECT_FALSE(checked);
    EXPECT_TRUE(options().searchNovels);
}

class EditorialSearch : public SearchWindows {
  protected:
    // Makes SetUp write the editorial setting before the window is built.
    bool editorial() const override { return true; }
};

TEST_F(EditorialSearch, HasNoGroupLimitAndShowsTheTime) {
    ASSERT_TRUE(window->editorial());
    QString groups, time;
    bool timeVisible = false;
    drive("asearch",
          {{u"Tfsearch"_s,
            searchFor(u"opak"_s,
                      [](QDialog* d) { child<QRadioButton>(d, "rbvsechny")->setChecked(true); })},
           {u"Tfsearching"_s, [&](QDialog* d) {
                QPushButton* ok = child<QPushButton>(d, "bbok");
                if (!ok->isEnabled()) return;
                groups = child<QLabel>(d, "lslov")->text();
                time = child<QLabel>(d, "lcas")->text();
                timeVisible = child<QLabel>(d, "lcas")->isVisible();
                QTest::mouseClick(ok, Qt::LeftButton);
            }}});
    // All 700 groups are shown, past the 500 limit that applies outside editorial mode.
    EXPECT_EQ(groups, u"700"_s);
    EXPECT_TRUE(timeVisible);
    EXPECT_TRUE(time.endsWith(u" s"_s)) << time.toStdString();
    // No limit warning is raised in editorial mode.
    EXPECT_TRUE(texts(tinteractionkind::information).empty());
    ASSERT_NE(foundText(), nullptr);
    EXPECT_EQ(foundText()->viewer()->zone().hitMarks.size(), 700u);
}

// The usage activities of a search, by its queries and options.
TEST(SearchActivities, FollowTheQueriesAndOptions) {
    struct tcase {
        std::array<QString, 3> queries;
        search::tsearchoptions options;
        std::vector<int> codes;
    };
    // Options left at their defaults.
    search::tsearchoptions initial;
    search::tsearchoptions found;
    found.typedFormOnly = true;
    found.scope = search::scopeFoundText;
    found.footnotes = false;
    found.comments = true;
    found.skipAmendments = false;
    // Each case lists its expected codes; the vectors are compared with ==, so both the order and
    // the count must match.
    const tcase cases[] = {
        {{u"alfa"_s, QString(), QString()}, initial, {23, 25, 29, 31, 35}},
        {{u"a b"_s, u"a b c"_s, u"a b c d e"_s}, found, {24, 26, 27, 28, 30}},
        {{QString(), u"  "_s, u"slovo"_s}, found, {24, 25, 30}},
    };
    for (const tcase& c : cases)
        EXPECT_EQ(search::ui::searchActivities(c.queries, c.options), c.codes);
}

}  // namespace

KODEX_GUI_TEST_APPLICATION();
