// Renaming a bookmark: the one-line input box "Přejmenovat záložku n" and the loop that offers
// it again, with the typed text, after every refused name.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "userdata/bookmarks.h"

class QLineEdit;

namespace kodex::userdata::ui {

class Tfrename : public QDialog {
    Q_OBJECT

  public:
    Tfrename(int slot, const QString& text, QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }

  private:
    QLineEdit* edit_;
};

// Asks for a name, starting from text; nothing on cancel.
using tnameprompt = std::function<std::optional<QString>(int slot, const QString& text)>;
// The prompt through Tfrename.
tnameprompt renameDialogPrompt(QWidget* parent);

// The rename loop of slot: ask, then let the engine decide; a refusal is shown as an error and
// the question comes again with what the user typed. Database errors pass on.
void renameBookmark(tbookmarks& bookmarks, int slot, const tnameprompt& prompt);

}  // namespace kodex::userdata::ui
