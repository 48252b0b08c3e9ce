// The search window `Tfsearching` ("Hledání slov"): runs the search the dialog prepared while it
// shows the progress word by word, then the counts of acts, blocks and groups found (and in
// editorial mode the time taken), and warns when the group limit cut the result.
//
// The search runs on the user-interface thread: the window paints itself first, and the engine's
// progress lets it repaint and take clicks after every word. "Storno" clicked meanwhile closes
// the window once the search has finished, without a result.
#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include "core/progress.h"
#include "search/engine.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace kodex {
class tusagecounters;
}

namespace kodex::search::ui {

// The usage activities a search with these queries and options counts, in counting order:
// the grammar, the size of each group typed, footnotes, comments, the scope (none for the
// found text) and skipped amendments.
std::vector<int> searchActivities(const std::array<QString, 3>& queries,
                                  const tsearchoptions& options);

class Tfsearching : public QDialog {
    Q_OBJECT

  public:
    // The window over engine, whose scope is built; counters (may be null) count the search's
    // usage activities. Both must outlive the window.
    Tfsearching(QWidget* parent, tsearchengine& engine, tusagecounters* counters);
    ~Tfsearching() override;

    // Shows the window modally, centred on parent, and runs the search once it is painted.
    // True when the user closed it with OK after a search that found something.
    static bool execute(QWidget* parent, tsearchengine& engine, tusagecounters* counters);

    // True while the engine runs.
    bool searching() const { return searching_; }
    // True when the last search ended with an error.
    bool failed() const { return failed_; }

    // Storno, Esc: while searching, only asks to close once the search is over.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void run();
    void finished();
    void repaintNow();

    // The engine's progress: its start and each word searched.
    class tsearchprogress : public tprogress {
      public:
        explicit tsearchprogress(Tfsearching& window) : window_(window) {}
        void show(int maximum, const QString& /*text*/) override { window_.started(maximum); }
        void set(int position) override { window_.wordDone(position); }
        void step() override { window_.wordDone(-1); }
        void hide() override {}

      private:
        Tfsearching& window_;
    };
    // The search starts over maximum words.
    void started(int maximum);
    // position words are searched (-1: one more).
    void wordDone(int position);

    tsearchengine& engine_;
    tusagecounters* counters_;
    QLabel* status_;
    QLabel* acts_;
    QLabel* blocks_;
    QLabel* groups_;
    QLabel* timeCaption_;
    QLabel* time_;
    QProgressBar* bar_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QElapsedTimer clock_;
    tsearchprogress progress_{*this};
    bool started_ = false;
    bool searching_ = false;
    bool cancelled_ = false;
    bool failed_ = false;
};

}  // namespace kodex::search::ui
