// The owner-drawn status bar of the list tab.
#include "list/ui/liststatusbar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace kodex::list::ui {

tliststatusbar::tliststatusbar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sbseznam"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Starts from the panels statusPanels gives for zero counts and an empty name, so the bar has
    // panels to draw before the first setPanels call.
    panels_ = statusPanels(0, 0, 0, 0, QString());
}

void tliststatusbar::setPanels(std::vector<tstatuspanel> panels) {
    panels_ = std::move(panels);
    update();
}

// One line of the font plus 8 pixels for the frames and margins; the width of 600 is only a hint,
// since the horizontal policy is Expanding.
QSize tliststatusbar::sizeHint() const { return {600, fontMetrics().height() + 8}; }

void tliststatusbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    int left = 0;
    for (size_t i = 0; i < panels_.size(); ++i) {
        const tstatuspanel& panel = panels_[i];
        const bool last = i + 1 == panels_.size();
        // Panels sit side by side at their own widths and the last one stretches to the right
        // edge: panels 100 and 150 wide on a 400-pixel bar give the second box max(150, 400 - 100)
        // = 300 pixels.
        const QRect box(left, 0, last ? std::max(panel.width, width() - left) : panel.width,
                        height());
        left += panel.width;
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = box.adjusted(1, 1, -1, -1);
        frame.lineWidth = 1;
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        const QRect text = box.adjusted(3, 0, -2, 0);
        painter.save();
        // The clip keeps label and value inside the box less its margins, so a long value is cut
        // at the panel's edge instead of running into the next panel.
        painter.setClipRect(text);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, panel.label);
        // The value starts where the label ends, measured in the widget's font, which is also the
        // painter's font here.
        const int labelWidth = fontMetrics().horizontalAdvance(panel.label);
        painter.setPen(Qt::blue);
        painter.drawText(text.adjusted(labelWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         panel.value);
        painter.restore();
    }
}

}  // namespace kodex::list::ui
