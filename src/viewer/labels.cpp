// Version labels, path labels and full titles.
#include "viewer/labels.h"

#include <algorithm>

#include "db/firebird.h"
#include "list/datetext.h"
#include "list/registers.h"
#include "platform/cp1250.h"
#include "viewer/storedtext.h"
#include "viewer/toc.h"

namespace kodex::viewer {

namespace {

// Joins the pieces of every label; its length also counts against maxLength when pathLabel makes
// room for the act label.
const QString kSeparator = QStringLiteral(", ");
// Units at this depth are shown by the start of their text when a path label asks for titles;
// levelPathLabel walks outward only from levels deeper than this.
constexpr qint32 kSectionDepth = 6;
constexpr qint32 kOuterDepth = 5;  // units at this depth or above are left to the act label
// Longest text start used as a section label, before cutting back to a blank.
constexpr qsizetype kSectionStartLength = 40;
// Characters of maxLength kept for the act label: the path part keeps at most maxLength minus
// this.
constexpr qint32 kMaxLengthReserve = 16;

// Puts piece in front of label, separated from what is already there.
void prepend(QString& label, const QString& piece) {
    // Labels are built from the innermost piece outward, so each new piece goes in front.
    label = label.isEmpty() ? piece : piece + kSeparator + label;
}

// The start of a section's text as its label with title: the first line, at most 40
// characters, cut before the last blank or control character when it had to be cut, and
// limited to what code page 1250 can show.
QString sectionStart(const txzonerec& zone, qint32 index) {
    QString line = firstTextLine(zone, index);
    // Example: a first line of 55 characters is cut to 40; if character 31 is the last blank in
    // them, the label keeps characters 0 to 30 and drops the blank. With no blank in the 40, all
    // 40 stay.
    if (line.size() > kSectionStartLength) {
        line.truncate(kSectionStartLength);
        for (qsizetype i = line.size() - 1; i >= 0; --i) {
            if (line.at(i).unicode() <= 32) {
                line.truncate(i);
                break;
            }
        }
    }
    return fromCp1250(encodeText(line));
}

// The previous provision before index with a depth below limit (at most limit when orEqual)
// and kind "T"; -1 when none.
qint32 enclosingUnit(const txzonerec& zone, qint32 index, qint32 limit, bool orEqual) {
    // Linear scan backwards, so the nearest match wins and each call costs up to index steps.
    for (qint32 i = index - 1; i >= 0; --i) {
        const tprovision& p = zone.provisions[static_cast<size_t>(i)];
        // orEqual lets a unit of the same depth count, as pathLabel needs for kind "O" provisions,
        // which take their label from the "T" unit they follow.
        const bool inside = orEqual ? p.depth <= limit : p.depth < limit;
        if (inside && p.kind == QChar(u'T')) return i;
    }
    return -1;
}

}  // namespace

QString versionLabel(const tprovision& p, bool forPrint) {
    QString label;
    // For print only kind "N" shows the cause; on screen any set kind but "A" does.
    const bool withCause = forPrint ? p.versionKind == QChar(u'N')
                                    : !p.versionKind.isNull() && p.versionKind != QChar(u'A');
    if (withCause) label = QStringLiteral("Ve znění: %1/%2   ").arg(p.causeNumber).arg(p.causeYear);
    // An end date is shown only after a start date, and the repeal mark only after an end date.
    if (p.validFrom != 0) {
        label += QStringLiteral("Znění platné od  %1").arg(list::dateText(p.validFrom));
        if (p.validTo != 0) {
            label += QStringLiteral("  do  %1").arg(list::dateText(p.validTo));
            if (p.repealed) label += QStringLiteral("  (zrušeno)");
        }
    }
    return label;
}

QString provisionActLabel(const tprovision& p, bool withTitle) {
    QString label = QStringLiteral("%1/%2 %3").arg(p.actNumber).arg(p.actYear).arg(p.periodical);
    if (withTitle) label += QLatin1Char(' ') + p.actTitle;
    return label;
}

QString pathLabel(const txzonerec& zone, qint32 index, qint32 maxLength, bool withTitle) {
    if (index < 0 || index >= static_cast<qint32>(zone.provisions.size())) return {};
    const tprovision& p = zone.provisions[static_cast<size_t>(index)];
    QString label;
    // A note is labelled by its own name only, with no enclosing units.
    if (p.kind == QChar(u'P')) {
        prepend(label, QStringLiteral("poznámka %1").arg(p.name));
    } else if (p.kind != QChar(u'Z') && p.depth > kOuterDepth) {
        qint32 unit = index;
        // A kind "O" provision contributes no name of its own; when no "T" unit precedes it, unit
        // is -1 and only the act label is left.
        if (p.kind == QChar(u'O')) unit = enclosingUnit(zone, index, p.depth, true);
        while (unit >= 0) {
            const tprovision& u = zone.provisions[static_cast<size_t>(unit)];
            prepend(label,
                    withTitle && u.depth == kSectionDepth ? sectionStart(zone, unit) : u.name);
            // Each step looks for a strictly shallower "T" unit. Example: a § at depth 6 inside a
            // chapter at depth 4 gives "§ 5" and stops at the chapter, which the act label stands
            // for.
            unit = enclosingUnit(zone, unit, u.depth, false);
            if (unit >= 0 && zone.provisions[static_cast<size_t>(unit)].depth <= kOuterDepth) break;
        }
    } else if (p.kind != QChar(u'Z') && p.depth >= 1) {
        prepend(label, p.name);
    }

    QString act = provisionActLabel(p, withTitle);
    // Example: maxLength 60 gives keep 44; a 50-character path keeps its last 44, room is 60 - 44
    // - 2 = 14 and the act label is cut to 14, for 60 in all. With maxLength 16 or less the path
    // is dropped and the act label alone takes maxLength.
    if (maxLength > 0) {
        const qint32 keep = maxLength - kMaxLengthReserve;
        if (label.size() > keep) label = keep > 0 ? label.right(keep) : QString();
        const qsizetype room = maxLength - label.size() - (label.isEmpty() ? 0 : kSeparator.size());
        act.truncate(std::max<qsizetype>(0, room));
    }
    // An act label cut to nothing leaves the path without a leading separator.
    if (!act.isEmpty()) prepend(label, act);
    return label;
}

void computeReferenceMarks(txzonerec& zone, qint32 index) {
    if (index < 0 || index >= static_cast<qint32>(zone.provisions.size())) return;
    tprovision& p = zone.provisions[static_cast<size_t>(index)];
    // The known flags make each mark and its hint be computed once per record; hints are made only
    // for provisions that are referred to.
    if (p.refKnown == 0) {
        p.isReferred = zone.referred.contains(p.idh) ? 1 : 0;
        if (p.isReferred != 0)
            p.refHint = QStringLiteral("Odkazy na \"%1\"").arg(pathLabel(zone, index, 0, false));
        p.refKnown = 1;
    }
    if (p.caseKnown == 0) {
        p.isCaseReferred = zone.caseReferred.contains(p.idh) ? 1 : 0;
        if (p.isCaseReferred != 0)
            p.caseHint = QStringLiteral("Odkazy z judikatury na \"%1\"")
                             .arg(pathLabel(zone, index, 0, false));
        p.caseKnown = 1;
    }
}

QString levelPathLabel(db::Transaction& tr, const list::tregisters& registers, qint32 level,
                       bool withAct, bool withTitle) {
    struct tlevelrow {
        bool found = false;
        QChar kind;
        QString name;
        qint32 depth = 0;
        qint32 act = 0;
    };
    db::Statement st(tr);
    // One prepared statement serves every read; read closes it before and after so no cursor stays
    // open between levels.
    st.prepare(QStringLiteral(
        "select U.DRUHTEXTU, U.NAZEV, U.HIERARCHIE, U.KODEX from HLADINY H, USTANOVENI U "
        "where H.ID=:IDH and H.USTANOVENI=U.ID"));
    const auto read = [&st](qint32 id) {
        tlevelrow row;
        st.close();
        st.setInt(QStringLiteral("IDH"), id);
        st.execute();
        if (st.next()) {
            row.found = true;
            const QString kind = st.getString(0);
            // An empty kind leaves a null character, which matches none of the kinds tested below.
            if (!kind.isEmpty()) row.kind = kind.at(0);
            row.name = st.getString(1);
            row.depth = static_cast<qint32>(st.getInt(2));
            row.act = static_cast<qint32>(st.getInt(3));
        }
        st.close();
        return row;
    };

    const tlevelrow row = read(level);
    if (!row.found) return {};
    QString label;
    if (row.kind == QChar(u'P')) {
        prepend(label, QStringLiteral("poznámka %1").arg(row.name));
    } else if (row.kind != QChar(u'Z') && row.depth > kSectionDepth) {
        prepend(label, row.name);
        qint32 unit = level;
        qint32 depth = row.depth;
        for (;;) {
            tlevelrow outer;
            qint32 at = unit - 1;
            // Level ids are tried one by one downwards; the walk stops at a missing id, at a level
            // of another act, or at the first shallower "T" level. Id 0 is never read.
            for (; at > 0; --at) {
                outer = read(at);
                if (!outer.found || outer.act != row.act) break;
                if (outer.depth < depth && outer.kind == QChar(u'T')) break;
            }
            // The inner loop can end three ways, so whether an enclosing unit was found is checked
            // again here.
            const bool enclosing = at > 0 && outer.found && outer.act == row.act &&
                                   outer.depth < depth && outer.kind == QChar(u'T');
            // As in pathLabel, units at depth 5 or above are left to the act label.
            if (!enclosing || outer.depth <= kOuterDepth) break;
            prepend(label, outer.name);
            unit = at;
            depth = outer.depth;
        }
    } else if (row.kind != QChar(u'Z') && row.depth >= 1) {
        prepend(label, row.name);
    }
    // The act label is added even when the path part is empty.
    if (withAct) prepend(label, registers.acts.actLabel(row.act, withTitle));
    return label;
}

QString fullTitle(db::Transaction& tr, qint32 actId) {
    db::Statement st(tr);
    st.prepare(QStringLiteral("select NAZEV1 from KODEXY where ID=:ID"));
    st.setInt(QStringLiteral("ID"), actId);
    st.execute();
    // Only the first row counts; no row gives an empty title.
    return st.next() ? st.getString(0) : QString();
}

}  // namespace kodex::viewer
