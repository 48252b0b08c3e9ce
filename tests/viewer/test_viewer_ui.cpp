// The viewer's windows over a real collection: opening the list's act in the main window, the
// question for an act not in force, tab kinds and their reuse, closing with the messages that
// bring back the window a tab came from, the zoom box, the toolbar's states, the table of
// contents with its keys, and the status bar.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "core/config.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "list/ui/tfkodex.h"
#include "support/guiapp.h"
#include "support/testenv.h"
#include "viewer/toc.h"
#include "viewer/ui/ttocgrid.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/twintext.h"
#include "viewer/ui/viewertabs.h"
#include "viewerdb.h"
#include "windowtest.h"

namespace kodex::viewer::ui {
namespace {

using testing::tviewercollection;
using testing::workingDay;

// The collection is built once for all tests: building it takes a few seconds.
tviewercollection& collection() {
    static tviewercollection c;
    return c;
}

// Unlike the dialogs fixture, this one uses the default startup.
class ViewerWindows : public testing::tviewerwindowtest {
  protected:
    ViewerWindows() : tviewerwindowtest([] { return collection().context(workingDay()); }) {}

    // Tab 0 holds the list, so act tabs start at index 1. The cast gives null for a widget that is
    // not a view sheet.
    tviewtabsheet* sheet(int index) const {
        return qobject_cast<tviewtabsheet*>(window_.tabs()->widget(index));
    }
    tviewtabsheet* active() const {
        return qobject_cast<tviewtabsheet*>(window_.tabs()->currentWidget());
    }
    // Returns the loader's result directly; it is null when opening fails.
    tviewer* openVersion(qint32 idn, quint8 kind, quint8 subKind) {
        tloader loader(collection().context(workingDay()), host_);
        return loader.openVersion(idn, -1, kind, subKind, workingDay());
    }
};

TEST_F(ViewerWindows, OpensTheListsActInANewTabShowingItsText) {
    // The list's request opens the act in tab 1, named by the act's title. The version shown is
    // the amended one, the version in force at the working day, with the text visible and the
    // contents hidden.
    Q_EMIT window_.openActRequested(collection().act);
    ASSERT_EQ(window_.tabs()->count(), 2);
    tviewtabsheet* tab = active();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(window_.tabs()->tabText(1), QStringLiteral("Zákon o zkoušce zobrazení"));
    EXPECT_EQ(tab->kind(), kTabAct);
    tviewkodex* viewer = tab->viewer();
    EXPECT_TRUE(viewer->text()->isVisible());
    EXPECT_FALSE(viewer->toc()->isVisible());
    EXPECT_EQ(viewer->zone().versionId, collection().amendedVersion);
    EXPECT_TRUE(viewer->zone().document.hasAmended);
    // The caret stands at the act's first level; the caption is its provision's path label.
    EXPECT_EQ(viewer->text()->caretPosition(), 1);
    EXPECT_TRUE(window_.windowTitle().startsWith(QStringLiteral("10/2020 Sb.")));
    // The status position starts at "0%", at the top of the text.
    EXPECT_EQ(viewer->statusPosition(), QStringLiteral("0%"));
    EXPECT_TRUE(viewer->statusHelp().contains(QStringLiteral("F4 obsah/text předpisu")));
    EXPECT_TRUE(viewer->versionLabel()->text().startsWith(QStringLiteral("Ve znění: 11/2021")));
    // A second opening makes a second tab.
    Q_EMIT window_.openActRequested(collection().act);
    EXPECT_EQ(window_.tabs()->count(), 3);
}

TEST_F(ViewerWindows, AsksBeforeOpeningAnActThatIsNotInForce) {
    // Answering No opens nothing. The question names the working day and the date the act can
    // still be shown at.
    interaction_.pushAnswer(false);
    Q_EMIT window_.openActRequested(collection().repealedAct);
    EXPECT_EQ(window_.tabs()->count(), 1);
    const std::vector<QString> questions = interaction_.texts(tinteractionkind::question);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], QStringLiteral("Předpis není účinný k  31.12.2021\r\n\r\nChcete jej "
                                           "zobrazit k  31.12.2009 ?"));
    // Answering Yes opens the act in a new tab.
    interaction_.pushAnswer(true);
    Q_EMIT window_.openActRequested(collection().repealedAct);
    ASSERT_EQ(window_.tabs()->count(), 2);
    EXPECT_EQ(active()->viewer()->zone().actId, collection().repealedAct);
}

TEST_F(ViewerWindows, TabsOfKindsOneToThreeAreReused) {
    struct tcase {
        quint8 kind, subKind;
        int tabsAfterTwo;
    } cases[] = {{kTabAct, 0, 3}, {kTabPeriodicals, 0, 2}, {kTabHistory, 1, 2}};
    for (const tcase& c : cases) {
        while (window_.tabs()->count() > 1) window_.freeActTab(window_.tabs()->widget(1));
        ASSERT_NE(openVersion(collection().firstVersion, c.kind, c.subKind), nullptr);
        tviewkodex* first = active()->viewer();
        // The second opening of a reusable kind gets a new viewer in the same page, filled by
        // reading the version again.
        const quint8 subKind = c.kind == kTabHistory ? 3 : c.subKind;
        ASSERT_NE(openVersion(collection().amendedVersion, c.kind, subKind), nullptr);
        EXPECT_EQ(window_.tabs()->count(), c.tabsAfterTwo) << int(c.kind);
        EXPECT_EQ(active()->viewer()->zone().versionId, collection().amendedVersion);
        // Act openings make separate tabs, so the viewers are compared only for the reused kinds;
        // there the page gets a new viewer.
        if (c.kind != kTabAct) {
            EXPECT_NE(active()->viewer(), first);
        }
    }
}

TEST_F(ViewerWindows, ASecondTabOnTheSameVersionCopiesTheDocument) {
    ASSERT_NE(openVersion(collection().firstVersion, kTabAct, 0), nullptr);
    ASSERT_NE(openVersion(collection().firstVersion, kTabAct, 0), nullptr);
    txzonerec& one = sheet(1)->viewer()->zone();
    txzonerec& two = sheet(2)->viewer()->zone();
    EXPECT_EQ(one.document.text, two.document.text);
    // Same text, but separate paragraph storage, so each tab can lay out its own copy.
    EXPECT_NE(one.document.paragraphs.data(), two.document.paragraphs.data());
    // Each lays its copy out for its own window.
    QCoreApplication::processEvents();
    EXPECT_EQ(two.document.paragraphs[1].layoutDc, sheet(2)->viewer()->text()->viewport());
}

TEST_F(ViewerWindows, ClosingPostsTheMessagesThatBringBackTheOrigin) {
    QSignalSpy reopen(&window_, &list::ui::Tfkodex::reopenRequested);
    struct tcase {
        quint8 kind, subKind;
        int message;
    } cases[] = {{kTabAct, 0, 0},
                 {kTabPeriodicals, 0, 1573},
                 {kTabHistory, 1, 1574},
                 {kTabHistory, 2, 1575},
                 {kTabHistory, 3, 1576}};
    for (const tcase& c : cases) {
        reopen.clear();
        ASSERT_NE(openVersion(collection().firstVersion, c.kind, c.subKind), nullptr);
        ASSERT_EQ(window_.tabs()->count(), 2);
        EXPECT_EQ(active()->reopenMessage(), c.message);
        QToolButton* close = active()->viewer()->button(QStringLiteral("sbzavrit"));
        ASSERT_NE(close, nullptr);
        close->click();
        // The tab count is read only after pending events have run.
        QCoreApplication::processEvents();
        EXPECT_EQ(window_.tabs()->count(), 1) << int(c.kind);
        ASSERT_EQ(reopen.count(), c.message != 0 ? 1 : 0);
        if (c.message != 0) {
            // The first argument of the first emission is the message number.
            EXPECT_EQ(reopen.front().front().toInt(), c.message);
        }
    }
}

TEST_F(ViewerWindows, EscapeWithoutHistoryClosesTheTab) {
    ASSERT_NE(openVersion(collection().firstVersion, kTabAct, 0), nullptr);
    // With no navigation history to go back to, Escape closes the tab.
    QTest::keyClick(active()->viewer()->text(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(window_.tabs()->count(), 1);
}

TEST_F(ViewerWindows, TheZoomBoxLaysOutEveryViewerAgain) {
    ASSERT_NE(openVersion(collection().firstVersion, kTabAct, 0), nullptr);
    ASSERT_NE(openVersion(collection().amendedVersion, kTabAct, 0), nullptr);
    window_.fillZoomBox(100);
    QComboBox* zoom = window_.zoomBox();
    ASSERT_TRUE(zoom->isEnabled());
    const int index = zoom->findData(200);
    ASSERT_GE(index, 0);
    // Emitted directly, as a user's choice in the box would be.
    Q_EMIT zoom->activated(index);
    EXPECT_EQ(options().zoom, 200);
    for (const int tab : {1, 2}) {
        twintext* text = sheet(tab)->viewer()->text();
        EXPECT_EQ(text->view().layout().zoom(), 200);
        // The lines on the window are made for the new zoom.
        const tscrbuf& strip = text->view().strips().front();
        ASSERT_FALSE(tlayout::isRow(strip.unit));
        EXPECT_EQ(sheet(tab)
                      ->viewer()
                      ->zone()
                      .document.paragraphs[size_t(strip.unit.line.paragraph)]
                      .layoutZoom,
                  200);
    }
}

TEST_F(ViewerWindows, TheToolbarFollowsTheDocumentAndWhatIsShown) {
    ASSERT_NE(openVersion(collection().amendedVersion, kTabAct, 0), nullptr);
    tviewkodex* viewer = active()->viewer();
    const auto enabled = [viewer](const char* name) {
        return viewer->button(QString::fromLatin1(name))->isEnabled();
    };
    struct tstate {
        const char* name;
        bool text, toc;
    } states[] = {
        {"sbzpet", false, true},         {"sbvpred", false, false},
        {"sbparagrafpred", true, false}, {"sbparagrafdalsi", true, false},
        {"sbnovelapred", true, false},   {"sbnoveladalsi", true, false},
        {"sbslovopred", false, false},   {"sbslovodalsi", false, false},
        {"sbobsah", true, true},         {"sbpodrobne", false, true},
        {"sbmene", false, true},
    };
    for (const tstate& s : states) EXPECT_EQ(enabled(s.name), s.text) << s.name;
    // F4 switches from the text to the contents.
    QTest::keyClick(viewer->text(), Qt::Key_F4);
    ASSERT_TRUE(viewer->tocShown());
    EXPECT_TRUE(viewer->toc()->isVisible());
    EXPECT_FALSE(viewer->text()->isVisible());
    EXPECT_FALSE(active()->textMode());
    for (const tstate& s : states) EXPECT_EQ(enabled(s.name), s.toc) << s.name;
    // "Zpět" while the contents are shown returns to the text.
    viewer->button(QStringLiteral("sbzpet"))->click();
    EXPECT_FALSE(viewer->tocShown());
    EXPECT_TRUE(active()->textMode());
}

TEST_F(ViewerWindows, TheContentsGoToTheirRowsAndChangeTheirDetail) {
    ASSERT_NE(openVersion(collection().firstVersion, kTabAct, 0), nullptr);
    tviewkodex* viewer = active()->viewer();
    txzonerec& zone = viewer->zone();
    viewer->showToc(false);
    ttocgrid* toc = viewer->toc();
    // Depth 6: both parts and every section with a name.
    const int rows = int(zone.tocRows.size());
    EXPECT_EQ(toc->model()->rowCount(), rows);
    EXPECT_EQ(toc->model()->columnCount(), 2);
    // Less detail: the parts only (the heading has no name).
    QTest::keyClick(toc, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_LT(int(zone.tocRows.size()), rows);
    EXPECT_EQ(toc->model()->rowCount(), int(zone.tocRows.size()));
    QTest::keyClick(toc, Qt::Key_F2);
    EXPECT_EQ(int(zone.tocRows.size()), rows);
    // Enter on a row goes to its provision.
    const int row = 5;
    toc->selectRow(row, 0);
    const qint32 target = zone.provisions[size_t(zone.tocRows[size_t(row)])].start;
    // Return goes to the start of that row's provision and hides the contents.
    QTest::keyClick(toc, Qt::Key_Return);
    EXPECT_FALSE(viewer->tocShown());
    EXPECT_EQ(viewer->text()->caretPosition(), target);
    // Enter on the caret's own row returns to the text without moving.
    viewer->showToc(true);
    // The contents reopen with the caret's row, 5, selected, since the caret stands at that
    // provision's start.
    EXPECT_EQ(toc->selectedRow(), row);
    QTest::keyClick(toc, Qt::Key_Escape);
    EXPECT_FALSE(viewer->tocShown());
    EXPECT_EQ(viewer->text()->caretPosition(), target);
}

TEST_F(ViewerWindows, FoundTextOpensItsContentsWithSixColumns) {
    // Two hits of one word in the amended version: in § 4 and in § 10 (levels 5 and 11 after
    // the heading and the first part).
    const list::tversion& version = collection().registers.versions.at(
        collection().registers.versions.versionIndex(collection().amendedVersion));
    tvyskytyexlist hits;
    for (const qint32 index : {5, 11}) {
        tvyskytyex hit;
        // Each hit covers one whole level: the hit level and its block start and end are all
        // firstLevel + index, at word 1, offset 0 and length 1.
        hit.idh = hit.blockstart = hit.blockend = version.firstLevel + index;
        hit.versionstart = version.firstLevel;
        hit.offset = 0;
        hit.length = 1;
        hit.act = collection().act;
        hit.idn = collection().amendedVersion;
        hit.wordno = 1;
        hits.push_back(hit);
    }
    tloader loader(collection().context(workingDay()), host_);
    ASSERT_NE(loader.openFoundText(hits, workingDay(), false), nullptr);
    tviewtabsheet* tab = active();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->kind(), kTabFoundText);
    EXPECT_EQ(window_.tabs()->tabText(window_.tabs()->currentIndex()),
              QStringLiteral("Vyhledaný text"));
    EXPECT_TRUE(tab->severalActs());
    tviewkodex* viewer = tab->viewer();
    // The hits lie in different paragraphs: the contents are shown first.
    EXPECT_TRUE(viewer->tocShown());
    EXPECT_EQ(viewer->toc()->model()->columnCount(), 6);
    // The status shows the first of the two hits.
    EXPECT_EQ(viewer->statusPosition(), QStringLiteral("1/2"));
    EXPECT_TRUE(viewer->statusHelp().contains(QStringLiteral("TAB další vyhledané slovo")));
    viewer->hideToc();
    // The button for the next found word is enabled once the text is shown.
    EXPECT_TRUE(viewer->button(QStringLiteral("sbslovodalsi"))->isEnabled());
    // The hit is painted in its colour.
    twintext* text = viewer->text();
    const QImage shot = text->viewport()->grab().toImage();
    bool hitColour = false;
    // Scans the grabbed viewport for a pixel in the hit colour and stops at the first one found.
    for (int y = 0; y < shot.height() && !hitColour; ++y)
        for (int x = 0; x < shot.width() && !hitColour; ++x)
            hitColour = shot.pixel(x, y) == viewercolors::kHit.rgb();
    EXPECT_TRUE(hitColour);
}

TEST_F(ViewerWindows, TheMainWindowFollowsTheActiveTab) {
    ASSERT_NE(openVersion(collection().firstVersion, kTabAct, 0), nullptr);
    // A reference to the window's state, so each check below sees the state after the change
    // before it.
    const list::tcommandcontext& commands = window_.commandContext();
    EXPECT_FALSE(commands.listTab);
    EXPECT_TRUE(commands.textMode);
    EXPECT_FALSE(commands.selection);
    EXPECT_TRUE(commands.pictures);
    EXPECT_FALSE(commands.severalActs);
    active()->viewer()->text()->selectAll();
    EXPECT_TRUE(active()->hasSelection());
    EXPECT_TRUE(commands.selection);
    active()->viewer()->showToc(false);
    EXPECT_FALSE(commands.textMode);
    const QString actCaption = window_.windowTitle();
    // The list tab restores the list caption, sets listTab and disables the zoom box; returning to
    // tab 1 brings back the act's caption.
    window_.tabs()->setCurrentIndex(0);
    EXPECT_EQ(window_.windowTitle(), window_.listCaption());
    EXPECT_TRUE(commands.listTab);
    EXPECT_FALSE(window_.zoomBox()->isEnabled());
    window_.tabs()->setCurrentIndex(1);
    EXPECT_EQ(window_.windowTitle(), actCaption);
    EXPECT_TRUE(window_.zoomBox()->isEnabled());
}

TEST_F(ViewerWindows, TheTextWindowScrollsWithItsBarsAndKeys) {
    ASSERT_NE(openVersion(collection().firstVersion, kTabAct, 0), nullptr);
    twintext* text = active()->viewer()->text();
    QScrollBar* bar = text->verticalScrollBar();
    EXPECT_EQ(bar->minimum(), kVerticalMinimum);
    EXPECT_EQ(bar->maximum(), kVerticalMaximum);
    // At the top of the text the bar stands at 1.
    EXPECT_EQ(bar->value(), 1);
    const qint32 topBefore = text->zone().topUnit.position;
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_GT(text->zone().topUnit.position, topBefore);
    // The bar's value follows the view's thumb after every move.
    EXPECT_EQ(bar->value(), text->view().verticalThumb());
    // The end of the bar puts the last unit at the window's bottom.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    const tscrbuf& last = text->view().strips().back();
    EXPECT_TRUE(tlayout::sameUnit(last.unit, text->view().layout().lastUnit()));
    // The bottom of the last strip, less the scroll offset, equals the viewport height.
    EXPECT_EQ(last.y + last.height - text->zone().scrollY, text->viewport()->height());
    EXPECT_EQ(bar->value(), text->view().verticalThumb());
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 1);
    EXPECT_EQ(text->caretPosition(), 1);
    // Shift+Right selects the first character.
    QTest::keyClick(text, Qt::Key_Right, Qt::ShiftModifier);
    // With one character selected, start and end are both 1, so the end of the selection is
    // inclusive.
    EXPECT_EQ(text->zone().selectionStart, 1);
    EXPECT_EQ(text->zone().selectionEnd, 1);
}

}  // namespace
}  // namespace kodex::viewer::ui

KODEX_GUI_TEST_APPLICATION();
