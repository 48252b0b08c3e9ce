// The comparison of two versions over a real collection: rows of 60 characters with their
// flags, the count of differences, navigation, the contents list, one provision's unit, the
// data check of consecutive versions and kodex-cli diff.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include "cli/clicommands.h"
#include "comparedata.h"
#include "core/counters.h"
#include "core/protocol.h"
#include "history/comparecheck.h"
#include "history/compareview.h"
#include "viewer/selfcheck.h"

namespace kodex::history::testing {
namespace {

// Fixture for comparisons of whole versions and of single units; the tests use only the data and
// fixture handles it exposes.
class CompareViewTest : public CompareDataTest {
  protected:
    // Opens a comparison between two version events with computeOnly set. A failed open is
    // recorded with EXPECT_TRUE, so the test goes on and gets the unopened object back. Levels
    // left at -1 compare the whole act, while given levels narrow it to one unit, as
    // WithALevelOnlyThatUnitIsCompared shows.
    tcomparison compare(int oldIdn, int newIdn, int oldLevel = -1, int newLevel = -1) {
        tcomparison c;
        tcompareparams p;
        p.oldIdn = oldIdn;
        p.newIdn = newIdn;
        p.oldLevel = oldLevel;
        p.newLevel = newLevel;
        p.computeOnly = true;
        EXPECT_TRUE(c.open(d().data->tadata, list::registers(), p));
        return c;
    }
    // The rows of the pair whose new provision stands at level, without the empty row before a
    // heading.
    std::vector<int> rowsOfNewLevel(const tcomparison& c, int level) {
        // Row indexes in display order; a provision spread over several rows adds one index per
        // row.
        std::vector<int> rows;
        for (int r = 0; r < int(c.rows().size()); ++r) {
            const tline& line = c.rows()[size_t(r)];
            // A row with neither an old nor a new start is the spacer row before a heading. It
            // belongs to no provision, so it is skipped before its pair is read.
            if (line.oldStart < 0 && line.newStart < 0) continue;
            // Each row points to a provision-map entry; the entry's nw indexes newProvisions and
            // is negative when the pair has no new side, such as a removal.
            const tprovmapentry& e = c.pairs()[size_t(line.pair)];
            if (e.nw >= 0 && c.newProvisions()[size_t(e.nw)].idh == level) rows.push_back(r);
        }
        // Empty when no row's new provision stands at level.
        return rows;
    }
};

// The same event on both sides: every row is unchanged, so both navigation directions find nothing
// and return -1, even from the far ends.
TEST_F(CompareViewTest, AnActAgainstItselfShowsNoDifference) {
    const tcomparison c = compare(f().v2.event, f().v2.event);
    EXPECT_EQ(c.differences(), 0);
    ASSERT_FALSE(c.rows().empty());
    for (const tline& line : c.rows()) EXPECT_FALSE(line.changed);
    EXPECT_EQ(c.nextDifference(0), -1);
    EXPECT_EQ(c.previousDifference(int(c.rows().size()) - 1), -1);
    EXPECT_EQ(c.rightLabel(), QStringLiteral("Ve znění 51/2012 platném od 1.7.2012"));
}

// Between v1 and v2 the inserted paragraph takes one row. It has no old text, so oldStart is -1
// and every character of its right side carries kFlagChanged.
TEST_F(CompareViewTest, AnInsertedProvisionIsAllRedOnTheRight) {
    const tcomparison c = compare(f().v1.event, f().v2.event);
    const std::vector<int> rows = rowsOfNewLevel(c, f().v2.level(kInserted));
    ASSERT_EQ(rows.size(), 1u);
    const tline& line = c.rows()[size_t(rows[0])];
    EXPECT_EQ(line.oldStart, -1);
    EXPECT_TRUE(line.changed);
    // false selects the new side: the inserted provision has only a right side, and this call
    // returns its text.
    const QString text = c.rowText(rows[0], false);
    EXPECT_EQ(text, QStringLiteral("(3) Nově vložený odstavec o dalších pravidlech."));
    for (int k = 0; k < int(text.size()); ++k) EXPECT_TRUE(line.newFlags[size_t(k)] & kFlagChanged);
    // The inserted paragraph, the inserted word "různých" and the blank remark that cannot be
    // compared (shown without marks).
    EXPECT_EQ(c.differences(), 2);
    // The left label ends on 30.6.2012, the day before the right version's 1.7.2012 start shown in
    // the first test.
    EXPECT_EQ(c.leftLabel(), QStringLiteral("Ve znění 50/2010 platném do 30.6.2012"));
}

// The § 1 unit takes two rows. Only the first row, the heading "§ 1", carries kFlagHeading in
// column 0 on both sides, and neither row is marked changed.
TEST_F(CompareViewTest, AnUnchangedHeadingIsBoldWithoutRed) {
    const tcomparison c = compare(f().v1.event, f().v2.event);
    const std::vector<int> rows = rowsOfNewLevel(c, f().v2.level(kSection1));
    ASSERT_EQ(rows.size(), 2u);
    const int first = rows[0];
    // An empty row stands before the heading.
    EXPECT_EQ(c.rows()[size_t(first) - 1].oldStart, -1);
    EXPECT_EQ(c.rows()[size_t(first) - 1].newStart, -1);
    EXPECT_EQ(c.rowText(first, true), QStringLiteral("§ 1"));
    for (const int r : rows) {
        const tline& line = c.rows()[size_t(r)];
        EXPECT_FALSE(line.changed);
        const bool headingLine = r == first;
        EXPECT_EQ((line.oldFlags[0] & kFlagHeading) != 0, headingLine);
        EXPECT_EQ((line.newFlags[0] & kFlagHeading) != 0, headingLine);
    }
}

// Rows hold 60 characters. A break falls at the last blank when there is one; otherwise the word
// is cut hard at 60 and its rest starts the next row.
TEST_F(CompareViewTest, ALongLineWithoutBlankIsCutAfterSixtyCharacters) {
    const tcomparison c = compare(f().v1.event, f().v2.event);
    const std::vector<int> rows = rowsOfNewLevel(c, f().v2.level(kLongWord));
    ASSERT_EQ(rows.size(), 3u);
    // "(2) " ends the first row at its blank; the word itself is cut at 60.
    EXPECT_EQ(c.rowText(rows[0], false), QStringLiteral("(2) "));
    EXPECT_EQ(c.rowText(rows[1], false), longWord().left(60));
    EXPECT_EQ(c.rowText(rows[2], false), longWord().mid(60) + QStringLiteral(" konec."));
    // Both sides of the cut row are equal, so the same unchanged word wraps the same way on the
    // left.
    EXPECT_EQ(c.rowText(rows[1], true), c.rowText(rows[1], false));
}

// nextDifference may land on a later row of the reworded pair than its first row, hence ASSERT_GE
// together with the check that the pair is the same. The inserted row is the last difference, and
// stepping back from the first one gives -1.
TEST_F(CompareViewTest, StepsFromDifferenceToDifference) {
    const tcomparison c = compare(f().v1.event, f().v2.event);
    const int reworded = rowsOfNewLevel(c, f().v2.level(kReworded)).front();
    const int inserted = rowsOfNewLevel(c, f().v2.level(kInserted)).front();
    int first = c.nextDifference(0);
    ASSERT_GE(first, reworded);
    EXPECT_EQ(c.rows()[size_t(first)].pair, c.rows()[size_t(reworded)].pair);
    EXPECT_EQ(c.nextDifference(first), inserted);
    EXPECT_EQ(c.nextDifference(inserted), -1);
    EXPECT_EQ(c.previousDifference(inserted), first);
    EXPECT_EQ(c.previousDifference(first), -1);
    // Headings: § 1 and then § 2, and back.
    const int section1 = rowsOfNewLevel(c, f().v2.level(kSection1)).front();
    const int section2 = rowsOfNewLevel(c, f().v2.level(kSection2)).front();
    EXPECT_EQ(c.nextHeading(section1), section2);
    EXPECT_EQ(c.previousHeading(section2), section1);
    // From the second row of § 1, previousHeading returns to the heading row itself.
    EXPECT_EQ(c.previousHeading(section1 + 1), section1);
}

// contents(6) lists units down to depth 6. An entry is unchanged only when nothing in its unit
// differs, and firstLine(pair, true) gives the old side's first row of that entry.
TEST_F(CompareViewTest, ContentsListMarksChangedUnitsAndChangesItsDetail) {
    const tcomparison c = compare(f().v1.event, f().v2.event);
    const std::vector<tcontententry> contents = c.contents(6);
    // nadpis, ČÁST PRVNÍ, § 1, § 2
    ASSERT_EQ(contents.size(), 4u);
    EXPECT_TRUE(contents[0].unchanged);
    EXPECT_TRUE(contents[1].unchanged);
    EXPECT_FALSE(contents[2].unchanged);
    // § 2: its remark changed its blanks.
    EXPECT_FALSE(contents[3].unchanged);
    EXPECT_EQ(c.firstLine(contents[2].pair, true), QStringLiteral("§ 1"));
    // More detail: 7 lists the paragraphs too; 9 wraps to 1.
    EXPECT_EQ(c.nextContentDepth(6, true), 7);
    EXPECT_EQ(c.nextContentDepth(7, false), 6);
    EXPECT_EQ(c.nextContentDepth(1, false), 9);
}

// Given levels of the reworded paragraph, the comparison widens to the enclosing § 1. The old side
// holds 3 provisions, and the new side holds 4 because it includes the inserted paragraph.
TEST_F(CompareViewTest, WithALevelOnlyThatUnitIsCompared) {
    const tcomparison c =
        compare(f().v1.event, f().v2.event, f().v1.level(kReworded), f().v2.level(kReworded));
    // From § 1 (the enclosing heading of depth 6) to the end of its unit.
    ASSERT_EQ(c.oldProvisions().size(), 3u);
    ASSERT_EQ(c.newProvisions().size(), 4u);
    EXPECT_EQ(c.oldProvisions().front().idh, f().v1.level(kSection1));
    EXPECT_EQ(c.differences(), 2);
    // With a single unit the contents start at the deepest depth, 9, and the view opens on a row
    // of pair 1 rather than on the heading's first pair.
    EXPECT_EQ(c.contentDepthStart(), 9);
    EXPECT_EQ(c.rows()[size_t(c.initialRow())].pair, 1);
}

// An event id missing from the data makes open return false.
TEST_F(CompareViewTest, UnknownVersionOpensNothing) {
    tcomparison c;
    tcompareparams p;
    p.oldIdn = f().v1.event;
    p.newIdn = 999999;
    EXPECT_FALSE(c.open(d().data->tadata, list::registers(), p));
}

// Runs only the version-comparison step of the self-check. The protocol lives in the inner scope,
// so it is closed before the file is read back.
TEST_F(CompareViewTest, DataCheckWritesWhatCannotBeCompared) {
    const QString path = d().env.path(QStringLiteral("_protokol.txt"));
    {
        tprotocol protocol(path, QDateTime(QDate(2020, 12, 31), QTime(8, 0, 0)));
        list::tselfchecksteps steps;
        addVersionComparisonCheck(steps);
        list::tselfcheckcontext context;
        context.data = &d().data->tadata;
        context.registers = &list::registers();
        context.today = d().data->today;
        context.protocol = &protocol;
        tusagecounters counters;
        context.counters = &counters;
        QStringList captions;
        list::tselfcheckhooks hooks;
        // The hook collects each caption the check sets; exactly one is expected, naming the act
        // whose consecutive versions cannot be compared.
        hooks.setCaption = [&captions](const QString& c) { captions << c; };
        const list::tselfcheckresult result = list::runSelfCheck(steps, context, hooks);
        EXPECT_EQ(result.status, list::tselfcheckstatus::findings);
        ASSERT_EQ(captions.size(), 1);
        EXPECT_TRUE(captions[0].endsWith(QStringLiteral("   50/2010 Sb. Zákon o porovnání")));
        protocol.close(QDateTime(QDate(2020, 12, 31), QTime(8, 0, 5)));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(
        text.contains(QStringLiteral("Kvirodif\nPředpis : 50/2010 Sb. Zákon o porovnání\n"
                                     "Ve znění: 51/2012 Sb.\nUstanov.: ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Chyba   : Špatná délka srovnávací mapy (0)\n")));
    // The record header appears once, so the act produces one finding.
    EXPECT_EQ(text.count(QStringLiteral("Kvirodif")), 1);
}

// The self-check of this build takes the registered comparison in once, after the pictures and
// before every version is opened, however often it is registered.
TEST(CompareSelfCheck, RegisteredStepRunsBeforeTheVersionsAreOpened) {
    // Registering twice still yields one step. The ASSERT_GT also rules out -1 from indexOf and
    // keeps at - 1 inside the list.
    registerVersionComparisonCheck();
    registerVersionComparisonCheck();
    const list::tselfchecksteps steps = viewer::selfCheckSteps();
    QStringList names;
    for (const list::tselfcheckstep& step : steps.steps()) names << step.name;
    const qsizetype at = names.indexOf(QStringLiteral("Porovnání po sobě jdoucích znění"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(names.count(names[at]), 1);
    EXPECT_EQ(names[at - 1], QStringLiteral("Obrázky použité vícekrát"));
    EXPECT_EQ(names[at + 1], QStringLiteral("Otevření všech znění"));
}

// kodex-cli diff prints the difference count first. Each row has a 60-column left side, " | " and
// the right side; insertions are wrapped in {+ +}, both for a whole row and for a word within a
// row.
TEST_F(CompareViewTest, CliDiffWritesRowsWithMarkedChanges) {
    QString out, err;
    QTextStream o(&out), e(&err);
    const int code =
        cli::run({QStringLiteral("diff"), QStringLiteral("-d=") + d().folder,
                  QStringLiteral("50/2010"), QStringLiteral("--from=%1").arg(f().v1.event),
                  QStringLiteral("--to=%1").arg(f().v2.event)},
                 o, e);
    // The streams are flushed before out and err are read.
    o.flush();
    e.flush();
    ASSERT_EQ(code, 0) << err.toStdString();
    const QStringList lines = out.split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], QStringLiteral("Počet rozdílů: 2"));
    EXPECT_TRUE(
        lines.contains(QString(60, QLatin1Char(' ')) +
                       QStringLiteral(" | {+(3) Nově vložený odstavec o dalších pravidlech.+}")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("{+různých+}"))) << out.toStdString();
    // An empty row before each heading after the first.
    const int section1 = int(lines.indexOf(QStringLiteral("§ 1") + QString(57, QLatin1Char(' ')) +
                                           QStringLiteral(" | § 1")));
    ASSERT_GT(section1, 1);
    EXPECT_EQ(lines[section1 - 1], QString());

    // Errors: a version of another act, a missing option.
    QString out2, err2;
    QTextStream o2(&out2), e2(&err2);
    // Exit code 1 for a version that does not exist, and exit code 2 when --from and --to are
    // missing.
    EXPECT_EQ(cli::run({QStringLiteral("diff"), QStringLiteral("-d=") + d().folder,
                        QStringLiteral("50/2010"), QStringLiteral("--from=999999"),
                        QStringLiteral("--to=%1").arg(f().v2.event)},
                       o2, e2),
              1);
    EXPECT_EQ(cli::run({QStringLiteral("diff"), QStringLiteral("-d=") + d().folder,
                        QStringLiteral("50/2010")},
                       o2, e2),
              2);
}

}  // namespace
}  // namespace kodex::history::testing
