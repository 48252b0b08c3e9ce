// The area editor panel " Definovat vlastní oblast práva " at the right edge of the list tab:
// the choice of the user's area, its creation and deletion, the counts, the eight buttons that
// add, remove and move acts, the grid of members in their order and the full title of the
// current member. The rules and the storage are the engine's (list/areas.h tareaeditor).
#pragma once

#include <QFrame>
#include <QString>
#include <functional>
#include <optional>

#include "list/areas.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace kodex::list {
class Tdata;
class tlistview;
}  // namespace kodex::list

namespace kodex::list::ui {

class tareamodel;

class tareapanel : public QFrame {
    Q_OBJECT

  public:
    // list is the act list grid whose current act "Přidat jeden předpis" adds.
    tareapanel(Tdata& data, tlistview& list, QWidget* parent = nullptr);

    // The input box of "Nová oblast práva" (title "Nová oblast práva", prompt "Zadejte
    // název:"): the typed text, or nothing when cancelled. Tests replace it; an empty function
    // restores the input box.
    using tnameinput = std::function<std::optional<QString>(QWidget* parent)>;
    static void setNameInput(tnameinput input);

    // Opens the editor with no area chosen and shows the panel, making the window at least
    // 800 × 600 pixels; nothing when it is open.
    void openEditor();
    // Saves the edited area and hides the panel; a failure of the save passes on (db::Error)
    // after the panel is hidden. Nothing when it is closed.
    void closeEditor();
    // The main window's toggle action.
    void toggleEditor();
    bool isOpen() const { return editor_.isOpen(); }

    tareaeditor& editor() { return editor_; }
    // The grid's current row, -1 when none.
    int currentRow() const;

  Q_SIGNALS:
    void opened();
    // The panel was closed: the list grid takes the focus.
    void closed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void chooseArea(int index);
    void newArea();
    void deleteArea();
    void refresh(int row);
    void showTitle();
    QToolButton* speedButton(const char* name, const QString& text, const QString& hint);

    Tdata& data_;
    tlistview& list_;
    tareaeditor editor_;
    tareamodel* model_;
    QComboBox* cbsety_;
    QPushButton* bbnewset_;
    QPushButton* bbdelset_;
    QLabel* lbpocet_;
    QLabel* lboznacenych_;
    std::vector<QToolButton*> speedButtons_;
    QTableView* dbgset_;
    QPlainTextEdit* mnazev_;
    bool filling_ = false;
};

}  // namespace kodex::list::ui
