// The periodicals tree.
#include "sidewin/digest.h"

#include "core/helpers.h"
#include "db/firebird.h"

namespace kodex::sidewin {

namespace {

// Builds an issue caption from up to three parts: the date is added only when published is above
// 0, and the first number only when it is non-zero. For example, issue 12, published 0 and
// firstNumber 45 give "Částka 12    (Od čísla: 45)".
QString issueText(qint32 issue, qint32 published, qint32 firstNumber) {
    QString text = QStringLiteral("Částka %1").arg(issue);
    if (published > 0) text += QStringLiteral(", vydáno: %1").arg(shortDate(published));
    if (firstNumber != 0) text += QStringLiteral("    (Od čísla: %1)").arg(firstNumber);
    return text;
}

}  // namespace

// Rows arrive ordered by periodical, year (newest first), issue and number, so the tree is built
// in one pass. A new group opens whenever a key differs from the previous row. The left outer join
// keeps acts that have no NOVELY row, and such acts get kNoText.
std::vector<tdigestnode> buildDigest(db::Transaction& tr) {
    db::Statement st(tr);
    st.prepare(QStringLiteral(
        "select distinct P.PERIODIKUM, P.KODPERIODIKA, Z.ROK, Z.CASTKA,Z.CISLO, Z.NAZEV2, "
        "Z.VYDANO, Z.ID, N.HZACATEK from KODEXY Z left outer join NOVELY N on Z.ID=N.KODEX, "
        "CPERIODIKA P where Z.PERIODIKUM=P.KODPERIODIKA and (N.DRUH_ZMENY=:PUVODNI or "
        "N.DRUH_ZMENY is null) and Z.VYDANO>=P.ZMAPOVANOOD order by Z.PERIODIKUM, Z.ROK desc, "
        "Z.CASTKA, Z.CISLO, Z.NAZEV2"));
    // Only events of kind "A", or acts with no event at all, pass the filter, so each act yields
    // at most its first text.
    st.setString(QStringLiteral("PUVODNI"), QStringLiteral("A"));
    st.execute();
    std::vector<tdigestnode> top;
    // Indexes of the open groups on the path from the top; -1 when that level has no node.
    // Paths are kept as indexes because adding children moves the vectors.
    bool first = true;
    qint32 periodical = 0, year = 0, issue = 0;
    int periodicalNode = -1, yearNode = -1, issueNode = -1;
    bool issueNumberOpen = false;  // the issue's first act had number 0
    // Walks the stored indexes down to the vector at depth. A level whose index is -1 is skipped,
    // so its rows hang one level higher. The walk is redone on every use because push_back can
    // reallocate a vector and invalidate references held earlier.
    const auto level = [&](int depth) -> std::vector<tdigestnode>& {
        std::vector<tdigestnode>* nodes = &top;
        if (depth >= 1 && periodicalNode >= 0) nodes = &(*nodes)[size_t(periodicalNode)].children;
        if (depth >= 2 && yearNode >= 0) nodes = &(*nodes)[size_t(yearNode)].children;
        if (depth >= 3 && issueNode >= 0) nodes = &(*nodes)[size_t(issueNode)].children;
        return *nodes;
    };
    qint32 issuePublished = 0;
    while (st.next()) {
        const QString periodicalName = st.getString(0);
        const qint32 code = qint32(st.getInt(1));
        const qint32 rowYear = qint32(st.getInt(2));
        const qint32 rowIssue = qint32(st.getInt(3));
        const qint32 number = qint32(st.getInt(4));
        const QString title = st.getString(5);
        const qint32 published = st.getDate(6);
        const qint32 id = qint32(st.getInt(7));
        const qint64 start = st.getInt(8);

        // A change of periodical forces new year and issue groups even when their values repeat.
        // For example, periodical 1 year 2000 followed by periodical 2 year 2000 still opens "Rok
        // 2000" under periodical 2.
        bool newGroup = first || code != periodical;
        if (newGroup) {
            periodical = code;
            yearNode = issueNode = -1;
            periodicalNode = -1;
            if (code != 0) {
                top.push_back({periodicalName, kGroupNode, {}});
                periodicalNode = int(top.size()) - 1;
            }
        }
        if (newGroup || rowYear != year) {
            // Set so that a new year also opens a new issue, even when the issue number is the
            // same as before.
            newGroup = true;
            year = rowYear;
            issueNode = -1;
            yearNode = -1;
            if (rowYear != 0) {
                std::vector<tdigestnode>& nodes = level(1);
                nodes.push_back({QStringLiteral("Rok %1").arg(rowYear), kGroupNode, {}});
                yearNode = int(nodes.size()) - 1;
            }
        }
        if (newGroup || rowIssue != issue) {
            issue = rowIssue;
            issueNode = -1;
            issueNumberOpen = false;
            if (rowIssue != 0) {
                std::vector<tdigestnode>& nodes = level(2);
                nodes.push_back({issueText(rowIssue, published, number), kGroupNode, {}});
                issueNode = int(nodes.size()) - 1;
                // Kept for the renaming below, because later rows of the issue may carry a
                // different publication date.
                issuePublished = published;
                issueNumberOpen = number == 0;
            }
        } else if (issueNumberOpen && number > 0 && issueNode >= 0) {
            // An issue whose first act has no number is named after its first numbered act.
            level(2)[size_t(issueNode)].text = issueText(rowIssue, issuePublished, number);
            // Only the first numbered act renames the issue; later rows leave the caption
            // unchanged.
            issueNumberOpen = false;
        }
        first = false;
        // The act node carries its ID only when HZACATEK is at least 1; otherwise it carries
        // kNoText.
        level(3).push_back({QStringLiteral("Číslo %1 - %2").arg(number).arg(title),
                            start >= 1 ? id : kNoText,
                            {}});
    }
    st.close();
    return top;
}

}  // namespace kodex::sidewin
