// The choice of the part that is exported or printed.
#include "output/ui/partchoice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "output/ui/tfexport.h"

namespace kodex::output::ui {

namespace {

QRadioButton* radio(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

tpartchoice::tpartchoice(const QString& title, const char* name, const texportsetup& setup,
                         bool withScreen, QWidget* parent)
    : QGroupBox(title, parent) {
    setObjectName(QString::fromLatin1(name));
    rbparagraf_ = radio("rbparagraf", QStringLiteral("Paragraf"), this);
    cbparagraf_ = new QComboBox(this);
    cbparagraf_->setObjectName(QStringLiteral("cbparagraf"));
    cbparagraf_->addItems(setup.sections);
    if (setup.preselected >= 0) cbparagraf_->setCurrentIndex(setup.preselected);
    rbvybrany_ = radio("rbvybrany", QStringLiteral("Vybraný text"), this);
    // Without withScreen, the button stays null, and every later use checks for that.
    if (withScreen) rbobrazovku_ = radio("rbobrazovku", QStringLiteral("Obrazovku"), this);
    rbcely_ = radio("rbcely", QStringLiteral("Celý text"), this);
    rbobsah_ = radio("rbobsah", QStringLiteral("Obsah předpisu"), this);
    rbseznam_ = radio("rbseznam", QStringLiteral("Seznam předpisů"), this);
    auto* section = new QHBoxLayout;
    section->addWidget(rbparagraf_);
    section->addWidget(cbparagraf_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(section);
    // Null entries are skipped, so the layout holds only the buttons that exist.
    for (QRadioButton* b : {rbvybrany_, rbobrazovku_, rbcely_, rbobsah_, rbseznam_})
        if (b != nullptr) layout->addWidget(b);

    // The text parts need an act tab showing text, the contents need the act tab's table of
    // contents, and the list needs the list tab. Example: on the list tab only "Seznam předpisů"
    // is enabled, and initialPart also chooses the list there.
    const bool text = !setup.listTab && !setup.tocShown;
    rbparagraf_->setEnabled(text && !setup.sections.isEmpty());
    cbparagraf_->setEnabled(text && !setup.sections.isEmpty());
    rbvybrany_->setEnabled(text && setup.selection);
    if (rbobrazovku_ != nullptr) rbobrazovku_->setEnabled(text);
    rbcely_->setEnabled(text);
    rbobsah_->setEnabled(!setup.listTab && setup.tocShown);
    rbseznam_->setEnabled(setup.listTab);
    // initialPart never returns screen in the shown code; the default covers the whole text.
    switch (Tfexport::initialPart(setup)) {
        case tpart::list:
            rbseznam_->setChecked(true);
            break;
        case tpart::toc:
            rbobsah_->setChecked(true);
            break;
        case tpart::selection:
            rbvybrany_->setChecked(true);
            break;
        case tpart::section:
            rbparagraf_->setChecked(true);
            break;
        default:
            rbcely_->setChecked(true);
            break;
    }
    // Choosing a section in the box also checks its button, but only while that button is enabled.
    connect(cbparagraf_, &QComboBox::activated, this, [this] {
        if (rbparagraf_->isEnabled()) rbparagraf_->setChecked(true);
    });
}

tpart tpartchoice::part() const {
    // Radio buttons sharing a parent are auto-exclusive, so at most one is checked. With none
    // checked, the whole text is the result.
    if (rbseznam_->isChecked()) return tpart::list;
    if (rbobsah_->isChecked()) return tpart::toc;
    if (rbvybrany_->isChecked()) return tpart::selection;
    if (rbparagraf_->isChecked()) return tpart::section;
    if (rbobrazovku_ != nullptr && rbobrazovku_->isChecked()) return tpart::screen;
    return tpart::whole;
}

int tpartchoice::section() const {
    // An empty box gives -1 whatever currentIndex reports.
    return cbparagraf_->count() > 0 ? cbparagraf_->currentIndex() : -1;
}

}  // namespace kodex::output::ui
