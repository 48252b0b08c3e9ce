// The viewer of an act tab (`tviewkodex`): the toolbar with its buttons, the version label and
// the close button, the text window, the table-of-contents grid that takes its place when
// shown, and the status bar. It holds the engine's viewer (the document state and its
// history) and keeps the window pieces in step with it.
//
// The buttons' enabled states follow the document and what is shown. What the paragraph,
// amended-place, hit and history buttons do is asked of the owner through navigate(), as are
// the keys of the text that lead elsewhere (links, hits).
#pragma once

#include <QFrame>
#include <QWidget>
#include <array>
#include <functional>

#include "viewer/context.h"
#include "viewer/layout.h"
#include "viewer/loader.h"
#include "viewer/renderer.h"

class QLabel;
class QToolButton;

namespace kodex::viewer::ui {

class ttocgrid;
class twintext;

// What a viewer needs from the program: the engine's context (data database, registers,
// dates) for pictures and links, and the usage counting.
struct tviewerservices {
    tviewercontext context;
};

// The requests of buttons and keys whose work lies outside the viewer's window pieces.
enum class tnavigation {
    back,
    forward,
    previousParagraph,
    nextParagraph,
    previousAmended,
    nextAmended,
    previousHit,
    nextHit,
    followLink,            // Enter at the caret
    nextParagraphKey,      // Ctrl+Down
    previousParagraphKey,  // Ctrl+Up
    provisionInfo,         // F12
};

class tviewkodex : public QWidget {
    Q_OBJECT

  public:
    tviewkodex(quint8 kind, quint8 subKind, const tviewerservices& services,
               QWidget* parent = nullptr);
    ~tviewkodex() override;

    tviewer& viewer() { return viewer_; }
    txzonerec& zone() { return viewer_.zone; }
    twintext* text() const { return text_; }
    ttocgrid* toc() const { return toc_; }
    QLabel* versionLabel() const { return versionLabel_; }
    QToolButton* button(const QString& objectName) const;

    // The loader filled the document: show the text (or the contents when the load asks for
    // them), rebuild the grid, put the top and the caret where the load says, focus the text.
    void documentLoaded();
    // The document state was exchanged in place (history): grid, top unit, scroll range,
    // status and what is shown follow.
    void stateExchanged();

    // Shows the table of contents (the row at or before the caret selected); byKey counts the
    // F4 key's usage too. hideToc shows and focuses the text.
    void showToc(bool byKey);
    void hideToc();
    bool tocShown() const { return viewer_.tocShown; }
    // More or less detail in the contents; byKey counts the key's usage too.
    void changeDetail(bool more, bool byKey);
    // Goes to a row of the contents: the text is shown and the caret put at the row's
    // provision (at its first hit when it has hits).
    void goToRow(int row);

    // The zoom, the text font or the amended-places rule changed: lay out again, repaint.
    void relayout();
    // The caption and status texts for the provision at position (-1: at the caret, or the
    // selected row of the contents).
    void updateStatus(qint32 position = -1);
    void updateToolbar();
    // The current provision: at the caret, or the selected row of the contents; -1 none.
    qint32 currentProvision();
    // The main window's caption for the current provision (its path label with the title).
    QString caption() { return caption_; }
    // The status bar's two panels.
    QString statusPosition() const;
    QString statusHelp() const;
    bool hasSelection() const;

  Q_SIGNALS:
    // The caption of the main window changes.
    void captionChanged(const QString& caption);
    // What the main window enables changed: text or contents shown, selection present.
    void stateChanged();
    // The close button, or Esc without history: the tab asks to be freed.
    void closeRequested();
    void navigate(tnavigation request);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildToolbar();
    void textKey(int key, Qt::KeyboardModifiers modifiers);
    void showTocPanel();
    void tocRowActivated(int row);
    tlayouthooks layoutHooks();
    tprovisionmarks marksOf(qint32 provision);

    tviewer viewer_;
    tviewerservices services_;
    QFrame* toolbar_ = nullptr;
    QToolButton* close_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    std::array<QToolButton*, 11> buttons_{};
    twintext* text_ = nullptr;
    ttocgrid* toc_ = nullptr;
    QLabel* statusPosition_ = nullptr;
    QLabel* statusHelp_ = nullptr;
    QString caption_;
};

}  // namespace kodex::viewer::ui
