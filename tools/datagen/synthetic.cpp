// Generation of synthetic collections.
//
// The generator plans the whole collection in memory first (acts, then every act's change
// events), because an amending act's title names the first act it amends and an act's events
// name acts that come later; then it writes acts, events and versions in act order through the
// DataBuilder, which keeps the level and wording invariants. Text is made of a small stock of
// Czech legal phrases; every version re-lists its act's provisions, and an amendment rewrites
// one or two of them, adds or drops a section now and then, and marks the new wording as
// amended text.
#include "datagen/synthetic.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <random>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "datagen/builder.h"
#include "datagen/collection.h"
#include "datagen/formatstream.h"

namespace kodex::datagen {

namespace {

// mt19937's output is fixed by the C++ standard, the standard distributions are not; drawing
// through the engine alone keeps a seed's collection the same with every compiler.
class Random {
  public:
    explicit Random(quint32 seed) : engine_(seed) {}
    int between(int low, int high) {
        return low + static_cast<int>(engine_() % static_cast<quint32>(high - low + 1));
    }
    bool percent(int chance) { return between(0, 99) < chance; }
    template <typename T, size_t N>
    const T& pick(const T (&items)[N]) {
        return items[between(0, static_cast<int>(N) - 1)];
    }

  private:
    std::mt19937 engine_;
};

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

const char16_t* const kSubjects[] = {
    u"Poplatník",    u"Správce daně",  u"Zaměstnavatel",   u"Obecní úřad",
    u"Ministerstvo", u"Fyzická osoba", u"Právnická osoba", u"Provozovatel",
    u"Orgán dozoru", u"Žadatel",       u"Krajský úřad",    u"Vlastník pozemku",
};

const char16_t* const kDuties[] = {u"je povinen", u"může", u"je oprávněn", u"nesmí"};

const char16_t* const kActions[] = {
    u"podat přiznání",
    u"oznámit změnu údajů",
    u"vydat rozhodnutí",
    u"vést evidenci",
    u"zajistit ochranu osobních údajů",
    u"uhradit poplatek",
    u"předložit doklady",
    u"požádat o vydání povolení",
    u"zveřejnit informace",
    u"uložit pokutu",
    u"přerušit řízení",
    u"prodloužit lhůtu",
};

const char16_t* const kManners[] = {
    u"ve lhůtě 30 dnů ode dne doručení výzvy",
    u"nejpozději do konce kalendářního roku",
    u"způsobem umožňujícím dálkový přístup",
    u"za podmínek stanovených tímto zákonem",
    u"v rozsahu nezbytném pro plnění jeho úkolů",
    u"bez zbytečného odkladu",
    u"písemně nebo elektronicky",
    u"na základě žádosti podané na předepsaném tiskopisu",
};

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

QString sentence(Random& rnd) {
    return QStringLiteral("%1 %2 %3 %4.")
        .arg(str(rnd.pick(kSubjects)), str(rnd.pick(kDuties)), str(rnd.pick(kActions)),
             str(rnd.pick(kManners)));
}

// One provision of an act as the generator keeps it between versions.
struct Unit {
    QString path;
    int hierarchy = 6;
    QChar kind = u'T';
    QString name;        // label line (empty for headings and notes)
    QStringList lines;   // the paragraphs after the label
    int novelLine = -1;  // the paragraph the latest change brought, marked as amended text
    QString linkPhrase;  // words of lines[0] that carry link 1, empty for none
    bool changeable = false;
    Provision stored;
};

void render(Unit& u) {
    QStringList paragraphs;
    if (!u.name.isEmpty() && u.kind != u'P') paragraphs << u.name;
    paragraphs << u.lines;
    if (u.kind == u'P') paragraphs[0] = u.name + QLatin1Char(' ') + paragraphs[0];
    const QString text = paragraphs.join(QLatin1Char('\n'));

    FormatStream format;
    if (u.kind == u'Z') {
        format.at(0).align(1).bold();
    } else if (u.kind == u'T') {
        format.at(0).align(1);
        int position = decodedLength(u.name);
        format.at(position).align(3);
        for (int i = 0; i < u.lines.size(); ++i) {
            const int length = static_cast<int>(u.lines[i].size());
            if (i == u.novelLine) {
                format.at(position).op(fmt::kNovel);
                format.at(position + length).op(fmt::kNovelOff);
            }
            if (i == 0 && !u.linkPhrase.isEmpty()) {
                const int start = position + static_cast<int>(u.lines[0].indexOf(u.linkPhrase));
                format.at(start).href(1);
                format.at(start + static_cast<int>(u.linkPhrase.size())).hrefEnd();
            }
            position += length + 2;
        }
    }
    u.stored = Provision{u.path, u.hierarchy, u.kind, u.name, storedText(text), format.bytes()};
}

QStringList numberedParagraphs(Random& rnd, int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) lines << QStringLiteral("(%1) %2").arg(i).arg(sentence(rnd));
    return lines;
}

// The first text of an act. linkTo, when given, is the citation that section 1 refers to.
std::vector<Unit> firstText(Random& rnd, const PlannedAct& act, const Titles& titles,
                            const QString& linkTo) {
    std::vector<Unit> units;
    Unit heading;
    heading.path = QStringLiteral("nadpis");
    heading.hierarchy = 1;
    heading.kind = u'Z';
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
        units.push_back(part);
    }
    const int sections = act.kind == Kind::Amending ? 2 : rnd.between(2, 6);
    for (int i = 1; i <= sections; ++i) {
        Unit section;
        section.path = articles ? QStringLiteral("cl%1").arg(i) : QStringLiteral("par%1").arg(i);
        section.hierarchy = articles ? 5 : 6;
        section.name = articles ? QStringLiteral("Čl. %1").arg(i) : QStringLiteral("§ %1").arg(i);
        section.lines = numberedParagraphs(rnd, rnd.between(1, 3));
        if (i == 1) {
            section.lines[0] = QStringLiteral(
                                   "(1) Tento předpis upravuje práva a povinnosti ve "
                                   "věcech %1.")
                                   .arg(str(kTopics[act.topic].about));
            if (!linkTo.isEmpty()) {
                section.linkPhrase = QStringLiteral("předpisu č. %1").arg(linkTo);
                section.lines[0].chop(1);
                section.lines[0] += QStringLiteral(" v návaznosti na %1.").arg(section.linkPhrase);
            }
        } else {
            section.changeable = !articles;
        }
        units.push_back(section);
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
    if (rnd.percent(10)) {
        Unit note;
        note.path = QStringLiteral("pozn1");
        note.hierarchy = 0;
        note.kind = u'P';
        note.name = QStringLiteral("1)");
        note.lines << QStringLiteral("Směrnice Evropského parlamentu a Rady 2011/83/EU.");
        units.push_back(note);
    }
    for (Unit& u : units) render(u);
    return units;
}

// One amendment: one or two sections get a new paragraph or a rewritten one; now and then a
// section is inserted or dropped.
void amend(Random& rnd, std::vector<Unit>& units) {
    std::vector<size_t> changeable;
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i].changeable) changeable.push_back(i);
    if (!changeable.empty()) {
        const int changes = rnd.between(1, 2);
        for (int c = 0; c < changes; ++c) {
            Unit& u = units[changeable[rnd.between(0, static_cast<int>(changeable.size()) - 1)]];
            if (rnd.percent(55) && u.lines.size() < 6) {
                u.lines << QStringLiteral("(%1) %2").arg(u.lines.size() + 1).arg(sentence(rnd));
                u.novelLine = static_cast<int>(u.lines.size()) - 1;
            } else {
                const int line = rnd.between(0, static_cast<int>(u.lines.size()) - 1);
                u.lines[line] = QStringLiteral("(%1) %2").arg(line + 1).arg(sentence(rnd));
                u.novelLine = line;
            }
            render(u);
        }
    }
    if (rnd.percent(12) && units.size() < 10 && !changeable.empty()) {
        const size_t after = changeable[rnd.between(0, static_cast<int>(changeable.size()) - 1)];
        Unit inserted;
        inserted.name = units[after].name + QLatin1Char('a');
        inserted.path = units[after].path + QLatin1Char('a');
        const bool taken = std::any_of(units.begin(), units.end(),
                                       [&](const Unit& u) { return u.path == inserted.path; });
        if (!taken) {
            inserted.lines = numberedParagraphs(rnd, rnd.between(1, 2));
            inserted.novelLine = 0;
            inserted.changeable = true;
            render(inserted);
            units.insert(units.begin() + static_cast<std::ptrdiff_t>(after) + 1, inserted);
        }
    } else if (rnd.percent(5) && changeable.size() > 2) {
        units.erase(units.begin() + static_cast<std::ptrdiff_t>(changeable.back()));
    }
}

std::vector<Provision> provisionsOf(const std::vector<Unit>& units) {
    std::vector<Provision> provisions;
    provisions.reserve(units.size());
    for (const Unit& u : units) provisions.push_back(u.stored);
    return provisions;
}

}  // namespace

SyntheticSummary generateSynthetic(const QString& path, quint32 seed, int actCount,
                                   const SyntheticProgress& progress) {
    if (actCount < 1) throw std::invalid_argument("a collection needs at least one act");
    Random rnd(seed);
    std::vector<PlannedAct> acts = planActs(rnd, actCount);
    const std::vector<std::vector<PlannedEvent>> plans = planEvents(rnd, acts);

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
    std::vector<int> firstEvent(acts.size() + 1, 0);  // the "A" event of acts with text
    std::vector<int> linkLevel(acts.size() + 1, 0);   // level of section 1 in that version
    for (int id = 1; id <= actCount; ++id) {
        const PlannedAct& act = acts[id - 1];
        int linkTarget = 0;
        if (act.hasText && id > 1 && rnd.percent(30)) {
            for (int attempt = 0; attempt < 20 && linkTarget == 0; ++attempt) {
                const int candidate = rnd.between(1, id - 1);
                if (linkLevel[candidate] > 0) linkTarget = candidate;
            }
        }
        std::vector<Unit> units;
        for (const PlannedEvent& planned : plans[id - 1]) {
            const int event = builder.addEvent({0, id, planned.causing, planned.kind,
                                                planned.effective, planned.phase, planned.order});
            ++summary.events;
            const bool carriesText = planned.kind == u'A' || planned.kind == u'N';
            if (!act.hasText || !carriesText) continue;
            if (planned.kind == u'A') {
                const QString linkTo = linkTarget ? citation(acts[linkTarget - 1]) : QString();
                units = firstText(rnd, act, titles[id - 1], linkTo);
            } else {
                amend(rnd, units);
            }
            const Version version = builder.addVersion(event, provisionsOf(units));
            ++summary.versions;
            if (planned.kind == u'A') {
                firstEvent[id] = event;
                const auto section = std::find_if(units.begin(), units.end(), [](const Unit& u) {
                    return u.path == QLatin1String("par1") || u.path == QLatin1String("cl1");
                });
                const int index = static_cast<int>(section - units.begin());
                linkLevel[id] = version.level(index);
                if (linkTarget) {
                    const int direction = rnd.percent(85) ? 0 : rnd.between(1, 2);
                    const int kind = rnd.percent(5) ? 4 : 0;
                    builder.addLink(
                        {version.texts[index], 1, linkLevel[linkTarget], direction, kind});
                }
            }
            // Section 1 never changes, so its link stands in every version of the act.
            if (linkTarget) builder.addLinkSummary({event, id, firstEvent[linkTarget], linkTarget});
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
    builder.finish();
    return summary;
}

}  // namespace kodex::datagen
