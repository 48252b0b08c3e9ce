// The picture window.
//
// The window is sized by hand for every picture (the client area follows the picture, cut to
// the screen), so it has a fixed size like a dialog and the toolbar keeps its buttons packed
// to the left; a hidden pair of size buttons lets the others close up.
#include "viewer/ui/tfimage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "core/config.h"
#include "core/interaction.h"
#include "core/ui/help.h"
#include "core/ui/helptopics.h"
#include "core/ui/icons.h"
#include "db/firebird.h"
#include "list/ui/tfkodex.h"
#include "viewer/labels.h"
#include "viewer/picture.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/viewertabs.h"

namespace kodex::viewer::ui {

// The picture inside the scroll box: stretched in proportion to its own size while the window
// fits it, drawn at its natural size otherwise; centred either way.
class timagebox : public QWidget {
  public:
    explicit timagebox(QWidget* parent) : QWidget(parent) {}

    void setImage(const QImage& image) {
        image_ = image;
        update();
    }
    void setStretched(bool stretched) {
        stretched_ = stretched;
        update();
    }
    // Where the picture is drawn inside the box.
    QRect pictureRect() const {
        if (image_.isNull()) return {};
        QSize size = image_.size();
        // KeepAspectRatio scales up or down to the largest size that fits. A 400 x 200 picture in
        // a 300 x 300 box becomes 300 x 150, drawn at (0, 75), and a 100 x 50 picture grows to the
        // same size.
        if (stretched_) size.scale(this->size(), Qt::KeepAspectRatio);
        // When the picture is unstretched and larger than the box, the offsets go negative and the
        // picture is cut evenly on both sides. originalSize resizes the box to the picture, so the
        // offsets are zero there.
        return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (image_.isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureRect(), image_);
    }

  private:
    QImage image_;
    // Starts stretched, which is the state fitToWindow leaves for every picture shown.
    bool stretched_ = true;
};

namespace {

const QString kCaption = QStringLiteral("Obrázek");

// This order indexes both kFaces and buttons_, and buildToolbar fills buttons_ in the same order.
// kButtonCount sizes the table.
enum tbutton { kSave, kPrint, kCopy, kFit, kOriginal, kPrevious, kNext, kButtonCount };

struct tbuttonface {
    const char* name;
    const char* hint;
    const char* theme;
    const char* own;  // our own drawing; nullptr: drawn here
};

const tbuttonface kFaces[kButtonCount] = {
    {"sbsave", "Uložit obrázek do souboru", "document-save", "export"},
    {"sbprint", "Vytisknout obrázek", "document-print", "print"},
    {"sbcopy", "Kopírovat obrázek do schránky", "edit-copy", "copy"},
    {"sbfit", "Zmenšit obrázek na obrazovku", "zoom-fit-best", nullptr},
    {"sboriginal", "Původní velikost obrázku", "zoom-original", nullptr},
    {"sbprevious", "Jdi na předchozí obrázek", "go-previous", "vzpet"},
    {"sbnext", "Jdi na další obrázek", "go-next", "vvpred"},
};

// The two size pictures where the icon theme has none: a frame with a smaller one inside
// (fit) and "1:1" (original size).
QIcon drawnIcon(bool fit) {
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
    if (fit) {
        painter.drawRect(QRectF(2.5, 2.5, 17, 17));
        painter.drawRect(QRectF(7.5, 7.5, 7, 7));
    } else {
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("1:1"));
    }
    painter.end();
    return QIcon(pixmap);
}

// Faces with their own drawing go to kodexIcon. The rest use the theme icon and fall back to
// drawnIcon.
QIcon buttonIcon(const tbuttonface& face) {
    const QString theme = QString::fromLatin1(face.theme);
    if (face.own != nullptr) return kodex::ui::kodexIcon(theme, QString::fromLatin1(face.own));
    // Only sbfit and sboriginal have no own drawing, so every name other than sbfit gets the "1:1"
    // picture.
    return QIcon::fromTheme(theme, drawnIcon(QLatin1String(face.name) == QLatin1String("sbfit")));
}

// The hourglass while a picture is read.
class tbusycursor {
  public:
    tbusycursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~tbusycursor() { QApplication::restoreOverrideCursor(); }
    tbusycursor(const tbusycursor&) = delete;
    tbusycursor& operator=(const tbusycursor&) = delete;
};

QString runSaveDialog(QWidget* parent) {
    // The unique_ptr deletes the dialog that createSaveDialog allocates. Cancelling or selecting
    // nothing gives an empty name, which sbsaveClick treats as no save.
    std::unique_ptr<QFileDialog> dialog(Tfimage::createSaveDialog(parent));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().constFirst();
}

bool runPrintDialog(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

// zone_ refers to the viewer's zone, so pictures loaded here are cached in its paragraphs and stay
// there after the window closes.
Tfimage::Tfimage(txzonerec& zone, const tviewercontext& context, QWidget* parent)
    : QDialog(parent), zone_(zone), context_(context) {
    setObjectName(QStringLiteral("Tfimage"));
    kodex::ui::bindHelpKey(this, kodex::ui::helptopic::pictures);
    setWindowTitle(kCaption);
    // A dialog border: the window has no size grip and is sized by the picture.
    setSizeGripEnabled(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // buildToolbar creates toolbar_, so it must run before toolbar_ is added to the layout.
    buildToolbar();
    column->addWidget(toolbar_);

    scrollBox_ = new QScrollArea(this);
    scrollBox_->setObjectName(QStringLiteral("sbximage"));
    scrollBox_->setFrameStyle(QFrame::Box | QFrame::Plain);
    scrollBox_->setLineWidth(1);
    scrollBox_->setAlignment(Qt::AlignCenter);
    // The scroll box takes no focus, so arrow and page keys reach keyPressEvent for paging instead
    // of scrolling the picture.
    scrollBox_->setFocusPolicy(Qt::NoFocus);
    scrollBox_->setBackgroundRole(QPalette::Dark);
    image_ = new timagebox(scrollBox_);
    image_->setObjectName(QStringLiteral("imgobrazek"));
    scrollBox_->setWidget(image_);
    column->addWidget(scrollBox_, 1);

    label_ = new QLabel(QStringLiteral("Obrázek nelze zobrazit!"), this);
    label_->setObjectName(QStringLiteral("lblnelze"));
    QFont bold = label_->font();
    bold.setBold(true);
    label_->setFont(bold);
    label_->setAlignment(Qt::AlignCenter);
    label_->setMargin(16);
    label_->setBackgroundRole(QPalette::Dark);
    label_->setAutoFillBackground(true);
    label_->hide();
    // The label shares the space below the toolbar with the scroll box, and showPicture shows one
    // while hiding the other.
    column->addWidget(label_, 1);

    // paragraphs_ lists, from paragraph 1 on and in document order, the paragraphs whose imageId
    // is not -1. current_ indexes into this list.
    for (qint32 i = 1; i < zone_.document.paragraphCount(); ++i)
        if (zone_.document.paragraphs[size_t(i)].imageId != -1) paragraphs_.push_back(i);
    // Every button starts disabled, and showPicture enables the ones that apply. With no picture,
    // all of them stay disabled.
    for (QToolButton* b : buttons_) b->setEnabled(false);
}

Tfimage::~Tfimage() = default;

void Tfimage::buildToolbar() {
    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("pnltoolbar"));
    // showPicture adds this fixed height to the picture's height when it works out the client
    // area.
    toolbar_->setFixedHeight(kToolbarHeight);
    auto* row = new QHBoxLayout(toolbar_);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    for (const tbuttonface& face : kFaces) {
        auto* b = new QToolButton(toolbar_);
        b->setObjectName(QString::fromLatin1(face.name));
        b->setToolTip(QString::fromUtf8(face.hint));
        b->setIcon(buttonIcon(face));
        b->setAutoRaise(true);
        b->setFixedSize(kButtonSize, kButtonSize);
        // Flat buttons take no focus: every key reaches the window.
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        buttons_.push_back(b);
    }
    // The stretch packs the buttons to the left. Hidden buttons take no room, so the rest close
    // up.
    row->addStretch(1);
    connect(buttons_[kSave], &QToolButton::clicked, this, &Tfimage::sbsaveClick);
    connect(buttons_[kPrint], &QToolButton::clicked, this, &Tfimage::sbprintClick);
    connect(buttons_[kCopy], &QToolButton::clicked, this, &Tfimage::copyPicture);
    connect(buttons_[kFit], &QToolButton::clicked, this, &Tfimage::fitToWindow);
    connect(buttons_[kOriginal], &QToolButton::clicked, this, &Tfimage::originalSize);
    connect(buttons_[kPrevious], &QToolButton::clicked, this, &Tfimage::previous);
    connect(buttons_[kNext], &QToolButton::clicked, this, &Tfimage::next);
}

// Searches the toolbar buttons one by one by object name and returns null when none matches.
QToolButton* Tfimage::button(const QString& objectName) const {
    for (QToolButton* b : buttons_)
        if (b->objectName() == objectName) return b;
    return nullptr;
}

void Tfimage::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show loads picture 0; a later show keeps the picture the user went to.
    if (shownOnce_) return;
    shownOnce_ = true;
    if (!paragraphs_.empty()) showPicture(0);
}

// A bitmap that is set, even to an empty image, means this paragraph was already tried. A failed
// read stores an empty image and is not retried.
void Tfimage::loadPicture(tparagraph& paragraph) {
    if (paragraph.bitmap.has_value()) return;
    tbusycursor busy;
    std::optional<tpicture> picture;
    if (context_.data != nullptr) {
        try {
            // Only db::Error is caught. Without a database the picture stays empty.
            picture = viewer::loadPicture(*context_.data, paragraph.imageId);
        } catch (const db::Error&) {
            // As in the text: a picture that cannot be read is an empty picture.
        }
    }
    paragraph.bitmap = picture ? picture->bitmap : QImage();
    // The JPEG bytes are kept only from a successful read, and jpeg() checks the bitmap, so an
    // empty picture never yields bytes.
    if (picture) paragraph.jpeg = picture->jpeg;
}

const tparagraph* Tfimage::shownParagraph() const {
    // Returns null for a current_ outside paragraphs_.
    if (current_ < 0 || current_ >= pictureCount()) return nullptr;
    return &zone_.document.paragraphs[size_t(paragraphs_[size_t(current_)])];
}

QImage Tfimage::picture() const {
    const tparagraph* p = shownParagraph();
    return p != nullptr && p->bitmap ? *p->bitmap : QImage();
}

QByteArray Tfimage::jpeg() const {
    const tparagraph* p = shownParagraph();
    return p != nullptr && p->bitmap && !p->bitmap->isNull() ? p->jpeg : QByteArray();
}

void Tfimage::showPicture(int index) {
    if (index < 0 || index >= pictureCount()) return;
    current_ = index;
    tparagraph& paragraph = zone_.document.paragraphs[size_t(paragraphs_[size_t(index)])];
    loadPicture(paragraph);
    // loadPicture leaves bitmap set on every path.
    const QImage shown = *paragraph.bitmap;
    image_->setImage(shown);

    const QRect screen =
        this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 800, 600);
    const bool empty = shown.isNull();
    QSize client;
    if (empty) {
        scrollBox_->hide();
        label_->show();
        buttons_[kFit]->hide();
        buttons_[kOriginal]->hide();
        // An empty picture gets the label's preferred size plus the toolbar height, and neither
        // size button is shown.
        client = label_->sizeHint() + QSize(0, kToolbarHeight);
    } else {
        label_->hide();
        scrollBox_->show();
        // Adds two pixels for the scroll box's one-pixel frame on each side. A 640 x 480 picture
        // asks for 642 x (482 + kToolbarHeight).
        client = QSize(shown.width() + 2, shown.height() + kToolbarHeight + 2);
        // frame is the thickness of the window decorations: the outer frame minus the client area.
        const QSize frame = frameGeometry().size() - geometry().size();
        // The size buttons show only when the picture with its decorations would not fit the
        // available screen, for example 1000 x 1200 on a 1920 x 1040 area.
        const bool tooLarge = client.width() + frame.width() > screen.width() ||
                              client.height() + frame.height() > screen.height();
        buttons_[kFit]->setVisible(tooLarge);
        buttons_[kOriginal]->setVisible(tooLarge);
    }
    for (int b : {kSave, kPrint, kCopy}) buttons_[size_t(b)]->setEnabled(!empty);
    // Each picture starts fitted. sizeWindow has already cut the client area to the screen, so
    // fitting scales a too-large picture down into it.
    sizeWindow(client);
    fitToWindow();
    buttons_[kPrevious]->setEnabled(index > 0);
    buttons_[kNext]->setEnabled(index < pictureCount() - 1);
    // The title reads, for example, "Obrázek (2/5) - " followed by the path label of the picture's
    // provision.
    setWindowTitle(QStringLiteral("Obrázek (%1/%2) - %3")
                       .arg(index + 1)
                       .arg(pictureCount())
                       .arg(pathLabel(zone_, paragraph.provision, 0, true)));
}

void Tfimage::sizeWindow(QSize client) {
    // The buttons must stay reachable, also above a picture narrower than the toolbar.
    int buttons = 0;
    for (QToolButton* b : buttons_)
        if (!b->isHidden()) ++buttons;
    client.setWidth(std::max(client.width(), 4 + buttons * kButtonSize));

    const QRect screen =
        this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 800, 600);
    const QSize frame = frameGeometry().size() - geometry().size();
    // The client area is cut so that the window with its decorations stays within the available
    // screen.
    client = client.boundedTo(screen.size() - frame);
    // With a fixed size the user cannot resize the window; every size change goes through here.
    setFixedSize(client);
    const QSize outer = client + frame;
    // Centres the window on the available screen area, not on the parent window.
    move(screen.x() + (screen.width() - outer.width()) / 2,
         screen.y() + (screen.height() - outer.height()) / 2);
}

void Tfimage::fitToWindow() {
    fitted_ = true;
    // With both scroll bars off and a resizable widget, the picture box matches the viewport, and
    // timagebox scales the picture into it.
    scrollBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    image_->setStretched(true);
    scrollBox_->setWidgetResizable(true);
    buttons_[kFit]->setEnabled(false);
    // Each size mode disables its own button and enables the other, so the pair offers only the
    // mode not in use.
    buttons_[kOriginal]->setEnabled(true);
}

void Tfimage::originalSize() {
    fitted_ = false;
    scrollBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollBox_->setWidgetResizable(false);
    image_->setStretched(false);
    // The box takes the picture's natural size so the scroll bars reach all of it.
    image_->resize(picture().size());
    buttons_[kOriginal]->setEnabled(false);
    buttons_[kFit]->setEnabled(true);
}

void Tfimage::previous() {
    // At the first picture nothing happens, and next does the same at the last.
    if (current_ > 0) showPicture(current_ - 1);
}

void Tfimage::next() {
    if (current_ + 1 < pictureCount()) showPicture(current_ + 1);
}

void Tfimage::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_PageUp:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Back:
            previous();
            return;
        // Return and Enter page forward here instead of accepting the dialog.
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_PageDown:
        case Qt::Key_Right:
        case Qt::Key_Down:
        case Qt::Key_Forward:
            next();
            return;
        case Qt::Key_Escape:
            reject();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

// ---- Saving, copying, printing ----

QFileDialog* Tfimage::createSaveDialog(QWidget* parent) {
    auto* dialog = new QFileDialog(parent, QStringLiteral("Uložit obrázek do souboru"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("Obrázek ve formátu JPEG (*.jpg)"));
    dialog->setDefaultSuffix(QStringLiteral("jpg"));
    // The dialog asks before overwriting an existing file.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    return dialog;
}

// One function shared by every Tfimage. It is returned by reference, so assigning to it replaces
// the save dialog for all later calls.
std::function<QString(QWidget*)>& Tfimage::chooseSaveFile() {
    static std::function<QString(QWidget*)> choose = runSaveDialog;
    return choose;
}

std::function<bool(QPrinter&, QWidget*)>& Tfimage::choosePrinter() {
    static std::function<bool(QPrinter&, QWidget*)> choose = runPrintDialog;
    return choose;
}

bool Tfimage::savePicture(const QString& fileName) {
    // Writes the stored JPEG bytes as they are, not the decoded bitmap. With no bytes it returns
    // false without a message.
    const QByteArray bytes = jpeg();
    if (bytes.isEmpty()) return false;
    QFile file(fileName);
    // A failed open, a short write or a failed flush all give the error naming the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        currentInteraction().error(
            QStringLiteral("Obrázek nelze uložit do souboru\r\n%1").arg(fileName));
        return false;
    }
    return true;
}

void Tfimage::sbsaveClick() {
    // Without JPEG bytes, no file dialog is shown.
    if (jpeg().isEmpty()) return;
    const QString fileName = chooseSaveFile()(this);
    if (!fileName.isEmpty()) savePicture(fileName);
}

void Tfimage::copyPicture() {
    const QImage shown = picture();
    if (shown.isNull()) return;
    // The decoded image goes to the clipboard, not the JPEG bytes.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(shown);
}

void Tfimage::printPicture(QPrinter& printer) {
    const tparagraph* paragraph = shownParagraph();
    const QImage shown = picture();
    if (paragraph == nullptr || shown.isNull()) return;
    printer.setDocName(windowTitle());
    QPainter painter;
    // If the painter cannot begin on the printer, nothing is printed and no error is shown.
    if (!painter.begin(&printer)) return;
    QFont font(options().fontVariable);
    font.setPointSize(10);
    painter.setFont(font);
    const QFontMetrics metrics = painter.fontMetrics();
    // The path label's baseline sits one ascent down, so the text starts at the top edge of the
    // page.
    painter.drawText(0, metrics.ascent(), pathLabel(zone_, paragraph->provision, 0, true));
    // The picture starts one and a half line heights below the top.
    const int top = metrics.height() * 3 / 2;
    // Pixels are scaled by the printer's dpi over the window's dpi so the print matches the screen
    // size: 600 pixels at 96 dpi on a 600 dpi printer become 3750 device units, or 6.25 inches.
    const int width =
        int(std::lround(double(shown.width()) * printer.logicalDpiX() / logicalDpiX()));
    const int height =
        int(std::lround(double(shown.height()) * printer.logicalDpiY() / logicalDpiY()));
    painter.drawImage(QRect(0, top, width, height), shown);
    painter.end();
}

void Tfimage::sbprintClick() {
    if (picture().isNull()) return;
    QPrinter printer;
    // The printer comes from choosePrinter, which can be replaced in the same way as
    // chooseSaveFile.
    if (!choosePrinter()(printer, this)) return;
    printPicture(printer);
}

// ---- The main window's action ----

void connectPictureActions(list::ui::Tfkodex& window, tviewertabhost& host) {
    QAction* action = window.action(QStringLiteral("aimages"));
    if (action == nullptr) return;
    QObject::connect(action, &QAction::triggered, &host, [&window, &host] {
        auto* sheet = qobject_cast<tviewtabsheet*>(window.tabs()->currentWidget());
        // Nothing opens without an active act sheet or when its document has no pictures.
        if (sheet == nullptr || !sheet->hasPictures()) return;
        // The dialog lives on the stack for the modal run and works on the sheet's own zone.
        Tfimage dialog(sheet->viewer()->zone(), host.context(), &window);
        dialog.exec();
    });
}

}  // namespace kodex::viewer::ui
