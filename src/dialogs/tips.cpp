// Reading the tips from TIPTRIK.
#include "dialogs/tips.h"

#include "core/helpers.h"
#include "db/firebird.h"

namespace kodex::dialogs {

const std::vector<ttip>& ttiplist::load(db::Transaction& data) {
    if (!tips_.empty()) return tips_;
    if (!data.isActive()) data.start();
    qint64 count = 0;
    {
        db::Statement st(data);
        // The count sizes the vector and caps the rows read below.
        st.execute(QStringLiteral("select count(*) as POCET from TIPTRIK"));
        if (st.next()) {
            count = st.getInt(0);
            // Only an open cursor needs closing: when next() returns false it has closed the
            // cursor already.
            st.close();
        }
    }
    if (count <= 0) return tips_;
    std::vector<ttip> tips;
    tips.reserve(static_cast<size_t>(count));
    {
        db::Statement st(data);
        st.execute(QStringLiteral("select ID, NAZEV, POPIS, AKCE from TIPTRIK order by ID"));
        // Rows added after the count are not read: with a count of 3 and four rows now, the loop
        // stops after three.
        while (static_cast<qint64>(tips.size()) < count && st.next())
            tips.push_back({static_cast<qint32>(st.getInt(0)), st.getString(1)});
        // A cursor that stopped early at the count is still open. One that ran out of rows was
        // closed by next().
        if (static_cast<qint64>(tips.size()) == count) st.close();
    }
    tips_ = std::move(tips);
    return tips_;
}

ttiplist& tipList() {
    // Built on first use and shared by every caller for the rest of the run.
    static ttiplist list;
    return list;
}

QString tipLine(const ttip& tip) {
    const QString title = trimBlanks(tip.title);
    // A blank title of tip 7 gives the line "<7>".
    return title.isEmpty() ? QStringLiteral("<%1>").arg(tip.id) : title;
}

ttiptext readTip(db::Transaction& data, qint32 id) {
    if (!data.isActive()) data.start();
    db::Statement st(data);
    st.prepare(QStringLiteral("select POPIS, TEXT from TIPTRIK where ID=:ID"));
    // Bound after prepare(), which resets every parameter to null.
    st.setInt(QStringLiteral("ID"), id);
    st.execute();
    ttiptext tip;
    if (st.next()) {
        tip.found = true;
        tip.description = st.getString(0);
        tip.rtf = st.getBlob(1);
        st.close();
    }
    return tip;
}

}  // namespace kodex::dialogs
