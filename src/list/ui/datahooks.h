// What the data module reports while it is created, passed on to the windows: the splash
// window's bar and release text, and the main window's zoom box, actions, date label and list.
#pragma once

#include "list/tdata.h"

namespace kodex::ui {
class Tfsplash;
}

namespace kodex::list::ui {

class Tfkodex;

class tkodexdatahooks : public tdatahooks {
  public:
    // splash may be null (no splash window); window must outlive the hooks.
    tkodexdatahooks(Tfkodex& window, kodex::ui::Tfsplash* splash)
        : window_(window), splash_(splash) {}
    // The splash window is gone.
    void setSplash(kodex::ui::Tfsplash* splash) { splash_ = splash; }

    void splashMaximum(int maximum) override;
    void splashStep() override;
    void splashFull() override;
    void splashReleaseText(const QString& text) override;
    void fillZoomBox(int zoomOption) override;
    void setActionEnabled(tdataaction action, bool enabled) override;
    void filterApplied(const tapplyresult& result) override;

  private:
    Tfkodex& window_;
    kodex::ui::Tfsplash* splash_;
};

}  // namespace kodex::list::ui
