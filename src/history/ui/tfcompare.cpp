// The comparison window.
#include "history/ui/tfcompare.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/counters.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "core/ui/placement.h"
#include "core/usagecodes.h"

namespace kodex::history::ui {

namespace {

// Height in pixels of every text row; the scroll range, paging, painting and the mouse hit test
// all count rows as multiples of it.
constexpr int kRowHeight = 16;
// Pixels between the old and new halves, shared by the contents delegate, the text list, the label
// row and the window's initial width.
constexpr int kGap = 16;

// Built on first use with all pointers null, so openCompare() refuses until setCompareContext()
// has copied a context in.
tcomparecontext& contextStore() {
    static tcomparecontext context;
    return context;
}

// The contents list: each entry the first line of its provision on both sides, indented by its
// depth, red when something in it changed, with a silver line under it.
class tcontentdelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the DisplayRole text split at its tab, the old side in the left half and the new side
    // in the right, then a separator along the bottom edge.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        // Depth comes from the provision's hierarchie and the unchanged flag from its entry, both
        // stored by fillContents.
        const int depth = index.data(Qt::UserRole).toInt();
        const bool unchanged = index.data(Qt::UserRole + 1).toBool();
        // Depths below 7 get a 2-pixel indent; from 7 on each level adds 8, so depth 7 gives 10
        // and depth 8 gives 18, and the formula meets the flat value at depth 6.
        const int indent = depth < 7 ? 2 : 8 * depth - 46;
        // With a 416-pixel row this gives (416 - 16) / 2 = 200 pixels per side.
        const int half = (option.rect.width() - kGap) / 2;
        // Changed entries stay red even when selected; unchanged ones follow the palette,
        // switching to highlighted text while selected.
        painter->setPen(unchanged ? (option.state & QStyle::State_Selected
                                         ? option.palette.highlightedText().color()
                                         : option.palette.text().color())
                                  : QColor(Qt::red));
        // Text without a tab fills only the left half; the loop also never reads past the second
        // part.
        const QStringList sides = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\t'));
        for (int s = 0; s < 2 && s < sides.size(); ++s) {
            // The right side starts at half + kGap; one pixel is taken off the height so the text
            // never covers the bottom separator line.
            const QRect r(option.rect.left() + s * (half + kGap) + indent, option.rect.top(),
                          half - indent, option.rect.height() - 1);
            painter->drawText(
                r, Qt::AlignVCenter | Qt::AlignLeft,
                painter->fontMetrics().elidedText(sides[s], Qt::ElideRight, r.width()));
        }
        painter->setPen(QColor(0xC0, 0xC0, 0xC0));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
    // Three extra pixels keep room for the separator drawn in paint.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(s.height() + 3);
        return s;
    }
};

}  // namespace

// Copies the context; the pointers inside are not owned.
void setCompareContext(const tcomparecontext& context) { contextStore() = context; }
const tcomparecontext& compareContext() { return contextStore(); }

// Refuses without data and registers, counts the use, opens the comparison, and either stops there
// or shows the modal window built around it.
bool openCompare(const tcompareopen& request) {
    const tcomparecontext& context = contextStore();
    // Returns before counting, so an unset context leaves the counter untouched.
    if (context.data == nullptr || context.registers == nullptr) return false;
    if (context.counters != nullptr) context.counters->count(usage::showChanges);
    auto comparison = std::make_unique<tcomparison>();
    tcompareparams params;
    params.oldIdn = request.oldIdn;
    params.newIdn = request.newIdn;
    params.oldLevel = request.oldLevel;
    params.newLevel = request.newLevel;
    params.showLevel = request.showLevel;
    params.computeOnly = request.computeOnly;
    // The comparison reads the database here, before any window exists; a false result means
    // nothing is shown.
    if (!comparison->open(*context.data, *context.registers, params, context.testLog)) return false;
    // The comparison is destroyed on return; only the outcome of open() is reported.
    if (request.computeOnly) return true;
    // The window takes ownership of the comparison and lives on this stack frame; exec() blocks
    // until it is closed.
    Tfcompare window(context.mainWindow, std::move(comparison), context.data, context.registers);
    window.exec();
    return true;
}

// ---- the text list ------------------------------------------------------------------------

tcomparelist::tcomparelist(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("lbtext"));
    // A fixed-pitch font matters: drawHalf places each run at its character index times
    // charWidth_.
    font_ = QFont(QStringLiteral("Courier New"));
    font_.setStyleHint(QFont::TypeWriter);
    font_.setPixelSize(13);
    boldFont_ = font_;
    boldFont_.setBold(true);
    // The advance of 'M' serves as every character's width; at least 1 so the horizontal single
    // step is never zero.
    charWidth_ = std::max(1, QFontMetrics(font_).horizontalAdvance(QLatin1Char('M')));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

// Not owned; current_ goes back to row 0 without emitting currentRowChanged.
void tcomparelist::setComparison(const tcomparison* comparison) {
    comparison_ = comparison;
    current_ = 0;
    updateScrollBars();
    viewport()->update();
}

// At least 1, so paging and the scroll range still move when the viewport is shorter than one row.
int tcomparelist::visibleRows() const { return std::max(1, viewport()->height() / kRowHeight); }

int tcomparelist::halfWidth() const { return std::max(0, (viewport()->width() - kGap) / 2); }

// The vertical range is in rows: 100 rows with 30 visible allow tops from 0 to 70. The horizontal
// range is in pixels, covering a half, a full row of characters and the gap.
void tcomparelist::updateScrollBars() {
    const int rows = comparison_ != nullptr ? int(comparison_->rows().size()) : 0;
    verticalScrollBar()->setRange(0, std::max(0, rows - visibleRows()));
    verticalScrollBar()->setPageStep(visibleRows());
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setRange(0, halfWidth() + kRowChars * charWidth_ + kGap);
    horizontalScrollBar()->setSingleStep(charWidth_);
    horizontalScrollBar()->setPageStep(4 * charWidth_);
}

// Ignored when there are no rows; otherwise clamped, so paging past either end lands on the first
// or last row.
void tcomparelist::setCurrentRow(int row) {
    if (comparison_ == nullptr || comparison_->rows().empty()) return;
    row = std::clamp(row, 0, int(comparison_->rows().size()) - 1);
    const int top = verticalScrollBar()->value();
    // Only a row outside the view scrolls: with 30 visible rows, row 100 becomes the 11th row from
    // a new top of 90.
    if (row < top || row >= top + visibleRows())
        verticalScrollBar()->setValue(std::max(0, row - visibleRows() / 3));
    // The signal fires only for a real change, but the viewport repaints every time.
    if (row != current_) {
        current_ = row;
        Q_EMIT currentRowChanged(row);
    }
    viewport()->update();
}

// Splits the text into runs of equal flag bytes and draws each run with one call; flags are
// indexed by character position, so the text may not be longer than kRowChars.
void tcomparelist::drawHalf(QPainter& painter, int x, int y, const QString& text,
                            const std::array<std::uint8_t, kRowChars>& flags) {
    // Centres the font in the row: with ascent 11 and descent 3 the baseline is y + (16 + 11 - 3)
    // / 2 = y + 12.
    const int baseline =
        y + (kRowHeight + QFontMetrics(font_).ascent() - QFontMetrics(font_).descent()) / 2;
    int k = 0;
    while (k < text.size()) {
        const std::uint8_t f = flags[size_t(k)];
        int end = k + 1;
        while (end < text.size() && flags[size_t(end)] == f) ++end;
        painter.setFont((f & kFlagHeading) ? boldFont_ : font_);
        painter.setPen((f & kFlagChanged) ? QColor(Qt::red) : palette().color(QPalette::Text));
        painter.drawText(x + k * charWidth_, baseline, text.mid(k, end - k));
        k = end;
    }
}

// Paints from the first scrolled row down, one row each kRowHeight, until the rows or the viewport
// run out.
void tcomparelist::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (comparison_ == nullptr) return;
    const int shift = horizontalScrollBar()->value();
    const int half = halfWidth();
    const int top = verticalScrollBar()->value();
    const int rows = int(comparison_->rows().size());
    for (int r = top, y = 0; r < rows && y < viewport()->height(); ++r, y += kRowHeight) {
        // The current row is marked across the full width, gap included.
        if (r == current_)
            painter.fillRect(QRect(0, y, viewport()->width(), kRowHeight),
                             palette().color(QPalette::AlternateBase));
        const tline& line = comparison_->rows()[size_t(r)];
        painter.save();
        // Each half is clipped to its own column so long or scrolled text never reaches the gap or
        // the other side; both halves shift by the same scroll value.
        painter.setClipRect(QRect(0, y, half, kRowHeight));
        drawHalf(painter, 2 - shift, y, comparison_->rowText(r, true), line.oldFlags);
        painter.setClipRect(QRect(half + kGap, y, half, kRowHeight));
        drawHalf(painter, half + kGap + 2 - shift, y, comparison_->rowText(r, false),
                 line.newFlags);
        painter.restore();
    }
}

// Visible rows and half width both depend on the viewport, so the ranges are recomputed after each
// resize.
void tcomparelist::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// QWidget consumes Tab in event() for focus changes before keyPressEvent sees it, so the key is
// rerouted here.
bool tcomparelist::event(QEvent* event) {
    // Tab and Shift+Tab step through the differences instead of moving the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Keeps focus in the list whenever the focus chain is asked to move.
bool tcomparelist::focusNextPrevChild(bool) { return false; }

// Keys that need the window are passed on through navigate; row movement is handled here.
void tcomparelist::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers();
    switch (event->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_F4:
        case Qt::Key_Escape:
            Q_EMIT navigate(event->key(), mods);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Ctrl+Up and Ctrl+Down go to the window, which moves by headings; plain arrows move
            // one row.
            if (mods & Qt::ControlModifier) {
                Q_EMIT navigate(event->key(), mods);
            } else {
                setCurrentRow(current_ + (event->key() == Qt::Key_Up ? -1 : 1));
            }
            return;
        case Qt::Key_PageUp:
            // Moves by a screenful; setCurrentRow clamps at both ends.
            setCurrentRow(current_ - visibleRows());
            return;
        case Qt::Key_PageDown:
            setCurrentRow(current_ + visibleRows());
            return;
        case Qt::Key_Home:
            // Without Ctrl, Home and End are swallowed and do nothing.
            if (mods & Qt::ControlModifier) setCurrentRow(0);
            return;
        case Qt::Key_End:
            if (mods & Qt::ControlModifier && comparison_ != nullptr)
                setCurrentRow(int(comparison_->rows().size()) - 1);
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
    }
}

// The row under the pointer is the top row plus y / kRowHeight; a click below the last row selects
// the last row through clamping.
void tcomparelist::mousePressEvent(QMouseEvent* event) {
    setFocus();
    setCurrentRow(verticalScrollBar()->value() + int(event->position().y()) / kRowHeight);
}

// ---- the window ---------------------------------------------------------------------------

Tfcompare::Tfcompare(QWidget* parent, std::unique_ptr<tcomparison> comparison,
                     db::Transaction* data, const list::tregisters* registers)
    : QDialog(parent), comparison_(std::move(comparison)), data_(data), registers_(registers) {
    setObjectName(QStringLiteral("Tfcompare"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::compare);
    setWindowTitle(QStringLiteral("Porovnat rozdíly"));
    // The comparison's starting depth replaces the member's default.
    contentDepth_ = comparison_->contentDepthStart();

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tbcompare"));
    // Buttons never take focus, so clicking one leaves the keyboard in the text list; the tooltip
    // repeats the caption.
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QToolButton(toolbar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(text);
        b->setFocusPolicy(Qt::NoFocus);
        toolbar->addWidget(b);
        return b;
    };
    sbnext_ = button("sbnext", QStringLiteral("Jdi na další rozdíl"));
    sbprev_ = button("sbprev", QStringLiteral("Jdi na předchozí rozdíl"));
    toolbar->addSeparator();
    sbcontent_ = button("sbcontent", QStringLiteral("Zobrazit obsah/text předpisu (F4)"));
    sbmore_ = button("sbmore", QStringLiteral("Zobrazit obsah více podrobně (F2)"));
    sbless_ = button("sbless", QStringLiteral("Zobrazit obsah méně podrobně (Shift+F2)"));
    // The count stands beside the toolbar, so that the long captions never push it away.
    auto* lpocet = new QLabel(QStringLiteral("Počet rozdílů:"), this);
    lpocet->setObjectName(QStringLiteral("lpocet"));
    // The count is set once here and never refreshed.
    lrozdily_ = new QLabel(QString::number(comparison_->differences()), this);
    lrozdily_->setObjectName(QStringLiteral("lrozdily"));
    lrozdily_->setStyleSheet(QStringLiteral("color: blue"));
    auto* top = new QHBoxLayout;
    // The toolbar takes the spare width, keeping the count at the right edge.
    top->addWidget(toolbar, 1);
    top->addSpacing(8);
    top->addWidget(lpocet);
    top->addWidget(lrozdily_);
    top->addSpacing(8);

    lleft_ = new QLabel(comparison_->leftLabel(), this);
    lleft_->setObjectName(QStringLiteral("lleft"));
    lright_ = new QLabel(comparison_->rightLabel(), this);
    lright_->setObjectName(QStringLiteral("lright"));
    auto* labels = new QHBoxLayout;
    // Equal stretches with kGap between keep the two labels over the two halves of the list.
    labels->addWidget(lleft_, 1);
    labels->addSpacing(kGap);
    labels->addWidget(lright_, 1);

    lbtext_ = new tcomparelist(this);
    lbtext_->setComparison(comparison_.get());
    lbcontent_ = new QListWidget(this);
    lbcontent_->setObjectName(QStringLiteral("lbcontent"));
    lbcontent_->setItemDelegate(new tcontentdelegate(lbcontent_));
    lbcontent_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pages_ = new QStackedWidget(this);
    // The text list is added first, so it is the page shown when the window opens.
    pages_->addWidget(lbtext_);
    pages_->addWidget(lbcontent_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addLayout(labels);
    layout->addWidget(pages_, 1);

    connect(sbnext_, &QToolButton::clicked, this, &Tfcompare::nextDifference);
    connect(sbprev_, &QToolButton::clicked, this, &Tfcompare::previousDifference);
    connect(sbcontent_, &QToolButton::clicked, this, &Tfcompare::toggleContents);
    connect(sbmore_, &QToolButton::clicked, this, &Tfcompare::moreDetail);
    connect(sbless_, &QToolButton::clicked, this, &Tfcompare::lessDetail);
    connect(lbtext_, &tcomparelist::navigate, this, &Tfcompare::listNavigate);
    connect(lbtext_, &tcomparelist::currentRowChanged, this, &Tfcompare::rowChanged);
    // Activating an entry jumps to its first text row.
    connect(lbcontent_, &QListWidget::itemActivated, this, [this] { openContentEntry(); });

    // Sized for two halves of kRowChars characters at 8 pixels plus 12, the gap and 40 pixels of
    // frame, 600 pixels high.
    resize(2 * (kRowChars * 8 + 12) + kGap + 40, 600);
    kodex::ui::centreOn(this, parent);
    updateButtons();
    lbtext_->setCurrentRow(comparison_->initialRow());
    // Called directly because setCurrentRow emits nothing when the initial row is 0, which is
    // already current_.
    rowChanged(lbtext_->currentRow());
    lbtext_->setFocus();
}

Tfcompare::~Tfcompare() = default;

bool Tfcompare::contentsShown() const { return pages_->currentWidget() == lbcontent_; }

// Difference steps work only on the text page and only when there are differences; detail changes
// only on the contents page; the contents toggle is never disabled here.
void Tfcompare::updateButtons() {
    const bool contents = contentsShown();
    const bool any = comparison_->differences() > 0;
    sbnext_->setEnabled(any && !contents);
    sbprev_->setEnabled(any && !contents);
    sbmore_->setEnabled(contents);
    sbless_->setEnabled(contents);
}

// Without data, registers or rows the title is left alone; a failing caption falls back to the
// default title.
void Tfcompare::rowChanged(int row) {
    if (data_ != nullptr && registers_ != nullptr && !comparison_->rows().empty()) {
        try {
            setWindowTitle(comparison_->caption(*data_, *registers_, row));
        } catch (const std::exception&) {
            setWindowTitle(QStringLiteral("Porovnat rozdíly"));
        }
    }
}

// A negative answer means there is no difference further on, and the row stays put.
void Tfcompare::nextDifference() {
    if (comparison_->differences() <= 0) return;
    const int r = comparison_->nextDifference(lbtext_->currentRow());
    if (r >= 0) lbtext_->setCurrentRow(r);
}

void Tfcompare::previousDifference() {
    if (comparison_->differences() <= 0) return;
    const int r = comparison_->previousDifference(lbtext_->currentRow());
    if (r >= 0) lbtext_->setCurrentRow(r);
}

void Tfcompare::listNavigate(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
        case Qt::Key_Tab:
            // Shift+Tab may arrive as Tab with Shift or as Backtab, and both step back.
            if (modifiers & Qt::ShiftModifier)
                previousDifference();
            else
                nextDifference();
            break;
        case Qt::Key_Backtab:
            previousDifference();
            break;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // Ctrl+Up and Ctrl+Down jump to the previous or next heading; a negative answer leaves
            // the row unchanged.
            const int r = key == Qt::Key_Up ? comparison_->previousHeading(lbtext_->currentRow())
                                            : comparison_->nextHeading(lbtext_->currentRow());
            if (r >= 0) lbtext_->setCurrentRow(r);
            break;
        }
        case Qt::Key_F4:
            // Alt+F4 is left alone here.
            if (!(modifiers & Qt::AltModifier)) toggleContents();
            break;
        case Qt::Key_Escape:
            reject();
            break;
        default:
            break;
    }
}

// Rebuilds the list at the current depth and selects the last entry whose pair is at most
// keepPair: with pairs 0, 5, 9 and keepPair 7 the entry of pair 5 is chosen; if none qualifies,
// the first.
void Tfcompare::fillContents(int keepPair) {
    content_ = comparison_->contents(contentDepth_);
    lbcontent_->clear();
    int select = 0;
    for (int k = 0; k < int(content_.size()); ++k) {
        const tcontententry& e = content_[size_t(k)];
        auto* item = new QListWidgetItem(comparison_->firstLine(e.pair, true) + QLatin1Char('\t') +
                                         comparison_->firstLine(e.pair, false));
        item->setData(Qt::UserRole, comparison_->provisionOf(e.pair).hierarchie);
        item->setData(Qt::UserRole + 1, e.unchanged);
        lbcontent_->addItem(item);
        if (e.pair <= keepPair) select = k;
    }
    if (!content_.empty()) lbcontent_->setCurrentRow(select);
}

// Going to the contents keeps the place: the pair of the current text row (0 when there are no
// rows) picks the entry to select.
void Tfcompare::toggleContents() {
    if (contentsShown()) {
        pages_->setCurrentWidget(lbtext_);
        lbtext_->setFocus();
    } else {
        const auto& rows = comparison_->rows();
        const int pair = rows.empty() ? 0 : rows[size_t(lbtext_->currentRow())].pair;
        fillContents(pair);
        pages_->setCurrentWidget(lbcontent_);
        lbcontent_->setFocus();
    }
    updateButtons();
}

// The selected entry's pair is remembered before the depth changes so the nearest entry is
// reselected; with no selection pair 0 is used.
void Tfcompare::moreDetail() {
    if (!contentsShown()) return;
    const int row = lbcontent_->currentRow();
    const int pair = row >= 0 && row < int(content_.size()) ? content_[size_t(row)].pair : 0;
    contentDepth_ = comparison_->nextContentDepth(contentDepth_, true);
    fillContents(pair);
}

void Tfcompare::lessDetail() {
    if (!contentsShown()) return;
    const int row = lbcontent_->currentRow();
    const int pair = row >= 0 && row < int(content_.size()) ? content_[size_t(row)].pair : 0;
    contentDepth_ = comparison_->nextContentDepth(contentDepth_, false);
    fillContents(pair);
}

// Nothing happens without a valid selection; a negative first row switches pages but leaves the
// text row unchanged.
void Tfcompare::openContentEntry() {
    const int row = lbcontent_->currentRow();
    if (row < 0 || row >= int(content_.size())) return;
    const int r = comparison_->firstRowOf(content_[size_t(row)].pair);
    pages_->setCurrentWidget(lbtext_);
    updateButtons();
    if (r >= 0) lbtext_->setCurrentRow(r);
    lbtext_->setFocus();
}

// F2 reaches more or less detail on either page, but both return at once unless the contents are
// shown.
void Tfcompare::keyPressEvent(QKeyEvent* event) {
    const bool contents = contentsShown();
    switch (event->key()) {
        case Qt::Key_F2:
            if (event->modifiers() & Qt::ShiftModifier)
                lessDetail();
            else
                moreDetail();
            return;
        case Qt::Key_F4:
            // Alt+F4 goes on to QDialog.
            if (event->modifiers() & Qt::AltModifier) break;
            if (contents)
                openContentEntry();
            else
                toggleContents();
            return;
        case Qt::Key_Escape:
            // On the contents page Escape returns to the text instead of closing.
            if (contents) {
                toggleContents();
                return;
            }
            reject();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter is always consumed, so it never reaches QDialog's default-button handling.
            if (contents) openContentEntry();
            return;
        default:
            break;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kodex::history::ui
