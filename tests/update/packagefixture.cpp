// The update tests' corpora and comparisons.
#include "packagefixture.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "datagen/corpusbuild.h"
#include "datagen/schema.h"
#include "datagen/wordtables.h"
#include "db/firebird.h"
#include "support/testenv.h"
#include "update/occurrencemerge.h"
#include "update/partmerge.h"

using namespace Qt::Literals::StringLiterals;

namespace kodex::updatetest {

namespace {

// The new collection repeats both of these lines and adds a second issue.
const char kCollectionOld[] =
    "@periodikum 1 Sb. 1945-01-01 Sbírka zákonů\n"
    "@vydání 1 2020-12-31 50/2020 18 Zkušební sbírka\n";
const char kCollectionNew[] =
    "@periodikum 1 Sb. 1945-01-01 Sbírka zákonů\n"
    "@vydání 1 2020-12-31 50/2020 18 Zkušební sbírka\n"
    "@vydání 2 2021-01-31 10/2021 18 Zkušební sbírka\n";

// The number fills both the act's number and its částka, the title goes into @název and under the
// heading, and the two sections become the bodies of § 1 and § 2; act(3, ...) yields an act headed
// "@předpis 3/2020 Sb.".
QByteArray act(int number, const char* title, const char* section1, const char* section2) {
    return QStringLiteral(
               "@předpis %1/2020 Sb.\n@částka %1\n@vydáno 2020-01-10\n@název %2\n\n"
               "@znění 2020-02-01\n\n@nadpis\n{zarovnání střed}{b}ZÁKON{/b}\n%2\n\n"
               "@§ 1\n§ 1\n%3\n\n@§ 2\n§ 2\n%4\n")
        .arg(number)
        .arg(QString::fromUtf8(title), QString::fromUtf8(section1), QString::fromUtf8(section2))
        .toUtf8();
}

}  // namespace

// Between old and new, act 1 changes one word in § 1, act 2 is removed, act 3 is added and act 5
// stays the same, so an update must change, delete, add and keep one act each, along with the
// extra issue.
void writeCorpora(const TestEnv& env) {
    env.writeFile(u"old/collection.txt"_s, kCollectionOld);
    env.writeFile(u"old/acts/1.txt"_s,
                  act(1, "Zákon o pozemcích", "Vlastník pozemku pečuje o jeho stav.",
                      "Obec vede seznam pozemků."));
    env.writeFile(u"old/acts/2.txt"_s,
                  act(2, "Zákon o obcích", "Obec spravuje své záležitosti.", "Obec má svůj znak."));
    env.writeFile(u"old/acts/5.txt"_s,
                  act(5, "Zákon o vodách", "Voda je chráněna.", "Obec chrání vodní zdroje."));
    env.writeFile(u"new/collection.txt"_s, kCollectionNew);
    env.writeFile(u"new/acts/1.txt"_s,
                  act(1, "Zákon o pozemcích", "Vlastník pozemku pečuje o jeho čistotu.",
                      "Obec vede seznam pozemků."));
    env.writeFile(u"new/acts/3.txt"_s,
                  act(3, "Zákon o lesích", "Lesy jsou národní bohatství.", "Obec pečuje o lesy."));
    env.writeFile(u"new/acts/5.txt"_s,
                  act(5, "Zákon o vodách", "Voda je chráněna.", "Obec chrání vodní zdroje."));
}

void build(const QString& corpus, const QString& folder) {
    datagen::BuildOptions options;
    // The word-index hook builds the word tables, so VYSKYTY exists and can be compared in
    // contents.
    options.wordIndex = [](datagen::DataBuilder& b) { datagen::buildWordTables(b); };
    datagen::buildCorpus(corpus, folder, options);
}

tcontents contents(const QString& folder) {
    db::Database database;
    // Reads the database built into folder, using the publisher's credentials.
    database.open(QDir(folder).filePath(u"PREDPISY.FDB"_s), datagen::publisherCredentials());
    db::Transaction tr(database);
    tr.start();
    tcontents c;
    for (const QString& table : datagen::dataTableNames()) {
        db::Statement st(tr);
        // VYSKYTY is compared word by word on the decoded lists and not by a hash of the stored
        // blob, so two lists with the same entries compare equal however they are stored; POCET
        // must also equal the number of entries.
        if (table == u"VYSKYTY"_s) {
            st.execute(u"select SLOVO, POCET, VYSKYTY from VYSKYTY"_s);
            while (st.next()) {
                QByteArray entries;
                const auto list = update::inflateList(st.getBlob(2));
                for (const auto& e : list)
                    entries.append(reinterpret_cast<const char*>(e.bytes), 22);
                EXPECT_EQ(st.getInt(1), static_cast<qint64>(list.size()))
                    << st.getString(0).toStdString();
                c.words[st.getString(0)] = entries;
            }
            continue;
        }
        const auto columns = update::readColumns(tr, table);
        // Ordering by ID makes the hash depend only on the rows' contents and not on the order in
        // which they are stored; every other data table is expected to have an ID column.
        st.execute(u"select * from "_s + table + u" order by ID"_s);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        while (st.next()) {
            for (int i = 0; i < st.columnCount(); ++i) {
                // NULL is hashed as a marker, BLOB columns as raw bytes and everything else as
                // UTF-8 text; the "|" after every column makes rows such as "ab","c" and "a","bc"
                // hash differently.
                hash.addData(st.isNull(i) ? QByteArray("<null>")
                             : columns[static_cast<size_t>(i)].type == u"BLOB"_s
                                 ? st.getBlob(i)
                                 : st.getString(i).toUtf8());
                hash.addData(QByteArray("|"));
            }
        }
        // Only the SHA-256 digest of each table is kept, so a difference shows which table differs
        // but not which row.
        c.tables[table] = hash.result();
    }
    return c;
}

QString writeKey(const QString& path) {
    // Makes a new Ed25519 key on every call; a failed EXPECT records the failure but does not stop
    // the function, so the path is returned either way.
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    EXPECT_NE(key, nullptr);
    BIO* bio = BIO_new(BIO_s_mem());
    // The private key is written as PEM with no cipher and no passphrase.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    // data points into the BIO's own buffer, so the file must be written before BIO_free.
    const long size = BIO_get_mem_data(bio, &data);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data, size);
    BIO_free(bio);
    EVP_PKEY_free(key);
    return path;
}

}  // namespace kodex::updatetest
