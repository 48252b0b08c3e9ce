// The demo collection: it builds, and its hand-written acts are linked as intended.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "datagen/demo.h"
#include "dbcheck.h"
#include "selfcheckrun.h"
#include "support/testenv.h"

using namespace kodex::datagen;

namespace {

TEST(Demo, BuildsTheDemoCollection) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PREDPISY.FDB"));
    generateDemo(path);
    DataReader r(path);
    EXPECT_GE(r.scalar(QStringLiteral("select count(*) from KODEXY")), 10);
    EXPECT_EQ(r.scalar(QStringLiteral("select count(*) from NOVELY where FAZE=2")), 1);
    EXPECT_EQ(r.rows(QStringLiteral("select NAZEV2 from KODEXY where CISLO=262 and ROK=2006")),
              QStringList(QStringLiteral("Zákoník práce")));
    // The labour code's § 4 links to the civil code in force in each of its versions: the old
    // code's first version, then every version of the new one.
    EXPECT_EQ(
        r.rows(QStringLiteral("select T.ROK from ODKAZY O, HLADINY H, USTANOVENI U, KODEXY T where "
                              "H.ID=O.KAM and U.ID=H.USTANOVENI and T.ID=U.KODEX order by O.ID")),
        QStringList({QStringLiteral("1964"), QStringLiteral("2012"), QStringLiteral("2012")}));

    // Test mode finds nothing in it: every provision is labelled, and both links of § 4 lead
    // into the civil code, not somewhere inside the labour code itself.
    kodex::TestEnv env;
    const QString protocol = runSelfCheck(dir.path(), env.path(QStringLiteral("protokol.txt")));
    EXPECT_EQ(protocolFindings(protocol), QStringList());
    EXPECT_TRUE(protocol.contains(QStringLiteral("*** POČET EXCEPTIONS: 0 ***")));
}

}  // namespace
