// Backup and restore of the user's notes and bookmarks.
#include "userdata/backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "core/databases.h"
#include "core/helpers.h"
#include "db/firebird.h"
#include "platform/cp1250.h"
#include "userdata/work.h"

namespace kodex::userdata {

namespace {

// The backup's tables have no UID column: a backup holds one user's notes, keyed by KODEX and
// CESTA.
const QString kCreateNotes = QStringLiteral(
    "create table POZNAMKY (KODEX     INTEGER     not null, CESTA     VARCHAR(80) not null, "
    "NAZEV     VARCHAR(180), TEXT      BLOB, VYTVORENI TIMESTAMP, ZMENA     TIMESTAMP, "
    "X         INTEGER, Y         INTEGER, Z         INTEGER, "
    "constraint PKPOZNAMKY primary key (KODEX, CESTA))");
// Bookmarks in the backup are keyed by ID alone.
const QString kCreateBookmarks = QStringLiteral(
    "create table ZALOZKY (ID    INTEGER not null, KODEX INTEGER, CESTA VARCHAR(80), "
    "NAZEV VARCHAR(80), X     INTEGER, Y     INTEGER, Z     INTEGER, "
    "constraint PKZALOZKY primary key (ID))");

// These lengths are the VARCHAR sizes of the create statements above. readBackup refuses longer
// values, so restored values fit those columns.
constexpr int kPathLength = 80;
constexpr int kNoteNameLength = 180;
constexpr int kBookmarkNameLength = 80;

// A null column becomes an empty optional, so nulls survive the copy instead of turning into 0 or
// an empty string.
std::optional<qint64> intOrNull(const db::Statement& st, int col) {
    if (st.isNull(col)) return std::nullopt;
    return st.getInt(col);
}
std::optional<double> timeOrNull(const db::Statement& st, int col) {
    if (st.isNull(col)) return std::nullopt;
    return st.getTimestamp(col);
}
std::optional<QString> textOrNull(const db::Statement& st, int col) {
    if (st.isNull(col)) return std::nullopt;
    return st.getString(col);
}
// Each bindValue overload binds an empty optional as SQL null.
void bindValue(db::Statement& st, const QString& name, const std::optional<qint64>& v) {
    if (v)
        st.setInt(name, *v);
    else
        st.setNull(name);
}
void bindValue(db::Statement& st, const QString& name, const std::optional<double>& v) {
    if (v)
        st.setTimestamp(name, *v);
    else
        st.setNull(name);
}
void bindValue(db::Statement& st, const QString& name, const std::optional<QString>& v) {
    if (v)
        st.setString(name, *v);
    else
        st.setNull(name);
}

// One note row. act holds KODEX and path holds CESTA, and the TEXT blob is kept as raw bytes.
struct tnoterecord {
    qint32 act = 0;
    QString path;
    std::optional<QString> name;
    std::optional<QByteArray> text;
    std::optional<double> created, changed;
    std::optional<qint64> x, y, z;
};

// One bookmark row. Everything but the ID may be null, because an unassigned slot in the profile
// has no KODEX.
struct tbookmarkrecord {
    qint32 id = 0;
    std::optional<qint64> act;
    std::optional<QString> path, name;
    std::optional<qint64> x, y, z;
};

// The selects use these lists, and readNote and the bookmark readers depend on their column order.
const char* const kNoteColumns = "KODEX, CESTA, NAZEV, TEXT, VYTVORENI, ZMENA, X, Y, Z";
const char* const kBookmarkColumns = "ID, KODEX, CESTA, NAZEV, X, Y, Z";

// Reads a note row whose columns are in kNoteColumns order; false when KODEX or CESTA is null.
bool readNote(const db::Statement& st, int first, tnoterecord& n) {
    // A row without its key is not read. The backup skips such rows, while restore's check refuses
    // the whole file.
    if (st.isNull(first) || st.isNull(first + 1)) return false;
    n.act = qint32(st.getInt(first));
    n.path = st.getString(first + 1);
    n.name = textOrNull(st, first + 2);
    if (!st.isNull(first + 3)) n.text = st.getBlob(first + 3);
    n.created = timeOrNull(st, first + 4);
    n.changed = timeOrNull(st, first + 5);
    n.x = intOrNull(st, first + 6);
    n.y = intOrNull(st, first + 7);
    n.z = intOrNull(st, first + 8);
    return true;
}

// UID is not bound here. Callers bind it where their statement has a :UID parameter.
void bindNote(db::Statement& st, const tnoterecord& n) {
    st.setInt(QStringLiteral("KODEX"), n.act);
    st.setString(QStringLiteral("CESTA"), n.path);
    bindValue(st, QStringLiteral("NAZEV"), n.name);
    if (n.text)
        st.setBlob(QStringLiteral("TEXT"), *n.text);
    else
        st.setNull(QStringLiteral("TEXT"));
    bindValue(st, QStringLiteral("VYTVORENI"), n.created);
    bindValue(st, QStringLiteral("ZMENA"), n.changed);
    bindValue(st, QStringLiteral("X"), n.x);
    bindValue(st, QStringLiteral("Y"), n.y);
    bindValue(st, QStringLiteral("Z"), n.z);
}

void bindBookmark(db::Statement& st, const tbookmarkrecord& b) {
    st.setInt(QStringLiteral("ID"), b.id);
    bindValue(st, QStringLiteral("KODEX"), b.act);
    bindValue(st, QStringLiteral("CESTA"), b.path);
    bindValue(st, QStringLiteral("NAZEV"), b.name);
    bindValue(st, QStringLiteral("X"), b.x);
    bindValue(st, QStringLiteral("Y"), b.y);
    bindValue(st, QStringLiteral("Z"), b.z);
}

// A null time gives an empty string, so the overwrite question shows a blank date.
QString timeText(const std::optional<double>& value) {
    return value ? shortDateTime(dateTimeOfNumber(*value)) : QString();
}

// The paths in the order the merge walks them: by act, then by the bytes of the path.
bool noteBefore(const tnoterecord& a, const tnoterecord& b) {
    // Paths are compared by their cp1250 bytes, the same key restore uses to find conflicts. Thus
    // "Z" (0x5A) sorts before "a" (0x61).
    if (a.act != b.act) return a.act < b.act;
    return toCp1250(a.path) < toCp1250(b.path);
}

// Appended to every refusal and restore failure.
QString nothingChanged() { return QStringLiteral("\r\nUživatelská data nebyla změněna."); }

// Every refusal message starts with "Soubor ". readBackup's catch relies on this to pass its own
// refusals through unchanged.
[[noreturn]] void refuse(const QString& file, const QString& why) {
    throw db::Error(
        QStringLiteral("Soubor %1 nelze obnovit: %2").arg(QDir::toNativeSeparators(file), why) +
        nothingChanged());
}

// Everything the backup at file holds, checked: only the two tables, keys present, values no
// longer than the profile's columns.
struct tbackupcontents {
    std::vector<tnoterecord> notes;
    std::vector<tbookmarkrecord> bookmarks;
};

tbackupcontents readBackup(const QString& file) {
    // The file is checked before attaching, so a wrong path gets its own message.
    if (!QFileInfo(file).isFile()) refuse(file, QStringLiteral("soubor neexistuje."));
    db::Database backup;
    try {
        backup.open(file, defaultCredentials());
    } catch (const db::Error& e) {
        refuse(file, QStringLiteral("nejde o zálohu uživatelských dat (databázi Firebird).\r\n") +
                         e.message());
    }
    tbackupcontents contents;
    try {
        db::Transaction tr(backup);
        tr.start();
        db::Statement st(tr);
        // Only user tables are listed: the system flag is 0 or null. They are sorted by name so
        // the list can be compared with the exact pair in alphabetical order. The names are
        // trimmed because Firebird pads them with spaces.
        st.execute(QStringLiteral(
            "select RDB$RELATION_NAME from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
            "order by RDB$RELATION_NAME"));
        QStringList tables;
        while (st.next()) tables << st.getString(0).trimmed();
        // A missing table or any extra table refuses the file. An empty list is shown as "žádné
        // tabulky".
        if (tables != QStringList{QStringLiteral("POZNAMKY"), QStringLiteral("ZALOZKY")})
            refuse(file, QStringLiteral("záloha musí obsahovat právě tabulky POZNAMKY a ZALOZKY, "
                                        "soubor obsahuje: %1.")
                             .arg(tables.isEmpty() ? QStringLiteral("žádné tabulky")
                                                   : tables.join(QStringLiteral(", "))));
        st.execute(QStringLiteral("select %1 from POZNAMKY").arg(QLatin1String(kNoteColumns)));
        while (st.next()) {
            tnoterecord n;
            if (!readNote(st, 0, n))
                refuse(file, QStringLiteral("poznámka bez předpisu nebo bez cesty."));
            // Length is counted in QString units, the same measure as kPathLength.
            if (n.path.size() > kPathLength)
                refuse(file, QStringLiteral("cesta poznámky je delší než %1 znaků (%2 znaků).")
                                 .arg(kPathLength)
                                 .arg(n.path.size()));
            if (n.name && n.name->size() > kNoteNameLength)
                refuse(
                    file,
                    QStringLiteral("název poznámky je delší než %1 znaků.").arg(kNoteNameLength));
            contents.notes.push_back(std::move(n));
        }
        st.execute(QStringLiteral("select %1 from ZALOZKY").arg(QLatin1String(kBookmarkColumns)));
        while (st.next()) {
            tbookmarkrecord b;
            // A bookmark in the backup must have an ID, KODEX and CESTA. Only IDs 0 to 9 pass, so
            // ID 10 is refused.
            if (st.isNull(0) || st.isNull(1) || st.isNull(2))
                refuse(file, QStringLiteral("záložka bez čísla, předpisu nebo cesty."));
            const qint64 id = st.getInt(0);
            if (id < 0 || id > 9)
                refuse(file, QStringLiteral("číslo záložky %1 není od 0 do 9.").arg(id));
            b.id = qint32(id);
            b.act = st.getInt(1);
            b.path = st.getString(2);
            b.name = textOrNull(st, 3);
            b.x = intOrNull(st, 4);
            b.y = intOrNull(st, 5);
            b.z = intOrNull(st, 6);
            // path is always set here, because a null CESTA was refused above.
            if (b.path->size() > kPathLength)
                refuse(file, QStringLiteral("cesta záložky je delší než %1 znaků (%2 znaků).")
                                 .arg(kPathLength)
                                 .arg(b.path->size()));
            if (b.name && b.name->size() > kBookmarkNameLength)
                refuse(file, QStringLiteral("název záložky je delší než %1 znaků.")
                                 .arg(kBookmarkNameLength));
            contents.bookmarks.push_back(std::move(b));
        }
        tr.commit();
    } catch (const db::Error& e) {
        // Our own refusals already say why; the engine's messages get the context.
        if (e.message().startsWith(QStringLiteral("Soubor "))) throw;
        refuse(file, QStringLiteral("nejde o zálohu uživatelských dat.\r\n") + e.message());
    }
    // Notes are sorted by act then path bytes, and bookmarks by ID. Restore therefore asks its
    // questions in that order.
    std::stable_sort(contents.notes.begin(), contents.notes.end(), noteBefore);
    std::stable_sort(
        contents.bookmarks.begin(), contents.bookmarks.end(),
        [](const tbookmarkrecord& a, const tbookmarkrecord& b) { return a.id < b.id; });
    return contents;
}

}  // namespace

// For example, "zaloha" and "zaloha.FDB" are accepted, while "zaloha.txt" is refused.
bool backupExtensionAccepted(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix();
    // "name." has an empty suffix too, and QFileInfo has no other way to tell "no extension".
    return suffix.isEmpty() || suffix.compare(QStringLiteral("fdb"), Qt::CaseInsensitive) == 0;
}

QString backupExtensionMessage() {
    return QStringLiteral("Nesprávná přípona souboru\r\nPřípona musí být .%1")
        .arg(QStringLiteral("FDB"));
}

tbackupcounts backupUserData(db::Database& profile, qint32 uid, const QString& file) {
    const QFileInfo target(file);
    // canonicalFilePath is empty for a file that does not exist, so the comparison is made only
    // for an existing target.
    if (target.exists() &&
        target.canonicalFilePath() == QFileInfo(profile.location()).canonicalFilePath())
        throw db::Error(QStringLiteral("Zálohu nelze zapsat do profilové databáze %1.")
                            .arg(QDir::toNativeSeparators(file)));
    const QString part = file + QStringLiteral(".part");
    QFile::remove(part);
    tbackupcounts counts;
    try {
        db::Database backup;
        // The backup uses the WIN1250 character set, matching the cp1250 conversion used for
        // paths.
        backup.create(part, defaultCredentials(), 1024, QStringLiteral("WIN1250"));
        {
            // The tables are created and committed in their own transaction, so the inserts that
            // follow can use them.
            db::Transaction tr(backup);
            tr.start();
            db::executeImmediate(tr, kCreateNotes);
            db::executeImmediate(tr, kCreateBookmarks);
            tr.commit();
        }
        db::Transaction out(backup);
        out.start();
        twork work(profile);
        db::Statement read(work.tr);
        db::Statement write(out);
        // Only this uid's notes are copied, in key order.
        read.prepare(QStringLiteral("select %1 from POZNAMKY where UID=:UID order by KODEX, CESTA")
                         .arg(QLatin1String(kNoteColumns)));
        read.setInt(QStringLiteral("UID"), uid);
        read.execute();
        write.prepare(QStringLiteral(
            "insert into POZNAMKY (KODEX, CESTA, NAZEV, TEXT, VYTVORENI, ZMENA, X, Y, Z) "
            "values (:KODEX, :CESTA, :NAZEV, :TEXT, :VYTVORENI, :ZMENA, :X, :Y, :Z)"));
        while (read.next()) {
            tnoterecord n;
            // Notes without KODEX or CESTA are skipped and not counted.
            if (!readNote(read, 0, n)) continue;
            bindNote(write, n);
            write.execute();
            ++counts.notes;
        }
        read.prepare(QStringLiteral("select %1 from ZALOZKY where UID=:UID order by ID")
                         .arg(QLatin1String(kBookmarkColumns)));
        read.setInt(QStringLiteral("UID"), uid);
        read.execute();
        write.prepare(
            QStringLiteral("insert into ZALOZKY (ID, KODEX, CESTA, NAZEV, X, Y, Z) "
                           "values (:ID, :KODEX, :CESTA, :NAZEV, :X, :Y, :Z)"));
        while (read.next()) {
            // Empty slots are not saved.
            if (read.isNull(1)) continue;
            tbookmarkrecord b;
            b.id = qint32(read.getInt(0));
            b.act = read.getInt(1);
            b.path = textOrNull(read, 2);
            b.name = textOrNull(read, 3);
            b.x = intOrNull(read, 4);
            b.y = intOrNull(read, 5);
            b.z = intOrNull(read, 6);
            bindBookmark(write, b);
            write.execute();
            ++counts.bookmarks;
        }
        // The profile's read work is committed first, then the backup's inserts. The backup is
        // closed before the file is renamed.
        work.commit();
        out.commit();
        backup.close();
    } catch (const db::Error& e) {
        // On any database failure the partial file is deleted, and the error is raised again
        // naming the intended target.
        QFile::remove(part);
        throw db::Error(QStringLiteral("Zálohování uživatelských dat do %1 se nezdařilo.\r\n%2")
                            .arg(QDir::toNativeSeparators(file), e.message()));
    }
    // QFile::rename does not overwrite, so an existing target is deleted first. If that deletion
    // fails, the partial file goes and the old backup stays.
    if (QFile::exists(file) && !QFile::remove(file)) {
        QFile::remove(part);
        throw db::Error(
            QStringLiteral("Soubor %1 nelze přepsat.").arg(QDir::toNativeSeparators(file)));
    }
    if (!QFile::rename(part, file)) {
        QFile::remove(part);
        throw db::Error(
            QStringLiteral("Zálohu nelze uložit jako %1.").arg(QDir::toNativeSeparators(file)));
    }
    return counts;
}

QString backupMessage(const tbackupcounts& counts) {
    return QStringLiteral(
               "Zálohování uživatelských dat proběhlo v pořádku\r\n\r\n%1  uživatelských "
               "poznámek\r\n%2  záložek")
        .arg(counts.notes)
        .arg(counts.bookmarks);
}

tbackupcounts restoreUserData(db::Database& profile, qint32 uid, const QString& file,
                              const toverwritequestion& ask) {
    // The whole backup is read and checked before the profile is touched, so a bad file raises
    // before any write.
    const tbackupcontents contents = readBackup(file);
    tbackupcounts counts;
    try {
        twork work(profile);
        db::Statement read(work.tr);
        db::Statement write(work.tr);

        // The user's notes by key, to find the conflicts.
        std::map<std::pair<qint32, QByteArray>, tnoterecord> current;
        read.prepare(QStringLiteral("select %1 from POZNAMKY where UID=:UID")
                         .arg(QLatin1String(kNoteColumns)));
        read.setInt(QStringLiteral("UID"), uid);
        read.execute();
        while (read.next()) {
            tnoterecord n;
            // Profile notes without a key are left out of the conflict check.
            if (readNote(read, 0, n)) current.emplace(std::pair(n.act, toCp1250(n.path)), n);
        }
        for (const tnoterecord& n : contents.notes) {
            const auto found = current.find(std::pair(n.act, toCp1250(n.path)));
            if (found != current.end()) {
                const tnoterecord& mine = found->second;
                const QString question =
                    QStringLiteral(
                        "Chcete přepsat uživatelskou poznámku \"%1\"\r\n - vytvořeno: %2\r\n - "
                        "změněno: %3\r\n\r\nuživatelskou poznámkou \"%4\" ze zálohy?\r\n - "
                        "vytvořeno: %5\r\n - změněno: %6")
                        .arg(mine.name.value_or(QString()), timeText(mine.created),
                             timeText(mine.changed), n.name.value_or(QString()),
                             timeText(n.created), timeText(n.changed));
                // A declined overwrite skips the note, and it is not counted.
                if (!ask(question)) continue;
                // The update changes everything but the key, so the note keeps its place.
                write.prepare(QStringLiteral(
                    "update POZNAMKY set NAZEV=:NAZEV, TEXT=:TEXT, VYTVORENI=:VYTVORENI, "
                    "ZMENA=:ZMENA, X=:X, Y=:Y, Z=:Z where UID=:UID and KODEX=:KODEX and "
                    "CESTA=:CESTA"));
            } else {
                write.prepare(QStringLiteral(
                    "insert into POZNAMKY (UID, KODEX, CESTA, NAZEV, TEXT, VYTVORENI, ZMENA, X, "
                    "Y, Z) values (:UID, :KODEX, :CESTA, :NAZEV, :TEXT, :VYTVORENI, :ZMENA, :X, "
                    ":Y, :Z)"));
            }
            // UID is bound for both the update and the insert statement.
            write.setInt(QStringLiteral("UID"), uid);
            bindNote(write, n);
            write.execute();
            ++counts.notes;
        }

        // The user's bookmark rows: ID and whether the slot is assigned.
        std::map<qint32, bool> slots;
        read.prepare(QStringLiteral("select ID, KODEX from ZALOZKY where UID=:UID"));
        read.setInt(QStringLiteral("UID"), uid);
        read.execute();
        while (read.next()) slots[qint32(read.getInt(0))] = !read.isNull(1);
        for (const tbookmarkrecord& b : contents.bookmarks) {
            const auto found = slots.find(b.id);
            // Assigned slots are kept and the backup's bookmark is dropped without asking. If the
            // profile has slot 2 assigned, slot 3 empty and no row 5, then backup bookmarks 2, 3
            // and 5 give: 2 skipped, 3 updated, 5 inserted.
            if (found != slots.end() && found->second) continue;
            write.prepare(found != slots.end()
                              ? QStringLiteral("update ZALOZKY set KODEX=:KODEX, CESTA=:CESTA, "
                                               "NAZEV=:NAZEV, X=:X, Y=:Y, Z=:Z "
                                               "where UID=:UID and ID=:ID")
                              : QStringLiteral("insert into ZALOZKY (UID, ID, KODEX, CESTA, NAZEV, "
                                               "X, Y, Z) values (:UID, :ID, :KODEX, :CESTA, "
                                               ":NAZEV, :X, :Y, :Z)"));
            write.setInt(QStringLiteral("UID"), uid);
            bindBookmark(write, b);
            write.execute();
            // The slot is marked assigned once written.
            slots[b.id] = true;
            ++counts.bookmarks;
        }
        // Notes and bookmarks are committed together in this one commit.
        work.commit();
    } catch (const db::Error& e) {
        // The error is raised again with the backup's name and the note that user data was not
        // changed.
        throw db::Error(
            QStringLiteral("Obnovení uživatelských dat ze zálohy %1 se nezdařilo.\r\n%2")
                .arg(QDir::toNativeSeparators(file), e.message()) +
            nothingChanged());
    }
    return counts;
}

QString restoreMessage(const tbackupcounts& counts) {
    return QStringLiteral(
               "Obnovení uživatelských dat ze zálohy proběhlo v pořádku\r\n\r\n%1  uživatelských "
               "poznámek\r\n%2  záložek")
        .arg(counts.notes)
        .arg(counts.bookmarks);
}

}  // namespace kodex::userdata
