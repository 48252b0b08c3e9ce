// The data builder: the schema it creates and the level and wording invariants it keeps,
// checked with the reader's own queries on a small database built in a temporary folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtEndian>
#include <stdexcept>

#include "datagen/builder.h"
#include "datagen/formatstream.h"
#include "datagen/schema.h"
#include "dbcheck.h"

using namespace kodex;
using namespace kodex::datagen;

namespace {

// Builds a test provision whose path is also passed as its fourth field, with the text converted
// by storedText and an empty format. Kind defaults to 'T' and hierarchy to 6; the headings pass
// 'Z' and 1.
Provision provision(const QString& path, const QString& text, QChar kind = u'T',
                    int hierarchy = 6) {
    return {path, hierarchy, kind, path, storedText(text), QByteArray()};
}

// The collection built for every test:
//
//   act 1 "Zákon o zkoušce"
//     A  1.1.2000            nadpis, par1 "první", par2 "beze změny"         -> levels 1..3
//     N  1.1.2005 by act 2   nadpis, par1 "druhé", par2 "beze změny", par3  -> levels 4..7
//     O  1.2.2005            no text
//     N  1.1.2010 by act 2   nadpis, par1 "první" again, par3 (part 2)       -> levels 8..10
//     Z  symbolic, by act 3
//   act 2 amending act, A without text
//   act 3 A with one provision, which links to par1 of act 1's first version
class BuilderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("PREDPISY.FDB"));
        // Each test gets a new fixture and so a new temporary folder, because a DataBuilder
        // refuses a file that already exists (see RefusesAnExistingFile).
        DataBuilder b(path);
        b.addPeriodical(
            {1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), dayNumber(1945, 1, 1)});
        // A 0 in the first field lets the builder assign the act's identifier. Passing one that is
        // already assigned is refused (see RefusesWhatWouldBreakTheInvariants).
        act = b.addAct({0, 12, 2000, 1, 4, dayNumber(1999, 12, 1), 10, 12,
                        QStringLiteral("Zákon o zkoušce"), QStringLiteral("Zákon o zkoušce čeho"),
                        false});
        amending = b.addAct({0, 3, 2004, 1, 1, dayNumber(2004, 6, 1), 1, 2,
                             QStringLiteral("Novela zákona o zkoušce"), QString(), true});
        repealing = b.addAct({0, 7, 2011, 1, 2, dayNumber(2011, 3, 1), 3, 4,
                              QStringLiteral("Zákon o zrušení"), QString(), false});

        // Levels are handed out in the order addVersion is called: v1 gets 1..3, v2 4..7, v3 8..10
        // and the repealing act's single provision 11.
        first = b.addEvent({0, act, 0, u'A', dayNumber(2000, 1, 1), 1, 1});
        v1 = b.addVersion(first,
                          {provision(QStringLiteral("nadpis"), QStringLiteral("ZÁKON"), u'Z', 1),
                           provision(QStringLiteral("par1"), QStringLiteral("první")),
                           provision(QStringLiteral("par2"), QStringLiteral("beze změny"))});
        second = b.addEvent({0, act, amending, u'N', dayNumber(2005, 1, 1), 1, 1});
        v2 = b.addVersion(second,
                          {provision(QStringLiteral("nadpis"), QStringLiteral("ZÁKON"), u'Z', 1),
                           provision(QStringLiteral("par1"), QStringLiteral("druhé")),
                           provision(QStringLiteral("par2"), QStringLiteral("beze změny")),
                           provision(QStringLiteral("par3"), QStringLiteral("nový"))});
        // A correction ('O') carries no version; addVersion refuses it. Its HZACATEK and HKONEC
        // therefore stay 0.
        correction = b.addEvent({0, act, act, u'O', dayNumber(2005, 2, 1), 1, 1});
        // The 2 in the sixth field is the part of the amending act that the class comment calls
        // "part 2".
        third = b.addEvent({0, act, amending, u'N', dayNumber(2010, 1, 1), 2, 1});
        v3 = b.addVersion(third,
                          {provision(QStringLiteral("nadpis"), QStringLiteral("ZÁKON"), u'Z', 1),
                           provision(QStringLiteral("par1"), QStringLiteral("první")),
                           provision(QStringLiteral("par3"), QStringLiteral("nový"))});
        // The repeal has a symbolic date and no text, so like the correction it gets no level
        // range.
        repeal = b.addEvent({0, act, repealing, u'Z', kOpenEndDate, 1, 1});
        // The amending act's original event gets no version, so its HZACATEK stays 0, as checked
        // in GivesEachVersionItsOwnLevelRangeInDocumentOrder.
        amendingFirst = b.addEvent({0, amending, 0, u'A', dayNumber(2005, 1, 1), 1, 1});
        // Only five fields are given here; the remaining fields of the aggregate keep their
        // defaults.
        const int repealingFirst = b.addEvent({0, repealing, 0, u'A', dayNumber(2011, 4, 1)});
        const QString linking = QStringLiteral("Zrušuje se zákon č. 12/2000 Sb.");
        // The provision is written out field by field here because it needs a format: link 1 runs
        // from position 14 to position 30 of the text.
        const Version own = b.addVersion(
            repealingFirst,
            {{QStringLiteral("cl1"), 5, u'T', QStringLiteral("Čl. I"), storedText(linking),
              FormatStream().at(14).href(1).at(30).hrefEnd().bytes()}});
        // texts[i] is the USTANOVENI identifier of the version's i-th provision. The link below
        // needs it as its ODKUD.
        linkFrom = own.texts[0];
        // Link 1 points at v1.level(1), which is firstLevel 1 + 1 = 2, the par1 level. The ODKAZY
        // row is then checked as "linkFrom|1|2|1|0".
        b.addLink({linkFrom, 1, v1.level(1), 1, 0});
        b.addLinkSummary({repealingFirst, repealing, first, act});
        b.addImplementing(act, repealing);
        // The first field, 3, becomes the GENEZE identifier, and
        // LeavesGeneratorsAtTheGreatestIdentifiers expects GEN_GENEZE to end at 3. The last field,
        // 4, is read back as KATNUM.
        b.addRelease({3, dayNumber(2025, 1, 31), QStringLiteral("12"), QStringLiteral("2025"),
                      QStringLiteral("Test"), 4});
        b.addSpecialDate(kOpenEndDate, QStringLiteral("dnem vyhlášení"));
        // The set is stored as a count of 2 and a blob holding, for each act in list order, its
        // identifier followed by its 1-based place in the list.
        b.addArea(1, QStringLiteral("Redakční sada"), {repealing, act});
        b.addPicture(1, 3, QByteArray("\xFF\xD8\xFF\xD9", 4));
        b.addAttachedFile(1, QStringLiteral("příloha.pdf"), QByteArray("%PDF-1.4"));
        b.addTip({1, QStringLiteral("Tip"), QStringLiteral("Popis"), QByteArray("{\\rtf1 x}"), 0});
        // Both forms share the base "ZÁKON". The SLOVNIK self-join in
        // StoresTextFormatAndSmallTablesAsGiven relies on that.
        b.addWordForm(QStringLiteral("ZÁKON"), QStringLiteral("ZÁKON"));
        b.addWordForm(QStringLiteral("ZÁKONA"), QStringLiteral("ZÁKON"));
        b.addWordOccurrences(1, QStringLiteral("ZÁKON"), 0, QByteArray());
        // After finish, the builder refuses further additions with std::logic_error.
        b.finish();
    }

    // The reader's query for the text of one version, reduced to (level, wording, first
    // wording, path of the first wording).
    QStringList versionText(DataReader& r, int event) {
        // For an event without text, both bounds are 0. scalar also returns 0 when there is no
        // row. Levels start at 1, so the range 0..0 matches no row and the result is empty.
        const qint64 from =
            r.scalar(QStringLiteral("select HZACATEK from NOVELY where ID=%1").arg(event));
        const qint64 to =
            r.scalar(QStringLiteral("select HKONEC from NOVELY where ID=%1").arg(event));
        // H is the level, U the wording at that level and P the first wording of its chain
        // (U.PREDCHUDCE). Each row is "level|wording|first wording|path", so section 3 is the
        // first wording's path.
        return r.rows(QStringLiteral("select H.ID as IDH, U.ID, U.PREDCHUDCE, P.CESTA as "
                                     "PREDCESTA from HLADINY H, USTANOVENI U, USTANOVENI P "
                                     "where H.USTANOVENI=U.ID and H.ID>=%1 and H.ID<=%2 and "
                                     "P.ID=U.PREDCHUDCE order by H.ID")
                          .arg(from)
                          .arg(to));
    }

    QTemporaryDir dir;
    QString path;
    int act = 0, amending = 0, repealing = 0;
    int first = 0, second = 0, correction = 0, third = 0, repeal = 0, amendingFirst = 0;
    int linkFrom = 0;
    Version v1, v2, v3;
};

TEST_F(BuilderTest, CreatesEveryTableTheReaderUses) {
    DataReader r(path);
    QStringList tables = r.database().userTables();
    // Names containing '$' are the database's own system tables. Dropping them leaves only the
    // data tables.
    tables.removeIf([](const QString& name) { return name.contains(QLatin1Char('$')); });
    // A QStringList comparison depends on order, so userTables must list the tables in the same
    // order as dataTableNames.
    EXPECT_EQ(tables, dataTableNames());
    // Fixing the count here means a table added to the schema also requires this test to be
    // updated.
    EXPECT_EQ(dataTableNames().size(), 16);
}

TEST_F(BuilderTest, GivesEachVersionItsOwnLevelRangeInDocumentOrder) {
    DataReader r(path);
    // The ranges follow the provision counts: 3 give 1..3, 4 give 4..7 and 3 give 8..10.
    // Correction and repeal stay at 0|0.
    EXPECT_EQ(r.rows(QStringLiteral("select ID, DRUH_ZMENY, HZACATEK, HKONEC from NOVELY where "
                                    "KODEX=%1 order by ID")
                         .arg(act)),
              (QStringList{
                  QStringLiteral("%1|A|1|3").arg(first), QStringLiteral("%1|N|4|7").arg(second),
                  QStringLiteral("%1|O|0|0").arg(correction),
                  QStringLiteral("%1|N|8|10").arg(third), QStringLiteral("%1|Z|0|0").arg(repeal)}));
    EXPECT_EQ(
        r.scalar(QStringLiteral("select HZACATEK from NOVELY where ID=%1").arg(amendingFirst)), 0);
    EXPECT_EQ(v2.firstLevel, 4);
    EXPECT_EQ(v2.lastLevel, 7);
    // level(i) is firstLevel + i, so 4 + 2 = 6, the par2 level of v2.
    EXPECT_EQ(v2.level(2), 6);

    // The path of each level, in level order, is the order the version listed its provisions.
    const auto paths = [&](int event) {
        QStringList result;
        // The path comes from the first wording. That works because every wording in a chain keeps
        // the path of its first wording, as checked in
        // KeepsUnchangedWordingsAndChainsChangedOnesToTheFirst.
        for (const QString& row : versionText(r, event)) result << row.section(QLatin1Char('|'), 3);
        return result;
    };
    EXPECT_EQ(paths(first), QStringList({"nadpis", "par1", "par2"}));
    EXPECT_EQ(paths(second), QStringList({"nadpis", "par1", "par2", "par3"}));
    EXPECT_EQ(paths(third), QStringList({"nadpis", "par1", "par3"}));
    // 3 + 4 + 3 levels of act 1 and 1 level of the repealing act give 11.
    EXPECT_EQ(r.scalar(QStringLiteral("select count(*) from HLADINY")), 11);
}

TEST_F(BuilderTest, KeepsUnchangedWordingsAndChainsChangedOnesToTheFirst) {
    // Unchanged: the same provision text at the levels of both versions.
    EXPECT_EQ(v2.texts[0], v1.texts[0]);
    EXPECT_EQ(v3.texts[0], v1.texts[0]);
    EXPECT_EQ(v2.texts[2], v1.texts[2]);
    // par3 sits at index 3 in v2 but at index 2 in v3, and it still keeps its row. Reuse follows
    // the path, not the position.
    EXPECT_EQ(v3.texts[2], v2.texts[3]);
    // Changed, and changed back: a new wording each time.
    EXPECT_NE(v2.texts[1], v1.texts[1]);
    EXPECT_NE(v3.texts[1], v2.texts[1]);
    // v3's par1 repeats v1's text "první" and still gets a new row. A wording is not reused across
    // an intervening change.
    EXPECT_NE(v3.texts[1], v1.texts[1]);

    DataReader r(path);
    const auto wording = [&](int id) {
        return r
            .rows(QStringLiteral("select PREDCHUDCE, NOVELA, KODEX, CESTA from USTANOVENI "
                                 "where ID=%1")
                      .arg(id))
            .value(0);
    };
    const int par1 = v1.texts[1];
    // Each row is "first wording|event|act|path". par1's first wording names itself, and its later
    // wordings name it together with the event that introduced them.
    EXPECT_EQ(wording(par1), QStringLiteral("%1|%2|%3|par1").arg(par1).arg(first).arg(act));
    EXPECT_EQ(wording(v2.texts[1]), QStringLiteral("%1|%2|%3|par1").arg(par1).arg(second).arg(act));
    EXPECT_EQ(wording(v3.texts[1]), QStringLiteral("%1|%2|%3|par1").arg(par1).arg(third).arg(act));
    EXPECT_EQ(wording(v2.texts[3]),
              QStringLiteral("%1|%2|%3|par3").arg(v2.texts[3]).arg(second).arg(act));
    // Every first wording names itself, and every wording names an existing first wording.
    EXPECT_EQ(r.scalar(QStringLiteral("select count(*) from USTANOVENI U where not exists "
                                      "(select 1 from USTANOVENI P where P.ID=U.PREDCHUDCE and "
                                      "P.PREDCHUDCE=P.ID)")),
              0);
    // The 7 rows are nadpis, par1, par2, par1 of v2, par3, par1 of v3 and cl1.
    EXPECT_EQ(r.scalar(QStringLiteral("select count(*) from USTANOVENI")), 7);
}

TEST_F(BuilderTest, StoresTextFormatAndSmallTablesAsGiven) {
    DataReader r(path);
    db::Statement st(r.transaction());
    // The SQL is given once. Each lookup below then binds ID, executes, reads one row and closes
    // the statement before the next binding.
    st.execute(QStringLiteral("select TEXT, FORMAT from USTANOVENI where ID=:ID"));
    st.setInt(QStringLiteral("ID"), linkFrom);
    st.execute();
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.getBlob(0), storedText(QStringLiteral("Zrušuje se zákon č. 12/2000 Sb.")));
    EXPECT_EQ(st.getBlob(1), FormatStream().at(14).href(1).at(30).hrefEnd().bytes());
    st.close();

    st.setInt(QStringLiteral("ID"), v2.texts[2]);
    st.execute();
    ASSERT_TRUE(st.next());
    // The stored form uses one byte per character and ends with CR LF. The format is empty because
    // the provision helper passes an empty QByteArray.
    EXPECT_EQ(st.getBlob(0), QByteArray("beze zm\xECny\r\n"));
    EXPECT_TRUE(st.getBlob(1).isEmpty());
    st.close();

    EXPECT_EQ(r.rows(QStringLiteral("select ODKUD, ICO, KAM, SMER, DRUH from ODKAZY")),
              QStringList(QStringLiteral("%1|1|2|1|0").arg(linkFrom)));
    EXPECT_EQ(r.rows(QStringLiteral("select KODEX, PROVADI from PROVADI")),
              QStringList(QStringLiteral("%1|%2").arg(act).arg(repealing)));
    // Reads the release with the greatest identifier, which is the one added in SetUp.
    EXPECT_EQ(r.scalar(QStringLiteral("select KATNUM from GENEZE where ID in (select max(ID) "
                                      "from GENEZE)")),
              4);
    // Section 1 of the first row by date is TEXTDATUM.
    EXPECT_EQ(r.rows(QStringLiteral("select DATUM, TEXTDATUM from CUCINNOST order by DATUM"))
                  .value(0)
                  .section(QLatin1Char('|'), 1),
              QStringLiteral("dnem vyhlášení"));
    EXPECT_EQ(r.rows(QStringLiteral("select T.SLOVO from SLOVNIK S, SLOVNIK T where "
                                    "S.SLOVO='ZÁKONA' and S.ZAKLAD=T.ZAKLAD order by T.SLOVO")),
              QStringList({QStringLiteral("ZÁKON"), QStringLiteral("ZÁKONA")}));
    EXPECT_EQ(r.rows(QStringLiteral("select FILENAME from EXTFILE")),
              QStringList(QStringLiteral("příloha.pdf")));

    st.execute(QStringLiteral("select POCET, SADA from SADY where NAZEV=:NAZEV"));
    st.setString(QStringLiteral("NAZEV"), QStringLiteral("Redakční sada"));
    st.execute();
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.getInt(0), 2);
    const QByteArray records = st.getBlob(1);
    // The 16 bytes are two little-endian int32 pairs, each an act identifier followed by its
    // place: (repealing, 1) and (act, 2).
    ASSERT_EQ(records.size(), 16);
    EXPECT_EQ(qFromLittleEndian<qint32>(records.constData()), repealing);
    EXPECT_EQ(qFromLittleEndian<qint32>(records.constData() + 4), 1);
    EXPECT_EQ(qFromLittleEndian<qint32>(records.constData() + 8), act);
    EXPECT_EQ(qFromLittleEndian<qint32>(records.constData() + 12), 2);
}

TEST_F(BuilderTest, LeavesGeneratorsAtTheGreatestIdentifiers) {
    DataReader r(path);
    // gen_id(..., 0) reads a generator without advancing it. The next value each generator gives
    // is therefore above every stored identifier, for example 12 for levels after the 11 checked
    // here.
    EXPECT_EQ(r.scalar(QStringLiteral("select gen_id(GEN_HLADINY, 0) from RDB$DATABASE")), 11);
    EXPECT_EQ(r.scalar(QStringLiteral("select gen_id(GEN_USTANOVENI, 0) from RDB$DATABASE")),
              r.scalar(QStringLiteral("select max(ID) from USTANOVENI")));
    EXPECT_EQ(r.scalar(QStringLiteral("select gen_id(GEN_GENEZE, 0) from RDB$DATABASE")), 3);
}

TEST(DataBuilder, RefusesWhatWouldBreakTheInvariants) {
    QTemporaryDir dir;
    DataBuilder b(dir.filePath(QStringLiteral("PREDPISY.FDB")));
    EXPECT_THROW(b.addPeriodical({2, QStringLiteral("Sbírka"), QStringLiteral("Sb.m.s."), 0}),
                 std::invalid_argument);
    const int act = b.addAct({0, 1, 2000, 1, 1, 1, 1, 1, QStringLiteral("A"), QString(), false});
    // Reusing an identifier that has already been assigned is refused.
    EXPECT_THROW(b.addAct({act, 2, 2000, 1, 1, 1, 1, 1, QStringLiteral("B"), QString(), false}),
                 std::invalid_argument);
    // The act does not exist.
    EXPECT_THROW(b.addEvent({0, act + 1, 0, u'A', 1, 1, 1}), std::invalid_argument);
    // The amending act does not exist.
    EXPECT_THROW(b.addEvent({0, act, act + 1, u'N', 1, 1, 1}), std::invalid_argument);

    const int original = b.addEvent({0, act, 0, u'A', 1, 1, 1});
    const int correction = b.addEvent({0, act, 0, u'O', 2, 1, 1});
    const std::vector<Provision> one = {provision(QStringLiteral("par1"), QStringLiteral("x"))};
    // A correction cannot carry a version.
    EXPECT_THROW(b.addVersion(correction, one), std::invalid_argument);
    // The event does not exist.
    EXPECT_THROW(b.addVersion(original + 100, one), std::invalid_argument);
    // A version must hold at least one provision.
    EXPECT_THROW(b.addVersion(original, {}), std::invalid_argument);
    // Two provisions in one version may not share a path.
    EXPECT_THROW(b.addVersion(original, {one[0], one[0]}), std::invalid_argument);
    b.addVersion(original, one);
    // An event gets at most one version.
    EXPECT_THROW(b.addVersion(original, one), std::invalid_argument);
    b.finish();
    EXPECT_THROW(b.addAct({0, 3, 2000, 1, 1, 1, 1, 1, QStringLiteral("C"), QString(), false}),
                 std::logic_error);
}

TEST(DataBuilder, RefusesAnExistingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PREDPISY.FDB"));
    // finish on a temporary builder leaves the file at path.
    DataBuilder(path).finish();
    // A second builder on that file throws db::Error rather than std::invalid_argument.
    EXPECT_THROW(DataBuilder{path}, db::Error);
}

}  // namespace
