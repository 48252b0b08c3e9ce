// The options dialog.
#include "viewer/ui/dialogs/tfoptions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/config.h"
#include "core/interaction.h"
#include "core/ui/dialogbuttons.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "list/ui/tfkodex.h"
#include "viewer/ui/dialogs/tcolorpickerbutton.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/viewertabs.h"

namespace kodex::viewer::ui {

namespace {

// Builds one font choice in parent under the object name name, captioned with the family itself,
// so the group box shows each family by its own name.
QRadioButton* fontButton(QWidget* parent, const char* name, const QString& family) {
    auto* button = new QRadioButton(family, parent);
    button->setObjectName(QLatin1String(name));
    // Each font shows its caption in itself, so the user sees what the text will look like.
    QFont font(family);
    font.setPixelSize(13);
    button->setFont(font);
    return button;
}

// Builds one background colour picker. Its default entry offers defaultColour through
// colorFromRef, the same value setDefaults puts back, so both routes to the default give the same
// colour.
TColorPickerButton* colourButton(QWidget* parent, const char* name, int defaultColour) {
    auto* button = new TColorPickerButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setDefaultColor(colorFromRef(defaultColour));
    button->setDefaultText(QStringLiteral("Výchozí barva"));
    button->setCustomText(QStringLiteral("Zobrazit více barev"));
    return button;
}

}  // namespace

// remembered_ is read from tviewlook::current() before any widget is filled. accept compares the
// user's choice with this copy, not with the options at OK time, to decide whether the act tabs
// must close.
Tfoptions::Tfoptions(list::ui::Tfkodex& window, tviewertabhost& host)
    : QDialog(&window), window_(window), host_(host), remembered_(tviewlook::current()) {
    setObjectName(QStringLiteral("Tfoptions"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::options);
    setWindowTitle(QStringLiteral("Možnosti"));

    auto* gbfont = new QGroupBox(QStringLiteral(" Typ písma pro prohlížení předpisů "), this);
    gbfont->setObjectName(QStringLiteral("gbfont"));
    rbtimes_ = fontButton(gbfont, "rbtimes", kFontTimes);
    rbarial_ = fontButton(gbfont, "rbarial", kFontArial);
    cbzoom_ = new QComboBox(gbfont);
    cbzoom_->setObjectName(QStringLiteral("cbzoom"));
    auto* zoomLabel = new QLabel(QStringLiteral("Lupa:"), gbfont);
    zoomLabel->setBuddy(cbzoom_);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(zoomLabel);
    zoomRow->addWidget(cbzoom_);
    zoomRow->addStretch(1);
    auto* fontLayout = new QVBoxLayout(gbfont);
    fontLayout->addWidget(rbtimes_);
    fontLayout->addWidget(rbarial_);
    fontLayout->addLayout(zoomRow);

    auto* gbcolors = new QGroupBox(QStringLiteral(" Barva pozadí pro prohlížení předpisů "), this);
    gbcolors->setObjectName(QStringLiteral("gbcolors"));
    cpinforce_ = colourButton(gbcolors, "cpplatne", kDefaultColourInForce);
    cpsecond_ = colourButton(gbcolors, "cpplatne2", kDefaultColourSecond);
    cprepealed_ = colourButton(gbcolors, "cpzrusene", kDefaultColourRepealed);
    cpnotyet_ = colourButton(gbcolors, "cpucinne", kDefaultColourNotYet);
    auto* colours = new QFormLayout(gbcolors);
    colours->addRow(QStringLiteral("Platné předpisy:"), cpinforce_);
    colours->addRow(QStringLiteral("Platné předpisy 2:"), cpsecond_);
    colours->addRow(QStringLiteral("Zrušené předpisy:"), cprepealed_);
    colours->addRow(QStringLiteral("Předpisy účinné až po:"), cpnotyet_);

    auto* defaults = new QPushButton(QStringLiteral("Výchozí nastavení"), this);
    defaults->setObjectName(QStringLiteral("bbdefault"));
    // Left as an auto-default button, this button would become the default whenever it had focus,
    // and Enter would restore the defaults instead of reaching OK.
    defaults->setAutoDefault(false);
    connect(defaults, &QPushButton::clicked, this, &Tfoptions::setDefaults);
    const auto [ok, cancel] = kodex::ui::okCancelButtons(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(gbfont);
    layout->addWidget(gbcolors);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // The size is fixed here, and the centring below must come after this line because it reads
    // width() and height().
    setFixedSize(320, 304);
    const QRect frame = window.frameGeometry();
    // Centres the dialog on the main window's frame: a frame centred at (500, 400) puts the
    // dialog's top-left corner at (340, 248).
    move(frame.center() - QPoint(width() / 2, height() / 2));

    // FormCreate: the current values and the window's zoom entries.
    (fontChoice(remembered_.font) == kFontArial ? rbarial_ : rbtimes_)->setChecked(true);
    cpinforce_->setSelectionColor(colorFromRef(remembered_.inForce));
    cpsecond_->setSelectionColor(colorFromRef(remembered_.second));
    cprepealed_->setSelectionColor(colorFromRef(remembered_.repealed));
    cpnotyet_->setSelectionColor(colorFromRef(remembered_.notYet));
    const QComboBox* zoom = window_.zoomBox();
    // Copies the window's zoom entries, text and data alike and in order, so an index in cbzoom_
    // names the same entry in the window's box; accept relies on this.
    for (int i = 0; i < zoom->count(); ++i) cbzoom_->addItem(zoom->itemText(i), zoom->itemData(i));
    // With an empty zoom box the index is -1 and nothing is selected.
    cbzoom_->setCurrentIndex(zoom->currentIndex());
}

bool Tfoptions::execute(list::ui::Tfkodex& window, tviewertabhost& host) {
    Tfoptions dialog(window, host);
    return dialog.exec() == QDialog::Accepted;
}

// The Arial button unchecks itself because both font buttons share gbfont as their parent, and
// sibling radio buttons are exclusive. The zoom entry is left as it is.
void Tfoptions::setDefaults() {
    rbtimes_->setChecked(true);
    cpinforce_->setSelectionColor(colorFromRef(kDefaultColourInForce));
    cpsecond_->setSelectionColor(colorFromRef(kDefaultColourSecond));
    cprepealed_->setSelectionColor(colorFromRef(kDefaultColourRepealed));
    cpnotyet_->setSelectionColor(colorFromRef(kDefaultColourNotYet));
}

tviewlook Tfoptions::chosenLook() const {
    tviewlook look;
    look.font = rbarial_->isChecked() ? kFontArial : kFontTimes;
    look.inForce = refFromColor(cpinforce_->selectionColor());
    look.repealed = refFromColor(cprepealed_->selectionColor());
    look.notYet = refFromColor(cpnotyet_->selectionColor());
    look.second = refFromColor(cpsecond_->selectionColor());
    return look;
}

void Tfoptions::accept() {
    // Accepting first hides the dialog and sets its result, so the question below appears on its
    // own, and execute returns true even when the user answers No.
    QDialog::accept();
    const tviewlook chosen = chosenLook();
    // With nothing changed there is no question and the tabs stay open.
    if (chosen != remembered_) {
        const std::vector<tviewtabsheet*> sheets = host_.sheets();
        // With no act tab open, the short circuit skips the question. Its default answer is Yes.
        if (sheets.empty() || currentInteraction().question(closeTabsQuestion(), true)) {
            // The tabs are freed before apply, so no document laid out with the old font or
            // colours survives the change.
            for (tviewtabsheet* sheet : sheets) window_.freeActTab(sheet);
            chosen.apply();
            // The act list paints repealed and later acts in these colours too.
            window_.repaintList();
        }
    }
    // The zoom is handled whatever the answer above. The checks leave out index -1 of an empty box
    // and an entry equal to the window's own, so an unchanged zoom lays nothing out again.
    // Example: with the window at entry 2 and the dialog at 4, the window's box moves to 4 and
    // options().zoom takes entry 4's data.
    const int entry = cbzoom_->currentIndex();
    QComboBox* zoom = window_.zoomBox();
    if (entry >= 0 && entry < zoom->count() && entry != zoom->currentIndex()) {
        zoom->setCurrentIndex(entry);
        options().zoom = zoom->itemData(entry).toInt();
        host_.relayoutAll();
    }
}

}  // namespace kodex::viewer::ui
