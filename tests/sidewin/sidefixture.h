// A small collection for the side windows, written with the publisher's builder. Its shape:
//
//   100/2000 Sb.  Zákon hlavní            issue 30, published 1.5.2000, pages 1000 to 1010;
//                                         A 1.7.2000; N by 50/2001 in three parts (1.1.2002,
//                                         1.1.2003, 1.1.2004); N by 60/2004 (1.1.2005), which
//                                         adds § 3; O by 60/2004 (1.2.2005) without text;
//                                         repeals 10/1995; implemented by 200/2001; its first
//                                         version refers to 70/1999 in 12 places (ODKAZMAPA)
//    50/2001 Sb.  amending act in three parts, with text
//    60/2004 Sb.  amending act, with text
//   200/2001 Sb.  Vyhláška k zákonu hlavnímu   implements 100/2000
//    10/1995 Sb.  Zákon starý              A 1.3.1995, repealed by 100/2000 on 1.7.2000
//    70/1999 Sb.  Zákon odkazovaný         A 1.5.1999; its § 1 is cited by § 2 of 100/2000
//                                          (ordinary, both ways), by § 3 of 100/2000 (from
//                                          1.1.2005 only), by 200/2001 (case law, back only)
//                                          and by 60/2004 (there only: never listed)
//     0/2002 Sb.  Sdělení bez čísla        issue 40, no text
//     5/2002 Sb.  Zákon pátý               issue 40
//     5/2010 Věst. Sdělení ve věstníku     periodical code 4 ("Věst.", covered from 2000)
//     3/1999 Věst. Sdělení před pokrytím   published before its periodical is covered
#pragma once

#include <QString>

namespace kodex::datagen {
class DataBuilder;
}

namespace kodex::sidewin::testing {

struct tsidefixture {
    int main = 0, threeParts = 0, single = 0, implementing = 0, old = 0, cited = 0, zero = 0,
        five = 0, bulletin = 0, early = 0;
    // Change events of 100/2000.
    int mainA = 0, mainN1 = 0, mainN2 = 0, mainN3 = 0, mainN4 = 0, mainO = 0;
    int citedA = 0, singleA = 0;
    int citedSection = 0;  // the level of § 1 of 70/1999
    int mainSection2Text = 0, mainSection3Text = 0;
};

// Writes the collection with b (not finished).
tsidefixture fillSideFixture(datagen::DataBuilder& b);

// Writes PREDPISY.FDB into folder (created when missing).
tsidefixture writeSideFixture(const QString& folder);

// 31 December 2020: "today" and the working date of the tests.
int sideToday();

}  // namespace kodex::sidewin::testing
