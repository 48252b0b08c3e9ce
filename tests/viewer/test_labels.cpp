// Path labels of deep units, from the loaded records and read level by level from the
// database, with and without the act title and within a maximum length; full titles.
#include <gtest/gtest.h>

#include "viewer/labels.h"
#include "viewer/loader.h"
#include "viewerdata.h"

namespace kodex::viewer::testing {
namespace {

class LabelsTest : public ViewerDataTest {};

TEST_F(LabelsTest, PathLabelsOfLoadedProvisions) {
    struct tcase {
        int provision;
        qint32 maxLength;
        bool withTitle;
        QString expected;
    };
    const tcase cases[] = {
        {kLetterA, 0, false, QStringLiteral("10/2000 Sb., § 1, odst. 1, písm. a)")},
        // A section with title shows the start of its text, cut before the last blank.
        {kLetterA, 0, true,
         QStringLiteral("10/2000 Sb. Zákon o zkouškách, Předmět úpravy a působnost zákona o, "
                        "odst. 1, písm. a)")},
        {kSection1, 0, false, QStringLiteral("10/2000 Sb., § 1")},
        // The remark has no name: it takes the path of the unit it stands in.
        {kRemark, 0, false, QStringLiteral("10/2000 Sb., § 1, odst. 1, písm. a)")},
        {kNote, 0, true, QStringLiteral("10/2000 Sb. Zákon o zkouškách, poznámka 1)")},
        {kPart, 0, false, QStringLiteral("10/2000 Sb., ČÁST PRVNÍ")},
        {kHeading, 0, true, QStringLiteral("10/2000 Sb. Zákon o zkouškách")},
        // The path keeps its last maxLength - 16 characters; the act label gives way at its end.
        {kLetterA, 30, false, QStringLiteral("10/2000 Sb., t. 1, písm. a)")},
        {kLetterA, 24, true, QStringLiteral("10/2000 Sb. Zá, písm. a)")},
        {kHeading, 14, true, QStringLiteral("10/2000 Sb. Zá")},
    };
    tviewertabs tabs;
    tloader loader(d().context(), tabs);
    tviewer* viewer = loader.openVersion(f().exams3.event, -1, kTabAct, 0, fixtureToday());
    ASSERT_NE(viewer, nullptr);
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        const QString label = pathLabel(viewer->zone, c.provision, c.maxLength, c.withTitle);
        EXPECT_EQ(label, c.expected);
        if (c.maxLength > 0) {
            EXPECT_LE(label.size(), c.maxLength);
        }
    }
    EXPECT_EQ(pathLabel(viewer->zone, 99, 0, false), QString());
}

TEST_F(LabelsTest, PathLabelsOfLevelsReadFromTheDatabase) {
    struct tcase {
        int provision;
        bool withAct;
        bool withTitle;
        QString expected;
    };
    const tcase cases[] = {
        {kLetterA, false, false, QStringLiteral("§ 1, odst. 1, písm. a)")},
        {kLetterA, true, false, QStringLiteral("10/2000 Sb., § 1, odst. 1, písm. a)")},
        {kLetterA, true, true,
         QStringLiteral("10/2000 Sb. Zákon o zkouškách, § 1, odst. 1, písm. a)")},
        {kRemark, false, false, QStringLiteral("§ 1, odst. 1, písm. a)")},
        {kSection1, false, false, QStringLiteral("§ 1")},
        {kNote, true, false, QStringLiteral("10/2000 Sb., poznámka 1)")},
        {kHeading, false, false, QString()},
        {kHeading, true, false, QStringLiteral("10/2000 Sb.")},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(levelPathLabel(d().data->tadata, list::registers(), f().exams2.level(c.provision),
                                 c.withAct, c.withTitle),
                  c.expected);
    }
    EXPECT_EQ(levelPathLabel(d().data->tadata, list::registers(), 99999, true, true), QString());
}

TEST_F(LabelsTest, PathLabelsLeaveOutUnitsOfDepthFiveAndLess) {
    // 40/2003: ČÁST PRVNÍ (2), Díl 1 (5), § 1 (6), odst. 1 (7). Walking back from a unit
    // deeper than 5 stops at Díl 1, which the label leaves out, as it does the part.
    tviewertabs tabs;
    tloader loader(d().context(), tabs);
    tviewer* viewer = loader.openVersion(f().parts1.event, -1, kTabAct, 0, fixtureToday());
    ASSERT_NE(viewer, nullptr);
    struct tcase {
        int provision;
        QString loaded;    // with the act label
        QString database;  // without it
    };
    const tcase cases[] = {
        {kPartsParagraph, QStringLiteral("40/2003 Sb., § 1, odst. 1"),
         QStringLiteral("§ 1, odst. 1")},
        {kPartsSection, QStringLiteral("40/2003 Sb., § 1"), QStringLiteral("§ 1")},
        {kPartsDivision, QStringLiteral("40/2003 Sb., Díl 1"), QStringLiteral("Díl 1")},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.loaded.toStdString());
        EXPECT_EQ(pathLabel(viewer->zone, c.provision, 0, false), c.loaded);
        EXPECT_EQ(levelPathLabel(d().data->tadata, list::registers(), f().parts1.level(c.provision),
                                 false, false),
                  c.database);
    }
}

TEST_F(LabelsTest, ReferenceMarksAreComputedOnce) {
    tviewertabs tabs;
    tloader loader(d().context(), tabs);
    tviewer* viewer = loader.openVersion(f().goals2.event, -1, kTabAct, 0, fixtureToday());
    ASSERT_NE(viewer, nullptr);
    txzonerec& zone = viewer->zone;
    computeReferenceMarks(zone, 1);
    const tprovision& section = zone.provisions[1];
    EXPECT_EQ(section.isReferred, 1);
    EXPECT_EQ(section.isCaseReferred, 1);
    EXPECT_EQ(section.refHint, QStringLiteral("Odkazy na \"20/2001 Sb., § 1\""));
    EXPECT_EQ(section.caseHint, QStringLiteral("Odkazy z judikatury na \"20/2001 Sb., § 1\""));
    computeReferenceMarks(zone, 0);
    EXPECT_EQ(zone.provisions[0].isReferred, 0);
    EXPECT_EQ(zone.provisions[0].refKnown, 1);
    EXPECT_TRUE(zone.provisions[0].refHint.isEmpty());
    // Known marks are not computed again, even when the sets change.
    zone.referred.clear();
    computeReferenceMarks(zone, 1);
    EXPECT_EQ(zone.provisions[1].isReferred, 1);
}

TEST_F(LabelsTest, FullTitle) {
    EXPECT_EQ(fullTitle(d().data->tadata, f().exams),
              QStringLiteral("Zákon o zkouškách (plný název)"));
    EXPECT_EQ(fullTitle(d().data->tadata, 99999), QString());
}

}  // namespace
}  // namespace kodex::viewer::testing
