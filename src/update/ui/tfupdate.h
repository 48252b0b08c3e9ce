// The update dialog (`Tfupdate`, "Aktualizace programu Kodex"): prepares a package once it is
// shown (the progress panel while an archive is unpacked), lists what it offers ("Dostupné
// aktualizace:", the program first, then the parts from the last down), and applies it on
// "Aktualizovat !" (a part database at once) with the progress of the current step and of the
// parts. "Storno" while busy asks to stop; unpacking stops, the merge of a part does not.
//
// The work is the update engine's (update/updaterun.h), on the user-interface thread; every
// progress report lets pending events through so the window stays responsive.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "update/updaterun.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace kodex::update::ui {

class Tfupdate : public QDialog {
    Q_OBJECT

  public:
    // How the dialog ended; updater: the user chose to end Kodex and install the verified new
    // program, which waits in programFolder().
    enum class tresult { yes, no, cancel, abort, updater };

    // fileName: an archive or a part database; empty for the update server of
    // options.onlineBase. data must outlive the dialog.
    Tfupdate(QWidget* parent, const QString& fileName, db::Database& data, tupdateoptions options);
    ~Tfupdate() override;

    // What applying the package runs through: given the merge, returns what it gave or a
    // failure of its own. The main window switches a read-only database to read-write around
    // the merge this way. Without it the merge runs as it is.
    using tapplyaround = std::function<tupdateresult(const std::function<tupdateresult()>& apply)>;
    void setApplyAround(tapplyaround around) { applyAround_ = std::move(around); }

    // Shows the dialog modally and returns how it ended.
    tresult run();
    tresult result() const { return result_; }
    // The failure's text to show after the dialog (result no).
    QString errorText() const { return errorText_; }
    bool busy() const { return busy_; }
    QString programFolder() const { return programFolder_; }

    void reject() override;

    QPushButton* bbupdate = nullptr;
    QPushButton* bbcancel = nullptr;
    QTableWidget* sgupdates = nullptr;
    QLabel* lpocet = nullptr;
    QLabel* lprogress = nullptr;
    QProgressBar* pbpartial = nullptr;
    QProgressBar* pbtotal = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void prepare();
    void bbupdateClick();
    void end(tresult result);
    void pump();

    QString fileName_;
    std::unique_ptr<tupdaterun> run_;
    tapplyaround applyAround_;
    QStackedWidget* panels_ = nullptr;
    tresult result_ = tresult::cancel;
    QString errorText_;
    QString programFolder_;
    bool busy_ = false;
    bool cancel_ = false;
    bool prepared_ = false;
};

}  // namespace kodex::update::ui
