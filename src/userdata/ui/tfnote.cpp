// The note editor.
#include "userdata/ui/tfnote.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QStringConverter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config.h"
#include "core/counters.h"
#include "core/interaction.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "core/usagecodes.h"
#include "db/firebird.h"
#include "platform/rtf.h"
#include "viewer/ui/dialogs/tcolorpickerbutton.h"

namespace kodex::userdata::ui {

namespace {

// The filter only lists the choices. saveasAccept picks the format from the chosen file's suffix
// alone, and setDefaultSuffix adds "rtf" when the user typed none.
const QString kSaveFilter =
    QStringLiteral("Formát RTF (*.rtf);;Textové soubory (*.txt);;Všechny soubory (*.*)");

}  // namespace

// The editor starts read-only. loadNote must succeed before exec. created means the row was
// inserted just for this window, so formClose deletes it again when nothing was written.
Tfnote::Tfnote(tnotes& notes, const tnotekey& key, bool created, const QString& printTitle,
               QWidget* parent)
    : QDialog(parent), notes_(notes), key_(key), created_(created), printTitle_(printTitle) {
    setObjectName(QStringLiteral("Tfnote"));
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    setMinimumSize(480, 360);
    resize(640, 480);

    auto* first = new QToolBar(this);
    first->setObjectName(QStringLiteral("tbnote"));
    sbedit_ = new QToolButton(first);
    sbedit_->setObjectName(QStringLiteral("sbedit"));
    sbedit_->setText(QStringLiteral("Upravit poznámku"));
    sbedit_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(sbedit_, &QToolButton::clicked, this, &Tfnote::sbeditClick);
    first->addWidget(sbedit_);
    first->addSeparator();

    rtf_ = new QTextEdit(this);
    rtf_->setObjectName(QStringLiteral("rtf"));
    rtf_->setAcceptRichText(true);
    rtf_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rtf_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(13);
    rtf_->document()->setDefaultFont(font);
    QPalette palette = rtf_->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    rtf_->setPalette(palette);

    // Each action is kept under its object name in actions_, which is how action() and the toolbar
    // loop below find them.
    QAction* saveas = addAction(QStringLiteral("saveas"), QStringLiteral("Uložit jako"),
                                QStringLiteral("Ctrl+S"));
    connect(saveas, &QAction::triggered, this, &Tfnote::saveas);
    QAction* print =
        addAction(QStringLiteral("print"), QStringLiteral("Tisk"), QStringLiteral("Ctrl+P"));
    connect(print, &QAction::triggered, this, &Tfnote::print);
    QAction* cut =
        addAction(QStringLiteral("cut"), QStringLiteral("Vyjmout"), QStringLiteral("Ctrl+X"));
    connect(cut, &QAction::triggered, rtf_, &QTextEdit::cut);
    QAction* copy =
        addAction(QStringLiteral("copy"), QStringLiteral("Kopírovat"), QStringLiteral("Ctrl+C"));
    connect(copy, &QAction::triggered, rtf_, &QTextEdit::copy);
    QAction* paste =
        addAction(QStringLiteral("paste"), QStringLiteral("Vložit"), QStringLiteral("Ctrl+V"));
    connect(paste, &QAction::triggered, rtf_, &QTextEdit::paste);
    QAction* undo =
        addAction(QStringLiteral("undo"), QStringLiteral("Zpět"), QStringLiteral("Ctrl+Z"));
    connect(undo, &QAction::triggered, rtf_, &QTextEdit::undo);
    QAction* bold =
        addAction(QStringLiteral("bold"), QStringLiteral("Tučné"), QStringLiteral("Ctrl+B"));
    // The checked state passed in decides between bold and normal. applyFormat does nothing while
    // the note is read-only.
    connect(bold, &QAction::triggered, this, [this](bool on) {
        applyFormat(
            [on](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    });
    QAction* italic =
        addAction(QStringLiteral("italic"), QStringLiteral("Kurzíva"), QStringLiteral("Ctrl+I"));
    connect(italic, &QAction::triggered, this,
            [this](bool on) { applyFormat([on](QTextCharFormat& f) { f.setFontItalic(on); }); });
    QAction* underline = addAction(QStringLiteral("underline"), QStringLiteral("Podtržené"),
                                   QStringLiteral("Ctrl+U"));
    connect(underline, &QAction::triggered, this,
            [this](bool on) { applyFormat([on](QTextCharFormat& f) { f.setFontUnderline(on); }); });
    QAction* strikeout =
        addAction(QStringLiteral("strikeout"), QStringLiteral("Přeškrtnuté"), QString());
    connect(strikeout, &QAction::triggered, this,
            [this](bool on) { applyFormat([on](QTextCharFormat& f) { f.setFontStrikeOut(on); }); });
    // These are checkable so that rtfSelectionChange can show the format at the cursor through
    // their check marks.
    for (QAction* a : {bold, italic, underline, strikeout}) a->setCheckable(true);
    // Each alignment action, after setting the paragraph's alignment, has its marks reset by
    // rtfSelectionChange. That leaves one of the three checked, not every one the user has
    // clicked. Left and right use AlignAbsolute, so they are not mirrored in right-to-left text.
    const auto align = [this](const char* name, const QString& caption, Qt::Alignment how) {
        QAction* a = addAction(QLatin1String(name), caption, QString());
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, how] {
            if (rtf_->isReadOnly()) return;
            rtf_->setAlignment(how);
            rtfSelectionChange();
        });
    };
    align("left", QStringLiteral("Zarovnat vlevo"), Qt::AlignLeft | Qt::AlignAbsolute);
    align("center", QStringLiteral("Zarovnat na střed"), Qt::AlignHCenter);
    align("right", QStringLiteral("Zarovnat vpravo"), Qt::AlignRight | Qt::AlignAbsolute);
    QAction* bullets = addAction(QStringLiteral("bullets"), QStringLiteral("Odrážky"), QString());
    bullets->setCheckable(true);
    connect(bullets, &QAction::triggered, this, [this](bool on) {
        if (rtf_->isReadOnly()) return;
        QTextCursor cursor = rtf_->textCursor();
        // Turning bullets on makes a disc list of the cursor's block or blocks. Turning them off
        // takes only the cursor's block out of its list.
        if (on) {
            cursor.createList(QTextListFormat::ListDisc);
        } else if (QTextList* list = cursor.currentList()) {
            QTextBlockFormat format = cursor.blockFormat();
            list->remove(cursor.block());
            // The block format still refers to the list object until its index is cleared, and
            // without the indent reset the former list item stays indented.
            format.setObjectIndex(-1);
            format.setIndent(0);
            cursor.setBlockFormat(format);
        }
        rtfSelectionChange();
    });
    QAction* selectall = addAction(QStringLiteral("selectall"), QStringLiteral("Vybrat vše"),
                                   QStringLiteral("Ctrl+A"));
    connect(selectall, &QAction::triggered, rtf_, &QTextEdit::selectAll);
    QAction* fontAction = addAction(QStringLiteral("font"), QStringLiteral("Písmo"), QString());
    connect(fontAction, &QAction::triggered, this, [this] {
        if (rtf_->isReadOnly()) return;
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, rtf_->currentFont(), this);
        if (ok) applyFormat([&chosen](QTextCharFormat& f) { f.setFont(chosen); });
    });
    for (const char* name : {"saveas", "print", "cut", "copy", "paste", "undo", "bold", "italic",
                             "underline", "strikeout", "left", "center", "right", "bullets"})
        first->addAction(action(QLatin1String(name)));

    auto* second = new QToolBar(this);
    second->setObjectName(QStringLiteral("tbfont"));
    cbfonts_ = new QFontComboBox(second);
    cbfonts_->setObjectName(QStringLiteral("cbfonts"));
    cbfonts_->setToolTip(QStringLiteral("Písmo"));
    second->addWidget(cbfonts_);
    esize_ = new QSpinBox(second);
    esize_->setObjectName(QStringLiteral("esize"));
    esize_->setToolTip(QStringLiteral("Velikost písma"));
    // The box gives whole sizes from 1 to 1638 and is passed on to applySize as a point size.
    esize_->setRange(1, 1638);
    second->addWidget(esize_);
    cpbcolor_ = new viewer::ui::TColorPickerButton(second);
    cpbcolor_->setObjectName(QStringLiteral("cpbcolor"));
    cpbcolor_->setToolTip(QStringLiteral("Barva písma"));
    cpbcolor_->setDefaultColor(Qt::black);
    second->addWidget(cpbcolor_);
    // rtfSelectionChange fills these boxes with updatingBoxes_ set. The guard stops their change
    // signals from writing the shown values back onto the text.
    connect(cbfonts_, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        if (updatingBoxes_) return;
        applyFormat([&f](QTextCharFormat& format) { format.setFontFamilies({f.family()}); });
        rtf_->setFocus();
    });
    connect(esize_, &QSpinBox::valueChanged, this, [this](int size) {
        if (!updatingBoxes_) applySize(size);
    });
    connect(cpbcolor_, &viewer::ui::TColorPickerButton::colorChanged, this,
            [this](const QColor& c) {
                if (updatingBoxes_) return;
                applyFormat([&c](QTextCharFormat& f) { f.setForeground(c); });
                rtf_->setFocus();
            });
    // The button itself applies the colour it shows once more (to a new selection); its arrow
    // drops the palette down.
    cpbcolor_->setPopupMode(QToolButton::MenuButtonPopup);
    // A click, unlike colorChanged, is not guarded, because it is the user asking to apply the
    // shown colour again.
    connect(cpbcolor_, &QToolButton::clicked, this, [this] {
        const QColor c = cpbcolor_->selectionColor();
        applyFormat([&c](QTextCharFormat& f) { f.setForeground(c); });
        rtf_->setFocus();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(rtf_, 1);

    connect(rtf_, &QTextEdit::cursorPositionChanged, this, &Tfnote::rtfSelectionChange);
    connect(rtf_, &QTextEdit::selectionChanged, this, &Tfnote::rtfSelectionChange);
    // Enabling depends only on the read-only state, so this call merely refreshes it.
    connect(rtf_, &QTextEdit::copyAvailable, this, [this] { updateEditActions(); });
    // Starting read-only, updateEditActions disables every changing action and box until
    // sbeditClick.
    rtf_->setReadOnly(true);
    updateEditActions();
}

// Adding the action to the dialog makes its shortcut work even when no toolbar shows it, as with
// selectall. Within that reach, the window context lets the shortcut fire wherever the focus is in
// the dialog.
QAction* Tfnote::addAction(const QString& name, const QString& caption, const QString& shortcut) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setToolTip(caption);
    if (!shortcut.isEmpty()) {
        a->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
        a->setShortcutContext(Qt::WindowShortcut);
    }
    QWidget::addAction(a);
    actions_.insert(name, a);
    return a;
}

QAction* Tfnote::action(const QString& name) const { return actions_.value(name); }

bool Tfnote::editing() const { return !rtf_->isReadOnly(); }

// The view is counted before loading, so a missing note is counted too. The dialog is modal and
// lives only for the duration of this call.
void Tfnote::open(QWidget* parent, tnotes& notes, const tnotekey& key, bool created,
                  const QString& printTitle) {
    usageCounters().count(usage::noteView);
    Tfnote editor(notes, key, created, printTitle, parent);
    if (!editor.loadNote()) {
        currentInteraction().error(QStringLiteral("Poznámka nebyla nalezena"));
        return;
    }
    editor.exec();
}

// It returns false when the user has no row for the key, and the window then never opens.
bool Tfnote::loadNote() {
    const std::optional<tnote> note = notes_.load(key_);
    if (!note) return false;
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::note);
    setWindowTitle(QStringLiteral("Poznámka k \"%1\"").arg(note->name));
    // Damaged RTF shows what could be read; text that is not RTF at all is shown as it is
    // rather than lost, and nothing is written back unless the user changes the note.
    if (!note->text.isEmpty() && !readRtf(note->text, *rtf_->document()))
        rtf_->document()->setPlainText(QString::fromLatin1(note->text));
    // Loading must not count as a change, or closing would write the note back. It must not be
    // undoable either, or undo could empty the editor.
    rtf_->document()->setModified(false);
    rtf_->document()->clearUndoRedoStacks();
    return true;
}

// It runs only on the first show. A note of only white space goes straight into editing, and the
// modified flag is cleared once more so that switching modes never causes a save.
void Tfnote::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    rtf_->setReadOnly(true);
    sbedit_->setEnabled(true);
    rtfSelectionChange();
    rtf_->setFocus();
    if (rtf_->document()->toPlainText().trimmed().isEmpty()) sbeditClick();
    rtf_->document()->setModified(false);
}

// The switch is one-way: no path in the code returns the editor to read-only. A second call does
// nothing.
void Tfnote::sbeditClick() {
    if (!rtf_->isReadOnly()) return;
    rtf_->setReadOnly(false);
    rtf_->setTextInteractionFlags(Qt::TextEditorInteraction);
    sbedit_->setEnabled(false);
    updateEditActions();
    rtf_->setFocus();
}

// Copy, select all, save as and print are left out, so they stay usable on a read-only note.
void Tfnote::updateEditActions() {
    // A read-only note takes no change from the toolbar either.
    const bool writable = !rtf_->isReadOnly();
    for (const char* name : {"cut", "paste", "undo", "bold", "italic", "underline", "strikeout",
                             "left", "center", "right", "bullets"})
        action(QLatin1String(name))->setEnabled(writable);
    action(QStringLiteral("font"))->setEnabled(writable);
    cbfonts_->setEnabled(writable);
    esize_->setEnabled(writable);
    cpbcolor_->setEnabled(writable);
}

// The size shown comes from the point size rounded (11.6 gives 12), else the pixel size property,
// else the document's default pixel size (13 from the constructor). A colourless format shows
// black, and a weight from DemiBold up marks bold.
void Tfnote::rtfSelectionChange() {
    const QTextCharFormat format = rtf_->currentCharFormat();
    updatingBoxes_ = true;
    const QStringList families = format.fontFamilies().toStringList();
    cbfonts_->setCurrentFont(
        QFont(families.isEmpty() ? rtf_->document()->defaultFont().family() : families.first()));
    const double points = format.fontPointSize();
    int size = points > 0 ? qRound(points) : 0;
    if (size <= 0 && format.hasProperty(QTextFormat::FontPixelSize))
        size = format.intProperty(QTextFormat::FontPixelSize);
    if (size <= 0) size = rtf_->document()->defaultFont().pixelSize();
    if (size > 0) esize_->setValue(size);
    cpbcolor_->setSelectionColor(format.foreground().style() == Qt::NoBrush
                                     ? QColor(Qt::black)
                                     : format.foreground().color());
    action(QStringLiteral("bold"))->setChecked(format.fontWeight() >= QFont::DemiBold);
    action(QStringLiteral("italic"))->setChecked(format.fontItalic());
    action(QStringLiteral("underline"))->setChecked(format.fontUnderline());
    action(QStringLiteral("strikeout"))->setChecked(format.fontStrikeOut());
    const Qt::Alignment alignment = rtf_->alignment() & Qt::AlignHorizontal_Mask;
    action(QStringLiteral("center"))->setChecked(alignment & Qt::AlignHCenter);
    action(QStringLiteral("right"))->setChecked(alignment & Qt::AlignRight);
    // Left is checked whenever neither centre nor right is set, which covers justified text and
    // the default alignment.
    action(QStringLiteral("left"))->setChecked(!(alignment & (Qt::AlignHCenter | Qt::AlignRight)));
    action(QStringLiteral("bullets"))->setChecked(rtf_->textCursor().currentList() != nullptr);
    updatingBoxes_ = false;
}

// Only the property that change sets goes into the merge, so the selection keeps its other
// attributes. Read-only editing ignores every format change.
void Tfnote::applyFormat(const std::function<void(QTextCharFormat&)>& change) {
    if (rtf_->isReadOnly()) return;
    QTextCharFormat format;
    change(format);
    rtf_->mergeCurrentCharFormat(format);
}

void Tfnote::applySize(int size) {
    if (size <= 0) return;
    applyFormat([size](QTextCharFormat& f) { f.setFontPointSize(size); });
    rtf_->setFocus();
}

void Tfnote::saveas() {
    QString folder = options().notes;
    if (folder.isEmpty()) folder = QDir::homePath();
    QFileDialog dialog(this, QStringLiteral("Uložit jako"), folder, kSaveFilter);
    dialog.setObjectName(QStringLiteral("sdnote"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    saveasAccept(dialog.selectedFiles().first());
}

// "RTF" is matched without regard to case, so "x.Rtf" is written as RTF. Any other suffix gets
// plain text with CR LF line ends ("a\nb" becomes "a\r\nb") in the system encoding. The folder is
// remembered only after a full write.
bool Tfnote::saveasAccept(const QString& fileName) {
    const bool asRtf = QFileInfo(fileName).suffix().toUpper() == QStringLiteral("RTF");
    QByteArray bytes;
    if (asRtf) {
        bytes = writeRtf(*rtf_->document());
    } else {
        QString text = rtf_->document()->toPlainText();
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        bytes = QStringEncoder(QStringConverter::System).encode(text);
    }
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        currentInteraction().error(
            QStringLiteral("Soubor %1 nelze zapsat: %2")
                .arg(QDir::toNativeSeparators(fileName), file.errorString()));
        return false;
    }
    options().notes = QFileInfo(fileName).absolutePath();
    return true;
}

// The document name given to the printer is printTitle_. A cancelled dialog prints nothing.
void Tfnote::print() {
    QPrinter printer;
    printer.setDocName(printTitle_);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    rtf_->document()->print(&printer);
}

// A modified note is saved and the row is kept, even a newly created one. An unmodified note from
// this window has its row removed. It returns false only when saving failed and the user chose to
// keep the window open.
bool Tfnote::formClose() {
    if (rtf_->document()->isModified()) {
        try {
            notes_.save(key_, writeRtf(*rtf_->document()));
            return true;
        } catch (const db::Error& e) {
            // The typed text is still here: the user may keep the window to save it to a file.
            return currentInteraction().question(
                QStringLiteral("Poznámku nelze uložit:\r\n%1\r\n\r\nZavřít okno bez uložení?")
                    .arg(e.message()),
                false);
        }
    }
    if (created_) {
        try {
            notes_.remove(key_);
        } catch (const db::Error& e) {
            // The index could not be read again; the note itself is handled.
            currentInteraction().error(e.message());
        }
    }
    return true;
}

// closing_ makes a second call do nothing once the window has begun to close, so formClose cannot
// save or remove twice. Returning before QDialog::done leaves the window open.
void Tfnote::done(int result) {
    if (closing_) return;
    if (!formClose()) return;
    closing_ = true;
    QDialog::done(result);
}

}  // namespace kodex::userdata::ui
