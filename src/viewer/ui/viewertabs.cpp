// The act tabs of the main window.
#include "viewer/ui/viewertabs.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>

#include "core/counters.h"
#include "core/helpers.h"
#include "core/ui/clipboard.h"
#include "list/filter.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/tfkodex.h"
#include "viewer/copy.h"
#include "viewer/ui/tfimage.h"
#include "viewer/ui/tviewtabsheet.h"

namespace kodex::viewer::ui {

namespace {

// The selection goes to the clipboard as text and as an HTML fragment in its envelope; the
// clipboard writer counts the copy.
void copySelection(const txzonerec& zone) {
    // A start of -1 means no selection, and an end before the start is refused as well. Only
    // ordered ranges reach the text and HTML builders; a range whose start equals its end still
    // goes on to them.
    if (zone.selectionStart < 0 || zone.selectionEnd < zone.selectionStart) return;
    const QString text = selectionText(zone.document, zone.selectionStart, zone.selectionEnd);
    const QString html = selectionHtml(zone.document, zone.selectionStart, zone.selectionEnd);
    // An empty HTML fragment goes over as an empty byte array rather than being wrapped in the
    // envelope.
    kodex::ui::putOnClipboard(text, text, html.isEmpty() ? QByteArray() : htmlFormatEnvelope(html));
}

}  // namespace

tviewertabhost::tviewertabhost(list::ui::Tfkodex& window, std::function<tviewercontext()> context,
                               QObject* parent)
    : QObject(parent), window_(window), context_(std::move(context)) {
    // The act id from the window goes straight to openAct; whether a tab was opened is not
    // reported back to the window.
    connect(&window_, &list::ui::Tfkodex::openActRequested, this,
            [this](qint32 act) { openAct(act); });
    connect(&window_, &list::ui::Tfkodex::zoomChanged, this, [this] { relayoutAll(); });
    // tabChanged runs on every page change, the list page included. It leaves the title alone when
    // the new page is not a tviewtabsheet.
    connect(window_.tabs(), &QTabWidget::currentChanged, this, &tviewertabhost::tabChanged);
    connectNavigationActions();
    connectPictureActions(window_, *this);
}

void tviewertabhost::connectNavigationActions() {
    // work is captured by value into each action's slot. The slot finds the active sheet when the
    // action fires, so a trigger while the list page is shown does nothing.
    const auto onViewer = [this](const char* name, std::function<void(tviewkodex&)> work) {
        connect(window_.action(QLatin1String(name)), &QAction::triggered, this, [this, work] {
            if (tviewtabsheet* sheet = activeSheet()) work(*sheet->viewer());
        });
    };
    onViewer("acopy", [](tviewkodex& viewer) { copySelection(viewer.zone()); });
    onViewer("aselectall", [](tviewkodex& viewer) { viewer.selectAll(); });
    onViewer("aopenhref", [](tviewkodex& viewer) { viewer.openTargetAtCaret(false); });
    onViewer("aopenhrefnew", [](tviewkodex& viewer) { viewer.openTargetAtCaret(true); });
}

tviewtabsheet* tviewertabhost::activeSheet() const {
    // Index 0 is the list page and -1 means no page; both give nullptr. A page of any other type
    // is turned into nullptr by the cast.
    if (window_.tabs()->currentIndex() <= 0) return nullptr;
    return qobject_cast<tviewtabsheet*>(window_.tabs()->currentWidget());
}

void tviewertabhost::showContextMenu(const QPoint& global, bool link) {
    // This runs before the two link actions are set below, so whatever state actTabChanged gives
    // them is overridden by link.
    window_.actTabChanged();
    // The menu's link items follow the clicked position, which may lie in a selection the
    // caret did not move into.
    window_.action(QStringLiteral("aopenhref"))->setEnabled(link);
    window_.action(QStringLiteral("aopenhrefnew"))->setEnabled(link);
    QMenu* menu = window_.menus().viewerPopup;
    if (menu == nullptr) return;
    // The menu pops up only when at least one item that is not a separator is enabled. A menu of
    // separators and disabled items stays hidden.
    bool any = false;
    for (const QAction* item : menu->actions())
        any = any || (!item->isSeparator() && item->isEnabled());
    if (any) menu->popup(global);
}

std::function<tviewercontext()> tviewertabhost::contextOf(list::Tdata& data, tprotocol* protocol) {
    // The function reads data anew on each call, so the working date follows whichever filter is
    // current at each opening, not the one in place when the function was made.
    return [&data, protocol] {
        tviewercontext context;
        // A context left at its defaults reaches openAct, which treats a missing data or registers
        // pointer as nothing to open.
        if (!data.ready()) return context;
        context.data = &data.tadata;
        context.registers = &list::registers();
        context.today = data.today;
        context.workingDate = list::workingDay(data.currentFilter, data.today);
        context.counters = &usageCounters();
        context.protocol = protocol;
        return context;
    };
}

tviewtabsheet* tviewertabhost::openAct(qint32 act) {
    const tviewercontext now = context();
    if (now.data == nullptr || now.registers == nullptr) return nullptr;
    // The loader is given this host, so the tab it opens is created through createTab. The tviewer
    // it returns is mapped back to its sheet; a null result gives nullptr.
    tloader loader(now, *this);
    return sheetOf(loader.openActAtDate(act, kTabAct, 0, now.workingDate));
}

std::vector<tviewtabsheet*> tviewertabhost::sheets() const {
    std::vector<tviewtabsheet*> result;
    const QTabWidget* tabs = window_.tabs();
    // The loop starts at page 1 because page 0 is the list tab; pages that are not tviewtabsheet
    // are skipped.
    for (int i = 1; i < tabs->count(); ++i)
        if (auto* sheet = qobject_cast<tviewtabsheet*>(tabs->widget(i))) result.push_back(sheet);
    return result;
}

tviewtabsheet* tviewertabhost::sheetOf(const tviewer* viewer) const {
    if (viewer == nullptr) return nullptr;
    // This is a linear search over the pages, comparing the given pointer with the address of the
    // tviewer inside each sheet's viewer.
    for (tviewtabsheet* sheet : sheets())
        if (&sheet->viewer()->viewer() == viewer) return sheet;
    return nullptr;
}

void tviewertabhost::relayoutAll() {
    for (tviewtabsheet* sheet : sheets()) sheet->viewer()->relayout();
}

std::vector<tviewer*> tviewertabhost::viewers() {
    std::vector<tviewer*> result;
    for (tviewtabsheet* sheet : sheets()) result.push_back(&sheet->viewer()->viewer());
    return result;
}

void tviewertabhost::connectSheet(tviewtabsheet* sheet) {
    // The title, state and menu connections act only while their sheet is the shown page, so a
    // background tab changes nothing on the window.
    connect(sheet, &tviewtabsheet::captionChanged, this, [this, sheet](const QString& caption) {
        if (window_.tabs()->currentWidget() == sheet) window_.setWindowTitle(caption);
    });
    connect(sheet, &tviewtabsheet::stateChanged, this, [this, sheet] {
        if (window_.tabs()->currentWidget() == sheet) window_.actTabChanged();
    });
    connect(sheet, &tviewtabsheet::tabCaptionChanged, this, [this, sheet](const QString& caption) {
        QTabWidget* tabs = window_.tabs();
        // The tab text follows the caption whether or not the sheet is the shown page.
        tabs->setTabText(tabs->indexOf(sheet), caption);
    });
    connect(sheet, &tviewtabsheet::contextMenuRequested, this,
            [this, sheet](const QPoint& global, bool link) {
                if (window_.tabs()->currentWidget() == sheet) showContextMenu(global, link);
            });
}

tviewer* tviewertabhost::createTab(quint8 kind, quint8 subKind) {
    tviewerservices services;
    // context() is called now, so the services carry the context as it is when the tab is made.
    services.context = context();
    services.host = this;
    auto* sheet = new tviewtabsheet(kind, subKind, services, &window_);
    connectSheet(sheet);
    // The signal goes out before addActTab, so listeners wire the sheet before it is a page; until
    // then sheets() and sheetOf() do not find it.
    Q_EMIT sheetCreated(sheet);
    // The tab starts with an empty caption; documentLoaded sets its text.
    window_.addActTab(sheet, QString());
    return &sheet->viewer()->viewer();
}

tviewer* tviewertabhost::renewViewer(tviewer* viewer) {
    tviewtabsheet* sheet = sheetOf(viewer);
    // The pointer is taken after renewViewer, so it is the viewer the sheet holds from then on; an
    // unknown viewer gives nullptr.
    return sheet != nullptr ? &sheet->renewViewer()->viewer() : nullptr;
}

tviewer* tviewertabhost::reuseTab(tviewer* viewer, quint8 subKind) {
    tviewtabsheet* sheet = sheetOf(viewer);
    if (sheet == nullptr) return nullptr;
    // A reused history tab brings back, when closed, the dialog it was last opened from.
    sheet->setSubKind(subKind);
    // The returned viewer is read after renewViewer, as in renewViewer above.
    return &sheet->renewViewer()->viewer();
}

void tviewertabhost::freeTab(tviewer* viewer) {
    if (tviewtabsheet* sheet = sheetOf(viewer)) window_.freeActTab(sheet);
}

void tviewertabhost::activate(tviewer* viewer) {
    if (tviewtabsheet* sheet = sheetOf(viewer)) window_.tabs()->setCurrentWidget(sheet);
}

void tviewertabhost::documentLoaded(tviewer& viewer) {
    tviewtabsheet* sheet = sheetOf(&viewer);
    if (sheet == nullptr) return;
    QTabWidget* tabs = window_.tabs();
    // The tab text comes from the viewer's tabCaption before the sheet's viewer handles the loaded
    // document.
    tabs->setTabText(tabs->indexOf(sheet), viewer.tabCaption);
    sheet->viewer()->documentLoaded();
    // Only the shown tab refreshes its status and the window title now; a background tab does so
    // when tabChanged runs on its activation.
    if (tabs->currentWidget() == sheet) tabChanged();
}

void tviewertabhost::tabChanged() {
    auto* sheet = qobject_cast<tviewtabsheet*>(window_.tabs()->currentWidget());
    if (sheet == nullptr) return;
    // The viewer refreshes the caption and status texts of its current provision.
    sheet->viewer()->updateStatus();
    // The title is read after updateStatus, so it reflects the refreshed caption.
    window_.setWindowTitle(sheet->viewer()->caption());
}

}  // namespace kodex::viewer::ui
