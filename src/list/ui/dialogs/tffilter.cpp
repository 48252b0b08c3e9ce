// The filter dialog's controls, their events and both layouts.
#include "list/ui/dialogs/tffilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/counters.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/ui/dialogbuttons.h"
#include "core/ui/help.h"
#include "core/usagecodes.h"
#include "list/listview.h"
#include "list/tdata.h"

namespace kodex::list::ui {

namespace {

// The space around a group, which the date-only variant keeps around its one group.
constexpr int kMargin = 8;

// Builds a narrow line edit (64 pixels) that takes at most maxLength characters: 5 for the act
// numbers and 4 for the years of " Předpis ".
QLineEdit* numberEdit(QWidget* parent, const char* name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    edit->setMaximumWidth(64);
    return edit;
}

// Builds a spin box that clamps to [minimum, maximum] and uses hint as both its tooltip and its
// accessible name, because its caption is a separate label.
QSpinBox* dateEdit(QWidget* parent, const char* name, int minimum, int maximum,
                   const QString& hint) {
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setRange(minimum, maximum);
    edit->setToolTip(hint);
    edit->setAccessibleName(hint);
    return edit;
}

}  // namespace

// The context_ fields are filled before build(), because build() reads the areas, text dates,
// periodicals, today and the marked count to fill the combo boxes, the periodical list and the
// captions. The layout is chosen next, and the current filter is shown last.
Tffilter::Tffilter(QWidget* parent, Tdata& data, tlistview& view, bool dateOnly)
    : QDialog(parent), data_(data), view_(view), dateOnly_(dateOnly) {
    setObjectName(QStringLiteral("Tffilter"));
    setWindowTitle(QStringLiteral("Filtr"));
    kodex::ui::bindHelpKey(this, helpContext());
    // Each position in context_.areas becomes the same index in cbset_, and accept() maps
    // form.area back to an area text through that index.
    context_.areas = readAreaEntries(data_);
    context_.textDates = textDateChoices();
    context_.periodicals = data_.periodicals;
    context_.today = data_.today;
    context_.markedShown = markedShownCount();
    build();
    if (dateOnly_) {
        layOutDateOnly();
    } else {
        layOutWhole();
    }
    // Showing: the last text date is chosen unless the filter's own date is one.
    cbtext_->setCurrentIndex(cbtext_->count() - 1);
    // showForm only moves cbtext_ when textDateIndex is 0 or more, so a filter that has no text
    // date leaves the last entry chosen.
    showForm(formOfFilter(data_.currentFilter, context_));
}

// The filter is applied inside accept(), so a true result means the current filter is already set
// and shown in view.
bool Tffilter::execute(QWidget* parent, Tdata& data, tlistview& view, bool dateOnly) {
    Tffilter dialog(parent, data, view, dateOnly);
    return dialog.exec() == QDialog::Accepted;
}

// Creates the groups and buttons of both variants; the layout methods decide which of them are
// shown. The signal connections are made last, once every control exists.
void Tffilter::build() {
    // " Předpis "
    gbpredpis_ = new QGroupBox(QStringLiteral(" Předpis "), this);
    gbpredpis_->setObjectName(QStringLiteral("gbpredpis"));
    ecislood_ = numberEdit(gbpredpis_, "ecislood", 5);
    ecislodo_ = numberEdit(gbpredpis_, "ecislodo", 5);
    erokod_ = numberEdit(gbpredpis_, "erokod", 4);
    erokdo_ = numberEdit(gbpredpis_, "erokdo", 4);
    enazev_ = new QLineEdit(gbpredpis_);
    enazev_->setObjectName(QStringLiteral("enazev"));
    cbset_ = new QComboBox(gbpredpis_);
    cbset_->setObjectName(QStringLiteral("cbset"));
    for (const tareaentry& entry : context_.areas) cbset_->addItem(entry.text);
    {
        auto* grid = new QGridLayout(gbpredpis_);
        grid->addWidget(new QLabel(QStringLiteral("Číslo od:"), gbpredpis_), 0, 0);
        grid->addWidget(ecislood_, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("do:"), gbpredpis_), 0, 2);
        grid->addWidget(ecislodo_, 0, 3);
        grid->addWidget(new QLabel(QStringLiteral("Rok od:"), gbpredpis_), 1, 0);
        grid->addWidget(erokod_, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("do:"), gbpredpis_), 1, 2);
        grid->addWidget(erokdo_, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("Část názvu:"), gbpredpis_), 2, 0);
        grid->addWidget(enazev_, 2, 1, 1, 4);
        grid->addWidget(new QLabel(QStringLiteral("Oblast práva:"), gbpredpis_), 3, 0);
        grid->addWidget(cbset_, 3, 1, 1, 4);
        // Column 4 takes the extra width, so the title and area fields stretch while the number
        // and year edits stay narrow.
        grid->setColumnStretch(4, 1);
    }

    // " Účinnost ke dni "
    gbucinnost_ = new QGroupBox(QStringLiteral(" Účinnost ke dni "), this);
    gbucinnost_->setObjectName(QStringLiteral("gbucinnost"));
    rbdatum_ = new QRadioButton(QStringLiteral("Datum:"), gbucinnost_);
    rbdatum_->setObjectName(QStringLiteral("rbdatum"));
    rbtext_ = new QRadioButton(QStringLiteral("Textové datum:"), gbucinnost_);
    rbtext_->setObjectName(QStringLiteral("rbtext"));
    eden_ = dateEdit(gbucinnost_, "eden", 1, 31, QStringLiteral("Den"));
    emesic_ = dateEdit(gbucinnost_, "emesic", 1, 12, QStringLiteral("Měsíc"));
    erok_ = dateEdit(gbucinnost_, "erok", 1900, 2100, QStringLiteral("Rok"));
    bbtoday_ = new QPushButton(todayCaption(context_.today), gbucinnost_);
    bbtoday_->setObjectName(QStringLiteral("bbtoday"));
    // With auto-default off, giving this button the focus does not make it the button that Enter
    // presses.
    bbtoday_->setAutoDefault(false);
    cbtext_ = new QComboBox(gbucinnost_);
    cbtext_->setObjectName(QStringLiteral("cbtext"));
    // Only the caption (second) of each pair is listed, so an index in cbtext_ is a position in
    // context_.textDates.
    for (const tspecialdate& date : context_.textDates) cbtext_->addItem(date.second);
    // Without text dates there is nothing to choose from (showForm enables it for a kept one).
    rbtext_->setEnabled(!context_.textDates.empty());
    {
        auto* grid = new QGridLayout(gbucinnost_);
        grid->addWidget(new QLabel(QStringLiteral("Den"), gbucinnost_), 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Měsíc"), gbucinnost_), 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("Rok"), gbucinnost_), 0, 3);
        grid->addWidget(rbdatum_, 1, 0);
        grid->addWidget(eden_, 1, 1);
        grid->addWidget(emesic_, 1, 2);
        grid->addWidget(erok_, 1, 3);
        grid->addWidget(bbtoday_, 1, 4);
        grid->addWidget(rbtext_, 2, 0);
        grid->addWidget(cbtext_, 2, 1, 1, 4);
    }

    // " Předpisy účinné/zrušené "
    gbplatne_ = new QGroupBox(QStringLiteral(" Předpisy účinné/zrušené "), this);
    gbplatne_->setObjectName(QStringLiteral("gbplatne"));
    // These check boxes start without text; refreshDate() writes captions that depend on the
    // chosen date.
    cbplatne_ = new QCheckBox(gbplatne_);
    cbplatne_->setObjectName(QStringLiteral("cbplatne"));
    cbplatnepred_ = new QCheckBox(gbplatne_);
    cbplatnepred_->setObjectName(QStringLiteral("cbplatnepred"));
    cbplatnepo_ = new QCheckBox(gbplatne_);
    cbplatnepo_->setObjectName(QStringLiteral("cbplatnepo"));
    {
        auto* box = new QVBoxLayout(gbplatne_);
        box->addWidget(cbplatne_);
        box->addWidget(cbplatnepred_);
        box->addWidget(cbplatnepo_);
    }

    // " Co zobrazit "
    gbzobrazit_ = new QGroupBox(QStringLiteral(" Co zobrazit "), this);
    gbzobrazit_->setObjectName(QStringLiteral("gbzobrazit"));
    // The caption carries the count of shown marked acts. With none, the box is disabled, and both
    // showForm and readForm then treat it as unchecked.
    cboznacene_ = new QCheckBox(markedCaption(context_.markedShown), gbzobrazit_);
    cboznacene_->setObjectName(QStringLiteral("cboznacene"));
    cboznacene_->setEnabled(context_.markedShown > 0);
    cbnovely_ = new QCheckBox(QStringLiteral("Vynechat znění novel"), gbzobrazit_);
    cbnovely_->setObjectName(QStringLiteral("cbnovely"));
    cbprovadecky_ = new QCheckBox(QStringLiteral("Vynechat prováděcí předpisy"), gbzobrazit_);
    cbprovadecky_->setObjectName(QStringLiteral("cbprovadecky"));
    {
        auto* box = new QVBoxLayout(gbzobrazit_);
        box->addWidget(cboznacene_);
        box->addWidget(cbnovely_);
        box->addWidget(cbprovadecky_);
    }

    // " Periodikum "
    gbperiodikum_ = new QGroupBox(QStringLiteral(" Periodikum "), this);
    gbperiodikum_->setObjectName(QStringLiteral("gbperiodikum"));
    clbperiodika_ = new QListWidget(gbperiodikum_);
    clbperiodika_->setObjectName(QStringLiteral("clbperiodika"));
    // Adds one checkable item per periodical, in context order; showForm and readForm pair item i
    // with form.periodicals[i].
    for (const auto& periodical : context_.periodicals) {
        auto* item = new QListWidgetItem(periodical.first, clbperiodika_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    {
        auto* box = new QVBoxLayout(gbperiodikum_);
        box->addWidget(clbperiodika_);
    }

    bbdefault_ = new QPushButton(QStringLiteral("Výchozí filtr"), this);
    bbdefault_->setObjectName(QStringLiteral("bbdefault"));
    bbdefault_->setAutoDefault(false);
    bbshowall_ = new QPushButton(QStringLiteral("Zobrazit vše"), this);
    bbshowall_->setObjectName(QStringLiteral("bbshowall"));
    bbshowall_->setAutoDefault(false);
    const kodex::ui::tdialogbuttons buttons = kodex::ui::okCancelButtons(this);
    bbok_ = buttons.ok;
    bbcancel_ = buttons.cancel;

    // These two buttons load a stored record into the controls and count the button's use. Nothing
    // is applied until OK.
    connect(bbdefault_, &QPushButton::clicked, this,
            [this] { loadFilter(data_.defaultFilterRec, usage::filterDefaultButton); });
    connect(bbshowall_, &QPushButton::clicked, this,
            [this] { loadFilter(data_.showAllFilterRec, usage::filterShowAllButton); });
    // The three values are set under showing_ so that their valueChanged handlers neither check
    // "Datum:" nor refresh three times over half-set dates. refreshDate() then runs once.
    connect(bbtoday_, &QPushButton::clicked, this, [this] {
        const QDate today = dateOfDay(context_.today);
        showing_ = true;
        eden_->setValue(today.day());
        emesic_->setValue(today.month());
        erok_->setValue(today.year());
        showing_ = false;
        refreshDate();
    });
    // Only the button that turns on reacts, so one switch calls dateKindChanged once instead of
    // reacting to the other button's toggled(false) as well.
    connect(rbdatum_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) dateKindChanged(false);
    });
    connect(rbtext_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) dateKindChanged(true);
    });
    // Editing any part of the date by hand chooses "Datum:" and updates the captions. This is
    // ignored while showing_ is set.
    for (QSpinBox* edit : {eden_, emesic_, erok_}) {
        connect(edit, &QSpinBox::valueChanged, this, [this] {
            if (showing_) return;
            rbdatum_->setChecked(true);
            refreshDate();
        });
    }
    // activated is emitted only for a choice the user makes, not for setCurrentIndex, so filling
    // the form never switches the radio buttons here.
    connect(cbtext_, &QComboBox::activated, this, [this] {
        if (showing_) return;
        rbtext_->setChecked(true);
        refreshDate();
    });
}

// The left column holds " Předpis ", the date and the in-force group. " Co zobrazit " sits at the
// top right, with the periodicals spanning rows 1–2 below it, and the button row runs across both
// columns. SetFixedSize pins the dialog to its size hint.
void Tffilter::layOutWhole() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->addWidget(gbpredpis_, 0, 0);
    grid->addWidget(gbucinnost_, 1, 0);
    grid->addWidget(gbplatne_, 2, 0);
    grid->addWidget(gbzobrazit_, 0, 1);
    grid->addWidget(gbperiodikum_, 1, 1, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbdefault_);
    buttons->addWidget(bbshowall_);
    buttons->addStretch(1);
    buttons->addWidget(bbok_);
    buttons->addWidget(bbcancel_);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

// No layout is used here: the other groups and buttons are hidden and the rest is placed by hand.
// For example, a 300×120 group at (8,8) with 80×24 buttons gives buttonsTop 136 and right edge
// 308. Cancel then sits at x 228 and OK at 308 − 160 − 4 = 144, in a 316×168 dialog.
void Tffilter::layOutDateOnly() {
    for (QWidget* hidden : std::initializer_list<QWidget*>{gbpredpis_, gbplatne_, gbzobrazit_,
                                                           gbperiodikum_, bbdefault_, bbshowall_})
        hidden->hide();
    gbucinnost_->adjustSize();
    gbucinnost_->move(kMargin, kMargin);
    // Both buttons take the wider and taller of the two size hints, so they come out the same
    // size.
    const QSize button = bbok_->sizeHint().expandedTo(bbcancel_->sizeHint());
    const int buttonsTop = gbucinnost_->y() + gbucinnost_->height() + kMargin;
    const int right = gbucinnost_->x() + gbucinnost_->width();
    bbcancel_->setGeometry(right - button.width(), buttonsTop, button.width(), button.height());
    bbok_->setGeometry(right - 2 * button.width() - kMargin / 2, buttonsTop, button.width(),
                       button.height());
    setFixedSize(gbucinnost_->width() + 2 * gbucinnost_->x(),
                 gbucinnost_->height() + 3 * gbucinnost_->y() + bbok_->height());
}

// Every control is filled under showing_ so that the signal handlers do not switch the radio
// buttons or refresh captions from half-filled values.
void Tffilter::showForm(const tfilterform& form) {
    showing_ = true;
    eden_->setValue(form.day);
    emesic_->setValue(form.month);
    erok_->setValue(form.year);
    keptTextDate_ = form.keptTextDate;
    if (form.textDateIndex >= 0) cbtext_->setCurrentIndex(form.textDateIndex);
    // A text date the list no longer offers is shown as no entry and kept until the user
    // chooses one; another entry chosen silently would change the working date on OK.
    if (form.textDate && keptTextDate_ != 0) cbtext_->setCurrentIndex(-1);
    // This may enable the button that build() disabled, when the filter keeps a text date the list
    // lacks.
    rbtext_->setEnabled(!context_.textDates.empty() || keptTextDate_ != 0);
    // A text-date filter whose text choice is unavailable (no entries and no kept date) is shown
    // under "Datum:".
    if (form.textDate && rbtext_->isEnabled()) {
        rbtext_->setChecked(true);
    } else {
        rbdatum_->setChecked(true);
    }
    ecislood_->setText(form.cislood);
    ecislodo_->setText(form.cislodo);
    erokod_->setText(form.rokod);
    erokdo_->setText(form.rokdo);
    enazev_->setText(form.nazev);
    cbset_->setCurrentIndex(form.area);
    cbplatne_->setChecked(form.platne);
    cbplatnepred_->setChecked(form.platnepred);
    cbplatnepo_->setChecked(form.platnepo);
    cboznacene_->setChecked(form.oznacene && cboznacene_->isEnabled());
    cbnovely_->setChecked(form.vynechatNovely);
    cbprovadecky_->setChecked(form.vynechatProvadecky);
    // A shorter form.periodicals leaves the remaining items unchecked, and extra entries are
    // ignored. For example, with 3 items and {true}, only the first item is checked.
    for (int i = 0; i < clbperiodika_->count(); ++i) {
        const bool checked = i < static_cast<int>(form.periodicals.size()) &&
                             form.periodicals[static_cast<size_t>(i)];
        clbperiodika_->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    // showing_ must be cleared before dateKindChanged, because refreshDate() returns at once while
    // it is set.
    showing_ = false;
    dateKindChanged(rbtext_->isChecked());
}

// The inverse of showForm. textDateIndex is −1 while a kept text date is shown, and keptTextDate_
// is passed along so the engine can still use it.
tfilterform Tffilter::readForm() const {
    tfilterform form;
    form.textDate = rbtext_->isChecked();
    form.day = eden_->value();
    form.month = emesic_->value();
    form.year = erok_->value();
    form.textDateIndex = cbtext_->currentIndex();
    form.keptTextDate = keptTextDate_;
    form.cislood = ecislood_->text();
    form.cislodo = ecislodo_->text();
    form.rokod = erokod_->text();
    form.rokdo = erokdo_->text();
    form.nazev = enazev_->text();
    form.area = cbset_->currentIndex();
    form.platne = cbplatne_->isChecked();
    form.platnepred = cbplatnepred_->isChecked();
    form.platnepo = cbplatnepo_->isChecked();
    // A disabled box reads as unchecked even if its check mark is set.
    form.oznacene = cboznacene_->isEnabled() && cboznacene_->isChecked();
    form.vynechatNovely = cbnovely_->isChecked();
    form.vynechatProvadecky = cbprovadecky_->isChecked();
    for (int i = 0; i < clbperiodika_->count(); ++i)
        form.periodicals.push_back(clbperiodika_->item(i)->checkState() == Qt::Checked);
    return form;
}

// Only the controls of the chosen kind of date stay editable, and the captions are then rebuilt
// for that date.
void Tffilter::dateKindChanged(bool textDate) {
    eden_->setEnabled(!textDate);
    emesic_->setEnabled(!textDate);
    erok_->setEnabled(!textDate);
    cbtext_->setEnabled(textDate);
    refreshDate();
}

// Rebuilds the in-force captions and the state of the today button from a fresh readForm(), so
// they always follow the date as it stands in the controls.
void Tffilter::refreshDate() {
    if (showing_) return;
    const tfilterform form = readForm();
    const tdatecaptions captions = dateCaptions(form, context_);
    cbplatne_->setText(captions.platne);
    cbplatnepred_->setText(captions.platnepred);
    cbplatnepo_->setText(captions.platnepo);
    bbtoday_->setEnabled(todayEnabled(form, context_.today));
}

// The record is shown through formOfFilter with the same context the constructor uses for the
// current filter.
void Tffilter::loadFilter(const tfilterrec& filter, int activity) {
    usageCounters().count(activity);
    showForm(formOfFilter(filter, context_));
}

// A refusal shows the error box and returns, so the dialog stays open with its values. Otherwise
// the activities are counted before the data module changes.
void Tffilter::accept() {
    const tfilterform form = readForm();
    const QString refusal = formRefusal(form, context_);
    if (!refusal.isEmpty()) {
        currentInteraction().error(refusal);
        return;
    }
    for (const int activity : formActivities(form, context_, dateOnly_))
        usageCounters().count(activity);
    QString area = data_.areaName;
    // The date-only variant replaces just the working date and keeps data_.areaName. The whole
    // dialog replaces the entire filter and takes the area text only for an index inside
    // context_.areas.
    if (dateOnly_) {
        data_.currentFilter.ucinnost = formDay(form, context_);
    } else {
        data_.currentFilter = filterOfForm(form, context_);
        if (form.area >= 0 && form.area < static_cast<int>(context_.areas.size()))
            area = context_.areas[static_cast<size_t>(form.area)].text;
    }
    // The dialog is hidden before the filter is applied to the list.
    QDialog::accept();
    applyFilterInteractive(data_, area, view_);
}

}  // namespace kodex::list::ui
