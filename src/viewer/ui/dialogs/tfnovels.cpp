// The amended-places dialog.
#include "viewer/ui/dialogs/tfnovels.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/config.h"
#include "core/interaction.h"
#include "core/ui/dialogbuttons.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "viewer/amended.h"
#include "viewer/viewoptions.h"

namespace kodex::viewer::ui {

tdaysedit::tdaysedit(QWidget* parent) : QAbstractSpinBox(parent) {
    // At most three characters can be typed.
    lineEdit()->setMaxLength(3);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
}

// QAbstractSpinBox has no setText, so the text goes through its line edit.
void tdaysedit::setText(const QString& text) { lineEdit()->setText(text); }

// Text that does not parse counts as kNovelsDaysMin, so stepping from such text starts at the
// minimum.
int tdaysedit::position() const { return parseNovelsDays(text()).value_or(kNovelsDaysMin); }

void tdaysedit::stepBy(int steps) {
    // Clamping keeps the arrows inside the range. Example: unparseable text and one step up give
    // kNovelsDaysMin + 1, unless that is above kNovelsDaysMax.
    const int value = std::clamp(position() + steps, kNovelsDaysMin, kNovelsDaysMax);
    setText(QString::number(value));
}

// Any text is accepted while typing; a number out of range is reported only by Tfnovels::accept.
QValidator::State tdaysedit::validate(QString&, int&) const { return QValidator::Acceptable; }

void tdaysedit::fixup(QString&) const {}

// Arrow availability follows the parsed value, and a disabled edit offers neither arrow.
QAbstractSpinBox::StepEnabled tdaysedit::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (!isEnabled()) return enabled;
    const int value = position();
    if (value < kNovelsDaysMax) enabled |= StepUpEnabled;
    if (value > kNovelsDaysMin) enabled |= StepDownEnabled;
    return enabled;
}

Tfnovels::Tfnovels(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfnovels"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::amendedPlaces);
    setWindowTitle(QStringLiteral("Jak zobrazit novelizovaná místa"));

    // All three radios share rbshownovelsClick, so the days controls follow every choice.
    const auto radio = [this](const char* name, const QString& caption, bool bold) {
        auto* button = new QRadioButton(caption, this);
        button->setObjectName(QLatin1String(name));
        if (bold) {
            QFont font = button->font();
            font.setBold(true);
            button->setFont(font);
        }
        connect(button, &QRadioButton::clicked, this, &Tfnovels::rbshownovelsClick);
        return button;
    };
    rbshownovels0_ = radio("rbshownovels0", QStringLiteral("Vždy tučným písmem"), true);
    rbshownovels1_ = radio("rbshownovels1", QStringLiteral("Vždy normálním písmem"), false);
    rbshownovels2_ = radio("rbshownovels2", QStringLiteral("Tučným písmem po dobu:"), true);
    edays_ = new tdaysedit(this);
    edays_->setObjectName(QStringLiteral("edays"));
    edays_->setFixedWidth(56);
    ldays_ = new QLabel(QStringLiteral("dní od účinnosti"), this);
    ldays_->setObjectName(QStringLiteral("ldays"));

    // The cancel button gets its own caption.
    const auto [ok, cancel] = kodex::ui::okCancelButtons(this, QStringLiteral("Zrušit"));

    auto* period = new QHBoxLayout;
    period->setContentsMargins(20, 0, 0, 0);
    period->addWidget(edays_);
    period->addWidget(ldays_);
    period->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(rbshownovels0_);
    layout->addWidget(rbshownovels1_);
    layout->addWidget(rbshownovels2_);
    layout->addLayout(period);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(232, 160);

    // Any stored mode other than never-bold or bold-for-a-period, including an unknown value,
    // shows as always bold.
    const toptions& o = options();
    if (o.showNovels == kNovelsNeverBold)
        rbshownovels1_->setChecked(true);
    else if (o.showNovels == kNovelsBoldForPeriod)
        rbshownovels2_->setChecked(true);
    else
        rbshownovels0_->setChecked(true);
    // The stored days are shown even when the period mode is not chosen, so switching to it later
    // shows them.
    edays_->setText(QString::number(o.showNovelsDays));
    // setChecked emits no clicked signal, so the days controls are brought into line with the
    // initial choice here.
    rbshownovelsClick();
}

bool Tfnovels::execute(QWidget* parent) {
    Tfnovels dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}

// This is the same mapping as in the constructor, with always bold as the fallback.
int Tfnovels::chosenMode() const {
    if (rbshownovels1_->isChecked()) return kNovelsNeverBold;
    if (rbshownovels2_->isChecked()) return kNovelsBoldForPeriod;
    return kNovelsAlwaysBold;
}

void Tfnovels::rbshownovelsClick() {
    const bool period = rbshownovels2_->isChecked();
    edays_->setEnabled(period);
    ldays_->setEnabled(period);
    // A disabled edit shows the button face, so that it reads as out of use at a glance.
    QPalette palette = edays_->palette();
    // The standard palette for the widget's class is used, so the colour does not depend on
    // earlier changes to edays_.
    const QPalette standard = QApplication::palette(edays_);
    palette.setColor(QPalette::Base,
                     period ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    edays_->setPalette(palette);
}

// Bad days block OK only in period mode; in the other modes they are ignored and the stored days
// stay as they were.
void Tfnovels::accept() {
    const int mode = chosenMode();
    const std::optional<int> days = parseNovelsDays(edays_->text());
    if (mode == kNovelsBoldForPeriod && !days) {
        // The dialog stays open and focus returns to the edit for correction.
        currentInteraction().error(novelsDaysRangeError());
        edays_->setFocus();
        return;
    }
    toptions& o = options();
    o.showNovels = mode;
    // Days are stored only in period mode; in the other modes the previous value is kept.
    if (mode == kNovelsBoldForPeriod && days) o.showNovelsDays = *days;
    // QDialog::accept is called only after the options are written, so exec returns Accepted only
    // once they are stored.
    QDialog::accept();
}

}  // namespace kodex::viewer::ui
