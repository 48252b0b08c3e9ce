// The history tests' collection (see historyfixture.h).
#include "historyfixture.h"

#include <QDir>

#include "datagen/formatstream.h"

namespace kodex::historytest {

using namespace datagen;

namespace {

// Builds a provision from plain text put through storedText(); the last field is left empty.
Provision unit(const QString& path, int depth, QChar kind, const QString& name,
               const QString& text) {
    return Provision{path, depth, kind, name, storedText(text), {}};
}

// Every act is dated 1 January of its year, and its full title is the short title plus " (plný
// název)".
int addAct(DataBuilder& b, int number, int year, const QString& title, bool amending = false) {
    return b.addAct({0, number, year, 1, 1, dayNumber(year, 1, 1), 1, 2, title,
                     title + QStringLiteral(" (plný název)"), amending});
}

// A minimal text, a heading and one article, for acts whose content the tests do not read.
std::vector<Provision> twoUnits(const QString& title) {
    return {unit(QStringLiteral("nadpis"), 1, u'Z', title, QStringLiteral("ZÁKON\n") + title),
            unit(QStringLiteral("cl1"), 5, u'T', QStringLiteral("Čl. I"),
                 QStringLiteral("Čl. I\nText."))};
}

}  // namespace

// 31.3.2012, so the event dated 1.1.2013 below lies after today.
int historyToday() { return dayNumber(2012, 3, 31); }

// Fills the builder without finishing it, so a caller can add more before finish();
// writeHistoryFixture finishes it.
thistoryfixture fillHistoryFixture(DataBuilder& b) {
    thistoryfixture f;
    b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
    b.addRelease({1, historyToday(), QStringLiteral("40"), QStringLiteral("2012"),
                  QStringLiteral("Kompletní"), 1});
    f.act = addAct(b, 1, 2010, QStringLiteral("Zákon o historii"));
    f.amend1 = addAct(b, 2, 2011, QStringLiteral("Zákon, kterým se mění zákon o historii"), true);
    f.amend2 = addAct(b, 3, 2011, QStringLiteral("Zákon, kterým se ruší starý zákon"), true);
    f.amend3 = addAct(b, 4, 2012, QStringLiteral("Zákon o další změně"), true);
    f.old = addAct(b, 5, 2000, QStringLiteral("Zákon starý"));
    f.orphan = addAct(b, 6, 2001, QStringLiteral("Zákon o sirotcích"));
    f.noCause = addAct(b, 7, 2011, QStringLiteral("Zákon bez původního znění"), true);

    // The same provision objects are reused across versions, so units that do not change are
    // identical in every version.
    const Provision heading = unit(QStringLiteral("nadpis"), 1, u'Z', QStringLiteral("Nadpis"),
                                   QStringLiteral("ZÁKON\no historii"));
    const Provision section1 =
        unit(QStringLiteral("par1"), 6, u'T', QStringLiteral("§ 1"), QStringLiteral("§ 1\nÚvod"));
    const auto paragraph1 = [](const QString& text) {
        return unit(QStringLiteral("par1/1"), 7, u'T', QStringLiteral("odst. 1"), text);
    };
    const Provision section2 = unit(QStringLiteral("par2"), 6, u'T', QStringLiteral("§ 2"),
                                    QStringLiteral("§ 2\nPůvodní paragraf"));
    std::vector<Provision> section3{
        unit(QStringLiteral("par3"), 6, u'T', QStringLiteral("§ 3"), QStringLiteral("§ 3\nNový")),
        unit(QStringLiteral("par3/1"), 7, u'T', QStringLiteral("odst. 1"),
             QStringLiteral("(1) První.")),
        unit(QStringLiteral("par3/2"), 7, u'T', QStringLiteral("odst. 2"),
             QStringLiteral("(2) Druhý.")),
        unit(QStringLiteral("par3/3"), 7, u'T', QStringLiteral("odst. 3"),
             QStringLiteral("(3) Třetí."))};
    const Provision p1a = paragraph1(QStringLiteral("(1) Původní znění odstavce."));
    const Provision p1b = paragraph1(QStringLiteral("(1) Změněné znění odstavce."));
    const Provision p1c = paragraph1(QStringLiteral("(1) Znovu změněné znění odstavce."));

    // The act's history: original text from 1.1.2010; then amend1 on 1.7.2011 rewords odst. 1 and
    // adds § 3.
    f.e1 = b.addEvent({0, f.act, 0, u'A', dayNumber(2010, 1, 1)});
    f.v1 = b.addVersion(f.e1, {heading, section1, p1a, section2});
    f.e2 = b.addEvent({0, f.act, f.amend1, u'N', dayNumber(2011, 7, 1)});
    std::vector<Provision> text2{heading, section1, p1b, section2};
    text2.insert(text2.end(), section3.begin(), section3.end());
    f.v2 = b.addVersion(f.e2, text2);
    // Same day as e2, by amend2. This version drops § 2, so two changes take effect on one date.
    f.e3 = b.addEvent({0, f.act, f.amend2, u'N', dayNumber(2011, 7, 1), 1, 2});
    std::vector<Provision> text3{heading, section1, p1b};
    text3.insert(text3.end(), section3.begin(), section3.end());
    f.v3 = b.addVersion(f.e3, text3);
    // By amend3, dated after today, rewording odst. 1 a second time.
    f.e4 = b.addEvent({0, f.act, f.amend3, u'N', dayNumber(2013, 1, 1), 2});
    std::vector<Provision> text4{heading, section1, p1c};
    text4.insert(text4.end(), section3.begin(), section3.end());
    f.v4 = b.addVersion(f.e4, text4);

    // Each amending act and the old act get an original version of their own.
    b.addVersion(b.addEvent({0, f.amend1, 0, u'A', dayNumber(2011, 7, 1)}),
                 twoUnits(QStringLiteral("o změně")));
    b.addVersion(b.addEvent({0, f.amend2, 0, u'A', dayNumber(2011, 7, 1)}),
                 twoUnits(QStringLiteral("o zrušení")));
    // Kept because amend3 itself has a start date (1.3.2012) before today, while its change to the
    // act starts after today.
    f.amend3First = b.addEvent({0, f.amend3, 0, u'A', dayNumber(2012, 3, 1)});
    b.addVersion(f.amend3First, twoUnits(QStringLiteral("o další změně")));
    b.addVersion(b.addEvent({0, f.old, 0, u'A', dayNumber(2000, 1, 1)}),
                 twoUnits(QStringLiteral("starý")));
    // Old act events by amend2 with no version added.
    f.repeal = b.addEvent({0, f.old, f.amend2, u'Z', dayNumber(2012, 3, 15)});
    b.addVersion(b.addEvent({0, f.orphan, 0, u'A', dayNumber(2001, 1, 1)}),
                 twoUnits(QStringLiteral("o sirotcích")));
    // The orphan act is changed by noCause, which is given no event or version of its own.
    f.orphanEvent = b.addEvent({0, f.orphan, f.noCause, u'N', dayNumber(2012, 3, 10)});
    b.addVersion(f.orphanEvent, twoUnits(QStringLiteral("o sirotcích, změněný")));
    return f;
}

// Creates the folder when missing, writes the whole collection and completes the file.
thistoryfixture writeHistoryFixture(const QString& folder) {
    QDir().mkpath(folder);
    DataBuilder b(folder + QStringLiteral("/PREDPISY.FDB"));
    const thistoryfixture f = fillHistoryFixture(b);
    b.finish();
    return f;
}

}  // namespace kodex::historytest
