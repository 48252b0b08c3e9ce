// The list tab.
#include "list/ui/listtab.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include "list/actlist.h"
#include "list/findact.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/listgrid.h"
#include "list/ui/listmodel.h"
#include "list/ui/liststatusbar.h"

namespace kodex::list::ui {

tdatelabelwidget::tdatelabelwidget(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("ldatum"));
}

// Only a label for another working date is clickable; the other case takes its colour back from
// the application palette, which undoes the blue of an earlier call.
void tdatelabelwidget::setLabel(const tdatelabel& label) {
    clickable_ = label.workingDate;
    setText(label.text);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, clickable_
                                         ? QColor(Qt::blue)
                                         : QApplication::palette(this).color(QPalette::WindowText));
    setPalette(p);
    if (clickable_)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

// The click counts on release, and only for the left button released inside the label, so pressing
// and dragging off it does nothing; a label that is not clickable never emits.
void tdatelabelwidget::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (clickable_ && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

// A margin-free vertical stack: the header with the bold date label, then the splitter taking all
// spare height through stretch 1, then the status bar.
tlisttab::tlisttab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tslist"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("pnseznam"));
    header->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(6, 3, 6, 3);
    date_ = new tdatelabelwidget(header);
    QFont bold = date_->font();
    bold.setBold(true);
    date_->setFont(bold);
    headerLayout->addWidget(date_);
    headerLayout->addStretch();
    layout->addWidget(header);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("splarea"));
    splitter_->setChildrenCollapsible(false);
    grid_ = new tlistgrid(splitter_);
    area_ = new QWidget(splitter_);
    area_->setObjectName(QStringLiteral("pnarea"));
    // The editor's place starts hidden at a preferred width of 360; since the splitter's children
    // cannot collapse, once shown it never gets narrower than 200.
    area_->setMinimumWidth(200);
    area_->resize(360, area_->height());
    area_->hide();
    splitter_->addWidget(grid_);
    splitter_->addWidget(area_);
    // Extra width goes to the grid, not to the editor's place.
    splitter_->setStretchFactor(0, 1);
    layout->addWidget(splitter_, 1);

    status_ = new tliststatusbar(this);
    layout->addWidget(status_);

    connect(date_, &tdatelabelwidget::clicked, this, &tlisttab::dateLabelClicked);
    connect(grid_, &tlistgrid::marksChanged, this, &tlisttab::updateStatus);
    connect(grid_, &tlistgrid::titleClicked, this, [this](int column) { sortByColumn(column); });
}

void tlisttab::setData(Tdata* data) {
    data_ = data;
    grid_->setData(data);
}

// Handing the data again lets the grid's model pick up the list just created; goToAct with 0, as
// with any act not shown, makes the first row current.
void tlisttab::listCreated() {
    grid_->setData(data_);
    grid_->goToAct(0);
    updateStatus();
}

void tlisttab::rowsChanged() {
    // The act is read before the reset, which loses the current index; goToAct then finds it
    // again, or the first row when the new rows no longer show it.
    const qint32 act = grid_->currentAct();
    // A model still without a list is attached through setData once the data module has one;
    // otherwise an empty reset makes the views reread the rows.
    if (grid_->listModel()->list() == nullptr && data_ && data_->list)
        grid_->setData(data_);
    else
        grid_->listModel()->rowsChanged();
    grid_->goToAct(act);
    updateStatus();
}

void tlisttab::filterApplied(const tapplyresult& result) {
    // Stored first so that updateStatus, called from rowsChanged, can use it when there is no data
    // module.
    areaShortName_ = result.areaShortName;
    if (data_) {
        date_->setLabel(workingDateLabel(workingDay(data_->currentFilter, data_->today),
                                         data_->today, data_->release.date,
                                         data_->release.issueNumber, data_->release.issueYear));
    }
    rowsChanged();
}

void tlisttab::updateStatus() {
    // The go-to-act search may name the area differently ("Co novelizuje ...").
    const QString area = data_ ? areaShortName(shownAreaName(*data_)) : areaShortName_;
    status_->setPanels(statusPanels(registers(), foundCount(), area));
}

int tlisttab::foundCount() const { return findState().found.count(); }

bool tlisttab::sortByColumn(int column) {
    // No data module, no list, a column out of range, or a column for which nextOrderForColumn
    // gives empty text: nothing changes and the result is false.
    if (!data_ || !data_->list || column < 0 || column >= int(listColumns().size())) return false;
    const QString order =
        tactlist::nextOrderForColumn(listColumns()[size_t(column)].name, data_->list->order());
    if (order.isEmpty()) return false;
    const qint32 act = grid_->currentAct();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        data_->setOrder(order);
        data_->list->refresh();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        grid_->listModel()->rowsChanged();
        grid_->goToAct(act);
        throw;
    }
    grid_->listModel()->rowsChanged();
    grid_->goToAct(act);
    QApplication::restoreOverrideCursor();
    return true;
}

int tlisttab::currentRow() const {
    // An invalid current index has row -1, which passes the test and is returned as "no row".
    const int row = grid_->currentIndex().row();
    return row < grid_->listModel()->rowCount() ? row : -1;
}

void tlisttab::setCurrentRow(int row) {
    // A row out of range clears the current index; otherwise the current column is kept, or column
    // 0 when there was none, and the row is scrolled into view.
    if (row < 0 || row >= grid_->listModel()->rowCount()) {
        grid_->setCurrentIndex(QModelIndex());
        return;
    }
    grid_->setCurrentIndex(
        grid_->listModel()->index(row, std::max(0, grid_->currentIndex().column())));
    grid_->scrollTo(grid_->currentIndex());
}

void tlisttab::statusChanged() {
    updateStatus();
    // The viewport is repainted as well, since what the rows show may change without any signal
    // from the model.
    grid_->viewport()->update();
}

void tlisttab::setPainting(bool on) { grid_->setUpdatesEnabled(on); }

// isHidden rather than isVisible, so the editor still counts as open while the list tab itself is
// not shown.
bool tlisttab::areaEditorOpen() const { return !area_->isHidden(); }

}  // namespace kodex::list::ui
