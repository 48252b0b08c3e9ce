// The data module's reports to the windows.
#include "list/ui/datahooks.h"

#include "core/ui/tfsplash.h"
#include "list/ui/tfkodex.h"

namespace kodex::list::ui {

// Each splash hook does nothing while splash_ is null, which it becomes through setSplash(nullptr)
// once the splash window is gone.
void tkodexdatahooks::splashMaximum(int maximum) {
    if (splash_) splash_->setMaximum(maximum);
}

void tkodexdatahooks::splashStep() {
    if (splash_) splash_->step();
}

void tkodexdatahooks::splashFull() {
    if (splash_) splash_->full();
}

void tkodexdatahooks::splashReleaseText(const QString& text) {
    if (splash_) splash_->setReleaseText(text);
}

// The main-window hooks forward without a check, because the window must outlive the hooks.
void tkodexdatahooks::fillZoomBox(int zoomOption) { window_.fillZoomBox(zoomOption); }

void tkodexdatahooks::setActionEnabled(tdataaction action, bool enabled) {
    window_.setDataFinding(action, enabled);
}

void tkodexdatahooks::filterApplied(const tapplyresult& result) { window_.filterApplied(result); }

}  // namespace kodex::list::ui
