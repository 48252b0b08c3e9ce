// Opening and loading act versions over a real data database: the question of opening at a
// date, the provision records and their version fields, the validity texts of old versions,
// reuse of a document of another viewer or of a history without sharing lists, the detail
// levels of the table of contents, and the found-text view of a search.
#include <gtest/gtest.h>

#include "viewer/labels.h"
#include "viewer/links.h"
#include "viewer/loader.h"
#include "viewer/storedtext.h"
#include "viewer/toc.h"
#include "viewerdata.h"

namespace kodex::viewer::testing {
namespace {

using datagen::dayNumber;

// Fixture for the loader tests; d() gives the database context each loader is built from, and f()
// gives the fixture's acts and versions that the cases refer to.
class LoaderTest : public ViewerDataTest {
  protected:
    // Opens a version as an act tab of sub-kind 0 with -1 as the level. Where a test passes a real
    // level instead, the viewer's goalPosition lands on that provision's start.
    tviewer* open(tloader& loader, const tfixtureversion& v, qint32 date) {
        return loader.openVersion(v.event, -1, kTabAct, 0, date);
    }
};

// Each case gets its own scripted interaction, tabs and loader, and the loader is built for the
// case's working date, so no answer or opened tab carries over into the next case. The answer is
// pushed in every case; the cases with an empty question check that nothing was asked, and their
// answer stays unused.
TEST_F(LoaderTest, OpeningAtADateAsksWhenTheActIsNotInForce) {
    struct tcase {
        const char* name;
        // The act id inside the fixture, read through f().*act.
        int tfixture::*act;
        qint32 workingDate;
        bool answer;
        QString question;                   // empty: none is asked
        tfixtureversion tfixture::*opened;  // nullptr: nothing opens
    };
    // The question carries two dates: the working date, then the date at which the act can be
    // shown. For the repealed act at today they are 31.12.2020 and 30.6.2005, the last day of
    // old1; for the act not yet in force the second is 1.1.2030, the first day of future1.
    const QString ask =
        QStringLiteral("Předpis není účinný k  %1\r\n\r\nChcete jej zobrazit k  %2 ?");
    // Answering no for the repealed act opens nothing and leaves no tab. At 1.5.2003 exams opens
    // exams1 without a question, since exams1 is valid from 1.1.2001 to 30.6.2005. At the working
    // date 73051 the first date of the question stays empty, and the acts still open: exams at
    // exams3 and future at future1.
    const tcase cases[] = {
        {"repealed, yes", &tfixture::old, fixtureToday(), true,
         ask.arg(QStringLiteral("31.12.2020"), QStringLiteral("30.6.2005")), &tfixture::old1},
        {"repealed, no", &tfixture::old, fixtureToday(), false,
         ask.arg(QStringLiteral("31.12.2020"), QStringLiteral("30.6.2005")), nullptr},
        {"not yet in force", &tfixture::future, fixtureToday(), true,
         ask.arg(QStringLiteral("31.12.2020"), QStringLiteral("1.1.2030")), &tfixture::future1},
        {"in force", &tfixture::exams, fixtureToday(), true, QString(), &tfixture::exams3},
        {"old date", &tfixture::exams, dayNumber(2003, 5, 1), true, QString(), &tfixture::exams1},
        {"symbolic date: today", &tfixture::exams, 73051, true,
         ask.arg(QString(), QStringLiteral("31.12.2020")), &tfixture::exams3},
        {"symbolic date: start", &tfixture::future, 73051, true,
         ask.arg(QString(), QStringLiteral("1.1.2030")), &tfixture::future1},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        tscriptedinteraction interaction;
        tinteractionscope scope(interaction);
        interaction.pushAnswer(c.answer);
        tviewertabs tabs;
        tloader loader(d().context(c.workingDate), tabs);
        tviewer* viewer = loader.openActAtDate(f().*c.act, kTabAct, 0, c.workingDate);
        const auto questions = interaction.texts(tinteractionkind::question);
        if (c.question.isEmpty()) {
            EXPECT_TRUE(questions.empty());
        } else {
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0], c.question);
            // The single question must offer yes as its default; the first record is taken to be
            // that question.
            EXPECT_TRUE(interaction.records()[0].yesIsDefault);
        }
        if (c.opened == nullptr) {
            EXPECT_EQ(viewer, nullptr);
            EXPECT_TRUE(tabs.viewers().empty());
        } else {
            ASSERT_NE(viewer, nullptr);
            // The viewer must show the expected version, identified by its event id, and must
            // become the active tab.
            EXPECT_EQ(viewer->zone.versionId, (f().*c.opened).event);
            EXPECT_EQ(tabs.active(), viewer);
        }
    }
}

// Act tabs of sub-kind 0 are not reused, so two openings of one version give two viewers, and the
// history tab makes three. Opening goals2 as a history tab then lands in that third viewer instead
// of creating a fourth, and the viewer takes the new version and sub-kind.
TEST_F(LoaderTest, TabsOfOtherKindsThanZeroAreReused) {
    tviewertabs tabs;
    tloader loader(d().context(), tabs);
    const qint32 idn = f().exams3.event;
    ASSERT_NE(loader.openVersion(idn, -1, kTabAct, 0, fixtureToday()), nullptr);
    ASSERT_NE(loader.openVersion(idn, -1, kTabAct, 0, fixtureToday()), nullptr);
    tviewer* history = loader.openVersion(idn, -1, kTabHistory, 1, fixtureToday());
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(tabs.viewers().size(), 3u);
    // The tab of kind 3 is reused whatever its sub-kind, and takes the new one.
    tviewer* again = loader.openVersion(f().goals2.event, -1, kTabHistory, 3, fixtureToday());
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(tabs.viewers().size(), 3u);
    EXPECT_EQ(tabs.viewers()[2], again);
    EXPECT_EQ(again->kind(), kTabHistory);
    EXPECT_EQ(again->subKind(), 3);
    EXPECT_EQ(again->zone.versionId, f().goals2.event);
    EXPECT_EQ(tabs.active(), again);
}

// An unknown version id, an unknown act id and an act asked for before its first version each
// return nullptr. Each reports "Předpis nebyl nalezen" once as an error, which gives three
// identical errors and no tab.
TEST_F(LoaderTest, UnknownVersionsAndActsAreNotFound) {
    tscriptedinteraction interaction;
    tinteractionscope scope(interaction);
    tviewertabs tabs;
    tloader loader(d().context(), tabs);
    EXPECT_EQ(loader.openVersion(9999, -1, kTabAct, 0, fixtureToday()), nullptr);
    EXPECT_EQ(loader.openActAtDate(9999, kTabAct, 0, fixtureToday()), nullptr);
    // Before its first version the act has no version valid on the day.
    EXPECT_EQ(loader.openActVersionAtDate(f().exams, kTabAct, 0, dayNumber(1999, 1, 1)), nullptr);
    EXPECT_EQ(interaction.texts(tinteractionkind::error),
              std::vector<QString>(3, QStringLiteral("Předpis nebyl nalezen")));
    EXPECT_TRUE(tabs.viewers().empty());
}

// exams1 is opened at the level of its first paragraph on 1.5.2003, a day it is valid. The zone's
// date is therefore that day, and goalPosition falls on the paragraph's "(1) ". For this row
// firstId and firstPath equal id and path.
TEST_F(LoaderTest, ReadsEveryRowIntoAProvisionRecord) {
    tviewertabs tabs;
    tloader loader(d().context(), tabs);
    const tfixtureversion& v = f().exams1;
    tviewer* viewer =
        loader.openVersion(v.event, v.level(kParagraph1), kTabAct, 0, dayNumber(2003, 5, 1));
    ASSERT_NE(viewer, nullptr);
    const txzonerec& zone = viewer->zone;
    // The version has eight text rows and each becomes one provision record; kParagraph1 indexes
    // both the records and v.texts.
    ASSERT_EQ(zone.provisions.size(), 8u);
    EXPECT_EQ(zone.actId, f().exams);
    EXPECT_EQ(zone.versionId, v.event);
    EXPECT_EQ(zone.caption, QStringLiteral("Zákon o zkouškách"));
    EXPECT_EQ(viewer->tabCaption, zone.caption);
    EXPECT_EQ(zone.date, dayNumber(2003, 5, 1));

    const tprovision& p = zone.provisions[kParagraph1];
    EXPECT_EQ(p.idh, v.level(kParagraph1));
    EXPECT_EQ(p.id, v.texts[kParagraph1]);
    EXPECT_EQ(p.firstId, v.texts[kParagraph1]);
    EXPECT_EQ(p.firstPath, QStringLiteral("par1/1"));
    EXPECT_EQ(p.act, f().exams);
    EXPECT_EQ(p.amendment, v.event);
    // The amendment date 1.1.2001 is the first day of exams1, the same day its validity label
    // starts from.
    EXPECT_EQ(p.amendmentDate, dayNumber(2001, 1, 1));
    EXPECT_EQ(p.versionKind, QChar(u'A'));
    EXPECT_EQ(p.actTitle, QStringLiteral("Zákon o zkouškách"));
    EXPECT_EQ(p.actNumber, 10);
    EXPECT_EQ(p.actYear, 2000);
    EXPECT_EQ(p.periodical, QStringLiteral("Sb."));
    EXPECT_EQ(p.actState, kActInForce);
    EXPECT_EQ(p.causeNumber, 10);
    EXPECT_EQ(p.causeYear, 2000);
    EXPECT_EQ(p.versionId, v.event);
    EXPECT_EQ(p.name, QStringLiteral("odst. 1"));
    EXPECT_EQ(p.path, QStringLiteral("par1/1"));
    // A paragraph row sits at depth 7, so the table of contents at depth 6 checked below leaves it
    // out.
    EXPECT_EQ(p.depth, 7);
    EXPECT_EQ(p.kind, QChar(u'T'));
    EXPECT_EQ(p.bgBrush, kBackgroundInForce);
    EXPECT_EQ(p.bgColor, 0xFFFFFFu);
    EXPECT_EQ(zone.document.text.mid(p.start, 4), QStringLiteral("(1) "));
    EXPECT_EQ(viewer->goalPosition, p.start);

    // Records follow one another in the text; the note, stored without its final CR LF,
    // still ends its paragraph at the provision's end.
    for (size_t i = 1; i < zone.provisions.size(); ++i)
        EXPECT_EQ(zone.document.text.mid(zone.provisions[i].start - 2, 2), QStringLiteral("\r\n"));
    EXPECT_TRUE(zone.document.text.endsWith(QStringLiteral("čarou.\r\n")));
    // From paragraph 1 on, each paragraph's provision field must agree with provisionAt of its
    // start, so the paragraph table and the record ranges divide the text alike. Paragraph 0 is
    // left out of this check.
    for (qint32 i = 1; i < zone.document.paragraphCount(); ++i) {
        const tparagraph& paragraph = zone.document.paragraphs[static_cast<size_t>(i)];
        EXPECT_EQ(paragraph.provision, zone.provisionAt(paragraph.start));
    }

    // The table of contents at depth 6: the named units down to sections.
    ASSERT_EQ(zone.tocRows, (std::vector<qint32>{kHeading, kPart, kSection1, kSection2}));
    // Of the two sections, only section 1's level is in the zone's referred set.
    EXPECT_TRUE(zone.referred.contains(v.level(kSection1)));
    EXPECT_FALSE(zone.referred.contains(v.level(kSection2)));
    // Opening the version adds one to counter 65 of the database counters and makes exams the
    // single entry of their act list.
    EXPECT_EQ(d().counters.counter(65), 1);
    ASSERT_EQ(d().counters.acts().size(), 1u);
    EXPECT_EQ(d().counters.acts()[0].id, f().exams);
}

// Each case opens its version at today and reads one provision's label, on screen and for print;
// the two agree in every case here. "Ve znění" names the amendment for exams2 and exams3, the "do"
// part appears only where the version has an end, and repealed old1 adds "(zrušeno)". The
// background slot follows the act's state: in force, repealed or not yet in force.
TEST_F(LoaderTest, ValidityTextsAndAmendedPlaces) {
    struct tcase {
        tfixtureversion tfixture::*version;
        // Index into the zone's provisions; 0 is the version's first row.
        int provision;
        QString label;
        QString printLabel;
        bool amended;
        tbackgroundslot background;
    };
    const tcase cases[] = {
        {&tfixture::exams1, kParagraph1, QStringLiteral("Znění platné od  1.1.2001  do  30.6.2005"),
         QStringLiteral("Znění platné od  1.1.2001  do  30.6.2005"), false, kBackgroundInForce},
        {&tfixture::exams2, kParagraph1,
         QStringLiteral("Ve znění: 5/2005   Znění platné od  1.7.2005  do  31.12.2007"),
         QStringLiteral("Ve znění: 5/2005   Znění platné od  1.7.2005  do  31.12.2007"), true,
         kBackgroundInForce},
        // The wording of odst. 1 came with the previous amendment: no amended marks.
        {&tfixture::exams3, kParagraph1,
         QStringLiteral("Ve znění: 8/2007   Znění platné od  1.1.2008"),
         QStringLiteral("Ve znění: 8/2007   Znění platné od  1.1.2008"), false, kBackgroundInForce},
        {&tfixture::goals1, 1, QStringLiteral("Znění platné od  1.1.2002  do  31.12.2009"),
         QStringLiteral("Znění platné od  1.1.2002  do  31.12.2009"), false, kBackgroundInForce},
        {&tfixture::old1, 0, QStringLiteral("Znění platné od  1.1.1991  do  30.6.2005  (zrušeno)"),
         QStringLiteral("Znění platné od  1.1.1991  do  30.6.2005  (zrušeno)"), false,
         kBackgroundRepealed},
        {&tfixture::future1, 0, QStringLiteral("Znění platné od  1.1.2030"),
         QStringLiteral("Znění platné od  1.1.2030"), false, kBackgroundNotYet},
    };
    for (const tcase& c : cases) {
        const tfixtureversion& v = f().*c.version;
        SCOPED_TRACE(v.event);
        tviewertabs tabs;
        tloader loader(d().context(), tabs);
        tviewer* viewer = loader.openVersion(v.event, -1, kTabAct, 0, fixtureToday());
        ASSERT_NE(viewer, nullptr);
        const tprovision& p = viewer->zone.provisions[static_cast<size_t>(c.provision)];
        EXPECT_EQ(versionLabel(p), c.label);
        EXPECT_EQ(versionLabel(p, true), c.printLabel);
        // Among these cases hasAmended holds only for exams2.
        EXPECT_EQ(viewer->zone.document.hasAmended, c.amended);
        EXPECT_EQ(p.bgBrush, c.background);
        // The colour stored in the provision is the one backgroundColor gives for its slot.
        EXPECT_EQ(p.bgColor, backgroundColor(c.background));
    }
}

// While the first viewer is open, the second opens the same version at 1.1.2015 and at section 2.
// Its document and records are taken from the first viewer, as the copied note marker shows. Its
// date, goal position and table of contents stay its own, and so does every list.
TEST_F(LoaderTest, TwoViewersOnOneVersionNeverShareLists) {
    tviewertabs tabs;
    tloader loader(d().context(), tabs);
    tviewer* first = open(loader, f().exams3, fixtureToday());
    ASSERT_NE(first, nullptr);
    // Marks cached in the first viewer show that the second copied its document.
    first->zone.provisions[kSection2].noteText = QStringLiteral("marker");
    // The paragraph that begins at section 2 gets a 2x2 image, which must not reach the second
    // viewer: all of its paragraphs carry no bitmap.
    const qint32 imageParagraph = first->zone.provisions[kSection2].start;
    for (tparagraph& paragraph : first->zone.document.paragraphs)
        if (paragraph.start == imageParagraph)
            paragraph.bitmap = QImage(2, 2, QImage::Format_RGB32);

    tviewer* second = loader.openVersion(f().exams3.event, f().exams3.level(kSection2), kTabAct, 0,
                                         dayNumber(2015, 1, 1));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    txzonerec& a = first->zone;
    txzonerec& b = second->zone;
    EXPECT_EQ(b.provisions[kSection2].noteText, QStringLiteral("marker"));
    EXPECT_EQ(b.document.text, a.document.text);
    EXPECT_EQ(b.date, dayNumber(2015, 1, 1));
    EXPECT_EQ(second->goalPosition, imageParagraph);
    for (const tparagraph& paragraph : b.document.paragraphs) EXPECT_FALSE(paragraph.bitmap);

    // More detail moves the second viewer from depth 6 to 7, while the first keeps depth 6 and its
    // four rows.
    const ttocview view = changeTocDepth(b, true, {0, 0});
    EXPECT_EQ(b.tocDepth, 7);
    EXPECT_EQ(view.selected, 0);
    EXPECT_EQ(a.tocDepth, 6);
    EXPECT_EQ(a.tocRows.size(), 4u);
    b.provisions[kSection1].name = QStringLiteral("changed");
    // Changing the copy's name, its text and a style run leaves the first viewer's "§ 1", its 'Z'
    // and its style 0 as they were.
    b.document.text[1] = QChar(u'X');
    b.document.runs[0].style = kStyleBold;
    EXPECT_EQ(a.provisions[kSection1].name, QStringLiteral("§ 1"));
    EXPECT_EQ(a.document.text.at(1), QChar(u'Z'));
    EXPECT_EQ(a.document.runs[0].style, 0);
    // The two provision vectors own separate buffers.
    EXPECT_NE(a.provisions.data(), b.provisions.data());
}

// Following a link in the same tab puts the exams3 state, note marker included, into the first
// viewer's history as entry 0. A second opening of exams3 starts from that saved state, but
// clearing the marker in the new viewer leaves the history entry untouched.
TEST_F(LoaderTest, AStateSavedInAHistoryIsReused) {
    tviewertabs tabs;
    tloader loader(d().context(), tabs);
    tviewer* first = open(loader, f().exams3, fixtureToday());
    ASSERT_NE(first, nullptr);
    first->zone.provisions[kSection1].noteText = QStringLiteral("marker");
    // After the link from section 2 is followed, the first viewer shows goals2 in place of exams3.
    ASSERT_TRUE(followLink(loader, *first, kSection2, 2, false, false));
    ASSERT_EQ(first->zone.versionId, f().goals2.event);

    tviewer* second = open(loader, f().exams3, fixtureToday());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->zone.provisions[kSection1].noteText, QStringLiteral("marker"));
    second->zone.provisions[kSection1].noteText.clear();
    EXPECT_EQ(first->history.states()[0].provisions[kSection1].noteText, QStringLiteral("marker"));
}

// Each case sets a depth, rebuilds the rows for it, then asks for more or less detail with a view
// of selected and top row. The depth steps through 1 to 9 and wraps around, passing over levels
// without rows and levels with as many rows as the current one; when none is left it comes back to
// where it started. For exams3 going up from 6, level 7 has five rows against four, so 7 is taken
// and both view numbers move down by one.
TEST_F(LoaderTest, TableOfContentsDetailLevels) {
    struct tcase {
        tfixtureversion tfixture::*version;
        qint32 depth;
        bool more;
        ttocview view;
        qint32 expectedDepth;
        size_t expectedRows;
        ttocview expectedView;
    };
    // Rows of 10/2000 by depth: 1 one, 2 to 5 two, 6 four, 7 five, 8 and 9 six; of 5/2005
    // none above 5 and one from 5 on (its heading has no name); of 30/1990 one at every
    // depth.
    const tcase cases[] = {
        {&tfixture::exams3, 6, true, {3, 1}, 7, 5, {4, 2}},
        {&tfixture::exams3, 7, false, {4, 0}, 6, 4, {3, 0}},
        {&tfixture::exams3, 9, true, {5, 5}, 1, 1, {0, 0}},   // wraps to 1
        {&tfixture::exams3, 8, true, {1, 0}, 1, 1, {0, 0}},   // 9 has as many rows as 8
        {&tfixture::exams3, 1, false, {0, 0}, 9, 6, {0, 0}},  // wraps to 9
        {&tfixture::amending1, 4, true, {0, 0}, 5, 1, {0, 0}},
        // Levels without rows are passed over: 4 to 1 have none, 9 to 6 as many as 5.
        {&tfixture::amending1, 5, false, {0, 0}, 5, 1, {0, 0}},
        {&tfixture::old1, 6, true, {0, 0}, 6, 1, {0, 0}},  // back where it started
    };
    tviewertabs tabs;
    tloader loader(d().context(), tabs);
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.depth);
        tviewer* viewer = open(loader, f().*c.version, fixtureToday());
        ASSERT_NE(viewer, nullptr);
        txzonerec& zone = viewer->zone;
        // rebuildToc makes the rows match the depth set here before the change starts.
        zone.tocDepth = c.depth;
        rebuildToc(zone);
        const ttocview view = changeTocDepth(zone, c.more, c.view);
        EXPECT_EQ(zone.tocDepth, c.expectedDepth);
        EXPECT_EQ(zone.tocRows.size(), c.expectedRows);
        EXPECT_EQ(view.selected, c.expectedView.selected);
        EXPECT_EQ(view.top, c.expectedView.top);
        // The case's tab is freed before the next case opens its own.
        tabs.freeTab(viewer);
    }
}

// Four occurrences in two acts are loaded as one found-text document. Each act brings its first
// level at depths 4 and 5 and the rows of its block, and the background alternates between the
// acts. Hits are counted per group: the two words in exams' paragraph make one group, and goals'
// heading and § 1 make one each.
TEST_F(LoaderTest, FoundTextOfASearchOverAllVersions) {
    const tfixtureversion& exams = f().exams3;
    const tfixtureversion& goals = f().goals2;
    // Two words of one group in odst. 1 of 10/2000 (its block is § 1 with what lies in it),
    // and one in the heading and one in § 1 of 20/2001, whose block starts at the heading.
    tvyskytyex hit;
    hit.act = f().exams;
    hit.idn = exams.event;
    hit.versionstart = exams.firstLevel;
    hit.blockstart = exams.level(kSection1);
    hit.blockend = exams.level(kLetterA);
    hit.idh = exams.level(kParagraph1);
    // The offset counts from the provision's start: 4 and 8 mark "Zkouškou" in paragraph 1, and
    // the goal position lands at that same place.
    hit.offset = 4;
    hit.length = 8;
    hit.wordno = 1;
    tvyskytyex second = hit;
    second.offset = 13;
    second.length = 2;
    second.wordno = 2;
    tvyskytyex other;
    other.act = f().goals;
    other.idn = goals.event;
    other.versionstart = goals.firstLevel;
    other.blockstart = goals.firstLevel;
    other.blockend = goals.level(1);
    other.idh = goals.level(1);
    other.offset = 10;
    other.length = 4;
    other.wordno = 1;
    tvyskytyex heading = other;
    // The heading occurrence points at the version's first level, so its hit falls on a heading
    // row, at offset 0.
    heading.idh = goals.firstLevel;
    heading.offset = 0;
    heading.length = 5;
    const tvyskytyexlist occurrences{hit, second, heading, other};

    tviewertabs tabs;
    tloader loader(d().context(), tabs);
    // A found-text tab already exists; the loader puts a new viewer into it instead of opening a
    // second tab.
    tviewer* reused = tabs.createTab(kTabFoundText, 0);
    tviewer* viewer = loader.openFoundText(occurrences, fixtureToday(), true);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(tabs.viewers().size(), 1u);  // the tab of kind 1 got a new viewer
    EXPECT_NE(viewer, reused);
    const txzonerec& zone = viewer->zone;
    // A view over several acts has no single act or version, so both ids are -1.
    EXPECT_TRUE(zone.multiAct);
    EXPECT_EQ(zone.actId, -1);
    EXPECT_EQ(zone.versionId, -1);
    EXPECT_EQ(zone.caption, QStringLiteral("Vyhledaný text"));

    struct texpected {
        qint32 level;
        quint8 depth;
        bool groupStart;
        qint32 hits;
        tbackgroundslot background;
    };
    // Each act's first level stands at depth 4 and again at 5. Exams' group starts at the depth-5
    // copy, while for goals both copies are group starts. Paragraph 1 counts one hit for its two
    // words, as they form one group.
    const texpected expected[] = {
        {exams.firstLevel, 4, false, 0, kBackgroundInForce},
        {exams.firstLevel, 5, true, 0, kBackgroundInForce},
        {exams.level(kSection1), 6, false, 0, kBackgroundInForce},
        {exams.level(kParagraph1), 7, false, 1, kBackgroundInForce},
        {exams.level(kLetterA), 8, false, 0, kBackgroundInForce},
        // The heading row stands twice, as the act's and as the version's heading; its hit is
        // marked and counted once, in the copy that opens the block.
        {goals.firstLevel, 4, true, 0, kBackgroundAlternate},
        {goals.firstLevel, 5, true, 1, kBackgroundAlternate},
        {goals.level(1), 6, false, 1, kBackgroundAlternate},
    };
    ASSERT_EQ(zone.provisions.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const tprovision& p = zone.provisions[i];
        EXPECT_EQ(p.idh, expected[i].level);
        EXPECT_EQ(p.depth, expected[i].depth);
        EXPECT_EQ(p.groupStart, expected[i].groupStart);
        EXPECT_EQ(p.hitCount, expected[i].hits);
        EXPECT_EQ(p.bgBrush, expected[i].background);
    }
    // There is one mark per occurrence, four in all, but only three groups, because the two words
    // in exams share word numbers 1 and 2 of one group.
    ASSERT_EQ(zone.hitMarks.size(), 4u);
    EXPECT_EQ(zone.hitGroupCount, 3);
    EXPECT_EQ(zone.document.text.mid(zone.hitMarks[2].start, 5), QStringLiteral("ZÁKON"));
    EXPECT_EQ(zone.hitMarks[2].start, zone.provisions[6].start);
    const qint32 start = zone.provisions[3].start;
    // A mark's end is inclusive: end - start + 1 gives eight characters, "Zkouškou".
    EXPECT_EQ(zone.document.text.mid(zone.hitMarks[0].start,
                                     zone.hitMarks[0].end - zone.hitMarks[0].start + 1),
              QStringLiteral("Zkouškou"));
    EXPECT_EQ(zone.hitMarks[1].start, start + 13);
    EXPECT_EQ(zone.hitMarks[1].wordNo, 2);
    // The goal position is the first mark, offset 4 into paragraph 1.
    EXPECT_EQ(viewer->goalPosition, start + 4);

    // From the second act on the table of contents starts at depth 4: one row per act, each
    // counting the hits under it.
    EXPECT_EQ(zone.tocDepth, 4);
    ASSERT_EQ(zone.tocRows.size(), 2u);
    // The row of exams counts its one group; the row of goals counts two, the heading and § 1.
    EXPECT_EQ(zone.provisions[static_cast<size_t>(zone.tocRows[0])].tocHitCount, 1);
    EXPECT_EQ(zone.provisions[static_cast<size_t>(zone.tocRows[1])].tocHitCount, 2);
    EXPECT_EQ(tocRowText(zone, 0, true), QStringLiteral("Zákon o zkouškách"));
    EXPECT_TRUE(viewer->tocShown);
    // Rebuilding a copy at depth 5 leaves the viewer's own zone at depth 4. The third argument of
    // tocRowText decides whether the row's text carries the amendment.
    txzonerec deeper = zone;
    deeper.tocDepth = 5;
    rebuildToc(deeper);
    EXPECT_EQ(tocRowText(deeper, 1, true),
              QStringLiteral("Zákon o zkouškách     (Ve znění: 8/2007)"));
    EXPECT_EQ(tocRowText(deeper, 1, false), QStringLiteral("Zákon o zkouškách"));
    // The grid, the export and the printout all tell from the text itself that it came from a
    // search over every version; an act opened alone never did.
    EXPECT_TRUE(foundTextOverAllVersions(zone));
    // The same occurrences loaded with false give a document that foundTextOverAllVersions does
    // not count as a search over every version.
    tviewer* current = loader.openFoundText(occurrences, fixtureToday(), false);
    ASSERT_NE(current, nullptr);
    EXPECT_FALSE(foundTextOverAllVersions(current->zone));
}

}  // namespace
}  // namespace kodex::viewer::testing
