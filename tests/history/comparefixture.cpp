// The comparison test collection (see comparefixture.h for its shape).
#include "comparefixture.h"

#include <QDir>

#include "datagen/builder.h"
#include "datagen/formatstream.h"

namespace kodex::history::testing {

using namespace datagen;

namespace {

// Builds a provision from plain text put through storedText(); the last field is left empty.
Provision unit(const QString& path, int depth, QChar kind, const QString& name,
               const QString& text) {
    return Provision{path, depth, kind, name, storedText(text), {}};
}

// Returns the text of the second version when amended is true, and of the first otherwise. It has
// 9 units when amended and 8 when not. Odst. 1 differs only by one inserted word.
std::vector<Provision> versionText(bool amended) {
    std::vector<Provision> units = {
        unit(QStringLiteral("nadpis"), 1, u'Z', QStringLiteral("Nadpis"),
             QStringLiteral("ZÁKON\no porovnání")),
        unit(QStringLiteral("cast1"), 2, u'T', QStringLiteral("ČÁST PRVNÍ"),
             QStringLiteral("ČÁST PRVNÍ\nZÁKLADY")),
        unit(QStringLiteral("par1"), 6, u'T', QStringLiteral("§ 1"),
             QStringLiteral("§ 1\nPředmět úpravy")),
        unit(QStringLiteral("par1/1"), 7, u'T', QStringLiteral("odst. 1"),
             amended ? QStringLiteral("(1) Tento zákon upravuje porovnání textů dvou různých znění "
                                      "předpisu a jejich zobrazení.")
                     : QStringLiteral("(1) Tento zákon upravuje porovnání textů dvou znění "
                                      "předpisu a jejich zobrazení.")),
        unit(QStringLiteral("par1/2"), 7, u'T', QStringLiteral("odst. 2"),
             QStringLiteral("(2) ") + longWord() + QStringLiteral(" konec.")),
    };
    // Odst. 3 exists only in the second version, at index 5 (kInserted). § 2, its paragraph and
    // the remark therefore sit one index later there than in the first version.
    if (amended)
        units.push_back(unit(QStringLiteral("par1/3"), 7, u'T', QStringLiteral("odst. 3"),
                             QStringLiteral("(3) Nově vložený odstavec o dalších pravidlech.")));
    units.push_back(unit(QStringLiteral("par2"), 6, u'T', QStringLiteral("§ 2"),
                         QStringLiteral("§ 2\nÚčinnost")));
    units.push_back(unit(QStringLiteral("par2/1"), 7, u'T', QStringLiteral("odst. 1"),
                         QStringLiteral("(1) Tento zákon nabývá účinnosti dnem vyhlášení.")));
    // A remark of blanks only, whose blanks change: two texts the comparison cannot pair.
    units.push_back(unit(QStringLiteral("par2/o"), 7, u'O', QString(),
                         amended ? QStringLiteral("    ") : QStringLiteral("  ")));
    return units;
}

// Adds the event and its version, and returns the event id with the version's first and last
// level. With these, tcompareversion::level() turns a tcompareunit index into a level.
tcompareversion addVersion(DataBuilder& b, const ChangeEvent& event,
                           const std::vector<Provision>& text) {
    const int id = b.addEvent(event);
    const Version v = b.addVersion(id, text);
    return {id, v.firstLevel, v.lastLevel};
}

}  // namespace

// Joins eight pieces, each "ABCDEFGHI" followed by one digit (10 characters), giving 8 × 10 = 80
// characters with no blank.
QString longWord() {
    QString word;
    for (int i = 0; i < 8; ++i) word += QStringLiteral("ABCDEFGHI%1").arg(i);
    return word;
}

int compareToday() { return dayNumber(2020, 12, 31); }

// Writes the periodical, one release dated today, act 50/2010 and amending act 51/2012. Then it
// writes the act's two versions: kind A from 1.1.2011, and kind N by 51/2012 from 1.7.2012.
tcomparefixture writeCompareFixture(const QString& folder) {
    QDir().mkpath(folder);
    tcomparefixture f;
    DataBuilder b(folder + QStringLiteral("/PREDPISY.FDB"));
    b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
    b.addRelease({1, compareToday(), QStringLiteral("220"), QStringLiteral("2020"),
                  QStringLiteral("Kompletní"), 1});
    const QString title = QStringLiteral("Zákon o porovnání");
    f.act = b.addAct({0, 50, 2010, 1, 1, dayNumber(2010, 1, 1), 1, 2, title,
                      title + QStringLiteral(" (plný název)"), false});
    const QString amending = QStringLiteral("Zákon, kterým se mění zákon o porovnání");
    f.amending = b.addAct({0, 51, 2012, 1, 1, dayNumber(2012, 1, 1), 1, 2, amending,
                           amending + QStringLiteral(" (plný název)"), true});
    // The amending act gets an event of its own but no version, so it has no text.
    b.addEvent({0, f.amending, 0, u'A', dayNumber(2012, 7, 1)});
    f.v1 = addVersion(b, {0, f.act, 0, u'A', dayNumber(2011, 1, 1)}, versionText(false));
    f.v2 = addVersion(b, {0, f.act, f.amending, u'N', dayNumber(2012, 7, 1)}, versionText(true));
    // Completes the file before returning, so a data module can open it at once.
    b.finish();
    return f;
}

}  // namespace kodex::history::testing
