// Database locations, the profile and temporary schemas, and the small reads of the data
// database kept for the whole run.
#include "core/databases.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/helpers.h"
#include "core/tini.h"
#include "db/embedded.h"
#include "platform/os.h"
#include "platform/settings.h"

namespace kodex {

namespace {

QString withSeparator(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) return folder;
    return folder + QLatin1Char('/');
}

// Converts the UTF-8 statement text and executes it at once in tr. Nothing is caught here, so
// whatever db::executeImmediate throws reaches the caller and stops the rest of a schema sequence.
void run(db::Transaction& tr, const char* sql) { db::executeImmediate(tr, QString::fromUtf8(sql)); }

}  // namespace

// Reads the user and the password from the system-scope settings. The built-in values are used
// only when a key is absent there.
db::Credentials defaultCredentials() {
    return {
        systemValue(QStringLiteral("DatabaseUser"), QStringLiteral("SYSDBA")).toString(),
        systemValue(QStringLiteral("DatabasePassword"), QStringLiteral("quillbark")).toString()};
}

// The temporary credentials are copied before server.ini is read, so server.ini never changes
// them. A non-empty switch returns at once, and then server.ini is not read at all, not even for
// its user and password.
tconnectionvalues readConnectionValues(const QString& serverSwitch, const QString& programFolder) {
    tconnectionvalues values;
    values.credentials = defaultCredentials();
    values.temporaryCredentials = values.credentials;
    values.server = serverSwitch;
    if (!values.server.isEmpty()) return values;
    // An empty programFolder yields the bare name "server.ini", which Qt resolves against the
    // current directory.
    const QString iniPath = withSeparator(programFolder) + QStringLiteral("server.ini");
    if (!QFileInfo::exists(iniPath)) return values;
    try {
        tini ini = tini::fromFile(iniPath);
        // The server takes whatever "Server" holds, so an empty value leaves the run local, as if
        // there were no server.ini.
        values.server = ini.getText(QStringLiteral("Server"));
        const QString user = ini.getText(QStringLiteral("Username"));
        const QString password = ini.getText(QStringLiteral("Password"));
        // Empty values keep the default credentials rather than blanking them.
        if (!user.isEmpty()) values.credentials.user = user;
        if (!password.isEmpty()) values.credentials.password = password;
    } catch (...) {
        // An unreadable server.ini leaves the defaults.
    }
    return values;
}

// There are three cases. An empty server puts both files in the data folder. "*" keeps the data
// file in the data folder and moves the profile to a per-user folder, still local. Any other value
// names a server, for example "db1" gives "db1:kodex-data" and "db1:kodex-profiles".
tdatabaselocations databaseLocations(const QString& server, const QString& dataFolder,
                                     const QString& documentsFolder,
                                     const QString& temporaryFolder) {
    tdatabaselocations loc;
    loc.server = server;
    const QString data = withSeparator(dataFolder);
    if (server.isEmpty()) {
        loc.data = data + QStringLiteral("PREDPISY.FDB");
        loc.profile = data + QStringLiteral("PROFILES.FDB");
    } else if (server == QStringLiteral("*")) {
        // A documents folder that is blank after trimming falls back to the temporary folder. A
        // non-blank one is used untrimmed.
        const QString base =
            documentsFolder.trimmed().isEmpty() ? temporaryFolder : documentsFolder;
        const QString folder = withSeparator(base) + QStringLiteral("Kodex/");
        // The result of mkpath is not checked. A folder that could not be made shows up only when
        // the profile is opened or created there.
        QDir().mkpath(folder);
        // The per-user folder replaces "*", so callers that test server for emptiness still see a
        // non-empty value while local stays true.
        loc.server = folder;
        loc.data = data + QStringLiteral("PREDPISY.FDB");
        loc.profile = folder + QStringLiteral("PROFILES.FDB");
    } else {
        loc.local = false;
        loc.data = server + QStringLiteral(":kodex-data");
        loc.profile = server + QStringLiteral(":kodex-profiles");
    }
    return loc;
}

// The pid is cast to 32 bits and written as 8 zero-padded upper-case hexadecimal digits. For
// example, pid 4660 in folder "/tmp" gives "/tmp/~kodex00001234.FDB".
QString temporaryDatabaseName(const QString& temporaryFolder, qint64 pid) {
    return withSeparator(temporaryFolder) + QStringLiteral("~kodex") +
           QStringLiteral("%1").arg(static_cast<quint32>(pid), 8, 16, QLatin1Char('0')).toUpper() +
           QStringLiteral(".FDB");
}

void createTemporaryDatabase(db::Database& temp, const QString& temporaryFolder, qint64 pid,
                             const db::Credentials& credentials) {
    // The cleanup runs before the own name is reused. A file already at the own name is then a
    // leftover of an earlier process with the same pid, and it is removed unconditionally.
    removeAbandonedTemporaryDatabases(temporaryFolder, pid);
    const QString path = temporaryDatabaseName(temporaryFolder, pid);
    QFile::remove(path);
    temp.create(path, credentials, 1024, QStringLiteral("WIN1250"), false);
}

// A database and its ".lock" file both match the pattern and map to the same database path. The
// set of decided paths makes sure removeUnusedDatabase is asked once per pid, whichever of the two
// entries comes first.
QStringList removeAbandonedTemporaryDatabases(const QString& temporaryFolder, qint64 ownPid) {
    // Only upper-case hexadecimal digits are accepted. Because of that, rebuilding the name from
    // the parsed pid gives exactly the entry's own database name.
    static const QRegularExpression pattern(
        QStringLiteral("^~kodex([0-9A-F]{8})\\.FDB(\\.lock)?$"));
    const QString own = temporaryDatabaseName(temporaryFolder, ownPid);
    const QStringList entries =
        QDir(temporaryFolder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    QStringList removed;
    QSet<QString> decided;
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = pattern.match(entry);
        if (!match.hasMatch()) continue;
        // Eight hexadecimal digits always fit in qint64. The value round-trips through
        // temporaryDatabaseName unchanged.
        const qint64 pid = match.captured(1).toLongLong(nullptr, 16);
        const QString database = temporaryDatabaseName(temporaryFolder, pid);
        // One decision for a database and its lock file.
        if (database == own || decided.contains(database)) continue;
        decided.insert(database);
        // A path is reported only when the .FDB file itself was listed. Removing an orphaned lock
        // file alone adds nothing to the result.
        const bool hadDatabase =
            entries.contains(QStringLiteral("~kodex%1.FDB").arg(match.captured(1)));
        // The second argument is true when no process with this identifier exists here. Per the
        // header, a database without a lock file is removed only in that case.
        if (db::removeUnusedDatabase(database, !os().processExists(pid)) && hadDatabase)
            removed.append(database);
    }
    return removed;
}

// Every statement runs in the caller's transaction and nothing is committed here. The generator
// comes first because identifyUser draws new user identifiers from GEN_UID.
void createProfileSchema(db::Transaction& tr) {
    run(tr, "create generator GEN_UID");
    run(tr,
        "create table USERS (UID integer not null primary key, USERNAME varchar(32) not null, "
        "PASSWD varchar(20), FULLNAME varchar(40), COMMENT varchar(40), X integer, Y integer, "
        "Z integer)");
    run(tr,
        "create table CONFIG (UID integer not null, CKEY varchar(20) not null, CVALUE blob, "
        "X integer, Y integer, Z integer, constraint PKCONFIG primary key (UID, CKEY))");
    run(tr,
        "create table VYBRANE (UID integer not null primary key, VYBRANE blob, X integer, "
        "Y integer, Z integer)");
    run(tr,
        "create table ZALOZKY (UID integer not null, ID integer not null, KODEX integer, "
        "CESTA varchar(80), NAZEV varchar(80), X integer, Y integer, Z integer, "
        "constraint PKZALOZKY primary key (UID, ID))");
    run(tr,
        "create table FILTR (UID integer not null, NAZEV varchar(40) not null collate PXW_CSY, "
        "VYTVORENI timestamp, ZMENA timestamp, FILTR blob, X integer, Y integer, Z integer, "
        "constraint PKFILTR primary key (UID, NAZEV))");
    run(tr,
        "create table POZNAMKY (UID integer not null, KODEX integer not null, "
        "CESTA varchar(80) not null, NAZEV varchar(180), TEXT blob, VYTVORENI timestamp, "
        "ZMENA timestamp, X integer, Y integer, Z integer, "
        "constraint PKPOZNAMKY primary key (UID, KODEX, CESTA))");
    run(tr, "create index UUSERNAME on USERS (USERNAME)");
    run(tr, "create index ZKODEXCESTA on ZALOZKY (KODEX, CESTA)");
    // POZNAMKY has an ascending and a descending index for each of NAZEV, VYTVORENI and ZMENA.
    run(tr, "create asc index PNAZEV on POZNAMKY (NAZEV)");
    run(tr, "create desc index PNAZEVD on POZNAMKY (NAZEV)");
    run(tr, "create asc index PVYTVORENI on POZNAMKY (VYTVORENI)");
    run(tr, "create desc index PVYTVORENID on POZNAMKY (VYTVORENI)");
    run(tr, "create asc index PZMENA on POZNAMKY (ZMENA)");
    run(tr, "create desc index PZMENAD on POZNAMKY (ZMENA)");
}

namespace {

// The file and the lock file a database leaves beside it; failures do not matter, the names
// are ours.
void discardDatabaseFile(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".lock"));
}

// Close errors are swallowed. On a failure path the exception being handled is then the one that
// reaches the caller.
void closeQuietly(db::Database& database) {
    try {
        database.close();
    } catch (...) {
    }
}

// The schema and the checkpoint share one transaction that is committed only after both succeed. A
// checkpoint that throws therefore prevents the commit.
void fillProfile(db::Database& profile, const tprofilecheckpoint& checkpoint) {
    db::Transaction tr(profile);
    tr.start();
    createProfileSchema(tr);
    if (checkpoint) checkpoint(tr);
    tr.commit();
}

// The parts that runs killed while they created a profile left beside location. A part
// whose process still exists is left alone: it may be renaming it into place right now.
void removeDeadRunsParts(const QString& location, qint64 ownPid) {
    // The escaped file name makes its dots literal. For example, location ".../PROFILES.FDB"
    // matches "PROFILES.FDB.4321.part" and yields pid 4321.
    const QFileInfo info(location);
    const QRegularExpression pattern(
        QStringLiteral("^%1\\.([0-9]+)\\.part$").arg(QRegularExpression::escape(info.fileName())));
    const QStringList entries =
        info.dir().entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = pattern.match(entry);
        if (!match.hasMatch()) continue;
        const qint64 pid = match.captured(1).toLongLong();
        // Parts of this process and of live processes are skipped. Every other matching part is
        // removed as unused.
        if (pid == ownPid || os().processExists(pid)) continue;
        db::removeUnusedDatabase(info.dir().filePath(entry), true);
    }
}

void createLocalProfile(db::Database& profile, const QString& location,
                        const db::Credentials& credentials, const tprofilecheckpoint& checkpoint) {
    tfilestatus status;
    // Any entry already at location stops the creation before anything is written, so an
    // unreadable profile is never replaced.
    if (os().linkStatus(location, status) == 0)
        throw db::Error(
            QStringLiteral("%1 již existuje. Kodex existující profil nikdy nepřepíše; není-li to "
                           "platný profil (například zbyl po nedokončeném založení), přejmenujte "
                           "jej nebo odstraňte a spusťte Kodex znovu.")
                .arg(QDir::toNativeSeparators(location)));
    const qint64 pid = QCoreApplication::applicationPid();
    removeDeadRunsParts(location, pid);
    // For example, location "/p/PROFILES.FDB" and pid 4321 give "/p/PROFILES.FDB.4321.part". That
    // file is removed first in case an earlier process of the same pid left it behind.
    const QString part = location + QStringLiteral(".%1.part").arg(pid);
    discardDatabaseFile(part);
    {
        // Held from the creation to the rename, so that the part is never without a holder.
        std::optional<db::DatabaseUserLock> hold;
        try {
            hold.emplace(part);
            profile.create(part, credentials);
            fillProfile(profile, checkpoint);
            profile.close();
            // The rename happens only after the profile is complete and closed, so location never
            // holds a half-made profile.
            const int renamed = os().renameNoReplace(part, location);
            // EEXIST: another process made the profile meanwhile, and it is as good as ours.
            if (renamed != 0 && renamed != EEXIST)
                throw db::Error(QStringLiteral("Nemohu přejmenovat %1 na %2: %3")
                                    .arg(QDir::toNativeSeparators(part),
                                         QDir::toNativeSeparators(location),
                                         QString::fromLocal8Bit(std::strerror(renamed))));
        } catch (...) {
            // On any failure, the sequence is close, release the lock, then remove the part and
            // its lock file. Then the original exception is rethrown.
            closeQuietly(profile);
            hold.reset();
            discardDatabaseFile(part);
            throw;
        }
    }
    // After a successful rename nothing is left under the part's name. After EEXIST the finished
    // part is still there and is removed here. The lock was released when the block above ended.
    discardDatabaseFile(part);
    // The profile is opened at its final name, whether this process or another one renamed it into
    // place.
    profile.open(location, credentials);
}

void createServerProfile(db::Database& profile, const QString& location,
                         const db::Credentials& credentials, const tprofilecheckpoint& checkpoint) {
    // A failure of create itself passes on without a drop. Only a failure while filling the schema
    // drops the new database.
    profile.create(location, credentials);
    try {
        fillProfile(profile, checkpoint);
    } catch (...) {
        try {
            profile.drop();
        } catch (...) {
            // When the drop fails too, the connection is at least closed, and the fill error is
            // what gets rethrown.
            closeQuietly(profile);
        }
        throw;
    }
}

// On a server several users may start Kodex for the first time at once. One of them makes the
// profile, in one transaction; the others find the database without its tables meanwhile and
// wait for them instead of working in a half-made profile (its tables would be made twice).
bool openOrCreateServerProfile(db::Database& profile, const QString& location,
                               const db::Credentials& credentials,
                               const tprofilecheckpoint& checkpoint) {
    // Three outcomes end the loop: an open with USERS present returns false, a successful creation
    // returns true, and an error is thrown. Looks are 200 ms apart, but a failed creation retries
    // the open at once.
    constexpr qint64 kWaitMs = 30000;
    QElapsedTimer timer;
    timer.start();
    std::optional<db::Error> failedCreation;
    for (;;) {
        bool incomplete = false;
        try {
            profile.open(location, credentials);
            // A database that opens without USERS is being filled by another client. It is closed
            // and looked at again later.
            if (profile.userTables().contains(QStringLiteral("USERS"))) return false;
            closeQuietly(profile);
            incomplete = true;
        } catch (const db::Error& openError) {
            // An error while the database is open came from userTables and is not a missing
            // database, so it passes on unchanged.
            if (profile.isOpen()) throw;
            // Created by another user meanwhile, or not to be created: one more look decides.
            if (failedCreation)
                throw db::Error(QStringLiteral("Profilovou databázi %1 nelze otevřít ani "
                                               "vytvořit.\n%2\n%3")
                                    .arg(location, openError.message(), failedCreation->message()),
                                failedCreation->sqlCode(), failedCreation->gdsCode());
            try {
                createServerProfile(profile, location, credentials, checkpoint);
                return true;
            } catch (const db::Error& createError) {
                failedCreation = createError;
                continue;
            }
        }
        // The 30-second limit applies only while the tables are missing. Open failures never wait,
        // because a second one in a row ends the loop.
        if (incomplete && timer.elapsed() > kWaitMs)
            throw db::Error(QStringLiteral("Profilová databáze %1 nemá tabulky profilu (její "
                                           "založení se nedokončilo).")
                                .arg(location));
        QThread::msleep(200);
    }
}

}  // namespace

// A local profile is opened first and created only when the open fails. The combined message keeps
// both reasons, and the creation error's codes are carried over.
bool openOrCreateProfile(db::Database& profile, const QString& location, bool local,
                         const db::Credentials& credentials, const tprofilecheckpoint& checkpoint) {
    if (!local) return openOrCreateServerProfile(profile, location, credentials, checkpoint);
    try {
        profile.open(location, credentials);
        return false;
    } catch (const db::Error& openError) {
        try {
            createLocalProfile(profile, location, credentials, checkpoint);
        } catch (const db::Error& createError) {
            throw db::Error(QStringLiteral("Profilovou databázi %1 nelze otevřít ani vytvořit.\n"
                                           "%2\n%3")
                                .arg(QDir::toNativeSeparators(location), openError.message(),
                                     createError.message()),
                            createError.sqlCode(), createError.gdsCode());
        }
    }
    return true;
}

bool upgradeProfileSchema(db::Database& profile, db::Transaction& tr) {
    QStringList tables;
    {
        db::Statement st(tr);
        // Table names are read from the system relation RDB$RELATION_FIELDS, leaving out the
        // system relations. The names come back blank-padded, which is why each one is trimmed.
        st.execute(
            QStringLiteral("select distinct RDB$RELATION_NAME from RDB$RELATION_FIELDS where not "
                           "RDB$RELATION_NAME starting with 'RDB$' order by RDB$RELATION_NAME"));
        while (st.next()) tables << st.getString(0).trimmed();
    }
    // When SADY is already there, nothing is executed and tr is left as it was.
    if (tables.contains(QStringLiteral("SADY"))) return false;
    try {
        // An error here is ignored because the generator may already exist.
        run(tr, "create generator GEN_SADA");
    } catch (const db::Error&) {
        // Left over from an earlier attempt: the generator may already exist.
    }
    try {
        run(tr,
            "create table SADY (UID integer not null, ID integer not null, "
            "NAZEV varchar(30) not null collate PXW_CSY, POCET integer not null, SADA blob, "
            "X integer, Y integer, Z integer, constraint PKSADA primary key (UID, ID))");
        // Committing retaining makes the new table visible while keeping tr active for the caller.
        tr.commitRetaining();
    } catch (const db::Error&) {
        // On a server another user's start may have added the table at the same moment.
        if (!profile.userTables().contains(QStringLiteral("SADY"))) throw;
        if (tr.isActive()) tr.rollback();
        tr.start();
        return false;
    }
    return true;
}

// Only tables are made here. Their indexes come later from createTemporaryIndexes, after the act
// list is written.
void createTemporaryTables(db::Transaction& tr) {
    run(tr,
        "create table SEZNAM (ID integer not null primary key, NAZEV varchar(80) collate "
        "PXW_CSY, CISLO smallint, CISLOD smallint, ROK smallint, ROKD smallint, PERIODIKUM "
        "integer, PERIODIKUMZKRATKA varchar(5), CASTKA integer, CASTKAD integer, NOVELA "
        "smallint, PROVADECKA smallint, UCINNOSTOD date, UCINNOSTDO date, PORADI integer, "
        "PORADIX integer)");
    run(tr,
        "create table HHLADINY (IDN integer not null primary key, IDNX integer, HZACATEK "
        "integer, LEVELL date, LEVELX date, ZMENA smallint, DRUH_ZMENY varchar(1), FAZE "
        "smallint, UCINNOSTOD date, NAZEV varchar(80), CISLO smallint, ROK smallint)");
    run(tr,
        "create table HZMENY (ID integer not null primary key, IDN integer, IDH integer, IDHX "
        "integer, PREDCHUDCE integer, HIERARCHIE smallint, ZMENA varchar(16))");
    run(tr,
        "create table HNOVINKY (ID integer not null primary key, IDH integer, IDHX integer, "
        "PREDCHUDCE integer, HIERARCHIE smallint, ZMENA varchar(16))");
    run(tr,
        "create table HNOVINKYV (ID integer not null primary key, KODEX integer, NOVELA "
        "integer, NAZEV varchar(80), CISLO smallint, ROK smallint, UCINNOSTOD date, DRUH_ZMENY "
        "varchar(1), LABEL varchar(32), TEXT smallint, TEXTX smallint)");
}

const std::vector<tlistindex>& listIndexes() {
    // The list is built once, on the first call, and the same vector is returned on every call
    // after that.
    static const std::vector<tlistindex> indexes{
        {"INAZEV", "NAZEV", false},
        {"INAZEVD", "NAZEV", true},
        {"ICISLO", "CISLO, ROK", false},
        {"ICISLOD", "CISLOD, ROKD", false},
        {"IROK", "ROK, CISLO", false},
        {"IROKD", "ROKD, CISLOD", false},
        {"IPERIODIKUM", "PERIODIKUMZKRATKA, ROK, CISLO", false},
        {"IPERIODIKUMD", "PERIODIKUMZKRATKA, ROK, CISLO", false},
        {"ICASTKA", "CASTKA, ROK, CISLO", false},
        {"ICASTKAD", "CASTKAD, ROKD, CISLOD", false},
        {"IUCINNOSTOD", "UCINNOSTOD", false},
        {"IUCINNOSTODD", "UCINNOSTOD", true},
        {"IUCINNOSTDO", "UCINNOSTDO", false},
        {"IUCINNOSTDOD", "UCINNOSTDO", true},
        {"IPORADI", "PORADI", false},
        {"IPORADID", "PORADI", true},
        {"IPORADIX", "PORADIX", false},
    };
    return indexes;
}

void createTemporaryIndexes(db::Transaction& tr) {
    for (const tlistindex& index : listIndexes()) {
        // The list sorts numbers in memory and asks the database only for the orders of titles
        // and abbreviations (the Czech collation): an index nothing walks would only lengthen
        // the start-up (a sixth of it at 40,000 acts) and every write of PORADI and PORADIX.
        const QByteArray columns(index.columns);
        // For example, "ICISLO" over "CISLO, ROK" is skipped. "INAZEV" becomes "create asc index
        // INAZEV on SEZNAM (NAZEV)" and "INAZEVD" the desc one. Matching is by substring of the
        // column text.
        if (!columns.contains("NAZEV") && !columns.contains("PERIODIKUMZKRATKA")) continue;
        db::executeImmediate(tr, QStringLiteral("create %1 index %2 on SEZNAM (%3)")
                                     .arg(QLatin1String(index.descending ? "desc" : "asc"),
                                          QLatin1String(index.name), QLatin1String(index.columns)));
    }
    // These indexes over HZMENY and HHLADINY are always made, independent of listIndexes.
    run(tr, "create asc index HIDN on HZMENY (IDN)");
    run(tr, "create asc index HLEVELL on HHLADINY (LEVELL)");
    static const char* const news[][2] = {{"HNAZEV", "NAZEV, CISLO, ROK"},
                                          {"HCISLO", "CISLO, ROK, NAZEV"},
                                          {"HROK", "ROK, CISLO, NAZEV"},
                                          {"HUCINNOSTOD", "UCINNOSTOD, ROK, CISLO"},
                                          {"HLABEL", "LABEL, ROK, CISLO"}};
    // Each entry gives an ascending index and a descending one with "D" appended, for example
    // HNAZEV and HNAZEVD, over the same columns.
    for (const auto& index : news) {
        db::executeImmediate(tr, QStringLiteral("create asc index %1 on HNOVINKYV (%2)")
                                     .arg(QLatin1String(index[0]), QLatin1String(index[1])));
        db::executeImmediate(tr, QStringLiteral("create desc index %1D on HNOVINKYV (%2)")
                                     .arg(QLatin1String(index[0]), QLatin1String(index[1])));
    }
}

// The prepared select runs a second time after the insert to read the UID that GEN_UID supplied.
// If the row is still not found, an error names the user.
int identifyUser(db::Transaction& profileTr, const QString& userName) {
    db::Statement st(profileTr);
    st.prepare(QStringLiteral("select UID from USERS where USERNAME=:USERNAME"));
    st.setString(QStringLiteral("USERNAME"), userName);
    st.execute();
    if (st.next()) return static_cast<int>(st.getInt(0));
    db::Statement ins(profileTr);
    ins.prepare(
        QStringLiteral("insert into USERS (UID, USERNAME) values (GEN_ID(GEN_UID,1), :USERNAME)"));
    ins.setString(QStringLiteral("USERNAME"), userName);
    ins.execute();
    st.execute();
    if (!st.next())
        throw db::Error(QStringLiteral("Uživatele %1 se nepodařilo založit.").arg(userName));
    return static_cast<int>(st.getInt(0));
}

treleaseinfo readRelease(db::Transaction& dataTr) {
    treleaseinfo info;
    db::Statement st(dataTr);
    st.execute(QStringLiteral(
        "select DATAKEDNI, DOCASTKYCISLO, DOCASTKYROK, KATEGORIE, KATNUM from GENEZE where ID "
        "in (select max(ID) from GENEZE)"));
    // Without any GENEZE row, present stays false and every other field keeps its default.
    if (!st.next()) return info;
    info.present = true;
    info.date = st.getDate(0);
    info.issueNumber = st.getString(1).trimmed();
    info.issueYear = st.getString(2).trimmed();
    const QString category = st.getString(3).trimmed();
    // For example, KATEGORIE "A" becomes " - A". An empty category stays empty, so no separator is
    // added.
    if (!category.isEmpty()) info.category = QStringLiteral(" - ") + category;
    info.categoryNumber = static_cast<int>(st.getInt(4));
    st.close();
    return info;
}

std::vector<std::pair<int, QString>> readSpecialDates(db::Transaction& dataTr) {
    std::vector<std::pair<int, QString>> dates;
    dates.reserve(64);
    db::Statement st(dataTr);
    st.execute(QStringLiteral("select DATUM, TEXTDATUM from CUCINNOST order by DATUM"));
    while (st.next()) {
        const int day = st.getDate(0);
        const QString text = st.getString(1).trimmed();
        // Only rows dated on or after kOpenEndDate and having a non-empty trimmed label are kept,
        // in the query's DATUM order. Reserving 64 only sets the starting capacity.
        if (day >= kOpenEndDate && !text.isEmpty()) dates.emplace_back(day, text);
    }
    return dates;
}

std::vector<tperiodical> readPeriodicals(db::Transaction& dataTr) {
    std::vector<tperiodical> list;
    db::Statement st(dataTr);
    st.execute(
        QStringLiteral("select PERIODIKUM, KODPERIODIKA from CPERIODIKA order by KODPERIODIKA"));
    while (st.next()) {
        const QString name = st.getString(0).trimmed();
        // Blank names are skipped. The rest keep the query's code order.
        if (!name.isEmpty()) list.push_back({name, static_cast<int>(st.getInt(1))});
    }
    return list;
}

}  // namespace kodex
