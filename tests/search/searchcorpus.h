// A small collection with a word index for the search tests, written with the publisher's
// builder and indexed by its word-table build (Debian's Czech Hunspell dictionary for the
// grammatical forms). Its shape, working date 31 December 2020:
//
//   1/2020 Sb.  Zákon o hledání   version 1 from 1.1.2020, version 2 (by 2/2020) from 1.6.2020
//     heading   "PŘEDPIS ze dne 1. ledna 2020"
//     § 1       "alfa" 15 characters "beta", "gama" 16 characters "delta"; its paragraph with
//               forms of ZÁKON, words beginning ZAMĚSTN of 12, 18 and 19 characters, 1/2005 and
//               longer words beginning with it, "omega" last; a footnote "fusnota" and an
//               editorial comment "glosa" inside the block
//     § 2       "psí" (a block of its own), "starý" in version 1, "nový" in version 2, and three
//               words whose lists are damaged: KAZISVĚT (not zlib), ŠKŮDCE (a partial entry),
//               ZÁŠKODNÍK (entries out of order); "daně", a form of DAŇ, DANÝ and DANA
//     § 3       "opak" 700 times
//   2/2020 Sb.  Novela            an amending act: "kmotr"
//   3/2020 Sb.  Druhý zákon       "alfa beta kmín"
#pragma once

#include <QByteArray>
#include <QString>

namespace kodex::searchtest {

struct tcorpus {
    int act = 0;        // 1/2020
    int amending = 0;   // 2/2020
    int second = 0;     // 3/2020
    int firstIdn = 0;   // version 1 of 1/2020
    int secondIdn = 0;  // version 2 of 1/2020
};

// Writes PREDPISY.FDB into folder (created when missing) and damages the three lists.
tcorpus writeSearchCorpus(const QString& folder);

// 31 December 2020.
int searchDay();

// bytes as one zlib stream, whatever they hold: damaged lists are made from it.
QByteArray deflated(const QByteArray& bytes);

}  // namespace kodex::searchtest
