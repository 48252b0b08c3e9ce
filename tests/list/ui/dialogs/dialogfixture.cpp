// The collection and data module of the list dialogs' tests.
#include "dialogfixture.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include "core/config.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "core/startup.h"
#include "datagen/builder.h"
#include "db/firebird.h"
#include "list/findact.h"
#include "list/registers.h"
#include "support/guiapp.h"

KODEX_GUI_TEST_APPLICATION();

namespace kodex::dialogtest {

using namespace datagen;

namespace {

// Filled by writeCollection during each SetUp with the ids the builder returned, and read through
// acts(); every test writes a fresh collection, so the ids always match the database the current
// test opened.
tacts gActs;

// Builds one provision, § 1 at hierarchy level 4 of kind 'T', whose text is body in UTF-8;
// actWithText passes the act's title, so each act's text differs from the others.
std::vector<Provision> text(const QString& body) {
    Provision p;
    p.path = QStringLiteral("§ 1");
    p.hierarchy = 4;
    p.kind = u'T';
    p.name = QStringLiteral("§ 1");
    p.text = body.toUtf8();
    return {p};
}

// Adds an act, one 'A' event on its effective day and one text version hanging on that event, then
// returns the act's id. The second title is the title followed by " (úplný název)", which the area
// editor test expects in its name box.
int actWithText(DataBuilder& b, int number, int year, int periodical, const QString& title,
                int effective) {
    const int id = b.addAct({0, number, year, periodical, 1, effective, 1, 2, title,
                             title + QStringLiteral(" (úplný název)"), false});
    const int event = b.addEvent({0, id, 0, u'A', effective, 1, 1});
    b.addVersion(event, text(title));
    return id;
}

// The builder writes PREDPISY.FDB inside folder, where create() later finds it through the -d=
// argument; every add must come before finish().
void writeCollection(const QString& folder) {
    // mkpath also creates missing parents and succeeds when the folder already exists, so the
    // builder always has a directory to create its file in.
    QDir().mkpath(folder);
    DataBuilder b(folder + QStringLiteral("/PREDPISY.FDB"));
    b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
    b.addPeriodical({2, QStringLiteral("Sbírka mezinárodních smluv"), QStringLiteral("Sb.ms"), 0});
    b.addPeriodical({3, QStringLiteral("Úřední věstník"), QStringLiteral("Ú.v."), 0});
    b.addPeriodical({4, QStringLiteral("Věstník"), QStringLiteral("Věst."), 0});
    tacts& a = gActs;
    a.civil =
        actWithText(b, 89, 2012, 1, QStringLiteral("Občanský zákoník"), dayNumber(2014, 1, 1));
    a.tax = actWithText(b, 586, 1992, 1, QStringLiteral("Zákon o daních z příjmů"),
                        dayNumber(1993, 1, 1));
    a.labour = actWithText(b, 262, 2006, 1, QStringLiteral("Zákoník práce"), dayNumber(2007, 1, 1));
    // The amending act gets no version of its own, only its 'A' event; the 'N' events below refer
    // back to it and carry the new texts of the tax and labour acts.
    a.amending =
        b.addAct({0, 55, 2010, 1, 20, dayNumber(2010, 3, 1), 1, 9,
                  QStringLiteral("Zákon, kterým se mění některé zákony"), QString(), true});
    b.addEvent({0, a.amending, 0, u'A', dayNumber(2011, 1, 1), 1, 1});
    for (const int amended : {a.tax, a.labour}) {
        const int event = b.addEvent({0, amended, a.amending, u'N', dayNumber(2011, 1, 1), 1, 1});
        b.addVersion(event, text(QStringLiteral("Znění po novele 55/2010")));
    }
    a.fire = actWithText(b, 123, 2004, 1, QStringLiteral("Zákon o požární ochraně"),
                         dayNumber(2004, 7, 1));
    a.officials =
        actWithText(b, 200, 2004, 1, QStringLiteral("Zákon o úřednících"), dayNumber(2005, 1, 1));
    a.oldCivil =
        actWithText(b, 40, 1964, 1, QStringLiteral("Občanský zákoník 1964"), dayNumber(1964, 4, 1));
    // A 'Z' event on the 1964 code that refers to the 2012 code, on the day the new code takes
    // effect.
    b.addEvent({0, a.oldCivil, a.civil, u'Z', dayNumber(2014, 1, 1), 1, 1});
    a.gazette =
        actWithText(b, 12, 2019, 4, QStringLiteral("Věstníkový předpis"), dayNumber(2019, 6, 1));
    // The treaty takes its effective value from the text date 73055 registered below, not from
    // dayNumber.
    a.treaty = actWithText(b, 5, 2021, 2, QStringLiteral("Smlouva o zvláštní účinnosti"), 73055);
    b.addSpecialDate(73052, QStringLiteral("dnem vyhlášení"));
    b.addSpecialDate(73055, QStringLiteral("dnem vstupu smlouvy v platnost"));
    b.addRelease({1, dayNumber(2020, 12, 31), QStringLiteral("220"), QStringLiteral("2020"),
                  QStringLiteral("Kompletní"), 1});
    // The member order of area 1 (tax, civil, labour) is the sequence the IPORADI tests expect.
    b.addArea(1, QStringLiteral("Redakční sada"), {a.tax, a.civil, a.labour});
    b.addArea(2, QStringLiteral("Daňové právo"), {a.tax});
    // Every inflected form maps to the base form ZÁKON.
    for (const char* form : {"ZÁKON", "ZÁKONA", "ZÁKONU", "ZÁKONEM", "ZÁKONY"})
        b.addWordForm(QString::fromUtf8(form), QStringLiteral("ZÁKON"));
    b.finish();
}

}  // namespace

// Valid only after SetUp has run writeCollection for the current test.
const tacts& acts() { return gActs; }

// Resets the process-wide options, counters and find state first so nothing carries over between
// tests. It then pins today to 31.12.2020, which fixes the dates in captions and in the default
// filter, and writes the collection before anything opens it.
void DialogTest::SetUp() {
    options() = toptions{};
    usageCounters() = tusagecounters{};
    list::findState().end();
    setTodayOverride(dayNumber(QDate(2020, 12, 31)));
    folder = env.path(QStringLiteral("data"));
    writeCollection(folder);
    // The scope is made before the data module and released after it in TearDown, so it outlives
    // data.
    scope = std::make_unique<tinteractionscope>(interaction);
    create();
}

// Releases the module before the scope, the reverse of the order SetUp made them in, and sets the
// today override back to 0.
void DialogTest::TearDown() {
    data.reset();
    scope.reset();
    setTodayOverride(0);
}

// The startup settings come from the same "-d=" argument a user would give, so the module opens
// the folder just written. ASSERT_TRUE stops the test and reports the module's failure text when
// create() fails. The view starts on row 0, or on -1 for an empty list.
void DialogTest::create() {
    data = std::make_unique<list::Tdata>(tstartup::compute({QStringLiteral("-d=") + folder}),
                                         interaction);
    ASSERT_TRUE(data->create()) << data->failure().toStdString();
    view.setCurrentRow(data->list->rowCount() > 0 ? 0 : -1);
}

// The old module is destroyed before the new one starts, so the user's state it saves is what the
// new one reads.
void DialogTest::restart() {
    data.reset();
    create();
}

void DialogTest::typeInto(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // The key code matters only to shortcuts; line edits insert the event's text.
        const Qt::Key key = c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_A;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

QStringList DialogTest::titles() const {
    QStringList out;
    for (int i = 0; i < data->list->rowCount(); ++i) out << data->list->row(i).nazev;
    return out;
}

std::vector<qint32> DialogTest::listActs() const {
    std::vector<qint32> out;
    for (int i = 0; i < data->list->rowCount(); ++i) out.push_back(data->list->row(i).id);
    return out;
}

// Starts the profile transaction when it is not active, then flattens each row. For example, NAZEV
// "Daně" with POCET 0 becomes "Daně|0".
QStringList DialogTest::profileRows(const QString& sql) {
    if (!data->taprofile.isActive()) data->taprofile.start();
    db::Statement st(data->taprofile);
    st.execute(sql);
    QStringList rows;
    while (st.next()) {
        QStringList columns;
        for (int c = 0; c < st.columnCount(); ++c) columns << st.getString(c);
        rows << columns.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace kodex::dialogtest
