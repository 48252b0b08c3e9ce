// The progress window of long operations: a borderless, always-on-top window with one label
// and one progress bar, centred over the main window.
//
// Engines reach it through the tprogress interface (core/progress.h) once the program has made
// it the current progress. Jobs of ten steps or fewer get only the busy cursor, and the bar is
// redrawn about a hundred times at most, however many steps the job has.
#pragma once

#include <QWidget>

#include "core/progress.h"

class QLabel;
class QProgressBar;

namespace kodex::ui {

class Tfprogress : public QWidget, public tprogress {
    Q_OBJECT

  public:
    // anchor: the window the progress window is centred over (the main window); may be null.
    explicit Tfprogress(QWidget* anchor = nullptr);
    ~Tfprogress() override;

    // Sets the busy cursor; for maximum above 10 also shows the window with text + " ..." and
    // an empty bar.
    void show(int maximum, const QString& text) override;
    // While shown: moves the bar when position is at least a bar step ahead of it.
    void set(int position) override;
    void step() override;
    // Hides the window when shown and restores the normal cursor.
    void hide() override;

    void setAnchor(QWidget* anchor) { anchor_ = anchor; }
    const tprogressstate& state() const { return state_; }

  private:
    void showBar();

    QWidget* anchor_;
    QLabel* label_;
    QProgressBar* bar_;
    tprogressstate state_;
    bool busyCursor_ = false;
};

}  // namespace kodex::ui
