// Export to text files over a real data database: the editorial file names and text (notes
// last, editors' remarks left out, KEYBCS2), the customer's texts, the bulk export with its
// report, and writing that leaves nothing half-written behind on a refused folder, a refused
// name or a full disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "core/interaction.h"
#include "output/export.h"
#include "outputdb.h"
#include "support/qtprint.h"
#include "support/testenv.h"
#include "viewer/loader.h"
#include "viewer/storedtext.h"

namespace kodex::output::testing {
namespace {

// A file that cannot be opened reads as an empty array, so the checks cannot tell it from an empty
// file.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ExportTest : public ::testing::Test {
  protected:
    // The collection is built once for the whole suite and shared, since the tests only read it.
    // Each test still gets its own TestEnv and interaction.
    static void SetUpTestSuite() { shared_ = new toutputcollection; }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }
    toutputcollection& c() { return *shared_; }
    // Maps a version's IDN to its index in the versions register.
    qint32 versionIndex(qint32 idn) { return c().registers.versions.versionIndex(idn); }
    // Gives the index of an act's first version, used for the acts that have only one.
    qint32 singleVersion(qint32 act) {
        return c().registers.acts.at(c().registers.acts.actIndex(act)).firstVersion;
    }
    // Opens a version into an act tab as of the context's today. The -1 and 0 go to openVersion
    // unchanged.
    viewer::tviewer* open(viewer::tloader& loader, qint32 idn) {
        return loader.openVersion(idn, -1, viewer::kTabAct, 0, c().context().today);
    }

    TestEnv env;
    tscriptedinteraction interaction;
    // Declared after interaction, so the scope is built with it and destroyed before it.
    tinteractionscope scope{interaction};

  private:
    static inline toutputcollection* shared_ = nullptr;
};

// Only the last three digits are kept, zero-padded: 1234 gives 234 and 2004 gives 004.
TEST(ExportNumbers, ThreeDigitsPadAndCut) {
    EXPECT_EQ(threeDigits(5), QStringLiteral("005"));
    EXPECT_EQ(threeDigits(42), QStringLiteral("042"));
    EXPECT_EQ(threeDigits(999), QStringLiteral("999"));
    EXPECT_EQ(threeDigits(1234), QStringLiteral("234"));
    EXPECT_EQ(threeDigits(2004), QStringLiteral("004"));
}

// The act's number and year in three digits each make 234004 for 1234/2004. Its version by 7/2005
// adds 007005 and part B. A -1 version puts dashes in every place, and the root "R\" comes back as
// "R/".
TEST_F(ExportTest, EditorialFileNamesByPeriodicalVersionAndPart) {
    const struct {
        qint32 version;
        const char* name;
    } cases[] = {
        {versionIndex(c().first), "R/Kodexy/2004/234004/Sb_234004_------_ex.txt"},
        {versionIndex(c().amended), "R/Kodexy/2004/234004/Sb_234004_007005Bex.txt"},
        {singleVersion(c().treaty), "R/SbMezSmluv/003006/SMS003006_------_ex.txt"},
        {singleVersion(c().fz), "R/FZ/015007/FZ_015007_------_ex.txt"},
        {singleVersion(c().other), "R/009008/009008_------_ex.txt"},
        {-1, "R/------/------_------_ex.txt"},
    };
    for (const auto& t : cases)
        EXPECT_EQ(editorialFileName(QStringLiteral("R\\"), c().registers, t.version),
                  QString::fromUtf8(t.name));
}

// An act id that is not in the registers falls back to predpis.txt, and a trailing slash on the
// folder is not doubled.
TEST_F(ExportTest, CustomerFileNameOfAnActAndOfNone) {
    EXPECT_EQ(customerFileName(QStringLiteral("/d"), c().registers, c().act),
              QStringLiteral("/d/Sb._1234_2004.txt"));
    EXPECT_EQ(customerFileName(QStringLiteral("/d/"), c().registers, 999999),
              QStringLiteral("/d/predpis.txt"));
}

// Typographic quotes become plain ASCII ones. The euro and the snowman become spaces, and x passes
// through.
TEST(ExportKeybcs2, ConvertsApproximatesAndBlanks) {
    const QString text = QStringLiteral("Čč§ áÁ\u201E\u201C\u201D\u2018\u2019őűŐŰ€\u2603x");
    const QByteArray expected("\x80\x87\xAD\x20\xA0\x8F\"\"\"''\x94\x81\x99\x9A  x");
    EXPECT_EQ(keybcs2Bytes(text), expected);
}

TEST_F(ExportTest, EditorialWholeTextPutsNotesLastAndLeavesOutEditorsRemarks) {
    viewer::tviewertabs tabs;
    viewer::tloader loader(c().context(), tabs);
    viewer::tviewer* v = open(loader, c().amended);
    ASSERT_NE(v, nullptr);
    // The text comes from the amended version's loaded zone.
    const QString text = editorialText(v->zone);
    EXPECT_FALSE(text.contains(QStringLiteral("Komentář redakce")));
    const qsizetype note = text.indexOf(QStringLiteral("1) Poznámka pod čarou."));
    const qsizetype section2 = text.indexOf(QStringLiteral("§ 2"));
    ASSERT_GE(note, 0);
    ASSERT_GE(section2, 0);
    EXPECT_GT(note, section2);
    // The remark of kind "O" is main text; CR LF stands between the main text and the notes.
    EXPECT_LT(text.indexOf(QStringLiteral("Poznámka.\r\n")), note);
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n\r\n1) Poznámka")));

    // The editorial whole-text export equals the KEYBCS2 form of editorialText, so both paths
    // produce the same text.
    const QByteArray bytes = exportBytes(v->zone, tpart::whole, -1, true, false);
    EXPECT_EQ(bytes, keybcs2Bytes(text));
    EXPECT_TRUE(bytes.contains("Slovo \"export\" a 'tisk' pro Gy\x94r."));
    // The customer's whole text is every character in code page 1250, the remark included.
    const QByteArray plain = exportBytes(v->zone, tpart::whole, -1, false, false);
    EXPECT_EQ(plain, viewer::encodeText(v->zone.wholeText()));
    EXPECT_TRUE(plain.contains(viewer::encodeText(QStringLiteral("Komentář redakce"))));
}

TEST_F(ExportTest, SectionsSelectionAndTableOfContents) {
    viewer::tviewertabs tabs;
    viewer::tloader loader(c().context(), tabs);
    viewer::tviewer* v = open(loader, c().first);
    ASSERT_NE(v, nullptr);
    viewer::txzonerec& zone = v->zone;
    const std::vector<qint32> sections = sectionProvisions(zone);
    // The heading, § 1 and § 2; neither the remark, the note nor the mark of kind "O".
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(zone.provisions[size_t(sections[1])].name, QStringLiteral("§ 1"));
    // With no caret (-1) the first section is chosen. A caret three characters into § 2 chooses
    // index 2.
    EXPECT_EQ(preselectedSection(zone, sections, -1), 0);
    EXPECT_EQ(preselectedSection(zone, sections, zone.provisions[size_t(sections[2])].start + 3),
              2);
    // § 1 runs on over the editors' remark (depth 7) and ends before the note (depth 0).
    const QByteArray section1 = exportBytes(zone, tpart::section, sections[1], false, false);
    EXPECT_TRUE(section1.startsWith(viewer::encodeText(QStringLiteral("§ 1\r\n"))));
    EXPECT_TRUE(
        section1.endsWith(viewer::encodeText(QStringLiteral("Komentář redakce k § 1.\r\n"))));
    // A selection ending two characters past the start of § 2 still yields all three characters of
    // "§ 2".
    zone.selectionStart = zone.provisions[size_t(sections[2])].start;
    zone.selectionEnd = zone.selectionStart + 2;
    EXPECT_EQ(exportBytes(zone, tpart::selection, -1, false, false),
              viewer::encodeText(QStringLiteral("§ 2")));
    // The table of contents holds the first line of each section, each ending in CR LF.
    EXPECT_EQ(exportBytes(zone, tpart::toc, -1, false, false),
              viewer::encodeText(QStringLiteral("ZÁKON\r\n§ 1\r\n§ 2\r\n")));
}

TEST_F(ExportTest, BulkExportWritesEveryVersionWithText) {
    const QString root = env.path(QStringLiteral("sbirka"));
    int steps = 0;
    // The callback returns true throughout. It is called once per written version and never
    // reports done above total.
    const tbulkresult result =
        bulkExport(c().context(), root + QStringLiteral("/"), [&](int done, int total) {
            ++steps;
            EXPECT_LE(done, total);
            return true;
        });
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(result.done, 6);  // two versions of 1234/2004, the amending act and three more
    EXPECT_EQ(steps, 6);
    const QByteArray amended =
        readAll(root + QStringLiteral("/Kodexy/2004/234004/Sb_234004_007005Bex.txt"));
    EXPECT_TRUE(amended.contains("nov\x88"));  // "nově" in KEYBCS2
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/FZ/015007/FZ_015007_------_ex.txt")));
    // The report uses CR LF, and the expected text takes the measured result.seconds rather than a
    // fixed value.
    EXPECT_EQ(bulkReport(result),
              QStringLiteral("Hromadný export textů je ukončen\r\n\r\nDoba trvání: 0h 0m "
                             "%1s\r\n\r\nPočet chyb: 0")
                  .arg(result.seconds));
}

TEST_F(ExportTest, BulkExportListsWhatItCouldNotWrite) {
    // The root is a file: no folder can be made under it.
    const QString root = env.writeFile(QStringLiteral("soubor"), "x");
    const tbulkresult result = bulkExport(c().context(), root + QStringLiteral("/"));
    // All six versions fail. The report ends with the last name that failed, the file for
    // periodical 4.
    EXPECT_EQ(result.failed.size(), 6);
    const QString report = bulkReport(result);
    EXPECT_TRUE(report.contains(QStringLiteral("Počet chyb: 6\r\n\r\n")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("009008_------_ex.txt")));
}

// ---- Writing that leaves nothing half-written ----

QStringList entries(const QString& folder) {
    // Hidden entries are listed too, so a leftover temporary file would show up.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(ExportWriting, WritesNewFilesAndReplacesOldOnes) {
    TestEnv env;
    const QString path = env.path(QStringLiteral("a/b/c.txt"));
    QString error;
    ASSERT_TRUE(writeFileSafely(path, "first", &error)) << error.toStdString();
    // The first write created the folders a/b. The second replaces the file, and afterwards the
    // folder holds only c.txt.
    ASSERT_TRUE(writeFileSafely(path, "second", &error));
    EXPECT_EQ(readAll(path), QByteArray("second"));
    EXPECT_EQ(entries(env.path(QStringLiteral("a/b"))), QStringList{QStringLiteral("c.txt")});
}

TEST(ExportWriting, RefusedNamesAndFoldersLeaveNothing) {
    TestEnv env;
    const QString folder = env.path(QStringLiteral("out"));
    QDir().mkpath(folder);
    const QString blocker = env.writeFile(QStringLiteral("out/soubor"), "x");
    // Each refused path gives a system-style Czech message and leaves the folder with only the
    // blocker file. A 300-character name is longer than a file name may be.
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {folder + QStringLiteral("/") + QString(300, QChar(u'a')) + QStringLiteral(".txt"),
         "Syntaxe názvu souboru, adresáře nebo svazku je nesprávná."},
        {blocker + QStringLiteral("/pod.txt"), "Systém nemůže nalézt uvedenou cestu."},
        {folder, "Zadaný název je název složky, ne souboru."},
    };
    for (const auto& t : cases) {
        QString error;
        EXPECT_FALSE(writeFileSafely(t.path, "text", &error));
        EXPECT_EQ(error, QString::fromUtf8(t.message));
        EXPECT_EQ(entries(folder), QStringList{QStringLiteral("soubor")});
    }
    // A blank line separates the heading from the reason.
    EXPECT_EQ(exportErrorText(QStringLiteral("X")),
              QStringLiteral("Chyba při exportu do souboru\r\n\r\nX"));
}

TEST(ExportWriting, AFolderWithoutWritePermissionIsRefused) {
    // Skipped for the superuser, since the permission bits would not stop the write.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
    TestEnv env;
    const QString folder = env.path(QStringLiteral("ro"));
    QDir().mkpath(folder);
    // With read and execute only, the folder can be listed but no file can be created in it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    QString error;
    EXPECT_FALSE(writeFileSafely(folder + QStringLiteral("/x.txt"), "text", &error));
    EXPECT_EQ(error, QStringLiteral("Přístup byl odepřen."));
    // Write permission is restored so the test environment can remove the folder afterwards.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(entries(folder).isEmpty());
}

TEST(ExportWriting, AFullDiskKeepsTheOldFileAndLeavesNoTemporaryOne) {
    TestEnv env;
    const QString path = env.writeFile(QStringLiteral("full/x.txt"), "old");
    // A file size limit fails writes as a full disk does, without filling one.
    struct sigaction ignore {};
    struct sigaction before {};
    // SIGXFSZ is ignored, so going over the limit fails the write with an error instead of ending
    // the process.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &before);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // 1024 bytes is below the 4096 written, so the write must fail part-way.
    small.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    QString error;
    const bool written = writeFileSafely(path, QByteArray(4096, 'y'), &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &before, nullptr);
    // The limit and the handler were restored just above, before any check, so a failed
    // expectation cannot leave them in place.
    EXPECT_FALSE(written);
    EXPECT_EQ(error, QStringLiteral("Na disku není dostatek místa."));
    // The old contents survive, and no temporary file is left beside x.txt.
    EXPECT_EQ(readAll(path), QByteArray("old"));
    EXPECT_EQ(entries(env.path(QStringLiteral("full"))), QStringList{QStringLiteral("x.txt")});
}

}  // namespace
}  // namespace kodex::output::testing
