// The comparison window over a real collection, driven by the object names of its controls:
// the count, the labels, the difference buttons, Tab and Shift+Tab, the contents list on F4 and
// back, Esc; and the entry point's refusals.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include "comparedata.h"
#include "core/counters.h"
#include "core/usagecodes.h"
#include "history/ui/tfcompare.h"
#include "support/guiapp.h"

// Drives the comparison window the way a user would. Each window test opens a comparison of two
// version events over the fixture's data and gives it to a new window. It then finds labels,
// buttons and lists by object name and sends key clicks to the text list and the contents list.
// The window gets a comparison that is already open, so the count label and button states are
// checked right after it is shown. The last test skips the window and calls the entry point after
// installing a context, checking its result and the usage counter.
KODEX_GUI_TEST_APPLICATION();

namespace kodex::history::testing {
namespace {

using ui::Tfcompare;

class TfcompareTest : public CompareDataTest {
  protected:
    // The comparison is opened before the window exists and its ownership moves into the window.
    // The window is shown and exposed so that key clicks reach its children. A failed open is
    // recorded only as a non-fatal expectation, so a window is still returned.
    std::unique_ptr<Tfcompare> window(int oldIdn, int newIdn) {
        auto c = std::make_unique<tcomparison>();
        tcompareparams p;
        p.oldIdn = oldIdn;
        p.newIdn = newIdn;
        EXPECT_TRUE(c->open(d().data->tadata, list::registers(), p));
        auto w = std::make_unique<Tfcompare>(nullptr, std::move(c), &d().data->tadata,
                                             &list::registers());
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    // A child missing under that object name records a failure that names it and yields null.
    template <class T>
    T* child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
};

TEST_F(TfcompareTest, StepsThroughDifferencesAndTheContents) {
    auto w = window(f().v1.event, f().v2.event);
    EXPECT_EQ(child<QLabel>(w.get(), "lpocet")->text(), QStringLiteral("Počet rozdílů:"));
    EXPECT_EQ(child<QLabel>(w.get(), "lrozdily")->text(), QStringLiteral("2"));
    EXPECT_EQ(child<QLabel>(w.get(), "lright")->text(),
              QStringLiteral("Ve znění 51/2012 platném od 1.7.2012"));
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("  -  změna od 1.7.2012")))
        << w->windowTitle().toStdString();
    auto* next = child<QToolButton>(w.get(), "sbnext");
    auto* more = child<QToolButton>(w.get(), "sbmore");
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(more->isEnabled());

    // The expected rows come from the comparison's own nextDifference rather than from fixed
    // numbers, so Tab and the next button are checked against it.
    ui::tcomparelist* text = child<ui::tcomparelist>(w.get(), "lbtext");
    const int first = w->comparison().nextDifference(0);
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_EQ(text->currentRow(), first);
    next->click();
    const int second = w->comparison().nextDifference(first);
    EXPECT_EQ(text->currentRow(), second);
    // Shift+Tab steps back from the second difference to the first.
    QTest::keyClick(text, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(text->currentRow(), first);

    // F4: the contents list, with the selection on the unit of the current row (§ 1).
    QTest::keyClick(text, Qt::Key_F4);
    ASSERT_TRUE(w->contentsShown());
    auto* contents = child<QListWidget>(w.get(), "lbcontent");
    EXPECT_EQ(contents->count(), 4);
    EXPECT_EQ(contents->currentRow(), 2);
    // While the contents list is shown, the enabled states of the two buttons are the reverse of
    // those in the text view.
    EXPECT_TRUE(more->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    // F2 in the contents list deepens it: the depth becomes 7 and the list grows from 4 to 8
    // entries.
    QTest::keyClick(contents, Qt::Key_F2);
    EXPECT_EQ(w->contentDepth(), 7);
    EXPECT_EQ(contents->count(), 8);
    // Enter opens the chosen entry in the text.
    contents->setCurrentRow(0);
    QTest::keyClick(contents, Qt::Key_Return);
    EXPECT_FALSE(w->contentsShown());
    EXPECT_EQ(text->currentRow(), 0);
    // Esc returns from the contents, then closes.
    QTest::keyClick(text, Qt::Key_F4);
    ASSERT_TRUE(w->contentsShown());
    QTest::keyClick(contents, Qt::Key_Escape);
    EXPECT_FALSE(w->contentsShown());
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(TfcompareTest, AnActAgainstItselfDisablesTheDifferenceButtons) {
    // Comparing v2 with itself counts zero differences, so both navigation buttons start disabled.
    auto w = window(f().v2.event, f().v2.event);
    EXPECT_EQ(child<QLabel>(w.get(), "lrozdily")->text(), QStringLiteral("0"));
    EXPECT_FALSE(child<QToolButton>(w.get(), "sbnext")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(w.get(), "sbprev")->isEnabled());
}

TEST_F(TfcompareTest, EntryPointComputesAndRefusesUnknownVersions) {
    tusagecounters counters;
    ui::tcomparecontext context;
    context.data = &d().data->tadata;
    context.registers = &list::registers();
    context.counters = &counters;
    ui::setCompareContext(context);
    ui::tcompareopen request;
    request.oldIdn = f().v1.event;
    request.newIdn = f().v2.event;
    // With a valid pair and the context installed, one successful request raises the showChanges
    // counter by exactly one.
    request.computeOnly = true;
    EXPECT_TRUE(ui::openCompare(request));
    EXPECT_EQ(counters.counter(usage::showChanges), 1);
    request.newIdn = 999999;
    EXPECT_FALSE(ui::openCompare(request));
    // The request still carries the unknown new version here, so this checks only that the emptied
    // context refuses it as well.
    ui::setCompareContext({});
    EXPECT_FALSE(ui::openCompare(request));
}

}  // namespace
}  // namespace kodex::history::testing
