// The wiring of the word search.
#include "app/searchwiring.h"

#include <QAction>
#include <QPointer>
#include <QThread>
#include <memory>

#include "core/config.h"
#include "core/interaction.h"
#include "db/firebird.h"
#include "list/actlist.h"
#include "list/filter.h"
#include "list/registers.h"
#include "list/ui/listgrid.h"
#include "list/ui/listtab.h"
#include "list/ui/tfkodex.h"
#include "search/engine.h"
#include "search/searchindex.h"
#include "search/ui/foundtext.h"
#include "search/ui/tfsearch.h"
#include "search/ui/tfsearching.h"
#include "viewer/copy.h"
#include "viewer/labels.h"
#include "viewer/loader.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/viewertabs.h"

namespace kodex::app {

namespace {

using viewer::ui::tviewertabhost;
using viewer::ui::tviewtabsheet;

// The builders of search indexes running now (threads of the main thread's sessions).
QList<QThread*>& runningBuilders() {
    // One list for the whole process, created on the first call. A session appends its builder
    // when it starts the thread and removes it when the thread finishes or the session is
    // destroyed, so waitForSearchIndexBuilds only sees threads that have not been cleaned up yet.
    static QList<QThread*> builders;
    return builders;
}

// What survives between searches for the run of the program.
class tsearchsession : public QObject {
  public:
    // The tab host is the parent, so the session, its engine and any running builder go when the
    // host is destroyed.
    explicit tsearchsession(QObject* parent) : QObject(parent) {}
    // Three query strings; the dialog's first query starts from queries[0] unless the viewer
    // offers a selection.
    std::array<QString, 3> queries;
    search::tsearchoptions options;
    // The skip-amendments box starts as the configuration left it (read with the options, after
    // the data module is created).
    bool optionsRead = false;
    // The last search's final array, the date it searched and whether over all versions.
    viewer::tvyskytyexlist lastResult;
    // 0 while no search has finished; showWholeAct then falls back to the date of the found-text
    // tab.
    qint32 lastDate = 0;

    // The engine of the searches, kept while the data module and its registers stay the same:
    // its prepared statements and the scope it built last serve the next search.
    search::tsearchengine& engine(list::Tdata& data, const list::tregisters& registers) {
        // A new engine is built when there is none yet, when the data module or the registers
        // object is another one, or when the registers' generation changed. For example, the same
        // registers at generation 4 after an engine built at generation 3 give a fresh engine with
        // fresh statements.
        if (!engine_ || engineData_ != &data || engineRegisters_ != &registers ||
            engineGeneration_ != registers.generation) {
            // The old engine is released before the new one is made, so the two never exist at the
            // same time.
            engine_.reset();
            engine_ = std::make_unique<search::tsearchengine>(data.tadata, registers);
            engineData_ = &data;
            engineRegisters_ = &registers;
            engineGeneration_ = registers.generation;
            // May be null: no valid index yet, a failed open, or a build just started.
            engine_->index = index(data, registers);
        } else if (!engine_->index && indexBuilt_) {
            engine_->index = index(data, registers);
        }
        return *engine_;
    }
    // After a database error the statements are not trusted again.
    void dropEngine() { engine_.reset(); }

    // A running QThread must not be deleted, so the destructor takes the builder out of the shared
    // list and waits for it first.
    ~tsearchsession() override {
        if (builder_ != nullptr) {
            runningBuilders().removeOne(builder_);
            builder_->wait();
            delete builder_;
        }
    }

  private:
    // The own search index of the data when one is valid for it now. A large collection
    // without one gets it built in the background; the search meanwhile reads the publisher's
    // lists, and the first search after the build reads the index.
    std::shared_ptr<const search::tsearchindex> index(list::Tdata& data,
                                                      const list::tregisters& registers) {
        // Cleared so that later engine() calls do not reopen the index until another build
        // finishes.
        indexBuilt_ = false;
        const QString location = data.ddata.location();
        std::shared_ptr<const search::tsearchindex> found;
        try {
            found = search::openSearchIndex(data.tadata, location);
        } catch (const db::Error&) {
            return nullptr;
        }
        // An existing index is returned. No build is started when one is already running or the
        // collection is small. For example, 1500 acts returns the null result at once.
        if (found || builder_ != nullptr || registers.acts.count() < kIndexedCollection)
            return found;
        // The thread captures only copies of the location and the date, and builds over its own
        // connection, so it never touches the data module.
        builder_ = QThread::create([location, today = data.today] {
            try {
                search::buildSearchIndexOf(location, today);
            } catch (...) {
                // Without the index the search reads the publisher's lists, as before.
            }
        });
        // With the session as context, the slot runs in the session's thread after the builder
        // ends. indexBuilt_ tells the next engine() call to attach the new index.
        connect(builder_, &QThread::finished, this, [this] {
            runningBuilders().removeOne(builder_);
            builder_->deleteLater();
            builder_ = nullptr;
            indexBuilt_ = true;
        });
        runningBuilders().append(builder_);
        builder_->start(QThread::LowestPriority);
        // Null while building: this search and those before the build ends read the publisher's
        // lists.
        return nullptr;
    }

    // Below this many acts the publisher's lists are read fast enough.
    static constexpr qint32 kIndexedCollection = 2000;
    QThread* builder_ = nullptr;
    bool indexBuilt_ = false;

  public:
  private:
    // The three fields below record what engine_ was built for. engine() compares them to decide
    // between reuse and rebuild.
    std::unique_ptr<search::tsearchengine> engine_;
    const list::Tdata* engineData_ = nullptr;
    const list::tregisters* engineRegisters_ = nullptr;
    quint64 engineGeneration_ = 0;
};

// Returns the first tab that shows found text, or null when there is none.
tviewtabsheet* foundTextSheet(const tviewertabhost& host) {
    for (tviewtabsheet* sheet : host.sheets())
        if (sheet->viewer()->viewer().kind() == viewer::kTabFoundText) return sheet;
    return nullptr;
}

void startSearch(list::ui::Tfkodex& window, tviewertabhost& host, tsearchsession& session) {
    list::Tdata* data = window.data();
    // Nothing is searched until the data module exists and is ready.
    if (data == nullptr || !data->ready()) return;
    const list::tregisters& registers = list::registers();
    // Done once per session, on the first search, because the options are only readable after the
    // data module is created.
    if (!session.optionsRead) {
        session.options.skipAmendments = options().searchNovels;
        session.optionsRead = true;
    }
    search::ui::tsearchdialogstate state;
    search::tscopecontext context;
    context.workingDay = list::workingDay(data->currentFilter, data->today);
    state.workingDate = qint32(data->currentFilter.ucinnost);
    state.firstQuery = session.queries[0];
    if (tviewtabsheet* found = foundTextSheet(host)) {
        state.foundTextExists = true;
        context.foundRows = search::ui::foundRows(found->viewer()->zone());
    }
    if (tviewtabsheet* sheet = host.activeSheet()) {
        viewer::ui::tviewkodex& view = *sheet->viewer();
        const viewer::txzonerec& zone = view.zone();
        // A valid selection replaces the remembered first query. simplified() collapses line
        // breaks and runs of spaces into single spaces.
        if (view.hasSelection() && zone.selectionStart >= 0 &&
            zone.selectionEnd >= zone.selectionStart)
            state.firstQuery =
                viewer::selectionText(zone.document, zone.selectionStart, zone.selectionEnd)
                    .simplified();
        context.viewerActive = true;
        const qint32 index = view.currentProvision();
        // currentProvision may be -1 or beyond the zone's provisions. Title and version then stay
        // empty.
        if (index >= 0 && size_t(index) < zone.provisions.size()) {
            const viewer::tprovision& p = zone.provisions[size_t(index)];
            state.actTitle = p.actTitle;
            state.versionLabel = viewer::versionLabel(p);
            context.viewerAct = p.act;
            context.viewerIdn = p.versionId;
        }
    } else {
        // With no viewer tab active, the act list's current act is offered instead.
        const qint32 act = window.listTab()->grid()->currentAct();
        context.listAct = act;
        // Row -1 (no list, or the act not in it) leaves the title empty.
        const int row = data->list ? data->list->rowOfAct(act) : -1;
        if (row >= 0) state.actTitle = data->list->row(row).nazev;
        state.versionLabel = registers.versionText(act, context.workingDay);
    }
    // Marked acts that the filter also shows. For example, shown {1,2,3} and marked {2,5} give a
    // count of 1.
    tsetofinteger markedShown(registers.shown);
    markedShown.intersectWith(registers.marked);
    state.markedCount = markedShown.count();
    state.filteredCount = registers.shown.count();
    state.allCount = registers.listed.count();

    try {
        search::tsearchengine& engine = session.engine(*data, registers);
        engine.queries = session.queries;
        engine.options = session.options;
        engine.editorial = window.editorial();
        // When the dialog is cancelled, the session keeps its previous queries and options.
        if (!search::ui::Tfsearch::execute(&window, engine, state, context)) return;
        session.queries = engine.queries;
        session.options = engine.options;
        // The skip-amendments choice is written back to the configuration so the next run starts
        // with it.
        options().searchNovels = engine.options.skipAmendments;
        const viewer::tviewercontext viewerContext = host.context();
        // A cancelled search window leaves lastResult and lastDate from the previous search
        // untouched.
        if (!search::ui::Tfsearching::execute(&window, engine, viewerContext.counters)) return;
        session.lastResult = search::ui::toViewer(engine.result());
        session.lastDate = context.workingDay;
        viewer::tloader loader(viewerContext, host);
        loader.openFoundText(session.lastResult, context.workingDay, engine.options.allVersions);
    } catch (const db::Error& e) {
        // A database error drops the engine, so the next search prepares new statements.
        session.dropEngine();
        currentInteraction().error(e.message());
    }
}

void showWholeAct(tviewertabhost& host, const tsearchsession& session) {
    tviewtabsheet* sheet = host.activeSheet();
    if (sheet == nullptr) return;
    viewer::ui::tviewkodex& view = *sheet->viewer();
    const viewer::txzonerec& zone = view.zone();
    // Only a found-text tab that has hit marks offers the whole act.
    if (view.viewer().kind() != viewer::kTabFoundText || zone.hitMarks.empty()) return;
    const qint32 index = view.currentProvision();
    if (index < 0 || size_t(index) >= zone.provisions.size()) return;
    const viewer::tprovision p = zone.provisions[size_t(index)];
    // The occurrences of this version in the last result. When there are none, no marks are
    // passed.
    const viewer::tvyskytyexlist occurrences =
        search::ui::occurrencesOfVersion(session.lastResult, p.versionId);
    try {
        viewer::tloader loader(host.context(), host);
        loader.openVersion(p.versionId, p.idh, viewer::kTabAct, 0,
                           session.lastDate != 0 ? session.lastDate : zone.date,
                           occurrences.empty() ? nullptr : &occurrences);
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
}

}  // namespace

// Blocks the calling thread until every listed builder has ended.
void waitForSearchIndexBuilds() {
    for (QThread* builder : runningBuilders()) builder->wait();
}

void connectSearch(list::ui::Tfkodex& window, tviewertabhost& host) {
    // Owned by the host: the session's lifetime and the connections' context are the same object.
    auto* session = new tsearchsession(&host);
    QObject::connect(window.action(QStringLiteral("asearch")), &QAction::triggered, &host,
                     [&window, &host, session] { startSearch(window, host, *session); });
    QObject::connect(window.action(QStringLiteral("asearchexpand")), &QAction::triggered, &host,
                     [&host, session] { showWholeAct(host, *session); });
}

}  // namespace kodex::app
