// The update dialog.
#include "update/ui/tfupdate.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"

namespace kodex::update::ui {

// The panels are added in a fixed order: the list at index 0, progress at index 1. prepare and
// bbupdateClick switch between them by these indices.
Tfupdate::Tfupdate(QWidget* parent, const QString& fileName, db::Database& data,
                   tupdateoptions options)
    : QDialog(parent), fileName_(fileName) {
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::update);
    setWindowTitle(QStringLiteral("Aktualizace programu Kodex"));
    panels_ = new QStackedWidget(this);

    auto* list = new QWidget(panels_);
    auto* heading = new QLabel(QStringLiteral("Dostupné aktualizace:"), list);
    auto* count = new QLabel(QStringLiteral("Počet:"), list);
    lpocet = new QLabel(QStringLiteral("0"), list);
    QFont bold = lpocet->font();
    bold.setBold(true);
    lpocet->setFont(bold);
    sgupdates = new QTableWidget(0, 2, list);
    sgupdates->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Popis")});
    sgupdates->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgupdates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgupdates->verticalHeader()->hide();
    sgupdates->verticalHeader()->setDefaultSectionSize(18);
    sgupdates->horizontalHeader()->setStretchLastSection(true);
    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addStretch(1);
    top->addWidget(count);
    top->addWidget(lpocet);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->addLayout(top);
    listLayout->addWidget(sgupdates);

    auto* progress = new QWidget(panels_);
    lprogress = new QLabel(progress);
    lprogress->setAlignment(Qt::AlignCenter);
    lprogress->setFont(bold);
    pbpartial = new QProgressBar(progress);
    pbtotal = new QProgressBar(progress);
    for (QProgressBar* bar : {pbpartial, pbtotal}) {
        bar->setTextVisible(false);
        bar->setMaximumHeight(10);
    }
    // Hidden until bbupdateClick asks the engine whether the progress of the parts is shown.
    pbtotal->hide();
    auto* progressLayout = new QVBoxLayout(progress);
    progressLayout->addStretch(1);
    progressLayout->addWidget(lprogress);
    progressLayout->addWidget(pbpartial);
    progressLayout->addWidget(pbtotal);
    progressLayout->addStretch(1);
    panels_->addWidget(list);
    panels_->addWidget(progress);

    bbupdate = new QPushButton(QStringLiteral("Aktualizovat !"), this);
    bbupdate->setFont(bold);
    // Stays disabled until prepare has filled the list with a ready package.
    bbupdate->setEnabled(false);
    bbcancel = new QPushButton(QStringLiteral("Storno"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbupdate);
    buttons->addWidget(bbcancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panels_);
    layout->addLayout(buttons);
    resize(460, 260);

    // The names the scripted tests and the test mode find the controls by.
    setObjectName(QStringLiteral("Tfupdate"));
    bbupdate->setObjectName(QStringLiteral("bbupdate"));
    bbcancel->setObjectName(QStringLiteral("bbcancel"));
    sgupdates->setObjectName(QStringLiteral("sgupdates"));
    lpocet->setObjectName(QStringLiteral("lpocet"));
    lprogress->setObjectName(QStringLiteral("lprogress"));
    pbpartial->setObjectName(QStringLiteral("pbpartial"));
    pbtotal->setObjectName(QStringLiteral("pbtotal"));

    connect(bbupdate, &QPushButton::clicked, this, [this] { bbupdateClick(); });
    // Storno goes through the reject override, so while work runs it only asks to stop.
    connect(bbcancel, &QPushButton::clicked, this, &Tfupdate::reject);

    tupdatereport report;
    // The engine runs on this thread. Each callback updates its widget and then pumps events, so
    // the window repaints and Storno clicks arrive.
    report.caption = [this](const QString& text) {
        lprogress->setText(text);
        pump();
    };
    report.partial = [this](qint64 done, qint64 total) {
        // QProgressBar takes int, so both values are clamped. A total of 3,000,000,000 becomes a
        // maximum of 2147483647, and done is clamped the same way so it never exceeds it.
        pbpartial->setMaximum(static_cast<int>(std::min<qint64>(total, INT_MAX)));
        pbpartial->setValue(static_cast<int>(std::min<qint64>(done, INT_MAX)));
        pump();
    };
    report.parts = [this](int done, int total) {
        pbtotal->setMaximum(total);
        pbtotal->setValue(done);
        pump();
    };
    // The engine polls this flag. reject and closeEvent set it during a pump.
    report.cancelled = [this] { return cancel_; };
    // Created last, after every widget the callbacks touch exists.
    run_ = std::make_unique<tupdaterun>(fileName_, data, std::move(options), report);
}

Tfupdate::~Tfupdate() = default;

// exec blocks until end calls done; result_ was set by then.
Tfupdate::tresult Tfupdate::run() {
    exec();
    return result_;
}

void Tfupdate::pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Tfupdate::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // prepared_ makes only the first show start the preparation, even when the dialog is shown
    // again later.
    if (prepared_) return;
    prepared_ = true;
    // Prepared once the dialog is on the screen, so the user sees it working.
    QTimer::singleShot(0, this, [this] { prepare(); });
}

// result_ is stored before done so that run returns it. Only yes maps to Accepted.
void Tfupdate::end(tresult result) {
    result_ = result;
    busy_ = false;
    done(result == tresult::yes ? QDialog::Accepted : QDialog::Rejected);
}

void Tfupdate::prepare() {
    busy_ = true;
    // The progress panel, on a 0 to 100 scale, is shown during preparation only for a file that
    // does not start at once.
    if (!fileName_.isEmpty() && !run_->startsAtOnce()) {
        panels_->setCurrentIndex(1);
        pbpartial->setRange(0, 100);
    }
    const tupdateresult prepared = run_->prepare();
    busy_ = false;
    panels_->setCurrentIndex(0);
    switch (prepared.outcome) {
        case tupdateoutcome::ready:
            break;
        case tupdateoutcome::notPackage:
            currentInteraction().error(prepared.message);
            end(tresult::no);
            return;
        case tupdateoutcome::nothingNewer:
            currentInteraction().information(prepared.message);
            end(tresult::cancel);
            return;
        case tupdateoutcome::cancelled:
            currentInteraction().error(cancelledMessage());
            end(tresult::abort);
            return;
        case tupdateoutcome::noDescription:
            // The list stays empty, "Aktualizovat !" disabled; "Storno" closes.
            currentInteraction().error(prepared.message);
            return;
        // Both outcomes end the dialog with no, and the text waits in errorText_ for the caller.
        case tupdateoutcome::applied:
        case tupdateoutcome::failed:
            errorText_ = prepared.message;
            end(tresult::no);
            return;
    }
    const auto& rows = run_->offered();
    sgupdates->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        sgupdates->setItem(i, 0, new QTableWidgetItem(rows[static_cast<size_t>(i)].date));
        sgupdates->setItem(i, 1, new QTableWidgetItem(rows[static_cast<size_t>(i)].description));
    }
    lpocet->setText(QString::number(rows.size()));
    // A package that starts at once is applied without waiting for a click.
    if (run_->startsAtOnce()) {
        bbupdateClick();
        return;
    }
    // A Storno during a preparation that still ended ready ends the dialog as abort.
    if (cancel_) {
        currentInteraction().error(cancelledMessage());
        end(tresult::abort);
        return;
    }
    bbupdate->setEnabled(true);
}

void Tfupdate::bbupdateClick() {
    bbupdate->setEnabled(false);
    busy_ = true;
    panels_->setCurrentIndex(1);
    // The overall bar counts parts from 0 to the package's last part.
    pbtotal->setRange(0, run_->package().lastPart);
    pbtotal->setValue(0);
    pbtotal->setVisible(run_->showsTotal());
    const tupdateresult applied =
        applyAround_ ? applyAround_([this] { return run_->apply(); }) : run_->apply();
    // The program stage follows only a successful data merge of a package that offers a program.
    if (applied.outcome == tupdateoutcome::applied && run_->programOffered()) {
        const tupdateresult program = run_->prepareProgram();
        busy_ = false;
        if (program.outcome != tupdateoutcome::applied) {
            errorText_ = program.message;
            end(tresult::no);
            return;
        }
        // Answering no ends as abort; the prepared program folder is not passed on.
        if (!currentInteraction().question(
                QStringLiteral("Před aktualizací programu se musí Kodex nejprve ukončit\r\n\r\n"
                               "Chcete ukončit a aktualizovat program Kodex nyní?"),
                true)) {
            end(tresult::abort);
            return;
        }
        programFolder_ = program.programFolder;
        end(tresult::updater);
        return;
    }
    busy_ = false;
    // errorText_ is filled only when the merge did not apply.
    if (applied.outcome != tupdateoutcome::applied) errorText_ = applied.message;
    // A stop request wins even over an applied merge: the result is abort with the cancelled
    // message.
    if (cancel_) {
        currentInteraction().error(cancelledMessage());
        end(tresult::abort);
        return;
    }
    end(applied.outcome == tupdateoutcome::applied ? tresult::yes : tresult::no);
}

// While busy, Storno and Escape only set cancel_; the dialog stays until the work returns.
void Tfupdate::reject() {
    if (busy_) {
        cancel_ = true;
        return;
    }
    end(tresult::cancel);
}

// While busy, the window's close button is ignored and is turned into a stop request.
void Tfupdate::closeEvent(QCloseEvent* event) {
    if (busy_) {
        event->ignore();
        cancel_ = true;
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace kodex::update::ui
