// Message boxes for the user-interaction interface.
#include "core/ui/messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <vector>

namespace kodex::ui {
namespace {

// Hides the visible always-on-top windows for its lifetime and shows them again afterwards.
class ttopmostaside {
  public:
    // Hides every visible top-level widget flagged to stay on top and keeps it in a QPointer, so a
    // window deleted while the box is open becomes null and is skipped instead of shown again.
    ttopmostaside() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) {
                hidden_.emplace_back(w);
                w->hide();
            }
        }
    }
    ~ttopmostaside() {
        for (const QPointer<QWidget>& w : hidden_)
            if (w) w->show();
    }
    ttopmostaside(const ttopmostaside&) = delete;
    ttopmostaside& operator=(const ttopmostaside&) = delete;

  private:
    std::vector<QPointer<QWidget>> hidden_;
};

// Prefers the active window so the box is centred on what the user is looking at; with no active
// window and a null fallback the box has no parent.
QWidget* boxParent(QWidget* fallback) {
    if (QWidget* active = QApplication::activeWindow()) return active;
    return fallback;
}

QMessageBox::StandardButton showBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, bool question, bool yesIsDefault) {
    // Constructed before the box, so it is destroyed after it: the topmost windows reappear only
    // once the box is gone.
    ttopmostaside aside;
    QMessageBox box(icon, caption, boxText(text), QMessageBox::NoButton, boxParent(parent));
    if (question) {
        QPushButton* yes = box.addButton(QMessageBox::Yes);
        QPushButton* no = box.addButton(QMessageBox::No);
        yes->setText(QStringLiteral("Ano"));
        no->setText(QStringLiteral("Ne"));
        // Enter picks the default button; Esc is bound to "Ne" whatever the default, so dismissing
        // a question never answers yes.
        box.setDefaultButton(yesIsDefault ? yes : no);
        box.setEscapeButton(no);
    } else {
        box.addButton(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    }
    box.exec();
    return box.standardButton(box.clickedButton());
}

}  // namespace

QString boxText(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return plain;
}

void tmessageboxinteraction::error(const QString& text) {
    showBox(parent_, QMessageBox::Critical, kErrorCaption, text, false, false);
}

void tmessageboxinteraction::information(const QString& text) {
    showBox(parent_, QMessageBox::Information, kInformationCaption, text, false, false);
}

// Only a click on "Ano" counts as yes; "Ne" and Esc both give false.
bool tmessageboxinteraction::question(const QString& text, bool yesIsDefault) {
    return showBox(parent_, QMessageBox::Question, kQuestionCaption, text, true, yesIsDefault) ==
           QMessageBox::Yes;
}

}  // namespace kodex::ui
