// The reader's provision checker run over every provision of a built database, as test mode
// runs it: what it writes, and how many (provision, picture) uses it collected.
#pragma once

#include <QString>
#include <QStringList>

#include "db/firebird.h"
#include "viewer/checker.h"

namespace kodex::datagen {

struct tprovisioncheck {
    QStringList lines;  // the checker's lines, a separator as "----"
    size_t imageUses = 0;
};

inline tprovisioncheck checkAllProvisions(db::Transaction& tr) {
    struct tlines : viewer::tchecklog {
        void line(const QString& text) override { lines << text; }
        void separator() override { lines << QStringLiteral("----"); }
        QStringList lines;
    } log;
    viewer::tprovisionchecker checker(log, viewer::databasePictureProbe(tr));
    db::Statement st(tr);
    st.execute(QStringLiteral("select ID, TEXT, FORMAT from USTANOVENI order by ID"));
    while (st.next())
        checker.check(QStringLiteral("IDU=%1").arg(st.getInt(0)), static_cast<qint32>(st.getInt(0)),
                      st.getBlob(1), st.getBlob(2));
    checker.reportSharedImages();
    return {log.lines, checker.imageUses().size()};
}

}  // namespace kodex::datagen
