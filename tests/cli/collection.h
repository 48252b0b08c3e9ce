// A small collection for the data module and kodex-cli tests, written with the publisher's
// builder. Its shape:
//
//   89/2012 Sb.   Občanský zákoník               in force from 1.1.2014
//   586/1992 Sb.  Zákon o daních z příjmů        from 1.1.1993, amended by 100/2005 on 15.3.2005
//   100/2005 Sb.  Zákon, kterým se mění ...      an amending act with text of its own
//   40/1964 Sb.   Občanský zákoník (1964)        from 1.4.1964, repealed by 89/2012 on 1.1.2014
//   7/2020 Sb.    Zákon bez textu                an "A" event without text: never listed
//   12/2019 V.    Věstníkový předpis             periodical 4, outside the default filter
//   1/2030 Sb.    Budoucí zákon                  in force from 1.1.2030
//   5/2021 SbMS   Smlouva o zvláštní účinnosti  in force from a symbolic date (73055)
#pragma once

#include <QString>

namespace kodex::fixture {

// Writes PREDPISY.FDB into folder (created when missing). withArea adds the publisher's
// "Redakční sada".
void writeCollection(const QString& folder, bool withArea = true);

// 31 December 2020, the working date most tests use.
int workingDay();

}  // namespace kodex::fixture
