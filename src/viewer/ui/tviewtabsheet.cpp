// An act tab.
#include "viewer/ui/tviewtabsheet.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include "list/ui/kodexevents.h"
#include "viewer/labels.h"
#include "viewer/ui/twintext.h"

namespace kodex::viewer::ui {

tviewtabsheet::tviewtabsheet(quint8 kind, quint8 subKind, const tviewerservices& services,
                             QWidget* mainWindow, QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      subKind_(subKind),
      services_(services),
      mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("tviewtabsheet"));
    // The margins are zero so the viewer fills the whole page; attach() and renewViewer() reach
    // this box through layout().
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    attach(new tviewkodex(kind, subKind, services_, this));
}

// The page re-emits the viewer's signals under the same names, so whoever connects to the page
// keeps getting them after renewViewer() swaps the viewer. The focus proxy passes focus given to
// the page on to the viewer. A close request from the viewer ends in closeTab().
void tviewtabsheet::attach(tviewkodex* viewer) {
    viewer_ = viewer;
    layout()->addWidget(viewer_);
    setFocusProxy(viewer_);
    connect(viewer_, &tviewkodex::captionChanged, this, &tviewtabsheet::captionChanged);
    connect(viewer_, &tviewkodex::stateChanged, this, &tviewtabsheet::stateChanged);
    connect(viewer_, &tviewkodex::closeRequested, this, &tviewtabsheet::closeTab);
    connect(viewer_, &tviewkodex::navigate, this, &tviewtabsheet::navigate);
    connect(viewer_, &tviewkodex::tabCaptionChanged, this, &tviewtabsheet::tabCaptionChanged);
    connect(viewer_, &tviewkodex::contextMenuRequested, this, &tviewtabsheet::contextMenuRequested);
    connect(viewer_, &tviewkodex::referencesRequested, this, &tviewtabsheet::referencesRequested);
    connect(viewer_, &tviewkodex::noteRequested, this, &tviewtabsheet::noteRequested);
}

// The old viewer is disconnected from this page first, so nothing it still emits reaches the
// page's listeners. deleteLater() keeps it valid until control returns to the event loop. The new
// viewer takes the current kind_ and subKind_, so a setSubKind() call made before this one applies
// to it.
tviewkodex* tviewtabsheet::renewViewer() {
    tviewkodex* old = viewer_;
    layout()->removeWidget(old);
    old->hide();
    old->disconnect(this);
    old->deleteLater();
    attach(new tviewkodex(kind_, subKind_, services_, this));
    // A child added to a page that is already shown stays hidden until it is shown explicitly.
    viewer_->show();
    return viewer_;
}

// History sub-kinds count up from showPeriodicals: sub-kind 2 gives showPeriodicals + 2. Any other
// kind, or a history sub-kind outside 1..3, gives 0, meaning no reopen message.
int tviewtabsheet::reopenMessage() const {
    if (kind_ == kTabPeriodicals) return int(list::ui::tkodexmessage::showPeriodicals);
    if (kind_ == kTabHistory && subKind_ >= 1 && subKind_ <= 3)
        return int(list::ui::tkodexmessage::showPeriodicals) + subKind_;
    return 0;
}

void tviewtabsheet::closeTab() {
    // mainWindow_ becomes null once that widget is destroyed; the top-level window of the page
    // then receives the messages.
    QWidget* target = mainWindow_ ? mainWindow_.data() : window();
    const int reopen = reopenMessage();
    // Both events are posted to the same receiver, the free message first, so the tab is freed
    // before the reopen message is handled.
    QCoreApplication::postEvent(
        target, new list::ui::tkodexevent(list::ui::tkodexmessage::freeActTab, this));
    if (reopen != 0)
        QCoreApplication::postEvent(
            target, new list::ui::tkodexevent(static_cast<list::ui::tkodexmessage>(reopen)));
}

// A link at the caret counts only while the text is shown, not the contents.
bool tviewtabsheet::linkAtCaret() const { return textMode() && viewer_->linkAtCaret(); }

bool tviewtabsheet::textMode() const { return !viewer_->tocShown(); }

bool tviewtabsheet::hasSelection() const { return viewer_->hasSelection(); }

bool tviewtabsheet::severalActs() const { return viewer_->viewer().zone.multiAct; }

bool tviewtabsheet::hasPictures() const { return viewer_->viewer().zone.document.hasImages; }

QString tviewtabsheet::provisionPathLabel() const {
    const qint32 provision = viewer_->currentProvision();
    return pathLabel(viewer_->viewer().zone, provision, 0, false);
}

qint32 tviewtabsheet::currentAct() const {
    const qint32 provision = viewer_->currentProvision();
    const txzonerec& zone = viewer_->viewer().zone;
    // A negative provision means no current provision; the zone's act is used then, or 0 when
    // actId is not positive.
    if (provision < 0) return zone.actId > 0 ? zone.actId : 0;
    return zone.provisions[size_t(provision)].act;
}

}  // namespace kodex::viewer::ui
