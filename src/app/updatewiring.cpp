// The wiring of update packages.
#include "app/updatewiring.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/searchwiring.h"
#include "core/config.h"
#include "core/databases.h"
#include "core/interaction.h"
#include "core/process.h"
#include "core/sharedcollection.h"
#include "core/startup.h"
#include "db/readonly.h"
#include "list/tdata.h"
#include "list/ui/tfkodex.h"
#include "update/sharedupdate.h"
#include "update/signature.h"
#include "update/ui/tfupdate.h"
#include "update/ui/tfupdateselect.h"

namespace kodex::app {

namespace {

void runUpdate(list::ui::Tfkodex& window) {
    list::Tdata* data = window.data();
    if (data == nullptr || !data->ready()) return;
    // A shared collection, its database in read-only mode, is updated by the administrator
    // alone: root or the owner of the file. On a server the server decides whether the
    // connection's user may switch the mode, as it does for the command-line update.
    bool readOnly = false;
    try {
        readOnly = db::isReadOnlyDatabase(data->ddata);
    } catch (const db::Error&) {
        // The update itself reports what is wrong with the connection.
    }
    if (readOnly && data->locations.local && !mayAdministerDatabase(data->locations.data)) {
        currentInteraction().error(administratorNeededMessage(data->locations.data));
        return;
    }
    toptions& remembered = options();
    update::ui::Tfupdateselect select(&window, remembered.updateOnline,
                                      QFileInfo(remembered.update).absolutePath(),
                                      window.editorial());
    if (select.exec() != QDialog::Accepted) return;
    remembered.updateOnline = select.online();
    const QString fileName = select.online() ? QString() : select.fileName();
    if (!fileName.isEmpty()) remembered.update = fileName;

    // Each run unpacks into a folder of its own below the work folder, removed afterwards.
    const QString workRoot = data->startup().workFolder;
    QDir().mkpath(workRoot);
    QTemporaryDir work(QDir(workRoot).filePath(QStringLiteral("update-XXXXXX")));
    update::tupdateoptions options;
    options.workFolder = work.path();
    options.partCredentials = defaultCredentials();
    options.test = select.test();
    options.local = data->locations.local;
    options.onlineBase = update::configuredOnlineBase();
    options.publicKey = update::configuredPublicKey();
    options.ownBuild = update::programBuild(data->startup().versionText);

    update::ui::Tfupdate dialog(&window, fileName, data->ddata, options);
    // The mode goes to read-write for the merge alone and back after it, however it ends. The
    // engine switches it only with the program's data connection closed; the windows' prepared
    // statements prepare themselves again on the connection opened after it.
    if (readOnly)
        dialog.setApplyAround([data](const std::function<update::tupdateresult()>& apply) {
            // A search index built in the background holds a connection of its own.
            waitForSearchIndexBuilds();
            return update::applyWithWriteAccess(data->ddata, data->tadata, data->locations.data,
                                                data->connection.credentials, data->locations.local,
                                                apply);
        });
    const update::ui::Tfupdate::tresult result = dialog.run();
    if (result == update::ui::Tfupdate::tresult::yes) {
        if (currentInteraction().question(
                QStringLiteral("Aktualizace proběhla v pořádku\r\nZměny se projeví až při dalším "
                               "spuštění programu\r\n\r\nChcete ukončit a znovu spustit program "
                               "Kodex nyní?"),
                true)) {
            tstartup::current().restartRequested = true;
            window.close();
        }
    } else if (result == update::ui::Tfupdate::tresult::updater) {
        // The verified program leaves the run's own folder for the one the updater reads,
        // which outlives this run.
        const QString target = QDir(workRoot).filePath(QLatin1String(kNewProgramFolder));
        QDir(target).removeRecursively();
        if (!QDir().rename(dialog.programFolder(), target)) {
            currentInteraction().error(update::failureMessage(
                QStringLiteral("Nový program nelze připravit pro instalaci")));
            return;
        }
        tstartup::current().updaterRequested = true;
        window.close();
    } else if (result == update::ui::Tfupdate::tresult::no && !dialog.errorText().isEmpty()) {
        currentInteraction().error(dialog.errorText());
    }
}

}  // namespace

void connectUpdate(list::ui::Tfkodex& window) {
    QObject::connect(window.action(QStringLiteral("aupdate")), &QAction::triggered, &window,
                     [&window] { runUpdate(window); });
}

}  // namespace kodex::app
