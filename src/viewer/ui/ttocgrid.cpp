// The table-of-contents grid: its model over the document state and the painting of its rows.
#include "viewer/ui/ttocgrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "viewer/runfonts.h"
#include "viewer/toc.h"

namespace kodex::viewer::ui {

namespace {

// Every row is this many pixels high: the delegate's size hint and the vertical header's fixed
// sections both use it.
constexpr int kRowHeight = 16;

// Columns of the found-text view.
enum tfoundcolumn { kMarks = 0, kNumber = 1, kYear = 2, kPeriodical = 3, kText = 4, kHits = 5 };

// The colour of a row's text by the provision's depth.
QColor depthColour(int depth) {
    // Depths 6 to 9 each get their own colour; every other depth, and any depth outside that
    // range, is drawn black.
    switch (depth) {
        case 6:
            return QColor(0, 0, 0x80);  // navy
        case 7:
            return QColor(0x80, 0, 0);  // maroon
        case 8:
            return QColor(0x80, 0, 0x80);  // purple
        case 9:
            return QColor(0, 0x80, 0);  // green
        default:
            return Qt::black;
    }
}

}  // namespace

// The rows of the table of contents of one document state.
class ttocmodel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // Resetting the model around the change makes the view drop its rows. A null zone gives no
    // rows and two columns, because multiAct() is false without a zone.
    void setZone(txzonerec* zone) {
        beginResetModel();
        zone_ = zone;
        endResetModel();
    }
    // Used when the rows of the same zone were rebuilt: the row count and all texts are read
    // again.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    txzonerec* zone() const { return zone_; }
    bool multiAct() const { return zone_ != nullptr && zone_->multiAct; }

    // A flat table: a valid parent, or no zone, has no rows.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() || zone_ == nullptr ? 0 : int(zone_->tocRows.size());
    }
    // Six columns for a multi-act document (the found-text view), two otherwise.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        if (parent.isValid()) return 0;
        return multiAct() ? 6 : 2;
    }
    // Only the display role has a value; the delegate paints from text() directly.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || zone_ == nullptr) return {};
        return text(index.row(), index.column());
    }

    // Maps a grid row through tocRows to its provision; a row out of range, or no zone, gives
    // nullptr.
    const tprovision* provision(int row) const {
        if (zone_ == nullptr || row < 0 || row >= int(zone_->tocRows.size())) return nullptr;
        return &zone_->provisions[size_t(zone_->tocRows[size_t(row)])];
    }
    // The same mapping as provision(), but as the provision's index (-1 out of range), which is
    // what the marks callback takes.
    qint32 provisionIndex(int row) const {
        if (zone_ == nullptr || row < 0 || row >= int(zone_->tocRows.size())) return -1;
        return zone_->tocRows[size_t(row)];
    }

    // Computed from the zone each time, unlike allVersions_, which text() reads and which changes
    // only in refreshAllVersions().
    bool allVersions() const { return zone_ != nullptr && foundTextOverAllVersions(*zone_); }

    // The marks column never has text, since its content is painted as pictures. In a single act,
    // column 1 holds the row's text. In the found-text view, the number, year and periodical are
    // filled only on act rows, and the hit count reads like " [3]" for three hits and is empty for
    // none.
    QString text(int row, int column) const {
        const tprovision* p = provision(row);
        if (p == nullptr || column == kMarks) return {};
        if (!multiAct()) return tocRowText(*zone_, row, false);
        const bool act = p->kind == QChar(u'Z');
        switch (column) {
            case kNumber:
                return act ? QString::number(p->actNumber) : QString();
            case kYear:
                return act ? QString::number(p->actYear) : QString();
            case kPeriodical:
                return act ? p->periodical : QString();
            case kText:
                // Uses the cached flag, so a change in the zone shows only after setZone() or
                // rowsChanged() refresh it.
                return tocRowText(*zone_, row, allVersions_);
            case kHits:
                return p->tocHitCount != 0 ? QStringLiteral(" [%1]").arg(p->tocHitCount)
                                           : QString();
            default:
                return {};
        }
    }

    void refreshAllVersions() { allVersions_ = allVersions(); }

    // The gutter pictures; their width is the width of one mark slot.
    tgutterpictures pictures;
    // May be empty: then the marks column shows only its button-face background.
    std::function<tprovisionmarks(qint32)> marks;

  private:
    txzonerec* zone_ = nullptr;
    bool allVersions_ = false;
};

namespace {

// Paints every cell: the marks column in the button face, the others in the provision's
// background (the highlight when selected) with the text coloured by depth.
class ttocdelegate : public QStyledItemDelegate {
  public:
    // The model is not owned by the delegate; the grid owns both.
    explicit ttocdelegate(ttocmodel* model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const tprovision* p = model_->provision(index.row());
        const QRect rect = option.rect;
        const QPalette& palette = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        if (index.column() == kMarks) {
            painter->fillRect(rect, palette.color(QPalette::Button));
            // Marks are asked for only for rows that have a provision and when a callback is set.
            if (p != nullptr && model_->marks) {
                const tprovisionmarks marks = model_->marks(model_->provisionIndex(index.row()));
                // Each mark gets a slot; a negative slot means that mark is not drawn, and draw()
                // returns for it as it does for a null picture.
                const trenderer::tslots slots = trenderer::markSlots(marks);
                const int w = model_->pictures.width;
                const auto draw = [&](int slot, const QImage& picture) {
                    if (slot < 0 || picture.isNull()) return;
                    // The picture is right-aligned in its slot and centred vertically: slot 1,
                    // width 16 and a picture 12 wide give left = rect.left() + 32 - 12 =
                    // rect.left() + 20.
                    painter->drawImage(QPoint(rect.left() + (slot + 1) * w - picture.width(),
                                              rect.top() + (rect.height() - picture.height()) / 2),
                                       picture);
                };
                // marks.bookmark indexes the bookmark pictures, so it is read only when the
                // bookmark has a slot.
                if (slots.bookmark >= 0)
                    draw(slots.bookmark, model_->pictures.bookmarks[size_t(marks.bookmark)]);
                draw(slots.note, model_->pictures.note);
                draw(slots.references, model_->pictures.references);
                draw(slots.caseLaw, model_->pictures.caseLaw);
            }
        } else {
            // A row without a provision takes the palette's base and text colours; selection
            // overrides either.
            QColor back = p != nullptr ? colorOf(p->bgColor) : palette.color(QPalette::Base);
            QColor fore = p != nullptr ? depthColour(p->depth) : palette.color(QPalette::Text);
            if (selected) {
                back = palette.color(QPalette::Highlight);
                fore = palette.color(QPalette::HighlightedText);
            }
            painter->fillRect(rect, back);
            const QString text = model_->text(index.row(), index.column());
            if (!text.isEmpty()) {
                // The column holding the row's text: column 1 in a single act, kText in the
                // found-text view.
                const bool textColumn = index.column() == (model_->multiAct() ? kText : 1);
                int left = 2;
                // Only the text column is indented, and only from depth 7: depth 7 gives 10, 8
                // gives 18 and 9 gives 26 pixels; shallower rows keep 2.
                if (textColumn && p != nullptr && p->depth >= 7) left = 8 * p->depth - 46;
                painter->setPen(fore);
                painter->setFont(option.font);
                painter->drawText(
                    rect.adjusted(left, 1, -1, 0), Qt::AlignLeft | Qt::AlignTop,
                    option.fontMetrics.elidedText(text, Qt::ElideRight, rect.width() - left - 1));
            }
        }
        // Horizontal lines only.
        painter->setPen(palette.color(QPalette::Mid));
        // The grid itself is switched off, so this line under each cell gives the rows their
        // separators.
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // Undoes the pen, font and clipping changes for the next cell.
        painter->restore();
    }

    // Only the height counts; column widths come from arrangeColumns().
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(40, kRowHeight);
    }

  private:
    ttocmodel* model_;
};

}  // namespace

// The model and the delegate are children of the grid, so they live as long as it does.
ttocgrid::ttocgrid(QWidget* parent) : QTableView(parent), model_(new ttocmodel(this)) {
    setObjectName(QStringLiteral("dgobsah"));
    setModel(model_);
    setItemDelegate(new ttocdelegate(model_, this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The minimum is lowered as well as the default so that 16-pixel sections are kept; Fixed
    // stops the user from resizing rows.
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    // Clearing the current index emits nothing; only a valid current row is reported.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) Q_EMIT rowSelected(current.row());
            });
}

// The model is reset first, so the column count and the cached all-versions flag follow the new
// zone before the columns are arranged.
void ttocgrid::setZone(txzonerec* zone) {
    model_->setZone(zone);
    model_->refreshAllVersions();
    arrangeColumns();
}

txzonerec* ttocgrid::zone() const { return model_->zone(); }

bool ttocgrid::allVersions() const { return model_->allVersions(); }

// Neither repaints nor re-arranges; the new gutter width takes effect at the next
// arrangeColumns().
void ttocgrid::setGutter(const tgutterpictures& pictures,
                         std::function<tprovisionmarks(qint32 provision)> marks) {
    model_->pictures = pictures;
    model_->marks = std::move(marks);
}

// The cached flag is refreshed before the reset, so the repainted texts already use it.
void ttocgrid::rowsChanged() {
    model_->refreshAllVersions();
    model_->reset();
    arrangeColumns();
}

// The marks column holds four slots plus 3 pixels: a picture width of 16 gives 67. The text column
// stretches over whatever the fixed columns leave; its 0 in the widths table is never applied.
void ttocgrid::arrangeColumns() {
    const int gutter = 4 * model_->pictures.width + 3;
    QHeaderView* header = horizontalHeader();
    // A minimum of 1 keeps narrow fixed widths such as 32 as given.
    header->setMinimumSectionSize(1);
    if (model_->columnCount() == 2) {
        header->setSectionResizeMode(0, QHeaderView::Fixed);
        header->resizeSection(0, gutter);
        header->setSectionResizeMode(1, QHeaderView::Stretch);
        return;
    }
    const int widths[] = {gutter, 32, 32, 40, 0, 40};
    for (int column = 0; column < 6; ++column) {
        if (column == kText) {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
        } else {
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            header->resizeSection(column, widths[column]);
        }
    }
}

// With rows but no current index, the first row counts as selected, so -1 means only "no rows".
int ttocgrid::selectedRow() const {
    if (model_->rowCount() == 0) return -1;
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : 0;
}

// rowAt() gives -1 when no row is at the viewport's top; that is reported as 0.
int ttocgrid::topRow() const {
    const int row = rowAt(0);
    return row < 0 ? 0 : row;
}

// Out-of-range rows are clamped: row 50 with 20 rows selects row 19. Nothing happens without rows.
void ttocgrid::selectRow(int row, int top) {
    const int rows = model_->rowCount();
    if (rows == 0) return;
    row = std::clamp(row, 0, rows - 1);
    setCurrentIndex(model_->index(row, model_->columnCount() > 1 ? 1 : 0));
    selectionModel()->select(model_->index(row, 0),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The first scroll puts top at the top; the second moves only if row is then out of view, so
    // the selected row wins over the requested top.
    const int first = std::clamp(top, 0, rows - 1);
    scrollTo(model_->index(first, 0), QAbstractItemView::PositionAtTop);
    scrollTo(model_->index(row, 0), QAbstractItemView::EnsureVisible);
}

void ttocgrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F4:
            // byKey is true here and false for a double click, so the viewer can treat the two
            // differently.
            if (selectedRow() >= 0) Q_EMIT rowActivated(selectedRow(), true);
            return;
        case Qt::Key_Escape:
        case Qt::Key_Back:
            Q_EMIT returnRequested();
            return;
        case Qt::Key_F2:
            // Plain F2 asks for more detail, Shift+F2 for less.
            Q_EMIT detailRequested(!shift);
            return;
        default:
            // Arrow keys, paging and the rest keep the table view's handling.
            QTableView::keyPressEvent(event);
    }
}

// The base handler is not called. A double click below the last row gives -1 and is ignored.
void ttocgrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint().y());
    if (row >= 0) Q_EMIT rowActivated(row, false);
}

// The base handler runs first, so the selection has moved to the clicked row before marksClicked
// is emitted.
void ttocgrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && columnAt(at.x()) == kMarks) {
        const int row = rowAt(at.y());
        // x is made relative to the marks column's left edge, which tocMarksClicked divides into
        // slots.
        if (row >= 0) Q_EMIT marksClicked(row, at.x() - columnViewportPosition(kMarks));
    }
}

// The stretched column is recomputed for the new width.
void ttocgrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    arrangeColumns();
}

}  // namespace kodex::viewer::ui
