// The note editor `Tfnote`: one user's note of one provision in a rich-text editor with two
// toolbars (actions, then font name, size and colour). It opens read-only, or ready for typing
// when the note is empty; "Upravit poznámku" makes it writable for the rest of the opening.
// Closing saves the note when it was modified, and deletes a note that this very opening
// created and that was never changed, so that looking at a provision leaves no empty row.
#pragma once

#include <QDialog>
#include <QHash>
#include <QTextCharFormat>
#include <functional>

#include "userdata/notes.h"

class QAction;
class QFontComboBox;
class QSpinBox;
class QTextEdit;
class QToolButton;

namespace kodex::viewer::ui {
class TColorPickerButton;
}

namespace kodex::userdata::ui {

class Tfnote : public QDialog {
    Q_OBJECT

  public:
    // The editor of the note of key; created says that the opening inserted its row. printTitle
    // is the print job's title (the main window's caption).
    Tfnote(tnotes& notes, const tnotekey& key, bool created, const QString& printTitle,
           QWidget* parent = nullptr);

    // Opening a note: counts activity 60, loads the note and shows the editor modally; the
    // error "Poznámka nebyla nalezena" when the row is gone. Database errors pass on.
    static void open(QWidget* parent, tnotes& notes, const tnotekey& key, bool created,
                     const QString& printTitle);

    // Loads the note's row: the caption and the document (damaged RTF as far as it reads, a
    // null text an empty document). False when the user has no such note.
    bool loadNote();

    QTextEdit* editor() const { return rtf_; }
    QAction* action(const QString& name) const;
    bool editing() const;

    // Writes the document to fileName: RTF when the extension is ".rtf" in any case, else
    // plain text. The folder becomes the configuration's "Notes". False after the error box.
    bool saveasAccept(const QString& fileName);

  public Q_SLOTS:
    void sbeditClick();
    // Overridden so that every way of closing (Esc, the window's close box) passes the close
    // handling; a failed save keeps the window open unless the user lets the changes go.
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QAction* addAction(const QString& name, const QString& caption, const QString& shortcut);
    void rtfSelectionChange();
    void applyFormat(const std::function<void(QTextCharFormat&)>& change);
    void applySize(int size);
    void updateEditActions();
    void saveas();
    void print();
    // The close handling; false when the window must stay open.
    bool formClose();

    tnotes& notes_;
    tnotekey key_;
    bool created_;
    QString printTitle_;
    QTextEdit* rtf_;
    QToolButton* sbedit_;
    QFontComboBox* cbfonts_;
    QSpinBox* esize_;
    viewer::ui::TColorPickerButton* cpbcolor_;
    QHash<QString, QAction*> actions_;
    bool shownOnce_ = false;
    bool closing_ = false;
    bool updatingBoxes_ = false;
};

}  // namespace kodex::userdata::ui
