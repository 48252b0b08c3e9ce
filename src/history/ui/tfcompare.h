// The comparison window `Tfcompare` ("Porovnat rozdíly"): two versions of an act, or of one
// provision with its sub-provisions, side by side in rows of 60 characters of a fixed-pitch
// font, the old version on the left and the new on the right, changed characters in red and
// headings in bold; the user steps from difference to difference, from heading to heading, or
// through a contents list.
//
// The rest of the program opens it through openCompare(); the program's wiring gives it the
// data connection and the registers once (setCompareContext).
#pragma once

#include <QAbstractScrollArea>
#include <QDialog>
#include <memory>

#include "history/compareview.h"

class QLabel;
class QListWidget;
class QStackedWidget;
class QToolButton;

namespace kodex {
class tprotocol;
class tusagecounters;
namespace db {
class Transaction;
}
namespace list {
class tregisters;
}
}  // namespace kodex

namespace kodex::history::ui {

// What the comparison reads and where it reports; set once by the program.
struct tcomparecontext {
    db::Transaction* data = nullptr;              // the data database, active
    const list::tregisters* registers = nullptr;  // the act and version registers
    tusagecounters* counters = nullptr;           // counts activity 104; may be null
    tprotocol* testLog = nullptr;                 // test mode's protocol, else null
    QWidget* mainWindow = nullptr;                // the window it is centred on; may be null
};

// Replaces the context of every later openCompare(). Everything it points to must outlive
// those calls.
void setCompareContext(const tcomparecontext& context);
const tcomparecontext& compareContext();

// What to compare and show. Both levels -1 compare the whole act (with the progress window
// while reading); otherwise the unit of oldLevel in the old version is compared with the unit
// of newLevel in the new one (each from its enclosing heading of depth at most 6).
struct tcompareopen {
    qint32 oldIdn = 0;
    qint32 newIdn = 0;
    qint32 oldLevel = -1;
    bool computeOnly = false;  // compare without creating or showing the window
    qint32 showLevel = -1;     // the level to position on; -1 for oldLevel
    qint32 newLevel = -1;
};

// Opens the comparison: counts activity 104, compares (Tfcompare's engine) and, unless
// computing only, shows the window modally, centred on the context's main window, positioned
// on the level to show. Returns false, showing nothing, when the context is not set or either
// version is not in the registers. Raises db::Error when reading fails.
bool openCompare(const tcompareopen& request);

// The text list: each row drawn as two halves of 60 characters, runs of equal flags, red for
// changed and bold for heading characters, a shared horizontal scroll bar.
class tcomparelist : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit tcomparelist(QWidget* parent = nullptr);

    void setComparison(const tcomparison* comparison);
    int currentRow() const { return current_; }
    // Makes row current, scrolling it a third of the visible rows from the top when it was not
    // visible.
    void setCurrentRow(int row);
    int visibleRows() const;
    int halfWidth() const;

  Q_SIGNALS:
    void currentRowChanged(int row);
    // Tab, Shift+Tab, Ctrl+Up, Ctrl+Down, F4, Esc: the window decides.
    void navigate(int key, Qt::KeyboardModifiers modifiers);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

  private:
    void updateScrollBars();
    void drawHalf(QPainter& painter, int x, int y, const QString& text,
                  const std::array<std::uint8_t, kRowChars>& flags);

    const tcomparison* comparison_ = nullptr;
    int current_ = 0;
    QFont font_, boldFont_;
    int charWidth_ = 8;
};

class Tfcompare : public QDialog {
    Q_OBJECT

  public:
    Tfcompare(QWidget* parent, std::unique_ptr<tcomparison> comparison, db::Transaction* data,
              const list::tregisters* registers);
    ~Tfcompare() override;

    const tcomparison& comparison() const { return *comparison_; }
    tcomparelist* textList() const { return lbtext_; }
    bool contentsShown() const;
    int contentDepth() const { return contentDepth_; }

    // The actions of the toolbar and the keys.
    void nextDifference();
    void previousDifference();
    void toggleContents();
    void moreDetail();
    void lessDetail();
    void openContentEntry();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void listNavigate(int key, Qt::KeyboardModifiers modifiers);
    void rowChanged(int row);
    void fillContents(int keepPair);
    void updateButtons();

    std::unique_ptr<tcomparison> comparison_;
    db::Transaction* data_;
    const list::tregisters* registers_;
    int contentDepth_ = 6;
    std::vector<tcontententry> content_;
    QToolButton* sbnext_ = nullptr;
    QToolButton* sbprev_ = nullptr;
    QToolButton* sbcontent_ = nullptr;
    QToolButton* sbmore_ = nullptr;
    QToolButton* sbless_ = nullptr;
    QLabel* lrozdily_ = nullptr;
    QLabel* lleft_ = nullptr;
    QLabel* lright_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    tcomparelist* lbtext_ = nullptr;
    QListWidget* lbcontent_ = nullptr;
};

}  // namespace kodex::history::ui
