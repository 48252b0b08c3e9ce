// The act information dialog.
#include "sidewin/ui/tfinfo.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/helpers.h"
#include "core/interaction.h"
#include "core/ui/clipboard.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "sidewin/ui/busycursor.h"

namespace kodex::sidewin::ui {

namespace {

// Holds the dialog set by the constructor. The guarded pointer becomes null once that dialog is
// destroyed, so current() never returns a destroyed dialog.
QPointer<Tfinfo>& shown() {
    static QPointer<Tfinfo> dialog;
    return dialog;
}

// The object names of each list's controls, by page - 1.
const char* const kTableNames[5] = {"novelypasiv", "provadeckypasiv", "novelyaktiv",
                                    "provadeckyaktiv", "zrusuje"};

// Colours the label's text blue and returns the label, so creating and styling fit into one
// expression.
QLabel* blue(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    return label;
}

}  // namespace

// One list as a grid's model: every column of its table (the part column hidden by the grid
// when no row needs it), rows whose act cannot be shown in grey.
class tinfomodel : public QAbstractTableModel {
  public:
    // Keeps a reference into the dialog's tactinfo, so the model must not outlive the dialog that
    // owns that information.
    explicit tinfomodel(tinfolist& list, QObject* parent)
        : QAbstractTableModel(parent), list_(list) {}

    // A flat table: a valid parent has no children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(list_.rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(list_.columns().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const tinforow& row = list_.rows[size_t(index.row())];
        const tinfocolumn& column = list_.columns()[size_t(index.column())];
        // Cell text comes from the list by the column's field rather than by its position, so the
        // hidden part column still maps to its own data.
        if (role == Qt::DisplayRole) return list_.cellText(row, column.field);
        // Rows that cannot be shown are drawn grey but remain selectable; follow then disables the
        // show button for them.
        if (role == Qt::ForegroundRole && !row.canShow) return QColor(Qt::gray);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return list_.columns()[size_t(section)].heading;
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // An empty reset pair. The list is reordered in place by its own titleClick, and this call
    // makes every view re-read all rows afterwards.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    tinfolist& list() { return list_; }

  private:
    tinfolist& list_;
};

Tfinfo::Tfinfo(QWidget* parent, tactinfo info, int requested, qint32 workingDate, topener opener,
               std::function<void()> references)
    : QDialog(parent),
      info_(std::move(info)),
      workingDate_(workingDate),
      opener_(std::move(opener)) {
    setObjectName(QStringLiteral("Tfinfo"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::actInfo);
    setWindowTitle(QStringLiteral("Informace k předpisu"));
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pcinfo"));

    // The tab made current is the one whose page equals active after pagesShown. Each tab carries
    // its page number because a left-out page shifts tab indexes; for example, without page 2 the
    // third tab shows page 3.
    int active = kInfoGeneral;
    const std::vector<int> kept = info_.pagesShown(requested, active);
    for (int page : kept) {
        QWidget* widget = page == kInfoGeneral ? buildGeneralPage(references) : buildListPage(page);
        widget->setProperty("page", page);
        pages_->addTab(widget, infoPageCaption(page));
        if (page == active) pages_->setCurrentWidget(widget);
    }

    auto* copy = new QPushButton(QStringLiteral("Kopírovat do schránky"), this);
    copy->setObjectName(QStringLiteral("bcopy"));
    copy->setToolTip(QStringLiteral("Kopírovat do schránky (Ctrl+C)"));
    // Neither button is auto-default, so pressing Return is not taken as a click on Copy or
    // Storno.
    copy->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, &Tfinfo::copy);
    auto* cancel = new QPushButton(QStringLiteral("Storno"), this);
    cancel->setObjectName(QStringLiteral("bcancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* copyKey = new QAction(this);
    copyKey->setShortcut(QKeySequence::Copy);
    // The shortcut works while focus is anywhere inside the dialog, including inside the grids.
    copyKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copyKey, &QAction::triggered, this, &Tfinfo::copy);
    addAction(copyKey);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
    resize(760, 480);
    if (parent) move(parent->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    // Registers this dialog for current(); no unregistering is needed because the guarded pointer
    // clears itself.
    shown() = this;
}

Tfinfo::~Tfinfo() = default;

void Tfinfo::execute(QWidget* parent, db::Transaction& data, const list::tregisters& registers,
                     qint32 idn, int requested, qint32 date, qint32 workingDate, topener opener,
                     std::function<void()> references) {
    tactinfo info;
    bool found = false;
    {
        // The cursor object lives only within this block, so the hourglass is gone before the
        // error message or the dialog appears.
        tbusycursor busy;
        found = info.build(data, registers, idn, date);
    }
    if (!found) {
        currentInteraction().error(QStringLiteral("Novela nebyla nalezena"));
        return;
    }
    // The dialog lives on the stack and exec blocks until it closes, so the dialog and its
    // tactinfo both end with this call.
    Tfinfo dialog(parent, std::move(info), requested, workingDate, std::move(opener),
                  std::move(references));
    dialog.exec();
}

Tfinfo* Tfinfo::current() { return shown().data(); }

QWidget* Tfinfo::buildGeneralPage(std::function<void()> references) {
    auto* page = new QWidget(pages_);
    page->setObjectName(QStringLiteral("tsobecne"));
    auto* grid = new QGridLayout;
    // Object names are taken by line index, so general may hold at most these ten lines; the last
    // line, the full title, is the only one that word-wraps.
    static const char* const names[] = {"nazev",           "cislo",      "castka",     "vydano",
                                        "strana",          "ucinnostod", "ucinnostdo", "pocetnovel",
                                        "pocetprovadecek", "celynazev"};
    int row = 0;
    for (size_t i = 0; i < info_.general.size(); ++i) {
        const tinfoline& line = info_.general[i];
        auto* label = new QLabel(line.label, page);
        auto* value = new QLabel(line.value, page);
        label->setObjectName(QStringLiteral("l") + QLatin1String(names[i]));
        value->setObjectName(QStringLiteral("d") + QLatin1String(names[i]));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (i == info_.general.size() - 1) value->setWordWrap(true);
        // A hidden line keeps its grid row, so each line's row index stays fixed.
        label->setVisible(line.visible);
        value->setVisible(line.visible);
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(value, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    auto* group = new QWidget(page);
    group->setObjectName(QStringLiteral("gbnovela"));
    auto* groupLayout = new QGridLayout(group);
    const QString groupTexts[][2] = {{QStringLiteral("Účinnost od:"), info_.versionFrom},
                                     {QStringLiteral("Ve znění novely:"), info_.versionCitation}};
    int groupRow = 0;
    for (const auto& pair : groupTexts) {
        groupLayout->addWidget(blue(new QLabel(pair[0], group)), groupRow, 0);
        groupLayout->addWidget(blue(new QLabel(pair[1], group)), groupRow++, 1);
    }
    auto* title = blue(new QLabel(info_.versionTitle, group));
    title->setObjectName(QStringLiteral("dnovelanazev"));
    title->setWordWrap(true);
    groupLayout->addWidget(title, groupRow, 0, 1, 2);
    groupLayout->setColumnStretch(1, 1);
    // The version group is shown only when the information concerns an amendment.
    group->setVisible(info_.amendment);

    auto* referencesButton = new QPushButton(QStringLiteral("Odkazy a citace"), page);
    referencesButton->setObjectName(QStringLiteral("breferences"));
    referencesButton->setAutoDefault(false);
    // The command is copied into the lambda and checked before the call, so an empty references
    // command makes the button do nothing.
    connect(referencesButton, &QPushButton::clicked, this, [references] {
        if (references) references();
    });
    auto* side = new QVBoxLayout;
    side->addWidget(referencesButton);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

QWidget* Tfinfo::buildListPage(int page) {
    // Here page runs from 1 to 5; it indexes kTableNames and the grids_, models_ and show_ arrays
    // at page - 1.
    const QString name = QLatin1String(kTableNames[page - 1]);
    auto* widget = new QWidget(pages_);
    widget->setObjectName(QStringLiteral("ts") + name);
    tinfolist& list = info_.list(page);
    auto* model = new tinfomodel(list, this);
    auto* grid = new QTableView(widget);
    grid->setObjectName(QStringLiteral("dbg") + name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setSectionsClickable(true);
    for (size_t c = 0; c < list.columns().size(); ++c) {
        const tinfocolumn& column = list.columns()[c];
        int width = column.width;
        // When no row uses the part column, that column is hidden and the title column gains 48
        // pixels in its place; for example, a width of 300 becomes 348.
        if (column.field == tinfofield::title && !list.partShown) width += 48;
        grid->setColumnWidth(int(c), width);
        if (column.field == tinfofield::part && !list.partShown)
            grid->setColumnHidden(int(c), true);
    }
    grid->installEventFilter(this);
    // A click on a heading sorts by that column through titleClick.
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, page](int column) { titleClick(page, column); });
    connect(grid, &QTableView::doubleClicked, this, [this, page](const QModelIndex& index) {
        if (index.isValid()) followRow(page);
    });
    grids_[size_t(page - 1)] = grid;
    models_[size_t(page - 1)] = model;

    auto* count = blue(new QLabel(
        QStringLiteral("%1 %2").arg(info_.countLabel(page)).arg(info_.countValue(page)), widget));
    count->setObjectName(QStringLiteral("lpocet") + name);
    auto* buttons = new QHBoxLayout;
    auto* show = new QPushButton(
        page == kInfoAmendedBy ? QStringLiteral("Zobrazit předpis") : QStringLiteral("Zobrazit"),
        widget);
    show->setObjectName(QStringLiteral("bshow") + name);
    show->setAutoDefault(false);
    connect(show, &QPushButton::clicked, this, [this, page] { showRow(page, false); });
    show_[size_t(page - 1)] = show;
    buttons->addWidget(show);
    if (page == kInfoAmendedBy) {
        showCausing_ = new QPushButton(QStringLiteral("Zobrazit novelu"), widget);
        showCausing_->setObjectName(QStringLiteral("bshownovela"));
        showCausing_->setAutoDefault(false);
        connect(showCausing_, &QPushButton::clicked, this,
                [this] { showRow(kInfoAmendedBy, true); });
        buttons->addWidget(showCausing_);
    }
    buttons->addStretch(1);

    // Keeps the show buttons in step with the current row. Show is enabled only for a row inside
    // the list whose act can be shown; on the amended-by page, the causing button follows
    // canShowCausing.
    const auto follow = [this, page, grid, show] {
        const int row = grid->currentIndex().row();
        const tinfolist& l = info_.list(page);
        const bool valid = row >= 0 && row < int(l.rows.size());
        show->setEnabled(valid && l.rows[size_t(row)].canShow);
        if (page == kInfoAmendedBy && showCausing_)
            showCausing_->setEnabled(valid && l.rows[size_t(row)].canShowCausing);
    };
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, follow);
    // A sort resets the model, so the buttons are re-evaluated after it as well.
    connect(model, &QAbstractItemModel::modelReset, this, follow);
    // The amended-by page opens on the amendment's own row; a negative row means there is none,
    // and the first row is used instead.
    int current = page == kInfoAmendedBy ? info_.amendmentRow() : 0;
    if (current < 0) current = 0;
    // An empty list gets no current row; follow then sees row -1 and disables the buttons.
    if (!list.rows.empty()) grid->setCurrentIndex(model->index(current, 0));
    follow();

    auto* layout = new QVBoxLayout(widget);
    layout->addWidget(count);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    return widget;
}

// Maps a tab index to the page it was built for; returns -1 when no tab has that index, as with
// the -1 current index of an empty tab widget.
int Tfinfo::pageAt(int tabIndex) const {
    QWidget* widget = pages_->widget(tabIndex);
    return widget ? widget->property("page").toInt() : -1;
}

// Keeps the same record selected across a sort. The current row's id is remembered, the list is
// re-sorted, and the row now holding that id becomes current; with no selection the id is -1.
void Tfinfo::titleClick(int page, int column) {
    tinfomodel* model = models_[size_t(page - 1)];
    QTableView* grid = grids_[size_t(page - 1)];
    tinfolist& list = model->list();
    const int row = grid->currentIndex().row();
    const qint32 id = row >= 0 && row < int(list.rows.size()) ? list.rows[size_t(row)].id : -1;
    // A false return means the click changed nothing, and the model is left untouched.
    if (!list.titleClick(list.columns()[size_t(column)].field)) return;
    model->reset();
    const int now = list.rowOfId(id);
    if (now >= 0) grid->setCurrentIndex(model->index(now, 0));
}

void Tfinfo::followRow(int page) { showRow(page, false); }

void Tfinfo::showRow(int page, bool causing) {
    QTableView* grid = grids_[size_t(page - 1)];
    // A page that was never built has no grid, and its slot stays null.
    if (grid == nullptr) return;
    const tinfoopening opening =
        info_.opening(page, grid->currentIndex().row(), causing, workingDate_);
    if (opening.how == tinfoopening::none || !opener_) return;
    // accept closes the dialog only when the opener reports that a tab was opened; otherwise the
    // dialog stays open for another choice.
    if (opener_(opening)) accept();
}

void Tfinfo::copy() {
    const int page = pageAt(pages_->currentIndex());
    // The general page is copied as plain text together with an HTML version, and a list page
    // copies its grid; page -1 copies nothing.
    if (page == kInfoGeneral) {
        const QString text = info_.generalText();
        kodex::ui::putOnClipboard(text, text, htmlFormatEnvelope(info_.generalHtml()));
    } else if (page > kInfoGeneral) {
        kodex::ui::copyGrid(grid(page));
    }
}

bool Tfinfo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Loops over the list pages to find which grid sent the key. Ctrl+C is handled here, so it
        // copies the whole page instead of being left to the grid.
        for (int page = kInfoAmendedBy; page <= kInfoRepeals; ++page) {
            if (watched != grids_[size_t(page - 1)]) continue;
            if (key->matches(QKeySequence::Copy)) {
                copy();
                return true;
            }
            // Return and Enter open the current row, just as a double click does.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                followRow(page);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfinfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const int page = pageAt(pages_->currentIndex());
    // Focus moves to the grid after the base show, so a list page opens ready for keyboard use;
    // the general page keeps the default focus.
    if (page > kInfoGeneral) grid(page)->setFocus();
}

}  // namespace kodex::sidewin::ui
