// Making the list engine's three databases for tests.
#include "listdb.h"

#include "core/databases.h"

namespace kodex::list::testing {

namespace {

// The same credentials open the data database and create the temporary and profile databases.
const db::Credentials kCredentials{QStringLiteral("SYSDBA"), QStringLiteral("quillbark")};

// Binds the value, or null when it is empty; with negate the value's negation is written. For
// example, cislo 5 gives CISLO 5 and CISLOD -5, and an empty cislo makes both null.
void bindOptional(db::Statement& st, const char* name, std::optional<qint32> value, bool negate) {
    if (value) {
        st.setInt(QLatin1String(name), negate ? -*value : *value);
    } else {
        st.setNull(QLatin1String(name));
    }
}

}  // namespace

tlistdatabases::tlistdatabases(const std::function<void(datagen::DataBuilder&)>& fill) {
    const QString dataPath = dir.filePath(QStringLiteral("PREDPISY.FDB"));
    {
        // The builder lives in its own block, so finish() has run and the builder is destroyed
        // before the file is opened below.
        datagen::DataBuilder builder(dataPath);
        fill(builder);
        builder.finish();
    }
    data.open(dataPath, kCredentials);
    temp.create(dir.filePath(QStringLiteral("TEMP.FDB")), kCredentials);
    profile.create(dir.filePath(QStringLiteral("PROFILES.FDB")), kCredentials);
    tadata = std::make_unique<db::Transaction>(data);
    tatemp = std::make_unique<db::Transaction>(temp);
    taprofile = std::make_unique<db::Transaction>(profile);
    // The work tables and the profile exactly as the data module makes them.
    tatemp->start();
    createTemporaryTables(*tatemp);
    tatemp->commit();
    taprofile->start();
    createProfileSchema(*taprofile);
    taprofile->commit();
    taprofile->start();
    upgradeProfileSchema(profile, *taprofile);
    taprofile->commit();
    // Leaves one transaction open on each database for the tests to use.
    tadata->start();
    tatemp->start();
    taprofile->start();
}

// Releases the transactions explicitly, in data, temp, profile order, before the databases and the
// folder are destroyed.
tlistdatabases::~tlistdatabases() {
    tadata.reset();
    tatemp.reset();
    taprofile.reset();
}

void tlistdatabases::replaceSeznam(const std::vector<tseznamrow>& rows) {
    // Uses its own transaction, not tatemp: the delete and every insert commit together, and an
    // empty vector leaves SEZNAM empty.
    db::Transaction tr(temp);
    tr.start();
    db::executeImmediate(tr, QStringLiteral("delete from SEZNAM"));
    db::Statement insert(tr);
    insert.prepare(QStringLiteral(
        "insert into SEZNAM (ID, NAZEV, CISLO, CISLOD, ROK, ROKD, PERIODIKUM, "
        "PERIODIKUMZKRATKA, CASTKA, CASTKAD, NOVELA, PROVADECKA, UCINNOSTOD, UCINNOSTDO, PORADI) "
        "values (:ID, :NAZEV, :CISLO, :CISLOD, :ROK, :ROKD, :PERIODIKUM, :PERIODIKUMZKRATKA, "
        ":CASTKA, :CASTKAD, :NOVELA, :PROVADECKA, :UCINNOSTOD, :UCINNOSTDO, :PORADI)"));
    for (const tseznamrow& row : rows) {
        insert.setInt(QStringLiteral("ID"), row.id);
        insert.setString(QStringLiteral("NAZEV"), row.nazev);
        bindOptional(insert, "CISLO", row.cislo, false);
        bindOptional(insert, "CISLOD", row.cislo, true);
        bindOptional(insert, "ROK", row.rok, false);
        bindOptional(insert, "ROKD", row.rok, true);
        insert.setInt(QStringLiteral("PERIODIKUM"), row.periodikum);
        insert.setString(QStringLiteral("PERIODIKUMZKRATKA"), row.zkratka);
        bindOptional(insert, "CASTKA", row.castka, false);
        bindOptional(insert, "CASTKAD", row.castka, true);
        // The flags are written as 1 or 0.
        insert.setInt(QStringLiteral("NOVELA"), row.novela ? 1 : 0);
        insert.setInt(QStringLiteral("PROVADECKA"), row.provadecka ? 1 : 0);
        insert.setDate(QStringLiteral("UCINNOSTOD"), row.ucinnostod);
        insert.setDate(QStringLiteral("UCINNOSTDO"), row.ucinnostdo);
        // PORADI defaults to 0 in tseznamrow; an empty value writes null, which poradi() reads
        // back as -1.
        bindOptional(insert, "PORADI", row.poradi, false);
        insert.execute();
    }
    tr.commit();
}

std::vector<std::pair<qint32, qint32>> tlistdatabases::poradi() {
    // Uses a fresh transaction on the temporary database, separate from tatemp.
    db::Transaction tr(temp);
    tr.start();
    db::Statement select(tr);
    select.execute(QStringLiteral("select ID, PORADI from SEZNAM order by ID"));
    std::vector<std::pair<qint32, qint32>> rows;
    while (select.next()) {
        rows.emplace_back(qint32(select.getInt(0)),
                          select.isNull(1) ? -1 : qint32(select.getInt(1)));
    }
    tr.commit();
    return rows;
}

// Makes a single top-level provision at path "1" with hierarchy 1, storing the text as UTF-8
// bytes.
std::vector<datagen::Provision> oneProvision(const QString& text) {
    datagen::Provision provision;
    provision.path = QStringLiteral("1");
    provision.hierarchy = 1;
    provision.text = text.toUtf8();
    return {provision};
}

}  // namespace kodex::list::testing
