// The source dialog of an update (`Tfupdateselect`, "Aktualizace programu Kodex"): on-line, or
// another source, an archive or (in editorial mode) one part database chosen in the file
// dialog, and the test update box of editorial mode.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace kodex::update::ui {

class Tfupdateselect : public QDialog {
    Q_OBJECT

  public:
    // online: the choice remembered from the last time; folder: where the file dialog opens;
    // editorial: shows the test box and offers part databases.
    Tfupdateselect(QWidget* parent, bool online, QString folder, bool editorial);

    bool online() const;
    // The trimmed file name of "Jiný zdroj:".
    QString fileName() const;
    bool test() const;

    // OK: refuses an empty file name for "Jiný zdroj:" with a message and stays open.
    void accept() override;

    QRadioButton* rbinternet = nullptr;
    QRadioButton* rbjiny = nullptr;
    QLineEdit* ejiny = nullptr;
    QCheckBox* cbtest = nullptr;

  private:
    void bbrowseClick();

    QString folder_;
    bool editorial_ = false;
};

}  // namespace kodex::update::ui
