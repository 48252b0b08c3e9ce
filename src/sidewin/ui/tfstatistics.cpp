// The statistics dialog.
#include "sidewin/ui/tfstatistics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/counters.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "db/firebird.h"
#include "sidewin/statistics.h"
#include "sidewin/ui/busycursor.h"
#include "viewer/provisioninfo.h"

namespace kodex::sidewin::ui {

namespace {

// Asks for a fixed-pitch typewriter-style face, so the report columns stay aligned even where the
// named family is missing and Qt substitutes another monospaced font.
QFont reportFont() {
    QFont font(QStringLiteral("Fixedsys"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(12);
    return font;
}

QPlainTextEdit* reportMemo(QWidget* parent, const char* name) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setFont(reportFont());
    QPalette palette = m->palette();
    // The memo takes the tooltip base and text colours from its own palette, setting the read-only
    // reports apart from editable fields.
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    m->setPalette(palette);
    return m;
}

QToolButton* flatButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(text);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}  // namespace

Tfstatistics::Tfstatistics(QWidget* parent, tusagecounters& counters, tactlabeler label, int today,
                           tresetter reset, QUrl url)
    : QDialog(parent),
      counters_(counters),
      label_(std::move(label)),
      today_(today),
      reset_(std::move(reset)),
      url_(std::move(url)) {
    setObjectName(QStringLiteral("Tfstatistics"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::statistics);
    setWindowTitle(QStringLiteral("Uživatelská statistika"));
    // Each button shows its text both as the label and as the tooltip; the three clicks go
    // straight to send, print and reset.
    auto* send = flatButton(this, "sbsend",
                            QStringLiteral("Odeslat statistiku výrobci programu (anonymně)"));
    auto* printButton = flatButton(this, "sbprint", QStringLiteral("Vytisknout statistiku"));
    auto* resetButton = flatButton(this, "sbreset", QStringLiteral("Vynulovat statistiku"));
    connect(send, &QToolButton::clicked, this, &Tfstatistics::send);
    connect(printButton, &QToolButton::clicked, this, &Tfstatistics::print);
    connect(resetButton, &QToolButton::clicked, this, &Tfstatistics::reset);
    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(send);
    toolbar->addWidget(printButton);
    toolbar->addWidget(resetButton);
    toolbar->addStretch(1);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pcstatistika"));
    actions_ = reportMemo(pages_, "mmakce");
    acts_ = reportMemo(pages_, "mmpredpisy");
    pages_->addTab(actions_, QStringLiteral("Uživatelské akce"));
    pages_->addTab(acts_, QStringLiteral("Předpisy"));
    // Switching tabs moves the keyboard focus into that page's memo, so scrolling keys act on the
    // visible report at once.
    connect(pages_, &QTabWidget::currentChanged, this,
            [this](int page) { memo(page)->setFocus(); });

    // A hidden panel laid over the pages while sending; send() places it and shows it only for the
    // length of the post.
    sending_ = new QLabel(QStringLiteral("Odesílání statistiky ..."), this);
    sending_->setObjectName(QStringLiteral("pnsend"));
    sending_->setAlignment(Qt::AlignCenter);
    sending_->setFrameShape(QFrame::Panel);
    sending_->setAutoFillBackground(true);
    sending_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(pages_, 1);
    setFixedSize(792, 573);
    // Centres the fixed 792 by 573 dialog on the parent's frame; a parent centred at (500, 400)
    // gives a top-left corner of (104, 114).
    if (parent) move(parent->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    // Both reports are filled only now, after the memos exist, since rebuild() writes into them.
    rebuild();
}

// lines_ keeps each report as separate lines, because printing and pageText work from these lines
// rather than from the memo text.
void Tfstatistics::rebuild() {
    const int start = counters_.startOfCounting();
    lines_[0] = usageReportLines(counters_, start, today_);
    lines_[1] = actsReportLines(counters_, label_, start, today_);
    actions_->setPlainText(lines_[0].join(QLatin1Char('\n')));
    acts_->setPlainText(lines_[1].join(QLatin1Char('\n')));
    // After the text is replaced, each memo's cursor goes back to the start so the view shows the
    // top, also after a reset.
    for (QPlainTextEdit* m : {actions_, acts_}) {
        QTextCursor cursor = m->textCursor();
        cursor.movePosition(QTextCursor::Start);
        m->setTextCursor(cursor);
        m->ensureCursorVisible();
    }
}

// The memo shows lines joined by LF, but the text that is sent joins them with CR LF.
QString Tfstatistics::pageText(int page) const { return lines_[page].join(QStringLiteral("\r\n")); }

void Tfstatistics::send() {
    tinteraction& interaction = currentInteraction();
    const QString ask =
        QStringLiteral(
            "Výrobci programu se odešle obsah obou stránek této statistiky (\"Uživatelské akce\" "
            "a \"Předpisy\") a identifikátor instalace %1, na adresu\r\n%2\r\n\r\nOdeslat "
            "statistiku?")
            .arg(counters_.installationId(), url_.toDisplayString());
    // The question defaults to No; declining leaves the counters and the dialog untouched.
    if (!interaction.question(ask, false)) return;
    tstatisticsform form;
    form.actions = pageText(0);
    form.acts = pageText(1);
    form.installation = counters_.installationId();
    // Centres the 300 by 60 panel; in the 792 by 573 dialog its corner lands at (246, 256).
    sending_->setGeometry(width() / 2 - 150, height() / 2 - 30, 300, 60);
    sending_->raise();
    sending_->show();
    QString failure;
    {
        tbusycursor busy;
        failure = postStatistics(url_, form);
    }
    sending_->hide();
    // An empty failure text means the post succeeded; otherwise the text is shown inside the error
    // message.
    if (failure.isEmpty())
        interaction.information(QStringLiteral("Uživatelská statistika byla úspěšně odeslána"));
    else
        interaction.error(QStringLiteral("Odesílání se nezdařilo\r\n\r\n%1\r\n\r\nZkontrolujte "
                                         "prosím Vaše připojení k Internetu")
                              .arg(failure));
}

void Tfstatistics::print() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // A cancelled print dialog returns earlier without a message; only a printOn that returns
    // false reports an error.
    if (!printOn(printer)) currentInteraction().error(QStringLiteral("Tisk se nepodařilo zahájit"));
}

bool Tfstatistics::printOn(QPrinter& printer) {
    printer.setDocName(QStringLiteral("%1 - %2").arg(QStringLiteral("Kodex"), windowTitle()));
    // Prints the stored lines of the page currently selected, in the font of that page's memo, so
    // the printout keeps the fixed-width layout.
    return viewer::printPlainLines(printer, lines_[pages_->currentIndex()],
                                   memo(pages_->currentIndex())->font());
}

void Tfstatistics::reset() {
    if (!currentInteraction().question(
            QStringLiteral("Opravdu chcete vynulovat uživatelskou statistiku?"), false))
        return;
    try {
        // An empty resetter is skipped, and the report is still rebuilt from the counters as they
        // are.
        if (reset_) reset_();
    } catch (const db::Error& e) {
        // On a database error the message is shown and the dialog returns without rebuilding, so
        // the reports keep their last contents.
        currentInteraction().error(e.message());
        return;
    }
    rebuild();
}

void Tfstatistics::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus goes to the current page's memo when the dialog appears, because currentChanged only
    // fires on a later tab switch.
    memo(pages_->currentIndex())->setFocus();
}

}  // namespace kodex::sidewin::ui
