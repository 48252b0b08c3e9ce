// A small collection for the comparison tests, written with the publisher's builder. Its shape:
//
//   50/2010 Sb. Zákon o porovnání         versions 1.1.2011 (A) and 1.7.2012 (N by 51/2012)
//     nadpis        Z depth 1
//     ČÁST PRVNÍ    T depth 2
//     § 1           T depth 6   heading, unchanged
//       odst. 1     T depth 7   reworded by 51/2012 ("dvou" -> "dvou různých")
//       odst. 2     T depth 7   a word of 80 characters without a blank, unchanged
//       odst. 3     T depth 7   inserted by 51/2012
//     § 2           T depth 6
//       odst. 1     T depth 7   unchanged
//       (remark)    O depth 7   blanks only, two blanks more in the second version
//   51/2012 Sb. Zákon, kterým se mění zákon o porovnání   amending act without text
#pragma once

#include <QString>
#include <vector>

namespace kodex::history::testing {

struct tcompareversion {
    int event = 0;
    int firstLevel = 0;
    int lastLevel = 0;
    int level(int index) const { return firstLevel + index; }
};

struct tcomparefixture {
    int act = 0;
    int amending = 0;
    tcompareversion v1, v2;
};

// Indexes of the provisions in the second version (the first lacks kInserted, so its § 2 and
// its paragraph stand one level earlier).
enum tcompareunit : int {
    kHeading = 0,
    kPart = 1,
    kSection1 = 2,
    kReworded = 3,
    kLongWord = 4,
    kInserted = 5,
    kSection2 = 6,
    kSection2Paragraph = 7,
    kBlankRemark = 8,
};

// The 80-character word of odst. 2.
QString longWord();

// Writes PREDPISY.FDB into folder (created when missing) and returns what it wrote.
tcomparefixture writeCompareFixture(const QString& folder);

// "Today" of the tests: 31 December 2020.
int compareToday();

}  // namespace kodex::history::testing
