// The statistics dialog `Tfstatistics` ("Uživatelská statistika"): the usage counters and the
// act counters as two fixed-width text reports, printed as plain lines, reset after a
// question, and sent to the publisher only when the user clicks "Odeslat" and confirms the
// question that names the address and the identifier that go with the two pages shown.
#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

#include "core/statreport.h"

class QLabel;
class QPlainTextEdit;
class QPrinter;
class QTabWidget;
class QToolButton;

namespace kodex {
class tusagecounters;
}

namespace kodex::sidewin::ui {

class Tfstatistics : public QDialog {
    Q_OBJECT

  public:
    // Resets the counters in the profile and in memory; raises db::Error.
    using tresetter = std::function<void()>;

    // Builds both reports from counters (whose act list it sorts); label gives each act's
    // citation with title, today the day number of "(DO)". Sending goes to url.
    Tfstatistics(QWidget* parent, tusagecounters& counters, tactlabeler label, int today,
                 tresetter reset, QUrl url);

    QTabWidget* pages() const { return pages_; }
    QPlainTextEdit* memo(int page) const { return page == 0 ? actions_ : acts_; }
    // The whole text of a page, lines joined by CR LF.
    QString pageText(int page) const;
    // Rebuilds both reports from the counters.
    void rebuild();

    // sbsendClick: asks, then posts the two pages and the installation identifier; reports
    // the outcome. The counters are never changed by sending.
    void send();
    // sbprintClick: the print dialog, then the visible page as plain lines.
    void print();
    bool printOn(QPrinter& printer);
    // sbresetClick: asks "Opravdu chcete vynulovat uživatelskou statistiku?" (default No); on
    // Yes resets and rebuilds.
    void reset();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    tusagecounters& counters_;
    tactlabeler label_;
    int today_;
    tresetter reset_;
    QUrl url_;
    QStringList lines_[2];
    QTabWidget* pages_ = nullptr;
    QPlainTextEdit* actions_ = nullptr;
    QPlainTextEdit* acts_ = nullptr;
    QLabel* sending_ = nullptr;
};

}  // namespace kodex::sidewin::ui
