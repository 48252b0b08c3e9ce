// The tips dialog's list and boxes.
#include "dialogs/ui/tftiptricks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/rtf.h"

namespace kodex::dialogs::ui {

// The transaction is kept by reference and read again on every change of the selected line, so it
// must stay open for as long as the dialog lives. The widgets and layouts are built first, and the
// tips are loaded last.
Tftiptricks::Tftiptricks(QWidget* parent, db::Transaction& data) : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("Tftiptricks"));
    setWindowTitle(QStringLiteral("Tipy a triky"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    setMinimumSize(640, 475);

    lbtiptricks_ = new QListWidget(this);
    lbtiptricks_->setObjectName(QStringLiteral("lbtiptricks"));
    mpopis_ = new QLabel(this);
    mpopis_->setObjectName(QStringLiteral("mpopis"));
    mpopis_->setWordWrap(true);
    mpopis_->setAutoFillBackground(true);
    mpopis_->setMargin(4);
    QFont bold = mpopis_->font();
    bold.setBold(true);
    mpopis_->setFont(bold);
    // The label is fixed at two lines of the bold font plus 12 pixels, which covers the margin of
    // 4 above and below. For example, a line spacing of 16 gives a height of 44.
    mpopis_->setFixedHeight(2 * mpopis_->fontMetrics().lineSpacing() + 12);
    retext_ = new QTextEdit(this);
    retext_->setObjectName(QStringLiteral("retext"));
    retext_->setReadOnly(true);
    // Both boxes in the colours of a tooltip.
    for (QWidget* box : std::initializer_list<QWidget*>{mpopis_, retext_}) {
        QPalette p = box->palette();
        // The label paints its background from Window because autoFillBackground is set, and the
        // text edit paints from Base, so both roles are set to keep the two boxes looking the
        // same.
        p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
        p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
        p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
        p.setColor(QPalette::Text, p.color(QPalette::ToolTipText));
        box->setPalette(p);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("bbok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &Tftiptricks::accept);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Seznam tipů a triků"), this));
    left->addWidget(lbtiptricks_, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(mpopis_);
    right->addWidget(retext_, 1);
    auto* columns = new QHBoxLayout;
    // The stretch factors 2 and 3 give the list two fifths of any extra width and the text three
    // fifths.
    columns->addLayout(left, 2);
    columns->addLayout(right, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
    resize(minimumSize());
    // Moving by the difference of the two centres centres the dialog on its parent. For example, a
    // parent centred at (800, 500) puts the 640×475 dialog's top-left corner near (481, 263).
    if (parent) move(parent->geometry().center() - rect().center());

    // FormCreate.
    tips_ = tipList().load(data_);
    // The list rows are added in the same order as tips_, so row r shows tips_[r], and
    // lbtiptricksClick relies on that to find the tip's id.
    for (const ttip& tip : tips_) lbtiptricks_->addItem(tipLine(tip));
    // The signal is connected before the first row is selected, so selecting row 0 shows the first
    // tip by the same path as a click. With no tips, the boxes stay empty.
    connect(lbtiptricks_, &QListWidget::currentRowChanged, this, &Tftiptricks::lbtiptricksClick);
    if (!tips_.empty()) lbtiptricks_->setCurrentRow(0);
}

void Tftiptricks::execute(QWidget* parent, db::Transaction& data) {
    // The dialog lives on the stack and is destroyed when exec returns.
    Tftiptricks dialog(parent, data);
    dialog.exec();
}

void Tftiptricks::lbtiptricksClick() {
    // currentRow is -1 when no line is current, so readTip is called only for a row that lies
    // inside tips_.
    const int row = lbtiptricks_->currentRow();
    ttiptext tip;
    if (row >= 0 && row < static_cast<int>(tips_.size()))
        tip = readTip(data_, tips_[static_cast<size_t>(row)].id);
    if (!tip.found) {
        mpopis_->clear();
        retext_->clear();
        return;
    }
    mpopis_->setText(tip.description);
    // If the rich text cannot be read, the edit is cleared so that it does not keep part of the
    // document.
    if (!readRtf(tip.rtf, *retext_->document())) retext_->clear();
    // Reading leaves the edit's cursor at the end; a tip is read from its beginning.
    retext_->moveCursor(QTextCursor::Start);
}

void Tftiptricks::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The viewport is repainted after every resize so that the text is drawn again at the new
    // size.
    retext_->viewport()->update();
}

}  // namespace kodex::dialogs::ui
