// The about window: the program's name, its version with the category of the data release,
// and the release of the data.
#pragma once

#include <QDialog>

namespace kodex::list::ui {

class Tfabout : public QDialog {
    Q_OBJECT

  public:
    // versionText: the four numbers of the version; category: the release's category text
    // (" - " + category, or empty); releaseText: "Předpisy k ... (do částky .../... Sb.)", or
    // empty when the data could not be read.
    Tfabout(const QString& versionText, const QString& category, const QString& releaseText,
            QWidget* parent = nullptr);
};

}  // namespace kodex::list::ui
