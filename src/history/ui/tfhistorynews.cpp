// The latest changes of an act.
#include "history/ui/tfhistorynews.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/helpers.h"
#include "core/interaction.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "db/firebird.h"
#include "history/historynews.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "viewer/loader.h"

namespace kodex::history::ui {

namespace {

// Creates a label with the given object name. It is parented to the dialog, so Qt deletes it
// together with the dialog.
QLabel* label(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// Turns autoDefault off so a button does not become the default when it gets focus. As a result,
// only bbzmeny_, which is made default explicitly, answers Enter.
QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Builds the widgets and layouts and wires the signals. It reads no data, so start or compute must
// run before the window shows anything.
Tfhistorynews::Tfhistorynews(const thistoryservices& services, bool fromWhatsNew,
                             QWidget* mainWindow)
    : QDialog(mainWindow), services_(services), fromWhatsNew_(fromWhatsNew) {
    setObjectName(QStringLiteral("Tfhistorynews"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::latestChanges);
    setWindowTitle(QStringLiteral("Poslední změny v předpisu"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);

    lpredpis_ = label(QStringLiteral("lpredpis"), QString(), this);
    lzneni_ = label(QStringLiteral("lzneni"), QString(), this);
    lprehled_ = label(QStringLiteral("lprehled"), QString(), this);
    QFont bold = lprehled_->font();
    bold.setBold(true);
    lprehled_->setFont(bold);
    lpocet_ = label(QStringLiteral("lpocet"), QString(), this);
    lpocet_->setStyleSheet(QStringLiteral("color: blue"));
    cbzmeny_ = new QComboBox(this);
    cbzmeny_->setObjectName(QStringLiteral("cbzmeny"));
    cbzmeny_->setEditable(false);
    cbzmeny_->setFixedWidth(257);
    // The grid has two columns: the provision name at 375 px and the kind of change at 88 px.
    // compute fills them from tnewsrow.nazev and tnewsrow.zmena.
    grid_ = new thistorygrid(
        QStringLiteral("dbgnews"),
        {{QStringLiteral("Ustanovení"), 375}, {QStringLiteral("Druh změny"), 88}}, this);
    bbzmeny_ = button(QStringLiteral("bbzmeny"), QStringLiteral("Zobrazit změny"), this);
    bbzmeny_->setDefault(true);
    bbpredpis_ = button(QStringLiteral("bbpredpis"), QStringLiteral("Zobrazit předpis"), this);
    QPushButton* storno = button(QStringLiteral("bbstorno"), QStringLiteral("Storno"), this);

    auto* labels = new QGridLayout;
    labels->addWidget(new QLabel(QStringLiteral("Předpis:"), this), 0, 0);
    labels->addWidget(lpredpis_, 0, 1);
    labels->addWidget(new QLabel(QStringLiteral("Ve znění:"), this), 1, 0);
    labels->addWidget(lzneni_, 1, 1);
    labels->addWidget(new QLabel(QStringLiteral("Změny od:"), this), 2, 0);
    labels->addWidget(cbzmeny_, 2, 1, Qt::AlignLeft);
    labels->setColumnStretch(1, 1);
    auto* count = new QHBoxLayout;
    count->addWidget(lprehled_);
    count->addStretch();
    count->addWidget(new QLabel(QStringLiteral("Počet změn:"), this));
    count->addWidget(lpocet_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbzmeny_);
    buttons->addWidget(bbpredpis_);
    buttons->addWidget(storno);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(labels);
    layout->addLayout(count);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(512, 440);

    // activated fires only on a user choice, unlike currentIndexChanged. Because of that, the
    // refill in start does not trigger a second computation.
    connect(cbzmeny_, &QComboBox::activated, this, &Tfhistorynews::cbzmenyChange);
    connect(bbzmeny_, &QPushButton::clicked, this, &Tfhistorynews::bbzmenyClick);
    connect(bbpredpis_, &QPushButton::clicked, this, &Tfhistorynews::bbpredpisClick);
    connect(storno, &QPushButton::clicked, this, &Tfhistorynews::reject);
    // Enter on an empty grid does nothing. A double click, which needs a row, calls bbzmenyClick
    // directly.
    connect(grid_, &thistorygrid::enterPressed, this, [this] {
        if (grid_->rowCount() > 0) bbzmenyClick();
    });
    connect(grid_, &thistorygrid::doubleClickedOnRow, this, &Tfhistorynews::bbzmenyClick);
}

// Each combo item keeps its base's changeEvent as item data, and cbzmenyChange reads it back. The
// combo is cleared and refilled before the empty check, so when there are no bases it ends empty
// and the method returns false without computing.
bool Tfhistorynews::start(qint32 idn) {
    const tlatestchoice choice = latestChangeBases(list::registers(), idn);
    cbzmeny_->clear();
    for (const tlatestbase& base : choice.bases) cbzmeny_->addItem(base.text, base.changeEvent);
    if (choice.bases.empty()) return false;
    // The first base is the default comparison. For example, bases with change events 120 and 95
    // lead to compute(120, idn).
    cbzmeny_->setCurrentIndex(0);
    return compute(choice.bases.front().changeEvent, idn);
}

// computeLatestChanges writes into the temporary dataset, and readNews then reads the changed
// provisions from it. On a database error, or a result without ok, the method reports the error
// and returns false before any widget is touched, so the grid and labels keep the previous
// comparison.
bool Tfhistorynews::compute(qint32 oldIdn, qint32 newIdn) {
    list::Tdata& data = *services_.data;
    const list::tregisters& registers = list::registers();
    thourglass busy;
    // Kept for bbzmenyClick, which compares exactly this pair, and for cbzmenyChange, which
    // changes the base while keeping newIdn_.
    oldIdn_ = oldIdn;
    newIdn_ = newIdn;
    tlatestresult result;
    std::vector<tnewsrow> rows;
    try {
        result = computeLatestChanges(data.tadata, data.dtemp, oldIdn, newIdn);
        // readNews runs only after a successful computation. Otherwise rows stays empty and the ok
        // check below reports the missing version.
        if (result.ok) rows = readNews(data.dtemp, data.tadata, registers);
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
        return false;
    }
    if (!result.ok) {
        currentInteraction().error(kVersionNotFound);
        return false;
    }
    oldDate_ = result.oldDate;
    newDate_ = result.newDate;
    std::vector<QStringList> texts;
    // rowLevels_ and rowChanges_ run parallel to the grid rows: grid row i shows rows[i], and its
    // idh and its change kind sit at index i. currentRow and both buttons rely on this.
    rowLevels_.clear();
    rowChanges_.clear();
    for (const tnewsrow& row : rows) {
        texts.push_back({row.nazev, row.zmena});
        rowLevels_.push_back(row.idh);
        rowChanges_.push_back(row.zmena);
    }
    grid_->setRows(texts);
    lpocet_->setText(QString::number(rows.size()));
    lpredpis_->setText(registers.acts.actLabel(result.act, true));
    lzneni_->setText(registers.acts.actLabel(result.causingAct, false));
    lprehled_->setText(
        QStringLiteral("Přehled změněných ustanovení k %1").arg(shortDate(result.newDate)));
    // Only the first successful compute shows and centres the window. Later ones, such as a new
    // base chosen in the combo, keep its position but still raise and activate it.
    if (!isVisible()) {
        show();
        centreOnParent(this);
    }
    raise();
    activateWindow();
    grid_->setFocus();
    return true;
}

// The index is -1 when the combo has no current item. Otherwise the item's changeEvent becomes the
// new base, compared against the unchanged newer version.
void Tfhistorynews::cbzmenyChange(int index) {
    if (index < 0) return;
    compute(cbzmeny_->itemData(index).toInt(), newIdn_);
}

// Returns the grid's current row only when it has an entry in rowLevels_, and -1 otherwise.
// Callers can then index the parallel vectors directly.
int Tfhistorynews::currentRow() const {
    const int row = grid_->currentRow();
    return row >= 0 && size_t(row) < rowLevels_.size() ? row : -1;
}

void Tfhistorynews::bbzmenyClick() {
    const int row = currentRow();
    // With no current row, position -1 is sent. Levels -1 ask for the whole act in both versions.
    const int position = row >= 0 ? rowLevels_[size_t(row)] : -1;
    Q_EMIT compareRequested(oldIdn_, newIdn_, -1, -1, position);
    // The dialog takes activation back after the compareRequested handlers have run.
    activateWindow();
}

// Only rows whose change is a deletion, new wording or an insertion open a version. Any other kind
// returns without a message.
void Tfhistorynews::bbpredpisClick() {
    const int row = currentRow();
    if (row < 0) return;
    const QString change = rowChanges_[size_t(row)];
    const bool removed = change == QStringLiteral("Vypuštěno");
    if (!removed && change != QStringLiteral("Změna textu") &&
        change != QStringLiteral("Nově vloženo"))
        return;
    viewer::tviewer* opened = nullptr;
    try {
        viewer::tloader loader(services_.context(), *services_.host);
        // A deleted provision exists only in the old version, so it opens oldIdn_ at oldDate_. New
        // or reworded provisions open newIdn_ at newDate_. In both cases the history tab is
        // positioned on the row's idh.
        opened = loader.openVersion(removed ? oldIdn_ : newIdn_, rowLevels_[size_t(row)],
                                    viewer::kTabHistory, 1, removed ? oldDate_ : newDate_);
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
    // The dialog hides rather than rejects when a tab opened, so closedByUser is not emitted. When
    // opening fails or throws, the dialog stays visible.
    if (opened != nullptr) hide();
}

// Storno, Escape and the close button end here. That lets closedByUser tell a user dismissal apart
// from the hide after a tab opens.
void Tfhistorynews::reject() {
    QDialog::reject();
    Q_EMIT closedByUser();
}

}  // namespace kodex::history::ui
