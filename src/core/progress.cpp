// The current progress and the bar arithmetic of the progress window.
#include "core/progress.h"

#include <atomic>

namespace kodex {
namespace {

// Every call does nothing, so engines can report progress while no window is installed.
class tsilentprogress : public tprogress {
  public:
    void show(int, const QString&) override {}
    void set(int) override {}
    void step() override {}
    void hide() override {}
};

// The pointer is atomic, so setting and reading the current progress need no lock.
std::atomic<tprogress*> current{nullptr};

}  // namespace

tprogress& currentProgress() {
    if (tprogress* set = current.load()) return *set;
    static tsilentprogress silent;
    return silent;
}

tprogress* setCurrentProgress(tprogress* progress) { return current.exchange(progress); }

bool tprogressstate::begin(int maximum) {
    shown_ = maximum > 10;
    if (!shown_) return false;
    maximum_ = maximum;
    // Example: maximum 1000 gives a step of 10; maximum 250 gives 250/100 = 2, which is not above
    // 3, so the step is 4.
    barStep_ = maximum / 100 > 3 ? maximum / 100 : 4;
    barPosition_ = 0;
    counter_ = 0;
    return true;
}

bool tprogressstate::set(int position) {
    if (!shown_) return false;
    counter_ = position;
    // With a step of 10 and the bar at 0, positions 1 to 9 only update the counter, while position
    // 10 moves the bar.
    if (position < barPosition_ + barStep_) return false;
    barPosition_ = position;
    return true;
}

}  // namespace kodex
