// Working out the versions of every act and checking the corpus as a whole.
//
// Paths come from the unit keywords: sections and articles are known by their own number
// ("§5", "čl.II") wherever they stand, so moving a section to another head keeps its
// identity; paragraphs, letters and points hang below the unit that encloses them ("§5/2/a");
// heads, divisions and subdivisions below their part ("část1/hlava2"). The enclosing unit is
// found by depth, walking the units before the place, which is also how an amendment's
// inserted units learn their paths from where they are inserted.
#include "datagen/corpusexpand.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <tuple>

namespace kodex::datagen {

// An empty path stands for the version as a whole and gives its first unit, or -1 when the version
// has no units. Any other path gives the position stored in indexOfPath by addVersion, or -1 when
// this version lacks it.
int ExpandedVersion::find(const QString& path) const {
    if (path.isEmpty()) return units.empty() ? -1 : 0;
    return indexOfPath.value(path, -1);
}

// Keeps the last version whose effective day is not after day, so it relies on versions being
// stored in rising order, which addVersion enforces. Example: versions effective on days 100, 200
// and 300 with day 250 give the one from 200; day 50 gives null.
const ExpandedVersion* ExpandedAct::versionOn(int day) const {
    const ExpandedVersion* found = nullptr;
    for (const ExpandedVersion& v : versions)
        if (effective(v) <= day) found = &v;
    return found;
}

// A link without an act points into the act it is written in. Otherwise actIndex.at throws
// std::out_of_range for a citation outside the corpus, which is why checkLinks tests
// actIndex.contains before calling this.
const ExpandedAct& ExpandedCorpus::target(const ExpandedAct& from, const MarkupLink& link) const {
    return link.act ? acts[static_cast<size_t>(actIndex.at(*link.act))] : from;
}

// Returns a nonzero code for each recognised leading signature and 0 otherwise. loadFiles rejects
// 0 and requires code 3 for files named .jpg or .jpeg.
int pictureFormat(const QByteArray& data) {
    if (data.startsWith("\xFF\xD8\xFF")) return 3;
    if (data.startsWith("\x89PNG")) return 4;
    if (data.startsWith("BM")) return 1;
    if (data.startsWith("GIF8")) return 2;
    return 0;
}

namespace {

// Defaults of a unit keyword: its kind, depth, label and path, "%1" standing for the key. Every
// unit the reader checks has a label, as the publisher's have: the heading's is the act's
// citation (set where the act is known), an editorial comment's a fixed one.
struct Keyword {
    // Matched exactly, case included, by keyword(); the first entry that matches wins.
    const char16_t* keyword;
    // Used unless the unit states its own kind. Only 'T' units with a positive depth enter
    // Enclosing, so only they can become parents.
    char16_t kind;
    // Depth 0 units (texts, notes, comments, generic units) never enclose anything, and blockEnd
    // gives them a block of their own.
    int hierarchy;
    const char16_t* name;
    // With nested set, the enclosing unit's path and "/" are put in front. For example, § 5 (depth
    // 6, not nested) gives "§5", odst. 2 (depth 7) gives "§5/2", and písm. a (depth 8) gives
    // "§5/2/a". A hlava with no part above it is simply "hlava2".
    const char16_t* path;
    bool nested;  // the path hangs below the enclosing unit's path
};

const Keyword kKeywords[] = {
    {u"nadpis", u'Z', 1, u"", u"nadpis", false},
    {u"část", u'T', 2, u"Část %1", u"část%1", false},
    {u"hlava", u'T', 3, u"Hlava %1", u"hlava%1", true},
    {u"díl", u'T', 4, u"Díl %1", u"díl%1", true},
    {u"oddíl", u'T', 5, u"Oddíl %1", u"oddíl%1", true},
    {u"příloha", u'T', 2, u"Příloha č. %1", u"příloha%1", false},
    {u"§", u'T', 6, u"§ %1", u"§%1", false},
    {u"čl.", u'T', 6, u"Čl. %1", u"čl.%1", false},
    {u"odst.", u'T', 7, u"odst. %1", u"%1", true},
    {u"písm.", u'T', 8, u"písm. %1)", u"%1", true},
    {u"bod", u'T', 9, u"bod %1", u"%1", true},
    {u"text", u'O', 0, u"", u"%1", false},
    {u"poznámka", u'P', 0, u"%1", u"pozn%1", false},
    {u"redakční", u'R', 0, u"Poznámka redakce", u"%1", false},
    {u"jednotka", u'T', 0, u"%1", u"%1", false},
};

// A linear search. An unknown keyword raises std::logic_error rather than CorpusError, so no file
// and line is reported.
const Keyword& keyword(const QString& name) {
    for (const Keyword& k : kKeywords)
        if (name == QStringView(k.keyword)) return k;
    throw std::logic_error("unknown unit keyword");
}

// Replaces every "%1" with key. Patterns without "%1", such as "nadpis" or "Poznámka redakce",
// come back unchanged and the key is ignored.
QString fill(const char16_t* pattern, const QString& key) {
    QString text = QString::fromUtf16(pattern);
    text.replace(QStringLiteral("%1"), key);
    return text;
}

// The structural units enclosing a place in a version, innermost last.
class Enclosing {
  public:
    // Pops every entry as deep as or deeper than the new unit, so depths on the stack strictly
    // increase from bottom to top. Example: část1(2), hlava2(3), §5(6) followed by hlava3(3)
    // leaves část1, hlava3.
    void observe(const Wording& w) {
        if (w.kind != u'T' || w.hierarchy <= 0) return;
        while (!stack_.empty() && stack_.back().first >= w.hierarchy) stack_.pop_back();
        stack_.emplace_back(w.hierarchy, w.path);
    }
    // The path of the innermost enclosing unit shallower than depth; empty when none.
    QString parentPath(int depth) const {
        // Searches from the innermost entry outward. With část1(2), hlava2(3), §5(6) on the stack,
        // depth 7 gives "§5" and depth 3 gives "část1".
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
            if (it->first < depth) return it->second;
        return {};
    }

  private:
    // Pairs of depth and path.
    std::vector<std::pair<int, QString>> stack_;
};

// Fills act_.versions from the act's own events. event_ is the index of the event being processed,
// and every wording created is stamped with it, so later code can find the date on which a wording
// was written.
class ActExpander {
  public:
    ActExpander(const Corpus& corpus, ExpandedAct& act) : corpus_(corpus), act_(act) {}

    // Goes through events in corpus order. A 'Z' event is remembered and may occur only once. An
    // 'A' event with units starts a version from scratch, while one without units adds none. An
    // 'N' event builds on the latest version. Other kinds add no version here.
    void expand() {
        const std::vector<EventSource>& events = act_.source->events;
        const EventSource* repeal = nullptr;
        for (size_t i = 0; i < events.size(); ++i) {
            const EventSource& e = events[i];
            if (e.kind == u'Z') {
                if (repeal) throw CorpusError(e.place, QStringLiteral("Předpis je zrušen dvakrát"));
                repeal = &e;
            }
            if (e.kind == u'A') {
                event_ = static_cast<int>(i);
                // event_ is set before original() so the new wordings carry this event.
                if (!e.units.empty()) addVersion(event_, original(e));
            } else if (e.kind == u'N') {
                // An amendment before any text exists is accepted only if it changes nothing, and
                // it then adds no version.
                if (act_.versions.empty()) {
                    if (!e.operations.empty())
                        throw CorpusError(e.place, QStringLiteral("Novela mění text předpisu, "
                                                                  "který žádné znění nemá"));
                    continue;
                }
                event_ = static_cast<int>(i);
                addVersion(event_, amended(e));
            }
        }
        // A version effective on the very day of the repeal is rejected as well, since the
        // comparison uses >=.
        if (repeal) {
            for (const ExpandedVersion& v : act_.versions) {
                const EventSource& e = events[static_cast<size_t>(v.event)];
                if (e.effective >= repeal->effective)
                    throw CorpusError(e.place, QStringLiteral("Znění se překrývají: znění účinné "
                                                              "od %1 začíná až po zrušení "
                                                              "předpisu (%2)")
                                                   .arg(corpusDateText(e.effective),
                                                        corpusDateText(repeal->effective)));
            }
        }
    }

  private:
    // The new version's rank (0 for an original, 1 for an amendment, then effective date, then
    // event order) must be strictly greater than the previous version's rank. Example: amendments
    // both effective on day 200 with order 1 and 1 are rejected, but with 1 and 2 they pass. Any
    // 'A' after an 'N' always fails.
    void addVersion(int event, std::vector<WordingRef> units) {
        const EventSource& e = act_.source->events[static_cast<size_t>(event)];
        // The reader orders versions by kind (the original text first), date and PORADI; the
        // corpus must already list them in that order, or two would claim the same days.
        const auto rank = [&](int index) {
            const EventSource& x = act_.source->events[static_cast<size_t>(index)];
            return std::tuple(x.kind == u'A' ? 0 : 1, x.effective,
                              act_.events[static_cast<size_t>(index)].order);
        };
        if (!act_.versions.empty() && !(rank(act_.versions.back().event) < rank(event))) {
            const int before = act_.effective(act_.versions.back());
            throw CorpusError(e.place,
                              QStringLiteral("Znění se překrývají: znění účinné od %1 "
                                             "nenásleduje po předchozím znění účinném "
                                             "od %2")
                                  .arg(corpusDateText(e.effective), corpusDateText(before)));
        }
        ExpandedVersion version;
        version.event = event;
        // indexOfPath maps each path to its position. Positions stay valid because units are moved
        // into the version unchanged; a path seen twice in one version is an error.
        for (size_t i = 0; i < units.size(); ++i) {
            const Wording& w = *units[i];
            if (version.indexOfPath.contains(w.path))
                throw CorpusError(w.place, QStringLiteral("Cesta „%1“ je ve znění účinném od %2 "
                                                          "dvakrát")
                                               .arg(w.path, corpusDateText(e.effective)));
            version.indexOfPath.insert(w.path, static_cast<int>(i));
        }
        version.units = std::move(units);
        act_.versions.push_back(std::move(version));
    }

    // Starts with an empty Enclosing, so the original text's paths come only from its own units,
    // in order.
    std::vector<WordingRef> original(const EventSource& e) {
        Enclosing enclosing;
        std::vector<WordingRef> units;
        for (const UnitSource& u : e.units) units.push_back(resolve(u, enclosing));
        return units;
    }

    // The units before position in a version, observed in order.
    static Enclosing enclosingAt(const std::vector<WordingRef>& units, size_t position) {
        // Replays the units before the insertion place, so inserted units find the same parents a
        // unit standing there would have.
        Enclosing enclosing;
        for (size_t i = 0; i < position; ++i) enclosing.observe(*units[i]);
        return enclosing;
    }

    // The end of the block a unit opens: the unit, the deeper units after it, and the texts
    // and editorial comments of depth 0 among them (notes and headings end a block).
    static size_t blockEnd(const std::vector<WordingRef>& units, size_t start) {
        // Example: with §5(6), odst1(7), text(0), odst2(7), §6(6), the block of §5 ends at §6
        // (index 4) and the block of odst1 ends at odst2 (index 3). A heading of depth 1 covers
        // every deeper unit that follows, so deleting it empties the act.
        const int depth = units[start]->hierarchy;
        size_t end = start + 1;
        if (depth <= 0) return end;
        while (end < units.size()) {
            const Wording& w = *units[end];
            const bool inside =
                w.hierarchy > depth || (w.hierarchy == 0 && w.kind != u'P' && w.kind != u'Z');
            if (!inside) break;
            ++end;
        }
        return end;
    }

    // Copies the previous version's list of shared wordings, so untouched units are the same
    // objects in both versions; checkLinks groups wordings by that identity. Operations apply in
    // order, each seeing the result of the ones before it.
    std::vector<WordingRef> amended(const EventSource& e) {
        std::vector<WordingRef> units = act_.versions.back().units;
        for (const OperationSource& op : e.operations) {
            // Append keeps the end as its place. Every other kind locates the first unit with
            // op.path, which is the only one, since paths are unique per version.
            size_t at = units.size();
            if (op.kind != OperationKind::Append) {
                const auto found =
                    std::find_if(units.begin(), units.end(),
                                 [&](const WordingRef& w) { return w->path == op.path; });
                if (found == units.end())
                    throw CorpusError(op.place, QStringLiteral("Ustanovení „%1“ v předchozím "
                                                               "znění není")
                                                    .arg(op.path));
                at = static_cast<size_t>(found - units.begin());
            }
            // Taken before any change to the list. Only Delete and Replace use it, and they do so
            // before inserting.
            const auto first = units.begin() + static_cast<std::ptrdiff_t>(at);
            // Only the unit itself is swapped; the deeper units below it stay and keep their
            // paths.
            if (op.kind == OperationKind::Change) {
                units[at] = changed(*units[at], op);
                continue;
            }
            if (op.kind == OperationKind::Delete) {
                units.erase(first,
                            units.begin() + static_cast<std::ptrdiff_t>(blockEnd(units, at)));
                continue;
            }
            if (op.units.empty())
                throw CorpusError(op.place, QStringLiteral("Za @nahradit a @vložit musí "
                                                           "následovat ustanovení"));
            // Kinds other than Replace and InsertAfter insert at the found unit, ahead of it.
            // Append inserts at the end.
            size_t insertAt = at;
            if (op.kind == OperationKind::Replace) {
                units.erase(first,
                            units.begin() + static_cast<std::ptrdiff_t>(blockEnd(units, at)));
            } else if (op.kind == OperationKind::InsertAfter) {
                insertAt = blockEnd(units, at);
            }
            // Computed after Replace has erased the old block, so the new units nest under
            // whatever precedes the gap.
            Enclosing enclosing = enclosingAt(units, insertAt);
            std::vector<WordingRef> inserted;
            for (const UnitSource& u : op.units) inserted.push_back(resolve(u, enclosing));
            units.insert(units.begin() + static_cast<std::ptrdiff_t>(insertAt), inserted.begin(),
                         inserted.end());
        }
        // An empty text is refused, so every version has at least one unit and find("") never
        // returns -1 on a stored version.
        if (units.empty())
            throw CorpusError(e.place, QStringLiteral("Novela odstraňuje celý text předpisu; "
                                                      "zrušení se zapisuje jako @zrušení"));
        return units;
    }

    // Builds a new object, so earlier versions keep the old wording. The path is never changed,
    // which preserves the unit's identity and the links to it. Lines are replaced only when the
    // change brings some; other fields are replaced only where they are given.
    WordingRef changed(const Wording& old, const OperationSource& op) {
        auto w = std::make_shared<Wording>(old);
        const UnitSource& c = op.change;
        w->place = op.place;
        w->event = event_;
        w->novel = c.novel;
        if (c.name) w->name = *c.name;
        if (c.hierarchy) w->hierarchy = *c.hierarchy;
        if (c.kind) w->kind = *c.kind;
        if (!c.lines.isEmpty()) {
            w->lines = c.lines;
            w->lineNumbers = c.lineNumbers;
        }
        check(*w);
        // Recompiled because the lines, or the novel flag that is passed along, may differ from
        // the copied wording.
        w->compiled = compileMarkup(corpus_, w->lines, w->lineNumbers, w->novel, w->place);
        return w;
    }

    // Keyword defaults are overridden by the unit's explicit kind, depth, name and path. The
    // parent is looked up with the final depth, so an overridden depth changes where the unit
    // nests. An explicit path is used verbatim and never prefixed.
    WordingRef resolve(const UnitSource& u, Enclosing& enclosing) {
        const Keyword& k = keyword(u.keyword);
        auto w = std::make_shared<Wording>();
        w->place = u.place;
        w->kind = u.kind.value_or(QChar(k.kind));
        w->hierarchy = u.hierarchy.value_or(k.hierarchy);
        w->name = u.name.value_or(fill(k.name, u.key));
        // A heading without its own name takes the act's citation text.
        if (!u.name && u.keyword == QLatin1String("nadpis"))
            w->name = corpus_.citationText(act_.source->citation);
        if (u.path) {
            w->path = *u.path;
        } else {
            w->path = fill(k.path, u.key);
            const QString parent = k.nested ? enclosing.parentPath(w->hierarchy) : QString();
            if (!parent.isEmpty()) w->path = parent + u'/' + w->path;
        }
        w->novel = u.novel;
        w->lines = u.lines;
        w->lineNumbers = u.lineNumbers;
        w->event = event_;
        check(*w);
        w->compiled = compileMarkup(corpus_, w->lines, w->lineNumbers, w->novel, w->place);
        // Observed only after its path is set, so later units can nest below it.
        enclosing.observe(*w);
        return w;
    }

    // Paths must be 1 to 80 characters with no whitespace, and names at most 250 characters.
    static void check(const Wording& w) {
        if (w.path.isEmpty() || w.path.size() > 80 ||
            std::any_of(w.path.begin(), w.path.end(), [](QChar c) { return c.isSpace(); }))
            throw CorpusError(w.place, QStringLiteral("Cesta „%1“ musí mít 1 až 80 znaků bez "
                                                      "mezer")
                                           .arg(w.path));
        if (w.name.size() > 250)
            throw CorpusError(w.place, QStringLiteral("Název ustanovení má nejvýše 250 znaků"));
    }

    const Corpus& corpus_;
    ExpandedAct& act_;
    // The index into act_.source->events, not the global event id.
    int event_ = 0;
};

// Works in order: number all acts, then expand each one, then check links once every act has
// versions (links may point to later acts), then read files and resolve areas. expand moves
// result_ out, so it is meant to be called once.
class CorpusExpander {
  public:
    explicit CorpusExpander(const Corpus& corpus) : corpus_(corpus) { result_.corpus = &corpus; }

    ExpandedCorpus expand() {
        numberActs();
        int nextEvent = 1;
        for (ExpandedAct& act : result_.acts) {
            resolveEvents(act, nextEvent);
            for (const CitationAt& c : act.source->implements) act.implements.push_back(actId(c));
            ActExpander(corpus_, act).expand();
        }
        for (const ExpandedAct& act : result_.acts) checkLinks(act);
        loadFiles();
        for (const CorpusArea& area : corpus_.collection.areas) {
            ExpandedArea expanded{area.name, {}};
            for (const CitationAt& c : area.acts) expanded.acts.push_back(actId(c));
            result_.areas.push_back(std::move(expanded));
        }
        return std::move(result_);
    }

  private:
    // The stable sort by year, periodical and number makes ids independent of file order. Ids are
    // the 0-based index plus 1; for example, acts 2001/12 and 1999/40 get ids 2 and 1. A second
    // act with the same citation is an error that names the file of the first.
    void numberActs() {
        std::vector<const ActSource*> sorted;
        for (const ActSource& a : corpus_.acts) sorted.push_back(&a);
        std::stable_sort(sorted.begin(), sorted.end(), [](const ActSource* a, const ActSource* b) {
            return std::tie(a->citation.year, a->citation.periodical, a->citation.number) <
                   std::tie(b->citation.year, b->citation.periodical, b->citation.number);
        });
        for (const ActSource* a : sorted) {
            const auto [it, fresh] =
                result_.actIndex.emplace(a->citation, static_cast<int>(result_.acts.size()));
            if (!fresh)
                throw CorpusError(
                    a->place, QStringLiteral("Předpis %1 je v korpusu dvakrát (také "
                                             "v %2)")
                                  .arg(corpus_.citationText(a->citation),
                                       result_.acts[static_cast<size_t>(it->second)].source->file));
            ExpandedAct act;
            act.source = a;
            act.id = static_cast<int>(result_.acts.size()) + 1;
            result_.acts.push_back(std::move(act));
        }
    }

    // Converts the 0-based index to the 1-based id, as numberActs assigns them.
    int actId(const CitationAt& c) const {
        const auto it = result_.actIndex.find(c.citation);
        if (it == result_.actIndex.end())
            throw CorpusError(
                c.place,
                QStringLiteral("Předpis %1 v korpusu není").arg(corpus_.citationText(c.citation)));
        return it->second + 1;
    }

    // nextEvent is shared across acts, so event ids run consecutively through acts in id order and
    // through each act's events in corpus order. A missing cause means the act itself.
    void resolveEvents(ExpandedAct& act, int& nextEvent) {
        const std::vector<EventSource>& events = act.source->events;
        for (size_t i = 0; i < events.size(); ++i) {
            const EventSource& e = events[i];
            ExpandedEvent x;
            x.id = nextEvent++;
            x.cause = e.cause ? actId(*e.cause) : act.id;
            int sameDay = 0;
            for (size_t j = 0; j < i; ++j)
                if (events[j].kind == e.kind && events[j].effective == e.effective) ++sameDay;
            // Without an explicit order, an event gets 1 plus the number of earlier events of the
            // same kind on the same day. Three amendments on one day get 1, 2 and 3; an original
            // text on that day does not count for them.
            x.order = e.order.value_or(sameDay + 1);
            // Dates at or beyond kOpenEndDate are accepted only when collection.txt declares them.
            if (e.effective >= kOpenEndDate &&
                std::none_of(corpus_.collection.specialDates.begin(),
                             corpus_.collection.specialDates.end(),
                             [&](const SpecialDate& d) { return d.date == e.effective; }))
                throw CorpusError(e.place, QStringLiteral("Symbolické datum %1 není uvedeno v "
                                                          "collection.txt (@datum)")
                                               .arg(corpusDateText(e.effective)));
            act.events.push_back(x);
        }
    }

    // Every link leads somewhere: internal links and note marks in some version where their
    // wording stands, links to other acts in some version of the target (the version in force
    // on the chosen day for exact links).
    void checkLinks(const ExpandedAct& act) const {
        // Maps each distinct wording object to the versions that contain it. order keeps first
        // appearance so errors come out in corpus order rather than in pointer order.
        std::map<const Wording*, std::vector<const ExpandedVersion*>> standsIn;
        std::vector<const Wording*> order;
        for (const ExpandedVersion& v : act.versions)
            for (const WordingRef& w : v.units) {
                auto& list = standsIn[w.get()];
                if (list.empty()) order.push_back(w.get());
                list.push_back(&v);
            }
        for (const Wording* w : order) {
            for (const MarkupLink& link : w->compiled.links) {
                // An internal link must resolve in at least one version that holds this very
                // wording, not merely in some version of the act.
                if (link.internal()) {
                    const auto& versions = standsIn[w];
                    if (std::none_of(
                            versions.begin(), versions.end(),
                            [&](const ExpandedVersion* v) { return v->find(link.path) >= 0; }))
                        throw CorpusError(
                            link.place,
                            link.note ? QStringLiteral("Poznámka „%1“ v žádném znění s tímto "
                                                       "textem není")
                                            .arg(link.path.mid(4))
                                      : QStringLiteral("Odkaz na ustanovení „%1“, které v žádném "
                                                       "znění s tímto textem není")
                                            .arg(link.path));
                    // For notes, mid(4) drops the four characters of the "pozn" prefix from the
                    // "pozn%1" path pattern.
                    continue;
                }
                // External links need a target in the corpus that has text and has the path in
                // some version.
                const QString cited = corpus_.citationText(*link.act);
                if (!result_.actIndex.contains(*link.act))
                    throw CorpusError(link.place, QStringLiteral("Odkaz na předpis %1, který v "
                                                                 "korpusu není")
                                                      .arg(cited));
                const ExpandedAct& target = result_.target(act, link);
                if (target.versions.empty())
                    throw CorpusError(link.place, QStringLiteral("Odkaz na předpis %1, který "
                                                                 "nemá text")
                                                      .arg(cited));
                if (std::none_of(target.versions.begin(), target.versions.end(),
                                 [&](const ExpandedVersion& v) { return v.find(link.path) >= 0; }))
                    throw CorpusError(link.place, QStringLiteral("Předpis %1 nemá ustanovení "
                                                                 "„%2“ v žádném znění")
                                                      .arg(cited, link.path));
                // An exact link checks the version in force on its own date or, without one, on
                // the effective day of the event that wrote the wording. Example: a wording from
                // day 500 linking exactly to an act with versions from days 100 and 600 checks the
                // version from 100.
                if (link.exact) {
                    const int day =
                        link.exactDate
                            ? link.exactDate
                            : act.source->events[static_cast<size_t>(w->event)].effective;
                    const ExpandedVersion* v = target.versionOn(day);
                    if (!v || v->find(link.path) < 0)
                        throw CorpusError(link.place,
                                          QStringLiteral("Přesný odkaz: znění "
                                                         "předpisu %1 účinné k %2 "
                                                         "nemá ustanovení „%3“")
                                              .arg(cited, corpusDateText(day), link.path));
                }
            }
        }
    }

    // Refuses slashes, backslashes and a leading dot (which covers ".."), so the name stays
    // directly in its folder.
    static QString checkedName(const MarkupSlot& slot) {
        if (slot.file.contains(u'/') || slot.file.contains(u'\\') || slot.file.startsWith(u'.'))
            throw CorpusError(slot.place, QStringLiteral("Jméno souboru „%1“ nesmí obsahovat "
                                                         "složku")
                                              .arg(slot.file));
        return slot.file;
    }

    // Reads the whole file relative to the corpus folder. A file that cannot be opened is reported
    // at the slot's place.
    QByteArray readInput(const QString& folder, const MarkupSlot& slot, const QString& what) const {
        const QString rel = folder + u'/' + checkedName(slot);
        QFile file(QDir(corpus_.folder).filePath(rel));
        if (!file.open(QIODevice::ReadOnly))
            throw CorpusError(slot.place, QStringLiteral("%1 %2 neexistuje").arg(what, rel));
        return file.readAll();
    }

    // Each distinct name is read once, the first slot in act, version and unit order deciding
    // where errors are reported. Pictures must have a recognised signature, and names ending .jpg
    // or .jpeg must have code 3; other extensions are not compared with the content. Attached
    // files are stored raw without any check.
    void loadFiles() {
        for (const ExpandedAct& act : result_.acts)
            for (const ExpandedVersion& v : act.versions)
                for (const WordingRef& w : v.units) {
                    for (const MarkupSlot& s : w->compiled.pictures) {
                        if (result_.pictures.contains(s.file)) continue;
                        CorpusPicture picture;
                        picture.data =
                            readInput(QStringLiteral("pictures"), s, QStringLiteral("Obrázek"));
                        picture.format = pictureFormat(picture.data);
                        const bool jpegName =
                            s.file.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
                            s.file.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive);
                        if (picture.format == 0 || (jpegName && picture.format != 3))
                            throw CorpusError(s.place, QStringLiteral("Soubor pictures/%1 není "
                                                                      "obrázek JPEG, PNG, BMP "
                                                                      "ani GIF podle své přípony")
                                                           .arg(s.file));
                        result_.pictures.emplace(s.file, std::move(picture));
                    }
                    for (const MarkupSlot& s : w->compiled.files)
                        if (!result_.files.contains(s.file))
                            result_.files.emplace(s.file,
                                                  readInput(QStringLiteral("files"), s,
                                                            QStringLiteral("Přiložený soubor")));
                }
    }

    const Corpus& corpus_;
    ExpandedCorpus result_;
};

}  // namespace

// Each call builds a fresh expander, so nothing is carried over between corpora.
ExpandedCorpus expandCorpus(const Corpus& corpus) { return CorpusExpander(corpus).expand(); }

}  // namespace kodex::datagen
