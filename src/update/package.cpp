// Package files, descriptions and the applicability rule.
#include "update/package.h"

#include <QStringList>

#include "core/tini.h"

namespace kodex::update {

namespace {

// Builds the shared start of every package file name from kSeries, padded to two digits with
// zeros; with kSeries 0 this is "a00".
QString prefix() { return QStringLiteral("a%1").arg(kSeries, 2, 10, QLatin1Char('0')); }

// Takes the text after the last dot, trimmed of surrounding space. A version without dots is read
// whole, and an empty or non-integer last component gives 0.
int lastComponent(const QString& version) {
    bool ok = false;
    const int value = version.trimmed().split(QLatin1Char('.')).last().toInt(&ok);
    return ok ? value : 0;
}

}  // namespace

QString packageDescriptionName() { return prefix() + QStringLiteral(".ini"); }

// The width is a minimum: part 7 gives "a00_007", and a part above 999 simply gets more digits.
QString partFileName(int part, const QString& extension) {
    return prefix() + QLatin1Char('_') + QStringLiteral("%1").arg(part, 3, 10, QLatin1Char('0')) +
           extension;
}

QString programArchiveName() { return prefix() + QStringLiteral("_program.zip"); }

tpackageinfo readPackageDescription(const QString& path, bool test) {
    const tini ini = tini::fromFile(path);
    const auto key = [test](const char* plain, const char* testVariant) {
        return QString::fromUtf8(test ? testVariant : plain);
    };
    tpackageinfo info;
    info.katnum = ini.getInteger(QStringLiteral("Katnum"), 0);
    info.firstPart = ini.getInteger(key("Aktualizace od", "Test aktualizace od"), 0);
    // A missing or zero start becomes INT_MAX, so the check in offerOf that part 1 lies within the
    // range always fails.
    if (info.firstPart == 0) info.firstPart = INT_MAX;
    info.lastPart = ini.getInteger(key("Aktualizace", "Test aktualizace"), 0);
    info.programVersion = ini.getText(key("Program verze", "Test program verze"));
    info.programDate = ini.getText(key("Program datum", "Test program datum"));
    info.programBuild = lastComponent(info.programVersion);
    return info;
}

tpartinfo readPartDescription(const QString& path) {
    const tini ini = tini::fromFile(path);
    return {ini.getText(QStringLiteral("Datum")), ini.getText(QStringLiteral("Popis"))};
}

int currentKatnum(db::Transaction& tr) {
    db::Statement st(tr);
    st.execute(
        QStringLiteral("select KATNUM from GENEZE where ID in (select max(ID) from GENEZE)"));
    // An empty GENEZE gives -1, which offerOf treats as a database without a program build of its
    // own.
    if (!st.next()) return -1;
    const int katnum = static_cast<int>(st.getInt(0));
    st.close();
    return katnum;
}

int programBuild(const QString& version) {
    const int build = lastComponent(version);
    // A last component of 0 and an unreadable one both give 0 here, so both map to
    // kNoProgramBuild.
    return build == 0 ? kNoProgramBuild : build;
}

toffer offerOf(const tpackageinfo& package, int databaseKatnum, int ownBuild, bool local) {
    toffer offer;
    if (package.katnum != databaseKatnum) return offer;
    // Part 1 must lie within firstPart to lastPart. For example, 1 to 3 qualifies, while a start
    // of 2 or an end of 0 does not.
    offer.dataParts = 1 >= package.firstPart && package.lastPart >= 1;
    const int build = databaseKatnum == -1 ? kNoProgramBuild : ownBuild;
    // When the database is not reached locally, the package build is taken as -1, so only an own
    // build below -1 would be offered a program.
    const int packageBuild = local ? package.programBuild : -1;
    offer.program = build < packageBuild;
    return offer;
}

}  // namespace kodex::update
