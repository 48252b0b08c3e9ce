// The history of a provision.
#include "history/ui/tfhistoryprovision.h"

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
#include "list/registers.h"
#include "list/tdata.h"
#include "viewer/loader.h"

namespace kodex::history::ui {

namespace {

// Indexes of the Část and Název columns in the levels_ grid.
constexpr int kPartColumn = 3;
constexpr int kTitleColumn = 4;

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Change kinds compared with tchangerow::zmena. Both kinds can open the version after the change,
// but only new wording can be compared.
const QString kNewWording = QStringLiteral("Změna textu");
const QString kInserted = QStringLiteral("Nově vloženo");

}  // namespace

// Reads the levels from the temporary dataset right away, makes the last level current and fills
// the change list for it. pathLabel is shown exactly as given.
Tfhistoryprovision::Tfhistoryprovision(const thistoryservices& services, const QString& pathLabel,
                                       QWidget* mainWindow)
    : QDialog(mainWindow), services_(services) {
    setObjectName(QStringLiteral("Tfhistoryprovision"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::provisionHistory);
    setWindowTitle(QStringLiteral("Zobrazit historii ustanovení"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);

    auto* path = new QLabel(pathLabel, this);
    path->setObjectName(QStringLiteral("lustanoveni"));
    path->setStyleSheet(QStringLiteral("color: blue"));
    levels_ = new thistorygrid(QStringLiteral("dbglevels"),
                               {{QStringLiteral("Popis"), 88},
                                {QStringLiteral("Číslo"), 40},
                                {QStringLiteral("Rok"), 40},
                                {QStringLiteral("Část"), 48},
                                {QStringLiteral("Název"), 355},
                                {QStringLiteral("Účinnost od"), 72}},
                               this);
    changes_ =
        new thistorygrid(QStringLiteral("dbgchanges"),
                         {{QStringLiteral("Název"), 415}, {QStringLiteral("Změna"), 88}}, this);
    bbcelypredpis_ =
        button(QStringLiteral("bbcelypredpis"), QStringLiteral("Změny v celém předpisu"), this);
    bbustanoveni_ =
        button(QStringLiteral("bbustanoveni"), QStringLiteral("Změny v ustanovení"), this);
    bbponovele_ = button(QStringLiteral("bbponovele"), QStringLiteral("Předpis po novele"), this);
    QPushButton* storno = button(QStringLiteral("bbstorno"), QStringLiteral("Storno"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Čím bylo změněno ustanovení:"), this));
    top->addWidget(path, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Zobrazit:"), this));
    side->addWidget(bbcelypredpis_);
    side->addWidget(bbustanoveni_);
    side->addWidget(bbponovele_);
    side->addStretch();
    side->addWidget(storno);
    auto* lower = new QHBoxLayout;
    lower->addWidget(changes_, 1);
    lower->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(levels_, 1);
    layout->addWidget(new QLabel(QStringLiteral("Co a jak bylo změněno:"), this));
    layout->addLayout(lower, 1);
    resize(696, 480);

    try {
        levelRows_ = readHistoryLevels(services_.data->dtemp);
    } catch (const db::Error&) {
        // A database error leaves the levels empty. That in turn leaves the change list empty and
        // all three buttons disabled.
        levelRows_.clear();
    }
    bool phased = false;
    std::vector<QStringList> texts;
    for (const tlevelrow& r : levelRows_) {
        // The Část column stays only when some level has faze above 1. Otherwise it is hidden and
        // its width plus 1 px goes to Název, for example 355 + 48 + 1 = 404.
        phased = phased || r.faze > 1;
        texts.push_back({r.label, QString::number(r.cislo), QString::number(r.rok), r.part, r.nazev,
                         shortDate(r.ucinnostod)});
    }
    if (!phased) {
        levels_->setColumnWidth(kTitleColumn, levels_->columnWidth(kTitleColumn) +
                                                  levels_->columnWidth(kPartColumn) + 1);
        levels_->setColumnHidden(kPartColumn, true);
    }

    connect(levels_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                // upperRowChanged queries the database, so it reruns only when the row changes,
                // not on a column move within the same row.
                if (row != previous) upperRowChanged();
            });
    connect(changes_, &QTableWidget::currentCellChanged, this, [this] { refreshButtons(); });
    // Button states depend on which grid has focus, so focus entering either grid re-evaluates
    // them as well.
    connect(levels_, &thistorygrid::focusEntered, this, [this] { refreshButtons(); });
    connect(changes_, &thistorygrid::focusEntered, this, [this] { refreshButtons(); });
    connect(bbcelypredpis_, &QPushButton::clicked, this, &Tfhistoryprovision::bbcelypredpisClick);
    connect(bbustanoveni_, &QPushButton::clicked, this, &Tfhistoryprovision::bbustanoveniClick);
    connect(bbponovele_, &QPushButton::clicked, this, &Tfhistoryprovision::bbponoveleClick);
    connect(storno, &QPushButton::clicked, this, &Tfhistoryprovision::reject);
    // Enter compares the provision and a double click compares the whole act. Each handler returns
    // early when its own condition fails.
    connect(changes_, &thistorygrid::enterPressed, this, &Tfhistoryprovision::bbustanoveniClick);
    connect(changes_, &thistorygrid::doubleClickedOnRow, this,
            &Tfhistoryprovision::bbcelypredpisClick);

    // Makes the last level current (-1 when there are none). upperRowChanged then fills the change
    // list for it.
    levels_->setRows(texts, int(texts.size()) - 1);
    upperRowChanged();
    changes_->setFocus();
}

bool Tfhistoryprovision::partShown() const { return !levels_->isColumnHidden(kPartColumn); }

void Tfhistoryprovision::showAgain() {
    show();
    raise();
    activateWindow();
    changes_->setFocus();
}

// upper and lower point into levelRows_ and changeRows_. A lower pointer is valid only until the
// next upperRowChanged.
const tlevelrow* Tfhistoryprovision::upper() const {
    const int row = levels_->currentRow();
    return row >= 0 && size_t(row) < levelRows_.size() ? &levelRows_[size_t(row)] : nullptr;
}

const tchangerow* Tfhistoryprovision::lower() const {
    const int row = changes_->currentRow();
    return row >= 0 && size_t(row) < changeRows_.size() ? &changeRows_[size_t(row)] : nullptr;
}

// The change list is cleared first, so a missing current level or a database error leaves the
// lower grid empty.
void Tfhistoryprovision::upperRowChanged() {
    changeRows_.clear();
    if (const tlevelrow* r = upper()) {
        try {
            changeRows_ = readHistoryChanges(services_.data->dtemp, services_.data->tadata,
                                             list::registers(), r->idn);
        } catch (const db::Error&) {
            changeRows_.clear();
        }
    }
    std::vector<QStringList> texts;
    for (const tchangerow& c : changeRows_) texts.push_back({c.nazev, c.zmena});
    changes_->setRows(texts);
    refreshButtons();
}

// bbcelypredpis_ needs focus in levels_ and a level of kind N. bbustanoveni_ needs focus in
// changes_ and new wording. bbponovele_ ignores focus. For example, with focus in levels_ and an
// inserted change current, only bbponovele_ is enabled.
void Tfhistoryprovision::refreshButtons() {
    const tlevelrow* u = upper();
    const tchangerow* l = lower();
    const QWidget* focus = focusWidget();
    bbcelypredpis_->setEnabled(focus == levels_ && u != nullptr && u->druhZmeny == u'N');
    bbustanoveni_->setEnabled(focus == changes_ && l != nullptr && l->zmena == kNewWording);
    bbponovele_->setEnabled(l != nullptr && (l->zmena == kNewWording || l->zmena == kInserted));
}

// Compares the version before this one with this one only when the entry before it in
// registers().versions belongs to the same act. When k is 0 or less, or the previous entry is
// another act, nothing is emitted.
void Tfhistoryprovision::bbcelypredpisClick() {
    const tlevelrow* u = upper();
    if (u == nullptr || u->druhZmeny != u'N') return;
    const list::tlevelsobj& versions = list::registers().versions;
    const qint32 k = versions.versionIndex(u->idn);
    if (k > 0 && versions.at(k - 1).act == versions.at(k).act)
        Q_EMIT compareRequested(versions.at(k - 1).changeEvent, u->idn, -1, -1, -1);
    levels_->setFocus();
}

void Tfhistoryprovision::bbustanoveniClick() {
    const tlevelrow* u = upper();
    const tchangerow* l = lower();
    if (u == nullptr || l == nullptr || l->zmena != kNewWording) return;
    // Compares the provision at idhx in the level's idnx with the provision at idh in version
    // l->idn. Position -1 is sent.
    Q_EMIT compareRequested(u->idnx, l->idn, l->idhx, l->idh, -1);
    changes_->setFocus();
}

void Tfhistoryprovision::bbponoveleClick() {
    const tlevelrow* u = upper();
    const tchangerow* l = lower();
    if (u == nullptr || l == nullptr || (l->zmena != kNewWording && l->zmena != kInserted)) return;
    viewer::tviewer* opened = nullptr;
    try {
        viewer::tloader loader(services_.context(), *services_.host);
        // Opens version l->idn on provision idh in the history tab, passing u->levell. The window
        // hides only when a tab opened.
        opened = loader.openVersion(l->idn, l->idh, viewer::kTabHistory, 3, u->levell);
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
    if (opened != nullptr) hide();
}

}  // namespace kodex::history::ui
