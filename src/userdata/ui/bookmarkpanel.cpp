// The bookmark panel.
#include "userdata/ui/bookmarkpanel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kodex::userdata::ui {

// Example with measure giving the character count and width 4: "ab cde" first takes "ab c", then,
// since "c" and "d" meet at the cut, goes back to just after the space, giving "ab " and then
// "cde". Lines keep their trailing space.
QStringList wrapBookmarkName(const QString& text, int width,
                             const std::function<int(const QString&)>& measure) {
    QStringList lines;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    // Each pass takes at least one character, so the loop always ends. An empty text gives an
    // empty list.
    while (pos < size) {
        while (pos < size - 1 && text[pos] == QLatin1Char(' ')) ++pos;
        // The longest prefix of the rest that fits, at least one character.
        qsizetype length = 1;
        while (pos + length < size && measure(text.mid(pos, length + 1)) <= width) ++length;
        if (pos + length < size && text[pos + length - 1] != QLatin1Char(' ') &&
            text[pos + length] != QLatin1Char(' ')) {
            // The index is relative to pos. A space at the first position is not used, so a line
            // never shrinks to that lone space, and a word with no earlier space keeps the hard
            // cut.
            const qsizetype space = text.mid(pos, length).lastIndexOf(QLatin1Char(' '));
            if (space > 0) length = space + 1;
        }
        lines << text.mid(pos, length);
        pos += length;
    }
    return lines;
}

namespace {

// The items themselves hold empty strings, so everything shown comes from the panel's bookmarks,
// with the row number standing for the slot.
class tbookmarkdelegate : public QStyledItemDelegate {
  public:
    explicit tbookmarkdelegate(tbookmarkpanel& panel)
        : QStyledItemDelegate(&panel), panel_(panel) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Row and slot agree only because reloadItems adds the slots in order, starting at 0.
        const int slot = index.row();
        const bool assigned = panel_.bookmarks().assigned(slot);
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        // An unassigned slot never shows the highlight, even when it is the selected row.
        painter->fillRect(option.rect, selected && assigned ? option.palette.highlight()
                                                            : panel_.list()->palette().base());
        QColor color = panel_.list()->palette().color(QPalette::Text);
        if (!assigned)
            color = QColor(192, 192, 192);
        else if (selected)
            color = Qt::white;
        painter->setPen(color);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        const QString heading = QStringLiteral("Záložka %1").arg(slot);
        const QFontMetrics boldMetrics(bold);
        painter->drawText(option.rect.left() + 2, option.rect.top() + 2 + boldMetrics.ascent(),
                          heading);
        painter->setFont(option.font);
        const QFontMetrics metrics(option.font);
        // The name lines start 4 pixels below the bold heading's height, which itself starts 2
        // pixels down.
        int y = option.rect.top() + boldMetrics.height() + 4;
        for (const QString& line : lines(option.font, slot)) {
            painter->drawText(option.rect.left() + 2, y + metrics.ascent(), line);
            y += metrics.height();
        }
        painter->restore();
    }

    // The height must be built from the same lines() that paint draws, or the last lines are
    // clipped. Example: a bold height of 14 and two lines of 13 give 14 + 8 + 26 = 48.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QFont bold = option.font;
        bold.setBold(true);
        const int lineCount = int(lines(option.font, index.row()).size());
        return QSize(panel_.drawingWidth(), QFontMetrics(bold).height() + 8 +
                                                lineCount * QFontMetrics(option.font).height());
    }

  private:
    // It takes 4 off the drawing width, for the 2-pixel inset that paint uses on the left and the
    // same on the right.
    QStringList lines(const QFont& font, int slot) const {
        const QFontMetrics metrics(font);
        return wrapBookmarkName(
            panel_.bookmarks().displayName(slot), panel_.drawingWidth() - 4,
            [&metrics](const QString& s) { return metrics.horizontalAdvance(s); });
    }

    tbookmarkpanel& panel_;
};

}  // namespace

tbookmarkpanel::tbookmarkpanel(tbookmarks& bookmarks, QWidget* parent)
    : QWidget(parent), bookmarks_(bookmarks) {
    setObjectName(QStringLiteral("pzalozky"));
    auto* caption = new QLabel(QStringLiteral("Panel záložky"), this);
    caption->setObjectName(QStringLiteral("lzalozky"));
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("sbclose2"));
    close->setAutoRaise(true);
    close->setText(QStringLiteral("×"));
    connect(close, &QToolButton::clicked, this, &tbookmarkpanel::closeRequested);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lbzalozky"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    list_->setFont(font);
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    list_->setPalette(palette);
    list_->setItemDelegate(new tbookmarkdelegate(*this));
    // The rows differ in height with their number of name lines, so each row must be measured on
    // its own.
    list_->setUniformItemSizes(false);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setResizeMode(QListView::Adjust);
    // Keys arrive at the list, but mouse releases arrive at its viewport, so both are filtered.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { Q_EMIT activated(list_->row(item)); });

    auto* top = new QHBoxLayout;
    top->setContentsMargins(2, 2, 2, 2);
    top->addWidget(caption, 1);
    top->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    // The starting drawingWidth_ of 84 matches this width of 100 less 16 until the first resize
    // computes it anew.
    resize(100, height());
    reloadItems();
}

// clear() drops the selection, so the current row is kept and put back. New items make the view
// call sizeHint again for the new width or names.
void tbookmarkpanel::reloadItems() {
    const int current = list_->currentRow();
    list_->clear();
    for (int i = 0; i < kBookmarkSlots; ++i) list_->addItem(QString());
    if (current >= 0) list_->setCurrentRow(current);
}

void tbookmarkpanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Example: a list 120 wide whose viewport is 103 gives 104. Items are rebuilt only when the
    // width changes, and the width never goes below 8.
    const int width = qMax(list_->viewport()->width(), list_->width()) - 16;
    if (width != drawingWidth_) {
        drawingWidth_ = qMax(width, 8);
        reloadItems();
    }
}

bool tbookmarkpanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int slot = list_->currentRow();
        // Enter and Delete are swallowed even with no current row, so the list itself never
        // handles them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (slot >= 0) Q_EMIT activated(slot);
            return true;
        }
        if (key == Qt::Key_Delete) {
            if (slot >= 0) Q_EMIT deleteRequested(slot);
            return true;
        }
    }
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The row is selected before the signal, so the menu works on the current row.
        if (mouse->button() == Qt::RightButton) {
            const QModelIndex index = list_->indexAt(mouse->position().toPoint());
            if (index.isValid()) {
                list_->setCurrentRow(index.row());
                Q_EMIT menuRequested(index.row(), mouse->globalPosition().toPoint());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kodex::userdata::ui
