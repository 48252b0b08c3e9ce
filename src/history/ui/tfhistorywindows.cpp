// The history windows' owner.
#include "history/ui/tfhistorywindows.h"

#include "core/counters.h"
#include "core/interaction.h"
#include "core/usagecodes.h"
#include "db/firebird.h"
#include "history/historynews.h"
#include "history/ui/tfhistorynews.h"
#include "history/ui/tfhistorynewsall.h"
#include "history/ui/tfhistoryprovision.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "viewer/labels.h"
#include "viewer/loader.h"

namespace kodex::history::ui {

namespace {

// Three minutes in seconds. whatsNew divides both sides by 60, so the test amounts to fewer than
// 180 seconds since hiding: 179 s gives 2 < 3 and the window is reused, while 180 s gives 3 and a
// new one is made.
constexpr qint64 kShowAgainSeconds = 3 * 60;

// Hides and deletes a live window, then clears the pointer. A pointer whose window is already gone
// is only cleared.
template <class T>
void dispose(QPointer<T>& window) {
    if (window) {
        window->hide();
        delete window.data();
    }
    window.clear();
}

}  // namespace

// The main window is the QObject parent, so this owner is destroyed with it.
thistorywindows::thistorywindows(const thistoryservices& services, QWidget* mainWindow)
    : QObject(mainWindow), services_(services), mainWindow_(mainWindow) {}

// Deletes each window that still exists. A window the user already closed and Qt destroyed is
// skipped by its null QPointer.
thistorywindows::~thistorywindows() {
    dispose(news_);
    dispose(newsAll_);
    dispose(provision_);
}

// A function-local static shared by every instance; replacing the function changes the reuse
// decision of every later whatsNew call.
std::function<QDateTime()>& thistorywindows::clock() {
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

void thistorywindows::closeHistoryTabs() {
    // Without a host there are no tabs to close, and the entries go on as usual.
    if (services_.host == nullptr) return;
    for (viewer::tviewer* v : services_.host->viewers())
        if (v->kind() == viewer::kTabHistory) services_.host->freeTab(v);
}

void thistorywindows::latestChanges(qint32 idn, bool fromWhatsNew) {
    // Tabs are closed before any check, so they are gone even when the version is then rejected.
    closeHistoryTabs();
    const list::tregisters& registers = list::registers();
    if (registers.versions.versionIndex(idn) < 0) {
        currentInteraction().error(kVersionNotFound);
        return;
    }
    const tlatestchoice choice = latestChangeBases(registers, idn);
    if (choice.status != tlateststatus::ok) {
        currentInteraction().information(kNotAmended);
        return;
    }
    // The old window is deleted only once the new request has passed both checks; after a
    // rejection the previous window stays.
    dispose(news_);
    news_ = new Tfhistorynews(services_, fromWhatsNew, mainWindow_);
    connect(news_, &Tfhistorynews::compareRequested, this, &thistorywindows::compareRequested);
    // news_ is tested again because the QPointer may already be null when the signal arrives.
    // What-is-new reappears only for a window opened from it that still exists.
    connect(news_, &Tfhistorynews::closedByUser, this, [this] {
        if (news_ && news_->fromWhatsNew() && newsAll_) newsAll_->showAgain();
    });
    news_->start(idn);
}

void thistorywindows::whatsNew(bool allActs) {
    closeHistoryTabs();
    if (newsAll_ && newsAll_->allActs() == allActs && newsAll_->hiddenAt().isValid() &&
        newsAll_->hiddenAt().secsTo(clock()()) / 60 < kShowAgainSeconds / 60) {
        newsAll_->showAgain();
        return;
    }
    dispose(newsAll_);
    newsAll_ = new Tfhistorynewsall(services_, allActs, mainWindow_);
    // Opening latest changes from this window counts a use and passes fromWhatsNew as true, so
    // closing that window brings this one back.
    connect(newsAll_, &Tfhistorynewsall::latestChangesRequested, this, [this](qint32 idn) {
        usageCounters().count(usage::latestChanges);
        latestChanges(idn, true);
    });
    connect(newsAll_, &Tfhistorynewsall::printAmendedRequested, this,
            &thistorywindows::printAmendedRequested);
    connect(newsAll_, &Tfhistorynewsall::printAmendedFinished, this,
            &thistorywindows::printAmendedFinished);
    newsAll_->show();
    centreOnParent(newsAll_);
    newsAll_->activateWindow();
}

void thistorywindows::provisionHistory(qint32 level) {
    closeHistoryTabs();
    list::Tdata& data = *services_.data;
    QString path;
    {
        // The busy cursor lives only for the refill and the label, and ends before the dialog is
        // created. Both error paths return before dispose, so the previous provision window is
        // kept.
        thourglass busy;
        try {
            if (fillProvisionHistory(data.tadata, data.dtemp, level) == thistorystatus::notFound) {
                currentInteraction().error(kProvisionNotFound);
                return;
            }
            path = viewer::levelPathLabel(data.tadata, list::registers(), level, true, false);
        } catch (const db::Error& e) {
            currentInteraction().error(e.message());
            return;
        }
    }
    dispose(provision_);
    provision_ = new Tfhistoryprovision(services_, path, mainWindow_);
    connect(provision_, &Tfhistoryprovision::compareRequested, this,
            &thistorywindows::compareRequested);
    provision_->show();
    centreOnParent(provision_);
    // showAgain comes after show and centreOnParent, so the dialog is placed before it is raised
    // and focused.
    provision_->showAgain();
}

void thistorywindows::showAgain(int subKind) {
    switch (subKind) {
        // Latest changes is brought back inline and its grid is focused. Any value other than 1, 2
        // or 3 does nothing.
        case 1:
            if (news_) {
                news_->show();
                news_->raise();
                news_->activateWindow();
                news_->grid()->setFocus();
            }
            break;
        case 2:
            if (newsAll_) newsAll_->showAgain();
            break;
        case 3:
            if (provision_) provision_->showAgain();
            break;
        default:
            break;
    }
}

}  // namespace kodex::history::ui
