// Links: which row and version a link resolves to (internal, exact, on the viewer's date),
// suspect links, hints, following links into the history and back, and the history list.
#include <gtest/gtest.h>

#include "viewer/history.h"
#include "viewer/links.h"
#include "viewer/loader.h"
#include "viewerdata.h"

namespace kodex::viewer::testing {
namespace {

using datagen::dayNumber;

class LinksTest : public ViewerDataTest {};

TEST_F(LinksTest, ResolvingChoosesTheRowInTheRightVersion) {
    struct tcase {
        const char* name;
        tfixtureversion tfixture::*shown;
        qint32 date;
        qint32 linkNo;
        bool exact;
        bool resolved;
        bool internal;
        tfixtureversion tfixture::*target;  // the version led to
        int targetUnit;                     // the unit of that version
        QString hint;
    };
    const QString first = QStringLiteral("§ 1\r\nCíle\r\nText cílů v prvním znění.");
    const QString second =
        QStringLiteral("§ 1\r\nCíle\r\nText cílů ve druhém znění; viz zákon o zkouškách.");
    const tcase cases[] = {
        // Internal: the row in the shown version, whichever rows come first.
        {"internal, newest", &tfixture::exams3, fixtureToday(), 1, false, true, true,
         &tfixture::exams3, kSection1, QString()},
        {"internal, oldest", &tfixture::exams1, fixtureToday(), 1, false, true, true,
         &tfixture::exams1, kSection1, QString()},
        // Another act: the version valid on the viewer's date.
        {"on the date, second", &tfixture::exams3, fixtureToday(), 2, false, true, false,
         &tfixture::goals2, 1, second},
        {"on the date, first", &tfixture::exams1, dayNumber(2005, 1, 1), 2, false, true, false,
         &tfixture::goals1, 1, first},
        // Exact: the version of the first row, whatever the date.
        {"exact", &tfixture::exams3, fixtureToday(), 3, true, true, false, &tfixture::goals1, 1,
         first},
        // Without the exact flag the same row lies outside the version valid today.
        {"not exact", &tfixture::exams3, fixtureToday(), 3, false, false, false, nullptr, 0,
         QString()},
        {"no rows", &tfixture::exams3, fixtureToday(), 4, false, false, false, nullptr, 0,
         QString()},
        {"back only", &tfixture::exams3, fixtureToday(), 6, false, false, false, nullptr, 0,
         QString()},
        // 1/2030 is not in force on the viewer's date: following the link still leads to its
        // first version (only the check of a suspect link asks for an act in force).
        {"act not in force yet", &tfixture::exams3, fixtureToday(), 5, false, true, false,
         &tfixture::future1, 0, QStringLiteral("ZÁKON\r\nbudoucí")},
        {"act in force", &tfixture::exams3, dayNumber(2031, 1, 1), 5, false, true, false,
         &tfixture::future1, 0, QStringLiteral("ZÁKON\r\nbudoucí")},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        tviewertabs tabs;
        tloader loader(d().context(), tabs);
        tviewer* viewer = loader.openVersion((f().*c.shown).event, -1, kTabAct, 0, c.date);
        ASSERT_NE(viewer, nullptr);
        const tlinktarget target =
            resolveLink(loader.context(), viewer->zone, kSection2, c.linkNo, c.exact);
        EXPECT_EQ(target.resolved, c.resolved);
        if (c.resolved) {
            const tfixtureversion& to = f().*c.target;
            EXPECT_EQ(target.internal, c.internal);
            EXPECT_EQ(target.level, to.level(c.targetUnit));
            EXPECT_EQ(target.idn, to.event);
            EXPECT_EQ(target.firstLevel, to.firstLevel);
            EXPECT_EQ(target.lastLevel, to.lastLevel);
            const QString title = c.internal ? QStringLiteral("Zákon o zkouškách")
                                  : c.target == &tfixture::future1
                                      ? QStringLiteral("Budoucí zákon")
                                      : QStringLiteral("Zákon o cílech");
            EXPECT_EQ(target.actTitle, title);
        }
        if (!c.internal) {
            EXPECT_EQ(linkHint(loader.context(), viewer->zone, kSection2, c.linkNo, c.exact),
                      c.hint);
        }
    }
}

TEST_F(LinksTest, SuspectLinksNeedAnActInForceOnTheDate) {
    const qint32 from = f().exams1.texts[kSection2];
    const tviewercontext context = d().context();
    EXPECT_FALSE(checkSuspectLink(context, from, 5, fixtureToday()));
    EXPECT_TRUE(checkSuspectLink(context, from, 5, dayNumber(2031, 1, 1)));
    EXPECT_TRUE(checkSuspectLink(context, from, 2, fixtureToday()));
    EXPECT_FALSE(checkSuspectLink(context, from, 3, fixtureToday()));  // only in version 1
    EXPECT_FALSE(checkSuspectLink(context, from, 4, fixtureToday()));
}

TEST_F(LinksTest, FollowingLinksAndGoingBack) {
    tviewertabs tabs;
    tloader loader(d().context(), tabs);
    tviewer* viewer = loader.openVersion(f().exams3.event, -1, kTabAct, 0, fixtureToday());
    ASSERT_NE(viewer, nullptr);
    const qint32 firstText = viewer->zone.document.textLength();

    // To 20/2001, back to § 2 of 10/2000, then inside it to § 1.
    ASSERT_TRUE(followLink(loader, *viewer, kSection2, 2, false, false));
    EXPECT_EQ(viewer->zone.versionId, f().goals2.event);
    EXPECT_EQ(viewer->tabCaption, QStringLiteral("Zákon o cílech"));
    ASSERT_TRUE(followLink(loader, *viewer, 1, 1, false, false));
    EXPECT_EQ(viewer->zone.versionId, f().exams3.event);
    EXPECT_EQ(viewer->goalPosition, viewer->zone.provisions[kSection2].start);
    viewer->zone.hitMarks.push_back({5, 6, 1});
    ASSERT_TRUE(followLink(loader, *viewer, kSection2, 1, false, false));
    // An internal link keeps the document and clears its hit marks.
    EXPECT_TRUE(viewer->zone.hitMarks.empty());
    EXPECT_EQ(viewer->goalPosition, viewer->zone.provisions[kSection1].start);
    EXPECT_EQ(d().counters.counter(56), 3);

    const qint32 versions[] = {f().exams3.event, f().goals2.event, f().exams3.event};
    for (int i = 2; i >= 0; --i) {
        ASSERT_TRUE(viewer->history.back(viewer->zone));
        EXPECT_EQ(viewer->zone.versionId, versions[i]);
    }
    EXPECT_EQ(viewer->zone.document.textLength(), firstText);
    EXPECT_FALSE(viewer->history.canBack());  // the next Esc closes the tab

    // Forward again, back, and a new link: the forward states are gone.
    ASSERT_TRUE(viewer->history.forward(viewer->zone));
    EXPECT_EQ(viewer->zone.versionId, f().goals2.event);
    ASSERT_TRUE(viewer->history.back(viewer->zone));
    ASSERT_TRUE(followLink(loader, *viewer, kSection2, 3, true, false));
    EXPECT_EQ(viewer->zone.versionId, f().goals1.event);
    EXPECT_FALSE(viewer->history.canForward());
    EXPECT_EQ(viewer->history.states().size(), 1u);
}

TEST_F(LinksTest, LinksThatCannotBeFollowedAndNewTabs) {
    tviewertabs tabs;
    tloader loader(d().context(), tabs);
    tviewer* viewer = loader.openVersion(f().exams3.event, -1, kTabAct, 0, fixtureToday());
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(followLink(loader, *viewer, kSection2, 4, false, false));
    EXPECT_EQ(d().counters.counter(57), 1);
    EXPECT_FALSE(viewer->history.canBack());
    EXPECT_EQ(viewer->zone.versionId, f().exams3.event);

    ASSERT_TRUE(followLink(loader, *viewer, kSection2, 2, false, true));
    ASSERT_EQ(tabs.viewers().size(), 2u);
    EXPECT_EQ(tabs.viewers()[1]->zone.versionId, f().goals2.event);
    EXPECT_EQ(tabs.viewers()[1]->goalPosition, tabs.viewers()[1]->zone.provisions[1].start);
    EXPECT_FALSE(viewer->history.canBack());
}

TEST(HistoryTest, PushCutsTheForwardStatesAndStepsSwap) {
    const auto state = [](qint32 id) {
        txzonerec zone;
        zone.versionId = id;
        return zone;
    };
    thistory history;
    txzonerec current = state(1);
    EXPECT_FALSE(history.back(current));
    EXPECT_FALSE(history.forward(current));
    for (const qint32 next : {2, 3, 4}) {
        history.push(current);
        current = state(next);
    }
    // Behind: 1 2 3, current 4.
    ASSERT_TRUE(history.back(current));
    ASSERT_TRUE(history.back(current));
    EXPECT_EQ(current.versionId, 2);
    EXPECT_EQ(history.index(), 1u);
    ASSERT_TRUE(history.forward(current));
    EXPECT_EQ(current.versionId, 3);
    // Pushing at 3 drops 4.
    history.push(current);
    current = state(5);
    EXPECT_FALSE(history.canForward());
    ASSERT_EQ(history.states().size(), 3u);
    const qint32 expected[] = {1, 2, 3};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(history.states()[i].versionId, expected[i]);
    ASSERT_TRUE(history.back(current));
    EXPECT_EQ(current.versionId, 3);
    EXPECT_EQ(history.states()[2].versionId, 5);
}

}  // namespace
}  // namespace kodex::viewer::testing
