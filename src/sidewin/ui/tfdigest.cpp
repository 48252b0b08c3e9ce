// The periodicals window.
#include "sidewin/ui/tfdigest.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/helpers.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "sidewin/ui/busycursor.h"

namespace kodex::sidewin::ui {

namespace {
// The role under which each item keeps its node value; openSelected reads it back to tell grouping
// nodes and textless acts apart from openable acts.
constexpr int kValueRole = Qt::UserRole;
}

Tfdigest::Tfdigest(QWidget* parent, const std::vector<tdigestnode>& tree, topener opener)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      opener_(std::move(opener)) {
    setObjectName(QStringLiteral("Tfdigest"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::periodicals);
    setWindowTitle(QStringLiteral("Hierarchický pohled na periodika"));
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("treeview"));
    tree_->setHeaderHidden(true);
    tree_->setIndentation(19);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setExpandsOnDoubleClick(true);
    // Repainting is turned off while the whole tree is added, so items are not drawn one at a
    // time.
    tree_->setUpdatesEnabled(false);
    add(nullptr, tree);
    tree_->setUpdatesEnabled(true);
    // The filter lets Return, Enter and Escape on the tree act on the window before the tree
    // handles them itself.
    tree_->installEventFilter(this);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { openSelected(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    resize(640, 480);
    // Centres the window on the parent's frame: the parent's centre is shifted up and left by half
    // of this window's 640 by 480 size.
    if (parent) move(parent->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

// Adds nodes under parent, or at the top level when parent is null, depth first: each node's
// children are added under its item before the next sibling is added.
void Tfdigest::add(QTreeWidgetItem* parent, const std::vector<tdigestnode>& nodes) {
    // Textless acts take the disabled text colour, so they look greyed without actually being
    // disabled.
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    for (const tdigestnode& node : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        item->setText(0, node.text);
        item->setData(0, kValueRole, node.value);
        if (node.value == kGroupNode) {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
        } else if (node.value == kNoText) {
            item->setForeground(0, grey);
        }
        add(item, node.children);
    }
}

void Tfdigest::showAgain(bool collapseWhenOld) {
    // A window still on screen was not hidden since hiddenAt_, whatever its age.
    if (collapseWhenOld && !isVisible() && hiddenAt_.isValid() &&
        hiddenAt_.secsTo(now()) / 60 > 2) {
        // Minutes are counted whole: a window hidden for 179 seconds gives 2 and keeps its
        // branches, while 180 seconds gives 3 and collapses. The hourglass shows while a large
        // tree collapses.
        tbusycursor busy;
        tree_->collapseAll();
    }
    show();
    raise();
    activateWindow();
    tree_->setFocus();
}

void Tfdigest::openSelected() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (item == nullptr) return;
    const qint32 value = item->data(0, kValueRole).toInt();
    // Only real acts reach the opener, and the window stays up when the opener reports that
    // nothing was opened.
    if (value == kGroupNode || value == kNoText || !opener_) return;
    if (opener_(value)) hide();
}

void Tfdigest::hideEvent(QHideEvent* event) {
    // Records every hiding, whether by Escape, by opening an act or by the close button, so
    // showAgain can check the age.
    hiddenAt_ = now();
    QWidget::hideEvent(event);
}

void Tfdigest::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape only hides the window, so the built tree and its open branches survive until
        // showAgain.
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Tfdigest::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openSelected();
            return true;
        }
        if (key == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kodex::sidewin::ui
