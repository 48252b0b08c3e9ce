// The list grid and the painting of its cells.
#include "list/ui/listgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "core/config.h"
#include "list/actlist.h"
#include "list/filter.h"
#include "list/findact.h"
#include "list/listcells.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "list/ui/listmodel.h"

namespace kodex::list::ui {
namespace {

// Takes the colour in the 0x00BBGGRR layout, with red in the low byte. For example, 0x0000FF gives
// pure red and 0xFF0000 pure blue.
QColor fromWindowsColour(int colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// Pixels of inset on the left, right and top of a cell's text. The row height also adds it above
// and below.
constexpr int kTextMargin = 2;

// Paints every cell itself: the sorted column, the rows of repealed and future acts, marked
// acts in red, the title left and everything else right-aligned.
class tlistdelegate : public QStyledItemDelegate {
  public:
    explicit tlistdelegate(tlistgrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const Tdata* data = grid_->data();
        // Without data, or for a row past the list's end, the default painting is used.
        if (data == nullptr || !data->list || index.row() >= data->list->rowCount()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const tlistrow& row = data->list->row(index.row());
        const bool marked = registers().marked.contains(row.id);
        // The cell's background, colour and alignment depend on the row, the column, the list's
        // order (which marks the sorted column), the filter's working day, the mark and the
        // options.
        const tlistcellstyle style =
            listCellStyle(row, index.column(), data->list->order(),
                          workingDay(data->currentFilter, data->today), marked, options());
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        // A selected row uses the Active highlight only while the grid has focus, otherwise the
        // Inactive one.
        if (selected)
            painter->fillRect(option.rect, palette.brush(grid_->hasFocus() ? QPalette::Active
                                                                           : QPalette::Inactive,
                                                         QPalette::Highlight));
        else if (style.background)
            painter->fillRect(option.rect, fromWindowsColour(*style.background));
        QColor text =
            selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
        // Red wins even over the selected text colour.
        if (style.red) text = Qt::red;
        // Pen, font and clip are changed below, so the painter's state is saved and restored
        // around them.
        painter->save();
        painter->setPen(text);
        painter->setFont(option.font);
        const QRect area = option.rect.adjusted(kTextMargin, kTextMargin, -kTextMargin, 0);
        const int align = (style.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
        const QString cell = listCellText(row, index.column());
        // The clip keeps long text inside its own cell.
        painter->setClipRect(option.rect);
        // The highlights are filled before the text, so the text is drawn over them.
        const std::vector<QRect> found =
            paintFound(painter, option.rect, area, row, index.column(), cell);
        painter->drawText(area, align | Qt::TextSingleLine, cell);
        // Each found part is redrawn in black, clipped to that part. The matched characters turn
        // black over the highlight while the rest of the cell keeps its colour.
        for (const QRect& part : found) {
            painter->setClipRect(part & option.rect);
            painter->setPen(Qt::black);
            painter->drawText(area, align | Qt::TextSingleLine, cell);
        }
        painter->restore();
    }

  private:
    // What the go-to-act search matched, filled with its highlight colour: the matched words
    // of the title, the whole cell of number, year and periodical when that is sought. Returns
    // the parts whose text is drawn in black.
    static std::vector<QRect> paintFound(QPainter* painter, const QRect& cellRect,
                                         const QRect& area, const tlistrow& row, int column,
                                         const QString& cell) {
        const tfindstate& search = findState();
        // Nothing is highlighted unless the search is active and this row matches it.
        if (!search.active() || !search.rowMatches(row)) return {};
        // The column's index selects its definition in listColumns(), whose name decides what is
        // highlighted.
        const QString& name = listColumns()[size_t(column)].name;
        const QColor colour = fromWindowsColour(kGotoMatchColour);
        std::vector<QRect> parts;
        if (name == QLatin1String("NAZEV")) {
            std::vector<std::pair<int, int>> spans;
            if (!search.titleMatches(row.nazev, &spans)) return {};
            const QFontMetrics metrics = painter->fontMetrics();
            // Each span is a start and a length in characters, measured in cell. This lines up
            // only while the title cell shows row.nazev. For example, a span of 4 and 3 starts at
            // the width of the first four characters and is as wide as the next three.
            for (const auto& [start, length] : spans) {
                const int left = area.left() + metrics.horizontalAdvance(cell.left(start));
                const int width = metrics.horizontalAdvance(cell.mid(start, length));
                parts.emplace_back(left, area.top(), width, metrics.height());
            }
        } else if ((name == QLatin1String("CISLO") && search.number != 0) ||
                   (name == QLatin1String("ROK") && search.year != 0) ||
                   (name == QLatin1String("PERIODIKUMZKRATKA") && search.periodical != 0)) {
            // For number, year or periodical, the whole cell is highlighted, but only when that
            // field is part of the search.
            parts.push_back(cellRect);
        }
        // Each part is cut to the cell before filling, so a long title never paints into the next
        // cell.
        for (const QRect& part : parts) painter->fillRect(part & cellRect, colour);
        return parts;
    }

    tlistgrid* grid_;
};

}  // namespace

// The grid owns its model and delegate as children. It selects whole single rows, never edits, and
// takes its column widths from listColumns().
tlistgrid::tlistgrid(QWidget* parent) : QTableView(parent), model_(new tlistmodel(this)) {
    setObjectName(QStringLiteral("dbglist"));
    setModel(model_);
    setItemDelegate(new tlistdelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // With tab navigation off, Tab is not used to move between cells. It reaches
    // focusNextPrevChild instead.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is one text line plus the margin above and below. For example, 13 pixels gives
    // 17.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 2 * kTextMargin);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    // The designed widths fit four digits of the small font they were drawn for (the year in
    // 32 pixels); with a larger font every column grows in the same proportion.
    const double scale =
        std::max(1.0, (fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8) / 32.0);
    for (size_t c = 0; c < listColumns().size(); ++c)
        setColumnWidth(int(c), int(listColumns()[c].width * scale + 0.5));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &tlistgrid::titleClicked);
}

void tlistgrid::setData(Tdata* data) {
    data_ = data;
    // The model gets the list's raw pointer, while ownership stays with Tdata. No data or no list
    // leaves the model with nullptr.
    model_->setList(data && data->list ? data->list.get() : nullptr);
}

qint32 tlistgrid::currentAct() const { return model_->actAt(currentIndex().row()); }

// An empty grid is left alone. Act 0, a missing list or an act not in the list puts the first row
// current, keeping the current column.
void tlistgrid::goToAct(qint32 act) {
    if (model_->rowCount() == 0) return;
    const int row = data_ && data_->list && act != 0 ? data_->list->rowOfAct(act) : -1;
    const int column = std::max(0, currentIndex().column());
    setCurrentIndex(model_->index(row < 0 ? 0 : row, column));
}

void tlistgrid::toggleCurrentMark() {
    const qint32 act = currentAct();
    if (act == 0 || !data_ || !data_->list) return;
    data_->list->toggleMark(act);
    // After toggling, the cursor moves one row down, so repeated Insert presses mark consecutive
    // rows. On the last row, it stays put.
    const int next = currentIndex().row() + 1;
    if (next < model_->rowCount()) setCurrentIndex(model_->index(next, currentIndex().column()));
}

void tlistgrid::keyPressEvent(QKeyEvent* event) {
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const bool list = data_ && data_->list;
    switch (event->key()) {
        case Qt::Key_Insert:
            // Insert with any modifier other than the keypad flag goes to the table view.
            if (event->modifiers() & ~Qt::KeypadModifier) break;
            toggleCurrentMark();
            viewport()->update();
            Q_EMIT marksChanged();
            return;
        case Qt::Key_Plus:
        case Qt::Key_Minus:
        case Qt::Key_Asterisk:
            // Plus, minus and asterisk act only from the numeric keypad; from the main keyboard
            // they reach the table view. Without a list, only the repaint and the signal happen.
            if (!keypad) break;
            if (list) {
                if (event->key() == Qt::Key_Plus)
                    data_->list->markAllShown();
                else if (event->key() == Qt::Key_Minus)
                    data_->list->unmarkAllShown();
                else
                    data_->list->invertShown();
            }
            viewport()->update();
            Q_EMIT marksChanged();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter is consumed even when the current row has no act.
            if (const qint32 act = currentAct()) Q_EMIT openActRequested(act);
            return;
        case Qt::Key_Escape:
            Q_EMIT escapePressed();
            return;
        default:
            break;
    }
    // The grid copies nothing by itself: copying is a command of the window.
    if (event == QKeySequence::Copy) {
        // A copy key is ignored so it passes to the parent instead of triggering the table view's
        // own copying.
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool tlistgrid::focusNextPrevChild(bool next) {
    // While the go-to-act search has found acts, Tab and Shift+Tab jump between found rows instead
    // of moving the focus. Otherwise focus moves as usual.
    if (data_ == nullptr || !data_->list || findState().found.isEmpty() || model_->rowCount() == 0)
        return QTableView::focusNextPrevChild(next);
    const int row = currentIndex().row();
    const int target = next ? nextFoundRow(*data_, row) : previousFoundRow(*data_, row);
    // With no further found row (negative) or the same row, the current row stays. True is still
    // returned, so the focus does not leave the grid.
    if (target >= 0 && target != row)
        setCurrentIndex(model_->index(target, std::max(0, currentIndex().column())));
    return true;
}

void tlistgrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The pointer at the moment of the click: over a data row below the titles.
    if (model_->rowCount() > 0 && rowAt(event->position().toPoint().y()) >= 0) {
        if (const qint32 act = currentAct()) Q_EMIT openActRequested(act);
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

}  // namespace kodex::list::ui
