// Generation of synthetic collections.
//
// The generator plans the whole collection in memory first (acts, then every act's change
// events), because an amending act's title names the first act it amends and an act's events
// name acts that come later; then it writes acts, events and versions in act order through the
// DataBuilder, which keeps the level and wording invariants. Text comes from a vocabulary of
// Czech legal words (synthtext.h) with bold titles, italic defined terms and links on citations
// of earlier acts; every version re-lists its act's provisions, and an amendment rewrites one
// to three of them or adds a paragraph, inserts or drops a section now and then, and marks the
// new wording as amended text. The word index and the dictionary come last, over all versions.
#include "datagen/synthetic.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "datagen/builder.h"
#include "datagen/collection.h"
#include "datagen/formatstream.h"
#include "datagen/synthtext.h"
#include "datagen/wordtables.h"

namespace kodex::datagen {

namespace {

using Random = SyntheticRandom;

struct Topic {
    const char16_t* about;  // what an act is "about", in the locative
    bool tax;
};

const Topic kTopics[] = {
    {u"dani z příjmů", true},
    {u"dani z přidané hodnoty", true},
    {u"spotřebních daních", true},
    {u"dani z nemovitých věcí", true},
    {u"správě daní a poplatků", true},
    {u"místních poplatcích", true},
    {u"veřejném zdravotním pojištění", false},
    {u"ochraně přírody a krajiny", false},
    {u"silničním provozu", false},
    {u"obchodních korporacích", false},
    {u"zaměstnanosti", false},
    {u"státní sociální podpoře", false},
    {u"odpadech", false},
    {u"vodách", false},
    {u"pozemních komunikacích", false},
    {u"obcích", false},
    {u"krajích", false},
    {u"soudech a soudcích", false},
    {u"advokacii", false},
    {u"insolvenci a způsobech jejího řešení", false},
    {u"zadávání veřejných zakázek", false},
    {u"účetnictví", false},
    {u"bankách", false},
    {u"pojišťovnictví", false},
    {u"ochraně spotřebitele", false},
    {u"zbraních a střelivu", false},
    {u"myslivosti", false},
    {u"lesích", false},
    {u"územním plánování a stavebním řádu", false},
    {u"katastru nemovitostí", false},
    {u"matrikách, jménu a příjmení", false},
    {u"státním občanství České republiky", false},
    {u"pobytu cizinců na území České republiky", false},
    {u"Policii České republiky", false},
    {u"integrovaném záchranném systému", false},
    {u"vysokých školách", false},
    {u"předškolním, základním a středním vzdělávání", false},
    {u"zdravotních službách a podmínkách jejich poskytování", false},
    {u"léčivech", false},
    {u"sociálních službách", false},
    {u"důchodovém pojištění", false},
    {u"nemocenském pojištění", false},
    {u"elektronických komunikacích", false},
    {u"podmínkách podnikání a výkonu státní správy v energetických odvětvích", false},
    {u"ochraně ovzduší", false},
    {u"hazardních hrách", false},
};

const char16_t* const kStates[] = {
    u"Slovenskou republikou",
    u"Rakouskou republikou",
    u"Spolkovou republikou Německo",
    u"Polskou republikou",
    u"Maďarskem",
    u"Francouzskou republikou",
    u"Italskou republikou",
    u"Japonskem",
    u"Kanadou",
};

const char16_t* const kTreatyTopics[] = {
    u"zamezení dvojímu zdanění", u"podpoře a vzájemné ochraně investic",
    u"sociálním zabezpečení",    u"spolupráci v oblasti kultury a školství",
    u"letecké dopravě",          u"předávání a přebírání osob",
};

const char16_t* const kMinistries[] = {
    u"financí",       u"vnitra",
    u"zdravotnictví", u"práce a sociálních věcí",
    u"zemědělství",   u"životního prostředí",
    u"dopravy",       u"průmyslu a obchodu",
    u"spravedlnosti",
};

const char16_t* const kMonths[] = {u"ledna",  u"února",  u"března",    u"dubna",
                                   u"května", u"června", u"července",  u"srpna",
                                   u"září",   u"října",  u"listopadu", u"prosince"};

const char16_t* const kPartOrdinals[] = {u"PRVNÍ", u"DRUHÁ", u"TŘETÍ"};

QString str(const char16_t* text) { return QString::fromUtf16(text); }

enum class Kind { Law, Decree, GovernmentOrder, Amending, Treaty, Regulation, Resolution };

struct PlannedAct {
    Kind kind = Kind::Law;
    int periodical = kCollection;
    int year = 0;
    int number = 0;
    int issue = 0;
    int published = 0;
    int firstPage = 0;
    int lastPage = 0;
    int topic = 0;
    bool hasText = true;
    int firstTarget = 0;  // amending acts: the first act they amend
    int targets = 0;      // amending acts: how many acts they amend
};

struct PlannedEvent {
    QChar kind;
    int causing = 0;
    int effective = 0;
    int phase = 1;
    int order = 1;
};

bool isSymbolic(int date) { return date >= kOpenEndDate; }

// Acts are drawn with their year and kind, then put in the order of publication; identifiers,
// numbers within year and periodical, issues, dates and pages follow that order.
std::vector<PlannedAct> planActs(Random& rnd, int count) {
    std::vector<PlannedAct> acts(static_cast<size_t>(count));
    for (PlannedAct& a : acts) {
        // The collection grows over time: later years are drawn more often.
        a.year = 1945 + std::max(rnd.between(0, 81), rnd.between(0, 81));
        const int roll = rnd.between(0, 99);
        if (roll < 10 && a.year >= 2000) {
            a.kind = Kind::Treaty;
            a.periodical = kTreaties;
        } else if (roll < 20 && a.year >= 2004) {
            a.kind = Kind::Regulation;
            a.periodical = kOfficialJournal;
        } else if (roll < 25 && a.year >= 1990) {
            a.kind = Kind::Resolution;
            a.periodical = kGovernmentGazette;
        } else {
            const int k = rnd.between(0, 99);
            a.kind = k < 35   ? Kind::Amending
                     : k < 70 ? Kind::Law
                     : k < 90 ? Kind::Decree
                              : Kind::GovernmentOrder;
        }
        a.topic = rnd.between(0, static_cast<int>(std::size(kTopics)) - 1);
        a.hasText = a.kind == Kind::Amending ? rnd.percent(50) : rnd.percent(97);
    }
    std::stable_sort(acts.begin(), acts.end(), [](const PlannedAct& x, const PlannedAct& y) {
        return std::pair(x.year, x.periodical) < std::pair(y.year, y.periodical);
    });
    size_t start = 0;
    while (start < acts.size()) {
        size_t end = start;
        while (end < acts.size() && acts[end].year == acts[start].year &&
               acts[end].periodical == acts[start].periodical)
            ++end;
        const int groupSize = static_cast<int>(end - start);
        int page = 1;
        for (int i = 0; i < groupSize; ++i) {
            PlannedAct& a = acts[start + i];
            a.number = i + 1;
            a.issue = i / 3 + 1;
            a.published = dayNumber(a.year, 1, 2) + i * 360 / groupSize;
            a.firstPage = page;
            a.lastPage = page + rnd.between(0, 24);
            page = a.lastPage + 1;
        }
        start = end;
    }
    return acts;
}

// Plans the change events of every act; acts[i] has identifier i + 1. Fills in the targets
// of the amending acts on the way.
std::vector<std::vector<PlannedEvent>> planEvents(Random& rnd, std::vector<PlannedAct>& acts) {
    const int count = static_cast<int>(acts.size());
    std::vector<int> amending;
    for (int id = 1; id <= count; ++id)
        if (acts[id - 1].kind == Kind::Amending) amending.push_back(id);
    static const int symbolic[] = {kOnTreatyInForce, kOnPromulgation, kOnSeparateAct};

    std::vector<std::vector<PlannedEvent>> plans(static_cast<size_t>(count));
    for (int id = 1; id <= count; ++id) {
        const PlannedAct& act = acts[id - 1];
        std::vector<PlannedEvent>& events = plans[id - 1];
        int firstEffective = act.published + rnd.between(0, 60);
        if (act.kind == Kind::Treaty && rnd.percent(20))
            firstEffective = kOnTreatyInForce;
        else if (act.kind != Kind::Treaty && rnd.percent(20))
            firstEffective = dayNumber(act.year + 1, 1, 1);
        events.push_back({u'A', id, firstEffective});
        if (!act.hasText) continue;

        const bool amendable = act.kind == Kind::Law || act.kind == Kind::Decree ||
                               act.kind == Kind::GovernmentOrder || act.kind == Kind::Resolution;
        int lastReal = isSymbolic(firstEffective) ? act.published : firstEffective;
        bool symbolicVersion = isSymbolic(firstEffective);
        if (amendable) {
            int wanted = rnd.percent(15) ? rnd.between(15, 35) : rnd.between(0, 11);
            if (act.kind != Kind::Law) wanted /= 2;
            const auto later = std::upper_bound(amending.begin(), amending.end(), id);
            const int first = static_cast<int>(later - amending.begin());
            const int available = static_cast<int>(amending.size()) - first;
            std::vector<int> causes;
            for (int i = 0; i < wanted && available > 0; ++i) {
                const int cause = amending[first + rnd.between(0, available - 1)];
                if (std::find(causes.begin(), causes.end(), cause) == causes.end())
                    causes.push_back(cause);
            }
            for (const int cause : causes) {
                PlannedAct& amendingAct = acts[cause - 1];
                if (amendingAct.firstTarget == 0) amendingAct.firstTarget = id;
                ++amendingAct.targets;
                const int effective =
                    std::max(amendingAct.published + rnd.between(1, 180), firstEffective + 1);
                if (rnd.percent(6)) {
                    const int second = effective + rnd.between(60, 540);
                    events.push_back({u'N', cause, effective, 1});
                    events.push_back({u'N', cause, second, 2});
                    lastReal = std::max(lastReal, second);
                } else if (rnd.percent(1)) {
                    events.push_back({u'N', cause, kOnSeparateAct, 1});
                    symbolicVersion = true;
                } else {
                    events.push_back({u'N', cause, effective, 1});
                    lastReal = std::max(lastReal, effective);
                }
            }
            if (rnd.percent(10)) events.push_back({u'O', id, act.published + rnd.between(5, 60)});
            if (rnd.percent(5) && id < count) {
                const int cause = rnd.between(id + 1, count);
                events.push_back({u'P', cause, acts[cause - 1].published});
            }
        }
        const int repealChance = amendable ? 20 : 8;
        if (!symbolicVersion && id < count && rnd.percent(repealChance)) {
            const int cause = rnd.between(id + 1, count);
            int effective = std::max(acts[cause - 1].published + rnd.between(1, 120),
                                     lastReal + rnd.between(1, 60));
            if (rnd.percent(10)) effective = rnd.pick(symbolic);
            events.push_back({u'Z', cause, effective});
        }

        // The order the reader puts versions in: the first text, then by date; PORADI counts
        // events of one kind on one day.
        std::stable_sort(events.begin() + 1, events.end(),
                         [](const PlannedEvent& x, const PlannedEvent& y) {
                             return std::tuple(x.effective, x.phase, x.kind.unicode()) <
                                    std::tuple(y.effective, y.phase, y.kind.unicode());
                         });
        for (size_t i = 1; i < events.size(); ++i) {
            const PlannedEvent& previous = events[i - 1];
            if (previous.kind == events[i].kind && previous.effective == events[i].effective)
                events[i].order = previous.order + 1;
        }
    }
    return plans;
}

QString czechDate(int day) {
    const QDate date = QDate(1899, 12, 30).addDays(day);
    return QStringLiteral("%1. %2 %3")
        .arg(date.day())
        .arg(str(kMonths[date.month() - 1]))
        .arg(date.year());
}

QString citation(const PlannedAct& act) {
    static const char16_t* const abbreviations[] = {u"Sb.", u"Sb.ms", u"Ú.v.", u"Věst."};
    return QStringLiteral("%1/%2 %3")
        .arg(act.number)
        .arg(act.year)
        .arg(str(abbreviations[act.periodical - 1]));
}

struct Titles {
    QString heading;  // the kind of act as its heading says it
    QString shortTitle;
    QString fullTitle;
};

Titles titlesOf(Random& rnd, const std::vector<PlannedAct>& acts, const PlannedAct& act) {
    const QString about = str(kTopics[act.topic].about);
    const QString dated = QStringLiteral("ze dne %1").arg(czechDate(act.published));
    Titles t;
    switch (act.kind) {
        case Kind::Law:
            t.heading = QStringLiteral("ZÁKON");
            t.shortTitle = QStringLiteral("Zákon o %1").arg(about);
            t.fullTitle = QStringLiteral("Zákon %1 o %2").arg(dated, about);
            break;
        case Kind::Decree: {
            const QString ministry = str(rnd.pick(kMinistries));
            t.heading = QStringLiteral("VYHLÁŠKA");
            t.shortTitle = QStringLiteral("Vyhláška o %1").arg(about);
            t.fullTitle =
                QStringLiteral("Vyhláška Ministerstva %1 %2 o %3").arg(ministry, dated, about);
            break;
        }
        case Kind::GovernmentOrder:
            t.heading = QStringLiteral("NAŘÍZENÍ VLÁDY");
            t.shortTitle = QStringLiteral("Nařízení vlády o %1").arg(about);
            t.fullTitle = QStringLiteral("Nařízení vlády %1 o %2").arg(dated, about);
            break;
        case Kind::Amending:
            t.heading = QStringLiteral("ZÁKON");
            if (act.firstTarget == 0 || act.targets > 3) {
                t.shortTitle = QStringLiteral("Zákon, kterým se mění některé zákony");
                t.fullTitle = QStringLiteral("Zákon %1, kterým se mění některé zákony v oblasti %2")
                                  .arg(dated, about);
            } else {
                const PlannedAct& target = acts[act.firstTarget - 1];
                const QString targetAbout = str(kTopics[target.topic].about);
                t.shortTitle = QStringLiteral("Novela zákona o %1").arg(targetAbout);
                t.fullTitle = QStringLiteral(
                                  "Zákon %1, kterým se mění zákon č. %2, o %3, ve znění "
                                  "pozdějších předpisů")
                                  .arg(dated, citation(target), targetAbout);
            }
            break;
        case Kind::Treaty: {
            const QString state = str(rnd.pick(kStates));
            const QString subject = str(rnd.pick(kTreatyTopics));
            t.heading = QStringLiteral("SDĚLENÍ Ministerstva zahraničních věcí");
            t.shortTitle = QStringLiteral("Smlouva s %1 o %2").arg(state, subject);
            t.fullTitle = QStringLiteral(
                              "Sdělení Ministerstva zahraničních věcí o sjednání "
                              "Smlouvy mezi Českou republikou a %1 o %2")
                              .arg(state, subject);
            break;
        }
        case Kind::Regulation:
            t.heading = QStringLiteral("NAŘÍZENÍ EVROPSKÉHO PARLAMENTU A RADY");
            t.shortTitle = QStringLiteral("Nařízení EU o %1").arg(about);
            t.fullTitle = QStringLiteral("Nařízení Evropského parlamentu a Rady (EU) %1/%2 %3 o %4")
                              .arg(act.year)
                              .arg(act.number)
                              .arg(dated, about);
            break;
        case Kind::Resolution:
            t.heading = QStringLiteral("USNESENÍ VLÁDY");
            t.shortTitle = QStringLiteral("Usnesení vlády o %1").arg(about);
            t.fullTitle =
                QStringLiteral("Usnesení vlády České republiky %1 o %2").arg(dated, about);
            break;
    }
    t.shortTitle.truncate(80);
    return t;
}

// Where a provision cites another act: the cited words carry a link to the act's first section,
// which every version of the act holds unchanged.
struct UnitLink {
    QString phrase;
    int target = 0;     // the cited act
    int direction = 0;  // SMER
    int kind = 0;       // DRUH
};

// One provision of an act as the generator keeps it between versions.
struct Unit {
    QString path;
    int hierarchy = 6;
    QChar kind = u'T';
    QString name;                 // NAZEV: "§ 5", "(2)", "a)", "1)"; the act's citation for
                                  // its heading
    bool inlineLabel = false;     // the label opens the first line instead of standing above it
    QStringList lines;            // the paragraphs after (or beside) the label
    int titleLines = 0;           // leading lines set in bold: a section's title
    int novelLine = -1;           // the line the latest change brought, marked as amended text
    std::vector<UnitLink> links;  // link i has the number (ICO) i + 1
    bool changeable = false;
    int text = 0;  // USTANOVENI.ID of the wording last written
    Provision stored;
};

// The span of an act that may be cited: from the day its first text took effect to the day
// before its repeal. A publisher links only to acts in force when the citing wording takes
// effect, so every link resolves on the day of any version that brings it.
struct CitableSpan {
    int from = 0;  // 0: the act has no text written (yet), or its text takes effect on a
                   // symbolic date
    int until = INT_MAX;
};

// What the text of a new provision may cite: an act written before and in force on date, with
// its citation.
struct Citations {
    Random& rnd;
    const std::vector<PlannedAct>& acts;
    const std::vector<CitableSpan>& spans;  // by act identifier
    int current = 0;                        // the act being written
    int date = 0;                           // the real day the wording being written takes effect

    // An act in force on date written before the current one, or 0 now and then when none is
    // found.
    int pick() {
        if (current <= 1) return 0;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int candidate = rnd.between(1, current - 1);
            const CitableSpan& span = spans[static_cast<size_t>(candidate)];
            if (span.from > 0 && span.from <= date && date < span.until) return candidate;
        }
        return 0;
    }

    // A link from phrase to target, drawn the way links are spread: most lead both ways, a few
    // come from case law.
    UnitLink link(const QString& phrase, int target) {
        UnitLink l;
        l.phrase = phrase;
        l.target = target;
        l.direction = rnd.percent(85) ? 0 : rnd.between(1, 2);
        l.kind = rnd.percent(5) ? 4 : 1;  // another act: never an internal link
        return l;
    }
};

// A command of the format stream at a text position. Closing commands come before the
// paragraph commands and those before the opening ones, so that two spans can meet.
struct Mark {
    int position;
    int rank;  // 0 closing, 1 paragraph, 2 opening
    quint8 code;
    int argument = -1;  // -1: none; else a 1- or 2-byte argument
    bool wide = false;
};

void render(Unit& u) {
    QStringList paragraphs;
    // A structural unit's label and a note's mark are part of the text; the labels of headings
    // and editorial comments only name them in lists.
    const bool labelInText = u.kind == u'T' || u.kind == u'P';
    if (labelInText && !u.name.isEmpty() && !u.inlineLabel) paragraphs << u.name;
    const int firstLine = static_cast<int>(paragraphs.size());
    paragraphs << u.lines;
    if (labelInText && u.inlineLabel && !u.name.isEmpty())
        paragraphs[0] = u.name + QLatin1Char(' ') + paragraphs[0];
    // Joined with CR LF, every index of the text is the position the reader decodes.
    const QString text = paragraphs.join(QStringLiteral("\r\n"));
    std::vector<int> starts;
    int position = 0;
    for (const QString& paragraph : paragraphs) {
        starts.push_back(position);
        position += static_cast<int>(paragraph.size()) + 2;
    }
    const auto endOf = [&](int paragraph) {
        return starts[static_cast<size_t>(paragraph)] +
               static_cast<int>(paragraphs[paragraph].size());
    };

    std::vector<Mark> marks;
    if (u.kind == u'Z') {
        marks.push_back({0, 1, fmt::kHalign, 1});
        marks.push_back({0, 2, fmt::kBold});
    } else if (u.kind == u'T' && !u.inlineLabel) {
        // A unit with its label above: label and title centred, the title bold, the body
        // justified.
        marks.push_back({0, 1, fmt::kHalign, 1});
        for (int i = 0; i < u.titleLines; ++i) {
            marks.push_back({starts[static_cast<size_t>(firstLine + i)], 2, fmt::kBold});
            marks.push_back({endOf(firstLine + i), 0, fmt::kBoldOff});
        }
        const int body = firstLine + u.titleLines;
        if (body < paragraphs.size())
            marks.push_back({starts[static_cast<size_t>(body)], 1, fmt::kHalign, 3});
    } else {
        marks.push_back({0, 1, fmt::kHalign, 3});
    }
    if (u.novelLine >= 0 && u.novelLine < u.lines.size()) {
        marks.push_back({starts[static_cast<size_t>(firstLine + u.novelLine)], 2, fmt::kNovel});
        marks.push_back({endOf(firstLine + u.novelLine), 0, fmt::kNovelOff});
    }
    // Defined terms in typographic quotes are set in italics.
    for (qsizetype open = text.indexOf(u'„'); open >= 0; open = text.indexOf(u'„', open + 1)) {
        const qsizetype close = text.indexOf(u'“', open);
        if (close < 0) break;
        marks.push_back({static_cast<int>(open) + 1, 2, fmt::kItalic});
        marks.push_back({static_cast<int>(close), 0, fmt::kItalicOff});
    }
    for (size_t i = 0; i < u.links.size(); ++i) {
        // A link that leads back only is shown at its target, never followed from here, so
        // its words carry no mark.
        if (u.links[i].direction == 2) continue;
        const qsizetype start = text.indexOf(u.links[i].phrase);
        if (start < 0) continue;
        marks.push_back({static_cast<int>(start), 2, fmt::kHref, static_cast<int>(i) + 1, true});
        marks.push_back({static_cast<int>(start + u.links[i].phrase.size()), 0, fmt::kHrefEnd});
    }
    std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) {
        return std::pair(a.position, a.rank) < std::pair(b.position, b.rank);
    });
    FormatStream format;
    for (const Mark& m : marks) {
        format.at(m.position);
        if (m.argument < 0)
            format.op(m.code);
        else if (m.wide)
            format.op16(m.code, static_cast<quint16>(m.argument));
        else
            format.op8(m.code, static_cast<quint8>(m.argument));
    }
    u.stored = Provision{u.path, u.hierarchy, u.kind, u.name, storedText(text), format.bytes()};
}

// The body of a provision: a sentence, now and then a definition or one that cites an act.
QString bodyLine(LegalText& legal, Citations& citations, std::vector<UnitLink>& links) {
    const int roll = citations.rnd.between(0, 99);
    if (roll < 8) return legal.definition();
    if (roll < 20) {
        const int target = citations.pick();
        if (target > 0) {
            const CitingSentence citing =
                legal.citingSentence(citation(citations.acts[static_cast<size_t>(target) - 1]));
            links.push_back(citations.link(citing.linkPhrase, target));
            return citing.text;
        }
    }
    return legal.sentence();
}

const char16_t* const kLetters[] = {u"a)", u"b)", u"c)", u"d)", u"e)", u"f)"};

// A section (or article) with its paragraphs and letters, in document order. A section of one
// paragraph holds its text itself; otherwise every paragraph is a unit of its own, and a
// paragraph that opens a list is followed by its letters.
std::vector<Unit> section(LegalText& legal, Citations& citations, const QString& path,
                          const QString& name, int hierarchy, bool changeable, int paragraphs) {
    Random& rnd = citations.rnd;
    std::vector<Unit> units(1);
    Unit& head = units.front();
    head.path = path;
    head.hierarchy = hierarchy;
    head.name = name;
    if (rnd.percent(60)) {
        head.lines << legal.title();
        head.titleLines = 1;
    }
    if (paragraphs <= 1) {
        head.lines << bodyLine(legal, citations, head.links);
        head.changeable = changeable;
        return units;
    }
    for (int k = 1; k <= paragraphs; ++k) {
        Unit paragraph;
        paragraph.path = QStringLiteral("%1/%2").arg(path).arg(k);
        paragraph.hierarchy = 7;
        paragraph.name = QStringLiteral("(%1)").arg(k);
        paragraph.inlineLabel = true;
        paragraph.changeable = changeable;
        const bool list = rnd.percent(20);
        paragraph.lines << (list ? legal.listIntro() : bodyLine(legal, citations, paragraph.links));
        units.push_back(paragraph);
        if (!list) continue;
        const int letters = rnd.between(2, 4);
        for (int x = 0; x < letters; ++x) {
            Unit letter;
            letter.path = QStringLiteral("%1/%2/%3").arg(path).arg(k).arg(QChar(u'a' + x));
            letter.hierarchy = 8;
            letter.name = QString::fromUtf16(kLetters[x]);
            letter.inlineLabel = true;
            letter.changeable = changeable;
            letter.lines << legal.listItem(x == letters - 1);
            units.push_back(letter);
        }
    }
    return units;
}

// The first text of an act. Section 1 says what the act is about and, when linkTarget is
// given, cites that act; it never changes, so its link stands in every version.
std::vector<Unit> firstText(LegalText& legal, Citations& citations, const PlannedAct& act,
                            const Titles& titles, int linkTarget) {
    Random& rnd = citations.rnd;
    std::vector<Unit> units;
    Unit heading;
    heading.path = QStringLiteral("nadpis");
    heading.hierarchy = 1;
    heading.kind = u'Z';
    heading.name = citation(act);
    heading.lines << titles.heading << QStringLiteral("ze dne %1").arg(czechDate(act.published))
                  << titles.fullTitle;
    units.push_back(heading);

    const bool articles =
        act.kind == Kind::Treaty || act.kind == Kind::Regulation || act.kind == Kind::Amending;
    if (!articles && rnd.percent(30)) {
        Unit part;
        part.path = QStringLiteral("cast1");
        part.hierarchy = 2;
        part.name = QStringLiteral("ČÁST %1").arg(str(kPartOrdinals[0]));
        part.lines << QStringLiteral("OBECNÁ USTANOVENÍ");
        part.titleLines = 1;
        units.push_back(part);
    }
    const bool law = act.kind == Kind::Law || act.kind == Kind::GovernmentOrder;
    const int sections = act.kind == Kind::Amending ? 2
                         : law                      ? rnd.between(3, 6)
                                                    : rnd.between(2, 4);
    for (int i = 1; i <= sections; ++i) {
        const QString path =
            articles ? QStringLiteral("cl%1").arg(i) : QStringLiteral("par%1").arg(i);
        const QString name =
            articles ? QStringLiteral("Čl. %1").arg(i) : QStringLiteral("§ %1").arg(i);
        const int hierarchy = articles ? 5 : 6;
        if (i == 1) {
            Unit first;
            first.path = path;
            first.hierarchy = hierarchy;
            first.name = name;
            QString line = QStringLiteral("Tento předpis upravuje práva a povinnosti ve věcech %1")
                               .arg(str(kTopics[act.topic].about));
            if (linkTarget > 0) {
                const UnitLink link = citations.link(
                    QStringLiteral("předpis č. %1")
                        .arg(citation(citations.acts[static_cast<size_t>(linkTarget) - 1])),
                    linkTarget);
                line += QStringLiteral(" v návaznosti na ") + link.phrase;
                first.links.push_back(link);
            }
            first.lines << line + QLatin1Char('.');
            units.push_back(first);
            continue;
        }
        const int paragraphs = rnd.between(1, 3);
        for (Unit& u : section(legal, citations, path, name, hierarchy, !articles, paragraphs))
            units.push_back(std::move(u));
        if (rnd.percent(3)) {
            Unit comment;
            comment.path = QStringLiteral("redakce%1").arg(i);
            comment.hierarchy = 0;
            comment.kind = u'R';
            comment.name = QStringLiteral("Poznámka redakce");
            comment.lines << legal.editorialComment(name);
            units.push_back(comment);
        }
    }
    if (rnd.percent(10)) {
        Unit transitional;
        transitional.path = QStringLiteral("prechodna");
        transitional.hierarchy = 0;
        transitional.kind = u'O';
        transitional.lines << QStringLiteral(
            "Řízení zahájená přede dnem nabytí účinnosti tohoto "
            "předpisu se dokončí podle dosavadních předpisů.");
        units.push_back(transitional);
    }
    if (rnd.percent(15)) {
        Unit note;
        note.path = QStringLiteral("pozn1");
        note.hierarchy = 0;
        note.kind = u'P';
        note.name = QStringLiteral("1)");
        note.inlineLabel = true;
        note.lines << QStringLiteral("Směrnice Evropského parlamentu a Rady 2011/83/EU.");
        units.push_back(note);
    }
    for (Unit& u : units) render(u);
    return units;
}

// The index just after a unit and everything under it (its paragraphs and letters).
size_t endOfSubtree(const std::vector<Unit>& units, size_t index) {
    const QString prefix = units[index].path + QLatin1Char('/');
    size_t end = index + 1;
    while (end < units.size() && units[end].path.startsWith(prefix)) ++end;
    return end;
}

// The sections whose text lies in paragraphs of their own.
std::vector<size_t> sectionsWithParagraphs(const std::vector<Unit>& units) {
    std::vector<size_t> sections;
    for (size_t i = 0; i + 1 < units.size(); ++i)
        if (units[i].hierarchy == 6 && units[i + 1].hierarchy == 7 && units[i + 1].changeable &&
            units[i + 1].path.startsWith(units[i].path + QLatin1Char('/')))
            sections.push_back(i);
    return sections;
}

size_t pickIndex(Random& rnd, const std::vector<size_t>& indexes) {
    return indexes[static_cast<size_t>(rnd.between(0, static_cast<int>(indexes.size()) - 1))];
}

// One amendment: one to three provisions get a new wording, or a section gets a new last
// paragraph; now and then a section is inserted or dropped. New wordings are marked as amended
// text.
void amend(LegalText& legal, Citations& citations, std::vector<Unit>& units) {
    Random& rnd = citations.rnd;
    const int changes = rnd.between(1, 3);
    for (int c = 0; c < changes; ++c) {
        const std::vector<size_t> sections = sectionsWithParagraphs(units);
        if (!sections.empty() && rnd.percent(25)) {
            const size_t at = pickIndex(rnd, sections);
            const size_t end = endOfSubtree(units, at);
            int count = 0;
            for (size_t i = at + 1; i < end; ++i)
                if (units[i].hierarchy == 7) ++count;
            if (count >= 9) continue;
            Unit paragraph;
            paragraph.path = QStringLiteral("%1/%2").arg(units[at].path).arg(count + 1);
            paragraph.hierarchy = 7;
            paragraph.name = QStringLiteral("(%1)").arg(count + 1);
            paragraph.inlineLabel = true;
            paragraph.changeable = true;
            paragraph.lines << bodyLine(legal, citations, paragraph.links);
            paragraph.novelLine = 0;
            render(paragraph);
            units.insert(units.begin() + static_cast<std::ptrdiff_t>(end), paragraph);
            continue;
        }
        std::vector<size_t> changeable;
        for (size_t i = 0; i < units.size(); ++i)
            if (units[i].changeable) changeable.push_back(i);
        if (changeable.empty()) return;
        Unit& u = units[pickIndex(rnd, changeable)];
        const int line = static_cast<int>(u.lines.size()) - 1;
        if (u.hierarchy == 8) {
            u.lines[line] = legal.listItem(u.lines[line].endsWith(QLatin1Char('.')));
        } else if (u.lines[line].endsWith(QLatin1Char(':'))) {
            u.lines[line] = legal.listIntro();
        } else {
            u.links.clear();
            u.lines[line] = bodyLine(legal, citations, u.links);
        }
        u.novelLine = line;
        render(u);
    }
    const std::vector<size_t> sections = sectionsWithParagraphs(units);
    if (rnd.percent(12) && units.size() < 60) {
        std::vector<size_t> heads = sections;
        for (size_t i = 0; i < units.size(); ++i)
            if (units[i].hierarchy == 6 && units[i].changeable) heads.push_back(i);
        if (heads.empty()) return;
        std::sort(heads.begin(), heads.end());
        const size_t after = pickIndex(rnd, heads);
        const QString path = units[after].path + QLatin1Char('a');
        const bool taken =
            std::any_of(units.begin(), units.end(), [&](const Unit& u) { return u.path == path; });
        if (taken) return;
        std::vector<Unit> inserted =
            section(legal, citations, path, units[after].name + QLatin1Char('a'), 6, true,
                    rnd.between(1, 3));
        for (Unit& u : inserted) {
            u.novelLine = static_cast<int>(u.lines.size()) - 1;
            render(u);
        }
        const size_t end = endOfSubtree(units, after);
        units.insert(units.begin() + static_cast<std::ptrdiff_t>(end), inserted.begin(),
                     inserted.end());
    } else if (rnd.percent(5) && sections.size() > 2) {
        const size_t at = sections.back();
        units.erase(units.begin() + static_cast<std::ptrdiff_t>(at),
                    units.begin() + static_cast<std::ptrdiff_t>(endOfSubtree(units, at)));
    }
}

std::vector<Provision> provisionsOf(const std::vector<Unit>& units) {
    std::vector<Provision> provisions;
    provisions.reserve(units.size());
    for (const Unit& u : units) provisions.push_back(u.stored);
    return provisions;
}

// The acts a later state amends: acts with text of the kinds that are amended, neither repealed
// nor with a version on a symbolic date, so that a new amendment simply follows their last
// event. Drawn from their own random stream, so the collection itself stays as it was.
std::vector<bool> actsToAmend(quint32 seed, const std::vector<PlannedAct>& acts,
                              const std::vector<std::vector<PlannedEvent>>& plans, int wanted) {
    std::vector<int> eligible;
    for (size_t i = 0; i < acts.size(); ++i) {
        const PlannedAct& a = acts[i];
        const bool amendable = a.kind == Kind::Law || a.kind == Kind::Decree ||
                               a.kind == Kind::GovernmentOrder || a.kind == Kind::Resolution;
        if (!a.hasText || !amendable) continue;
        const bool settled = std::none_of(plans[i].begin(), plans[i].end(), [](const auto& e) {
            return e.kind == u'Z' || isSymbolic(e.effective);
        });
        if (settled) eligible.push_back(static_cast<int>(i) + 1);
    }
    Random pick(seed ^ 0x2545f491u);
    std::vector<bool> chosen(acts.size() + 1, false);
    for (int n = 0; n < wanted && !eligible.empty(); ++n) {
        const int at = pick.between(0, static_cast<int>(eligible.size()) - 1);
        chosen[static_cast<size_t>(eligible[static_cast<size_t>(at)])] = true;
        eligible.erase(eligible.begin() + at);
    }
    return chosen;
}

SyntheticSummary generate(const QString& path, quint32 seed, int actCount, int changedPercent,
                          const SyntheticProgress& progress) {
    if (actCount < 1) throw std::invalid_argument("a collection needs at least one act");
    if (changedPercent < 0 || changedPercent > 100)
        throw std::invalid_argument("the changed share is a percentage");
    Random rnd(seed);
    std::vector<PlannedAct> acts = planActs(rnd, actCount);
    const std::vector<std::vector<PlannedEvent>> plans = planEvents(rnd, acts);
    // A later state: of the acts it touches, one in twenty-five is new (with its first text),
    // the others gain an amendment; a new amending act without text causes about ten of them.
    const int changed = changedPercent == 0 ? 0 : std::max(1, actCount * changedPercent / 100);
    const int newLaws = changed == 0 ? 0 : std::max(1, changed / 25);
    const std::vector<bool> amended = actsToAmend(seed, acts, plans, changed - newLaws);
    struct KeptAct {
        std::vector<Unit> units;
        int lastEffective = 0;
    };
    std::vector<std::pair<int, KeptAct>> kept;

    DataBuilder builder(path);
    addStandardPeriodicals(builder);
    addStandardSpecialDates(builder);
    addStandardTips(builder);
    builder.addRelease({1, dayNumber(2026, 6, 30), QStringLiteral("62"), QStringLiteral("2026"),
                        QStringLiteral("Plná verze"), 1});

    std::vector<Titles> titles;
    titles.reserve(acts.size());
    for (int id = 1; id <= actCount; ++id) {
        const PlannedAct& a = acts[id - 1];
        titles.push_back(titlesOf(rnd, acts, a));
        builder.addAct({id, a.number, a.year, a.periodical, a.issue, a.published, a.firstPage,
                        a.lastPage, titles.back().shortTitle, titles.back().fullTitle,
                        a.kind == Kind::Amending});
    }

    SyntheticSummary summary;
    summary.acts = actCount;
    // Every version of every act written so far, with the level of its first section: a link
    // to the act has one row per version, as the publisher writes links, so that it leads to
    // the section in whichever version is valid on the reader's date.
    struct TargetVersion {
        int effective = 0;
        int event = 0;
        int level = 0;  // of the first section
    };
    std::vector<std::vector<TargetVersion>> targets(acts.size() + 1);
    std::vector<CitableSpan> spans(acts.size() + 1);
    LegalText legal(rnd, 2000 + actCount);
    Citations citations{rnd, acts, spans};
    // For a later state: the links that lead to each act, so that a version the later state
    // adds to an act gets its rows of them, as the publisher writes a link once per version of
    // its target.
    struct IncomingLink {
        int fromText = 0;
        int number = 0;
        int direction = 0;
        int kind = 0;
    };
    std::vector<std::vector<IncomingLink>> incoming(changed > 0 ? acts.size() + 1 : 0);
    const auto writeVersion = [&](int id, int event, QChar kind, int effective,
                                  std::vector<Unit>& units, int citedOn) {
        const Version version = builder.addVersion(event, provisionsOf(units));
        ++summary.versions;
        const auto section = std::find_if(units.begin(), units.end(), [](const Unit& u) {
            return u.path == QLatin1String("par1") || u.path == QLatin1String("cl1");
        });
        targets[static_cast<size_t>(id)].push_back(
            {effective, event, version.level(static_cast<int>(section - units.begin()))});
        if (kind == u'A' && !isSymbolic(effective)) spans[static_cast<size_t>(id)].from = effective;
        // A link belongs to the wording that carries it; every version that shows the wording
        // has it in its summary, with the target's version valid on its day.
        for (size_t i = 0; i < units.size(); ++i) {
            Unit& u = units[i];
            const bool newWording = u.text != version.texts[i];
            u.text = version.texts[i];
            for (size_t k = 0; k < u.links.size(); ++k) {
                const UnitLink& link = u.links[k];
                const std::vector<TargetVersion>& to = targets[static_cast<size_t>(link.target)];
                if (newWording) {
                    for (const TargetVersion& t : to)
                        builder.addLink(
                            {u.text, static_cast<int>(k) + 1, t.level, link.direction, link.kind});
                    if (!incoming.empty())
                        incoming[static_cast<size_t>(link.target)].push_back(
                            {u.text, static_cast<int>(k) + 1, link.direction, link.kind});
                }
                const TargetVersion* valid = &to.front();
                for (const TargetVersion& t : to)
                    if (t.effective <= citedOn) valid = &t;
                builder.addLinkSummary({event, id, valid->event, link.target});
            }
        }
    };
    for (int id = 1; id <= actCount; ++id) {
        const PlannedAct& act = acts[id - 1];
        citations.current = id;
        std::vector<Unit> units;
        for (const PlannedEvent& planned : plans[id - 1]) {
            const int event = builder.addEvent({0, id, planned.causing, planned.kind,
                                                planned.effective, planned.phase, planned.order});
            ++summary.events;
            if (planned.kind == u'Z' && !isSymbolic(planned.effective))
                spans[id].until = planned.effective;
            const bool carriesText = planned.kind == u'A' || planned.kind == u'N';
            if (!act.hasText || !carriesText) continue;
            // Wordings cite what is in force when they take effect; a wording on a symbolic
            // date cites what was in force when the act was published.
            citations.date = isSymbolic(planned.effective) ? act.published : planned.effective;
            if (planned.kind == u'A') {
                const int linkTarget = rnd.percent(30) ? citations.pick() : 0;
                units = firstText(legal, citations, act, titles[id - 1], linkTarget);
            } else {
                amend(legal, citations, units);
            }
            writeVersion(id, event, planned.kind, planned.effective, units, citations.date);
        }
        if (amended[static_cast<size_t>(id)]) {
            int last = 0;
            for (const PlannedEvent& e : plans[id - 1]) last = std::max(last, e.effective);
            kept.push_back({id, {units, last}});
        }
        if ((act.kind == Kind::Decree || act.kind == Kind::GovernmentOrder) && act.hasText &&
            rnd.percent(60)) {
            for (int attempt = 0; attempt < 30; ++attempt) {
                const int candidate = rnd.between(1, id);
                if (candidate < id && acts[candidate - 1].kind == Kind::Law &&
                    acts[candidate - 1].hasText) {
                    builder.addImplementing(candidate, id);
                    break;
                }
            }
        }
        if (progress && (id % 1000 == 0 || id == actCount)) progress(id, actCount);
    }

    if (changed > 0) {
        // The later state's acts come after everything above, so that every identifier the
        // earlier state handed out stays what it was. They are published at the end of 2026
        // in the Collection, numbered on from the last act of that year.
        Random change(seed ^ 0x6c8e9cf5u);
        LegalText newLegal(change, 500);
        Citations newCitations{change, acts, spans};
        int number = 0;
        int issue = 0;
        int page = 0;
        for (const PlannedAct& a : acts)
            if (a.year == 2026 && a.periodical == kCollection) {
                number = std::max(number, a.number);
                issue = std::max(issue, a.issue);
                page = std::max(page, a.lastPage);
            }
        const int published = dayNumber(2026, 12, 30);
        const auto addNewAct = [&](Kind kind, bool hasText, int topic) {
            PlannedAct a;
            a.kind = kind;
            a.year = 2026;
            a.number = ++number;
            a.issue = issue + 1;
            a.published = published;
            a.firstPage = page + 1;
            a.lastPage = page + 1 + change.between(0, 12);
            page = a.lastPage;
            a.topic = topic;
            a.hasText = hasText;
            acts.push_back(a);
            targets.emplace_back();
            spans.emplace_back();
            incoming.emplace_back();
            return static_cast<int>(acts.size());
        };
        const int topics = static_cast<int>(std::size(kTopics));
        // The amending acts, each causing the amendments of up to ten kept acts.
        for (size_t first = 0; first < kept.size(); first += 10) {
            const size_t end = std::min(kept.size(), first + 10);
            const int cause = addNewAct(Kind::Amending, false,
                                        acts[static_cast<size_t>(kept[first].first) - 1].topic);
            acts.back().firstTarget = kept[first].first;
            acts.back().targets = static_cast<int>(end - first);
            titles.push_back(titlesOf(change, acts, acts.back()));
            builder.addAct({cause, number, 2026, kCollection, acts.back().issue, published,
                            acts.back().firstPage, acts.back().lastPage, titles.back().shortTitle,
                            titles.back().fullTitle, true});
            builder.addEvent({0, cause, cause, u'A', published + 1});
            ++summary.events;
            for (size_t k = first; k < end; ++k) {
                const int id = kept[k].first;
                KeptAct& act = kept[k].second;
                const int effective =
                    std::max(act.lastEffective + change.between(1, 30), published + 1);
                const int event = builder.addEvent({0, id, cause, u'N', effective});
                ++summary.events;
                newCitations.current = id;
                newCitations.date = effective;
                amend(newLegal, newCitations, act.units);
                writeVersion(id, event, u'N', effective, act.units, effective);
                const int level = targets[static_cast<size_t>(id)].back().level;
                for (const IncomingLink& in : incoming[static_cast<size_t>(id)])
                    builder.addLink({in.fromText, in.number, level, in.direction, in.kind});
            }
        }
        for (int n = 0; n < newLaws; ++n) {
            const int id = addNewAct(Kind::Law, true, change.between(0, topics - 1));
            titles.push_back(titlesOf(change, acts, acts.back()));
            const PlannedAct& act = acts.back();
            builder.addAct({id, act.number, act.year, act.periodical, act.issue, act.published,
                            act.firstPage, act.lastPage, titles.back().shortTitle,
                            titles.back().fullTitle, false});
            const int effective = dayNumber(2027, 1, 1);
            const int event = builder.addEvent({0, id, id, u'A', effective});
            ++summary.events;
            newCitations.current = id;
            newCitations.date = effective;
            const int linkTarget = change.percent(30) ? newCitations.pick() : 0;
            std::vector<Unit> units =
                firstText(newLegal, newCitations, act, titles.back(), linkTarget);
            writeVersion(id, event, u'A', effective, units, effective);
        }
        // The release the update brings: current to the end of the year, catalogue number on.
        builder.addRelease({2, dayNumber(2026, 12, 31), QStringLiteral("63"),
                            QStringLiteral("2026"), QStringLiteral("Plná verze"), 2});
        summary.acts = static_cast<int>(acts.size());
        actCount = summary.acts;
    }

    // The editorial selection: acts with text except amending acts, grouped by subject, the
    // newest first; and a smaller area of tax law.
    std::vector<int> editorial;
    std::vector<int> tax;
    for (int id = 1; id <= actCount; ++id) {
        const PlannedAct& a = acts[id - 1];
        if (!a.hasText || a.kind == Kind::Amending) continue;
        editorial.push_back(id);
        if (kTopics[a.topic].tax) tax.push_back(id);
    }
    const auto byTopicNewestFirst = [&](int x, int y) {
        const PlannedAct& a = acts[x - 1];
        const PlannedAct& b = acts[y - 1];
        return std::tuple(a.topic, -a.year, x) < std::tuple(b.topic, -b.year, y);
    };
    std::sort(editorial.begin(), editorial.end(), byTopicNewestFirst);
    std::sort(tax.begin(), tax.end(), [&](int x, int y) { return x > y; });
    builder.addArea(1, QStringLiteral("Redakční sada"), editorial);
    builder.addArea(2, QStringLiteral("Daňové právo"), tax);

    summary.levels = builder.levelsWritten();
    summary.texts = builder.textsWritten();
    const WordTablesSummary words = buildWordTables(builder);
    summary.words = static_cast<int>(words.index.words.size());
    summary.occurrences = words.index.entries;
    summary.wordForms = words.dictionary.rows;
    builder.finish();
    return summary;
}

}  // namespace

SyntheticSummary generateSynthetic(const QString& path, quint32 seed, int actCount,
                                   const SyntheticProgress& progress) {
    return generate(path, seed, actCount, 0, progress);
}

SyntheticSummary generateSyntheticLater(const QString& path, quint32 seed, int actCount,
                                        int changedPercent, const SyntheticProgress& progress) {
    return generate(path, seed, actCount, changedPercent, progress);
}

}  // namespace kodex::datagen
