// A small collection for the history tests, written with the publisher's builder. Its shape:
//
//   1/2010 Sb.  Zákon o historii          v1 1.1.2010 (A): nadpis, § 1, odst. 1, § 2
//                                         v2 1.7.2011 (N by 2/2011): odst. 1 reworded, new § 3
//                                            with odst. 1 to 3 after § 2
//                                         v3 1.7.2011 (N by 3/2011): § 2 removed
//                                         v4 1.1.2013 (N by 4/2012, part 2): odst. 1 reworded
//   2/2011, 3/2011, 4/2012 Sb.            the amending acts, with text; 4/2012 is new on
//                                         1.3.2012, 3/2011 repeals 5/2000 on 15.3.2012
//   5/2000 Sb.  Zákon starý               from 1.1.2000
//   6/2001 Sb.  Zákon o sirotcích         from 1.1.2001; amended on 10.3.2012 by 7/2011, an
//                                         act without an event of kind "A"
//
// The release is current to 31.3.2012.
#pragma once

#include <QString>
#include <functional>

#include "datagen/builder.h"

namespace kodex::historytest {

struct thistoryfixture {
    int act = 0, amend1 = 0, amend2 = 0, amend3 = 0, old = 0, orphan = 0, noCause = 0;
    datagen::Version v1, v2, v3, v4;
    int e1 = 0, e2 = 0, e3 = 0, e4 = 0;  // change events of the four versions
    int repeal = 0;                      // the "Z" event of 5/2000
    int orphanEvent = 0;
    int amend3First = 0;  // the "A" event of 4/2012
};

// Levels of 1/2010 by index in each version.
enum thistoryunit : int {
    kHeading = 0,
    kSection1 = 1,
    kParagraph1 = 2,
    kSection2 = 3,  // v1 only
};

// Writes the collection with b (the builder is left unfinished).
thistoryfixture fillHistoryFixture(datagen::DataBuilder& b);
// Writes PREDPISY.FDB into folder (created when missing).
thistoryfixture writeHistoryFixture(const QString& folder);
// 31 March 2012, the release date and the tests' today.
int historyToday();

}  // namespace kodex::historytest
