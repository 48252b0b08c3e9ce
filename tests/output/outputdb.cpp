// The export test collection (see outputdb.h).
#include "outputdb.h"

#include "datagen/builder.h"
#include "datagen/formatstream.h"

namespace kodex::output::testing {

using datagen::dayNumber;
using datagen::Provision;
using datagen::storedText;

namespace {

// Builds one provision row. The text is stored through storedText, and the last field is an empty
// QByteArray.
Provision unit(const QString& path, int depth, QChar kind, const QString& name,
               const QString& text) {
    return {path, depth, kind, name, storedText(text), QByteArray()};
}

// Both versions of 1234/2004 share these six provisions. Only § 2 differs, gaining ", nově" when
// amended, which lets the export tests tell the versions apart.
std::vector<Provision> actText(bool amended) {
    return {
        unit(QStringLiteral("nadpis"), 1, u'Z', QStringLiteral("Nadpis"),
             QStringLiteral("ZÁKON\no exportu")),
        unit(QStringLiteral("par1"), 6, u'T', QStringLiteral("§ 1"),
             QStringLiteral("§ 1\nSlovo \u201Eexport\u201C a \u2018tisk\u2019 pro Győr.")),
        unit(QStringLiteral("red1"), 7, u'R', QString(), QStringLiteral("Komentář redakce k § 1.")),
        unit(QStringLiteral("pozn1"), 0, u'P', QStringLiteral("1)"),
             QStringLiteral("1) Poznámka pod čarou.")),
        unit(QStringLiteral("par2"), 6, u'T', QStringLiteral("§ 2"),
             amended ? QStringLiteral("§ 2\nÚčinnost nastává dnem vyhlášení, nově.")
                     : QStringLiteral("§ 2\nÚčinnost nastává dnem vyhlášení.")),
        unit(QStringLiteral("pozn2"), 9, u'O', QString(), QStringLiteral("Poznámka."))};
}

}  // namespace

toutputcollection::toutputcollection() {
    // The lambda captures by reference, so the ids the builder returns land in this object's
    // fields.
    databases = std::make_unique<list::testing::tlistdatabases>([&](datagen::DataBuilder& b) {
        b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
        b.addPeriodical(
            {2, QStringLiteral("Sbírka mezinárodních smluv"), QStringLiteral("SbMS"), 0});
        b.addPeriodical({3, QStringLiteral("Finanční zpravodaj"), QStringLiteral("FZ"), 0});
        b.addPeriodical({4, QStringLiteral("Věstník"), QStringLiteral("Věst."), 0});
        act =
            b.addAct({0, 1234, 2004, 1, 1, dayNumber(2004, 12, 1), 1, 2,
                      QStringLiteral("Zákon o exportu"), QStringLiteral("Zákon o exportu"), false});
        amending =
            b.addAct({0, 7, 2005, 1, 2, dayNumber(2005, 6, 1), 1, 2,
                      QStringLiteral("Zákon, kterým se mění zákon o exportu"), QString(), true});
        treaty = b.addAct({0, 3, 2006, 2, 1, dayNumber(2006, 1, 1), 1, 2,
                           QStringLiteral("Smlouva o exportu"), QString(), false});
        fz = b.addAct({0, 15, 2007, 3, 1, dayNumber(2007, 1, 1), 1, 2,
                       QStringLiteral("Opatření o exportu"), QString(), false});
        other = b.addAct({0, 9, 2008, 4, 1, dayNumber(2008, 1, 1), 1, 2,
                          QStringLiteral("Sdělení o exportu"), QString(), false});
        // The first event of 1234/2004 publishes the original text (kind A). Its IDN is kept as
        // first.
        first = b.addEvent({0, act, 0, u'A', dayNumber(2005, 1, 1), 1, 1});
        b.addVersion(first, actText(false));
        const int amendingEvent = b.addEvent({0, amending, 0, u'A', dayNumber(2005, 7, 1), 1, 1});
        b.addVersion(amendingEvent, {unit(QStringLiteral("cl1"), 5, u'T', QStringLiteral("Čl. I"),
                                          QStringLiteral("Čl. I\nZákon se mění."))});
        // The N event links 1234/2004 to the amending act on the amending act's own date, with 2
        // in the place where the other events have 1. The amended text is kept under this IDN as
        // amended.
        amended = b.addEvent({0, act, amending, u'N', dayNumber(2005, 7, 1), 2, 1});
        b.addVersion(amended, actText(true));
        // Each of the other three acts gets one event on 1 January of its year and a single § 1.
        const std::pair<int, int> singles[] = {{treaty, 2006}, {fz, 2007}, {other, 2008}};
        for (const auto& [id, year] : singles) {
            const int event = b.addEvent({0, id, 0, u'A', dayNumber(year, 1, 1), 1, 1});
            b.addVersion(event, {unit(QStringLiteral("par1"), 6, u'T', QStringLiteral("§ 1"),
                                      QStringLiteral("§ 1\nText."))});
        }
        // The only release is dated 31.12.2020, the same day the context uses as today.
        b.addRelease({1, dayNumber(2020, 12, 31), QStringLiteral("100"), QStringLiteral("2020"),
                      QStringLiteral("Zkušební"), 1});
    });
    // The registers are built only after the builder has run, over both databases, so they cover
    // every act and version added above.
    registers.build(*databases->tadata, *databases->tatemp);
}

// Today and the working date are both fixed at 31.12.2020, so loads do not depend on the clock.
// The registers pointer points into this object, which must outlive the returned context.
viewer::tviewercontext toutputcollection::context() const {
    viewer::tviewercontext c;
    c.data = databases->tadata.get();
    c.registers = &registers;
    c.today = dayNumber(2020, 12, 31);
    c.workingDate = c.today;
    return c;
}

}  // namespace kodex::output::testing
