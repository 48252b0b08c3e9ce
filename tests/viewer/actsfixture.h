// A small collection with structure, links and versions for the loading, link, label and
// self-check tests, written with the publisher's builder. Its shape:
//
//   10/2000 Sb. Zákon o zkouškách            versions 1.1.2001 (A), 1.7.2005 (N by 5/2005),
//     nadpis            Z depth 1              1.1.2008 (N by 8/2007, which has no text)
//     ČÁST PRVNÍ        T depth 2
//     § 1               T depth 6   first line longer than 40 characters
//       odst. 1         T depth 7   rewritten and marked amended by 5/2005
//         písm. a)      T depth 8
//           (remark)    O depth 9   no name
//     § 2               T depth 6   links 1 to 6 (below), a picture
//     poznámka 1)       P depth 0   rewritten by 8/2007; stored without the final CR LF
//   20/2001 Sb. Zákon o cílech               1.1.2002 (A), 1.1.2010 (N by 5/2005); § 1 of the
//                                            second version links (ICO 1) to § 2 of 10/2000
//   5/2005 Sb.  Zákon, kterým se mění ...    amending act with text, repeals 30/1990; its
//                                            heading has no name, its Čl. I is at depth 5
//   30/1990 Sb. Starý zákon o zkouškách      1.1.1991, repealed 1.7.2005
//   1/2030 Sb.  Budoucí zákon                in force from 1.1.2030
//   12/1998 Sb. and 12/1998 SbMS             two acts of one number and year whose headings
//                                            show picture 7, which § 2 of 10/2000 shows too
//   40/2003 Sb. Zákon o dílech               1.1.2004 (A): nadpis (Z 1), ČÁST PRVNÍ (T 2),
//                                            Díl 1 (T 5), § 1 (T 6), odst. 1 (T 7)
//
// Links of § 2 of 10/2000 (ICO): 1 "§ 1" internal (kind 0) to § 1 in every version of
// 10/2000; 2 "zákon o cílech" (kind 1) to § 1 of both versions of 20/2001; 3 "první znění"
// exact (kind 1) to § 1 of the first version of 20/2001; 4 "neznámý předpis" without rows;
// 5 "budoucí zákon" suspect, to 1/2030; 6 "jen zpět" with direction 2 only. Case law (kind 4,
// direction 2) points to § 1 of the second version of 20/2001.
#pragma once

#include <QString>
#include <vector>

namespace kodex::viewer::testing {

struct tfixtureversion {
    int event = 0;
    int firstLevel = 0;
    int lastLevel = 0;
    std::vector<int> texts;  // provision text per level, in document order
    int level(int index) const { return firstLevel + index; }
};

struct tfixture {
    int exams = 0;  // 10/2000
    int goals = 0;  // 20/2001
    int amending = 0;
    int old = 0;
    int future = 0;
    int twelveSb = 0;
    int twelveSbms = 0;
    int noText = 0;  // 8/2007
    int parts = 0;   // 40/2003
    tfixtureversion exams1, exams2, exams3, goals1, goals2, amending1, old1, future1, twelveSb1,
        twelveSbms1, parts1;
    int picture = 7;
};

// Indexes of the provisions of 10/2000 in each of its versions.
enum tfixtureunit : int {
    kHeading = 0,
    kPart = 1,
    kSection1 = 2,
    kParagraph1 = 3,
    kLetterA = 4,
    kRemark = 5,
    kSection2 = 6,
    kNote = 7,
};

// Indexes of the provisions of 40/2003.
enum tpartsunit : int {
    kPartsHeading = 0,
    kPartsPart = 1,
    kPartsDivision = 2,
    kPartsSection = 3,
    kPartsParagraph = 4,
};

// Writes PREDPISY.FDB into folder (created when missing) and returns what it wrote.
tfixture writeActsFixture(const QString& folder);

// 31 December 2020: "today" and the working date of the tests.
int fixtureToday();

}  // namespace kodex::viewer::testing
