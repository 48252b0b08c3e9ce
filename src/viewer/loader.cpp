// Opening and loading act versions and the found-text view.
#include "viewer/loader.h"

#include <algorithm>
#include <optional>

#include "core/counters.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/progress.h"
#include "core/protocol.h"
#include "core/usagecodes.h"
#include "db/firebird.h"
#include "list/datetext.h"
#include "list/registers.h"
#include "viewer/interpreter.h"
#include "viewer/links.h"
#include "viewer/statements.h"
#include "viewer/toc.h"

namespace kodex::viewer {

// Caption of the found-text view, also used as the caption of its progress window.
const QString kFoundTextCaption = QStringLiteral("Vyhledaný text");
// Error text for an act or version missing from the registers.
const QString kActNotFound = QStringLiteral("Předpis nebyl nalezen");

namespace {

// Every level from HZACATEK to HKONEC inclusive, in level order, with its provision and the CESTA
// of its PREDCHUDCE. It is an inner join, so a provision whose PREDCHUDCE row is absent yields no
// row.
const QString kVersionSql = QStringLiteral(
    "select H.ID as IDH, U.ID, U.PREDCHUDCE, U.KODEX, U.NOVELA, U.NAZEV, U.CESTA, "
    "U.HIERARCHIE, U.DRUHTEXTU, U.TEXT, U.FORMAT, P.CESTA as PREDCESTA from HLADINY H, "
    "USTANOVENI U, USTANOVENI P where H.USTANOVENI=U.ID and H.ID>=:HZACATEK and "
    "H.ID<=:HKONEC and P.ID=U.PREDCHUDCE order by H.ID");
// The distinct targets KAM in the level range reached in direction TAMZPET or ZPET by links of any
// DRUH but JUD; kCaseReferredSql below takes exactly those of DRUH JUD, so together they split the
// referred levels in two.
const QString kReferredSql = QStringLiteral(
    "select distinct KAM from ODKAZY where KAM>=:HZACATEK and KAM<=:HKONEC and "
    "(SMER=:TAMZPET or SMER=:ZPET) and DRUH<>:JUD");
const QString kCaseReferredSql = QStringLiteral(
    "select distinct KAM from ODKAZY where KAM>=:HZACATEK and KAM<=:HKONEC and "
    "(SMER=:TAMZPET or SMER=:ZPET) and DRUH=:JUD");

// Table indexes are 16-bit in paragraph records; beyond this the test log is told.
constexpr qint32 kTableWarningLimit = 32760;

// The columns of the version statement, looked up once per statement rather than per row.
struct tcolumns {
    // Column indexes are fixed by the statement text, so openFoundText builds this once after
    // prepare and keeps it through every re-execution.
    explicit tcolumns(const db::Statement& st)
        : idh(st.column(QStringLiteral("IDH"))),
          id(st.column(QStringLiteral("ID"))),
          first(st.column(QStringLiteral("PREDCHUDCE"))),
          act(st.column(QStringLiteral("KODEX"))),
          amendment(st.column(QStringLiteral("NOVELA"))),
          name(st.column(QStringLiteral("NAZEV"))),
          path(st.column(QStringLiteral("CESTA"))),
          depth(st.column(QStringLiteral("HIERARCHIE"))),
          kind(st.column(QStringLiteral("DRUHTEXTU"))),
          text(st.column(QStringLiteral("TEXT"))),
          format(st.column(QStringLiteral("FORMAT"))),
          firstPath(st.column(QStringLiteral("PREDCESTA"))) {}
    int idh, id, first, act, amendment, name, path, depth, kind, text, format, firstPath;
};

// Shows the progress window for the life of a read and hides it on every exit.
class tprogressscope {
  public:
    tprogressscope(qint32 maximum, const QString& caption) : progress_(currentProgress()) {
        progress_.show(maximum, caption);
    }
    // The destructor also runs when a read throws, so the window never stays open; copying is
    // forbidden so hide runs only once.
    ~tprogressscope() { progress_.hide(); }
    tprogressscope(const tprogressscope&) = delete;
    tprogressscope& operator=(const tprogressscope&) = delete;
    void setPosition(qint32 position) { progress_.set(position); }

  private:
    tprogress& progress_;
};

// The fields every provision of one version shares.
struct tversionfields {
    // These defaults are what versionFields returns for a version missing from the register: state
    // in force, and every number and day 0.
    QChar kind;
    QString actTitle;
    qint32 actNumber = 0;
    qint32 actYear = 0;
    QString periodical;
    quint8 actState = kActInForce;
    qint32 causeNumber = 0;
    qint32 causeYear = 0;
    qint32 validFrom = 0;
    qint32 validTo = 0;
    bool repealed = false;
};

// An act whose start is unknown (0) has no "not yet": without the guard the validity test
// would take 0 as "no bound" and call every such act not yet in force.
bool notYetInForce(qint32 day, qint32 inForceFrom) {
    return inForceFrom != 0 && list::tregisters::valid(true, day, 0, dayBefore(inForceFrom));
}

// The act data comes from the version's act, the state is judged for context today rather than the
// viewer's date, and the validity period comes from this version and the next one.
tversionfields versionFields(const list::tregisters& regs, qint32 today, qint32 idn) {
    tversionfields f;
    const qint32 index = regs.versions.versionIndex(idn);
    if (index < 0) return f;
    const list::tversion& version = regs.versions.at(index);
    const list::tregulation& act = regs.acts.at(version.act);
    f.kind = version.kind;
    f.actTitle = act.title;
    f.actNumber = act.number;
    f.actYear = act.year;
    f.periodical = act.periodicalAbbreviation;
    // The first of the two tests that holds sets the state; when neither holds, the default
    // in-force state stays.
    if (list::tregisters::valid(false, today, act.inForceFrom, act.inForceUntil))
        f.actState = kActRepealed;
    else if (notYetInForce(today, act.inForceFrom))
        f.actState = kActNotYetInForce;
    // With no causing act found, the cause number and year stay 0.
    if (const list::tregulation* cause = regs.acts.find(version.causingAct)) {
        f.causeNumber = cause->number;
        f.causeYear = cause->year;
    }
    f.validFrom = version.effectiveFrom;
    // An act's versions lie together in the register from firstVersion, so index + 1 is the act's
    // next version unless index is the last.
    const qint32 last = act.firstVersion + act.versionCount - 1;
    if (index != last) {
        const qint32 next = regs.versions.at(index + 1).effectiveFrom;
        // A next version starting on the same day gives validTo equal to that day rather than a
        // day before this version's own start; for example, both starting on day 100 gives validTo
        // 100. The result is then clipped to a non-zero inForceUntil.
        f.validTo = next == version.effectiveFrom ? next : dayBefore(next);
        if (act.inForceUntil != 0 && f.validTo > act.inForceUntil) f.validTo = act.inForceUntil;
    } else {
        f.validTo = act.inForceUntil;
    }
    // Only the last version of an act that has a repealing act is marked repealed.
    f.repealed = act.repealingAct != -1 && index == last;
    return f;
}

// Adds rows of the version statement to a document: one provision record each, its text
// appended and its format interpreted, its hits attached. Loading and the found-text view
// share it.
class trowadder {
  public:
    // occurrences may be null for a load without hits; then no hit is ever attached.
    trowadder(const tviewercontext& context, txzonerec& zone, const tvyskytyexlist* occurrences)
        : context_(context), zone_(zone), occurrences_(occurrences) {}

    // Moves the occurrence index on while the occurrence lies before level; it never passes
    // the last occurrence.
    void advanceOccurrences(qint32 level) {
        if (occurrences_ == nullptr) return;
        const qint32 count = static_cast<qint32>(occurrences_->size());
        // The index only moves forward, so rows must be added in the idh order of the occurrences.
        // With an empty list it stays 0 and attachHits finds nothing.
        while (index_ + 1 < count && (*occurrences_)[static_cast<size_t>(index_)].idh < level)
            ++index_;
    }
    qint32 occurrenceIndex() const { return index_; }

    // Adds the current row of st for version idn. depth: kRowDepth takes HIERARCHIE as it is
    // (a single-act document); in the found-text view kFromRow moves depths 1 to 5 to 6, and
    // any other value is the depth of a group heading. hits false leaves the row unmarked: a
    // row shown twice carries its hits once.
    static constexpr int kRowDepth = -2;
    static constexpr int kFromRow = -1;
    void add(const db::Statement& st, const tcolumns& c, qint32 idn, int depth, bool hits = true) {
        tprovision p;
        // The start is the document length before this provision's text is appended, which makes
        // it the base of each hit offset.
        p.start = zone_.document.textLength();
        p.versionId = idn;
        p.idh = static_cast<qint32>(st.getInt(c.idh));
        p.id = static_cast<qint32>(st.getInt(c.id));
        p.firstId = static_cast<qint32>(st.getInt(c.first));
        p.firstPath = st.getString(c.firstPath);
        p.act = static_cast<qint32>(st.getInt(c.act));
        p.amendment = static_cast<qint32>(st.getInt(c.amendment));
        p.name = st.getString(c.name);
        p.path = st.getString(c.path);
        const QString kind = st.getString(c.kind);
        // An empty DRUHTEXTU keeps the default kind.
        if (!kind.isEmpty()) p.kind = kind.at(0);
        const auto hierarchy = static_cast<quint8>(st.getInt(c.depth));
        if (depth == kRowDepth) {
            p.depth = hierarchy;
        } else if (depth == kFromRow) {
            // For example, HIERARCHIE 3 becomes 6, while 0 and 7 stay as they are.
            p.depth = hierarchy >= 1 && hierarchy <= 5 ? 6 : hierarchy;
        } else {
            p.depth = static_cast<quint8>(depth);
            // A group heading marks a group start unless it is the document's first provision.
            p.groupStart = !zone_.provisions.empty();
        }
        const QByteArray text = st.getBlob(c.text);
        const QByteArray format = st.getBlob(c.format);

        // Only the last version's fields are cached: consecutive rows of one version reuse them,
        // and each change of idn reads the register again.
        if (!cached_ || cachedIdn_ != idn) {
            fields_ = versionFields(*context_.registers, context_.today, idn);
            cachedIdn_ = idn;
            cached_ = true;
        }
        p.versionKind = fields_.kind;
        p.actTitle = fields_.actTitle;
        p.actNumber = fields_.actNumber;
        p.actYear = fields_.actYear;
        p.periodical = fields_.periodical;
        p.actState = fields_.actState;
        p.causeNumber = fields_.causeNumber;
        p.causeYear = fields_.causeYear;
        p.validFrom = fields_.validFrom;
        p.validTo = fields_.validTo;
        p.repealed = fields_.repealed;

        // NOVELA is looked up as a version; when it is not found, the amendment date is 0.
        const qint32 amendmentIndex = context_.registers->versions.versionIndex(p.amendment);
        p.amendmentDate =
            amendmentIndex < 0 ? 0 : context_.registers->versions.at(amendmentIndex).effectiveFrom;

        // This is computed before appendProvision, since background compares with the provision
        // that is last so far.
        p.bgBrush = background(p);
        p.bgColor = backgroundColor(p.bgBrush);

        const qint32 index = zone_.appendProvision(p);
        appendProvision(zone_.document, text, format, index,
                        novelTakesEffect(p.amendmentDate, p.validFrom));
        // Hits are attached to the record held in zone_.provisions at the index appendProvision
        // returned.
        if (hits) attachHits(zone_.provisions[static_cast<size_t>(index)]);
    }

  private:
    // In the found-text view a provision of the same act as the one before takes its colour, so
    // each act is one colour. A new in-force act takes the alternate colour only right after an
    // in-force act: acts in force, in force, repealed, in force get in-force, alternate, repealed,
    // in-force.
    tbackgroundslot background(const tprovision& p) const {
        const tprovision* previous = zone_.provisions.empty() ? nullptr : &zone_.provisions.back();
        if (zone_.multiAct && previous != nullptr && previous->act == p.act)
            return previous->bgBrush;
        if (p.actState == kActRepealed) return kBackgroundRepealed;
        if (p.actState == kActNotYetInForce) return kBackgroundNotYet;
        if (!zone_.multiAct) return kBackgroundInForce;
        // Acts of the found-text view alternate between the first and the fourth colour.
        return previous != nullptr && previous->bgBrush == kBackgroundInForce ? kBackgroundAlternate
                                                                              : kBackgroundInForce;
    }

    void attachHits(tprovision& p) {
        if (occurrences_ == nullptr) return;
        // Walks the occurrences from the current index while they share this provision's idh. Each
        // one marks an inclusive range: offset 10 and length 4 on a provision starting at 200 mark
        // 210 to 213. Only word number 1 counts as a hit of the provision and the zone.
        for (size_t i = static_cast<size_t>(index_); i < occurrences_->size(); ++i) {
            const tvyskytyex& o = (*occurrences_)[i];
            if (o.idh != p.idh) break;
            const qint32 start = p.start + o.offset;
            zone_.appendHitMark({start, start + o.length - 1, o.wordno});
            if (o.wordno == 1) {
                ++p.hitCount;
                ++zone_.hitGroupCount;
            }
        }
    }

    const tviewercontext& context_;
    txzonerec& zone_;
    const tvyskytyexlist* occurrences_;
    qint32 index_ = 0;
    bool cached_ = false;
    qint32 cachedIdn_ = 0;
    tversionfields fields_;
};

void fillReferred(const tviewercontext& context, const QString& sql, qint32 first, qint32 last,
                  tsetofinteger& set) {
    // The set is cleared first, so a read that finds nothing, or one that throws, leaves it empty.
    set.clear();
    tcontextstatement statement(context, sql);
    db::Statement& st = *statement;
    st.setInt(QStringLiteral("HZACATEK"), first);
    st.setInt(QStringLiteral("HKONEC"), last);
    st.setInt(QStringLiteral("TAMZPET"), 0);
    st.setInt(QStringLiteral("ZPET"), 2);
    st.setInt(QStringLiteral("JUD"), 4);
    st.execute();
    while (st.next()) set.add(static_cast<qint32>(st.getInt(0)));
}

// The index of the paragraph that holds position.
qint32 paragraphAt(const tdocument& document, qint32 position) {
    // upper_bound finds the first paragraph starting after position, and the one before it holds
    // position. For example, starts 0, 50 and 120 with position 60 give index 1; a position before
    // the first start, or an empty list, gives -1.
    const auto after =
        std::upper_bound(document.paragraphs.begin(), document.paragraphs.end(), position,
                         [](qint32 p, const tparagraph& paragraph) { return p < paragraph.start; });
    return static_cast<qint32>(after - document.paragraphs.begin()) - 1;
}

}  // namespace

// ---- tviewertabs ----

std::vector<tviewer*> tviewertabs::viewers() {
    // The pointers are owned by tabs_ and become invalid when reuseTab, renewViewer or freeTab
    // replaces or removes their tab.
    std::vector<tviewer*> result;
    result.reserve(tabs_.size());
    for (const auto& tab : tabs_) result.push_back(tab.get());
    return result;
}

tviewer* tviewertabs::createTab(quint8 kind, quint8 subKind) {
    tabs_.push_back(std::make_unique<tviewer>(kind, subKind));
    return tabs_.back().get();
}

// A null viewer gives null; otherwise the viewer is replaced by a fresh one of the same kind and
// sub-kind, and the old pointer must not be used again.
tviewer* tviewertabs::renewViewer(tviewer* viewer) {
    return viewer != nullptr ? reuseTab(viewer, viewer->subKind()) : nullptr;
}

tviewer* tviewertabs::reuseTab(tviewer* viewer, quint8 subKind) {
    for (auto& tab : tabs_) {
        if (tab.get() == viewer) {
            // The kind is read from the old viewer before the assignment destroys it. The new
            // viewer keeps the tab's place and becomes active if the old one was.
            tab = std::make_unique<tviewer>(viewer->kind(), subKind);
            if (active_ == viewer) active_ = tab.get();
            return tab.get();
        }
    }
    // A viewer not among the tabs is left alone and null is returned.
    return nullptr;
}

void tviewertabs::freeTab(tviewer* viewer) {
    // Clearing active_ first keeps it from pointing to the destroyed viewer.
    if (active_ == viewer) active_ = nullptr;
    std::erase_if(tabs_, [viewer](const auto& tab) { return tab.get() == viewer; });
}

// ---- tloader ----

tloader::tloader(const tviewercontext& context, tviewerhost& host)
    : context_(context), host_(host) {}

tviewer* tloader::openActAtDate(qint32 actId, quint8 kind, quint8 subKind, qint32 date) {
    const list::tregulation* act = context_.registers->acts.find(actId);
    if (act == nullptr) {
        currentInteraction().error(kActNotFound);
        return nullptr;
    }
    // The three tests use the working date, not date; date is used only when none of them holds.
    const qint32 w = context_.workingDate;
    const qint32 from = act->inForceFrom;
    const qint32 until = act->inForceUntil;
    const auto ask = [w](qint32 other) {
        return currentInteraction().question(
            QStringLiteral("Předpis není účinný k  %1\r\n\r\nChcete jej zobrazit k  %2 ?")
                .arg(list::dateText(w), list::dateText(other)),
            true);
    };
    std::optional<qint32> other;
    // Each case that holds proposes another date through ask: a refusal opens nothing, and consent
    // opens the act on that date.
    if (list::tregisters::valid(false, w, from, until)) {
        other = until;
    } else if (notYetInForce(w, from)) {
        other = from;
    } else if (w >= kOpenEndDate && until < kOpenEndDate &&
               !list::tregisters::valid(true, w, from, until)) {
        // A symbolic working date names no day: offer today, or the start of an act that is
        // not yet in force today.
        other = notYetInForce(context_.today, from) ? from : context_.today;
    }
    if (other) {
        if (!ask(*other)) return nullptr;
        return openOnDate(actId, kind, subKind, *other);
    }
    return openOnDate(actId, kind, subKind, date);
}

// Opens on date directly, without the questions of openActAtDate.
tviewer* tloader::openActVersionAtDate(qint32 actId, quint8 kind, quint8 subKind, qint32 date) {
    return openOnDate(actId, kind, subKind, date);
}

tviewer* tloader::openOnDate(qint32 actId, quint8 kind, quint8 subKind, qint32 date) {
    // The version valid on date is found with true as the last argument; level -1 makes
    // openVersion start at the version's first level.
    const list::tversionref version = context_.registers->versionOnDate(actId, date, true);
    if (!version.found) {
        currentInteraction().error(kActNotFound);
        return nullptr;
    }
    return openVersion(version.changeEvent, -1, kind, subKind, date);
}

// Tabs of any kind but kTabAct are single, so the first open one of that kind is replaced by a
// fresh viewer. Act tabs are always created anew, and created tells which happened.
tviewer* tloader::tabFor(quint8 kind, quint8 subKind, bool& created) {
    created = false;
    if (kind != kTabAct) {
        for (tviewer* viewer : host_.viewers())
            if (viewer->kind() == kind) return host_.reuseTab(viewer, subKind);
    }
    created = true;
    return host_.createTab(kind, subKind);
}

tviewer* tloader::openVersion(qint32 idn, qint32 level, quint8 kind, quint8 subKind, qint32 date,
                              const tvyskytyexlist* occurrences) {
    // The count comes before the lookup, so a missing version is counted too.
    context_.count(usage::viewAct);
    const list::tregisters& regs = *context_.registers;
    const qint32 index = regs.versions.versionIndex(idn);
    if (index < 0) {
        currentInteraction().error(kActNotFound);
        return nullptr;
    }
    const list::tversion& version = regs.versions.at(index);
    const list::tregulation& act = regs.acts.at(version.act);
    bool created = false;
    tviewer* viewer = tabFor(kind, subKind, created);
    // The tab is active before loading starts; any exception from load frees it, whether it was
    // created or reused, and is rethrown.
    host_.activate(viewer);
    try {
        tloadrequest request;
        request.firstLevel = version.firstLevel;
        request.lastLevel = version.lastLevel;
        request.occurrences = occurrences;
        request.caption = act.title;
        request.date = date;
        request.idn = idn;
        request.act = act.id;
        request.level = level == -1 ? version.firstLevel : level;
        load(*viewer, request);
    } catch (...) {
        host_.freeTab(viewer);
        throw;
    }
    return viewer;
}

void tloader::load(tviewer& viewer, const tloadrequest& request) {
    // Every load is counted, whichever path it takes below.
    if (context_.counters != nullptr) context_.counters->countAct(request.act);
    txzonerec& zone = viewer.zone;
    qint32 goal = -1;
    const bool withHits = request.occurrences != nullptr && !request.occurrences->empty();
    // There are three paths. An internal link keeps the document and only drops its hits; a load
    // without hits copies a matching state from another viewer or from history; anything else
    // reads the version from the database. goal stays -1 when the level is not in the zone.
    if (request.keepDocument) {
        zone.hitMarks.clear();
        zone.hitGroupCount = 0;
        for (tprovision& p : zone.provisions) p.hitCount = 0;
        const qint32 target = zone.provisionOfLevel(request.level);
        if (target >= 0) goal = zone.provisions[static_cast<size_t>(target)].start;
    } else if (!withHits && reuse(viewer, request.idn)) {
        // The copied state was opened for its own date; links must resolve for the date this
        // opening asked for.
        zone.date = request.date;
        zone.caption = request.caption;
        const qint32 target = zone.provisionOfLevel(request.level);
        if (target >= 0) goal = zone.provisions[static_cast<size_t>(target)].start;
    } else {
        readVersion(viewer, request, goal);
    }
    finish(viewer, goal, request.topPosition);
    // In test mode every load tries the document's links; followLink returns before loading there,
    // so this does not recurse.
    if (context_.testMode()) tryLinks(viewer);
}

bool tloader::reuse(tviewer& viewer, qint32 idn) {
    const std::vector<tviewer*> viewers = host_.viewers();
    for (const tviewer* other : viewers) {
        // Open viewers are searched before histories. A live single-act viewer of the version is
        // copied even with hit marks, a history state only without them.
        if (other != &viewer && !other->zone.multiAct && other->zone.versionId == idn) {
            viewer.zone.copyForViewer(other->zone);
            return true;
        }
    }
    for (const tviewer* other : viewers) {
        for (const txzonerec& state : other->history.states()) {
            if (state.hitMarks.empty() && !state.multiAct && state.versionId == idn) {
                viewer.zone.copyForViewer(state);
                return true;
            }
        }
    }
    return false;
}

void tloader::readVersion(tviewer& viewer, const tloadrequest& request, qint32& goal) {
    txzonerec& zone = viewer.zone;
    // The progress maximum is the number of levels in the range, one step per row read.
    tprogressscope progress(request.lastLevel - request.firstLevel + 1, request.caption);
    zone.clear();
    zone.date = request.date;
    zone.actId = request.act;
    zone.versionId = request.idn;
    zone.caption = request.caption;
    zone.multiAct = false;
    // The referred sets are filled before the rows, over the same level range.
    fillReferred(context_, kReferredSql, request.firstLevel, request.lastLevel, zone.referred);
    fillReferred(context_, kCaseReferredSql, request.firstLevel, request.lastLevel,
                 zone.caseReferred);

    tcontextstatement statement(context_, kVersionSql);
    db::Statement& st = *statement;
    st.setInt(QStringLiteral("HZACATEK"), request.firstLevel);
    st.setInt(QStringLiteral("HKONEC"), request.lastLevel);
    st.execute();
    const tcolumns columns(st);
    trowadder adder(context_, zone, request.occurrences);
    qint32 rows = 0;
    while (st.next()) {
        const auto idh = static_cast<qint32>(st.getInt(columns.idh));
        // goal becomes the text length before the requested level's row, which is where that
        // provision starts; it keeps the caller's -1 when no row has that level.
        if (idh == request.level) goal = zone.document.textLength();
        // Moving the occurrences on before add lets attachHits start at this level's hits.
        adder.advanceOccurrences(idh);
        adder.add(st, columns, request.idn, trowadder::kRowDepth);
        progress.setPosition(++rows);
    }
    st.close();

    // This is checked only in test mode, after all rows, and the log also gets the version and act
    // labels.
    if (context_.testMode() && zone.document.tableCount() > kTableWarningLimit) {
        tprotocol& log = *context_.protocol;
        log.line(QStringLiteral("Příliš mnoho tabulek v předpisu"));
        log.line(QStringLiteral("IDN     : %1").arg(request.idn));
        log.line(QStringLiteral("Předpis : ") +
                 context_.registers->acts.actLabel(request.act, true));
        log.line(QStringLiteral("Ve znění: ") +
                 context_.registers->amendmentLabel(request.idn, false));
        log.separator();
    }
}

void tloader::finish(tviewer& viewer, qint32 goal, qint32 topPosition, bool showToc) {
    // host_.documentLoaded runs last, after linkRecords, the table of contents and both positions
    // are set.
    viewer.tabCaption = viewer.zone.caption;
    viewer.zone.linkRecords();
    viewer.tocShown = showToc;
    rebuildToc(viewer.zone);
    viewer.topPosition = topPosition;
    viewer.goalPosition = goal;
    host_.documentLoaded(viewer);
}

void tloader::tryLinks(tviewer& viewer) {
    // In test mode a link is only resolved, never followed, so the document stays as it is
    // while its runs are walked.
    const tdocument& document = viewer.zone.document;
    qint32 previous = -1;
    // A link starts at a run whose linkNo differs from the run before: runs with linkNo -1, 5, 5,
    // -1, 5 try link 5 at the second and the fifth run. previous is updated for skipped runs too,
    // and run 0 is never examined.
    for (qint32 i = 1; i < document.runCount(); ++i) {
        const trun& run = document.runs[static_cast<size_t>(i)];
        const bool starts = run.linkNo != -1 && run.linkNo != previous;
        previous = run.linkNo;
        // Suspect links, and runs with no paragraph or no provision, are not tried.
        if (!starts || run.linkSuspect != 0 || run.para < 0) continue;
        const qint32 provision = document.paragraphs[static_cast<size_t>(run.para)].provision;
        if (provision < 0) continue;
        followLink(*this, viewer, provision, run.linkNo, run.linkExact != 0, false);
    }
}

tviewer* tloader::openFoundText(const tvyskytyexlist& occurrences, qint32 date, bool allVersions) {
    // An empty list opens no tab and returns null.
    if (occurrences.empty()) return nullptr;
    bool created = false;
    tviewer* viewer = tabFor(kTabFoundText, 0, created);
    host_.activate(viewer);
    try {
        txzonerec& zone = viewer->zone;
        tprogressscope progress(static_cast<qint32>(occurrences.size()), kFoundTextCaption);
        zone.clear(allVersions ? kParagraphStepLarge : kParagraphStep);
        zone.actId = -1;
        zone.versionId = -1;
        zone.date = date;
        zone.caption = kFoundTextCaption;
        // multiAct makes no link internal, lets background alternate act colours and keeps reuse
        // from copying this zone.
        zone.multiAct = true;

        // A plain statement, prepared once; run closes it before rebinding and executing it for
        // each range.
        db::Statement st(*context_.data);
        st.prepare(kVersionSql);
        const auto run = [&st](qint32 first, qint32 last) {
            st.close();
            st.setInt(QStringLiteral("HZACATEK"), first);
            st.setInt(QStringLiteral("HKONEC"), last);
            st.execute();
        };
        const tcolumns columns(st);
        trowadder adder(context_, zone, &occurrences);
        const size_t count = occurrences.size();
        size_t i = 0;
        qint32 acts = 0;
        while (i < count) {
            const tvyskytyex& group = occurrences[i];
            // Consecutive occurrences with the same blockstart form one group, from i up to but
            // not including end.
            size_t end = i;
            while (end < count && occurrences[end].blockstart == group.blockstart) ++end;
            const bool firstGroup = i == 0;
            const tvyskytyex* previous = firstGroup ? nullptr : &occurrences[i - 1];
            // A version's heading is read from its first level only when the version differs from
            // the previous occurrence's; if that level has no row, no heading is added.
            if (firstGroup || group.idn != previous->idn) {
                run(group.versionstart, group.versionstart);
                if (st.next()) {
                    adder.advanceOccurrences(group.versionstart);
                    if (allVersions && (firstGroup || group.act != previous->act)) {
                        // The same row opens the version next, at depth 5; the hits in it
                        // belong to the version's copy, so that each is marked and counted
                        // once.
                        adder.add(st, columns, group.idn, 4, false);
                        // The table of contents depth becomes 4 once a second act heading is
                        // added.
                        if (++acts >= 2) zone.tocDepth = 4;
                    }
                    // A block that starts at the version's first level adds that row itself in the
                    // loop below.
                    if (group.blockstart != group.versionstart)
                        adder.add(st, columns, group.idn, 5);
                }
            }
            run(group.blockstart, group.blockend);
            while (st.next()) {
                const auto idh = static_cast<qint32>(st.getInt(columns.idh));
                const tprovision* last =
                    zone.provisions.empty() ? nullptr : &zone.provisions.back();
                // The version's heading opens its group at depth 5, also right after the act
                // heading that was just added from the same row at depth 4.
                const bool opensVersion = last == nullptr || last->versionId != group.idn ||
                                          (last->depth == 4 && last->idh == group.versionstart);
                // When the block starts after the version's first level, the heading was added
                // above at depth 5 with this version, so opensVersion is false and every block row
                // takes kFromRow.
                const int depth = opensVersion && group.blockstart == group.versionstart
                                      ? 5
                                      : trowadder::kFromRow;
                adder.advanceOccurrences(idh);
                adder.add(st, columns, group.idn, depth);
            }
            // Progress is measured in occurrences passed, matching the maximum of
            // occurrences.size().
            progress.setPosition(adder.occurrenceIndex());
            i = end;
        }
        st.close();

        // The view opens at the first hit, or at no position when no hit was attached.
        const qint32 goal = zone.hitMarks.empty() ? -1 : zone.hitMarks.front().start;
        // Hits spread over several paragraphs are best surveyed from the table of contents.
        const bool showToc =
            !zone.hitMarks.empty() && paragraphAt(zone.document, zone.hitMarks.front().start) !=
                                          paragraphAt(zone.document, zone.hitMarks.back().start);
        finish(*viewer, goal, -1, showToc);
    } catch (...) {
        // Any exception frees the found-text tab, created or reused, and is rethrown.
        host_.freeTab(viewer);
        throw;
    }
    return viewer;
}

}  // namespace kodex::viewer
