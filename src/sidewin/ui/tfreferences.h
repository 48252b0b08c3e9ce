// The references dialog `Tfreferences` ("Odkazy a citace"): for one version of an act, the
// acts it refers to and the acts whose texts refer to it, each once with its number of links;
// and the citations dialog `Tfcitation`: the provisions that refer to one provision the user
// clicked in the viewer's gutter.
//
// Both only choose: the references dialog returns the chosen act, the citations dialog asks
// the program's callback to move the viewer and closes when it did.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "sidewin/references.h"

class QTabWidget;
class QTableView;

namespace kodex::sidewin::ui {

class Tfreferences : public QDialog {
    Q_OBJECT

  public:
    Tfreferences(QWidget* parent, const treferenceheader& header,
                 std::vector<treferencerow> references, std::vector<treferencerow> citations);

    // Reads both lists of version idn with the hourglass cursor and shows the dialog modally.
    // Returns the chosen act, 0 when none was chosen. Raises db::Error.
    static qint32 execute(QWidget* parent, db::Transaction& data, const list::tregisters& registers,
                          qint32 idn);

    qint32 chosen() const { return chosen_; }
    QTabWidget* pages() const { return pages_; }
    QTableView* grid(int page) const { return grids_[page]; }
    // "Zobrazit": takes the current row of the active page's grid and closes with OK.
    void showCurrent();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* buildPage(int page, const std::vector<treferencerow>& rows);

    std::vector<treferencerow> rows_[2];
    QTabWidget* pages_ = nullptr;
    QTableView* grids_[2] = {nullptr, nullptr};
    qint32 chosen_ = 0;
};

class Tfcitation : public QDialog {
    Q_OBJECT

  public:
    // Moves the viewer to a row's provision; true when it did.
    using tshow = std::function<bool(const tcitationrow&)>;

    Tfcitation(QWidget* parent, const QString& caption, std::vector<tcitationrow> rows, tshow show);

    // Reads the provisions citing level (caseLaw: from case law) with the hourglass cursor and
    // shows the dialog modally. Raises db::Error.
    static void execute(QWidget* parent, db::Transaction& data, const list::tregisters& registers,
                        qint32 level, bool caseLaw, tshow show);

    QTableView* grid() const { return grid_; }
    const std::vector<tcitationrow>& rows() const { return rows_; }
    // "Zobrazit": the current row; the dialog closes when the viewer moved.
    void showCurrent();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    std::vector<tcitationrow> rows_;
    tshow show_;
    QTableView* grid_ = nullptr;
};

}  // namespace kodex::sidewin::ui
