// Update packages: the names of their files, the package description and the rules that decide
// whether a package applies to a data database.
//
// A package is a set of files named "a00" + suffix + extension: a00.ini (the package
// description), a00_001.ini / a00_001.FDB (part 1's description and database), a00_001.zip
// (part 1's archive, as a server keeps it) and a00_program.zip (the program archive).
#pragma once

#include <QString>
#include <climits>

#include "db/firebird.h"

namespace kodex::update {

// The series number every package carries.
inline constexpr int kSeries = 0;
// The program build that is never older than a package's.
inline constexpr int kNoProgramBuild = 2147483646;

// The name of the package description ("a00.ini").
QString packageDescriptionName();
// The name of part n's file with extension (".ini", ".FDB", ".zip"): "a00_007.FDB".
QString partFileName(int part, const QString& extension);
// The name of the program archive ("a00_program.zip").
QString programArchiveName();

// What a package description says.
struct tpackageinfo {
    int katnum = -1;
    int firstPart = INT_MAX;  // "Aktualizace od"; 0 or missing reads as INT_MAX: no data parts
    int lastPart = 0;         // "Aktualizace"
    QString programVersion;   // "Program verze", four dot-separated numbers
    QString programDate;      // "Program datum"
    int programBuild = 0;     // the last component of programVersion, 0 when not a number
};

// Reads a package description file; test takes the test variants of the keys. Raises
// std::runtime_error (Czech text) when the file cannot be read.
tpackageinfo readPackageDescription(const QString& path, bool test);

// "Datum" and "Popis" of a part description file. Raises std::runtime_error when unreadable.
struct tpartinfo {
    QString date;
    QString description;
};
tpartinfo readPartDescription(const QString& path);

// The current KATNUM of a data database: that of its GENEZE row with the greatest ID, or -1
// when it has no row. Raises db::Error.
int currentKatnum(db::Transaction& tr);

// The program's build from its four-part version text: the last component, or kNoProgramBuild
// when it is 0 or not a number.
int programBuild(const QString& version);

// What a package offers a database.
struct toffer {
    bool dataParts = false;  // parts 1 to lastPart are to be applied
    bool program = false;    // the package's program is newer
    bool applies() const { return dataParts || program; }
};

// The rule: the package applies when its KATNUM equals the database's and its parts start at 1
// (and there is at least one) or its program is newer. A database reached through a server is
// never offered a program; neither is a database without a GENEZE row (databaseKatnum -1).
toffer offerOf(const tpackageinfo& package, int databaseKatnum, int ownBuild, bool local);

}  // namespace kodex::update
