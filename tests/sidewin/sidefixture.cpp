// The side windows' test collection (see sidefixture.h).
#include "sidefixture.h"

#include <QDir>

#include "datagen/builder.h"
#include "datagen/formatstream.h"

namespace kodex::sidewin::testing {

using namespace datagen;

namespace {

// Builds one provision from path, depth and name, passing the text through storedText; the third
// field is u'T' and the last stays empty for every unit in this file.
Provision unit(const QString& path, int depth, const QString& name, const QString& text) {
    return Provision{path, depth, u'T', name, storedText(text), {}};
}

// The main act's wording is a heading, § 1 and § 2, plus § 3 when withSection3 is set. § 1 takes
// the varying sentence, so each version's text differs. § 2 and § 3 both mention the cited act,
// and the links at the end start from them.
std::vector<Provision> mainText(const QString& section1, bool withSection3) {
    std::vector<Provision> p{
        unit(QStringLiteral("nadpis"), 1, QStringLiteral("Zákon hlavní"),
             QStringLiteral("ZÁKON\nhlavní")),
        unit(QStringLiteral("par1"), 6, QStringLiteral("§ 1"), QStringLiteral("§ 1\n") + section1),
        unit(QStringLiteral("par2"), 6, QStringLiteral("§ 2"),
             QStringLiteral("§ 2\nOdkaz na zákon odkazovaný.")),
    };
    if (withSection3)
        p.push_back(unit(QStringLiteral("par3"), 6, QStringLiteral("§ 3"),
                         QStringLiteral("§ 3\nNový odkaz na zákon odkazovaný.")));
    return p;
}

// Gives two provisions that both carry title. For example, "Starý" gives the heading
// "PŘEDPIS\nStarý" and § 1 "§ 1\nStarý – text.".
std::vector<Provision> simpleText(const QString& title) {
    return {unit(QStringLiteral("nadpis"), 1, title, QStringLiteral("PŘEDPIS\n") + title),
            unit(QStringLiteral("par1"), 6, QStringLiteral("§ 1"),
                 QStringLiteral("§ 1\n") + title + QStringLiteral(" – text."))};
}

// The act record's first field is passed as 0, and the returned int is kept as the act's id. The
// full name is title plus " (plný název)". The page range defaults to 0 and is set only for main
// and bulletin.
int addAct(DataBuilder& b, int number, int year, int periodical, int issue, int published,
           const QString& title, bool amending = false, int firstPage = 0, int lastPage = 0) {
    return b.addAct({0, number, year, periodical, issue, published, firstPage, lastPage, title,
                     title + QStringLiteral(" (plný název)"), amending});
}

}  // namespace

// Fixed reference day, also used as the date of the fixture's only release.
int sideToday() { return dayNumber(2020, 12, 31); }

// Fills b with two periodicals, one release and ten acts, then adds their events, versions, the
// implementing tie and the links, storing the ids in the returned fixture. b still has to be
// finished afterwards, as writeSideFixture does.
tsidefixture fillSideFixture(DataBuilder& b) {
    tsidefixture f;
    b.addPeriodical(
        {1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), dayNumber(1945, 1, 1)});
    b.addPeriodical({4, QStringLiteral("Věstník"), QStringLiteral("Věst."), dayNumber(2000, 1, 1)});
    b.addRelease({1, sideToday(), QStringLiteral("220"), QStringLiteral("2020"),
                  QStringLiteral("Kompletní"), 1});

    f.main = addAct(b, 100, 2000, 1, 30, dayNumber(2000, 5, 1), QStringLiteral("Zákon hlavní"),
                    false, 1000, 1010);
    f.threeParts = addAct(b, 50, 2001, 1, 20, dayNumber(2001, 3, 1),
                          QStringLiteral("Zákon, kterým se mění zákon hlavní"), true);
    f.single = addAct(b, 60, 2004, 1, 15, dayNumber(2004, 5, 1),
                      QStringLiteral("Zákon, kterým se mění zákon hlavní podruhé"), true);
    f.implementing = addAct(b, 200, 2001, 1, 80, dayNumber(2001, 8, 1),
                            QStringLiteral("Vyhláška k zákonu hlavnímu"));
    f.old = addAct(b, 10, 1995, 1, 5, dayNumber(1995, 2, 1), QStringLiteral("Zákon starý"));
    f.cited = addAct(b, 70, 1999, 1, 25, dayNumber(1999, 4, 1), QStringLiteral("Zákon odkazovaný"));
    // zero and five share year 2002, periodical 1 and issue 40, and differ only in number (0 and
    // 5). bulletin reuses number 5 in periodical 4. early sits in periodical 4 in 1999, before
    // that periodical's date of 2000-01-01.
    f.zero = addAct(b, 0, 2002, 1, 40, dayNumber(2002, 2, 1), QStringLiteral("Sdělení bez čísla"));
    f.five = addAct(b, 5, 2002, 1, 40, dayNumber(2002, 2, 1), QStringLiteral("Zákon pátý"));
    f.bulletin = addAct(b, 5, 2010, 4, 3, dayNumber(2010, 2, 1),
                        QStringLiteral("Sdělení ve věstníku"), false, 7, 9);
    f.early =
        addAct(b, 3, 1999, 4, 9, dayNumber(1999, 6, 1), QStringLiteral("Sdělení před pokrytím"));

    // version keeps only the event id. placed also writes the id into the caller's variable and
    // returns the Version, so its texts can be linked later.
    const auto version = [&b](const ChangeEvent& e, const std::vector<Provision>& text) {
        const int id = b.addEvent(e);
        b.addVersion(id, text);
        return id;
    };
    const auto placed = [&b](const ChangeEvent& e, const std::vector<Provision>& text, int& id) {
        id = b.addEvent(e);
        return b.addVersion(id, text);
    };
    const Version citedA = placed({0, f.cited, 0, u'A', dayNumber(1999, 5, 1)},
                                  simpleText(QStringLiteral("Odkazovaný")), f.citedA);
    f.citedSection = citedA.level(1);
    version({0, f.old, 0, u'A', dayNumber(1995, 3, 1)}, simpleText(QStringLiteral("Starý")));
    version({0, f.threeParts, 0, u'A', dayNumber(2001, 3, 1)},
            simpleText(QStringLiteral("Novela ve třech částech")));
    const Version singleA = placed({0, f.single, 0, u'A', dayNumber(2004, 6, 1)},
                                   simpleText(QStringLiteral("Novela druhá")), f.singleA);
    int implementingA = 0;
    const Version implementing = placed({0, f.implementing, 0, u'A', dayNumber(2001, 9, 1)},
                                        simpleText(QStringLiteral("Vyhláška")), implementingA);
    version({0, f.five, 0, u'A', dayNumber(2002, 3, 1)}, simpleText(QStringLiteral("Pátý")));
    // zero gets an event but no version, so it has no text at all.
    b.addEvent({0, f.zero, 0, u'A', dayNumber(2002, 3, 1)});
    version({0, f.bulletin, 0, u'A', dayNumber(2010, 3, 1)}, simpleText(QStringLiteral("Věstník")));
    version({0, f.early, 0, u'A', dayNumber(1999, 7, 1)}, simpleText(QStringLiteral("Dřívější")));

    const int mainAId = b.addEvent({0, f.main, 0, u'A', dayNumber(2000, 7, 1)});
    const Version mainA = b.addVersion(mainAId, mainText(QStringLiteral("Původní."), false));
    f.mainA = mainAId;
    // The three N events from threeParts carry the extra values 1,1, then 2,1, then 3,1, and are
    // dated a year apart.
    f.mainN1 = version({0, f.main, f.threeParts, u'N', dayNumber(2002, 1, 1), 1, 1},
                       mainText(QStringLiteral("Část první."), false));
    f.mainN2 = version({0, f.main, f.threeParts, u'N', dayNumber(2003, 1, 1), 2, 1},
                       mainText(QStringLiteral("Část druhá."), false));
    f.mainN3 = version({0, f.main, f.threeParts, u'N', dayNumber(2004, 1, 1), 3, 1},
                       mainText(QStringLiteral("Část třetí."), false));
    // Only this version is built with § 3, so mainN4.texts[3] exists; mainA, built without it, has
    // four provisions.
    const int mainN4Id = b.addEvent({0, f.main, f.single, u'N', dayNumber(2005, 1, 1)});
    const Version mainN4 = b.addVersion(mainN4Id, mainText(QStringLiteral("Podruhé."), true));
    f.mainN4 = mainN4Id;
    f.mainO = b.addEvent({0, f.main, f.single, u'O', dayNumber(2005, 2, 1)});
    b.addEvent({0, f.old, f.main, u'Z', dayNumber(2000, 7, 1)});
    b.addImplementing(f.main, f.implementing);
    // Index 2 is the third provision given to addVersion, which is § 2 in mainText's order and the
    // text that mentions the cited act; index 3 is § 3 likewise.
    f.mainSection2Text = mainA.texts[2];
    f.mainSection3Text = mainN4.texts[3];

    // Twelve identical summary rows are added, all pointing from mainA to citedA.
    for (int i = 0; i < 12; ++i) b.addLinkSummary({mainAId, f.main, f.citedA, f.cited});
    b.addLink({f.mainSection2Text, 1, f.citedSection, 0, 1});
    b.addLink({f.mainSection3Text, 1, f.citedSection, 0, 1});
    // Links into the cited act's section come from § 2, § 3, the implementing decree and the
    // second amendment, each with its own two trailing values.
    b.addLink({implementing.texts[1], 1, f.citedSection, 2, 4});
    b.addLink({singleA.texts[1], 1, f.citedSection, 1, 1});
    return f;
}

// Creates the folder if it is missing, fills PREDPISY.FDB inside it, and calls finish only after
// every record has been added.
tsidefixture writeSideFixture(const QString& folder) {
    QDir().mkpath(folder);
    DataBuilder b(folder + QStringLiteral("/PREDPISY.FDB"));
    tsidefixture f = fillSideFixture(b);
    b.finish();
    return f;
}

}  // namespace kodex::sidewin::testing
