// Update packages: "kodex-datagen package OLDCORPUS NEWCORPUS OUTDIR [--parts=N]".
//
// Both states of the corpus are built into data databases (in a scratch folder) exactly as
// "build" makes them, and compared table by table: a row whose ID only the new state has is
// inserted ("I"), one whose ID only the old state has is deleted ("D"), one whose values differ
// is updated ("U"). The word index is compared word by word: the entries only the old list has
// are to be removed, those only the new one has to be added, so that applying the package to the
// old database gives every list of the new one. The changes are spread over N part databases
// (in the order of the tables and IDs); the package description names the KATNUM of the old
// state, the one the package is built for. OUTDIR receives a00.ini, a00_NNN.ini, a00_NNN.FDB,
// a00_NNN.zip (a part archive as a server keeps it) and a00.zip (the whole package).
#pragma once

#include <QString>

namespace kodex::datagen {

// A new program for the package: every file of folder goes into a00_program.zip, signed with
// the Ed25519 private key in the PEM file key (a00_program.zip.sig), and the description names
// version ("Program verze") and date ("Program datum"). Left with an empty folder, the package
// carries no program.
struct ProgramOptions {
    QString folder;
    QString key;
    QString version;
    QString date;
};

struct PackageSummary {
    int parts = 0;
    qint64 rows = 0;   // rows of ordinary tables in all parts
    qint64 words = 0;  // words of the word index in all parts
    int katnum = -1;   // the KATNUM the package is built for
};

// Builds the package. Raises CorpusError for mistakes in either corpus, db::Error for database
// failures, std::runtime_error (Czech text) for files that cannot be written. parts is at
// least 1.
PackageSummary buildPackage(const QString& oldCorpus, const QString& newCorpus,
                            const QString& outFolder, int parts,
                            const ProgramOptions& program = {});

// The same from the two states already built: the data databases oldDatabase and newDatabase
// (neither attached elsewhere). Raises db::Error and std::runtime_error as above.
PackageSummary packageFromDatabases(const QString& oldDatabase, const QString& newDatabase,
                                    const QString& outFolder, int parts,
                                    const ProgramOptions& program = {});

}  // namespace kodex::datagen
