// TRegComboBox: an editable combo box whose drop-down list is an input history of at most
// twenty earlier entries kept in the user's settings under "History/<name>" (the go-to-act
// dialog's title, number and year, the search dialog's word boxes).
//
// The box completes nothing by itself: a typed number such as 12 must stay 12 even when 123 is
// in the history.
#pragma once

#include <QComboBox>

namespace kodex {

class TRegComboBox : public QComboBox {
    Q_OBJECT

  public:
    explicit TRegComboBox(QWidget* parent = nullptr);

    // Binds the box to the history of name and fills the list from it; the edit text is left
    // empty.
    void setHistoryName(const QString& name);
    QString historyName() const { return historyName_; }

    // Stores the current text: equal and empty entries are removed, the text goes to the top of
    // the history (at most twenty entries are kept), the list is refilled and the text stays
    // selected. An empty text changes nothing. Does nothing while no history name is set.
    void storeText();

    // Rereads the list from the settings, keeping the edit text.
    void reloadHistory();

  protected:
    // Delete while the list is dropped down removes the highlighted entry from the history.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fill(const QStringList& entries);

    QString historyName_;
};

}  // namespace kodex
