// The data module's creation and destruction sequences.
#include "list/tdata.h"

#include <sys/vfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/config.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "core/sharedcollection.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "db/readonly.h"
#include "list/datetext.h"
#include "list/findact.h"
#include "list/marked.h"
#include "list/registers.h"

namespace kodex::list {

const QString kAllActsArea = QStringLiteral("* Všechny předpisy *");

namespace {

// Network file systems on which an embedded database cannot be shared safely; a failure to
// open the data there gets a pointer to the network installation.
bool onNetworkDrive(const QString& folder) {
    struct statfs fs {};
    if (::statfs(QFile::encodeName(folder).constData(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
        case 0x65735546UL:  // FUSE (sshfs and the like)
            return true;
        default:
            return false;
    }
}

void rollbackQuietly(db::Transaction& tr) {
    try {
        tr.rollback();
    } catch (...) {
    }
}

void startIfIdle(db::Transaction& tr) {
    if (!tr.isActive()) tr.start();
}

}  // namespace

Tdata::Tdata(const tstartup& startup, tinteraction& interaction, tdatahooks* hooks,
             tdatasettings settings)
    : startup_(startup),
      interaction_(interaction),
      hooks_(hooks ? hooks : &noHooks_),
      settings_(settings) {}

Tdata::~Tdata() {
    if (ready_ && settings_.saveAtExit) {
        try {
            saveState();
        } catch (...) {
            rollbackQuietly(taprofile);
            rollbackQuietly(tatemp);
        }
    }
    closeAll();
}

bool Tdata::create() {
    today = kodex::today();
    // Where the databases are: a server from the switch or server.ini, else local files.
    connection = readConnectionValues(
        [&] {
            QString server;
            startup_.commandLine.value(QStringLiteral("s"), server);
            return server;
        }(),
        startup_.programFolder);
    locations = databaseLocations(connection.server, startup_.dataFolder, startup_.documentsFolder,
                                  startup_.tempFolder);
    // A collection shared by the users of the machine keeps nothing of a user beside it.
    if (locations.local && locations.server.isEmpty() && isSharedCollection(startup_.dataFolder))
        locations.profile =
            sharedCollectionUserFolder(startup_.dataFolder) + QStringLiteral("/PROFILES.FDB");
    // An updater left over from a program update.
    if (locations.server.isEmpty()) {
        const QString updater = startup_.workFolder + QStringLiteral("kodexakt.exe");
        if (QFileInfo::exists(updater)) {
            QFile::remove(updater);
            // Only an empty folder goes: another instance may keep its files there.
            QDir().rmdir(startup_.workFolder);
        }
    }
    // This run's temporary database is named after the process.
    locations.temporary = temporaryDatabaseName(startup_.tempFolder, ::getpid());

    bool profileStarted = false;
    try {
        // The data database.
        try {
            if (locations.local && !QFileInfo::exists(locations.data))
                throw db::Error(QStringLiteral("Databáze předpisů %1 neexistuje.")
                                    .arg(QDir::toNativeSeparators(locations.data)));
            // An update cut short may have left the database writing without forcing.
            if (locations.local) db::restoreForcedWrites(locations.data, connection.credentials);
            try {
                ddata.open(locations.data, connection.credentials);
            } catch (const db::Error& e) {
                // The engine's own words are English and name no purpose; say which database
                // it was and keep them as the reason.
                if (e.gdsCode() == 0) throw;
                throw db::Error(QStringLiteral("Databázi předpisů %1 nelze otevřít.\r\n%2")
                                    .arg(QDir::toNativeSeparators(locations.data), e.message()),
                                e.sqlCode(), e.gdsCode());
            }
        } catch (...) {
            dataMissing_ = true;
            throw;
        }
        tadata.start();
        // A fresh temporary database; those of crashed runs go first.
        createTemporaryDatabase(dtemp, startup_.tempFolder, ::getpid(),
                                connection.temporaryCredentials);
        // The splash window's bar counts the acts the registers will read.
        {
            db::Statement st(tadata);
            st.execute(QStringLiteral("select count(*) as POCET from KODEXY"));
            hooks_->splashMaximum(200 + (st.next() ? static_cast<int>(st.getInt(0)) : 0));
        }
        // The release the data come from, shown on the splash window.
        release = readRelease(tadata);
        if (release.present)
            hooks_->splashReleaseText(
                QStringLiteral("Předpisy k %1 (do částky %2/%3 Sb.)")
                    .arg(shortDate(release.date), release.issueNumber, release.issueYear));
        openProfile();
        // The rest under one guard: the options and counters are read whatever happens in the
        // profile and list work below.
        tatemp.start();
        taprofile.start();
        profileStarted = true;
        std::exception_ptr failure;
        try {
            upgradeProfileSchema(dprofile, taprofile);
            createTemporaryTables(tatemp);
            tatemp.commitRetaining();
            uid = identifyUser(taprofile, startup_.userName);
            // A new user's row must survive a rollback of later profile work.
            taprofile.commitRetaining();
            // Marked acts first, then the registers and SEZNAM.
            tregisters& regs = registers();
            const QString damaged = loadMarked(taprofile, uid, regs.marked);
            if (!damaged.isEmpty())
                interaction_.error(
                    QStringLiteral("Označené předpisy nelze načíst (%1); program pokračuje "
                                   "bez označených předpisů.")
                        .arg(damaged));
            regs.build(tadata, tatemp, [this](int) { hooks_->splashStep(); });
            createTemporaryIndexes(tatemp);
            tatemp.commitRetaining();
            setSpecialDates(readSpecialDates(tadata));
            // Word search needs the word index.
            {
                db::Statement st(tadata);
                st.execute(QStringLiteral("select ID from VYSKYTY"));
                const bool any = st.next();
                st.close();
                hooks_->setActionEnabled(tdataaction::wordSearch, any);
            }
            // The editorial set of the act information, when the data have it.
            {
                db::Statement st(tadata);
                st.prepare(QStringLiteral("select ID from SADY where NAZEV=:NAZEV"));
                st.setString(QStringLiteral("NAZEV"), QStringLiteral("Redakční sada"));
                st.execute();
                const bool any = st.next();
                st.close();
                hooks_->setActionEnabled(tdataaction::editorialLook, any);
            }
            // The periodicals and the two filters built on them.
            periodicals.clear();
            for (const tperiodical& p : readPeriodicals(tadata))
                periodicals.emplace_back(p.name, p.code);
            defaultFilterRec = defaultFilter(periodicals);
            showAllFilterRec = showAllFilter(periodicals);
            // The user's stored filter, whose date is the working date of the run.
            currentFilter = loadFilter(taprofile, uid, QString(), defaultFilterRec, today);
            startIfIdle(taprofile);
            areaName = readAreaName();
            hooks_->setActionEnabled(tdataaction::bulletin,
                                     QFileInfo::exists(startup_.bulletinFile));
            hooks_->setActionEnabled(tdataaction::latestChanges, release.categoryNumber != 4);
        } catch (...) {
            failure = std::current_exception();
        }
        readOptionsAndCounters();
        if (failure) std::rethrow_exception(failure);
        try {
            taprofile.commit();
        } catch (...) {
            rollbackQuietly(taprofile);
            throw;
        }
        try {
            tatemp.commit();
        } catch (...) {
            rollbackQuietly(tatemp);
            throw;
        }
        hooks_->reloadNotes(*this);
        hooks_->reloadBookmarks(*this);
        hooks_->splashFull();
        // The zoom box, the list in the stored order, and the filter applied to it.
        hooks_->fillZoomBox(options().zoom);
        list = std::make_unique<tactlist>(talist, registers(), &tatemp);
        setOrder(options().order);
        applyCurrentFilter(areaName);
        ready_ = true;
    } catch (const std::exception& e) {
        if (profileStarted) rollbackQuietly(taprofile);
        rollbackQuietly(tatemp);
        QString message = exceptionMessage(e);
        if (dataMissing_ && locations.server.isEmpty() && onNetworkDrive(startup_.dataFolder))
            message = QStringLiteral(
                          "%1\r\n\r\n*  Upozornění:\r\n*  Pokud si přejete spustit program "
                          "Kodex v síťovém režimu,\r\n*  viz návod na instalačním CD v adresáři "
                          "\"KODEX_SITOVA_VERZE\"\r\n\r\n")
                          .arg(message);
        failure_ = message;
        interaction_.error(message);
    }
    return ready_;
}

void Tdata::openProfile() {
    openOrCreateProfile(dprofile, locations.profile, locations.local, connection.credentials);
}

QString Tdata::readAreaName() {
    if (currentFilter.sada == 0) return kAllActsArea;
    db::Statement st(currentFilter.sadauziv ? taprofile : tadata);
    if (currentFilter.sadauziv) {
        st.prepare(QStringLiteral("select NAZEV from SADY where UID=:UID and ID=:SADA"));
        st.setInt(QStringLiteral("UID"), uid);
    } else {
        st.prepare(QStringLiteral("select NAZEV from SADY where ID=:SADA"));
    }
    st.setInt(QStringLiteral("SADA"), currentFilter.sada);
    st.execute();
    if (!st.next()) return kAllActsArea;
    const QString name = st.getString(0);
    st.close();
    return name;
}

void Tdata::readOptionsAndCounters() {
    if (!dprofile.isOpen()) return;
    try {
        startIfIdle(taprofile);
        tconfigstore store(taprofile, uid);
        options().read(store, startup_.documentsFolder);
        hooks_->optionsRead();
        if (!startup_.testMode && settings_.countUsage) readUsageCounters(store, usageCounters());
    } catch (const db::Error&) {
        // Options keep their defaults when the profile cannot be read; the failure that
        // matters is reported by the step that caused it.
        if (!ready_) return;
        throw;
    }
}

tapplyresult Tdata::applyCurrentFilter(const QString& areaDisplayName,
                                       const tfilterprogress& progress) {
    startIfIdle(tadata);
    tfilterdatabases dbs{tatemp, tadata, taprofile, uid, today};
    tapplyresult result =
        applyFilter(currentFilter, areaDisplayName, list ? list->order() : tactlist::kDefaultOrder,
                    dbs, registers(), progress, list.get());
    areaName = result.areaName;
    if (list) {
        if (result.orderFallback) setOrder(tactlist::kDefaultOrder);
        list->refresh();
    }
    // A new filter ends the go-to-act search (its found acts belonged to the old list).
    findState().end();
    hooks_->filterApplied(result);
    return result;
}

void Tdata::setOrder(const QString& name) {
    if (!list) return;
    list->setOrder(name);
    options().order = list->order();
}

void Tdata::saveState() {
    startIfIdle(tatemp);
    startIfIdle(taprofile);
    tregisters& regs = registers();
    saveMarked(taprofile, uid, regs.marked);
    saveFilter(taprofile, uid, QString(), currentFilter, dateTimeNumber(now()));
    tconfigstore store(taprofile, uid);
    options().write(store);
    if (!startup_.testMode && settings_.countUsage) writeUsageCounters(store, usageCounters());
    taprofile.commit();
    tatemp.commit();
}

void Tdata::closeAll() {
    list.reset();
    for (db::Transaction* tr : {&talist, &tatemp, &taprofile, &tadata}) rollbackQuietly(*tr);
    for (db::Database* dbp : {&dtemp, &dprofile, &ddata}) {
        try {
            dbp->close();
        } catch (...) {
        }
    }
    if (!locations.temporary.isEmpty()) {
        QFile::remove(locations.temporary);
        QFile::remove(locations.temporary + QStringLiteral(".lock"));
    }
}

}  // namespace kodex::list
