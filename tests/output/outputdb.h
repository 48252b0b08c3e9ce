// A small collection for the export tests, written with the publisher's builder, with the
// registers built over it. Its shape:
//
//   1234/2004 Sb.  Zákon o exportu     1.1.2005 (A); 1.7.2005 (N by 7/2005, its second part)
//                  nadpis (Z 1), § 1 (T 6) with typographic quotes and ő, a remark of the
//                  editors (R 7), note 1) (P 0), § 2 (T 6), a note mark (O 9)
//      7/2005 Sb.  the amending act, 1.7.2005 (A)
//      3/2006 SbMS, 15/2007 FZ, 9/2008 Věst. (periodical 4): one section each, 1.1. (A)
#pragma once

#include <memory>

#include "../list/listdb.h"
#include "list/registers.h"
#include "viewer/context.h"

namespace kodex::output::testing {

struct toutputcollection {
    toutputcollection();
    viewer::tviewercontext context() const;

    std::unique_ptr<list::testing::tlistdatabases> databases;
    list::tregisters registers;
    qint32 act = 0;  // 1234/2004
    qint32 amending = 0;
    qint32 treaty = 0;   // 3/2006 SbMS
    qint32 fz = 0;       // 15/2007 FZ
    qint32 other = 0;    // 9/2008 in periodical 4
    qint32 first = 0;    // IDN of 1234/2004 as published
    qint32 amended = 0;  // IDN of its version by 7/2005
};

}  // namespace kodex::output::testing
