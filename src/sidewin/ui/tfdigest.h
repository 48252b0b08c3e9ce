// The periodicals window `Tfdigest` ("Hierarchický pohled na periodika"): the collection as a
// tree of periodicals, years, issues and acts. It is modeless and stays on top of the main
// window; it is built once and then hidden and shown again, keeping the branches the user
// opened unless it stayed hidden for three minutes or more.
#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <vector>

#include "sidewin/digest.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace kodex::sidewin::ui {

class Tfdigest : public QWidget {
    Q_OBJECT

  public:
    // Opens an act with text in the periodicals tab; true when it was opened.
    using topener = std::function<bool(qint32 act)>;

    // The window over a built tree, centred on parent and on top of it.
    Tfdigest(QWidget* parent, const std::vector<tdigestnode>& tree, topener opener);

    QTreeWidget* tree() const { return tree_; }
    // Shows and activates the window and focuses the tree; with collapseWhenOld the whole tree
    // is collapsed first when it was hidden more than two whole minutes ago.
    void showAgain(bool collapseWhenOld);
    // When it was last hidden (invalid before the first hiding).
    const QDateTime& hiddenAt() const { return hiddenAt_; }
    // Opens the selected node's act; the window hides when it was opened. Grouping nodes and
    // acts without text do nothing.
    void openSelected();

  protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void add(QTreeWidgetItem* parent, const std::vector<tdigestnode>& nodes);

    QTreeWidget* tree_ = nullptr;
    topener opener_;
    QDateTime hiddenAt_;
};

}  // namespace kodex::sidewin::ui
