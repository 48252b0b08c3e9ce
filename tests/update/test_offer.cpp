// Whether a package applies: KATNUM, the first and last part, the program builds of the running
// program and of the package, and a database reached through a server.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "update/package.h"

using namespace kodex::update;

namespace {

tpackageinfo package(int katnum, int first, int last, const char* version) {
    tpackageinfo p;
    p.katnum = katnum;
    p.firstPart = first;
    p.lastPart = last;
    p.programVersion = QString::fromLatin1(version);
    p.programBuild = QString::fromLatin1(version).split(QLatin1Char('.')).last().toInt();
    return p;
}

// offerOf decides from the package description, the database's own KATNUM, the running program's
// build and whether the source is local.
TEST(PackageOffer, FollowsKatnumPartsProgramBuildsAndTheServer) {
    // data and program are the two expected answers: whether data parts are offered and whether a
    // program is offered.
    struct tcase {
        const char* name;
        tpackageinfo package;
        int katnum;
        const char* ownVersion;
        bool local;
        bool data, program;
    };
    const tcase cases[] = {
        {"parts from 1 apply", package(18, 1, 3, ""), 18, "3.1.0.12", true, true, false},
        {"another KATNUM offers nothing", package(17, 1, 3, "3.1.0.99"), 18, "3.1.0.12", true,
         false, false},
        {"parts from 2 are not offered", package(18, 2, 3, ""), 18, "3.1.0.12", true, false, false},
        {"no \"Aktualizace od\": no parts", package(18, INT_MAX, 3, "3.1.0.13"), 18, "3.1.0.12",
         true, false, true},
        {"build 12 is offered 13", package(18, INT_MAX, 0, "3.1.0.13"), 18, "3.1.0.12", true, false,
         true},
        {"build 12 is not offered 12", package(18, INT_MAX, 0, "3.1.0.12"), 18, "3.1.0.12", true,
         false, false},
        {"build 0 is never offered a program", package(18, INT_MAX, 0, "3.1.0.99"), 18, "3.1.0.0",
         true, false, false},
        {"a server is never offered a program", package(18, 1, 1, "3.1.0.13"), 18, "3.1.0.12",
         false, true, false},
        {"a database without GENEZE is never offered a program",
         package(-1, INT_MAX, 0, "3.1.0.13"), -1, "3.1.0.12", true, false, false},
    };
    for (const tcase& c : cases) {
        // programBuild parses the running program's version string the same way the helper above
        // does.
        const toffer offer =
            offerOf(c.package, c.katnum, programBuild(QString::fromLatin1(c.ownVersion)), c.local);
        EXPECT_EQ(offer.dataParts, c.data) << c.name;
        EXPECT_EQ(offer.program, c.program) << c.name;
    }
}

// readPackageDescription's second argument switches from the plain keys to their "Test ..."
// variants.
TEST(PackageOffer, DescriptionReadsTheKeysOrTheirTestVariants) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a00.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The lines end in CRLF, and " aktualizace = 4" has leading spaces, padding around '=' and a
    // lowercase start, yet it is read as the last part, 4.
    file.write(
        "Katnum=18\r\nAktualizace od=1\r\n aktualizace = 4\r\nTest aktualizace od=1\r\n"
        "Test aktualizace=7\r\nProgram verze=3.1.0.13\r\nProgram datum=1.2.2027\r\n");
    file.close();
    const tpackageinfo plain = readPackageDescription(path, false);
    EXPECT_EQ(plain.katnum, 18);
    EXPECT_EQ(plain.firstPart, 1);
    EXPECT_EQ(plain.lastPart, 4);
    EXPECT_EQ(plain.programBuild, 13);
    EXPECT_EQ(plain.programDate, QStringLiteral("1.2.2027"));
    const tpackageinfo test = readPackageDescription(path, true);
    EXPECT_EQ(test.lastPart, 7);
    EXPECT_EQ(test.programBuild, 0);  // no "Test program verze"
    // Part numbers are zero-padded to at least three digits, and 1234 keeps all four.
    EXPECT_EQ(partFileName(7, QStringLiteral(".FDB")), QStringLiteral("a00_007.FDB"));
    EXPECT_EQ(partFileName(1234, QStringLiteral(".zip")), QStringLiteral("a00_1234.zip"));
}

}  // namespace
