// The references and citations dialogs.
#include "sidewin/ui/tfreferences.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "sidewin/ui/busycursor.h"

namespace kodex::sidewin::ui {

namespace {

// Builds a grid with single-row selection that cannot be edited or sorted by heading. The first
// row is made current when one exists, so Show works straight away.
QTableView* readOnlyGrid(QWidget* parent, const QString& name, QStandardItemModel* model) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionsClickable(false);
    if (model->rowCount() > 0) grid->setCurrentIndex(model->index(0, 0));
    return grid;
}

// Places the dialog so its centre meets the centre of the parent's frame; without a parent the
// position is left unchanged.
void centre(QWidget* dialog, QWidget* parent) {
    if (parent)
        dialog->move(parent->frameGeometry().center() -
                     QPoint(dialog->width() / 2, dialog->height() / 2));
}

QPushButton* button(QWidget* parent, const QString& text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Returns true only for a key press of Return or Enter; any other event type returns false before
// the cast.
bool isEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

// ---- Tfreferences ----

Tfreferences::Tfreferences(QWidget* parent, const treferenceheader& header,
                           std::vector<treferencerow> references,
                           std::vector<treferencerow> citations)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Tfreferences"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::references);
    setWindowTitle(QStringLiteral("Odkazy a citace"));
    // rows_ is indexed by tab, 0 for references and 1 for citations, matching grids_ and the order
    // in which the tabs are added below.
    rows_[0] = std::move(references);
    rows_[1] = std::move(citations);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Předpis:"), this), 0, 0);
    auto* act = new QLabel(header.act, this);
    act->setObjectName(QStringLiteral("lpredpis"));
    head->addWidget(act, 0, 1);
    auto* versionCaption = new QLabel(header.versionCaption, this);
    versionCaption->setObjectName(QStringLiteral("lzneni"));
    head->addWidget(versionCaption, 1, 0);
    auto* version = new QLabel(header.version, this);
    version->setObjectName(QStringLiteral("dzneni"));
    head->addWidget(version, 1, 1);
    head->setColumnStretch(1, 1);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pcodkazy"));
    pages_->addTab(buildPage(0, rows_[0]), QStringLiteral("Na co se předpis odvolává"));
    pages_->addTab(buildPage(1, rows_[1]), QStringLiteral("Kde je předpis citován"));
    pages_->setCurrentIndex(0);
    // The tab index is used directly as the grids_ index, which holds because exactly two tabs are
    // added in page order.
    connect(pages_, &QTabWidget::currentChanged, this,
            [this](int page) { grids_[page]->setFocus(); });

    auto* show = button(this, QStringLiteral("Zobrazit"), "bshow");
    // Show is the default button, so pressing Return outside the grids also opens the current row.
    show->setDefault(true);
    connect(show, &QPushButton::clicked, this, &Tfreferences::showCurrent);
    auto* cancel = button(this, QStringLiteral("Storno"), "bcancel");
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(show);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
    // The dialog cannot be resized.
    setFixedSize(680, 480);
    centre(this, parent);
}

QWidget* Tfreferences::buildPage(int page, const std::vector<treferencerow>& rows) {
    auto* widget = new QWidget(pages_);
    // The model has five fixed columns (count, title, number, year and periodical abbreviation)
    // and is owned by the page widget.
    auto* model = new QStandardItemModel(int(rows.size()), 5, widget);
    model->setHorizontalHeaderLabels({QStringLiteral("Počet"), QStringLiteral("Název"),
                                      QStringLiteral("Číslo"), QStringLiteral("Rok"),
                                      QStringLiteral("Period.")});
    for (size_t r = 0; r < rows.size(); ++r) {
        const treferencerow& row = rows[r];
        const QString cells[] = {referenceCountText(row.count), row.title,
                                 QString::number(row.number), QString::number(row.year),
                                 row.abbreviation};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QStandardItem(cells[c]);
            // Only the count column is right-aligned, so its numbers line up.
            if (c == 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            model->setItem(int(r), c, item);
        }
    }
    QTableView* grid = readOnlyGrid(
        widget, page == 0 ? QStringLiteral("dbgodkazy") : QStringLiteral("dbgcitace"), model);
    const int widths[] = {40, 475, 40, 40, 40};
    for (int c = 0; c < 5; ++c) grid->setColumnWidth(c, widths[c]);
    // The filter catches Return and Enter on the grid and passes them to showCurrent.
    grid->installEventFilter(this);
    connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) showCurrent();
    });
    grids_[page] = grid;
    // Shows the page's row count; for example, three citing acts give "Počet předpisů: 3".
    auto* count = new QLabel(QStringLiteral("Počet předpisů: %1").arg(rows.size()), widget);
    count->setObjectName(page == 0 ? QStringLiteral("lpocetodkazy")
                                   : QStringLiteral("lpocetcitace"));
    QPalette palette = count->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    count->setPalette(palette);
    auto* layout = new QVBoxLayout(widget);
    layout->addWidget(grid, 1);
    layout->addWidget(count);
    return widget;
}

// Reads the header and both directions of references while the hourglass shows, then runs the
// dialog. Returns the chosen act, or 0 when the dialog was cancelled or closed.
qint32 Tfreferences::execute(QWidget* parent, db::Transaction& data,
                             const list::tregisters& registers, qint32 idn) {
    std::vector<treferencerow> references, citations;
    treferenceheader header;
    {
        tbusycursor busy;
        header = referenceHeader(registers, idn);
        references = readReferences(data, idn, false);
        citations = readReferences(data, idn, true);
    }
    Tfreferences dialog(parent, header, std::move(references), std::move(citations));
    return dialog.exec() == QDialog::Accepted ? dialog.chosen() : 0;
}

void Tfreferences::showCurrent() {
    const int page = pages_->currentIndex();
    const int row = grids_[page]->currentIndex().row();
    // An empty page or a missing current row does nothing, and the dialog stays open.
    if (row < 0 || row >= int(rows_[page].size())) return;
    // The choice is stored before accept, so execute can read it after exec returns Accepted.
    chosen_ = rows_[page][size_t(row)].act;
    accept();
}

bool Tfreferences::eventFilter(QObject* watched, QEvent* event) {
    // Only the two grids are handled here; Return elsewhere goes to the default Show button.
    if ((watched == grids_[0] || watched == grids_[1]) && isEnter(event)) {
        showCurrent();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfreferences::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus moves to the current tab's grid each time the dialog appears.
    grids_[pages_->currentIndex()]->setFocus();
}

// ---- Tfcitation ----

Tfcitation::Tfcitation(QWidget* parent, const QString& caption, std::vector<tcitationrow> rows,
                       tshow show)
    : QDialog(parent), rows_(std::move(rows)), show_(std::move(show)) {
    setObjectName(QStringLiteral("Tfcitation"));
    setWindowTitle(caption);
    // Four columns (number, year, title and the cited provision path), with one row per citation.
    auto* model = new QStandardItemModel(int(rows_.size()), 4, this);
    model->setHorizontalHeaderLabels({QStringLiteral("Číslo"), QStringLiteral("Rok"),
                                      QStringLiteral("Název"), QStringLiteral("Ustanovení")});
    for (size_t r = 0; r < rows_.size(); ++r) {
        const tcitationrow& row = rows_[r];
        const QString cells[] = {QString::number(row.number), QString::number(row.year), row.title,
                                 row.path};
        for (int c = 0; c < 4; ++c) model->setItem(int(r), c, new QStandardItem(cells[c]));
    }
    grid_ = readOnlyGrid(this, QStringLiteral("dbgcitace"), model);
    // The widths 40, 40, 400 and 271 add up to 751, which fits within the starting width of 792.
    const int widths[] = {40, 40, 400, 271};
    for (int c = 0; c < 4; ++c) grid_->setColumnWidth(c, widths[c]);
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) showCurrent();
    });
    auto* showButton = button(this, QStringLiteral("Zobrazit"), "bshow");
    showButton->setDefault(true);
    connect(showButton, &QPushButton::clicked, this, &Tfcitation::showCurrent);
    auto* cancel = button(this, QStringLiteral("Storno"), "bcancel");
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(showButton);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    setMinimumSize(400, 320);
    resize(792, 456);
    centre(this, parent);
}

// Unlike Tfreferences, this returns nothing: the show callback does the opening, and the dialog's
// result is not used.
void Tfcitation::execute(QWidget* parent, db::Transaction& data, const list::tregisters& registers,
                         qint32 level, bool caseLaw, tshow show) {
    std::vector<tcitationrow> rows;
    QString caption;
    {
        tbusycursor busy;
        // The rows and the caption are both read while the hourglass shows, and the dialog is
        // built only after it is gone.
        rows = readCitations(data, registers, level, caseLaw);
        caption = citationCaption(data, registers, level);
    }
    Tfcitation dialog(parent, caption, std::move(rows), std::move(show));
    dialog.exec();
}

void Tfcitation::showCurrent() {
    const int row = grid_->currentIndex().row();
    // No current row, a row out of range or a missing callback does nothing.
    if (row < 0 || row >= int(rows_.size()) || !show_) return;
    // The dialog closes only when the callback reports success, so a citation that cannot be shown
    // leaves it open.
    if (show_(rows_[size_t(row)])) accept();
}

bool Tfcitation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && isEnter(event)) {
        showCurrent();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfcitation::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The grid takes focus on every showing, so Return and the arrow keys work straight away.
    grid_->setFocus();
}

}  // namespace kodex::sidewin::ui
