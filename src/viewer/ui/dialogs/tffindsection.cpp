// The go-to-paragraph dialog.
#include "viewer/ui/dialogs/tffindsection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/interaction.h"
#include "core/ui/dialogbuttons.h"
#include "core/ui/help.h"
#include "viewer/findsection.h"
#include "viewer/ui/ttocgrid.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/twintext.h"

namespace kodex::viewer::ui {

namespace {

// A line edit selects its whole text when a dialog focuses it; here the user types the number
// after the section sign, so the sign stays unselected and the caret waits after the text.
class tsectionedit : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void focusInEvent(QFocusEvent* event) override {
        // The base handler runs first because a dialog's focus-in can select all the text; the
        // selection is undone afterwards. end(false) moves the caret to the end without selecting.
        QLineEdit::focusInEvent(event);
        deselect();
        end(false);
    }
};

}  // namespace

Tffindsection::Tffindsection(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tffindsection"));
    setWindowTitle(QStringLiteral("Jdi na paragraf"));
    // The help key opens the topic given by helpContext().
    kodex::ui::bindHelpKey(this, helpContext());

    auto* label = new QLabel(QStringLiteral("Název paragrafu:"), this);
    enazev_ = new tsectionedit(this);
    enazev_->setObjectName(QStringLiteral("enazev"));
    enazev_->setText(QStringLiteral("§ "));
    // The caret goes after "§ " so that typing appends the number.
    enazev_->setCursorPosition(int(enazev_->text().size()));
    enazev_->deselect();
    label->setBuddy(enazev_);

    const auto [ok, cancel] = kodex::ui::okCancelButtons(this);

    auto* field = new QHBoxLayout;
    field->addWidget(label);
    field->addWidget(enazev_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(field);
    layout->addLayout(buttons);
    // The size is fixed before centring, because the move below uses width() and height().
    setFixedSize(264, 72);
    // The dialog is centred on the parent's frame, title bar included; without a parent its
    // position is left as it is.
    if (parent) {
        const QRect frame = parent->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    enazev_->setFocus();
}

QString Tffindsection::input() const { return enazev_->text(); }

bool Tffindsection::execute(QWidget* parent, tviewkodex& viewer) {
    Tffindsection dialog(parent);
    // OK returns true even when goToSection finds nothing.
    if (dialog.exec() != QDialog::Accepted) return false;
    goToSection(viewer, dialog.input());
    return true;
}

bool goToSection(tviewkodex& viewer, const QString& input) {
    const txzonerec& zone = viewer.viewer().zone;
    const QString key = sectionKey(input);
    // Whether the table of contents or the text is shown decides which search is made.
    if (viewer.tocShown()) {
        const qint32 row = findSectionTocRow(zone, key);
        if (row >= 0) {
            // The found row is shown five rows below the top when possible. Example: row 20 gets
            // top 15, and row 3 gets top 0.
            viewer.toc()->selectRow(row, std::max(0, row - 5));
            return true;
        }
    } else {
        const qint32 provision = findSectionProvision(zone, key);
        // Success also needs setCaretPosition to return true; when it returns false, the not-found
        // message is given.
        if (provision >= 0 &&
            viewer.text()->setCaretPosition(zone.provisions[size_t(provision)].start, true)) {
            viewer.text()->setFocus();
            return true;
        }
    }
    // This is reached when the key is absent, or when the text view refused the move.
    currentInteraction().information(sectionNotFoundText(input));
    return false;
}

}  // namespace kodex::viewer::ui
