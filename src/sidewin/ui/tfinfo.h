// The act information dialog `Tfinfo` ("Informace k předpisu"): the general page and the five
// lists of one act around one of its versions, each list sortable by its column headings and
// opening the act of a row in a new act tab, every page copied to the clipboard by "Kopírovat
// do schránky" or Ctrl+C.
//
// The dialog does not open tabs itself: the program gives it the opener (which opens what a
// row asks for and tells whether a tab was opened) and the references command.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "sidewin/actinfo.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace kodex::sidewin::ui {

class tinfomodel;

class Tfinfo : public QDialog {
    Q_OBJECT

  public:
    // Opens what a row asks for; true when an act tab was opened.
    using topener = std::function<bool(const tinfoopening&)>;

    // The dialog over a filled information, with requested as the page asked for (0 to 2 from
    // the main window's actions). workingDate is the act list's date (for repeals).
    Tfinfo(QWidget* parent, tactinfo info, int requested, qint32 workingDate, topener opener,
           std::function<void()> references);
    ~Tfinfo() override;

    // Builds the information of version idn for date with the hourglass cursor and shows the
    // dialog modally; "Novela nebyla nalezena" when the version is not in the register. Raises
    // db::Error.
    static void execute(QWidget* parent, db::Transaction& data, const list::tregisters& registers,
                        qint32 idn, int requested, qint32 date, qint32 workingDate, topener opener,
                        std::function<void()> references);
    // The dialog being shown, or nullptr.
    static Tfinfo* current();

    const tactinfo& info() const { return info_; }
    QTabWidget* pages() const { return pages_; }
    // The grid of a list page (1 to 5).
    QTableView* grid(int page) const { return grids_[size_t(page - 1)]; }
    // The list page a tab shows, 0 for the general page.
    int pageAt(int tabIndex) const;
    // Copies the visible page to the clipboard.
    void copy();
    // Opens the current row of page's grid (causing: "Zobrazit novelu"); closes the dialog
    // when a tab was opened.
    void showRow(int page, bool causing);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* buildGeneralPage(std::function<void()> references);
    QWidget* buildListPage(int page);
    void titleClick(int page, int column);
    void followRow(int page);

    tactinfo info_;
    qint32 workingDate_;
    topener opener_;
    QTabWidget* pages_ = nullptr;
    std::array<QTableView*, 5> grids_{};
    std::array<tinfomodel*, 5> models_{};
    std::array<QPushButton*, 5> show_{};
    QPushButton* showCausing_ = nullptr;
};

}  // namespace kodex::sidewin::ui
