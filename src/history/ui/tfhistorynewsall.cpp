// What is new.
#include "history/ui/tfhistorynewsall.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/helpers.h"
#include "core/interaction.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "core/usagecodes.h"
#include "db/firebird.h"
#include "list/filter.h"
#include "list/registers.h"
#include "list/tdata.h"
#include "viewer/loader.h"

namespace kodex::history::ui {

namespace {

// Day numbers count days from kOrigin: day 0 is kOrigin itself, day 1 is the day after it, and
// negative numbers lie before it.
const QDate kOrigin(1899, 12, 30);

// toDate and toDay are inverses for valid dates. For example, toDay(toDate(45000)) gives 45000, so
// dateFrom returns exactly what setPeriod was given.
QDate toDate(qint32 day) { return kOrigin.addDays(day); }
qint32 toDay(const QDate& date) { return qint32(kOrigin.daysTo(date)); }

// Buttons are not autoDefault. Only bbzobrazit_, which is default until the first listing, answers
// Enter.
QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Date fields open a calendar popup and show day, month and year separated by dots, without
// leading zeros.
QDateEdit* dateEdit(const QString& name, QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    return d;
}

// The columns of the grid and of the printed list.
const char* const kColumns[] = {"UCINNOSTOD", "LABEL", "CISLO", "ROK", "NAZEV"};

}  // namespace

// Builds the widgets and the print menu and sets the default period. No change is read until
// bbzobrazitClick.
Tfhistorynewsall::Tfhistorynewsall(const thistoryservices& services, bool allActs,
                                   QWidget* mainWindow)
    : QDialog(mainWindow), services_(services), allActs_(allActs) {
    setObjectName(QStringLiteral("Tfhistorynewsall"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::news);
    setWindowTitle(allActs ? QStringLiteral("Co je nového ve všech předpisech")
                           : QStringLiteral("Co je nového v odfiltrovaných předpisech"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);

    dtpod_ = dateEdit(QStringLiteral("dtpod"), this);
    dtpdo_ = dateEdit(QStringLiteral("dtpdo"), this);
    lpocettext_ = new QLabel(QStringLiteral("Počet změn:"), this);
    lpocettext_->setObjectName(QStringLiteral("lpocettext"));
    lpocet_ = new QLabel(QStringLiteral("-"), this);
    lpocet_->setObjectName(QStringLiteral("lpocet"));
    grid_ = new thistorygrid(QStringLiteral("dbgnewsall"),
                             {{QStringLiteral("Účinnost od"), 72},
                              {QStringLiteral("Popis"), 160},
                              {QStringLiteral("Číslo"), 40},
                              {QStringLiteral("Rok"), 40},
                              {QStringLiteral("Název"), 288}},
                             this);
    bbzobrazit_ =
        button(QStringLiteral("bbzobrazit"), QStringLiteral("Zobrazit co je nového"), this);
    bbpredpis_ = button(QStringLiteral("bbpredpis"), QStringLiteral("Zobrazit předpis"), this);
    bbnovela_ = button(QStringLiteral("bbnovela"), QStringLiteral("Zobrazit novelu"), this);
    bbnovinky_ = button(QStringLiteral("bbnovinky"), QStringLiteral("Zobrazit novinky"), this);
    bbtisk_ = button(QStringLiteral("bbtisk"), QStringLiteral("Tisk"), this);
    QPushButton* storno = button(QStringLiteral("bbstorno"), QStringLiteral("Storno"), this);
    printMenu_ = new QMenu(this);
    printMenu_->setObjectName(QStringLiteral("pmtisk"));
    atiskseznamu_ = printMenu_->addAction(QStringLiteral("Tisk seznamu změn"));
    atiskseznamu_->setObjectName(QStringLiteral("atiskseznamu"));
    atiskjednoho_ =
        printMenu_->addAction(QStringLiteral("Tisk změněných paragrafů jednoho předpisu"));
    atiskjednoho_->setObjectName(QStringLiteral("atiskjednoho"));
    atiskvsech_ = printMenu_->addAction(QStringLiteral("Tisk změněných paragrafů všech předpisů"));
    atiskvsech_->setObjectName(QStringLiteral("atiskvsech"));
    // Printing the amended sections of every listed act is offered only for the filtered acts. In
    // all-acts mode the action is disabled, and printAllActs also returns at once.
    atiskvsech_->setEnabled(!allActs);

    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Datum od:"), this));
    dates->addWidget(dtpod_);
    dates->addWidget(new QLabel(QStringLiteral("Datum do:"), this));
    dates->addWidget(dtpdo_);
    dates->addWidget(bbzobrazit_);
    dates->addStretch();
    auto* count = new QHBoxLayout;
    count->addStretch();
    count->addWidget(lpocettext_);
    count->addWidget(lpocet_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbpredpis_);
    buttons->addWidget(bbnovela_);
    buttons->addWidget(bbnovinky_);
    buttons->addStretch();
    buttons->addWidget(bbtisk_);
    buttons->addWidget(storno);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dates);
    layout->addLayout(count);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(640, 440);

    // Until the first listing: a disabled grid in the button face colour, no count, no print.
    QPalette face = grid_->palette();
    // The Base role takes the Button colour so the unused grid looks inert. bbzobrazitClick
    // restores the default palette.
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    grid_->setPalette(face);
    grid_->setEnabled(false);
    lpocettext_->setEnabled(false);
    lpocet_->setEnabled(false);
    bbtisk_->setEnabled(false);
    bbzobrazit_->setDefault(true);
    list::Tdata* data = services_.data;
    // The news button is hidden only when data exists and its release category number is 4.
    // Without data it stays visible.
    bbnovinky_->setVisible(data == nullptr || data->release.categoryNumber != 4);
    // Run once against the empty grid, this leaves every row-dependent button and the single-act
    // print action disabled.
    rowChanged();

    // The period ends on the release date when it is positive. Otherwise it ends on the working
    // day computed from today and the current filter, or on day 0 without data. It starts at
    // monthBefore of that end.
    const qint32 to =
        data != nullptr && data->release.date > 0
            ? data->release.date
            : (data != nullptr ? list::workingDay(data->currentFilter, data->today) : 0);
    setPeriod(monthBefore(to), to);

    connect(bbzobrazit_, &QPushButton::clicked, this, &Tfhistorynewsall::bbzobrazitClick);
    connect(bbpredpis_, &QPushButton::clicked, this, &Tfhistorynewsall::bbpredpisClick);
    connect(bbnovela_, &QPushButton::clicked, this, &Tfhistorynewsall::bbnovelaClick);
    connect(bbnovinky_, &QPushButton::clicked, this, &Tfhistorynewsall::bbnovinkyClick);
    connect(bbtisk_, &QPushButton::clicked, this,
            [this] { printMenu_->popup(bbtisk_->mapToGlobal(QPoint(0, bbtisk_->height()))); });
    connect(storno, &QPushButton::clicked, this, &Tfhistorynewsall::reject);
    connect(atiskseznamu_, &QAction::triggered, this, &Tfhistorynewsall::printList);
    connect(atiskjednoho_, &QAction::triggered, this, &Tfhistorynewsall::printOneAct);
    connect(atiskvsech_, &QAction::triggered, this, &Tfhistorynewsall::printAllActs);
    // Any current-cell change re-evaluates the buttons, including one caused by setRows or
    // setCurrentCell.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { rowChanged(); });
    connect(grid_, &thistorygrid::enterPressed, this, [this] {
        // Enter opens the act only while bbpredpis_ is enabled, which rowChanged sets from the
        // row's text flag.
        if (bbpredpis_->isEnabled()) bbpredpisClick();
    });
    connect(grid_, &thistorygrid::doubleClickedOnRow, this, &Tfhistorynewsall::bbpredpisClick);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Tfhistorynewsall::dbgnewsallTitleClick);
}

void Tfhistorynewsall::setPeriod(qint32 from, qint32 to) {
    dtpod_->setDate(toDate(from));
    dtpdo_->setDate(toDate(to));
}

qint32 Tfhistorynewsall::dateFrom() const { return toDay(dtpod_->date()); }
qint32 Tfhistorynewsall::dateTo() const { return toDay(dtpdo_->date()); }

// The grid takes focus only after a listing, because before that it is disabled.
void Tfhistorynewsall::showAgain() {
    show();
    raise();
    activateWindow();
    if (grid_->isEnabled()) grid_->setFocus();
}

void Tfhistorynewsall::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Only hides requested by the program, such as hide() or closing the dialog, set hiddenAt_. A
    // spontaneous hide from the window system, such as minimizing, leaves it unchanged.
    if (!event->spontaneous()) hiddenAt_ = QDateTime::currentDateTime();
}

// fillWhatsNew writes the period's changes into the temporary dataset. It covers only
// registers().shown unless allActs_ is set. The inner block ends busy before reload reads the rows
// in the current index.
void Tfhistorynewsall::bbzobrazitClick() {
    list::Tdata& data = *services_.data;
    {
        thourglass busy;
        fillWhatsNew(data.tadata, data.dtemp, list::registers(), dateFrom(), dateTo(),
                     allActs_ ? nullptr : &list::registers().shown);
    }
    // From here on, dbgnewsallTitleClick accepts column clicks. Before the first listing it
    // ignores them.
    listed_ = true;
    reload();
    lpocettext_->setEnabled(true);
    lpocet_->setEnabled(true);
    bbtisk_->setEnabled(true);
    grid_->setEnabled(true);
    grid_->setPalette(QPalette());
    // After the first listing Enter no longer triggers bbzobrazit_, and the grid's enterPressed
    // handles it instead.
    bbzobrazit_->setDefault(false);
    grid_->setFocus();
}

// A database error gives an empty list without a message, so the count shows 0 and every row
// button is disabled.
void Tfhistorynewsall::reload() {
    try {
        rows_ = readWhatsNew(services_.data->dtemp, index_);
    } catch (const db::Error&) {
        rows_.clear();
    }
    std::vector<QStringList> texts;
    std::vector<bool> grey;
    for (const twhatsnewrow& r : rows_) {
        texts.push_back({shortDate(r.ucinnostod), r.label, QString::number(r.cislo),
                         QString::number(r.rok), r.nazev});
        // Rows whose text flag is false are drawn grey. The same flag disables bbpredpis_ and
        // bbnovinky_ in rowChanged.
        grey.push_back(!r.text);
    }
    grid_->setGreyRows(grey);
    grid_->setRows(texts);
    lpocet_->setText(QString::number(rows_.size()));
    // Re-evaluates the buttons for whatever row is current after the refill.
    rowChanged();
}

// Builds the next index from the clicked column's field name and the present index. Clicks before
// the first listing, or outside the five columns, are ignored.
void Tfhistorynewsall::dbgnewsallTitleClick(int column) {
    if (!listed_ || column < 0 || column >= int(std::size(kColumns))) return;
    // The id is copied here because reload replaces rows_, which would leave a pointer from
    // currentRecord dangling. It falls back to 0 when no row is current.
    const qint32 id = currentRecord() != nullptr ? currentRecord()->id : 0;
    index_ = whatsNewIndexAfterClick(QLatin1String(kColumns[column]), index_);
    reload();
    // The same record stays current.
    for (int r = 0; r < int(rows_.size()); ++r)
        if (rows_[size_t(r)].id == id) grid_->setCurrentCell(r, 0);
}

// Returns a pointer into rows_ that is valid only until the next reload. It is null when no row is
// current or the row has no entry in rows_.
const twhatsnewrow* Tfhistorynewsall::currentRecord() const {
    const int row = grid_->currentRow();
    return row >= 0 && size_t(row) < rows_.size() ? &rows_[size_t(row)] : nullptr;
}

// Example: a row of kind Z with textx true and text false enables only bbnovela_. A row of kind N
// with text and textx enables all three buttons and single-act printing.
void Tfhistorynewsall::rowChanged() {
    const twhatsnewrow* r = currentRecord();
    const QChar kind = r != nullptr ? r->druhZmeny : QChar();
    bbpredpis_->setEnabled(r != nullptr && r->text);
    bbnovela_->setEnabled(r != nullptr && (kind == u'N' || kind == u'Z') && r->textx);
    bbnovinky_->setEnabled(r != nullptr && r->text && kind == u'N');
    atiskjednoho_->setEnabled(r != nullptr && kind == u'N');
}

// With causingAct, opens the amending act (novela) at the effective date. Otherwise, a kind Z row
// opens the act (kodex) on the day before its effective date, and any other kind opens version
// r->id itself. All of these open in the history tab.
bool Tfhistorynewsall::openInTab(bool causingAct) {
    const twhatsnewrow* r = currentRecord();
    if (r == nullptr) return false;
    viewer::tviewer* opened = nullptr;
    try {
        viewer::tloader loader(services_.context(), *services_.host);
        if (causingAct)
            opened = loader.openActAtDate(r->novela, viewer::kTabHistory, 2, r->ucinnostod);
        else if (r->druhZmeny == u'Z')
            opened =
                loader.openActAtDate(r->kodex, viewer::kTabHistory, 2, dayBefore(r->ucinnostod));
        else
            opened = loader.openVersion(r->id, -1, viewer::kTabHistory, 2, r->ucinnostod);
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
    // The window hides only when a tab opened, which keeps the list for showAgain. A failed or
    // throwing open leaves it visible.
    if (opened != nullptr) hide();
    return opened != nullptr;
}

void Tfhistorynewsall::bbpredpisClick() { openInTab(false); }

void Tfhistorynewsall::bbnovelaClick() { openInTab(true); }

void Tfhistorynewsall::bbnovinkyClick() {
    const twhatsnewrow* r = currentRecord();
    if (r == nullptr) return;
    const qint32 idn = r->id;
    // The window hides before emitting, so handlers of latestChangesRequested run with it already
    // hidden and hiddenAt_ already set.
    hide();
    Q_EMIT latestChangesRequested(idn);
}

// Prints the listed rows in five columns, one line per row, breaking pages as needed. Nothing
// happens when the list is empty or when historyPrinter returns false.
void Tfhistorynewsall::printList() {
    if (rows_.empty()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    printer.setCopyCount(1);
    if (!historyPrinter()(printer, this)) return;
    QPainter painter;
    try {
        if (!painter.begin(&printer)) throw std::runtime_error("Tiskárna není připravena");
        painter.setFont(QApplication::font());
        const QFontMetrics metrics(painter.font(), &printer);
        // Converts dots per inch to pixels per millimetre. At 1200 dpi, mm is about 47.2, so the
        // columns start at 0, 850, 3070, 3496 and 4015 pixels.
        const double mm = printer.resolution() / 25.4;
        const int offsets[] = {0, int(18 * mm), int(65 * mm), int(74 * mm), int(85 * mm)};
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        const int width = page.width();
        const int height = page.height();
        int y = 0;
        for (const twhatsnewrow& r : rows_) {
            // A line that would cross the bottom of the paintable area starts a new page. y counts
            // from the top of that area.
            if (y + metrics.height() > height) {
                printer.newPage();
                y = 0;
            }
            const QString texts[] = {shortDate(r.ucinnostod), r.label, QString::number(r.cislo),
                                     QString::number(r.rok), r.nazev};
            for (int c = 0; c < 5; ++c) {
                // Each column ends where the next one starts, and the last one ends at the page
                // width. One millimetre is kept as a gap, and text wider than its room is cut with
                // an ellipsis. std::max keeps the room from going negative.
                const int end = c < 4 ? offsets[c + 1] : width;
                const int room = std::max(0, end - offsets[c] - int(mm));
                painter.drawText(offsets[c], y + metrics.ascent(),
                                 metrics.elidedText(texts[c], Qt::ElideRight, room));
            }
            y += metrics.height();
        }
        painter.end();
    } catch (const std::exception& e) {
        if (painter.isActive()) painter.end();
        currentInteraction().error(QString::fromUtf8(e.what()));
    }
}

// The tab exists only for this print and is freed as soon as the signal returns. Handlers must
// therefore finish with the viewer during the emission.
bool Tfhistorynewsall::printAmended(qint32 idn, qint32 date, bool first) {
    viewer::tviewer* opened = nullptr;
    try {
        viewer::tloader loader(services_.context(), *services_.host);
        opened = loader.openVersion(idn, -1, viewer::kTabHistory, 2, date);
        if (opened != nullptr) Q_EMIT printAmendedRequested(opened, first);
    } catch (const std::exception& e) {
        currentInteraction().error(QString::fromUtf8(e.what()));
    }
    if (opened != nullptr) services_.host->freeTab(opened);
    return opened != nullptr;
}

// Prints only the current row, and only when it is of kind N. printAmendedFinished is emitted even
// when the open failed, so the job always ends.
void Tfhistorynewsall::printOneAct() {
    const twhatsnewrow* r = currentRecord();
    if (r == nullptr || r->druhZmeny != u'N') return;
    printAmended(r->id, r->ucinnostod, true);
    Q_EMIT printAmendedFinished();
    grid_->setFocus();
}

// Asks first, then prints every kind N row. first stays true until a row actually prints, so a
// failed row never takes the first-page role. For example, with rows N (fails), Z, N, N, the third
// row prints with first true and the fourth with false.
void Tfhistorynewsall::printAllActs() {
    if (allActs_ || rows_.empty()) return;
    if (!currentInteraction().question(
            QStringLiteral("Chcete tisknout změněné paragrafy všech předpisů?"), false))
        return;
    const int current = grid_->currentRow();
    bool first = true;
    // The loop iterates over a copy of rows_, so a reload of rows_ during the printing cannot
    // disturb it.
    for (const twhatsnewrow& r : std::vector<twhatsnewrow>(rows_)) {
        if (r.druhZmeny != u'N') continue;
        if (printAmended(r.id, r.ucinnostod, first)) first = false;
    }
    Q_EMIT printAmendedFinished();
    // Restores the row that was current before printing, since opening each version may have moved
    // the focus elsewhere.
    grid_->setCurrentCell(current, 0);
    grid_->setFocus();
}

}  // namespace kodex::history::ui
