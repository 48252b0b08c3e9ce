// The provision information window.
#include "viewer/ui/dialogs/tfprovision.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/interaction.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "viewer/provisioninfo.h"

namespace kodex::viewer::ui {

namespace {

// Restores the cursor however the reading ends.
class tbusycursor {
  public:
    // Each construction pushes one override cursor and each destruction pops it, so any way out of
    // the scope leaves Qt's cursor stack balanced.
    tbusycursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~tbusycursor() { QGuiApplication::restoreOverrideCursor(); }
    // Copying is forbidden because a copy would pop the cursor a second time.
    tbusycursor(const tbusycursor&) = delete;
    tbusycursor& operator=(const tbusycursor&) = delete;
};

// The listing's columns only line up in a fixed-pitch face; the name the editorial staff know
// is asked first and fontconfig stands in a monospaced face where it is missing.
QFont listingFont() {
    QFont font(QStringLiteral("Fixedsys"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    return font;
}

}  // namespace

Tfprovision::Tfprovision(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tfprovision"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::provisionInfo);
    setWindowTitle(QStringLiteral("Informace k ustanovení"));

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tbtools"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* close = toolbar->addAction(QStringLiteral("Zavřít"));
    close->setObjectName(QStringLiteral("azavrit"));
    // Closing rejects, which also ends exec in execute.
    connect(close, &QAction::triggered, this, &QDialog::reject);
    QAction* print = toolbar->addAction(QStringLiteral("Tisk"));
    print->setObjectName(QStringLiteral("atisk"));
    connect(print, &QAction::triggered, this, &Tfprovision::print);

    mtext_ = new QPlainTextEdit(this);
    mtext_->setObjectName(QStringLiteral("mtext"));
    mtext_->setReadOnly(true);
    // Lines are not wrapped, so the listing's columns stay in line and long lines scroll sideways
    // instead.
    mtext_->setLineWrapMode(QPlainTextEdit::NoWrap);
    mtext_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mtext_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mtext_->setFont(listingFont());
    QPalette palette = mtext_->palette();
    // The text box takes the palette's tooltip colours for its background and its text.
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    mtext_->setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(mtext_, 1);
    resize(800, 600);
    // Without a parent, the window keeps the position the system gives it.
    if (parent) {
        const QRect frame = parent->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
}

void Tfprovision::execute(QWidget* parent, db::Transaction& data, qint32 levelId,
                          qint32 provisionId, const QString& textFont) {
    // The question is asked before the reading starts and outside the busy cursor. Yes is the
    // default answer.
    const bool verbose = currentInteraction().question(provisionInfoQuestion(), true);
    tprovisionrow row;
    QString text;
    {
        tbusycursor busy;
        if (readProvisionRow(data, provisionId, row))
            text = provisionInfoText(levelId, row, verbose, textFont);
    }
    // Empty text stands both for a row that was not found and for a listing that came out empty.
    if (text.isEmpty()) {
        currentInteraction().error(QStringLiteral("Ustanovení nebylo nalezeno"));
        return;
    }
    Tfprovision window(parent);
    window.setContent(text);
    window.exec();
}

void Tfprovision::setContent(const QString& text) {
    // content_ keeps the CR LF endings, and content() and printOn read it; only the shown copy is
    // changed.
    content_ = text;
    // The text box breaks lines at LF alone; a CR left in would show as a stray character.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    mtext_->setPlainText(shown);
}

void Tfprovision::print() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    if (!printOn(printer)) currentInteraction().error(QStringLiteral("Tisk se nepodařilo zahájit"));
}

bool Tfprovision::printOn(QPrinter& printer) {
    printer.setDocName(QStringLiteral("%1 - %2").arg(QStringLiteral("Kodex"), windowTitle()));
    QString text = content_;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // One trailing line end is dropped so that split gives no empty last line: "a\r\nb\r\n"
    // becomes "a\nb", which splits into the two lines a and b.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    // The lines print in the text box's font, the fixed-pitch face set up in the constructor.
    return printPlainLines(printer, text.split(QLatin1Char('\n')), mtext_->font());
}

}  // namespace kodex::viewer::ui
