// The viewer of an act tab (`tviewkodex`): the toolbar with its buttons, the version label and
// the close button, the text window, the table-of-contents grid that takes its place when
// shown, and the status bar. It holds the engine's viewer (the document state and its
// history) and keeps the window pieces in step with it.
//
// The buttons' enabled states follow the document and what is shown. The viewer does the work
// of its buttons and keys itself (history, paragraph, amended-place and hit jumps, links and
// attached files, the gutter marks); what belongs to windows of other parts (the provision
// information, the references list, the note editor, the main window's context menu) it asks
// for with a signal.
#pragma once

#include <QEvent>
#include <QFrame>
#include <QWidget>
#include <array>
#include <functional>

#include "core/messages.h"
#include "viewer/context.h"
#include "viewer/layout.h"
#include "viewer/loader.h"
#include "viewer/navigation.h"
#include "viewer/renderer.h"
#include "viewer/ui/twintext.h"

class QLabel;
class QToolButton;

namespace kodex::viewer::ui {

class ttocgrid;
class twintext;

// What a viewer needs from the program: the engine's context (data database, registers,
// dates) for pictures and links, and the usage counting; the tab host that opens the targets
// of links (none: links are not followed).
struct tviewerservices {
    tviewercontext context;
    tviewerhost* host = nullptr;
};

// Message 1571, posted by a viewer to itself: open the references of a provision.
constexpr QEvent::Type kReferencesMessage = eventType(tkodexmessage::references);
// Its second parameter: ordinary references or case law.
constexpr int kReferencesOrdinary = 11;
constexpr int kReferencesCaseLaw = 12;

// The message 1571 as an event: the provision (index into the viewer's records) and 11 or 12.
class treferencesevent : public QEvent {
  public:
    treferencesevent(qint32 provision, int which)
        : QEvent(kReferencesMessage), provision_(provision), which_(which) {}
    qint32 provision() const { return provision_; }
    int which() const { return which_; }

  private:
    qint32 provision_;
    int which_;
};

// The marks of the user's own data (bookmark number and note with its text) for a provision;
// the bookmark and note parts set it. Given the record (whose cache fields it may use) and the
// marks computed so far (the reference marks), it fills bookmark and note.
using tusermarks = std::function<void(tprovision& provision, tprovisionmarks& marks)>;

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
    provisionInfo,         // F12 (acted on in editorial mode only)
    escape,                // Esc: back, or close the tab without history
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

    // ---- Navigation ----

    // Does what a button or key asks; provisionInfo is passed on through navigate().
    void perform(tnavigation request);
    // Back and forward through the history; false when there is no such state.
    bool back();
    bool forward();
    // Back when there is a state behind, else the tab asks to be closed.
    void escape();
    // The link or attached-file reference at position (a suspect link checked first).
    ttarget targetAt(qint32 position);
    ttarget targetAtCaret();
    // Whether a link stands at the caret (as last reported through stateChanged).
    bool linkAtCaret() const { return linkAtCaret_; }
    // Follows the link at position (in a new tab with newTab) or opens the attached file
    // there; returns whether a link was resolved or a file opened. A link that cannot be
    // resolved changes nothing but the repaint. Database errors reach the error box.
    bool openTargetAt(qint32 position, bool newTab);
    bool openTargetAtCaret(bool newTab) { return openTargetAt(text_->caretPosition(), newTab); }
    // Selects the whole text (usage event 74), the caret after the last character.
    void selectAll();
    // The cursor and hint over a point of the text window.
    tpointerinfo pointerInfo(const QPoint& point);
    // The left button went up over the gutter at point of the text window.
    void gutterClicked(const QPoint& point);
    // A click in the marks column of the table of contents, x pixels into the column.
    void tocMarksClicked(int row, int x);
    // A click on the mark in slot (0 to 3) beside provision, whose marks are marks: the note
    // opens its editor, a references mark posts 1571; the bookmark and empty slots do nothing.
    void markClicked(qint32 provision, int slot, const tprovisionmarks& marks);
    // Posts message 1571 for provision with kReferencesOrdinary or kReferencesCaseLaw.
    void postReferences(qint32 provision, int which);
    // The bookmark and note marks; unset, only the reference marks are shown.
    void setUserMarks(tusermarks marks);
    // The gutter marks of a provision, computed on first need (the reference hints cached in
    // its record).
    tprovisionmarks marksOf(qint32 provision);

  Q_SIGNALS:
    // The caption of the main window changes.
    void captionChanged(const QString& caption);
    // What the main window enables changed: text or contents shown, selection present.
    void stateChanged();
    // The close button, or Esc without history: the tab asks to be freed.
    void closeRequested();
    // Requests for other parts' windows (provisionInfo: F12 in editorial mode).
    void navigate(tnavigation request);
    // The tab's caption changes (history).
    void tabCaptionChanged(const QString& caption);
    // Right button up in the text: the main window enables "Otevřít" and "Otevřít na nové
    // stránce" when link is set and opens its context menu at global.
    void contextMenuRequested(const QPoint& global, bool link);
    // Message 1571 was accepted: the references (caseLaw: from case law) of a provision; the
    // citations dialog opens them.
    void referencesRequested(qint32 provision, bool caseLaw);
    // The note mark of a provision was clicked: its note editor opens.
    void noteRequested(qint32 provision);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void buildToolbar();
    void textKey(int key, Qt::KeyboardModifiers modifiers);
    void showTocPanel();
    void tocRowActivated(int row);
    tlayouthooks layoutHooks();
    void afterSwap();
    // Takes the link state at the caret anew; true when it changed.
    bool refreshLinkAtCaret();
    void jumpTo(qint32 position);
    void amendedJump(bool forward);
    void hitJump(bool forward);
    void paragraphJump(bool forward);
    void textClicked(qint32 position, Qt::KeyboardModifiers modifiers);
    void textContext(qint32 position, const QPoint& global);
    // The provision whose marks stand beside the gutter point, and the slot the point is in;
    // provision -1 when none.
    qint32 gutterMarkAt(const QPoint& point, int& slot, tprovisionmarks& marks);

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
    tusermarks userMarks_;
    // The last link hint asked of the database, kept while the pointer stays on the link.
    qint32 hintProvision_ = -1;
    qint32 hintLink_ = -1;
    QString hintText_;
    bool linkAtCaret_ = false;
};

}  // namespace kodex::viewer::ui
