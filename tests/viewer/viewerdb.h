// A small collection for the viewer's window tests and the benchmark's look, written with the
// publisher's builder, with the registers built over it. Its shape:
//
//   10/2020 Sb.  Zákon o zkoušce zobrazení     from 1.1.2020; amended by 11/2021 on 1.7.2021
//                heading, ČÁST PRVNÍ, § 1 .. § sections (justified text, a table with a cell
//                spanning three rows in § 3, a picture in § 5, a link in § 7), ČÁST DRUHÁ
//   11/2021 Sb.  Zákon, kterým se mění ...    the amending act, with text of its own
//    5/2000 Sb.  Zákon zrušený                 from 1.1.2000, repealed on 1.1.2010
//
// The amendment rewrites § 2 with its changed words marked as amended.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "../list/listdb.h"
#include "list/registers.h"
#include "viewer/context.h"

namespace kodex::viewer::testing {

struct tviewercollection {
    // Builds the databases in a temporary folder; sections is the number of sections of the
    // first act.
    explicit tviewercollection(int sections = 40);

    // The engine's context over the collection for a working date.
    tviewercontext context(qint32 workingDate) const;

    std::unique_ptr<list::testing::tlistdatabases> databases;
    list::tregisters registers;
    qint32 act = 0;           // 10/2020
    qint32 amendingAct = 0;   // 11/2021
    qint32 repealedAct = 0;   // 5/2000
    qint32 firstVersion = 0;  // IDN of 10/2020 as first published
    qint32 amendedVersion = 0;
    qint32 pictureId = 7;
};

// A JPEG of width x height pixels: a blue frame around a light field with a red diagonal.
QByteArray samplePicture(int width, int height);

// 31 December 2021, the working date the tests use.
qint32 workingDay();

}  // namespace kodex::viewer::testing
