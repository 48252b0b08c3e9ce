// The splash window shown while the data module opens the databases and builds the act list:
// the program's picture, its name and version, what it is doing, the release of the data and a
// progress bar.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace kodex::ui {

class Tfsplash : public QWidget {
    Q_OBJECT

  public:
    // versionText: the four numbers of the version ("Verze " is put before them).
    explicit Tfsplash(const QString& versionText);

    // Centres the window on the screen, shows it and paints it at once.
    void showNow();
    // The bar's maximum (200 plus the number of acts).
    void setMaximum(int maximum);
    // Advances the bar by its step of 200.
    void step();
    // Fills the bar.
    void full();
    // Shows the release text in the data label.
    void setReleaseText(const QString& text);

    static constexpr int kBarStep = 200;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void paintNow();

    QLabel* dataLabel_;
    QProgressBar* bar_;
};

}  // namespace kodex::ui
