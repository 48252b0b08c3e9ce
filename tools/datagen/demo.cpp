// The demo collection, written act by act. Wordings are short excerpts in the style of the real
// acts; each version lists its provisions in document order and the builder decides which
// wordings are new. Provisions carry plain text; only the few that show a link or an attached
// file have a formatting stream.
#include "datagen/demo.h"

#include <QStringList>
#include <vector>

#include "datagen/builder.h"
#include "datagen/collection.h"
#include "datagen/formatstream.h"

namespace kodex::datagen {

namespace {

using Provisions = std::vector<Provision>;

// An act's heading, labelled with the act's citation as the publisher labels headings.
Provision heading(const QString& citation, const QString& lines) {
    // The path is the same fixed string for every act, so replace() treats a later heading as the
    // same provision and swaps it whole. The citation becomes the provision's name, and the format
    // stream stays empty because a heading carries no links.
    return {QStringLiteral("nadpis"), 1, u'Z', citation, storedText(lines), QByteArray()};
}

// A structural unit: its label on the first line, then its text.
Provision unit(const QString& path, int hierarchy, const QString& label, const QString& body) {
    // The label is stored twice: as the provision's name and as the first line of its text.
    // decodedPosition rebuilds exactly this layout of name, newline and body, so a change to it
    // here must be matched there, or link and file offsets will point at the wrong characters.
    return {path,        hierarchy, u'T', label, storedText(label + QLatin1Char('\n') + body),
            QByteArray()};
}

Provision part(const QString& path, const QString& label, const QString& title) {
    // Parts sit at hierarchy 2 and take their path from the caller, for example "cast1" and
    // "cast2". replace() matches on that path, so two parts in one act need different paths.
    return unit(path, 2, label, title);
}

Provision section(const QString& number, const QString& body) {
    // The path is built from the number: section("16", …) gives path "par16" and label "§ 16". A
    // later section with the same number therefore replaces the earlier one in replace(), whatever
    // its body says.
    return unit(QStringLiteral("par") + number, 6, QStringLiteral("§ ") + number, body);
}

Provision article(const QString& number, const QString& body) {
    // Articles use hierarchy 5, with the path "cl" plus the number and the label "Čl. " plus the
    // number. addOtherActs calls unit() directly when it needs the same path form under a
    // different label.
    return unit(QStringLiteral("cl") + number, 5, QStringLiteral("Čl. ") + number, body);
}

// Where the reader will find words of a unit's text: text positions count CR LF as two.
int decodedPosition(const Provision& p, const QString& body, const QString& words) {
    // The offset is counted in the text as unit() stores it, label line included. The words are
    // therefore located at their first occurrence anywhere in that text, the label too.
    const QString text = p.name + QLatin1Char('\n') + body;
    const QString prefix = text.left(text.indexOf(words));
    // Each newline before the words adds one, because the reader sees it as CR LF. Example: label
    // "§ 1", body "Ab\ncd", words "cd". The text "§ 1\nAb\ncd" has "cd" at index 7, the prefix
    // holds two newlines, and the result is 9.
    return static_cast<int>(prefix.size() + prefix.count(QLatin1Char('\n')));
}

// A section whose words carry link 1 of its text (the ODKAZY row with ICO 1).
Provision linkedSection(const QString& number, const QString& body, const QString& words) {
    // Built from section(), so the path, label and text are those of a plain section; only the
    // format stream differs.
    Provision p = section(number, body);
    const int start = decodedPosition(p, body, words);
    // The stream opens link 1 where the words start and closes it words.size() characters later.
    // That end adds nothing for newlines, so the words must stay on one line of the body. The
    // number 1 has to agree with the link rows addLabourCode adds for the same text.
    p.format = FormatStream()
                   .at(start)
                   .href(1)
                   .at(start + static_cast<int>(words.size()))
                   .hrefEnd()
                   .bytes();
    return p;
}

// A section whose words refer to an attached file.
Provision sectionWithFile(const QString& number, const QString& body, const QString& words,
                          quint32 file) {
    Provision p = section(number, body);
    const int start = decodedPosition(p, body, words);
    // Same shape as linkedSection, but the opening operation carries the 32-bit number of an
    // attached file. The income tax act's § 38k passes 1, the number generateDemo gives the file
    // it adds with addAttachedFile.
    p.format = FormatStream()
                   .at(start)
                   .op32(fmt::kFileRef, file)
                   .at(start + static_cast<int>(words.size()))
                   .op(fmt::kFileRefEnd)
                   .bytes();
    return p;
}

// Matches by path and stops at the first hit, overwriting that entry in place so document order is
// kept. A path not yet present is appended after every other provision, footnotes included.
// Callers build each new version by editing the previous list, so provisions they do not touch
// carry over unchanged.
void replace(Provisions& provisions, const Provision& changed) {
    for (Provision& p : provisions) {
        if (p.path == changed.path) {
            p = changed;
            return;
        }
    }
    // Appending puts a new provision last; to place one elsewhere, the caller would have to insert
    // it into the vector itself.
    provisions.push_back(changed);
}

// The acts of the demo, by the citation they are known by.
struct DemoActs {
    // Each field holds the value DataBuilder::addAct returned for that act. addActs replaces every
    // zero default before any event is added, and later functions pass these values as act and
    // causing-act ids.
    int civilCode1964 = 0;
    int labourCode1965 = 0;
    int incomeTax = 0;
    int administrativeProcedure = 0;
    int labourCode = 0;
    int minimumWage = 0;
    int stabilisation2007 = 0;
    int criminalCode = 0;
    int civilCode = 0;
    int civilCodeAmendment = 0;
    int personalData = 0;
    int criminalCodeAmendment = 0;
    int labourCodeAmendment = 0;
    int consolidation2023 = 0;
    int gdpr = 0;
    int treaty = 0;
    int governmentRules = 0;
    // Gets only an event without provisions in addOtherActs, so this act exists in the collection
    // without text.
    int lawWithoutText = 0;
};

int addAct(DataBuilder& b, int number, int year, int periodical, int issue, int published,
           const QString& shortTitle, const QString& fullTitle, bool amending = false) {
    Act act;
    act.number = number;
    act.year = year;
    act.periodical = periodical;
    act.issue = issue;
    act.published = published;
    // Page numbers are derived from the act number, not given. For number 40, (40 × 7) % 300 = 280
    // gives first page 281, and the last page is 281 + 3 + 0 = 284. For 586 the range is 203 to
    // 212. For the positive numbers used here, the first page lies between 1 and 300 and a range
    // spans 4 to 23 pages.
    act.firstPage = 1 + (number * 7) % 300;
    act.lastPage = act.firstPage + 3 + number % 20;
    act.shortTitle = shortTitle;
    act.fullTitle = fullTitle;
    // Defaults to false; addActs passes true for the five acts that change other acts.
    act.amending = amending;
    // The builder's return value is what every later call uses to refer to the act.
    return b.addAct(act);
}

// Every act is registered before any event, because events name both their own act and the act
// that causes them. addOldCodes already needs the ids of the 2006 labour code and the 2012 civil
// code. Acts 40/1964 and 40/2009 share a number and differ only by year.
DemoActs addActs(DataBuilder& b) {
    DemoActs a;
    a.civilCode1964 = addAct(b, 40, 1964, kCollection, 19, dayNumber(1964, 3, 5),
                             QStringLiteral("Občanský zákoník (1964)"),
                             QStringLiteral("Zákon ze dne 26. února 1964 občanský zákoník"));
    a.labourCode1965 = addAct(b, 65, 1965, kCollection, 30, dayNumber(1965, 6, 16),
                              QStringLiteral("Zákoník práce (1965)"),
                              QStringLiteral("Zákon ze dne 16. června 1965 zákoník práce"));
    a.incomeTax = addAct(b, 586, 1992, kCollection, 117, dayNumber(1992, 12, 21),
                         QStringLiteral("Zákon o daních z příjmů"),
                         QStringLiteral("Zákon České národní rady ze dne 20. listopadu 1992 o "
                                        "daních z příjmů"));
    a.administrativeProcedure = addAct(b, 500, 2004, kCollection, 174, dayNumber(2004, 9, 24),
                                       QStringLiteral("Správní řád"),
                                       QStringLiteral("Zákon ze dne 24. června 2004 "
                                                      "správní řád"));
    a.labourCode = addAct(b, 262, 2006, kCollection, 84, dayNumber(2006, 6, 7),
                          QStringLiteral("Zákoník práce"),
                          QStringLiteral("Zákon ze dne 21. dubna 2006 zákoník práce"));
    a.minimumWage = addAct(
        b, 567, 2006, kCollection, 183, dayNumber(2006, 12, 28),
        QStringLiteral("Nařízení vlády o minimální mzdě"),
        QStringLiteral("Nařízení vlády ze dne 6. prosince 2006 o minimální mzdě, o nejnižších "
                       "úrovních zaručené mzdy, o vymezení ztíženého pracovního prostředí a o "
                       "výši příplatku ke mzdě za práci ve ztíženém pracovním prostředí"));
    // First of the five acts passed with amending set to true. The others are the three amendments
    // named after the acts they change and the 2023 consolidation act.
    a.stabilisation2007 =
        addAct(b, 261, 2007, kCollection, 85, dayNumber(2007, 10, 19),
               QStringLiteral("Zákon o stabilizaci veřejných rozpočtů"),
               QStringLiteral("Zákon ze dne 21. září 2007 o stabilizaci veřejných rozpočtů"), true);
    a.criminalCode = addAct(b, 40, 2009, kCollection, 11, dayNumber(2009, 2, 9),
                            QStringLiteral("Trestní zákoník"),
                            QStringLiteral("Zákon ze dne 8. ledna 2009 trestní zákoník"));
    a.civilCode = addAct(b, 89, 2012, kCollection, 33, dayNumber(2012, 3, 22),
                         QStringLiteral("Občanský zákoník"),
                         QStringLiteral("Zákon ze dne 3. února 2012 občanský zákoník"));
    a.civilCodeAmendment = addAct(
        b, 460, 2016, kCollection, 178, dayNumber(2016, 12, 30),
        QStringLiteral("Novela občanského zákoníku"),
        QStringLiteral("Zákon ze dne 14. prosince 2016, kterým se mění zákon č. 89/2012 Sb., "
                       "občanský zákoník, ve znění pozdějších předpisů"),
        true);
    a.personalData = addAct(b, 110, 2019, kCollection, 47, dayNumber(2019, 4, 24),
                            QStringLiteral("Zákon o zpracování osobních údajů"),
                            QStringLiteral("Zákon ze dne 12. března 2019 o zpracování osobních "
                                           "údajů"));
    a.criminalCodeAmendment = addAct(
        b, 333, 2020, kCollection, 136, dayNumber(2020, 7, 30),
        QStringLiteral("Novela trestního zákoníku"),
        QStringLiteral("Zákon ze dne 14. července 2020, kterým se mění zákon č. 40/2009 Sb., "
                       "trestní zákoník, ve znění pozdějších předpisů, a některé další zákony"),
        true);
    a.labourCodeAmendment = addAct(
        b, 281, 2023, kCollection, 118, dayNumber(2023, 8, 31),
        QStringLiteral("Novela zákoníku práce"),
        QStringLiteral("Zákon ze dne 1. srpna 2023, kterým se mění zákon č. 262/2006 Sb., "
                       "zákoník práce, ve znění pozdějších předpisů, a další související zákony"),
        true);
    a.consolidation2023 =
        addAct(b, 349, 2023, kCollection, 145, dayNumber(2023, 11, 30),
               QStringLiteral("Zákon o konsolidaci veřejných rozpočtů"),
               QStringLiteral("Zákon ze dne 16. listopadu 2023, kterým se mění některé zákony v "
                              "souvislosti s konsolidací veřejných rozpočtů"),
               true);
    // Apart from kCollection, three periodicals appear: this EU regulation, the treaty and the
    // government resolution below.
    a.gdpr = addAct(b, 679, 2016, kOfficialJournal, 119, dayNumber(2016, 5, 4),
                    QStringLiteral("Obecné nařízení o ochraně osobních údajů"),
                    QStringLiteral("Nařízení Evropského parlamentu a Rady (EU) 2016/679 ze dne "
                                   "27. dubna 2016 o ochraně fyzických osob v souvislosti se "
                                   "zpracováním osobních údajů a o volném pohybu těchto údajů"));
    a.treaty = addAct(b, 12, 2024, kTreaties, 6, dayNumber(2024, 4, 12),
                      QStringLiteral("Smlouva s Japonskem o sociálním zabezpečení"),
                      QStringLiteral("Sdělení Ministerstva zahraničních věcí o sjednání Smlouvy "
                                     "mezi Českou republikou a Japonskem o sociálním "
                                     "zabezpečení"));
    a.governmentRules = addAct(b, 1, 2020, kGovernmentGazette, 1, dayNumber(2020, 2, 3),
                               QStringLiteral("Jednací řád vlády"),
                               QStringLiteral("Usnesení vlády ze dne 27. ledna 2020 o Jednacím "
                                              "řádu vlády"));
    a.lawWithoutText = addAct(b, 2, 1993, kCollection, 1, dayNumber(1993, 1, 1),
                              QStringLiteral("Listina základních práv a svobod"),
                              QStringLiteral("Usnesení předsednictva České národní rady ze dne "
                                             "16. prosince 1992 o vyhlášení Listiny základních "
                                             "práv a svobod jako součásti ústavního pořádku "
                                             "České republiky"));
    return a;
}

// A version as the demo's links need it: the event and where its text landed.
struct Placed {
    // The id DataBuilder::addEvent returned.
    int event = 0;
    // Stays default-constructed when the event was added without provisions. Callers read texts
    // and level() only from results that carried text.
    Version version;
};

// Adds an event and, when provisions are given, its text.
Placed addEvent(DataBuilder& b, int act, int causing, QChar kind, int effective,
                const Provisions& provisions = {}, int phase = 1) {
    Placed placed;
    // The causing act is 0 where no other act brings the change about. Phase defaults to 1; only
    // the income tax's 2025 change passes 2.
    placed.event = b.addEvent({0, act, causing, kind, effective, phase, 1});
    // An empty provision list adds the event alone, with no version, which is how events without
    // text of their own are recorded.
    if (!provisions.empty()) placed.version = b.addVersion(placed.event, provisions);
    return placed;
}

// Returns the 1964 civil code's first version, because the labour code's first wording of § 4
// links into it. The 1965 labour code's result is not needed and is dropped.
Placed addOldCodes(DataBuilder& b, const DemoActs& a) {
    const Placed civilCode1964 =
        addEvent(b, a.civilCode1964, 0, u'A', dayNumber(1964, 4, 1),
                 {heading(QStringLiteral("40/1964 Sb."),
                          QStringLiteral("40/1964 Sb.\nZÁKON\nze dne 26. února 1964\nobčanský "
                                         "zákoník")),
                  section(QStringLiteral("1"),
                          QStringLiteral("(1) Občanský zákoník upravuje majetkové vztahy fyzických "
                                         "a právnických osob, majetkové vztahy mezi těmito osobami "
                                         "a státem, jakož i vztahy vyplývající z práva na ochranu "
                                         "osob, pokud tyto občanskoprávní vztahy neupravují jiné "
                                         "zákony.")),
                  section(QStringLiteral("7"),
                          QStringLiteral("(1) Způsobilost fyzické osoby mít práva a povinnosti "
                                         "vzniká narozením."))});
    // The second event is caused by the 2012 civil code and takes effect on 1 January 2014, the
    // day addCivilCode's first version starts. It adds no text.
    addEvent(b, a.civilCode1964, a.civilCode, u'Z', dayNumber(2014, 1, 1));

    addEvent(b, a.labourCode1965, 0, u'A', dayNumber(1966, 1, 1),
             {heading(QStringLiteral("65/1965 Sb."),
                      QStringLiteral("65/1965 Sb.\nZÁKON\nze dne 16. června 1965\nzákoník "
                                     "práce")),
              section(QStringLiteral("1"),
                      QStringLiteral("Zákoník práce upravuje pracovněprávní vztahy mezi "
                                     "zaměstnanci a zaměstnavateli."))});
    // Likewise tied to the 2006 labour code and to 1 January 2007, the effective date of that
    // code's first version.
    addEvent(b, a.labourCode1965, a.labourCode, u'Z', dayNumber(2007, 1, 1));
    return civilCode1964;
}

// The income tax act: a first text, a correction, an amendment without text of its own, and
// an amendment in two parts that take effect a year apart.
void addIncomeTax(DataBuilder& b, const DemoActs& a) {
    // The replace() calls below edit text in place, so every later event receives the whole act,
    // not only the changed sections. § 38k and its file reference ride along unchanged into each
    // version.
    Provisions text = {
        heading(QStringLiteral("586/1992 Sb."),
                QStringLiteral("586/1992 Sb.\nZÁKON\nČeské národní rady\nze dne 20. listopadu "
                               "1992\no daních z příjmů")),
        part(QStringLiteral("cast1"), QStringLiteral("ČÁST PRVNÍ"),
             QStringLiteral("DAŇ Z PŘÍJMŮ FYZICKÝCH OSOB")),
        section(QStringLiteral("2"),
                QStringLiteral("Poplatníci daně z příjmů fyzických osob\n(1) Poplatníky daně z "
                               "příjmů fyzických osob (dále jen „poplatníci“) jsou fyzické "
                               "osoby.\n(2) Poplatníci, kteří mají na území České republiky "
                               "bydliště nebo se zde obvykle zdržují, mají daňovou povinnost, "
                               "která se vztahuje jak na příjmy plynoucí ze zdrojů na území "
                               "České republiky, tak i na příjmy plynoucí ze zdrojů v "
                               "zahraničí.")),
        section(QStringLiteral("16"),
                QStringLiteral("Sazba daně\nDaň ze základu daně sníženého o nezdanitelné části "
                               "základu daně činí:\ndo 60 000 Kč 15 %\nnad 60 000 Kč do "
                               "120 000 Kč 9 000 Kč a 20 % ze základu přesahujícího 60 000 Kč\n"
                               "nad 120 000 Kč 21 000 Kč a 47 % ze základu přesahujícího "
                               "120 000 Kč")),
        part(QStringLiteral("cast2"), QStringLiteral("ČÁST DRUHÁ"),
             QStringLiteral("DAŇ Z PŘÍJMŮ PRÁVNICKÝCH OSOB")),
        section(QStringLiteral("21"),
                QStringLiteral("Sazba daně\n(1) Sazba daně činí 45 %, pokud v odstavci 2 není "
                               "stanoveno jinak.")),
        sectionWithFile(QStringLiteral("38k"),
                        QStringLiteral("Prohlášení poplatníka\n(1) Poplatník podepíše "
                                       "prohlášení k dani na tiskopisu podle vzoru v příloze."),
                        QStringLiteral("vzoru v příloze"), 1),
    };
    addEvent(b, a.incomeTax, 0, u'A', dayNumber(1993, 1, 1), text);
    // Passed no provisions, so this event adds no version of its own; the text from 1 January 1993
    // stays the one shown.
    addEvent(b, a.incomeTax, 0, u'O', dayNumber(1993, 2, 1));

    // Both § 16 and § 21 change before the next event, so a single version carries both changes.
    replace(text,
            section(QStringLiteral("16"), QStringLiteral("Sazba daně\nSazba daně činí 15 %.")));
    replace(text, section(QStringLiteral("21"),
                          QStringLiteral("Sazba daně\n(1) Sazba daně činí 21 %, pokud v "
                                         "odstavci 2 není stanoveno jinak.")));
    addEvent(b, a.incomeTax, a.stabilisation2007, u'N', dayNumber(2008, 1, 1), text);

    replace(text, section(QStringLiteral("16"),
                          QStringLiteral("Sazba daně\n(1) Sazba daně činí 15 % pro část základu "
                                         "daně do 36násobku průměrné mzdy a 23 % pro část "
                                         "základu daně přesahující 36násobek průměrné mzdy.")));
    // Phase 1 of the consolidation act's change, effective 2024, replacing the 2008 wording of §
    // 16.
    addEvent(b, a.incomeTax, a.consolidation2023, u'N', dayNumber(2024, 1, 1), text, 1);

    // § 2 changes on top of a list that already holds the 2024 wording of § 16. The 2025 version,
    // phase 2 of the same causing act, therefore contains both changes.
    replace(text, section(QStringLiteral("2"),
                          QStringLiteral("Poplatníci daně z příjmů fyzických osob\n(1) "
                                         "Poplatníky daně z příjmů fyzických osob (dále jen "
                                         "„poplatníci“) jsou fyzické osoby.\n(2) Poplatníci, "
                                         "kteří mají na území České republiky bydliště nebo "
                                         "se zde obvykle zdržují, jsou daňovými rezidenty "
                                         "České republiky.")));
    addEvent(b, a.incomeTax, a.consolidation2023, u'N', dayNumber(2025, 1, 1), text, 2);
}

// The labour code, amended by an act with text of its own; the wording of § 4 refers to the
// civil code in force, first the old one and after the amendment the new one.
void addLabourCode(DataBuilder& b, const DemoActs& a, const Placed& civilCode1964,
                   const std::vector<Placed>& civilCode) {
    // The two wordings of § 4. Each is passed to linkedSection with the words that carry its link,
    // and those words must appear in it literally.
    const QString subsidiarity1964 = QStringLiteral(
        "Pracovněprávní vztahy se řídí tímto zákonem; nelze-li postupovat podle tohoto "
        "zákona, použije se občanský zákoník.");
    const QString subsidiarity2023 = QStringLiteral(
        "Pracovněprávní vztahy se řídí tímto zákonem; nelze-li postupovat podle tohoto "
        "zákona, řídí se tyto vztahy občanským zákoníkem, a to vždy v souladu se základními "
        "zásadami pracovněprávních vztahů.");
    Provisions text = {
        heading(QStringLiteral("262/2006 Sb."),
                QStringLiteral("262/2006 Sb.\nZÁKON\nze dne 21. dubna 2006\nzákoník práce")),
        section(QStringLiteral("1"),
                QStringLiteral("Předmět úpravy\nTento zákon upravuje právní vztahy vznikající "
                               "při výkonu závislé práce mezi zaměstnanci a zaměstnavateli.")),
        linkedSection(QStringLiteral("4"), subsidiarity1964, QStringLiteral("občanský zákoník")),
        section(QStringLiteral("77"),
                QStringLiteral("Dohody o pracích konaných mimo pracovní poměr\n(1) Zaměstnavatel "
                               "může k plnění svých úkolů uzavírat se zaměstnanci též dohody o "
                               "pracích konaných mimo pracovní poměr.")),
        section(QStringLiteral("317"),
                QStringLiteral("Zaměstnanec, který nepracuje na pracovišti zaměstnavatele\n"
                               "Na zaměstnance, který nepracuje na pracovišti zaměstnavatele, "
                               "ale dohodnutou pracovní dobu si sám rozvrhuje, se vztahuje "
                               "tento zákon s odchylkami.")),
    };
    // Only this first version's § 4 links to the 1964 code. The text index 2 used below is § 4's
    // place in text, after the heading and § 1, so inserting a provision ahead of it would move
    // the link.
    const Placed first = addEvent(b, a.labourCode, 0, u'A', dayNumber(2007, 1, 1), text);
    // Kind 1, a reference to another act: a link of kind 0 would be looked for inside the
    // labour code itself.
    b.addLink({first.version.texts[2], 1, civilCode1964.version.level(1), 0, 1});
    // Records, at the level of events, that this version of the labour code refers to the 1964
    // code's first version.
    b.addLinkSummary({first.event, a.labourCode, civilCode1964.event, a.civilCode1964});

    // The new § 4 gets a fresh format stream, because its linked words and their offsets differ
    // from the old wording.
    replace(text, linkedSection(QStringLiteral("4"), subsidiarity2023,
                                QStringLiteral("občanským zákoníkem")));
    replace(text, section(QStringLiteral("317"),
                          QStringLiteral("Práce na dálku\n(1) Práce na dálku je výkon práce "
                                         "zaměstnancem mimo pracoviště zaměstnavatele, na "
                                         "místě, které si zaměstnanec sám určil.")));
    // Effective on the same day as the amending act's own first event added below.
    const Placed amended =
        addEvent(b, a.labourCode, a.labourCodeAmendment, u'N', dayNumber(2023, 10, 1), text);
    // One row per version of the new civil code, so that the link leads to § 1 in whichever
    // version is valid on the reader's date.
    for (const Placed& version : civilCode)
        b.addLink({amended.version.texts[2], 1, version.version.level(1), 0, 1});
    // back() takes the latest civil code version, so civilCode must not be empty; addCivilCode
    // returns two entries.
    b.addLinkSummary({amended.event, a.labourCode, civilCode.back().event, a.civilCode});

    // Unlike the other amending acts, this one gets its own text: one article listing the changes
    // and one on effect.
    addEvent(b, a.labourCodeAmendment, 0, u'A', dayNumber(2023, 10, 1),
             {heading(QStringLiteral("281/2023 Sb."),
                      QStringLiteral("281/2023 Sb.\nZÁKON\nze dne 1. srpna 2023,\nkterým se "
                                     "mění zákon č. 262/2006 Sb., zákoník práce, ve znění "
                                     "pozdějších předpisů, a další související zákony")),
              article(QStringLiteral("I"),
                      QStringLiteral("Zákon č. 262/2006 Sb., zákoník práce, ve znění pozdějších "
                                     "předpisů, se mění takto:\n1. V § 4 se slova „použije se "
                                     "občanský zákoník“ nahrazují slovy „řídí se tyto vztahy "
                                     "občanským zákoníkem“.\n2. § 317 zní: „Práce na "
                                     "dálku“.")),
              article(QStringLiteral("II"),
                      QStringLiteral("Účinnost\nTento zákon nabývá účinnosti prvním dnem "
                                     "kalendářního měsíce následujícího po dni jeho "
                                     "vyhlášení."))});

    // Begins on 1 January 2007, together with the labour code's first version.
    addEvent(b, a.minimumWage, 0, u'A', dayNumber(2007, 1, 1),
             {heading(QStringLiteral("567/2006 Sb."),
                      QStringLiteral("567/2006 Sb.\nNAŘÍZENÍ VLÁDY\nze dne 6. prosince 2006\no "
                                     "minimální mzdě")),
              section(QStringLiteral("1"),
                      QStringLiteral("Základní sazba minimální mzdy\n(1) Základní sazba "
                                     "minimální mzdy činí 8 000 Kč za měsíc nebo 48,10 Kč za "
                                     "hodinu."))});
    // Joins the labour code and the wage regulation just added; both ids come from addActs.
    b.addImplementing(a.labourCode, a.minimumWage);
}

// The criminal code carries a footnote, a provision of hierarchy 0 with path "poznamka1" and label
// "1)", that its amendment later rewords.
void addCriminalCode(DataBuilder& b, const DemoActs& a) {
    Provisions text = {
        heading(QStringLiteral("40/2009 Sb."),
                QStringLiteral("40/2009 Sb.\nZÁKON\nze dne 8. ledna 2009\ntrestní zákoník")),
        part(QStringLiteral("cast1"), QStringLiteral("ČÁST PRVNÍ"), QStringLiteral("OBECNÁ ČÁST")),
        section(QStringLiteral("1"),
                QStringLiteral("Žádný trestný čin bez zákona\n(1) Trestný čin lze spáchat jen "
                               "zaviněným porušením zákona.")),
        section(QStringLiteral("12"),
                QStringLiteral("Zásada zákonnosti a zásada subsidiarity trestní represe\n(1) "
                               "Jen trestní zákon vymezuje trestné činy a stanoví trestní "
                               "sankce, které lze za jejich spáchání uložit.")),
        part(QStringLiteral("cast2"), QStringLiteral("ČÁST DRUHÁ"),
             QStringLiteral("ZVLÁŠTNÍ ČÁST")),
        section(QStringLiteral("205"),
                QStringLiteral("Krádež\n(1) Kdo si přisvojí cizí věc tím, že se jí zmocní, a "
                               "způsobí tak na cizím majetku škodu nikoli nepatrnou, bude "
                               "potrestán odnětím svobody až na dvě léta.")),
        {QStringLiteral("poznamka1"), 0, u'P', QStringLiteral("1)"),
         storedText(QStringLiteral("1) Škodou nikoli nepatrnou se rozumí škoda dosahující "
                                   "částky nejméně 5 000 Kč.")),
         QByteArray()},
    };
    addEvent(b, a.criminalCode, 0, u'A', dayNumber(2010, 1, 1), text);
    // Shares the first version's effective date and adds no text.
    addEvent(b, a.criminalCode, 0, u'O', dayNumber(2010, 1, 1));
    // The footnote keeps its path, so replace() swaps it in place and only the amount in its text
    // changes.
    replace(text, {QStringLiteral("poznamka1"), 0, u'P', QStringLiteral("1)"),
                   storedText(QStringLiteral("1) Škodou nikoli nepatrnou se rozumí škoda "
                                             "dosahující částky nejméně 10 000 Kč.")),
                   QByteArray()});
    // Caused by the 2020 amendment, whose own event in addOtherActs has the same effective date.
    addEvent(b, a.criminalCode, a.criminalCodeAmendment, u'N', dayNumber(2020, 10, 1), text);
}

// The civil code's two versions.
std::vector<Placed> addCivilCode(DataBuilder& b, const DemoActs& a) {
    Provisions text = {
        heading(QStringLiteral("89/2012 Sb."),
                QStringLiteral("89/2012 Sb.\nZÁKON\nze dne 3. února 2012\nobčanský zákoník")),
        section(QStringLiteral("1"),
                QStringLiteral("(1) Ustanovení právního řádu upravující vzájemná práva a "
                               "povinnosti osob vytvářejí ve svém souhrnu soukromé právo. "
                               "Uplatňování soukromého práva je nezávislé na uplatňování "
                               "práva veřejného.")),
        section(QStringLiteral("3"),
                QStringLiteral("(1) Soukromé právo chrání důstojnost a svobodu člověka i jeho "
                               "přirozené právo brát se o vlastní štěstí a štěstí jeho rodiny "
                               "nebo lidí jemu blízkých takovým způsobem, jenž nepůsobí "
                               "bezdůvodně újmu druhým.")),
        section(QStringLiteral("2235"),
                QStringLiteral("Nájem bytu a nájem domu\n(1) Ustanovení tohoto pododdílu se "
                               "použijí na nájem bytu nebo domu, nebo jejich části.")),
    };
    // The first version's placement is kept because addLabourCode links to each version of this
    // code.
    const Placed first = addEvent(b, a.civilCode, 0, u'A', dayNumber(2014, 1, 1), text);
    replace(text, section(QStringLiteral("2235"),
                          QStringLiteral("Nájem bytu a nájem domu\n(1) Ustanovení tohoto "
                                         "pododdílu se použijí na nájem bytu nebo domu, nebo "
                                         "jejich části, slouží-li k zajištění bytových potřeb "
                                         "nájemce a členů jeho domácnosti.")));
    // Returned in order of effect. A braced list evaluates left to right, so the second version is
    // added after the first.
    return {first,
            addEvent(b, a.civilCode, a.civilCodeAmendment, u'N', dayNumber(2017, 2, 28), text)};
}

void addOtherActs(DataBuilder& b, const DemoActs& a) {
    // Each act here gets a single first event; most carry a short text and no later version.
    addEvent(b, a.administrativeProcedure, 0, u'A', dayNumber(2006, 1, 1),
             {heading(QStringLiteral("500/2004 Sb."),
                      QStringLiteral("500/2004 Sb.\nZÁKON\nze dne 24. června 2004\nsprávní "
                                     "řád")),
              section(QStringLiteral("1"),
                      QStringLiteral("Předmět úpravy\n(1) Tento zákon upravuje postup orgánů "
                                     "moci výkonné, orgánů územních samosprávných celků a "
                                     "jiných orgánů, právnických a fyzických osob, pokud "
                                     "vykonávají působnost v oblasti veřejné správy.")),
              section(QStringLiteral("2"),
                      QStringLiteral("Zásada zákonnosti\n(1) Správní orgán postupuje v souladu "
                                     "se zákony a ostatními právními předpisy."))});

    addEvent(b, a.personalData, 0, u'A', dayNumber(2019, 4, 24),
             {heading(QStringLiteral("110/2019 Sb."),
                      QStringLiteral("110/2019 Sb.\nZÁKON\nze dne 12. března 2019\no "
                                     "zpracování osobních údajů")),
              section(QStringLiteral("1"),
                      QStringLiteral("Předmět úpravy\n(1) Tento zákon upravuje práva a "
                                     "povinnosti při zpracování osobních údajů."))});

    // Amending acts whose own text the collection leaves out: they are reached through the
    // acts they amend.
    addEvent(b, a.stabilisation2007, 0, u'A', dayNumber(2008, 1, 1));
    // These three events, like the one just above, take effect on the same days as the changes
    // their acts cause elsewhere.
    addEvent(b, a.civilCodeAmendment, 0, u'A', dayNumber(2017, 2, 28));
    addEvent(b, a.criminalCodeAmendment, 0, u'A', dayNumber(2020, 10, 1));
    addEvent(b, a.consolidation2023, 0, u'A', dayNumber(2024, 1, 1));

    // The path "cl1" matches what article() would give, but the label reads "Článek 1", so unit()
    // is called directly.
    addEvent(b, a.gdpr, 0, u'A', dayNumber(2018, 5, 25),
             {heading(QStringLiteral("679/2016 Ú.v."),
                      QStringLiteral("NAŘÍZENÍ EVROPSKÉHO PARLAMENTU A RADY (EU) 2016/679\nze "
                                     "dne 27. dubna 2016\no ochraně fyzických osob v "
                                     "souvislosti se zpracováním osobních údajů a o volném "
                                     "pohybu těchto údajů")),
              unit(QStringLiteral("cl1"), 5, QStringLiteral("Článek 1"),
                   QStringLiteral("Předmět a cíle\n1. Toto nařízení stanoví pravidla ochrany "
                                  "fyzických osob v souvislosti se zpracováním osobních "
                                  "údajů."))});

    // The effective date is the constant kOnTreatyInForce rather than a calendar day. The
    // introductory provision has hierarchy 0 and an empty name, and its stored text is the body
    // alone, without a label line.
    addEvent(b, a.treaty, 0, u'A', kOnTreatyInForce,
             {heading(QStringLiteral("12/2024 Sb.ms"),
                      QStringLiteral("12/2024 Sb.m.s.\nSDĚLENÍ\nMinisterstva zahraničních "
                                     "věcí")),
              {QStringLiteral("uvod"), 0, u'O', QString(),
               storedText(QStringLiteral("Ministerstvo zahraničních věcí sděluje, že byla "
                                         "sjednána Smlouva mezi Českou republikou a Japonskem o "
                                         "sociálním zabezpečení. Smlouva vstoupí v platnost na "
                                         "základě svého článku 30.")),
               QByteArray()}});

    addEvent(b, a.governmentRules, 0, u'A', dayNumber(2020, 2, 1),
             {heading(QStringLiteral("1/2020 Věst."),
                      QStringLiteral("USNESENÍ VLÁDY\nze dne 27. ledna 2020\no Jednacím řádu "
                                     "vlády")),
              article(QStringLiteral("1"),
                      QStringLiteral("Vláda schvaluje Jednací řád vlády, uvedený v příloze "
                                     "tohoto usnesení."))});

    // Published, but the collection does not carry its text.
    addEvent(b, a.lawWithoutText, 0, u'A', dayNumber(1993, 1, 1));
}

}  // namespace

void generateDemo(const QString& path) {
    // Every table of the demo goes through this one builder; finish() at the end completes the
    // database.
    DataBuilder b(path);
    // The standard tables are filled before any act is added.
    addStandardPeriodicals(b);
    addStandardSpecialDates(b);
    addStandardTips(b);
    b.addRelease({1, dayNumber(2025, 12, 31), QStringLiteral("230"), QStringLiteral("2025"),
                  QStringLiteral("Ukázková data"), 1});
    // File number 1 is the one § 38k of the income tax act points to through sectionWithFile; its
    // content is an RTF document built from a title and a few lines.
    b.addAttachedFile(1, QStringLiteral("vzor-prohlaseni.rtf"),
                      rtfDocument(QStringLiteral("Prohlášení poplatníka daně z příjmů"),
                                  QStringLiteral("Jméno a příjmení:\nRodné číslo:\nPodpis:")));

    // The order matters: addActs supplies every id, and addOldCodes and addCivilCode must both run
    // before addLabourCode, which links to the versions they return.
    const DemoActs a = addActs(b);
    const Placed civilCode1964 = addOldCodes(b, a);
    const std::vector<Placed> civilCode = addCivilCode(b, a);
    addIncomeTax(b, a);
    addLabourCode(b, a, civilCode1964, civilCode);
    addCriminalCode(b, a);
    addOtherActs(b, a);

    // Area 1 lists twelve acts, every act except the five amending acts and the act without text.
    // Area 2 holds the three labour law acts.
    b.addArea(1, QStringLiteral("Redakční sada"),
              {a.civilCode, a.labourCode, a.incomeTax, a.criminalCode, a.administrativeProcedure,
               a.personalData, a.minimumWage, a.civilCode1964, a.labourCode1965, a.gdpr, a.treaty,
               a.governmentRules});
    b.addArea(2, QStringLiteral("Pracovní právo"), {a.labourCode, a.minimumWage, a.labourCode1965});
    // Called last, after all acts, events, links and areas are in place.
    b.finish();
}

}  // namespace kodex::datagen
