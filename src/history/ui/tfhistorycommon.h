// What the three history windows share: the services they work with (the data module, the act
// tabs, the viewer's context), the read-only grids they show their tables in, placing a window
// centred on the main window, and the printer that their print actions use.
#pragma once

#include <QStyledItemDelegate>
#include <QTableWidget>
#include <functional>

#include "viewer/context.h"

class QPrinter;
class QWidget;

namespace kodex::list {
class Tdata;
}
namespace kodex::viewer {
class tviewerhost;
class tviewer;
}  // namespace kodex::viewer

namespace kodex::history::ui {

// What the windows work with; everything must outlive them.
struct thistoryservices {
    list::Tdata* data = nullptr;
    viewer::tviewerhost* host = nullptr;
    // The viewer engine's context at the moment of use (working date, counters).
    std::function<viewer::tviewercontext()> context;
};

// A read-only grid that selects whole rows and always shows its selection; rows are filled
// with setRowTexts. Enter (with rows) and a double click over a data row are reported.
class thistorygrid : public QTableWidget {
    Q_OBJECT
  public:
    // columns: (title, width in pixels).
    thistorygrid(const QString& objectName, const std::vector<std::pair<QString, int>>& columns,
                 QWidget* parent);
    // Replaces the rows; each row holds one text per column. The current row becomes row
    // current (clamped; none for an empty grid).
    void setRows(const std::vector<QStringList>& rows, int current = 0);
    // Rows drawn in the grey text colour (in the button face colour when selected).
    void setGreyRows(const std::vector<bool>& grey) { grey_ = grey; }
    bool isGrey(int row) const {
        return row >= 0 && size_t(row) < grey_.size() && grey_[size_t(row)];
    }

  Q_SIGNALS:
    void enterPressed();
    void doubleClickedOnRow();
    void focusEntered();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    std::vector<bool> grey_;
};

// The hourglass cursor while it lives.
class thourglass {
  public:
    thourglass();
    ~thourglass();
    thourglass(const thourglass&) = delete;
    thourglass& operator=(const thourglass&) = delete;
};

// Places window centred on the main window (its parent).
void centreOnParent(QWidget* window);

// Sets up printer for a print job of the history windows; true when it may print. By default
// the system's default printer is taken without a dialog. Tests replace it (and print to PDF).
std::function<bool(QPrinter& printer, QWidget* parent)>& historyPrinter();

}  // namespace kodex::history::ui
