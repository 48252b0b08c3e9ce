// The area editor panel, its grid model and its keys.
#include "list/ui/dialogs/areapanel.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "list/listview.h"
#include "list/tdata.h"

namespace kodex::list::ui {

namespace {

struct tcolumn {
    const char* title;
    int width;
};
// Header titles and starting widths in pixels, in the column order that data() answers; adding a
// column needs a case there too, since every column from 4 on shows the castka.
constexpr tcolumn kColumns[] = {
    {"Název", 196}, {"Číslo", 32}, {"Rok", 32}, {"Period.", 44}, {"Částka", 40}};

// A function-local static shared by all panels; once setNameInput() fills it, askName() calls it
// instead of the dialog.
tareapanel::tnameinput& nameInput() {
    static tareapanel::tnameinput input;
    return input;
}

// Returns nullopt when the dialog is cancelled; an accepted empty text comes back as an empty
// string, and create() decides what to do with it.
std::optional<QString> askName(QWidget* parent) {
    if (nameInput()) return nameInput()(parent);
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, QStringLiteral("Nová oblast práva"),
                              QStringLiteral("Zadejte název:"), QLineEdit::Normal, QString(), &ok);
    if (!ok) return std::nullopt;
    return text;
}

// An absent value shows as an empty cell, not as 0.
QString numberText(const std::optional<qint32>& value) {
    return value ? QString::number(*value) : QString();
}

}  // namespace

// The members of the edited area in their order; selected members in red.
class tareamodel : public QAbstractTableModel {
  public:
    // Keeps no rows of its own and reads the editor on every call, so after each change to the
    // editor the panel calls reset() to make the grid read it again.
    tareamodel(tareaeditor& editor, QObject* parent)
        : QAbstractTableModel(parent), editor_(editor) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : editor_.memberCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(std::size(kColumns));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // A row past memberCount() gives an empty value, so a view that has not yet been reset
        // reads nothing stale.
        if (!index.isValid() || index.row() >= editor_.memberCount()) return {};
        const tarearow& row = editor_.rows()[static_cast<size_t>(index.row())];
        switch (role) {
            case Qt::DisplayRole:
                switch (index.column()) {
                    case 0:
                        return row.nazev;
                    case 1:
                        return numberText(row.cislo);
                    case 2:
                        return numberText(row.rok);
                    case 3:
                        return row.zkratka;
                    default:
                        return numberText(row.castka);
                }
            case Qt::ForegroundRole:
                if (editor_.isSelected(row.id)) return QColor(Qt::red);
                return {};
            case Qt::TextAlignmentRole:
                return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                           : int(Qt::AlignRight | Qt::AlignVCenter);
            default:
                return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < static_cast<int>(std::size(kColumns)))
            return QString::fromUtf8(kColumns[section].title);
        return {};
    }
    // The empty begin/end pair makes the attached view drop its rows and current index and read
    // the editor again.
    void reset() {
        beginResetModel();
        endResetModel();
    }

  private:
    tareaeditor& editor_;
};

void tareapanel::setNameInput(tnameinput input) { nameInput() = std::move(input); }

// editor_ is built from the same data, so the panel and the editor work on one set of connections.
tareapanel::tareapanel(Tdata& data, tlistview& list, QWidget* parent)
    : QFrame(parent), data_(data), list_(list), editor_(data) {
    setObjectName(QStringLiteral("pnsetedit"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);

    auto* title = new QLabel(QStringLiteral(" Definovat vlastní oblast práva "), this);
    title->setObjectName(QStringLiteral("lbsettitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("sbclose"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("Zavřít"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &tareapanel::closeEditor);

    cbsety_ = new QComboBox(this);
    cbsety_->setObjectName(QStringLiteral("cbsety"));
    // activated is emitted only on the user's choice, not when refresh() sets the index;
    // chooseArea also ignores calls while filling_ is set.
    connect(cbsety_, &QComboBox::activated, this, &tareapanel::chooseArea);
    bbnewset_ = new QPushButton(QStringLiteral("Nová oblast práva"), this);
    bbnewset_->setObjectName(QStringLiteral("bbnewset"));
    connect(bbnewset_, &QPushButton::clicked, this, &tareapanel::newArea);
    bbdelset_ = new QPushButton(QStringLiteral("Odstranit oblast práva"), this);
    bbdelset_->setObjectName(QStringLiteral("bbdelset"));
    connect(bbdelset_, &QPushButton::clicked, this, &tareapanel::deleteArea);

    lbpocet_ = new QLabel(QStringLiteral("-"), this);
    lbpocet_->setObjectName(QStringLiteral("lbpocet"));
    lboznacenych_ = new QLabel(QStringLiteral("-"), this);
    lboznacenych_->setObjectName(QStringLiteral("lboznacenych"));

    QToolButton* addOne =
        speedButton("sbaddone", QStringLiteral("+"), QStringLiteral("Přidat jeden předpis"));
    QToolButton* removeOne =
        speedButton("sbremoveone", QStringLiteral("−"), QStringLiteral("Odebrat jeden předpis"));
    QToolButton* addAll = speedButton("sbaddall", QStringLiteral("++"),
                                      QStringLiteral("Přidat všechny odfiltrované předpisy"));
    QToolButton* removeAll = speedButton("sbremoveall", QStringLiteral("−−"),
                                         QStringLiteral("Odebrat všechny předpisy"));
    QToolButton* addMarked = speedButton("sbaddmarked", QStringLiteral("+✓"),
                                         QStringLiteral("Přidat označené předpisy"));
    QToolButton* removeMarked = speedButton("sbremovemarked", QStringLiteral("−✓"),
                                            QStringLiteral("Odebrat označené předpisy"));
    QToolButton* up =
        speedButton("sbup", QStringLiteral("▲"), QStringLiteral("Posunout předpis nahoru"));
    QToolButton* down =
        speedButton("sbdown", QStringLiteral("▼"), QStringLiteral("Posunout předpis dolů"));
    connect(addOne, &QToolButton::clicked, this, [this] {
        const int row = list_.currentRow();
        // Adds the act under the main list view's current row; with no list or no valid row the
        // click does nothing.
        if (!data_.list || row < 0 || row >= data_.list->rowCount()) return;
        refresh(editor_.addOne(data_.list->row(row).id));
    });
    connect(removeOne, &QToolButton::clicked, this,
            [this] { refresh(editor_.removeOne(currentRow())); });
    connect(addAll, &QToolButton::clicked, this, [this] { refresh(editor_.appendShown(false)); });
    connect(removeAll, &QToolButton::clicked, this, [this] {
        editor_.removeAll();
        refresh(-1);
    });
    connect(addMarked, &QToolButton::clicked, this, [this] { refresh(editor_.appendShown(true)); });
    connect(removeMarked, &QToolButton::clicked, this, [this] {
        // The row is taken before removal and then clamped: row 7 with 5 members left selects row
        // 4, and with none left -1, which selects nothing.
        const int row = currentRow();
        editor_.removeSelected();
        refresh(std::min(row, editor_.memberCount() - 1));
    });
    connect(up, &QToolButton::clicked, this, [this] { refresh(editor_.moveUp(currentRow())); });
    connect(down, &QToolButton::clicked, this, [this] { refresh(editor_.moveDown(currentRow())); });

    model_ = new tareamodel(editor_, this);
    dbgset_ = new QTableView(this);
    dbgset_->setObjectName(QStringLiteral("dbgset"));
    dbgset_->setModel(model_);
    dbgset_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgset_->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgset_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgset_->verticalHeader()->hide();
    dbgset_->verticalHeader()->setDefaultSectionSize(dbgset_->fontMetrics().height() + 4);
    dbgset_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        dbgset_->setColumnWidth(i, kColumns[i].width);
    // Lets eventFilter() see the grid's keys before the table view handles them.
    dbgset_->installEventFilter(this);
    connect(dbgset_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &tareapanel::showTitle);

    mnazev_ = new QPlainTextEdit(this);
    mnazev_->setObjectName(QStringLiteral("mnazev"));
    mnazev_->setReadOnly(true);
    // Room for about four lines of the full title.
    mnazev_->setMaximumHeight(4 * mnazev_->fontMetrics().height() + 8);

    auto* header = new QHBoxLayout;
    header->addWidget(title, 1);
    header->addWidget(close);
    auto* counts = new QGridLayout;
    counts->addWidget(new QLabel(QStringLiteral("Počet předpisů:"), this), 0, 0);
    counts->addWidget(lbpocet_, 0, 1);
    counts->addWidget(new QLabel(QStringLiteral("Počet označených:"), this), 1, 0);
    counts->addWidget(lboznacenych_, 1, 1);
    counts->setColumnStretch(2, 1);
    auto* areaButtons = new QHBoxLayout;
    areaButtons->addWidget(bbnewset_);
    areaButtons->addWidget(bbdelset_);
    areaButtons->addStretch(1);
    auto* speed = new QHBoxLayout;
    // Adds the speed buttons in the order speedButton() created them.
    for (QToolButton* button : speedButtons_) speed->addWidget(button);
    speed->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(new QLabel(QStringLiteral("Zvolte oblast práva:"), this));
    layout->addWidget(cbsety_);
    layout->addLayout(areaButtons);
    layout->addLayout(counts);
    layout->addLayout(speed);
    layout->addWidget(dbgset_, 1);
    layout->addWidget(mnazev_);
    hide();
    // Starts hidden, with the controls disabled and the counts shown as "-" until an area is
    // chosen.
    refresh(-1);
}

QToolButton* tareapanel::speedButton(const char* name, const QString& text, const QString& hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    speedButtons_.push_back(button);
    return button;
}

// Does nothing when already open. The top window grows to at least 800×600 and never shrinks:
// 1024×500 becomes 1024×600.
void tareapanel::openEditor() {
    if (editor_.isOpen()) return;
    editor_.open();
    QWidget* top = window();
    if (top && top != this) top->resize(std::max(top->width(), 800), std::max(top->height(), 600));
    show();
    refresh(-1);
    Q_EMIT opened();
}

void tareapanel::closeEditor() {
    if (!editor_.isOpen()) return;
    // closed is emitted before editor_.close(), so its receivers still find the editor open.
    hide();
    Q_EMIT closed();
    editor_.close();
}

void tareapanel::toggleEditor() {
    if (editor_.isOpen()) {
        closeEditor();
    } else {
        openEditor();
    }
}

// -1 when the grid has no current index, for example when the area has no members.
int tareapanel::currentRow() const {
    const QModelIndex index = dbgset_->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void tareapanel::chooseArea(int index) {
    // Ignores the calls made while refresh() refills the box, and indices outside the editor's
    // areas; after the choice the first member is current, if there is one.
    if (filling_ || index < 0 || index >= static_cast<int>(editor_.areas().size())) return;
    editor_.choose(editor_.areas()[static_cast<size_t>(index)].id);
    refresh(editor_.memberCount() > 0 ? 0 : -1);
}

void tareapanel::newArea() {
    const std::optional<QString> name = askName(this);
    if (!name) return;
    // The panel is rebuilt only when create() reports success; a cancelled dialog changes nothing.
    if (editor_.create(*name)) refresh(-1);
}

void tareapanel::deleteArea() {
    if (editor_.remove()) refresh(-1);
}

void tareapanel::refresh(int row) {
    // filling_ keeps the combo box's refill from reaching chooseArea().
    filling_ = true;
    cbsety_->clear();
    for (const tuserarea& area : editor_.areas()) cbsety_->addItem(area.name);
    cbsety_->setCurrentIndex(editor_.editedIndex());
    filling_ = false;

    const bool chosen = editor_.editedArea() >= 0;
    bbdelset_->setEnabled(chosen);
    for (QToolButton* button : speedButtons_) button->setEnabled(chosen);
    dbgset_->setEnabled(chosen);
    mnazev_->setEnabled(chosen);
    // With no area chosen, the grid and the title box take the Button colour as their background
    // so that they look disabled.
    for (QWidget* box : std::initializer_list<QWidget*>{dbgset_, mnazev_}) {
        QPalette p = box->palette();
        p.setColor(QPalette::Base,
                   chosen ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
        box->setPalette(p);
    }
    lbpocet_->setText(chosen ? QString::number(editor_.memberCount()) : QStringLiteral("-"));
    lboznacenych_->setText(chosen ? QString::number(editor_.selectedCount()) : QStringLiteral("-"));

    model_->reset();
    // The requested row when it exists, otherwise the first row when there are members, otherwise
    // the current index is left as the reset left it.
    if (row >= 0 && row < editor_.memberCount()) {
        dbgset_->setCurrentIndex(model_->index(row, 0));
    } else if (editor_.memberCount() > 0) {
        dbgset_->setCurrentIndex(model_->index(0, 0));
    }
    showTitle();
    // Focus is set only while the panel is visible.
    if (chosen && isVisible()) dbgset_->setFocus();
}

void tareapanel::showTitle() {
    const int row = currentRow();
    mnazev_->setPlainText(row >= 0 && row < editor_.memberCount()
                              ? editor_.fullTitle(editor_.rows()[static_cast<size_t>(row)].id)
                              : QString());
}

bool tareapanel::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the grid while an area is being edited are handled; everything else goes
    // to the default handling.
    if (watched != dbgset_ || event->type() != QEvent::KeyPress || editor_.editedArea() < 0)
        return QFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool keypad = key->modifiers() & Qt::KeypadModifier;
    const int row = currentRow();
    if (key->key() == Qt::Key_Insert) {
        editor_.toggleSelected(row);
        // Insert toggles the current row and moves down, stopping at the last member: row 3 of 4
        // members stays on row 3.
        refresh(std::min(row + 1, editor_.memberCount() - 1));
        return true;
    }
    // Asterisk, plus and minus act only with the keypad modifier, so the main keyboard's keys
    // still reach the grid.
    if (keypad && key->key() == Qt::Key_Asterisk) {
        editor_.invertSelection();
    } else if (keypad && key->key() == Qt::Key_Plus) {
        editor_.selectAll();
    } else if (keypad && key->key() == Qt::Key_Minus) {
        editor_.clearSelection();
    } else {
        return QFrame::eventFilter(watched, event);
    }
    // The current row is kept after a change to the selection.
    refresh(row);
    return true;
}

}  // namespace kodex::list::ui
