// The progress of long operations (loading an act, evaluating the filter, comparing versions),
// as engines report it without knowing which window, if any, shows it.
//
// The program installs its progress window as the current progress; kodex-cli, test mode's
// batch work and the tests leave the silent fallback in place. The arithmetic that keeps the
// bar from being redrawn more than about a hundred times lives in tprogressstate so that it is
// the same wherever it is shown and can be tested without a window.
#pragma once

#include <QString>

namespace kodex {

class tprogress {
  public:
    virtual ~tprogress() = default;
    // Starts an operation of maximum steps described by text. Jobs of 10 steps or fewer get
    // no window (only the busy cursor).
    virtual void show(int maximum, const QString& text) = 0;
    // Reports that the operation has reached position.
    virtual void set(int position) = 0;
    // Reports one more step.
    virtual void step() = 0;
    // Ends the operation.
    virtual void hide() = 0;
};

// The progress in use; a silent one until the program sets its window.
tprogress& currentProgress();
// Makes progress current (nullptr returns to the silent one); the caller keeps ownership.
// Returns the previous one (nullptr when it was the silent one).
tprogress* setCurrentProgress(tprogress* progress);

// The bar of the progress window as numbers.
class tprogressstate {
  public:
    // Starts an operation; returns whether a window is shown (maximum above 10). The bar's
    // step is maximum div 100 when that is above 3, else 4; position and counter become 0.
    bool begin(int maximum);
    // Only while shown: the counter becomes position, and the bar moves to it when it is at
    // least the bar's position plus its step. Returns whether the bar moved.
    bool set(int position);
    // set(counter + 1).
    bool step() { return set(counter_ + 1); }
    void end() { shown_ = false; }

    bool shown() const { return shown_; }
    int maximum() const { return maximum_; }
    int barStep() const { return barStep_; }
    int barPosition() const { return barPosition_; }
    int counter() const { return counter_; }

  private:
    bool shown_ = false;
    int maximum_ = 0;
    int barStep_ = 4;
    int barPosition_ = 0;
    int counter_ = 0;
};

}  // namespace kodex
