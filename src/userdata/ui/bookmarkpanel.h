// The bookmark panel `pzalozky` at the right edge of the main window: a caption, a close button
// and the list `lbzalozky` of the ten slots, each drawn by the panel itself as "Záložka n" in
// bold above the slot's name wrapped to the list's width (grey "<nepřiřazena>" for an empty
// slot). The panel only shows and asks: what a double click, Enter, Delete or the pop-up menu
// mean is the program's wiring, reached through the signals.
#pragma once

#include <QListWidget>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

#include "userdata/bookmarks.h"

class QLabel;
class QToolButton;

namespace kodex::userdata::ui {

// The lines a name is wrapped into for width pixels, measure giving a text's width: leading
// spaces of the rest are skipped (never the last character), the longest prefix that fits is
// taken, moved back to just after its last space when the cut would split a word, and a single
// word wider than the line is cut where it stops fitting.
QStringList wrapBookmarkName(const QString& text, int width,
                             const std::function<int(const QString&)>& measure);

class tbookmarkpanel : public QWidget {
    Q_OBJECT

  public:
    // Shows the slots of bookmarks, which must outlive the panel.
    explicit tbookmarkpanel(tbookmarks& bookmarks, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    const tbookmarks& bookmarks() const { return bookmarks_; }
    // Empties the list and adds the ten items again, so every slot is drawn and measured anew.
    void reloadItems();
    // The width the items' names are wrapped to: the list's client width minus 16.
    int drawingWidth() const { return drawingWidth_; }

  Q_SIGNALS:
    // Double click or Enter on an item.
    void activated(int slot);
    // Delete on an item.
    void deleteRequested(int slot);
    // The right button went up over an item (already selected) at global.
    void menuRequested(int slot, const QPoint& global);
    // The close button.
    void closeRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    tbookmarks& bookmarks_;
    QListWidget* list_;
    int drawingWidth_ = 84;
};

}  // namespace kodex::userdata::ui
