// The history windows' shared pieces.
#include "history/ui/tfhistorycommon.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/ui/inputhelpers.h"
#include "core/ui/placement.h"

namespace kodex::history::ui {

namespace {

// Grey rows: the grey text colour, the button face colour while selected.
class tgreydelegate : public QStyledItemDelegate {
  public:
    // The delegate is parented to the grid and asks it which rows are grey.
    explicit tgreydelegate(thistorygrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    // Only grey rows change; others keep the standard option.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!grid_->isGrey(index.row())) return;
        const QPalette& palette = grid_->palette();
        // Grey text takes the disabled window-text colour, and its selected text takes the button
        // colour.
        option->palette.setColor(QPalette::Text,
                                 palette.color(QPalette::Disabled, QPalette::WindowText));
        option->palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Button));
    }

  private:
    thistorygrid* grid_;
};

// No dialog: false when the system has no default printer, otherwise whether the printer accepts
// that name; the parent is unused.
bool defaultPrinter(QPrinter& printer, QWidget*) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return false;
    printer.setPrinterName(info.printerName());
    return printer.isValid();
}

}  // namespace

thistorygrid::thistorygrid(const QString& objectName,
                           const std::vector<std::pair<QString, int>>& columns, QWidget* parent)
    : QTableWidget(0, int(columns.size()), parent) {
    setObjectName(objectName);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab moves the focus out of the grid instead of between cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Rows are the font height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    QStringList titles;
    for (int c = 0; c < int(columns.size()); ++c) {
        titles << columns[size_t(c)].first;
        setColumnWidth(c, columns[size_t(c)].second);
    }
    setHorizontalHeaderLabels(titles);
    // The selection stays visible when the focus is elsewhere.
    QPalette p = palette();
    // The active highlight colours are copied into the inactive group.
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    setItemDelegate(new tgreydelegate(this));
}

// Signals are blocked while the cells are rebuilt, so no current-cell change fires halfway; texts
// past the column count are dropped and missing ones leave empty cells.
void thistorygrid::setRows(const std::vector<QStringList>& rows, int current) {
    QSignalBlocker blocker(this);
    clearContents();
    setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const QStringList& texts = rows[size_t(r)];
        for (int c = 0; c < columnCount() && c < texts.size(); ++c)
            setItem(r, c, new QTableWidgetItem(texts[c]));
    }
    // Grey flags are reset to all false only when the row count changes; a refill of the same size
    // keeps the old ones.
    if (grey_.size() != rows.size()) grey_.assign(rows.size(), false);
    blocker.unblock();
    // The empty case emits by hand, so listeners learn there is no current row even if the grid
    // had none already.
    if (rows.empty()) {
        setCurrentCell(-1, -1);
        Q_EMIT currentCellChanged(-1, -1, -1, -1);
        return;
    }
    // Clamped into the rows: current 10 with 4 rows selects row 3, column 0.
    setCurrentCell(std::clamp(current, 0, int(rows.size()) - 1), 0);
}

void thistorygrid::keyPressEvent(QKeyEvent* event) {
    // Only unmodified Return or Enter is reported; with modifiers the key goes to the table.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        Q_EMIT enterPressed();
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// The double click is always accepted and never reaches the table; it is reported only over a data
// row.
void thistorygrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (kodex::ui::pointerOverDataRow(this)) Q_EMIT doubleClickedOnRow();
    event->accept();
}

void thistorygrid::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    Q_EMIT focusEntered();
}

// Pushes the wait cursor; the destructor pops it, and copying is deleted so each push is popped
// once.
thourglass::thourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
thourglass::~thourglass() { QGuiApplication::restoreOverrideCursor(); }

void centreOnParent(QWidget* window) { kodex::ui::centreOn(window); }

// A function-local static starting as defaultPrinter; assigning through the returned reference
// changes it for every later print.
std::function<bool(QPrinter&, QWidget*)>& historyPrinter() {
    static std::function<bool(QPrinter&, QWidget*)> choose = defaultPrinter;
    return choose;
}

}  // namespace kodex::history::ui
