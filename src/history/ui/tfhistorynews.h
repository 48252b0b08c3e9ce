// `Tfhistorynews`, "Poslední změny v předpisu": the provisions that changed in one version of an
// act against a chosen earlier version ("Změny od:"), with the comparison view and the version
// itself a button away. Modeless; its owner (thistorywindows) creates it anew for every call.
#pragma once

#include <QDialog>

#include "history/ui/tfhistorycommon.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace kodex::history::ui {

class Tfhistorynews : public QDialog {
    Q_OBJECT
  public:
    // fromWhatsNew: closing the window shows the what's-new window again.
    Tfhistorynews(const thistoryservices& services, bool fromWhatsNew, QWidget* mainWindow);

    // Fills "Změny od:" for version idn (the records of latestChangeBases) and computes the
    // first entry against idn. False when the first computation failed (its error shown).
    bool start(qint32 idn);
    // Compares oldIdn with newIdn (step of "Změny od:"); shows the window and focuses the grid
    // when both versions were read, else shows "Novela nebyla nalezena" and keeps what the
    // window showed. Returns whether it succeeded.
    bool compute(qint32 oldIdn, qint32 newIdn);

    bool fromWhatsNew() const { return fromWhatsNew_; }
    qint32 oldVersion() const { return oldIdn_; }
    qint32 newVersion() const { return newIdn_; }
    thistorygrid* grid() const { return grid_; }

    // The buttons.
    void bbzmenyClick();
    void bbpredpisClick();

  Q_SIGNALS:
    // "Zobrazit změny": the comparison view of two versions (levels -1: whole act),
    // positioned on positionIdh.
    void compareRequested(int idnOld, int idnNew, int levelOld, int levelNew, int positionIdh);
    // The window was closed by the user (not hidden for a tab it opened).
    void closedByUser();

  protected:
    void reject() override;

  private:
    void cbzmenyChange(int index);
    int currentRow() const;

    thistoryservices services_;
    bool fromWhatsNew_;
    qint32 oldIdn_ = 0;
    qint32 newIdn_ = 0;
    qint32 oldDate_ = 0;
    qint32 newDate_ = 0;
    std::vector<qint32> rowLevels_;
    std::vector<QString> rowChanges_;
    QComboBox* cbzmeny_;
    QLabel* lpredpis_;
    QLabel* lzneni_;
    QLabel* lprehled_;
    QLabel* lpocet_;
    thistorygrid* grid_;
    QPushButton* bbzmeny_;
    QPushButton* bbpredpis_;
};

}  // namespace kodex::history::ui
