// The package builder.
#include "datagen/package.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "datagen/corpusbuild.h"
#include "datagen/schema.h"
#include "datagen/wordtables.h"
#include "platform/cp1250.h"
#include "update/archive.h"
#include "update/occurrencemerge.h"
#include "update/package.h"
#include "update/partmerge.h"
#include "update/signature.h"

namespace kodex::datagen {

namespace {

using update::quoteIdentifier;
using update::tcolumn;

// The word index is compared word by word in compareWords, not row by row. In a part it has
// different columns from the data database.
const QString kWords = QStringLiteral("VYSKYTY");

// One part database being written.
struct tpartfile {
    QString path;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Transaction> tr;
    QSet<QString> tablesUsed;
};

// Lines are joined with CR LF, and one more CR LF ends the file, in UTF-8: {"A", "B"} gives
// "A\r\nB\r\n". Raises std::runtime_error with a Czech message when the file cannot be opened.
void writeText(const QString& path, const QStringList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("Soubor %1 nelze zapsat").arg(path).toStdString());
    file.write(lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
}

// A full corpus build with the same word-table hook as the build command. The folder gets its own
// PREDPISY.FDB.
void buildState(const QString& corpus, const QString& folder) {
    BuildOptions options;
    options.wordIndex = [](DataBuilder& builder) { buildWordTables(builder); };
    buildCorpus(corpus, folder, options);
}

// Rows of an ordinary table: the changes go round the parts one after the other.
qint64 compareTable(const QString& table, db::Transaction& oldTr, db::Transaction& newTr,
                    std::vector<tpartfile>& parts, qint64& next) {
    // The columns come from the new state, but the same select runs on both, so the old state must
    // have every one of them.
    const std::vector<tcolumn> columns = update::readColumns(newTr, table);
    QStringList names, values;
    for (size_t i = 0; i < columns.size(); ++i) {
        names << quoteIdentifier(columns[i].name);
        values << QStringLiteral(":P%1").arg(i);
    }
    // Parameters P0, P1 and so on follow the column order, plus ZMENA for the kind of change.
    const QString insertSql = QStringLiteral("insert into %1 (%2,ZMENA) values (%3,:ZMENA)")
                                  .arg(quoteIdentifier(table), names.join(QLatin1Char(',')),
                                       values.join(QLatin1Char(',')));
    // One insert is prepared per part and reused for every row sent to that part.
    std::vector<std::unique_ptr<db::Statement>> inserts;
    for (tpartfile& part : parts) {
        inserts.push_back(std::make_unique<db::Statement>(*part.tr));
        inserts.back()->prepare(insertSql);
    }
    // Both sides are ordered by ID, which the merge below depends on. The ID index found in the
    // old result applies to the new one too, since both run the same select.
    const QString select = QStringLiteral("select %1 from %2 order by ID")
                               .arg(names.join(QLatin1Char(',')), quoteIdentifier(table));
    db::Statement oldRows(oldTr), newRows(newTr);
    oldRows.execute(select);
    newRows.execute(select);
    const int id = oldRows.column(QStringLiteral("ID"));
    bool haveOld = oldRows.next(), haveNew = newRows.next();
    qint64 written = 0;
    const auto emit = [&](const db::Statement& row, const char* kind) {
        // Picks the part and advances the shared counter. With 3 parts and next at 4, the row goes
        // to the second part.
        const size_t n = static_cast<size_t>(next++ % static_cast<qint64>(parts.size()));
        db::Statement& insert = *inserts[n];
        for (size_t i = 0; i < columns.size(); ++i)
            update::bindValue(insert, QStringLiteral("P%1").arg(i), row, static_cast<int>(i),
                              columns[i].type);
        insert.setString(QStringLiteral("ZMENA"), QString::fromLatin1(kind));
        insert.execute();
        parts[n].tablesUsed.insert(table);
        ++written;
    };
    while (haveOld || haveNew) {
        // 0 stands in for an exhausted side, and the have-checks below keep it from being
        // compared.
        const qint64 oldId = haveOld ? oldRows.getInt(id) : 0;
        const qint64 newId = haveNew ? newRows.getInt(id) : 0;
        if (haveOld && (!haveNew || oldId < newId)) {
            emit(oldRows, "D");
            haveOld = oldRows.next();
        } else if (haveNew && (!haveOld || newId < oldId)) {
            emit(newRows, "I");
            haveNew = newRows.next();
        } else {
            // Compares column by column and stops at the first difference.
            bool same = true;
            for (size_t i = 0; i < columns.size() && same; ++i)
                same = update::sameValue(oldRows, newRows, static_cast<int>(i), columns[i].type);
            if (!same) emit(newRows, "U");
            haveOld = oldRows.next();
            haveNew = newRows.next();
        }
    }
    return written;
}

// The word index: per word the entries to remove and to add.
qint64 compareWords(db::Transaction& oldTr, db::Transaction& newTr, std::vector<tpartfile>& parts) {
    std::vector<std::unique_ptr<db::Statement>> inserts;
    for (tpartfile& part : parts) {
        inserts.push_back(std::make_unique<db::Statement>(*part.tr));
        inserts.back()->prepare(QStringLiteral(
            "insert into VYSKYTY (ID,SLOVO,VYSKYTYI,VYSKYTYD) values (:ID,:SLOVO,:I,:D)"));
    }
    // New words take identifiers above every one the old state uses, so that they never meet
    // an existing row.
    qint64 nextId = 0;
    {
        db::Statement max(oldTr);
        max.execute(QStringLiteral("select max(ID) from VYSKYTY"));
        // New words are numbered from the old maximum: with 500 there, the first new word gets
        // 501.
        if (max.next()) nextId = max.getInt(0);
        max.close();
    }
    db::Statement oldRows(oldTr), newRows(newTr);
    const QString select = QStringLiteral("select ID, SLOVO, VYSKYTY from VYSKYTY order by SLOVO");
    oldRows.execute(select);
    newRows.execute(select);
    bool haveOld = oldRows.next(), haveNew = newRows.next();
    qint64 written = 0;
    const auto emit = [&](qint64 id, const QString& word, const std::vector<update::tentry>& add,
                          const std::vector<update::tentry>& remove, const QByteArray& addStored) {
        const size_t n = static_cast<size_t>(written % static_cast<qint64>(parts.size()));
        db::Statement& insert = *inserts[n];
        insert.setInt(QStringLiteral("ID"), id);
        insert.setString(QStringLiteral("SLOVO"), word);
        if (!addStored.isEmpty())
            insert.setBlob(QStringLiteral("I"), addStored);
        else if (add.empty())
            insert.setNull(QStringLiteral("I"));
        else
            insert.setBlob(QStringLiteral("I"), update::deflateList(add));
        if (remove.empty())
            insert.setNull(QStringLiteral("D"));
        else
            insert.setBlob(QStringLiteral("D"), update::deflateList(remove));
        insert.execute();
        parts[n].tablesUsed.insert(kWords);
        ++written;
    };
    while (haveOld || haveNew) {
        // The order of the words is compared on their code page 1250 bytes.
        const QByteArray oldWord = haveOld ? toCp1250(oldRows.getString(1)) : QByteArray();
        const QByteArray newWord = haveNew ? toCp1250(newRows.getString(1)) : QByteArray();
        // A word only in the old state keeps its ID, and its whole old list becomes the removals.
        if (haveOld && (!haveNew || oldWord < newWord)) {
            emit(oldRows.getInt(0), oldRows.getString(1), {},
                 update::inflateList(oldRows.getBlob(2)), {});
            haveOld = oldRows.next();
        } else if (haveNew && (!haveOld || newWord < oldWord)) {
            // A word only in the new state gets a fresh ID. Its stored list is passed on as the
            // additions without being inflated and deflated again.
            emit(++nextId, newRows.getString(1), {}, {}, newRows.getBlob(2));
            haveNew = newRows.next();
        } else {
            // Equal stored lists mean nothing changed, and no row is written.
            const QByteArray oldStored = oldRows.getBlob(2), newStored = newRows.getBlob(2);
            if (oldStored != newStored) {
                const auto before = update::inflateList(oldStored);
                const auto after = update::inflateList(newStored);
                std::vector<update::tentry> add, remove;
                // Both lists are sorted by (idh, offset) with no pair repeated.
                size_t i = 0, j = 0;
                // Entries only before are removed and entries only after are added. At the same
                // key with different bytes, the old entry is removed and the new one added.
                // Example: before keys {1,3}, after keys {3,4}, with equal bytes at 3: remove [1],
                // add [4].
                while (i < before.size() || j < after.size()) {
                    if (j == after.size() ||
                        (i < before.size() && before[i].key() < after[j].key())) {
                        remove.push_back(before[i++]);
                    } else if (i == before.size() || after[j].key() < before[i].key()) {
                        add.push_back(after[j++]);
                    } else {
                        if (memcmp(before[i].bytes, after[j].bytes, sizeof before[i].bytes) != 0) {
                            remove.push_back(before[i]);
                            add.push_back(after[j]);
                        }
                        ++i;
                        ++j;
                    }
                }
                // Lists that differ as stored but decode to the same entries give no row.
                if (!add.empty() || !remove.empty())
                    emit(oldRows.getInt(0), oldRows.getString(1), add, remove, {});
            }
            haveOld = oldRows.next();
            haveNew = newRows.next();
        }
    }
    return written;
}

// The part database's tables: the data database's, each with ZMENA; the word index with its
// two lists instead of its count and list. Tables a part does not use are dropped at the end.
void preparePart(tpartfile& part) {
    createDataDatabase(part.path);
    part.database = std::make_unique<db::Database>();
    part.database->open(part.path, publisherCredentials());
    part.tr = std::make_unique<db::Transaction>(*part.database);
    part.tr->start();
    for (const QString& table : dataTableNames()) {
        if (table == kWords)
            db::executeImmediate(*part.tr,
                                 QStringLiteral("alter table VYSKYTY drop POCET, drop VYSKYTY, add "
                                                "VYSKYTYI BLOB SUB_TYPE BINARY, add VYSKYTYD BLOB "
                                                "SUB_TYPE BINARY"));
        else
            db::executeImmediate(*part.tr,
                                 QStringLiteral("alter table %1 add ZMENA CHAR(1)").arg(table));
    }
    // A part may delete a row and insert another with the same unique value; the part's
    // tables only carry rows, so their unique indexes go.
    for (const char* index : {"CPERIODIKA_KOD", "CUCINNOST_DATUM", "VYSKYTY_SLOVO"})
        db::executeImmediate(*part.tr,
                             QStringLiteral("drop index %1").arg(QString::fromLatin1(index)));
    // Commits the schema changes, then starts a new transaction for the rows, so the inserts run
    // against the committed table definitions.
    part.tr->commit();
    part.tr->start();
}

void finishPart(tpartfile& part) {
    // Commits the rows, then drops the unused tables in a new transaction. A part without word
    // changes therefore has no VYSKYTY table.
    part.tr->commit();
    part.tr->start();
    for (const QString& table : dataTableNames())
        if (!part.tablesUsed.contains(table))
            db::executeImmediate(*part.tr, QStringLiteral("drop table %1").arg(table));
    part.tr->commit();
    part.tr.reset();
    part.database->close();
    part.database.reset();
    // The lock file the database layer keeps beside an attached database is no part of the
    // package.
    QFile::remove(part.path + QStringLiteral(".lock"));
}

// Called on the old state: the package states the KATNUM it applies to.
int katnumOf(db::Transaction& tr) { return update::currentKatnum(tr); }

// DATAKEDNI of the GENEZE row with the highest ID, read as days after the base day in the code and
// formatted day.month.year. Gives an empty string when there is no row or the value is null.
QString releaseDate(db::Transaction& tr) {
    db::Statement st(tr);
    st.execute(
        QStringLiteral("select DATAKEDNI from GENEZE where ID in (select max(ID) from GENEZE)"));
    QString text;
    if (st.next() && !st.isNull(0))
        text = QDate(1899, 12, 30).addDays(st.getDate(0)).toString(QStringLiteral("d.M.yyyy"));
    st.close();
    return text;
}

// The program archive and its detached signature; returns both as items of the whole archive.
std::vector<std::pair<QString, QString>> writeProgram(const ProgramOptions& program,
                                                      const QDir& out) {
    std::vector<std::pair<QString, QString>> files;
    const QDir folder(program.folder);
    QDirIterator it(program.folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.push_back({folder.relativeFilePath(path), path});
    }
    std::sort(files.begin(), files.end());
    const QString archive = out.absoluteFilePath(update::programArchiveName());
    update::writeArchive(archive, files);
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Archiv %1 nelze přečíst").arg(archive).toStdString());
    const QByteArray signature = update::signMessage(file.readAll(), program.key);
    QFile sig(archive + QStringLiteral(".sig"));
    if (!sig.open(QIODevice::WriteOnly | QIODevice::Truncate) || sig.write(signature) != 64)
        throw std::runtime_error(QStringLiteral("Podpis archivu nelze zapsat").toStdString());
    return {{update::programArchiveName(), archive},
            {update::programArchiveName() + QStringLiteral(".sig"), sig.fileName()}};
}

}  // namespace

PackageSummary buildPackage(const QString& oldCorpus, const QString& newCorpus,
                            const QString& outFolder, int partCount,
                            const ProgramOptions& program) {
    // The temporary folder holds both built states and is removed with scratch when the function
    // returns.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw std::runtime_error(QStringLiteral("Dočasnou složku nelze vytvořit").toStdString());
    const QString oldFolder = scratch.filePath(QStringLiteral("stary"));
    const QString newFolder = scratch.filePath(QStringLiteral("novy"));
    buildState(oldCorpus, oldFolder);
    buildState(newCorpus, newFolder);
    return packageFromDatabases(QDir(oldFolder).filePath(QStringLiteral("PREDPISY.FDB")),
                                QDir(newFolder).filePath(QStringLiteral("PREDPISY.FDB")), outFolder,
                                partCount, program);
}

PackageSummary packageFromDatabases(const QString& oldDatabase, const QString& newDatabase,
                                    const QString& outFolder, int partCount,
                                    const ProgramOptions& program) {
    // A part count below 1 is taken as 1.
    if (partCount < 1) partCount = 1;
    if (!QDir().mkpath(outFolder))
        throw std::runtime_error(
            QStringLiteral("Složku %1 nelze připravit").arg(outFolder).toStdString());
    const QDir out(outFolder);
    PackageSummary summary;
    summary.parts = partCount;
    QString date;
    {
        db::Database oldDb, newDb;
        oldDb.open(oldDatabase, publisherCredentials());
        newDb.open(newDatabase, publisherCredentials());
        db::Transaction oldTr(oldDb), newTr(newDb);
        oldTr.start();
        newTr.start();
        // KATNUM comes from the old state, and the release date from the new one.
        summary.katnum = katnumOf(oldTr);
        date = releaseDate(newTr);

        std::vector<tpartfile> parts(static_cast<size_t>(partCount));
        for (int n = 1; n <= partCount; ++n) {
            tpartfile& part = parts[static_cast<size_t>(n - 1)];
            part.path = out.absoluteFilePath(update::partFileName(n, QStringLiteral(".FDB")));
            // Any file left under the part's name is removed before the part database is created.
            QFile::remove(part.path);
            preparePart(part);
        }
        // Shared by all ordinary tables. With 2 parts, a table with 3 changes fills parts 1, 2, 1,
        // and the next table's first change goes to part 2.
        qint64 next = 0;
        for (const QString& table : dataTableNames())
            if (table != kWords) summary.rows += compareTable(table, oldTr, newTr, parts, next);
        // Word changes are counted apart from rows and go through the parts on their own rotation.
        summary.words = compareWords(oldTr, newTr, parts);
        for (tpartfile& part : parts) finishPart(part);
    }

    // The lines of the package description: the KATNUM the package applies to, the first part
    // number and the number of parts. With a program, its version and date follow.
    QStringList description = {QStringLiteral("Katnum=%1").arg(summary.katnum),
                               QStringLiteral("Aktualizace od=1"),
                               QStringLiteral("Aktualizace=%1").arg(partCount)};
    std::vector<std::pair<QString, QString>> whole;
    if (!program.folder.isEmpty()) {
        description << QStringLiteral("Program verze=%1").arg(program.version)
                    << QStringLiteral("Program datum=%1").arg(program.date);
        whole = writeProgram(program, out);
    }
    writeText(out.absoluteFilePath(update::packageDescriptionName()), description);
    // The description is put first, so a00.zip holds it, then the program archive and its
    // signature, then the .ini and .FDB of each part in order.
    whole.insert(whole.begin(), {update::packageDescriptionName(),
                                 out.absoluteFilePath(update::packageDescriptionName())});
    for (int n = 1; n <= partCount; ++n) {
        const QString ini = update::partFileName(n, QStringLiteral(".ini"));
        const QString fdb = update::partFileName(n, QStringLiteral(".FDB"));
        // Each part gets its own description, with the new state's release date and "part n of N".
        writeText(out.absoluteFilePath(ini),
                  {QStringLiteral("Datum=%1").arg(date),
                   QStringLiteral("Popis=Aktualizace právních předpisů, část %1 z %2")
                       .arg(n)
                       .arg(partCount)});
        // Each part's own zip holds only its database.
        update::writeArchive(out.absoluteFilePath(update::partFileName(n, QStringLiteral(".zip"))),
                             {{fdb, out.absoluteFilePath(fdb)}});
        whole.push_back({ini, out.absoluteFilePath(ini)});
        whole.push_back({fdb, out.absoluteFilePath(fdb)});
    }
    // The whole package, with every file under its bare name.
    update::writeArchive(out.absoluteFilePath(QStringLiteral("a00.zip")), whole);
    return summary;
}

}  // namespace kodex::datagen
