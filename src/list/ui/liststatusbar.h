// The status bar of the list tab: five panels, each drawn as its label in the normal colour
// followed by its value in blue.
#pragma once

#include <QWidget>
#include <vector>

#include "list/listcells.h"

namespace kodex::list::ui {

class tliststatusbar : public QWidget {
    Q_OBJECT

  public:
    explicit tliststatusbar(QWidget* parent = nullptr);

    // Replaces the panels and repaints.
    void setPanels(std::vector<tstatuspanel> panels);
    const std::vector<tstatuspanel>& panels() const { return panels_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<tstatuspanel> panels_;
};

}  // namespace kodex::list::ui
