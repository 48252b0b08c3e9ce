// The two small corpora of the update tests, their databases and packages, and the contents
// of a data database as the update tests compare them.
//
// Old: 1/2020, 2/2020 and 5/2020 Sb. New: 1/2020 with its § 1 changed (STAV gone, ČISTOTU new),
// 2/2020 gone, 3/2020 new (LESY, BOHATSTVÍ new), 5/2020 as before, and a second release. Both
// releases carry KATNUM 18.
#pragma once

#include <QByteArray>
#include <QString>
#include <map>

namespace kodex {
class TestEnv;
}

namespace kodex::updatetest {

// Writes the corpora into env's folders "old" and "new".
void writeCorpora(const TestEnv& env);

// Builds corpus into folder/PREDPISY.FDB with its word index, as kodex-datagen build does.
void build(const QString& corpus, const QString& folder);

// Every row of every ordinary table, and per word the entries of its list (the word index's
// IDs of new words differ from a fresh build by design).
struct tcontents {
    std::map<QString, QByteArray> tables;
    std::map<QString, QByteArray> words;
    bool operator==(const tcontents&) const = default;
};

// The contents of folder/PREDPISY.FDB.
tcontents contents(const QString& folder);

// Writes a new Ed25519 private key as a PEM file at path and returns path.
QString writeKey(const QString& path);

}  // namespace kodex::updatetest
