// Definitions of the data database. Text columns take the database's default character set
// (WIN1250); the word columns keep its binary collation, because the update merge walks
// VYSKYTY ordered by SLOVO and compares words as byte strings.
#include "datagen/schema.h"

#include <ibase.h>

#include <QFile>
#include <string>

#include "db/embedded.h"

namespace kodex::datagen {

namespace {

// Defines the data database as two static arrays of definition strings, kTables and kIndexes, and
// turns them into SQL. createDataDatabase creates the file and calls createDataSchema.
// createDataSchema creates every table in one transaction, then every index and one generator per
// table in a second. dataTableNames reads its names from the same table array. setForcedWrites
// does not go through the usual attachment; it attaches once through the Firebird client API with
// a parameter block built by hand.
struct TableDefinition {
    const char* name;
    const char* columns;  // without the primary key constraint, which is always on ID
};

// clang-format off
const TableDefinition kTables[] = {
    {"CPERIODIKA",
     "ID INTEGER NOT NULL, KODPERIODIKA INTEGER NOT NULL, PERIODIKUM VARCHAR(80), "
     "ZKRATKA VARCHAR(5), ZMAPOVANOOD DATE"},
    {"KODEXY",
     "ID INTEGER NOT NULL, NAZEV1 VARCHAR(1000), NAZEV2 VARCHAR(80), CISLO SMALLINT, "
     "ROK SMALLINT, PERIODIKUM INTEGER, CASTKA INTEGER, VYDANO DATE, ODSTRANY INTEGER, "
     "DOSTRANY INTEGER, NOVELA SMALLINT DEFAULT 0"},
    {"NOVELY",
     "ID INTEGER NOT NULL, KODEX INTEGER NOT NULL, NOVELA INTEGER NOT NULL, "
     "DRUH_ZMENY CHAR(1), UCINNOSTOD DATE, FAZE SMALLINT DEFAULT 1, PORADI INTEGER DEFAULT 1, "
     "HZACATEK INTEGER DEFAULT 0, HKONEC INTEGER DEFAULT 0"},
    {"HLADINY",
     "ID INTEGER NOT NULL, USTANOVENI INTEGER NOT NULL"},
    {"USTANOVENI",
     "ID INTEGER NOT NULL, KODEX INTEGER NOT NULL, NOVELA INTEGER NOT NULL, "
     "PREDCHUDCE INTEGER NOT NULL, HIERARCHIE SMALLINT, DRUHTEXTU CHAR(1), NAZEV VARCHAR(250), "
     "CESTA VARCHAR(80), TEXT BLOB SUB_TYPE TEXT, FORMAT BLOB SUB_TYPE BINARY"},
    {"ODKAZY",
     "ID INTEGER NOT NULL, ODKUD INTEGER NOT NULL, ICO INTEGER NOT NULL, KAM INTEGER NOT NULL, "
     "SMER SMALLINT DEFAULT 0, DRUH SMALLINT DEFAULT 0"},
    {"ODKAZMAPA",
     "ID INTEGER NOT NULL, ODKUDIDN INTEGER, ODKUDIDZ INTEGER, KAMIDN INTEGER, KAMIDZ INTEGER"},
    {"PROVADI",
     "ID INTEGER NOT NULL, KODEX INTEGER NOT NULL, PROVADI INTEGER NOT NULL"},
    {"GENEZE",
     "ID INTEGER NOT NULL, DATAKEDNI DATE, DOCASTKYCISLO VARCHAR(10), DOCASTKYROK VARCHAR(10), "
     "KATEGORIE VARCHAR(60), KATNUM INTEGER"},
    {"CUCINNOST",
     "ID INTEGER NOT NULL, DATUM DATE NOT NULL, TEXTDATUM VARCHAR(120)"},
    {"SLOVNIK",
     "ID INTEGER NOT NULL, SLOVO VARCHAR(60) NOT NULL, ZAKLAD VARCHAR(60) NOT NULL"},
    {"VYSKYTY",
     "ID INTEGER NOT NULL, SLOVO VARCHAR(60) NOT NULL, POCET INTEGER DEFAULT 0, "
     "VYSKYTY BLOB SUB_TYPE BINARY"},
    {"OBRAZKY",
     "ID INTEGER NOT NULL, FORMAT SMALLINT, OBRAZEK BLOB SUB_TYPE BINARY"},
    {"EXTFILE",
     "ID INTEGER NOT NULL, FILENAME VARCHAR(255), FILEDATA BLOB SUB_TYPE BINARY"},
    {"TIPTRIK",
     "ID INTEGER NOT NULL, NAZEV VARCHAR(100), POPIS VARCHAR(250), TEXT BLOB SUB_TYPE BINARY, "
     "AKCE INTEGER"},
    {"SADY",
     "ID INTEGER NOT NULL, NAZEV VARCHAR(30) NOT NULL, POCET INTEGER DEFAULT 0, "
     "SADA BLOB SUB_TYPE BINARY"},
};

// Index name, "unique " or "", table, columns.
struct IndexDefinition {
    const char* name;
    // Pasted directly before the word "index", so a non-empty kind must end in a space: "unique "
    // gives "create unique index VYSKYTY_SLOVO on VYSKYTY (SLOVO)".
    const char* kind;
    const char* table;
    const char* columns;
};

// Each table named here must appear in kTables, because indexes are created only after the tables
// are committed; a unique index rejects duplicate values in its columns.
const IndexDefinition kIndexes[] = {
    {"CPERIODIKA_KOD", "unique ", "CPERIODIKA", "KODPERIODIKA"},
    {"KODEXY_ROKCISLO", "", "KODEXY", "ROK, CISLO"},
    {"KODEXY_PERIODIKUM", "", "KODEXY", "PERIODIKUM"},
    {"NOVELY_KODEX", "", "NOVELY", "KODEX"},
    {"NOVELY_NOVELA", "", "NOVELY", "NOVELA"},
    {"NOVELY_UCINNOSTOD", "", "NOVELY", "UCINNOSTOD"},
    {"HLADINY_USTANOVENI", "", "HLADINY", "USTANOVENI"},
    {"USTANOVENI_PREDCHUDCE", "", "USTANOVENI", "PREDCHUDCE"},
    {"USTANOVENI_KODEX", "", "USTANOVENI", "KODEX"},
    {"ODKAZY_ODKUD", "", "ODKAZY", "ODKUD, ICO"},
    {"ODKAZY_KAM", "", "ODKAZY", "KAM"},
    {"ODKAZMAPA_ODKUDIDN", "", "ODKAZMAPA", "ODKUDIDN"},
    {"ODKAZMAPA_KAMIDN", "", "ODKAZMAPA", "KAMIDN"},
    {"PROVADI_KODEX", "", "PROVADI", "KODEX"},
    {"PROVADI_PROVADI", "", "PROVADI", "PROVADI"},
    {"CUCINNOST_DATUM", "unique ", "CUCINNOST", "DATUM"},
    {"SLOVNIK_SLOVO", "", "SLOVNIK", "SLOVO"},
    {"SLOVNIK_ZAKLAD", "", "SLOVNIK", "ZAKLAD"},
    {"VYSKYTY_SLOVO", "unique ", "VYSKYTY", "SLOVO"},
    {"SADY_NAZEV", "", "SADY", "NAZEV"},
};
// clang-format on

}  // namespace

db::Credentials publisherCredentials() {
    return {QStringLiteral("SYSDBA"), QStringLiteral("quillbark")};
}

// The result is sorted rather than kept in creation order: in kTables CUCINNOST follows GENEZE,
// but here it comes before EXTFILE.
QStringList dataTableNames() {
    QStringList names;
    for (const TableDefinition& table : kTables) names << QString::fromLatin1(table.name);
    names.sort();
    return names;
}

void setForcedWrites(const QString& path, bool on) {
    // The database layer attaches with a fixed parameter block; this one switch of the database
    // header is only ever needed by the publisher's tools, so it is set here directly.
    db::prepareClientEnvironment();
    // The lock lives until the function returns, so it covers both the attach and the detach.
    const db::DatabaseUserLock lock(path);
    const db::Credentials credentials = publisherCredentials();
    // The block is a version byte followed by clusters of tag, one length byte and value; the user
    // "SYSDBA" becomes isc_dpb_user_name, 6 and six bytes. Because the length is a single byte,
    // each value must fit in 255 bytes.
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    for (const auto& [tag, value] : {std::pair(isc_dpb_user_name, credentials.user.toUtf8()),
                                     std::pair(isc_dpb_password, credentials.password.toUtf8())}) {
        dpb.push_back(static_cast<char>(tag));
        dpb.push_back(static_cast<char>(value.size()));
        dpb.append(value.constData(), static_cast<size_t>(value.size()));
    }
    // The force-write cluster has length 1, and its single value byte is 1 for on and 0 for off.
    dpb.push_back(static_cast<char>(isc_dpb_force_write));
    dpb.push_back(1);
    dpb.push_back(on ? 1 : 0);

    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    const QByteArray location = QFile::encodeName(path);
    isc_attach_database(status, 0, location.constData(), &handle, static_cast<short>(dpb.size()),
                        dpb.data());
    // The attach failed when the vector starts with 1 and its second element is non-zero.
    // fb_interpret advances the vector pointer one message at a time, and the messages are joined
    // with newlines into the db::Error.
    if (status[0] == 1 && status[1] != 0) {
        char buffer[512];
        const ISC_STATUS* vector = status;
        QStringList parts;
        while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
            parts << QString::fromLocal8Bit(buffer);
        throw db::Error(parts.join(QLatin1Char('\n')));
    }
    // The switch travels in the parameter block of the attach itself, so the function detaches
    // without running anything on the attachment.
    isc_detach_database(status, &handle);
}

void createDataSchema(db::Database& database) {
    // One Transaction object serves both steps, started and committed twice.
    db::Transaction tr(database);
    tr.start();
    for (const TableDefinition& table : kTables) {
        // For HLADINY this runs "create table HLADINY (ID INTEGER NOT NULL, USTANOVENI INTEGER NOT
        // NULL, constraint PK_HLADINY primary key (ID))".
        db::executeImmediate(
            tr, QStringLiteral("create table %1 (%2, constraint PK_%1 primary "
                               "key (ID))")
                    .arg(QString::fromLatin1(table.name), QString::fromLatin1(table.columns)));
    }
    tr.commit();

    // Indexes are built on committed tables; generators follow the table names so that later
    // publisher tools know where each sequence of identifiers stands.
    tr.start();
    for (const IndexDefinition& index : kIndexes) {
        db::executeImmediate(
            tr, QStringLiteral("create %1index %2 on %3 (%4)")
                    .arg(QString::fromLatin1(index.kind), QString::fromLatin1(index.name),
                         QString::fromLatin1(index.table), QString::fromLatin1(index.columns)));
    }
    // Each table gets a generator named after it, for example GEN_KODEXY.
    for (const TableDefinition& table : kTables) {
        db::executeImmediate(
            tr, QStringLiteral("create generator GEN_%1").arg(QString::fromLatin1(table.name)));
    }
    tr.commit();
}

void createDataDatabase(const QString& path) {
    // An existing file is refused before anything is attached, so an existing database is never
    // overwritten.
    if (QFile::exists(path)) throw db::Error(QStringLiteral("Soubor %1 již existuje.").arg(path));
    db::Database database;
    database.create(path, publisherCredentials(), 1024, QStringLiteral("WIN1250"));
    try {
        createDataSchema(database);
    } catch (...) {
        // An error from drop is swallowed, so the bare throw below rethrows the original failure
        // of the schema.
        try {
            database.drop();
        } catch (...) {
        }
        throw;
    }
    // The database is closed only after the schema succeeded; on failure it has been dropped
    // instead.
    database.close();
}

}  // namespace kodex::datagen
