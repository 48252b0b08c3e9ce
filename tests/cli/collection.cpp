// The small test collection (see collection.h for its shape).
#include "collection.h"

#include <QDir>

#include "datagen/builder.h"

namespace kodex::fixture {

using namespace datagen;

namespace {

std::vector<Provision> text(const QString& body) {
    Provision p;
    p.path = QStringLiteral("§ 1");
    p.hierarchy = 4;
    p.kind = u'T';
    p.name = QStringLiteral("§ 1");
    // Every stored provision text ends with CR LF, as the publisher writes it.
    p.text = (body + QStringLiteral("\r\n")).toUtf8();
    return {p};
}

// Adds the act, an 'A' event on the given day and one version whose text is the act's short title.
// Returns the act's id.
int actWithText(DataBuilder& b, Act act, int effective) {
    const int id = b.addAct(act);
    const int event = b.addEvent({0, id, 0, u'A', effective, 1, 1});
    b.addVersion(event, text(act.shortTitle));
    return id;
}

}  // namespace

// The working day is the date of the release added below.
int workingDay() { return dayNumber(2020, 12, 31); }

void writeCollection(const QString& folder, bool withArea) {
    QDir().mkpath(folder);
    DataBuilder b(folder + QStringLiteral("/PREDPISY.FDB"));
    b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
    b.addPeriodical({2, QStringLiteral("Sbírka mezinárodních smluv"), QStringLiteral("SbMS"), 0});
    b.addPeriodical({3, QStringLiteral("Úřední věstník"), QStringLiteral("Ú.v."), 0});
    b.addPeriodical({4, QStringLiteral("Věstník"), QStringLiteral("V."), 0});

    const int civil = actWithText(
        b,
        {0, 89, 2012, 1, 33, dayNumber(2012, 3, 22), 1, 300, QStringLiteral("Občanský zákoník"),
         QStringLiteral("Zákon občanský zákoník"), false},
        dayNumber(2014, 1, 1));
    const int tax = actWithText(b,
                                {0, 586, 1992, 1, 117, dayNumber(1992, 12, 20), 3, 80,
                                 QStringLiteral("Zákon o daních z příjmů"),
                                 QStringLiteral("Zákon o daních z příjmů"), false},
                                dayNumber(1993, 1, 1));
    const int amending = actWithText(
        b,
        {0, 100, 2005, 1, 30, dayNumber(2005, 3, 1), 1, 10,
         QStringLiteral("Zákon, kterým se mění zákon o daních z příjmů"), QString(), true},
        dayNumber(2005, 3, 15));
    // An 'N' event links the amending act to the tax act on 2005-03-15 and carries a version of
    // its own.
    const int amendment = b.addEvent({0, tax, amending, u'N', dayNumber(2005, 3, 15), 1, 1});
    b.addVersion(amendment, text(QStringLiteral("Zákon o daních z příjmů ve znění novely")));
    const int old = actWithText(b,
                                {0, 40, 1964, 1, 19, dayNumber(1964, 2, 26), 1, 100,
                                 QStringLiteral("Občanský zákoník (1964)"), QString(), false},
                                dayNumber(1964, 4, 1));
    // A 'Z' event on 2014-01-01 links the 1964 code to the new civil code. On 2013-12-31 the
    // listing therefore shows the old code and not the new one.
    b.addEvent({0, old, civil, u'Z', dayNumber(2014, 1, 1), 1, 1});
    // This act gets an event but no version, and it appears in none of the listings the command
    // tests expect.
    const int noText = b.addAct({0, 7, 2020, 1, 3, dayNumber(2020, 1, 10), 1, 1,
                                 QStringLiteral("Zákon bez textu"), QString(), false});
    b.addEvent({0, noText, 0, u'A', dayNumber(2020, 2, 1), 1, 1});
    actWithText(b,
                {0, 12, 2019, 4, 2, dayNumber(2019, 5, 1), 1, 2,
                 QStringLiteral("Věstníkový předpis"), QString(), false},
                dayNumber(2019, 6, 1));
    actWithText(b,
                {0, 1, 2030, 1, 1, dayNumber(2029, 12, 1), 1, 2, QStringLiteral("Budoucí zákon"),
                 QString(), false},
                dayNumber(2030, 1, 1));
    // The effective day 73055 is the same value registered with a text by addSpecialDate on the
    // next line.
    actWithText(b,
                {0, 5, 2021, 2, 4, dayNumber(2021, 2, 1), 1, 20,
                 QStringLiteral("Smlouva o zvláštní účinnosti"), QString(), false},
                73055);
    b.addSpecialDate(73055, QStringLiteral("dnem vstupu smlouvy v platnost"));
    b.addRelease({1, dayNumber(2020, 12, 31), QStringLiteral("220"), QStringLiteral("2020"),
                  QStringLiteral("Kompletní"), 1});
    // Only callers that ask for it get an area holding the tax act and the civil code.
    if (withArea) b.addArea(1, QStringLiteral("Redakční sada"), {tax, civil});
    b.finish();
}

}  // namespace kodex::fixture
