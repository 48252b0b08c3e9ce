// The demo corpus under data/demo: it builds, its provisions pass the reader's own checks, and
// it holds everything the demo collection promises (checked by SQL and by interpreting every
// stored format stream with the reader's interpreter).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <set>

#include "datagen/corpusbuild.h"
#include "dbcheck.h"
#include "provisioncheck.h"
#include "selfcheckrun.h"
#include "support/testenv.h"
#include "viewer/document.h"
#include "viewer/interpreter.h"

using namespace kodex;
using namespace kodex::datagen;

namespace {

class DemoCorpusTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        summary_ = buildCorpus(QStringLiteral(KODEX_DEMO_CORPUS), folder_->path());
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static QString database() { return folder_->filePath(QStringLiteral("PREDPISY.FDB")); }
    static qint64 count(DataReader& r, const QString& where) {
        return r.scalar(QStringLiteral("select count(*) from ") + where);
    }

    static inline QTemporaryDir* folder_ = nullptr;
    static inline BuildSummary summary_;
};

TEST_F(DemoCorpusTest, HasTheActsPeriodicalsAndAreas) {
    DataReader r(database());
    EXPECT_GE(count(r, QStringLiteral("KODEXY")), 30);
    EXPECT_EQ(r.rows(QStringLiteral("select distinct PERIODIKUM from KODEXY order by 1")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("5")}));
    EXPECT_EQ(count(r, QStringLiteral("CPERIODIKA where ZMAPOVANOOD is not null")), 5);
    // Several decades: the oldest and the newest act lie more than 60 years apart.
    EXPECT_GE(r.scalar(QStringLiteral("select max(ROK) - min(ROK) from KODEXY")), 60);
    EXPECT_EQ(count(r, QStringLiteral("SADY where NAZEV='Redakční sada' and POCET>10")), 1);
    EXPECT_EQ(count(r, QStringLiteral("GENEZE")), 1);
    EXPECT_GE(count(r, QStringLiteral("TIPTRIK")), 3);
    EXPECT_EQ(count(r, QStringLiteral("PROVADI")) > 0, true);
}

TEST_F(DemoCorpusTest, HasTheActsOfEveryKind) {
    DataReader r(database());
    // An act with at least 300 sections.
    EXPECT_GE(r.scalar(QStringLiteral("select max(N) from (select KODEX, count(*) as N from "
                                      "USTANOVENI where NAZEV starting with '§' group by "
                                      "KODEX)")),
              300);
    // An act with five versions or more, a second part of an amendment and a correction.
    EXPECT_GE(count(r, QStringLiteral("KODEXY Z where (select count(*) from NOVELY N where "
                                      "N.KODEX=Z.ID and N.HZACATEK>0) >= 5 and exists (select "
                                      "* from NOVELY N where N.KODEX=Z.ID and N.FAZE=2) and "
                                      "exists (select * from NOVELY N where N.KODEX=Z.ID and "
                                      "N.DRUH_ZMENY='O')")),
              1);
    // Amending acts with a text of their own and without one.
    EXPECT_GE(count(r, QStringLiteral("KODEXY Z where Z.NOVELA<>0 and exists (select * from "
                                      "NOVELY N where N.KODEX=Z.ID and N.HZACATEK>0)")),
              1);
    EXPECT_GE(count(r, QStringLiteral("KODEXY Z where Z.NOVELA<>0 and not exists (select * "
                                      "from NOVELY N where N.KODEX=Z.ID and N.HZACATEK>0)")),
              1);
    // A repealed act, one not yet in force in December 2026, one on a symbolic date.
    EXPECT_GE(count(r, QStringLiteral("NOVELY where DRUH_ZMENY='Z' and UCINNOSTOD<'2026-12-01'")),
              1);
    EXPECT_GE(count(r, QStringLiteral("NOVELY where DRUH_ZMENY='A' and HZACATEK>0 and "
                                      "UCINNOSTOD>='2028-01-01' and UCINNOSTOD<'2100-01-01'")),
              1);
    EXPECT_GE(count(r, QStringLiteral("NOVELY N where N.UCINNOSTOD>='2100-01-01' and exists "
                                      "(select * from CUCINNOST C where C.DATUM=N.UCINNOSTOD)")),
              1);
    EXPECT_EQ(count(r, QStringLiteral("NOVELY N where N.UCINNOSTOD>='2100-01-01' and not "
                                      "exists (select * from CUCINNOST C where "
                                      "C.DATUM=N.UCINNOSTOD)")),
              0);
    // Notes and editorial comments.
    EXPECT_GE(count(r, QStringLiteral("USTANOVENI where DRUHTEXTU='P'")), 1);
    EXPECT_GE(count(r, QStringLiteral("USTANOVENI where DRUHTEXTU='R'")), 1);
}

TEST_F(DemoCorpusTest, HasLinksOfEveryKindAndDirection) {
    DataReader r(database());
    EXPECT_EQ(r.rows(QStringLiteral("select distinct DRUH from ODKAZY order by 1")),
              (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("4")}));
    EXPECT_EQ(r.rows(QStringLiteral("select distinct SMER from ODKAZY order by 1")),
              (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_GE(count(r, QStringLiteral("ODKAZY where DRUH=4 and SMER=2")), 1);
    EXPECT_GE(count(r, QStringLiteral("ODKAZMAPA")), 10);
    // Every link row leads to an existing level, and every link map row to versions.
    EXPECT_EQ(count(r, QStringLiteral("ODKAZY O where not exists (select * from HLADINY H "
                                      "where H.ID=O.KAM)")),
              0);
    EXPECT_EQ(count(r, QStringLiteral("ODKAZMAPA M where not exists (select * from NOVELY N "
                                      "where N.ID=M.KAMIDN and N.KODEX=M.KAMIDZ and "
                                      "N.HZACATEK>0)")),
              0);
}

TEST_F(DemoCorpusTest, HasPicturesTablesAndAFileTheReaderInterprets) {
    DataReader r(database());
    EXPECT_GE(count(r, QStringLiteral("OBRAZKY where FORMAT=3")), 6);
    EXPECT_GE(count(r, QStringLiteral("OBRAZKY where FORMAT<>3")), 1);
    const QStringList files = r.rows(QStringLiteral("select FILENAME, FILEDATA from EXTFILE"));
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("vzor-zadosti.pdf|%PDF-1.4")));

    // Every stored wording through the interpreter, each as a document of its own.
    bool spanning = false, covered = false, exact = false, suspect = false, amended = false;
    bool file = false, image = false, tab = false;
    db::Statement st(r.transaction());
    st.execute(QStringLiteral("select TEXT, FORMAT from USTANOVENI"));
    while (st.next()) {
        viewer::tdocument document;
        viewer::appendProvision(document, st.getBlob(0), st.getBlob(1), 0, true);
        for (const viewer::tttable& table : document.tables)
            for (const viewer::ttrow& row : table.rows)
                for (const viewer::ttcell& cell : row.cells) {
                    spanning |= cell.span > 1;
                    covered |= cell.span == 0 && cell.originRow >= 0;
                }
        for (const viewer::trun& run : document.runs) {
            exact |= run.linkExact != 0;
            suspect |= run.linkSuspect != 0;
            file |= run.fileId > 0;
        }
        for (const viewer::tparagraph& paragraph : document.paragraphs)
            tab |= paragraph.tabPos >= 0;
        amended |= document.hasAmended;
        image |= document.hasImages;
    }
    EXPECT_TRUE(spanning);
    EXPECT_TRUE(covered);
    EXPECT_TRUE(exact);
    EXPECT_TRUE(suspect);
    EXPECT_TRUE(amended);
    EXPECT_TRUE(file);
    EXPECT_TRUE(image);
    EXPECT_TRUE(tab);
}

TEST_F(DemoCorpusTest, PassesTheReadersProvisionCheck) {
    DataReader r(database());
    const tprovisioncheck check = checkAllProvisions(r.transaction());
    EXPECT_EQ(check.lines, QStringList());
    EXPECT_GE(check.imageUses, 14u);
}

// The whole self-check, as test mode runs it on the demo: every provision labelled, every
// version opened and every link in it followed, and nothing to report. Deliberately faulty
// data belongs to the tests' own fixtures, never to the demo a new user opens first.
TEST_F(DemoCorpusTest, PassesTheSelfCheckWithoutFindings) {
    TestEnv env;
    const QString protocol =
        runSelfCheck(folder_->path(), env.path(QStringLiteral("protokol.txt")));
    EXPECT_EQ(protocolFindings(protocol), QStringList());
    EXPECT_TRUE(protocol.contains(QStringLiteral("*** POČET EXCEPTIONS: 0 ***")));
    // Every heading carries the act's citation, which lists of several acts show.
    DataReader r(database());
    EXPECT_EQ(r.scalar(QStringLiteral("select count(*) from USTANOVENI U, KODEXY Z, CPERIODIKA P "
                                      "where U.DRUHTEXTU='Z' and Z.ID=U.KODEX and "
                                      "P.KODPERIODIKA=Z.PERIODIKUM and U.NAZEV<>Z.CISLO || '/' || "
                                      "Z.ROK || ' ' || P.ZKRATKA")),
              0);
    EXPECT_GE(r.scalar(QStringLiteral("select count(*) from USTANOVENI where DRUHTEXTU='Z'")), 30);
}

}  // namespace
