// References and citations.
#include "sidewin/references.h"

#include "db/firebird.h"
#include "list/registers.h"
#include "viewer/labels.h"
#include "viewer/loader.h"

namespace kodex::sidewin {

// Both queries group the link map by the other act and count the links. With citations false,
// links leave version idn (ODKUDIDN) and are grouped by target act. With citations true, links
// arrive at idn (KAMIDN) and are grouped by source act.
std::vector<treferencerow> readReferences(db::Transaction& tr, qint32 idn, bool citations) {
    static const QString references = QStringLiteral(
        "select O.KAMIDZ as IDZ, Z.NAZEV2, Z.CISLO, Z.ROK, P.ZKRATKA, count(*) as POCET from "
        "ODKAZMAPA O, KODEXY Z, CPERIODIKA P where O.ODKUDIDN=:IDN and Z.ID=O.KAMIDZ and "
        "P.KODPERIODIKA=Z.PERIODIKUM group by O.KAMIDZ, Z.NAZEV2, Z.CISLO, Z.ROK, P.ZKRATKA "
        "order by Z.NAZEV2");
    static const QString cited = QStringLiteral(
        "select distinct O.ODKUDIDZ as IDZ, Z.NAZEV2, Z.CISLO, Z.ROK, P.ZKRATKA, count(*) as "
        "POCET from ODKAZMAPA O, KODEXY Z, CPERIODIKA P where O.KAMIDN=:IDN and "
        "Z.ID=O.ODKUDIDZ and P.KODPERIODIKA=Z.PERIODIKUM group by O.ODKUDIDZ, Z.NAZEV2, "
        "Z.CISLO, Z.ROK, P.ZKRATKA order by Z.NAZEV2");
    db::Statement st(tr);
    st.prepare(citations ? cited : references);
    st.setInt(QStringLiteral("IDN"), idn);
    st.execute();
    std::vector<treferencerow> rows;
    while (st.next()) {
        treferencerow row;
        row.act = qint32(st.getInt(0));
        row.title = st.getString(1);
        row.number = qint32(st.getInt(2));
        row.year = qint32(st.getInt(3));
        // The periodical abbreviation is trimmed before it is stored, so any surrounding spaces
        // are removed.
        row.abbreviation = st.getString(4).trimmed();
        row.count = qint32(st.getInt(5));
        rows.push_back(row);
    }
    st.close();
    return rows;
}

QString referenceCountText(qint32 count) { return QStringLiteral("%1   ").arg(count); }

treferenceheader referenceHeader(const list::tregisters& registers, qint32 idn) {
    treferenceheader header;
    const qint32 index = registers.versions.versionIndex(idn);
    if (index < 0) {
        header.act = header.version = QStringLiteral("???");
        header.versionCaption = QStringLiteral("Ve znění:");
        return header;
    }
    const list::tversion& version = registers.versions.at(index);
    // version.act indexes the acts register, and that act's id is passed to actLabel.
    header.act = registers.acts.actLabel(registers.acts.at(version.act).id, true);
    if (version.kind == QLatin1Char('N')) {
        header.versionCaption = QStringLiteral("Ve znění:");
        header.version = registers.acts.actLabel(version.causingAct, false);
    } else {
        header.versionCaption = QStringLiteral("V původním znění");
    }
    return header;
}

// J switches which half of the final condition can hold: with J 1 only links of kind 4 match, with
// J 0 all other kinds match. Directions 0 and 2 are accepted. Each citing provision appears once,
// with its highest level ID and highest link kind.
std::vector<tcitationrow> readCitations(db::Transaction& tr, const list::tregisters& registers,
                                        qint32 level, bool caseLaw) {
    db::Statement st(tr);
    st.prepare(QStringLiteral(
        "select Z.ID as KODEX, Z.CISLO, Z.ROK, Z.NAZEV2 as NAZEV, U.ID as IDU, max(H.ID) as IDH, "
        "max(O.DRUH) as DRUH from ODKAZY O, USTANOVENI U, KODEXY Z, HLADINY H where O.KAM=:ID "
        "and O.ODKUD=U.ID and U.KODEX=Z.ID and H.USTANOVENI=U.ID and (O.SMER=:TAMZPET or "
        "O.SMER=:ZPET) and (((1=:J) and (O.DRUH=:JUD)) or ((0=:J) and (O.DRUH<>:JUD))) group "
        "by Z.ID, Z.CISLO, Z.ROK, Z.NAZEV2, U.ID"));
    st.setInt(QStringLiteral("ID"), level);
    st.setInt(QStringLiteral("TAMZPET"), 0);
    st.setInt(QStringLiteral("ZPET"), 2);
    st.setInt(QStringLiteral("JUD"), kLinkCaseLaw);
    st.setInt(QStringLiteral("J"), caseLaw ? 1 : 0);
    st.execute();
    std::vector<tcitationrow> rows;
    while (st.next()) {
        tcitationrow row;
        row.act = qint32(st.getInt(0));
        row.number = qint32(st.getInt(1));
        row.year = qint32(st.getInt(2));
        // Titles are cut to 80 characters.
        row.title = st.getString(3).left(80);
        row.provision = qint32(st.getInt(4));
        row.level = qint32(st.getInt(5));
        row.kind = qint32(st.getInt(6));
        rows.push_back(row);
    }
    st.close();
    // Path labels are looked up only after the statement is closed, each with the same
    // transaction, and cut to 255 characters.
    for (tcitationrow& row : rows)
        row.path = viewer::levelPathLabel(tr, registers, row.level, false, false).left(255);
    return rows;
}

QString citationCaption(db::Transaction& tr, const list::tregisters& registers, qint32 level) {
    return QStringLiteral("Odkazy na \"%1\"")
        .arg(viewer::levelPathLabel(tr, registers, level, true, false));
}

// Collects every level of the row's provision; all rows share one provision, so act ends up as its
// act. It then picks the version range to search and returns the first collected level inside that
// range. For example, levels 10 and 50 with range 40..60 give level 50.
tcitationtarget citationTarget(db::Transaction& tr, const list::tregisters& registers,
                               const tcitationrow& row, qint32 viewerIdn, qint32 viewerFirst,
                               qint32 viewerLast, qint32 viewerDate) {
    tcitationtarget target;
    db::Statement st(tr);
    st.prepare(
        QStringLiteral("select H.ID, U.KODEX from HLADINY H join USTANOVENI U on "
                       "U.ID=H.USTANOVENI where U.ID=:ID"));
    st.setInt(QStringLiteral("ID"), row.provision);
    st.execute();
    std::vector<qint32> levels;
    qint32 act = 0;
    while (st.next()) {
        levels.push_back(qint32(st.getInt(0)));
        act = qint32(st.getInt(1));
    }
    st.close();
    // A provision with no levels leaves found false and every other field 0.
    if (levels.empty()) return target;
    // Kind -1 reuses the viewer's own version and range instead of looking the act up by date.
    if (row.kind == -1) {
        target.idn = viewerIdn;
        target.firstLevel = viewerFirst;
        target.lastLevel = viewerLast;
    } else {
        const list::tversionref version = registers.versionOnDate(act, viewerDate, false);
        // When the act has no version on viewerDate, found stays false and idn stays 0.
        if (!version.found) return target;
        target.idn = version.changeEvent;
        target.firstLevel = version.firstLevel;
        target.lastLevel = version.lastLevel;
    }
    for (const qint32 level : levels) {
        if (level >= target.firstLevel && level <= target.lastLevel) {
            target.found = true;
            target.level = level;
            target.act = act;
            return target;
        }
    }
    return target;
}

void openCitation(viewer::tloader& loader, viewer::tviewer& viewer, const tcitationtarget& target) {
    const list::tregisters& registers = *loader.context().registers;
    // The current zone is pushed before loading, so going back returns to the place shown before
    // the citation.
    viewer.history.push(viewer.zone);
    viewer::tloadrequest request;
    request.firstLevel = target.firstLevel;
    request.lastLevel = target.lastLevel;
    // The caption is set only when the act is in the register; otherwise it keeps the request's
    // default.
    if (const list::tregulation* act = registers.acts.find(target.act))
        request.caption = act->title;
    request.date = viewer.zone.date;
    request.idn = target.idn;
    request.act = target.act;
    request.level = target.level;
    loader.load(viewer, request);
    // The table of contents is hidden after the load.
    viewer.tocShown = false;
}

}  // namespace kodex::sidewin
