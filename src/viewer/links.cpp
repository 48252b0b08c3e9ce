// Resolving, checking, hinting and following links.
#include "viewer/links.h"

#include "core/helpers.h"
#include "core/protocol.h"
#include "core/usagecodes.h"
#include "db/firebird.h"
#include "list/registers.h"
#include "viewer/loader.h"
#include "viewer/statements.h"
#include "viewer/storedtext.h"

namespace kodex::viewer {

namespace {

// Every row of one link, found by source provision ODKUD and link number ICO, joined to its target
// level, provision and act. With no order by clause, the row chooseRow reads first is whichever
// row the database returns first.
const QString kResolveSql = QStringLiteral(
    "select O.DRUH, O.KAM, U.KODEX, U.TEXT, Z.NAZEV2 from ODKAZY O, HLADINY H, USTANOVENI U, "
    "KODEXY Z where O.ODKUD=:ODKUD and O.ICO=:ICO and H.ID=O.KAM and U.ID=H.USTANOVENI and "
    "Z.ID=U.KODEX and (O.SMER=:TAMZPET or O.SMER=:TAM)");
// Only KAM and KODEX are selected, so here the level is column 0 and the act is column 1, not the
// positions of the constants below; checkSuspectLink reads them by those literal indexes.
const QString kCheckSql = QStringLiteral(
    "select O.KAM, U.KODEX from ODKAZY O, HLADINY H, USTANOVENI U where O.ODKUD=:ODKUD and "
    "O.ICO=:ICO and H.ID=O.KAM and U.ID=H.USTANOVENI and (O.SMER=:TAMZPET or O.SMER=:TAM)");
// The same rows as kResolveSql without the KODEXY join, so there is no title column and chooseRow
// must be called with withTitle false.
const QString kHintSql = QStringLiteral(
    "select O.DRUH, O.KAM, U.KODEX, U.TEXT from ODKAZY O, HLADINY H, USTANOVENI U where "
    "O.ODKUD=:ODKUD and O.ICO=:ICO and H.ID=O.KAM and U.ID=H.USTANOVENI and (O.SMER=:TAMZPET "
    "or O.SMER=:TAM)");

// Column positions shared by the resolving and the hint statement.
constexpr int kKindColumn = 0;
constexpr int kLevelColumn = 1;
constexpr int kActColumn = 2;
constexpr int kTextColumn = 3;
constexpr int kTitleColumn = 4;

// All three statements take these four parameters; a row counts when its SMER equals either of the
// two values bound here.
void bindLink(db::Statement& st, qint32 provisionId, qint32 linkNo) {
    st.setInt(QStringLiteral("ODKUD"), provisionId);
    st.setInt(QStringLiteral("ICO"), linkNo);
    st.setInt(QStringLiteral("TAMZPET"), 0);
    st.setInt(QStringLiteral("TAM"), 1);
}

// The row choice of resolving and hinting over an executed statement of sql: leaves st on the
// chosen row and fills target; false when no row is chosen.
bool chooseRow(const tviewercontext& context, const txzonerec& zone, const tprovision& p,
               db::Statement& st, bool exact, bool withTitle, tlinktarget& target) {
    // With no row at all, target is left as it came in.
    if (!st.next()) return false;
    const list::tregisters& regs = *context.registers;
    qint32 level = static_cast<qint32>(st.getInt(kLevelColumn));
    // The act, title and kind come from the first row only; rows skipped below do not change them,
    // and they stay set in target even when false is returned later.
    target.act = static_cast<qint32>(st.getInt(kActColumn));
    if (withTitle) target.actTitle = st.getString(kTitleColumn);
    // In the multi-act found-text view no link counts as internal.
    target.internal = !zone.multiAct && st.getInt(kKindColumn) <= 0;

    list::tversionref version;
    if (target.internal) {
        // When the provision's own version is missing from the register, version keeps its
        // default-constructed value and the found test below decides.
        const qint32 index = regs.versions.versionIndex(p.versionId);
        if (index >= 0) {
            const list::tversion& own = regs.versions.at(index);
            version = {true, own.changeEvent, own.firstLevel, own.lastLevel};
        }
    } else if (exact) {
        version = regs.versionOfLevel(level, target.act);
    } else {
        version = regs.versionOnDate(target.act, zone.date, false);
    }
    if (!version.found) return false;
    // An exact link leads to the version of its first row, which holds that row's level.
    if (target.internal || !exact) {
        // For example, with a version of levels 100 to 200 and rows at levels 50 and then 150, the
        // first row is skipped and level 150 is taken.
        while (level < version.firstLevel || level > version.lastLevel) {
            if (!st.next()) return false;
            level = static_cast<qint32>(st.getInt(kLevelColumn));
        }
    }
    target.level = level;
    target.idn = version.changeEvent;
    target.firstLevel = version.firstLevel;
    target.lastLevel = version.lastLevel;
    return true;
}

const tprovision* provisionOf(const txzonerec& zone, qint32 index) {
    // Any index outside the zone's provisions, -1 included, yields nullptr.
    if (index < 0 || index >= static_cast<qint32>(zone.provisions.size())) return nullptr;
    return &zone.provisions[static_cast<size_t>(index)];
}

}  // namespace

tlinktarget resolveLink(const tviewercontext& context, const txzonerec& zone, qint32 provisionIndex,
                        qint32 linkNo, bool exact) {
    tlinktarget target;
    const tprovision* p = provisionOf(zone, provisionIndex);
    // An invalid provision index returns the default target, with resolved false and no query run.
    if (p == nullptr) return target;
    tcontextstatement statement(context, kResolveSql);
    db::Statement& st = *statement;
    bindLink(st, p->id, linkNo);
    st.execute();
    // When false, the fields chooseRow set before failing stay in target, so callers must test
    // resolved first.
    target.resolved = chooseRow(context, zone, *p, st, exact, true, target);
    return target;
}

bool checkSuspectLink(const tviewercontext& context, qint32 provisionId, qint32 linkNo,
                      qint32 date) {
    tcontextstatement statement(context, kCheckSql);
    db::Statement& st = *statement;
    bindLink(st, provisionId, linkNo);
    st.execute();
    if (!st.next()) return false;
    // The act is read from the first row only, and the version is asked for with true as the last
    // argument, where chooseRow passes false.
    const auto act = static_cast<qint32>(st.getInt(1));
    const list::tversionref version = context.registers->versionOnDate(act, date, true);
    if (!version.found) return false;
    // A do-while loop, so the first row, already fetched, is tested too; the first row in range
    // returns true.
    do {
        const auto level = static_cast<qint32>(st.getInt(0));
        if (level >= version.firstLevel && level <= version.lastLevel) return true;
    } while (st.next());
    return false;
}

QString linkHint(const tviewercontext& context, const txzonerec& zone, qint32 provisionIndex,
                 qint32 linkNo, bool exact) {
    const tprovision* p = provisionOf(zone, provisionIndex);
    if (p == nullptr) return {};
    tcontextstatement statement(context, kHintSql);
    db::Statement& st = *statement;
    bindLink(st, p->id, linkNo);
    st.execute();
    tlinktarget target;
    // The target is discarded; st stays on the chosen row, whose TEXT blob is read next.
    if (!chooseRow(context, zone, *p, st, exact, false, target)) return {};
    return trimBlanks(decodeStoredText(st.getBlob(kTextColumn)));
}

QString unresolvedLinkLine(const tprovision& p, qint32 linkNo) {
    return QStringLiteral("IDZ=%1 IDN=%2 IDU=%3 ICO=%4 %5")
        .arg(p.act)
        .arg(p.amendment)
        .arg(p.id)
        .arg(linkNo)
        .arg(QStringLiteral("Odkaz se nepodařilo vybavit"));
}

bool followLink(tloader& loader, tviewer& viewer, qint32 provisionIndex, qint32 linkNo, bool exact,
                bool newTab) {
    const tviewercontext& context = loader.context();
    context.count(usage::link);
    const tlinktarget target = resolveLink(context, viewer.zone, provisionIndex, linkNo, exact);
    if (!target.resolved) {
        context.count(usage::unresolvedLink);
        if (context.testMode()) {
            if (const tprovision* p = provisionOf(viewer.zone, provisionIndex))
                context.protocol->line(unresolvedLinkLine(*p, linkNo));
        }
        return false;
    }
    // tryLinks relies on this: in test mode nothing is loaded, so no nested tryLinks follows.
    if (context.testMode()) return true;
    if (newTab) {
        // tabFor always creates a fresh tab for kTabAct, so the current viewer and its history are
        // left alone.
        loader.openVersion(target.idn, target.level, kTabAct, 0, viewer.zone.date);
        return true;
    }
    // The zone is pushed before load replaces it, so the history holds the state being left.
    viewer.history.push(viewer.zone);
    tloadrequest request;
    request.firstLevel = target.firstLevel;
    request.lastLevel = target.lastLevel;
    request.keepDocument = target.internal;
    // This is -1 when the link leads into another act; load hands it to finish as the viewer's top
    // position.
    request.topPosition = target.act == viewer.zone.actId ? viewer.zone.topUnit.position : -1;
    request.caption = target.actTitle;
    request.date = viewer.zone.date;
    request.idn = target.idn;
    request.act = target.act;
    request.level = target.level;
    loader.load(viewer, request);
    // This is set after load, so it overrides the value finish gave tocShown.
    viewer.tocShown = false;
    return true;
}

}  // namespace kodex::viewer
