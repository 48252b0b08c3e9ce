// The structured test collection (see actsfixture.h for its shape).
#include "actsfixture.h"

#include <QDir>
#include <utility>

#include "datagen/builder.h"
#include "datagen/formatstream.h"

namespace kodex::viewer::testing {

using namespace datagen;

namespace {

// Where a phrase starts in the decoded text: paragraphs end with CR LF there.
int positionOf(const QString& text, const QString& phrase) {
    // Each '\n' turns into two characters in the stored text, so each line break before the phrase
    // moves it one place further. In section2, "§ 1" sits at 15 in the readable text but at 17
    // here, because two breaks come before it. A missing phrase gives QString's -1.
    QString decoded = text;
    decoded.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return static_cast<int>(decoded.indexOf(phrase));
}

Provision unit(const QString& path, int depth, QChar kind, const QString& name, const QString& text,
               const QByteArray& format = {}) {
    // Only the text is converted to its stored form; the format stream is used as given, and it
    // defaults to an empty one.
    return Provision{path, depth, kind, name, storedText(text), format};
}

// § 2 of 10/2000: six links and a picture.
Provision section2() {
    const QString text = QStringLiteral(
        "§ 2\nOdkazy\nViz § 1, zákon o cílech, první znění, neznámý předpis, budoucí zákon "
        "a jen zpět.");
    // A link of § 2: the phrase it covers, its link number (ICO), and an op written right after
    // the link start, where 0 means none.
    struct tlinkspan {
        const char16_t* phrase;
        quint16 number;
        quint8 flag;
    };
    const tlinkspan links[] = {{u"§ 1", 1, 0},
                               {u"zákon o cílech", 2, 0},
                               {u"první znění", 3, fmt::kHrefExact},
                               {u"neznámý předpis", 4, 0},
                               {u"budoucí zákon", 5, fmt::kHrefSuspect},
                               {u"jen zpět", 6, 0}};
    FormatStream format;
    // The picture entry at position 0 comes before every link. The links are listed in text order,
    // so the stream's positions never fall.
    format.at(0).image(7, 1);
    for (const tlinkspan& link : links) {
        const QString phrase = QString::fromUtf16(link.phrase);
        const int start = positionOf(text, phrase);
        format.at(start).href(link.number);
        if (link.flag != 0) format.op(link.flag);
        // The phrases contain no line break, so the end of the link is the start plus the phrase's
        // length.
        format.at(start + static_cast<int>(phrase.size())).hrefEnd();
    }
    return unit(QStringLiteral("par2"), 6, u'T', QStringLiteral("§ 2"), text, format.bytes());
}

// The wording of odst. 1; the amended one is marked as amended text as a whole.
Provision paragraph1(bool amended) {
    const QString text = amended ? QStringLiteral(
                                       "(1) Zkouškou se rozumí ověření znalostí a "
                                       "dovedností.")
                                 : QStringLiteral("(1) Zkouškou se rozumí ověření znalostí.");
    FormatStream format;
    if (amended) {
        // The amended wording has no line break, so text.size() is the position right after its
        // last character, and the mark spans the whole wording.
        format.at(0).op(fmt::kNovel);
        format.at(static_cast<int>(text.size())).op(fmt::kNovelOff);
    }
    return unit(QStringLiteral("par1/1"), 7, u'T', QStringLiteral("odst. 1"), text, format.bytes());
}

std::vector<Provision> examsText(bool amended, const QByteArray& note) {
    Provision notes = unit(QStringLiteral("pozn1"), 0, u'P', QStringLiteral("1)"), QString());
    // The note replaces the text that unit made from an empty string. It is already in stored
    // form, so it is not passed through storedText a second time.
    notes.text = note;
    // The order of the list is the order of tfixtureunit: kHeading is 0 and kNote is 7. Tests
    // index versions' texts and levels with those values, so inserting or reordering an entry
    // shifts them all.
    return {
        unit(QStringLiteral("nadpis"), 1, u'Z', QStringLiteral("Nadpis"),
             QStringLiteral("ZÁKON\nze dne 1. prosince 2000\no zkouškách")),
        unit(QStringLiteral("cast1"), 2, u'T', QStringLiteral("ČÁST PRVNÍ"),
             QStringLiteral("ČÁST PRVNÍ\nOBECNÁ USTANOVENÍ")),
        unit(QStringLiteral("par1"), 6, u'T', QStringLiteral("§ 1"),
             QStringLiteral("Předmět úpravy a působnost zákona o zkouškách všeho druhu\n§ 1")),
        paragraph1(amended),
        unit(QStringLiteral("par1/1/a"), 8, u'T', QStringLiteral("písm. a)"),
             QStringLiteral("a) ústní zkouška,")),
        unit(QStringLiteral("par1/1/o"), 9, u'O', QString(),
             QStringLiteral("Poznámka redakce k písmenu a).")),
        section2(),
        notes,
    };
}

// The second wording of § 1 links back (ICO 1) to the words "zákon o zkouškách".
std::vector<Provision> goalsText(const QString& wording, bool withLink) {
    const QString text = QStringLiteral("§ 1\nCíle\n") + wording;
    FormatStream format;
    if (withLink) {
        const QString phrase = QStringLiteral("zákon o zkouškách");
        const int start = positionOf(text, phrase);
        format.at(start).href(1);
        format.at(start + static_cast<int>(phrase.size())).hrefEnd();
    }
    // § 1 comes second, so it is level(1) and texts[1] of each version, which writeActsFixture
    // relies on.
    return {unit(QStringLiteral("nadpis"), 1, u'Z', QStringLiteral("Zákon o cílech"),
                 QStringLiteral("ZÁKON\no cílech")),
            unit(QStringLiteral("par1"), 6, u'T', QStringLiteral("§ 1"), text, format.bytes())};
}

tfixtureversion placed(int event, const Version& v) {
    return {event, v.firstLevel, v.lastLevel, v.texts};
}

tfixtureversion addVersion(DataBuilder& b, const ChangeEvent& event,
                           const std::vector<Provision>& text) {
    // The event comes first because the version is filed under the event's id.
    const int id = b.addEvent(event);
    return placed(id, b.addVersion(id, text));
}

int addAct(DataBuilder& b, int number, int year, int periodical, const QString& title,
           bool amending = false) {
    // Every act takes effect on 1 January of its own year. The full title is the short title with
    // a fixed suffix.
    return b.addAct({0, number, year, periodical, 1, dayNumber(year, 1, 1), 1, 2, title,
                     title + QStringLiteral(" (plný název)"), amending});
}

}  // namespace

int fixtureToday() { return dayNumber(2020, 12, 31); }

tfixture writeActsFixture(const QString& folder) {
    // mkpath also creates missing parents, and it succeeds when the folder already exists.
    QDir().mkpath(folder);
    tfixture f;
    DataBuilder b(folder + QStringLiteral("/PREDPISY.FDB"));
    // Periodicals 1 and 2 are the last argument of addAct. 12/1998 is written in both, so those
    // two acts differ only in their periodical.
    b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
    b.addPeriodical({2, QStringLiteral("Sbírka mezinárodních smluv"), QStringLiteral("SbMS"), 0});
    b.addRelease({1, fixtureToday(), QStringLiteral("220"), QStringLiteral("2020"),
                  QStringLiteral("Kompletní"), 1});

    // The acts come before every event and link, because those rows refer to the act ids returned
    // here.
    f.exams = addAct(b, 10, 2000, 1, QStringLiteral("Zákon o zkouškách"));
    f.goals = addAct(b, 20, 2001, 1, QStringLiteral("Zákon o cílech"));
    f.amending =
        addAct(b, 5, 2005, 1, QStringLiteral("Zákon, kterým se mění zákon o zkouškách"), true);
    f.old = addAct(b, 30, 1990, 1, QStringLiteral("Starý zákon o zkouškách"));
    f.future = addAct(b, 1, 2030, 1, QStringLiteral("Budoucí zákon"));
    f.twelveSb = addAct(b, 12, 1998, 1, QStringLiteral("Zákon dvanáctý"));
    f.twelveSbms = addAct(b, 12, 1998, 2, QStringLiteral("Smlouva dvanáctá"));
    f.noText = addAct(b, 8, 2007, 1, QStringLiteral("Zákon bez textu, kterým se mění"), true);
    f.parts = addAct(b, 40, 2003, 1, QStringLiteral("Zákon o dílech"));

    // chopped(2) drops the closing CR LF that storedText ends with, so the note is stored without
    // it. Both wordings differ, so exams3 carries a changed note.
    const QByteArray note1 = storedText(QStringLiteral("1) Poznámka pod čarou.")).chopped(2);
    const QByteArray note3 = storedText(QStringLiteral("1) Poznámka pod čarou, nová.")).chopped(2);
    // An amending act without text still has its first event, as every act of the publisher.
    b.addEvent({0, f.noText, 0, u'A', dayNumber(2007, 12, 1)});
    f.exams1 = addVersion(b, {0, f.exams, 0, u'A', dayNumber(2001, 1, 1)}, examsText(false, note1));
    f.exams2 = addVersion(b, {0, f.exams, f.amending, u'N', dayNumber(2005, 7, 1)},
                          examsText(true, note1));
    f.exams3 =
        addVersion(b, {0, f.exams, f.noText, u'N', dayNumber(2008, 1, 1)}, examsText(true, note3));
    f.goals1 = addVersion(b, {0, f.goals, 0, u'A', dayNumber(2002, 1, 1)},
                          goalsText(QStringLiteral("Text cílů v prvním znění."), false));
    f.goals2 = addVersion(
        b, {0, f.goals, f.amending, u'N', dayNumber(2010, 1, 1)},
        goalsText(QStringLiteral("Text cílů ve druhém znění; viz zákon o zkouškách."), true));
    f.amending1 = addVersion(b, {0, f.amending, 0, u'A', dayNumber(2005, 7, 1)},
                             {unit(QStringLiteral("nadpis"), 1, u'Z', QString(),
                                   QStringLiteral("ZÁKON\nkterým se mění zákon o zkouškách")),
                              unit(QStringLiteral("cl1"), 5, u'T', QStringLiteral("Čl. I"),
                                   QStringLiteral("Čl. I\nZákon č. 30/1990 Sb. se zrušuje."))});
    f.old1 = addVersion(b, {0, f.old, 0, u'A', dayNumber(1991, 1, 1)},
                        {unit(QStringLiteral("nadpis"), 1, u'Z', QStringLiteral("Starý zákon"),
                              QStringLiteral("ZÁKON\no zkouškách (starý)"))});
    // A 'Z' event of 30/1990 on the amending act's date, with no version of its own: the act gets
    // no new wording.
    b.addEvent({0, f.old, f.amending, u'Z', dayNumber(2005, 7, 1)});
    f.future1 = addVersion(b, {0, f.future, 0, u'A', dayNumber(2030, 1, 1)},
                           {unit(QStringLiteral("nadpis"), 1, u'Z', QStringLiteral("Budoucí"),
                                 QStringLiteral("ZÁKON\nbudoucí"))});
    FormatStream picture;
    // The id comes from f.picture, while section2 writes 7 itself. The two must stay equal for
    // picture 7 to be shared by three provisions.
    picture.at(0).image(static_cast<quint32>(f.picture), 0);
    // Each pair holds a pointer to the field, so the loop can store each act's version.
    for (const auto& [act, version] :
         {std::pair{f.twelveSb, &f.twelveSb1}, std::pair{f.twelveSbms, &f.twelveSbms1}}) {
        *version = addVersion(b, {0, act, 0, u'A', dayNumber(1998, 6, 1)},
                              {unit(QStringLiteral("nadpis"), 1, u'Z', QStringLiteral("Dvanáctý"),
                                    QStringLiteral("PŘEDPIS\nčíslo dvanáct"), picture.bytes())});
    }
    // The picture row is written once, however many provisions show it. Its bytes are not a JPEG.
    b.addPicture(f.picture, 1, QByteArray("not a JPEG"));
    f.parts1 = addVersion(b, {0, f.parts, 0, u'A', dayNumber(2004, 1, 1)},
                          {unit(QStringLiteral("nadpis"), 1, u'Z', QStringLiteral("Zákon o dílech"),
                                QStringLiteral("ZÁKON\no dílech")),
                           unit(QStringLiteral("cast1"), 2, u'T', QStringLiteral("ČÁST PRVNÍ"),
                                QStringLiteral("ČÁST PRVNÍ\nZÁKLADY")),
                           unit(QStringLiteral("dil1"), 5, u'T', QStringLiteral("Díl 1"),
                                QStringLiteral("Díl 1\nÚvod")),
                           unit(QStringLiteral("par1"), 6, u'T', QStringLiteral("§ 1"),
                                QStringLiteral("§ 1\nPředmět")),
                           unit(QStringLiteral("par1/1"), 7, u'T', QStringLiteral("odst. 1"),
                                QStringLiteral("(1) Tento zákon upravuje díly."))});

    // § 2 keeps its wording in every version, so one provision text carries the links.
    const int from = f.exams1.texts[kSection2];
    for (const tfixtureversion* v : {&f.exams1, &f.exams2, &f.exams3})
        b.addLink({from, 1, v->level(kSection1), 0, 0});
    b.addLink({from, 2, f.goals1.level(1), 0, 1});
    b.addLink({from, 2, f.goals2.level(1), 0, 1});
    b.addLink({from, 3, f.goals1.level(1), 1, 1});
    // Link 4 gets no row at all. level(0) of 1/2030 is its heading, the act's only provision.
    b.addLink({from, 5, f.future1.level(0), 0, 1});
    b.addLink({from, 6, f.goals1.level(1), 2, 1});
    // texts[1] of the amending act is Čl. I.
    b.addLink({f.amending1.texts[1], 1, f.goals2.level(1), 2, 4});
    // Number 1 matches the href(1) that goalsText writes into the second wording of § 1. It aims
    // at § 2 of the latest version of 10/2000.
    b.addLink({f.goals2.texts[1], 1, f.exams3.level(kSection2), 0, 1});
    // finish is called only after every row has been added.
    b.finish();
    return f;
}

}  // namespace kodex::viewer::testing
