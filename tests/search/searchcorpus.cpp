// The search tests' collection (see searchcorpus.h).
#include "searchcorpus.h"

#include <zlib.h>

#include <QDir>

#include "datagen/builder.h"
#include "datagen/formatstream.h"
#include "datagen/schema.h"
#include "datagen/wordtables.h"
#include "db/firebird.h"

namespace kodex::searchtest {

using namespace datagen;

namespace {

// Fills a provision with path in two of its fields, the stored form of text and an empty byte
// array; kind and hierarchy are passed through unchanged.
Provision provision(const QString& path, QChar kind, int hierarchy, const QString& text) {
    return {path, hierarchy, kind, path, storedText(text), QByteArray()};
}

// The seven provisions of 1/2020, where second only switches § 2 between "starý" and "nový". In §
// 1, 13 x's plus the two spaces around them make the 15 characters between "alfa" and "beta". 14
// y's make the 16 between "gama" and "delta". § 3 repeats "opak" 700 times, more than the
// 500-group limit the engine tests check.
std::vector<Provision> mainAct(bool second) {
    QString repeated;
    for (int i = 0; i < 700; ++i) repeated += QStringLiteral("opak ");
    return {
        provision(QStringLiteral("nadpis"), u'Z', 1,
                  QStringLiteral("PŘEDPIS\nze dne 1. ledna 2020")),
        provision(QStringLiteral("par1"), u'T', 6,
                  QStringLiteral("§ 1\nalfa %1 beta a gama %2 delta.")
                      .arg(QString(13, u'x'), QString(14, u'y'))),
        provision(QStringLiteral("par1o1"), u'T', 7,
                  QStringLiteral("(1) Podle zákona a zákonem zaměstnanost zaměstnavatelskými "
                                 "zaměstnavatelskýmiy, 1/2005, 1/2005-ab, 1/2005-abc omega")),
        provision(QStringLiteral("pozn1"), u'P', 0, QStringLiteral("1) fusnota")),
        provision(QStringLiteral("redakce"), u'R', 0, QStringLiteral("glosa")),
        provision(QStringLiteral("par2"), u'T', 6,
                  QStringLiteral("§ 2\nx psí %1 kazisvět škůdce záškodník daně")
                      .arg(second ? QStringLiteral("nový") : QStringLiteral("starý"))),
        provision(QStringLiteral("par3"), u'T', 6, QStringLiteral("§ 3\n") + repeated),
    };
}

// Builds one 22-byte stored entry: idh in bytes 0–3 and offset in bytes 4–7, both little-endian,
// with every other byte zero. It is the same layout pack uses in the occurrence-list tests.
QByteArray entry(qint32 idh, qint32 offset) {
    QByteArray e(22, '\0');
    for (int i = 0; i < 4; ++i) {
        e[i] = char(idh >> (8 * i));
        e[4 + i] = char(offset >> (8 * i));
    }
    return e;
}

// Reopens the finished database and overwrites the VYSKYTY lists of three words in one
// transaction. KAZISVĚT gets bytes that are no zlib stream. ŠKŮDCE gets a valid stream of one
// entry plus a stray byte. ZÁŠKODNÍK gets two entries at one level with offset 9 before offset 3.
void damage(const QString& path, int level) {
    db::Database database;
    database.open(path, publisherCredentials());
    db::Transaction tr(database);
    tr.start();
    db::Statement st(tr);
    const struct {
        QString word;
        QByteArray list;
    } damaged[] = {
        {QStringLiteral("KAZISVĚT"), QByteArray("not a zlib stream at all")},
        {QStringLiteral("ŠKŮDCE"), deflated(entry(level, 3) + QByteArray(1, 'x'))},
        {QStringLiteral("ZÁŠKODNÍK"), deflated(entry(level, 9) + entry(level, 3))},
    };
    // All three updates share the transaction, which is committed once after the loop.
    for (const auto& d : damaged) {
        st.prepare(QStringLiteral("update VYSKYTY set VYSKYTY=:L where SLOVO=:S"));
        st.setBlob(QStringLiteral("L"), d.list);
        st.setString(QStringLiteral("S"), d.word);
        st.execute();
    }
    tr.commit();
}

}  // namespace

// Compresses bytes into one zlib stream. The buffer is sized by compressBound, the worst case, and
// then shrunk to the length compress writes back.
QByteArray deflated(const QByteArray& bytes) {
    uLongf length = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    compress(reinterpret_cast<Bytef*>(out.data()), &length,
             reinterpret_cast<const Bytef*>(bytes.constData()), uLong(bytes.size()));
    out.resize(qsizetype(length));
    return out;
}

int searchDay() { return dayNumber(2020, 12, 31); }

// The builder lives in its own block, so it is gone before damage reopens the same file.
tcorpus writeSearchCorpus(const QString& folder) {
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/PREDPISY.FDB");
    tcorpus c;
    int level = 0;
    {
        DataBuilder b(path);
        b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
        c.act =
            b.addAct({0, 1, 2020, 1, 1, dayNumber(2020, 1, 1), 1, 9,
                      QStringLiteral("Zákon o hledání"), QStringLiteral("Zákon o hledání"), false});
        c.amending = b.addAct({0, 2, 2020, 1, 2, dayNumber(2020, 5, 1), 1, 1,
                               QStringLiteral("Novela"), QStringLiteral("Novela"), true});
        c.second = b.addAct({0, 3, 2020, 1, 3, dayNumber(2020, 5, 1), 1, 1,
                             QStringLiteral("Druhý zákon"), QStringLiteral("Druhý zákon"), false});
        c.firstIdn = b.addEvent({0, c.act, 0, u'A', dayNumber(2020, 1, 1), 1, 1});
        b.addVersion(c.firstIdn, mainAct(false));
        // The amending act's own version holds a single § 1 with "kmotr".
        const int own = b.addEvent({0, c.amending, 0, u'A', dayNumber(2020, 6, 1), 1, 1});
        b.addVersion(own,
                     {provision(QStringLiteral("par1"), u'T', 6, QStringLiteral("§ 1\nkmotr"))});
        // Version 2 of 1/2020 is tied to the amending act and starts on 1.6.2020, the same day as
        // the amendment's own event.
        c.secondIdn = b.addEvent({0, c.act, c.amending, u'N', dayNumber(2020, 6, 1), 1, 1});
        // Counting one level per provision in mainAct's order (heading, § 1, its paragraph,
        // footnote, comment, § 2), five past version 2's first level is § 2, which holds the
        // damaged words.
        level = b.addVersion(c.secondIdn, mainAct(true)).firstLevel + 5;
        const int third = b.addEvent({0, c.second, 0, u'A', dayNumber(2020, 6, 1), 1, 1});
        b.addVersion(third, {provision(QStringLiteral("par1"), u'T', 6,
                                       QStringLiteral("§ 1\nalfa beta kmín"))});
        // The word tables are built only after every version is added, so all texts are indexed.
        buildWordTables(b);
        b.finish();
    }
    // Damage comes after the build, so it overwrites lists that buildWordTables wrote.
    damage(path, level);
    return c;
}

}  // namespace kodex::searchtest
