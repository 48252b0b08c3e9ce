// `Tfhistorynewsall`: what is new in all acts, or in the acts the filter shows, over a period of
// effective dates: every change event of the period with the acts it concerns, sortable by a
// click on a column title, printable, and a button away from the act, the amending act and
// the latest changes. Modeless; hiding it records the moment, so that the owner can show the
// same list again within three minutes.
#pragma once

#include <QDateTime>
#include <QDialog>

#include "history/historynews.h"
#include "history/ui/tfhistorycommon.h"

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;

namespace kodex::history::ui {

class Tfhistorynewsall : public QDialog {
    Q_OBJECT
  public:
    // allActs: the mode of all acts, else of the shown acts. The dates get their defaults; the
    // list stays empty and disabled until "Zobrazit co je nového".
    Tfhistorynewsall(const thistoryservices& services, bool allActs, QWidget* mainWindow);

    bool allActs() const { return allActs_; }
    // The moment the window was last hidden; null until then.
    QDateTime hiddenAt() const { return hiddenAt_; }
    // Sets the period's dates (day numbers).
    void setPeriod(qint32 from, qint32 to);
    qint32 dateFrom() const;
    qint32 dateTo() const;
    // The index the list is in ("HUCINNOSTOD" at first).
    QString index() const { return index_; }
    const std::vector<twhatsnewrow>& rows() const { return rows_; }
    thistorygrid* grid() const { return grid_; }
    // Shows the window again, activates it and focuses the grid when it can take the focus.
    void showAgain();

    // The buttons and the print actions.
    void bbzobrazitClick();
    void bbpredpisClick();
    void bbnovelaClick();
    void bbnovinkyClick();
    void printList();
    void printOneAct();
    void printAllActs();
    // A click on the title of column (0 "Účinnost od" ... 4 "Název").
    void dbgnewsallTitleClick(int column);

  Q_SIGNALS:
    // "Zobrazit novinky": the latest changes of version idn, opened from here.
    void latestChangesRequested(qint32 idn);
    // Print the amended sections of the version loaded in viewer; first says whether it is
    // the first of the job (each further one starts a new page).
    void printAmendedRequested(kodex::viewer::tviewer* viewer, bool first);
    // The job of printAmendedRequested calls is over.
    void printAmendedFinished();

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void reload();
    void rowChanged();
    const twhatsnewrow* currentRecord() const;
    bool openInTab(bool causingAct);
    // Opens version idn in the history tab and prints its amended sections; false when no
    // tab opened.
    bool printAmended(qint32 idn, qint32 date, bool first);

    thistoryservices services_;
    bool allActs_;
    QDateTime hiddenAt_;
    QString index_ = QStringLiteral("HUCINNOSTOD");
    bool listed_ = false;
    std::vector<twhatsnewrow> rows_;
    QDateEdit* dtpod_;
    QDateEdit* dtpdo_;
    QLabel* lpocettext_;
    QLabel* lpocet_;
    thistorygrid* grid_;
    QPushButton* bbzobrazit_;
    QPushButton* bbpredpis_;
    QPushButton* bbnovela_;
    QPushButton* bbnovinky_;
    QPushButton* bbtisk_;
    QMenu* printMenu_;
    QAction* atiskseznamu_;
    QAction* atiskjednoho_;
    QAction* atiskvsech_;
};

}  // namespace kodex::history::ui
