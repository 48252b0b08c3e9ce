// Building a data database from corpus files: a small corpus written here is built and read
// back with the reader's own code (the stored-text decoder, the format interpreter, the
// provision checker), every corpus mistake stops the build with its file and line and leaves
// no database behind, and the same corpus always gives the same rows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <ostream>
#include <string>

#include "datagen/corpusbuild.h"
#include "datagen/schema.h"
#include "dbcheck.h"
#include "provisioncheck.h"
#include "viewer/document.h"
#include "viewer/interpreter.h"
#include "viewer/storedtext.h"

using namespace kodex;
using namespace kodex::datagen;

namespace {

// The corpus of every test. Act 1/2000 Sb. has three versions:
//
//   A 2000-02-01   nadpis, §1, §1/1 (links to §2 and note 1), pozn1, §2 (table, picture, file)
//   N 2001-01-01   by 2/2001 Sb., its first part: §1/1 changed with an amended word
//   O 2001-02-01   correction, no text
//   N 2002-01-01   by 2/2001 Sb., its second part: §1a and an editorial comment after §1
//   Z 2100-01-01   repealed by 3/2002 Sb. on a symbolic date
//
// 2/2001 Sb. (amending, own text) links to it exactly, suspectly and back only; 3/2002 Sb.
// implements it and takes effect on the symbolic date; 1/2003 Sb.rs is case law on §1/1.
const std::map<QString, QString> kCorpus = {
    {QStringLiteral("collection.txt"), QStringLiteral(R"(# Zkušební korpus
@periodikum 1 Sb. 1945-01-01 Sbírka zákonů
@periodikum 5 Sb.rs 1993-01-01 Sbírka soudních rozhodnutí
@datum 2100-01-01 dnem vyhlášení
@vydání 3 2026-11-30 152/2026 1 Zkušební vydání
@oblast Redakční sada
2/2001 Sb.
1/2000 Sb.
@tip 1 tips/hledani.txt Hledání
Jak najít předpis.
)")},
    {QStringLiteral("tips/hledani.txt"), QStringLiteral("Stiskněte Ctrl+F.\nZadejte číslo.\n")},
    {QStringLiteral("acts/zakon.txt"), QStringLiteral(R"(@předpis 1/2000 Sb.
@částka 1
@vydáno 2000-01-10
@strany 1-4
@název Zákon o zkoušce
@plný název Zákon ze dne 5. ledna 2000 o zkoušce
@znění 2000-02-01
@nadpis
{zarovnání střed}{b}ZÁKON{/b}
o zkoušce
@§ 1
§ 1
@odst. 1
(1) Viz {odkaz §2}§ 2{/odkaz}.{pozn 1}1){/pozn}
@poznámka 1
1) Poznámka pod čarou.
@§ 2
§ 2
{odsazení 360}{i}Kurzíva{/i} a {sup}2{/sup}{tab 1440}x
{obrázek znak.jpg vpravo}
{tabulka odsazení=100}
{řádek}
{buňka 2000 rozpětí=2 svisle=uprostřed okraje=0,1,2,3}
A
{buňka 3000}
B
{řádek}
{buňka 2000 krytá}
{buňka 3000}
{soubor vzor.pdf}C{/soubor}
{/tabulka}
Konec
@novela 2001-01-01 2/2001 Sb. fáze=1
@změnit §1/1
(1) Viz {novel}nově{/novel} {odkaz §2}§ 2{/odkaz}.{pozn 1}1){/pozn}
@oprava 2001-02-01
@novela 2002-01-01 2/2001 Sb. fáze=2
@vložit za §1
@§ 1a novel
§ 1a
@redakční r1
Redakční poznámka.
@zrušení 2100-01-01 3/2002 Sb.
)")},
    {QStringLiteral("acts/novela.txt"), QStringLiteral(R"(@předpis 2/2001 Sb.
@vydáno 2000-12-01
@název Novela zákona o zkoušce
@novelizující
@znění 2001-01-01
@čl. I
Čl. I
V {odkaz 1/2000 Sb. §1/1 přesně}§ 1 odst. 1{/odkaz} se vkládá slovo „nově“.
Odkaz na {odkaz 1/2000 Sb. §2 podezřelý}§ 2{/odkaz} může vést do neplatného znění.
Tento zákon mění {odkaz 1/2000 Sb. směr=zpět}zákon o zkoušce{/odkaz}.
)")},
    {QStringLiteral("acts/vyhlaska.txt"), QStringLiteral(R"(@předpis 3/2002 Sb.
@vydáno 2002-01-15
@název Vyhláška k zákonu o zkoušce
@provádí 1/2000 Sb.
@znění 2100-01-01
@§ 1
§ 1
Tato vyhláška provádí {odkaz 1/2000 Sb. §1}§ 1 zákona{/odkaz}.
)")},
    {QStringLiteral("acts/rozsudek.txt"), QStringLiteral(R"(@předpis 1/2003 Sb.rs
@vydáno 2003-03-01
@název Rozsudek o zkoušce
@znění 2003-03-01
@text věc
K {odkaz 1/2000 Sb. §1/1 judikatura}§ 1 odst. 1 zákona o zkoušce{/odkaz}.
)")},
};

// Written as files/vzor.pdf, the file that the corpus's {soubor vzor.pdf} tag points to.
const QString kPdf = QStringLiteral("%PDF-1.4\n%%EOF\n");

QByteArray demoJpeg() {
    // KODEX_DEMO_CORPUS is a build-time path. When the picture cannot be read, an empty byte array
    // is returned and an empty znak.jpg is still written.
    QFile file(QStringLiteral(KODEX_DEMO_CORPUS "/pictures/stop.jpg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // Creates the parent folders, so names such as acts/zakon.txt and tips/hledani.txt need no
    // separate mkpath.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // An ASSERT inside a void helper returns only from the helper. The calling test keeps running
    // after a failed open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Writes the corpus to folder, with files changed as given.
void writeCorpus(const QString& folder, const std::map<QString, QString>& files = kCorpus) {
    for (const auto& [name, text] : files) writeFile(folder + u'/' + name, text.toUtf8());
    // Pictures and attached files go under pictures/ and files/. The build's error messages
    // ("pictures/chybi.jpg", "files/chybi.pdf") show it looks for them there.
    writeFile(folder + QStringLiteral("/pictures/znak.jpg"), demoJpeg());
    writeFile(folder + QStringLiteral("/files/vzor.pdf"), kPdf.toLatin1());
}

class CorpusTest : public ::testing::Test {
  protected:
    // The corpus is built once for the whole suite, and every test reads the same
    // out/PREDPISY.FDB. Tests must therefore not change it.
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        writeCorpus(folder_->filePath(QStringLiteral("corpus")));
        summary_ = buildCorpus(folder_->filePath(QStringLiteral("corpus")),
                               folder_->filePath(QStringLiteral("out")));
    }
    // Deleting the QTemporaryDir removes the corpus and the built database.
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static QString database() { return folder_->filePath(QStringLiteral("out/PREDPISY.FDB")); }

    // The reader's text of the provision at a level, decoded, and its format interpreted as
    // the only provision of a document.
    struct Shown {
        // The decoded text. Positions passed to runAt and paragraphAt are offsets into this
        // string.
        QString text;
        viewer::tdocument document;
        // The document position where the provision was appended. Absolute positions such as
        // tabPos and cell starts are base + offset.
        qint32 base = 0;
    };
    // The ASSERT only leaves this helper, so callers go on with an incomplete Shown when the level
    // has no row.
    static void show(DataReader& r, int level, Shown& shown, bool novel = true) {
        db::Statement st(r.transaction());
        st.execute(QStringLiteral("select U.TEXT, U.FORMAT from HLADINY H, USTANOVENI U where "
                                  "H.ID=%1 and U.ID=H.USTANOVENI")
                       .arg(level));
        ASSERT_TRUE(st.next());
        const QByteArray text = st.getBlob(0);
        const QByteArray format = st.getBlob(1);
        // The text is decoded for comparison. The raw stored bytes and the format are passed to
        // the interpreter, which appends the provision to shown.document and returns where it
        // starts.
        shown.text = viewer::decodeStoredText(text);
        shown.base = viewer::appendProvision(shown.document, text, format, 0, novel);
    }
    static const viewer::trun& runAt(const Shown& s, int position) {
        // Returns the last run starting at or before base + position, i.e. the run containing that
        // position when runs are in start order. The document needs at least one run.
        const viewer::trun* found = &s.document.runs.front();
        for (const viewer::trun& run : s.document.runs)
            if (run.start <= s.base + position) found = &run;
        return *found;
    }
    static const viewer::tparagraph& paragraphAt(const Shown& s, int position) {
        // Same search over paragraphs. The document needs at least one paragraph.
        const viewer::tparagraph* found = &s.document.paragraphs.front();
        for (const viewer::tparagraph& p : s.document.paragraphs)
            if (p.start <= s.base + position) found = &p;
        return *found;
    }

    static inline QTemporaryDir* folder_ = nullptr;
    static inline BuildSummary summary_;
};

TEST_F(CorpusTest, WritesEventsAndVersionsInReaderOrder) {
    DataReader r(database());
    // Act 1's text events get level ranges 1..5, 6..10 and 11..17. The second novela adds §1a and
    // r1 to the five provisions. The correction and repeal keep 0|0, and the three
    // single-provision acts get 18, 19 and 20.
    EXPECT_EQ(r.rows(QStringLiteral("select ID, KODEX, NOVELA, DRUH_ZMENY, cast(UCINNOSTOD as "
                                    "varchar(10)), FAZE, PORADI, HZACATEK, HKONEC from NOVELY "
                                    "order by ID")),
              (QStringList{QStringLiteral("1|1|1|A|2000-02-01|1|1|1|5"),
                           QStringLiteral("2|1|2|N|2001-01-01|1|1|6|10"),
                           QStringLiteral("3|1|1|O|2001-02-01|1|1|0|0"),
                           QStringLiteral("4|1|2|N|2002-01-01|2|1|11|17"),
                           QStringLiteral("5|1|3|Z|2100-01-01|1|1|0|0"),
                           QStringLiteral("6|2|2|A|2001-01-01|1|1|18|18"),
                           QStringLiteral("7|3|3|A|2100-01-01|1|1|19|19"),
                           QStringLiteral("8|4|4|A|2003-03-01|1|1|20|20")}));
    // Act 2 has no @částka, @strany or @plný název, so CASTKA and the page fields are 0 and NAZEV1
    // repeats NAZEV2. @novelizující sets NOVELA to 1.
    EXPECT_EQ(r.rows(QStringLiteral("select ID, CISLO, ROK, PERIODIKUM, CASTKA, cast(VYDANO as "
                                    "varchar(10)), ODSTRANY, DOSTRANY, NOVELA, NAZEV2, NAZEV1 "
                                    "from KODEXY where ID<=2 order by ID")),
              (QStringList{QStringLiteral("1|1|2000|1|1|2000-01-10|1|4|0|Zákon o zkoušce|Zákon "
                                          "ze dne 5. ledna 2000 o zkoušce"),
                           QStringLiteral("2|2|2001|1|0|2000-12-01|0|0|1|Novela zákona o "
                                          "zkoušce|Novela zákona o zkoušce")}));
    // 3 versions of act 1 and one each for the other three acts make 6. Their ranges end at level
    // 20.
    EXPECT_EQ(summary_.versions, 6);
    EXPECT_EQ(summary_.levels, 20);
}

TEST_F(CorpusTest, KeepsUnchangedWordingsAndChainsChangedOnes) {
    DataReader r(database());
    // Level, provision text, first wording, event, depth, kind, label, path: the reader's
    // query for the text of a version.
    EXPECT_EQ(
        r.rows(QStringLiteral("select H.ID, U.ID, U.PREDCHUDCE, U.NOVELA, U.HIERARCHIE, "
                              "U.DRUHTEXTU, U.NAZEV, P.CESTA from HLADINY H, USTANOVENI U, "
                              "USTANOVENI P where H.USTANOVENI=U.ID and H.ID>=11 and "
                              "H.ID<=17 and P.ID=U.PREDCHUDCE order by H.ID")),
        (QStringList{
            QStringLiteral("11|1|1|1|1|Z|1/2000 Sb.|nadpis"), QStringLiteral("12|2|2|1|6|T|§ 1|§1"),
            QStringLiteral("13|6|3|2|7|T|odst. 1|§1/1"), QStringLiteral("14|7|7|4|6|T|§ 1a|§1a"),
            QStringLiteral("15|8|8|4|0|R|Poznámka redakce|r1"),
            QStringLiteral("16|4|4|1|0|P|1|pozn1"), QStringLiteral("17|5|5|1|6|T|§ 2|§2")}));
    // 8 rows for act 1 (five first wordings, changed §1/1, §1a, r1) and one for each of the other
    // three acts make 11.
    EXPECT_EQ(r.scalar(QStringLiteral("select count(*) from USTANOVENI")), 11);
}

TEST_F(CorpusTest, StoresTextThatTheReaderDecodes) {
    DataReader r(database());
    Shown changed;
    // Level 13 is wording 6, the §1/1 changed by the first novela.
    show(r, 13, changed);
    EXPECT_EQ(changed.text, QStringLiteral("(1) Viz nově § 2.1)\r\n"));
    // "(1) Viz " nově " " [§ 2] "." [1)]: the amended word, the link and the note mark.
    EXPECT_EQ(runAt(changed, 7).amended, 0);
    EXPECT_EQ(runAt(changed, 8).amended, 1);
    EXPECT_EQ(runAt(changed, 12).amended, 0);
    EXPECT_EQ(runAt(changed, 13).linkNo, 1);
    EXPECT_EQ(runAt(changed, 13).isNote, 0);
    EXPECT_EQ(runAt(changed, 16).linkNo, -1);
    EXPECT_EQ(runAt(changed, 17).linkNo, 2);
    EXPECT_EQ(runAt(changed, 17).isNote, 1);
    EXPECT_EQ(runAt(changed, 19).linkNo, -1);
    EXPECT_TRUE(changed.document.hasAmended);

    Shown heading;
    show(r, 1, heading);
    EXPECT_EQ(heading.text, QStringLiteral("ZÁKON\r\no zkoušce\r\n"));
    EXPECT_EQ(runAt(heading, 0).style, viewer::kStyleBold);
    EXPECT_EQ(runAt(heading, 5).style, 0);
    // Offset 7 starts the second line "o zkoušce". The centring given before the first line also
    // holds for the paragraph that follows it.
    EXPECT_EQ(paragraphAt(heading, 7).align, viewer::kAlignCenter);

    Shown links;
    // Level 18 is the only version of act 2.
    show(r, 18, links);
    const int exact = static_cast<int>(links.text.indexOf(QStringLiteral("§ 1 odst. 1")));
    const int suspect = static_cast<int>(links.text.indexOf(QStringLiteral("§ 2 může")));
    const int back = static_cast<int>(links.text.indexOf(QStringLiteral("zákon o zkoušce")));
    EXPECT_EQ(runAt(links, exact).linkNo, 1);
    EXPECT_EQ(runAt(links, exact).linkExact, 1);
    EXPECT_EQ(runAt(links, suspect).linkNo, 2);
    EXPECT_EQ(runAt(links, suspect).linkSuspect, 1);
    // A link that leads back only cannot be followed from its text.
    EXPECT_EQ(runAt(links, back).linkNo, -1);
}

TEST_F(CorpusTest, StoresParagraphsPicturesAndTablesThatTheReaderInterprets) {
    DataReader r(database());
    Shown s;
    show(r, 5, s);
    // Offsets: "Kurzíva" is 5..11, the superscript "2" is 15, "x" after the tab is 16, the picture
    // line is 19, cells A, B and C start at 21, 24 and 27, and "Konec" starts at 30.
    ASSERT_EQ(s.text, QStringLiteral("§ 2\r\nKurzíva a 2x\r\n\r\nA\r\nB\r\nC\r\nKonec\r\n"));
    const viewer::tparagraph& indented = paragraphAt(s, 5);
    EXPECT_EQ(indented.indentA, 360);
    EXPECT_EQ(indented.indentC, 360);
    // {odsazení 360} sets indentA and indentC. The tab at 1440 sets indentB and records the tab at
    // the offset of "x", 16.
    EXPECT_EQ(indented.indentB, 1440);
    EXPECT_EQ(indented.tabPos, s.base + 16);
    EXPECT_EQ(runAt(s, 5).style, viewer::kStyleItalic);
    EXPECT_EQ(runAt(s, 12).style, 0);
    EXPECT_EQ(runAt(s, 15).script, viewer::kScriptSuper);
    EXPECT_EQ(runAt(s, 16).script, viewer::kScriptNormal);

    EXPECT_EQ(paragraphAt(s, 19).imageId, 1);
    EXPECT_EQ(paragraphAt(s, 19).imageAlign, viewer::kAlignRight);
    // Offset 21 is cell A, past the picture's own line, so it has no picture.
    EXPECT_EQ(paragraphAt(s, 21).imageId, -1);
    EXPECT_EQ(r.rows(QStringLiteral("select ID, FORMAT from OBRAZKY")),
              QStringList(QStringLiteral("1|3")));

    ASSERT_EQ(s.document.tableCount(), 1);
    const viewer::tttable& table = s.document.tables[0];
    EXPECT_EQ(table.indent, 100);
    // The table ends where "Konec" begins, at offset 30.
    EXPECT_EQ(table.endPos, s.base + 30);
    ASSERT_EQ(table.rowCount(), 2);
    ASSERT_EQ(table.rows[0].cellCount(), 2);
    ASSERT_EQ(table.rows[1].cellCount(), 2);
    const viewer::ttcell& spanning = table.rows[0].cells[0];
    EXPECT_EQ(spanning.start, s.base + 21);
    // The first cell starts at the table's indent, 100. The next cell's x, 2100, is 100 plus this
    // cell's width of 2000.
    EXPECT_EQ(spanning.x, 100);
    EXPECT_EQ(spanning.width, 2000);
    EXPECT_EQ(spanning.span, 2);
    EXPECT_EQ(spanning.valign, viewer::kValignMiddle);
    EXPECT_EQ(std::vector<int>(spanning.border, spanning.border + 4),
              (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(table.rows[0].hasSpan, 1);
    EXPECT_EQ(table.rows[0].cells[1].x, 2100);
    const viewer::ttcell& covered = table.rows[1].cells[0];
    // The covered cell in row 1 has no text (start -1) and points back to the spanning cell at row
    // 0, cell 0.
    EXPECT_EQ(covered.span, 0);
    EXPECT_EQ(covered.start, -1);
    EXPECT_EQ(covered.originRow, 0);
    EXPECT_EQ(covered.originCell, 0);
    EXPECT_EQ(table.rows[1].cells[1].start, s.base + 27);
    // C at 27 is inside table 0. "Konec" at 30 is outside every table.
    EXPECT_EQ(paragraphAt(s, 27).outerTable, 0);
    EXPECT_EQ(paragraphAt(s, 30).outerTable, -1);

    EXPECT_EQ(runAt(s, 27).fileId, 1);
    // The file tag covers only "C". The CR at 28 already lies outside it.
    EXPECT_EQ(runAt(s, 28).fileId, -1);
    EXPECT_EQ(r.rows(QStringLiteral("select ID, FILENAME from EXTFILE")),
              QStringList(QStringLiteral("1|vzor.pdf")));
}

TEST_F(CorpusTest, WritesALinkRowForEveryVersionALinkCanReach) {
    DataReader r(database());
    // Internal links and note marks: one row per version of the linking text; links to other
    // acts: one per version of the target (exact: the version in force when the linking act
    // took effect); case law kind 4; a back-only link with direction 2 to the act's heading.
    EXPECT_EQ(
        r.rows(QStringLiteral("select ODKUD, ICO, KAM, SMER, DRUH from ODKAZY order by ID")),
        (QStringList{
            QStringLiteral("3|1|5|0|0"), QStringLiteral("3|2|4|1|0"), QStringLiteral("6|1|10|0|0"),
            QStringLiteral("6|1|17|0|0"), QStringLiteral("6|2|9|1|0"), QStringLiteral("6|2|16|1|0"),
            QStringLiteral("9|1|8|0|1"), QStringLiteral("9|2|5|0|1"), QStringLiteral("9|2|10|0|1"),
            QStringLiteral("9|2|17|0|1"), QStringLiteral("9|3|1|2|1"), QStringLiteral("9|3|6|2|1"),
            QStringLiteral("9|3|11|2|1"), QStringLiteral("10|1|2|0|1"),
            QStringLiteral("10|1|7|0|1"), QStringLiteral("10|1|12|0|1"),
            QStringLiteral("11|1|3|0|4"), QStringLiteral("11|1|8|0|4"),
            QStringLiteral("11|1|13|0|4")}));
    // Three rows for act 2's three links, all naming event 2 of act 1. One row each for act 3
    // (event 7) and the case law (event 8), both naming event 4.
    EXPECT_EQ(r.rows(QStringLiteral("select ODKUDIDN, ODKUDIDZ, KAMIDN, KAMIDZ from ODKAZMAPA "
                                    "order by ID")),
              (QStringList{QStringLiteral("6|2|2|1"), QStringLiteral("6|2|2|1"),
                           QStringLiteral("6|2|2|1"), QStringLiteral("7|3|4|1"),
                           QStringLiteral("8|4|4|1")}));
    EXPECT_EQ(r.rows(QStringLiteral("select KODEX, PROVADI from PROVADI")),
              QStringList(QStringLiteral("1|3")));
}

TEST_F(CorpusTest, WritesTheCollectionTables) {
    DataReader r(database());
    // Periodicals are stored under the codes the corpus gives them, 1 and 5, not renumbered.
    EXPECT_EQ(r.rows(QStringLiteral("select KODPERIODIKA, PERIODIKUM, ZKRATKA, cast(ZMAPOVANOOD "
                                    "as varchar(10)) from CPERIODIKA order by KODPERIODIKA")),
              (QStringList{QStringLiteral("1|Sbírka zákonů|Sb.|1945-01-01"),
                           QStringLiteral("5|Sbírka soudních rozhodnutí|Sb.rs|1993-01-01")}));
    // "152/2026" is split into DOCASTKYCISLO and DOCASTKYROK. The leading 3 becomes the GENEZE
    // identifier.
    EXPECT_EQ(r.rows(QStringLiteral("select ID, cast(DATAKEDNI as varchar(10)), DOCASTKYCISLO, "
                                    "DOCASTKYROK, KATEGORIE, KATNUM from GENEZE")),
              QStringList(QStringLiteral("3|2026-11-30|152|2026|Zkušební vydání|1")));
    EXPECT_EQ(r.rows(QStringLiteral("select cast(DATUM as varchar(10)), TEXTDATUM from "
                                    "CUCINNOST")),
              QStringList(QStringLiteral("2100-01-01|dnem vyhlášení")));
    EXPECT_EQ(r.rows(QStringLiteral("select ID, NAZEV, POCET from SADY")),
              QStringList(QStringLiteral("1|Redakční sada|2")));
    // The area lists 2/2001 Sb. before 1/2000 Sb., giving the pairs (2, 1) and (1, 2) as
    // little-endian int32s, in the same layout BuilderTest reads.
    EXPECT_EQ(r.rows(QStringLiteral("select SADA from SADY")).value(0).toLatin1(),
              QByteArray("\2\0\0\0\1\0\0\0\1\0\0\0\2\0\0\0", 16));
    // The line after @tip becomes POPIS. The tip file's own text is stored in TEXT as RTF.
    const QString tip = r.rows(QStringLiteral("select ID, NAZEV, POPIS from TIPTRIK")).join(u';');
    EXPECT_EQ(tip, QStringLiteral("1|Hledání|Jak najít předpis."));
    EXPECT_TRUE(r.rows(QStringLiteral("select TEXT from TIPTRIK"))
                    .value(0)
                    .startsWith(QStringLiteral("{\\rtf1")));
}

TEST_F(CorpusTest, PassesTheReadersProvisionCheck) {
    DataReader r(database());
    // The list stays empty only if the checker wrote nothing, neither errors nor "----"
    // separators.
    EXPECT_EQ(checkAllProvisions(r.transaction()).lines, QStringList());
}

// Every table, row by row with blobs included.
QByteArray databaseDigest(const QString& path) {
    // Each table's SHA-1 is appended in dataTableNames order. Every data table must have an ID
    // column for the ordering.
    DataReader r(path);
    QByteArray all;
    for (const QString& table : dataTableNames())
        all += r.digest(QStringLiteral("select * from %1 order by ID").arg(table));
    return all;
}

TEST_F(CorpusTest, GivesTheSameRowsForTheSameCorpus) {
    QTemporaryDir again;
    // Equal digests mean that identifiers, rows and blobs are all repeated exactly, not only row
    // counts.
    buildCorpus(folder_->filePath(QStringLiteral("corpus")), again.path());
    EXPECT_EQ(databaseDigest(again.filePath(QStringLiteral("PREDPISY.FDB"))),
              databaseDigest(database()));
}

// A corpus with one mistake: in file, find is replaced by replace; the build stops at the last
// line of the changed file that contains at, with a message that contains message.
struct BadCorpus {
    // The corpus file, relative to the corpus folder, in which find is replaced.
    const char16_t* file;
    const char16_t* find;
    const char16_t* replace;
    const char16_t* at;
    const char16_t* message;
};

// Test listings show the case by the place it spoils.
void PrintTo(const BadCorpus& c, std::ostream* os) {
    *os << QString::fromUtf16(c.file).toStdString() << " at "
        << QString::fromUtf16(c.at).toStdString();
}

// When an error is found only at the end of a block, such as an unclosed {i} or a row without a
// cell, at is "Konec", the last text line before the next command.
const BadCorpus kBadCorpora[] = {
    {u"acts/zakon.txt", u"@§ 2\n", u"@paragraf 2\n", u"@paragraf", u"Neznámý příkaz @paragraf"},
    {u"acts/novela.txt", u"{odkaz 1/2000 Sb. §2 podezřelý}", u"{odkaz 9/2000 Sb. §2 podezřelý}",
     u"9/2000", u"Odkaz na předpis 9/2000 Sb., který v korpusu není"},
    {u"acts/zakon.txt", u"@novela 2002-01-01", u"@novela 2000-06-01", u"@novela 2000-06-01",
     u"Znění se překrývají: znění účinné od 2000-06-01 nenásleduje po předchozím znění účinném "
     u"od 2001-01-01"},
    {u"acts/zakon.txt", u"{obrázek znak.jpg", u"{obrázek chybi.jpg", u"chybi.jpg",
     u"Obrázek pictures/chybi.jpg neexistuje"},
    {u"acts/zakon.txt", u"{soubor vzor.pdf}", u"{soubor chybi.pdf}", u"chybi.pdf",
     u"Přiložený soubor files/chybi.pdf neexistuje"},
    {u"acts/zakon.txt", u"{i}Kurzíva{/i}", u"{kurzíva}Kurzíva", u"{kurzíva}",
     u"Neznámá značka {kurzíva}"},
    {u"acts/zakon.txt", u"{i}Kurzíva{/i}", u"{i}Kurzíva", u"Konec", u"Značka {i} není uzavřena"},
    {u"acts/zakon.txt", u"{/tabulka}\n", u"{řádek}\n", u"Konec",
     u"Text tabulky musí stát v buňce ({buňka})"},
    {u"acts/zakon.txt", u"@změnit §1/1", u"@změnit §9/1", u"@změnit §9/1",
     u"Ustanovení „§9/1“ v předchozím znění není"},
    {u"acts/zakon.txt", u"@§ 1a novel", u"@§ 1 novel", u"@§ 1 novel",
     u"Cesta „§1“ je ve znění účinném od 2002-01-01 dvakrát"},
    {u"acts/zakon.txt", u"{odkaz §2}§ 2{/odkaz}.{pozn 1}1){/pozn}\n@poznámka",
     u"{odkaz §7}§ 2{/odkaz}.{pozn 1}1){/pozn}\n@poznámka", u"{odkaz §7}",
     u"Odkaz na ustanovení „§7“, které v žádném znění s tímto textem není"},
    {u"acts/novela.txt", u"@předpis 2/2001 Sb.", u"@předpis 2/2001 Sbx.", u"@předpis",
     u"Neznámé periodikum „Sbx.“"},
    {u"acts/novela.txt", u"@vydáno 2000-12-01", u"@vydáno 2000-13-01", u"@vydáno",
     u"Neplatné datum „2000-13-01“ (očekává se RRRR-MM-DD)"},
    {u"acts/vyhlaska.txt", u"@znění 2100-01-01", u"@znění 2100-01-05", u"@znění",
     u"Symbolické datum 2100-01-05 není uvedeno v collection.txt (@datum)"},
    {u"collection.txt", u"2/2001 Sb.\n", u"8/2001 Sb.\n", u"8/2001",
     u"Předpis 8/2001 Sb. v korpusu není"},
    {u"acts/zakon.txt", u"Konec\n", u"Konec\n@text mimo\n@zrušit §2\n", u"@zrušit",
     u"@zrušit smí stát jen v novele"},
    // Found only while the database is written: the temporary database must go again.
    {u"acts/zakon.txt", u"@vložit za §1\n",
     u"@změnit §1/1\n(1) Viz {novel}nově{/novel} {odkaz §1}§ 2{/odkaz}.{pozn 1}1){/pozn}\n"
     u"@vložit za §1\n",
     u"@změnit §1/1",
     u"Nové znění ustanovení „§1/1“ se od předchozího liší jen cílem odkazu; změňte i text "
     u"odkazu"},
};

class BadCorpusTest : public ::testing::TestWithParam<BadCorpus> {};

TEST_P(BadCorpusTest, StopsAtTheLineAndLeavesTheOldDatabase) {
    const BadCorpus& bad = GetParam();
    const QString file = QString::fromUtf16(bad.file);
    std::map<QString, QString> files = kCorpus;
    QString& text = files[file];
    // Makes sure find still occurs in kCorpus. If kCorpus changes so that a case no longer
    // applies, the case fails here instead of testing an unchanged corpus.
    ASSERT_TRUE(text.contains(QString::fromUtf16(bad.find)));
    text.replace(QString::fromUtf16(bad.find), QString::fromUtf16(bad.replace));
    const QStringList lines = text.split(u'\n');
    // 1-based number of the last line containing at, or 0 if none does.
    int expectedLine = 0;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(QString::fromUtf16(bad.at))) expectedLine = i + 1;

    QTemporaryDir dir;
    writeCorpus(dir.filePath(QStringLiteral("corpus")), files);
    const QString out = dir.filePath(QStringLiteral("out"));
    // A placeholder in the output folder. After the failed build it must still be the only file
    // there, with its bytes unchanged: no new database and no temporary is left behind.
    writeFile(out + QStringLiteral("/PREDPISY.FDB"), "old");
    // Any exception other than CorpusError is not caught here and fails the test.
    try {
        buildCorpus(dir.filePath(QStringLiteral("corpus")), out);
        ADD_FAILURE() << "the build did not stop";
    } catch (const CorpusError& e) {
        // The place names the file by its full path in the corpus folder.
        EXPECT_EQ(e.place().file, dir.filePath(QStringLiteral("corpus/") + file));
        EXPECT_EQ(e.place().line, expectedLine);
        EXPECT_EQ(e.message(), QString::fromUtf16(bad.message));
        EXPECT_EQ(e.text(), QStringLiteral("%1:%2: %3")
                                .arg(e.place().file)
                                .arg(expectedLine)
                                .arg(QString::fromUtf16(bad.message)));
    }
    // If the build did not stop, it has replaced the placeholder, so these checks fail too.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList(QStringLiteral("PREDPISY.FDB")));
    QFile old(out + QStringLiteral("/PREDPISY.FDB"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

// Cases are named by their position so that a failure names the corpus error it concerns.
INSTANTIATE_TEST_SUITE_P(Corpus, BadCorpusTest, ::testing::ValuesIn(kBadCorpora),
                         [](const ::testing::TestParamInfo<BadCorpus>& info) {
                             // The index is the case's position in kBadCorpora.
                             return "case" + std::to_string(info.index);
                         });

}  // namespace
