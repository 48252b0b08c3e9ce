// The list of the user's notes.
#include "userdata/ui/tfnotes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

#include "core/helpers.h"
#include "core/interaction.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "db/firebird.h"

namespace kodex::userdata::ui {

namespace {

// A stored time of zero gives an empty cell instead of a date; any other value is shown through
// dateTimeOfNumber as a short date and time.
QString timeCell(double value) {
    return value == 0 ? QString() : shortDateTime(dateTimeOfNumber(value));
}

}  // namespace

Tfnotes::Tfnotes(tnotes& notes, tnoteorder& order, std::function<void(const tnotekey&)> open,
                 QWidget* parent)
    : QDialog(parent), notes_(notes), order_(order), open_(std::move(open)) {
    setObjectName(QStringLiteral("Tfnotes"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::notes);
    setWindowTitle(QStringLiteral("Seznam poznámek uživatele"));
    grid_ = new QTableWidget(0, 3, this);
    grid_->setObjectName(QStringLiteral("dbgpoznamky"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Název"), QStringLiteral("Čas vytvoření"),
                                      QStringLiteral("Poslední změna")});
    grid_->setColumnWidth(0, 370);
    grid_->setColumnWidth(1, 120);
    grid_->setColumnWidth(2, 120);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionsClickable(true);
    // The filter lets Return, Enter and Delete pressed in the grid act as "show" and "delete"
    // before the table handles them.
    grid_->installEventFilter(this);
    // A heading click asks nextNoteOrder for the next order from the current one and the clicked
    // column, stores it in the caller's order_, and rereads the list.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Tfnotes::dbgpoznamkyTitleClick);
    // The heading row is not a data row: only cells open a note.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { bbshowClick(); });

    auto* show = new QPushButton(QStringLiteral("Zobrazit poznámku"), this);
    show->setObjectName(QStringLiteral("bbshow"));
    connect(show, &QPushButton::clicked, this, &Tfnotes::bbshowClick);
    auto* remove = new QPushButton(QStringLiteral("Odstranit poznámku"), this);
    remove->setObjectName(QStringLiteral("bbdelete"));
    connect(remove, &QPushButton::clicked, this, &Tfnotes::bbdeleteClick);
    auto* cancel = new QPushButton(QStringLiteral("Storno"), this);
    cancel->setObjectName(QStringLiteral("bcancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // With no auto-default button, a focused button does not become the dialog's default, so Enter
    // is left to the grid's filter.
    for (QPushButton* b : {show, remove, cancel}) b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(show);
    buttons->addWidget(remove);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    setFixedSize(632, 453);
    // The first fill happens here, so the grid already holds rows and a current row when execute
    // gives it the focus.
    refresh();
}

void Tfnotes::execute(QWidget* parent, tnotes& notes, tnoteorder& order,
                      std::function<void(const tnotekey&)> open) {
    Tfnotes dialog(notes, order, std::move(open), parent);
    // The focus starts in the grid, so its keys reach the event filter straight away.
    dialog.grid()->setFocus();
    dialog.exec();
}

// The current row's index is only meaningful against the old rows_, so its key is taken before
// rows_ is replaced. After the reload, the row with that key becomes current again, otherwise the
// first row, and none when the list is empty. Example: the current row 2 holds key K and the new
// order puts K first, so row 0 becomes current; if K was deleted, row 0 becomes current as well.
void Tfnotes::refresh() {
    const int current = grid_->currentRow();
    std::optional<tnotekey> keep;
    // currentRow is -1 when nothing is current, and the bound check keeps the index inside rows_.
    if (current >= 0 && size_t(current) < rows_.size()) keep = rows_[size_t(current)].key;
    rows_ = notes_.rows(order_);
    grid_->setRowCount(int(rows_.size()));
    int select = rows_.empty() ? -1 : 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const tnoterow& r = rows_[i];
        grid_->setItem(int(i), 0, new QTableWidgetItem(r.name));
        grid_->setItem(int(i), 1, new QTableWidgetItem(timeCell(r.created)));
        grid_->setItem(int(i), 2, new QTableWidgetItem(timeCell(r.changed)));
        if (keep && r.key == *keep) select = int(i);
    }
    if (select >= 0) grid_->setCurrentCell(select, 0);
}

void Tfnotes::dbgpoznamkyTitleClick(int column) {
    order_ = nextNoteOrder(order_, column);
    refresh();
}

// open_ shows the note modally and may change its name or its text. The list is reread afterwards,
// so the name and the time of the last change are up to date.
void Tfnotes::bbshowClick() {
    const int row = grid_->currentRow();
    if (row >= 0 && size_t(row) < rows_.size()) {
        open_(rows_[size_t(row)].key);
        refresh();
    }
    grid_->setFocus();
}

// The row is copied because refresh replaces rows_. A database error is shown, and the list is
// reread whether or not the removal succeeded.
void Tfnotes::bbdeleteClick() {
    const int row = grid_->currentRow();
    if (row < 0 || size_t(row) >= rows_.size()) return;
    const tnoterow note = rows_[size_t(row)];
    if (!currentInteraction().question(
            QStringLiteral("Opravdu chcete odstranit poznámku \"%1\" ?").arg(note.name), false))
        return;
    try {
        notes_.removeListed(note.key);
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
    refresh();
}

// A consumed key returns true, so the table never sees it; every other event goes to the base
// class.
bool Tfnotes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            bbshowClick();
            return true;
        }
        if (key == Qt::Key_Delete) {
            bbdeleteClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace kodex::userdata::ui
