// The search window.
#include "search/ui/tfsearching.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/counters.h"
#include "core/interaction.h"
#include "core/messages.h"
#include "core/usagecodes.h"
#include "db/firebird.h"
#include "search/wordtokens.h"

namespace kodex::search::ui {

namespace {

// Shown in the status line when the window is built and again by started() at the start of each
// search.
const QString kSearching = QStringLiteral("Probíhá hledání ...");

// Makes one of the count labels: it starts as "-" in blue and is owned by parent, whose layout
// places it.
QLabel* value(QWidget* parent, const char* name) {
    auto* l = new QLabel(QStringLiteral("-"), parent);
    l->setObjectName(QLatin1String(name));
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    l->setPalette(palette);
    return l;
}

}  // namespace

// One grammar code always comes first. Then each of the three queries adds one code by its word
// count, and a query with no words adds none. For example, queries "nájem", "kupní smlouva" and ""
// add searchOneWord and searchTwoWords. A scope outside the four listed cases falls to default and
// adds no scope code.
std::vector<int> searchActivities(const std::array<QString, 3>& queries,
                                  const tsearchoptions& options) {
    std::vector<int> codes;
    codes.push_back(options.typedFormOnly ? usage::searchTypedForm : usage::searchAllForms);
    for (const QString& query : queries) {
        const int words = wordCount(query);
        if (words == 1) codes.push_back(usage::searchOneWord);
        if (words == 2) codes.push_back(usage::searchTwoWords);
        if (words == 3) codes.push_back(usage::searchThreeWords);
        if (words >= 4) codes.push_back(usage::searchFourOrMoreWords);
    }
    if (options.footnotes) codes.push_back(usage::searchInFootnotes);
    if (options.comments) codes.push_back(usage::searchInComments);
    switch (options.scope) {
        case scopeOneAct:
            codes.push_back(usage::searchInOneAct);
            break;
        case scopeMarked:
            codes.push_back(usage::searchInMarkedActs);
            break;
        case scopeFiltered:
            codes.push_back(usage::searchInFilteredActs);
            break;
        case scopeAll:
            codes.push_back(usage::searchInAllActs);
            break;
        default:
            break;
    }
    if (options.skipAmendments) codes.push_back(usage::searchWithoutAmendments);
    return codes;
}

// CustomizeWindowHint together with only WindowTitleHint gives a title bar with no close button.
// The window therefore closes only through OK, Storno or Esc, and the last two go through
// reject().
Tfsearching::Tfsearching(QWidget* parent, tsearchengine& engine, tusagecounters* counters)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      engine_(engine),
      counters_(counters) {
    setObjectName(QStringLiteral("Tfsearching"));
    setWindowTitle(QStringLiteral("Hledání slov"));
    auto* top = new QVBoxLayout(this);
    status_ = new QLabel(kSearching, this);
    status_->setObjectName(QStringLiteral("lstatus"));
    QFont bold = status_->font();
    bold.setBold(true);
    status_->setFont(bold);
    status_->setMinimumWidth(320);
    top->addWidget(status_);
    auto* counts = new QFormLayout;
    acts_ = value(this, "lpredpisu");
    blocks_ = value(this, "lparagrafu");
    groups_ = value(this, "lslov");
    time_ = value(this, "lcas");
    timeCaption_ = new QLabel(QStringLiteral("Čas:"), this);
    counts->addRow(QStringLiteral("Počet předpisů:"), acts_);
    counts->addRow(QStringLiteral("Počet paragrafů:"), blocks_);
    counts->addRow(QStringLiteral("Počet slov:"), groups_);
    counts->addRow(timeCaption_, time_);
    top->addLayout(counts);
    // The time taken is for the publisher's editors only.
    timeCaption_->setVisible(engine_.editorial);
    time_->setVisible(engine_.editorial);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("pbhledani"));
    bar_->setTextVisible(false);
    top->addWidget(bar_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("bbok"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Storno"), this);
    cancel_->setObjectName(QStringLiteral("bbstorno"));
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    top->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &Tfsearching::accept);
    connect(cancel_, &QPushButton::clicked, this, &Tfsearching::reject);
    // Fixed to the layout's size hint once every widget is in place; the status label's minimum
    // width of 320 sets the least width.
    setFixedSize(sizeHint());
}

Tfsearching::~Tfsearching() = default;

bool Tfsearching::execute(QWidget* parent, tsearchengine& engine, tusagecounters* counters) {
    // The window lives on the stack, so it is destroyed when execute() returns. Its counts are
    // read from the engine, not from the window.
    Tfsearching window(parent, engine, counters);
    if (parent != nullptr) {
        const QRect frame = parent->window()->frameGeometry();
        // Centres the window on the frame of the parent's top-level window rather than on the
        // parent widget itself.
        window.move(frame.center() - window.rect().center());
    }
    // All three conditions must hold: the dialog was accepted, the last run raised no db::Error,
    // and the engine's result is not empty.
    return window.exec() == QDialog::Accepted && !window.failed() && !engine.result().empty();
}

// While the engine runs, Storno or Esc only sets cancelled_. run() reads that flag after
// engine_.run() returns and only then closes the window.
void Tfsearching::reject() {
    if (searching_) {
        cancelled_ = true;
        return;
    }
    QDialog::reject();
}

// Posting the start message, rather than calling run() here, lets the window be shown and painted
// before the search blocks the thread. started_ keeps a later show from starting a second search.
void Tfsearching::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The search starts only once the window has been painted.
    if (!started_) {
        started_ = true;
        QCoreApplication::postEvent(this, new QEvent(eventType(tkodexmessage::startSearch)));
    }
}

// The posted start message is handled inside the modal loop of exec(), so run() executes on that
// loop and returns to it.
bool Tfsearching::event(QEvent* event) {
    if (event->type() == eventType(tkodexmessage::startSearch)) {
        run();
        return true;
    }
    return QDialog::event(event);
}

// repaint() paints at once. processEvents then delivers pending input, so a click on Storno
// reaches reject() during the search.
void Tfsearching::repaintNow() {
    repaint();
    // Lets the window repaint and take the Storno click between words.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Usage codes are counted before the search, so a search that fails or is cancelled is counted
// too. The previous progress is put back and the wait cursor is removed on both the error path and
// the normal path.
void Tfsearching::run() {
    if (counters_ != nullptr)
        for (int code : searchActivities(engine_.queries, engine_.options)) counters_->count(code);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // setCurrentProgress returns the progress it replaces, and that one is restored afterwards.
    // The engine's progress calls therefore reach this window only while run() is active.
    tprogress* previous = setCurrentProgress(&progress_);
    searching_ = true;
    failed_ = false;
    try {
        engine_.run();
    } catch (const db::Error& e) {
        failed_ = true;
        searching_ = false;
        setCurrentProgress(previous);
        QApplication::restoreOverrideCursor();
        if (cancelled_) {
            QDialog::reject();
            return;
        }
        status_->setText(QStringLiteral("Chyba: %1").arg(e.message()));
        currentInteraction().error(e.message());
        return;
    }
    searching_ = false;
    setCurrentProgress(previous);
    QApplication::restoreOverrideCursor();
    if (cancelled_) {
        QDialog::reject();
        return;
    }
    finished();
}

// The range is at least 0..1, because a QProgressBar whose range is 0..0 shows a busy indicator
// instead of a bar. OK stays disabled until finished() enables it.
void Tfsearching::started(int maximum) {
    clock_.start();
    status_->setText(kSearching);
    for (QLabel* l : {acts_, blocks_, groups_, time_}) l->setText(QStringLiteral("-"));
    bar_->setRange(0, std::max(1, maximum));
    bar_->setValue(0);
    ok_->setEnabled(false);
    repaintNow();
}

void Tfsearching::wordDone(int position) {
    // step() passes -1, which means one word more. The position is clamped, so with a maximum of 3
    // and a value of 3, another step keeps the bar at 3.
    if (position < 0) position = bar_->value() + 1;
    bar_->setValue(std::min(position, bar_->maximum()));
    repaintNow();
}

void Tfsearching::finished() {
    status_->setText(QStringLiteral("Počet nalezených slov: %1").arg(engine_.groupCount()));
    acts_->setText(QString::number(engine_.actCount()));
    blocks_->setText(QString::number(engine_.blockCount()));
    groups_->setText(QString::number(engine_.groupCount()));
    // The elapsed time is measured from started(). For example, 1234 ms is shown as "1.23 s".
    time_->setText(QString::asprintf("%.2f s", double(clock_.elapsed()) / 1000.0));
    if (!engine_.editorial && engine_.limitReached())
        currentInteraction().information(
            QStringLiteral("Příliš mnoho vyhledaných slov - zobrazím jich pouze %1")
                .arg(engine_.groupLimit()));
    // Fills the bar and enables OK, then focuses it, so Enter accepts the result.
    bar_->setValue(bar_->maximum());
    ok_->setEnabled(true);
    ok_->setFocus();
    repaint();
}

}  // namespace kodex::search::ui
