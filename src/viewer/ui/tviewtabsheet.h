// An act tab of the main window (`tviewtabsheet`): the page that hosts one viewer, with the
// kind and sub-kind it was created with (0 an ordinary act, 1 search results, 2 the
// periodicals tree, 3 the history dialogs with sub-kinds 1 to 3). Tabs of kinds 1 to 3 are
// reused: they keep their page and get a new viewer.
//
// The page tells the main window what its commands depend on (text or contents shown,
// selection, several acts, pictures) and asks to be freed with message 1570, followed for
// kinds 2 and 3 by the message that brings back the window the tab came from.
#pragma once

#include <QPointer>
#include <QWidget>

#include "list/ui/acttab.h"
#include "viewer/ui/tviewkodex.h"

namespace kodex::viewer::ui {

class tviewtabsheet : public QWidget, public list::ui::tacttab {
    Q_OBJECT

  public:
    // A page of kind and subKind with a new, empty viewer. Messages go to mainWindow (none:
    // the page's window).
    tviewtabsheet(quint8 kind, quint8 subKind, const tviewerservices& services,
                  QWidget* mainWindow = nullptr, QWidget* parent = nullptr);

    quint8 kind() const { return kind_; }
    quint8 subKind() const { return subKind_; }
    // A reused tab takes the sub-kind of its latest opening (its next viewer has it too).
    void setSubKind(quint8 subKind) { subKind_ = subKind; }
    tviewkodex* viewer() const { return viewer_; }
    // Discards the viewer and puts a new, empty one in its place; returns it.
    tviewkodex* renewViewer();

    // Posts 1570 with this page to the main window, then 1573 for kind 2 or 1574 to 1576 for
    // kind 3 and sub-kinds 1 to 3.
    void closeTab();

    // tacttab
    bool textMode() const override;
    bool hasSelection() const override;
    bool severalActs() const override;
    bool hasPictures() const override;
    int tabKind() const override { return kind_; }
    int reopenMessage() const override;
    QString provisionPathLabel() const override;
    qint32 currentAct() const override;
    bool linkAtCaret() const override;

  Q_SIGNALS:
    // The viewer's caption, state or document changed; the main window follows.
    void captionChanged(const QString& caption);
    void stateChanged();
    void navigate(tnavigation request);
    // The viewer's signals of the same names, from whichever viewer the page holds now.
    void tabCaptionChanged(const QString& caption);
    void contextMenuRequested(const QPoint& global, bool link);
    void referencesRequested(qint32 provision, bool caseLaw);
    void noteRequested(qint32 provision);

  private:
    void attach(tviewkodex* viewer);

    quint8 kind_;
    quint8 subKind_;
    tviewerservices services_;
    QPointer<QWidget> mainWindow_;
    tviewkodex* viewer_ = nullptr;
};

}  // namespace kodex::viewer::ui
