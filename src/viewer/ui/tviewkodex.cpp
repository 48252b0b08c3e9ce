// The viewer of an act tab.
#include "viewer/ui/tviewkodex.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/config.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "core/tempfiles.h"
#include "core/ui/icons.h"
#include "core/usagecodes.h"
#include "db/firebird.h"
#include "viewer/amended.h"
#include "viewer/attachedfile.h"
#include "viewer/gutterpictures.h"
#include "viewer/labels.h"
#include "viewer/links.h"
#include "viewer/picture.h"
#include "viewer/toc.h"
#include "viewer/ui/ttocgrid.h"
#include "viewer/ui/twintext.h"

namespace kodex::viewer::ui {

namespace {

// Toolbar geometry, in pixels: the panel height, the size of each button, and the version label's
// width and its gap from the close button.
constexpr int kToolbarHeight = 26;
constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 22;
constexpr int kLabelWidth = 360;
constexpr int kLabelGap = 16;
constexpr int kPositionPanelWidth = 128;

// The note's hint starts with this heading line, ending in CR LF, before the note's text.
const QString kNoteHintHead = QStringLiteral("--- Poznámka ---\r\n");

// The toolbar's buttons left to right: object name, hint, picture.
struct tbuttonspec {
    const char* name;
    const char* hint;
    const char* picture;
};
// The order must match tbutton: buttons_ is filled in this order and then indexed by tbutton
// values.
const tbuttonspec kButtons[] = {
    {"sbzpet", "Zpět", "vzpet"},
    {"sbvpred", "Vpřed", "vvpred"},
    {"sbparagrafpred", "Jdi na předcházející paragraf", "vparpred"},
    {"sbparagrafdalsi", "Jdi na následující paragraf", "vpardalsi"},
    {"sbnovelapred", "Jdi na předcházející novelizované místo", "vnovpred"},
    {"sbnoveladalsi", "Jdi na následující novelizované místo", "vnovdalsi"},
    {"sbslovopred", "Jdi na předcházející vyhledané slovo", "vhitpred"},
    {"sbslovodalsi", "Jdi na následující vyhledané slovo", "vhitdalsi"},
    {"sbobsah", "Zobrazit obsah/text předpisu (F4)", "vobsah"},
    {"sbpodrobne", "Zobrazit obsah více podrobně (F2)", "vpodrobne"},
    {"sbmene", "Zobrazit obsah méně podrobně (Shift+F2)", "vmene"},
};
enum tbutton {
    kBack,
    kForward,
    kParagraphPrevious,
    kParagraphNext,
    kAmendedPrevious,
    kAmendedNext,
    kHitPrevious,
    kHitNext,
    kContents,
    kMoreDetail,
    kLessDetail,
};

// kHelpPlain is shown when the document has no hit marks, kHelpHits when it has (see
// statusHelp()).
const QString kHelpPlain = QStringLiteral(
    " F4 obsah/text předpisu   Ctrl-F hledání slov   Ctrl-J jdi na předpis   Ctrl-T filtr   "
    "Ctrl-I informace k předpisu");
const QString kHelpHits = QStringLiteral(
    " F4 obsah/text předpisu   TAB další vyhledané slovo   Shift-TAB předchozí vyhledané slovo"
    "   Ctrl-I informace k předpisu");

// The toolbar panel: buttons one after the other from the left, the close button at the right
// edge and the version label left of it, both keeping their place when the viewer is resized.
class ttoolbarpanel : public QFrame {
  public:
    explicit ttoolbarpanel(QWidget* parent) : QFrame(parent) {
        setObjectName(QStringLiteral("pnastroje"));
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setFixedHeight(kToolbarHeight);
    }
    QToolButton* close = nullptr;
    QLabel* label = nullptr;

  protected:
    // The close button keeps 2 pixels from the right edge, and the label sits kLabelGap to its
    // left. A width of 800 puts the close button at 775 and the label at 775 - 16 - 360 = 399.
    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        const int top = (height() - kButtonHeight) / 2;
        const int closeLeft = width() - 2 - kButtonWidth;
        if (close != nullptr) close->setGeometry(closeLeft, top, kButtonWidth, kButtonHeight);
        if (label != nullptr)
            label->setGeometry(closeLeft - kLabelGap - kLabelWidth, top, kLabelWidth,
                               kButtonHeight);
    }
};

}  // namespace

// The toolbar is built first because updateToolbar(), called at the end, reads buttons_.
tviewkodex::tviewkodex(quint8 kind, quint8 subKind, const tviewerservices& services,
                       QWidget* parent)
    : QWidget(parent), viewer_(kind, subKind), services_(services) {
    setObjectName(QStringLiteral("tviewkodex"));
    buildToolbar();

    // The text and the table of contents get the same gutter pictures, so their slot widths agree;
    // tocMarksClicked reads the width from the text view's renderer.
    const tgutterpictures gutter = makeGutterPictures();
    tviewsettings settings;
    settings.zoom = options().zoom;
    settings.textFont = options().fontVariable;
    settings.rule = tnovelsrule::fromOptions();
    settings.gutter = gutter;
    text_ = new twintext(viewer_.zone, settings, layoutHooks(), this);
    toc_ = new ttocgrid(this);
    toc_->setGutter(gutter, [this](qint32 provision) { return marksOf(provision); });
    toc_->setZone(&viewer_.zone);
    // The viewer starts on the text; the table of contents is shown only through showTocPanel() or
    // a state that records it.
    toc_->hide();

    auto* status = new QFrame(this);
    status->setObjectName(QStringLiteral("sbstav"));
    statusPosition_ = new QLabel(status);
    statusPosition_->setObjectName(QStringLiteral("lpozice"));
    statusPosition_->setFixedWidth(kPositionPanelWidth);
    statusPosition_->setAlignment(Qt::AlignCenter);
    statusPosition_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusHelp_ = new QLabel(status);
    statusHelp_->setObjectName(QStringLiteral("lnapoveda"));
    statusHelp_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(0, 1, 0, 0);
    statusLayout->setSpacing(2);
    statusLayout->addWidget(statusPosition_);
    statusLayout->addWidget(statusHelp_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    // Both panels stretch, but only one of them is visible at a time.
    layout->addWidget(text_, 1);
    layout->addWidget(toc_, 1);
    layout->addWidget(status);

    // Every caret move updates the status, but stateChanged is emitted only when the link-at-caret
    // flag flips.
    connect(text_, &twintext::caretMoved, this, [this] {
        updateStatus();
        if (refreshLinkAtCaret()) Q_EMIT stateChanged();
    });
    connect(text_, &twintext::selectionPresenceChanged, this, &tviewkodex::stateChanged);
    connect(text_, &twintext::keyForViewer, this, &tviewkodex::textKey);
    connect(text_, &twintext::textClicked, this, &tviewkodex::textClicked);
    connect(text_, &twintext::gutterClicked, this, &tviewkodex::gutterClicked);
    connect(text_, &twintext::contextRequested, this, &tviewkodex::textContext);
    text_->setPointerInfo([this](const QPoint& point) { return pointerInfo(point); });
    text_->view().setMarks([this](qint32 provision) { return marksOf(provision); });
    // Enter or F4 goes through tocRowActivated, which may simply return to the text; a double
    // click always jumps to the row.
    connect(toc_, &ttocgrid::rowActivated, this, [this](int row, bool byKey) {
        if (byKey)
            tocRowActivated(row);
        else
            goToRow(row);
    });
    connect(toc_, &ttocgrid::returnRequested, this, &tviewkodex::hideToc);
    connect(toc_, &ttocgrid::detailRequested, this,
            [this](bool more) { changeDetail(more, true); });
    connect(toc_, &ttocgrid::rowSelected, this, [this] { updateStatus(); });
    connect(toc_, &ttocgrid::marksClicked, this, &tviewkodex::tocMarksClicked);
    setFocusProxy(text_);
    updateToolbar();
    updateStatus();
}

tviewkodex::~tviewkodex() = default;

void tviewkodex::buildToolbar() {
    auto* panel = new ttoolbarpanel(this);
    toolbar_ = panel;
    // Buttons run left to right from x = 2, each 23 wide and 2 from the top: eleven buttons end at
    // 2 + 11 * 23 = 255.
    int x = 2;
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        auto* button = new QToolButton(panel);
        button->setObjectName(QString::fromLatin1(kButtons[i].name));
        button->setToolTip(QString::fromUtf8(kButtons[i].hint));
        button->setIcon(kodex::ui::kodexIcon(QString(), QString::fromLatin1(kButtons[i].picture)));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(x, (kToolbarHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight);
        x += kButtonWidth;
        buttons_[i] = button;
    }
    close_ = new QToolButton(panel);
    close_->setObjectName(QStringLiteral("sbzavrit"));
    close_->setToolTip(QStringLiteral("Zavřít"));
    close_->setIcon(kodex::ui::kodexIcon(QStringLiteral("window-close"), QStringLiteral("close")));
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::NoFocus);
    versionLabel_ = new QLabel(panel);
    versionLabel_->setObjectName(QStringLiteral("lzneni"));
    versionLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The panel only positions these two widgets in its resizeEvent; it does not own them beyond
    // being their parent.
    panel->close = close_;
    panel->label = versionLabel_;

    // With the table of contents shown, Back only returns to the text; otherwise it goes back in
    // history or asks for the tab to close.
    connect(buttons_[kBack], &QToolButton::clicked, this, [this] {
        if (tocShown())
            hideToc();
        else
            escape();
    });
    const auto request = [this](tbutton button, tnavigation what) {
        connect(buttons_[button], &QToolButton::clicked, this, [this, what] { perform(what); });
    };
    request(kForward, tnavigation::forward);
    request(kParagraphPrevious, tnavigation::previousParagraph);
    request(kParagraphNext, tnavigation::nextParagraph);
    request(kAmendedPrevious, tnavigation::previousAmended);
    request(kAmendedNext, tnavigation::nextAmended);
    request(kHitPrevious, tnavigation::previousHit);
    request(kHitNext, tnavigation::nextHit);
    connect(buttons_[kContents], &QToolButton::clicked, this, [this] {
        if (tocShown())
            hideToc();
        else
            showToc(false);
    });
    connect(buttons_[kMoreDetail], &QToolButton::clicked, this,
            [this] { changeDetail(true, false); });
    connect(buttons_[kLessDetail], &QToolButton::clicked, this,
            [this] { changeDetail(false, false); });
    connect(close_, &QToolButton::clicked, this, &tviewkodex::closeRequested);
}

// The close button is looked up first; an unknown name gives nullptr.
QToolButton* tviewkodex::button(const QString& objectName) const {
    if (close_->objectName() == objectName) return close_;
    for (QToolButton* b : buttons_)
        if (b->objectName() == objectName) return b;
    return nullptr;
}

// Both hooks take a copy of the context; checkSuspectLink also captures this, so the hooks must
// not outlive the viewer.
tlayouthooks tviewkodex::layoutHooks() {
    tlayouthooks hooks;
    const tviewercontext context = services_.context;
    // Without data, or when the read fails, the picture is simply left out.
    hooks.loadPicture = [context](qint32 id) -> std::optional<tpicture> {
        if (context.data == nullptr) return std::nullopt;
        try {
            return loadPicture(*context.data, id);
        } catch (const db::Error&) {
            // Painting cannot stop for a picture: a picture that cannot be read is not shown.
            return std::nullopt;
        }
    };
    // Whenever the link cannot be checked (no data or registers, a provision out of range, a
    // database error), it counts as a valid link.
    hooks.checkSuspectLink = [this, context](qint32 provision, qint32 linkNo) {
        if (context.data == nullptr || context.registers == nullptr) return true;
        const txzonerec& zone = viewer_.zone;
        if (provision < 0 || provision >= qint32(zone.provisions.size())) return true;
        try {
            return checkSuspectLink(context, zone.provisions[size_t(provision)].id, linkNo,
                                    zone.date);
        } catch (const db::Error&) {
            // A link that cannot be checked now stays a link; following it will tell.
            return true;
        }
    };
    return hooks;
}

// Reference marks are computed on demand for the provision, which updates it in the zone, before
// they are copied. The user callback then adds its own marks. A provision out of range gives
// default marks.
tprovisionmarks tviewkodex::marksOf(qint32 provision) {
    tprovisionmarks marks;
    txzonerec& zone = viewer_.zone;
    if (provision < 0 || provision >= qint32(zone.provisions.size())) return marks;
    computeReferenceMarks(zone, provision);
    tprovision& p = zone.provisions[size_t(provision)];
    marks.referred = p.isReferred != 0;
    marks.caseReferred = p.isCaseReferred != 0;
    if (userMarks_) userMarks_(p, marks);
    return marks;
}

void tviewkodex::setUserMarks(tusermarks marks) {
    userMarks_ = std::move(marks);
    // Both panels draw marks, so both are repainted.
    text_->viewport()->update();
    toc_->viewport()->update();
}

// ---- The document ----

bool tviewkodex::refreshLinkAtCaret() {
    // "Otevřít" follows the link at the caret.
    const bool link = !tocShown() && targetAtCaret().isLink();
    // The return value tells the caller whether the flag changed and stateChanged is due.
    if (link == linkAtCaret_) return false;
    linkAtCaret_ = link;
    return true;
}

// The cached link hint refers to the previous document's provisions and links, so it is dropped.
// Without a goal position, the caret goes to position 1.
void tviewkodex::documentLoaded() {
    hintProvision_ = hintLink_ = -1;
    text_->documentChanged();
    toc_->setZone(&viewer_.zone);
    if (viewer_.topPosition >= 0) text_->putAtTop(viewer_.topPosition);
    const qint32 goal = viewer_.goalPosition >= 0 ? viewer_.goalPosition : 1;
    text_->setCaretPosition(goal, true);
    // The flag is cleared first because showTocPanel() sets it again itself while selecting the
    // caret's row.
    if (viewer_.tocShown) {
        viewer_.tocShown = false;
        showTocPanel();
    } else {
        setFocusProxy(text_);
        toc_->hide();
        text_->show();
        text_->setFocus();
    }
    updateToolbar();
    updateStatus();
    refreshLinkAtCaret();
    Q_EMIT stateChanged();
}

// Called after the history has swapped the zone: both panels take the new state, and the panel
// that the state recorded is the one shown.
void tviewkodex::stateExchanged() {
    text_->setZone(viewer_.zone, false);
    toc_->setZone(&viewer_.zone);
    setFocusProxy(viewer_.tocShown ? static_cast<QWidget*>(toc_) : text_);
    if (viewer_.tocShown) {
        toc_->show();
        text_->hide();
    } else {
        toc_->hide();
        text_->show();
    }
    updateToolbar();
    updateStatus();
    refreshLinkAtCaret();
    Q_EMIT stateChanged();
}

// Zoom, text font and amended-text rule are re-read from the options; the table of contents only
// needs repainting.
void tviewkodex::relayout() {
    text_->setZoom(options().zoom);
    text_->setTextFont(options().fontVariable);
    text_->setNovelsRule(tnovelsrule::fromOptions());
    toc_->viewport()->update();
}

// ---- Table of contents ----

void tviewkodex::showTocPanel() {
    // The row is taken from the caret before the text is hidden. It is selected with up to five
    // rows above it: row 12 puts row 7 at the top, row 3 puts row 0.
    const qint32 row = tocRowAt(viewer_.zone, text_->caretPosition());
    viewer_.tocShown = true;
    setFocusProxy(toc_);
    text_->hide();
    toc_->show();
    toc_->arrangeColumns();
    if (row >= 0) toc_->selectRow(row, std::max(0, row - 5));
    // Focus is moved only when the grid accepts it.
    if (toc_->focusPolicy() != Qt::NoFocus) toc_->setFocus();
}

// Every showing is counted; a showing by key is counted a second time under its own code.
void tviewkodex::showToc(bool byKey) {
    services_.context.count(usage::toc);
    if (byKey) services_.context.count(usage::tocKey);
    showTocPanel();
    updateStatus();
    updateToolbar();
    Q_EMIT stateChanged();
}

void tviewkodex::hideToc() {
    viewer_.tocShown = false;
    setFocusProxy(text_);
    toc_->hide();
    text_->show();
    text_->setFocus();
    updateStatus();
    updateToolbar();
    refreshLinkAtCaret();
    Q_EMIT stateChanged();
}

// Works only while the table of contents is shown. changeTocDepth() rebuilds tocRows and maps the
// old selection and top row to new ones. rowsChanged() must come before selectRow() so that the
// clamping uses the new row count.
void tviewkodex::changeDetail(bool more, bool byKey) {
    if (!tocShown()) return;
    services_.context.count(more ? usage::tocMoreDetail : usage::tocLessDetail);
    if (byKey) services_.context.count(more ? usage::tocMoreDetailKey : usage::tocLessDetailKey);
    const ttocview before{toc_->selectedRow(), toc_->topRow()};
    const ttocview after = changeTocDepth(viewer_.zone, more, before);
    toc_->rowsChanged();
    toc_->selectRow(after.selected, after.top);
    updateStatus();
}

// Enter on the row that already holds the caret only returns to the text, leaving the caret where
// it was.
void tviewkodex::tocRowActivated(int row) {
    const qint32 caretRow = tocRowAt(viewer_.zone, text_->caretPosition());
    if (row == caretRow)
        hideToc();
    else
        goToRow(row);
}

// Jumps to the provision's start or, when the provision has hits, to the first hit mark in
// hitMarks that starts at or after it. The table of contents is hidden before the caret is placed.
// Rows out of range are ignored.
void tviewkodex::goToRow(int row) {
    const txzonerec& zone = viewer_.zone;
    if (row < 0 || row >= int(zone.tocRows.size())) return;
    const tprovision& p = zone.provisions[size_t(zone.tocRows[size_t(row)])];
    qint32 goal = p.start;
    if (p.tocHitCount > 0) {
        for (const thitmark& mark : zone.hitMarks) {
            if (mark.start >= p.start) {
                goal = mark.start;
                break;
            }
        }
    }
    hideToc();
    text_->setCaretPosition(goal, true);
}

// ---- Keys ----

void tviewkodex::textKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    switch (key) {
        case Qt::Key_F4:
            showToc(true);
            return;
        case Qt::Key_Escape:
            escape();
            return;
        case Qt::Key_Back:
            back();
            return;
        case Qt::Key_Forward:
            forward();
            return;
        case Qt::Key_Tab:
            perform(tnavigation::nextHit);
            return;
        case Qt::Key_Backtab:
            perform(tnavigation::previousHit);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            perform(tnavigation::followLink);
            return;
        case Qt::Key_F12:
            // The handler knows the editorial flag of the main window it belongs to.
            perform(tnavigation::provisionInfo);
            return;
        case Qt::Key_Up:
            if (ctrl) perform(tnavigation::previousParagraphKey);
            return;
        case Qt::Key_Down:
            if (ctrl) perform(tnavigation::nextParagraphKey);
            return;
        default:
            return;
    }
}

// F4 toggles between the text and the table of contents; other keys go to QWidget.
void tviewkodex::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F4) {
        if (tocShown())
            hideToc();
        else
            showToc(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Navigation ----

void tviewkodex::perform(tnavigation request) {
    // Key and button variants of the paragraph jump share paragraphJump(); provision info is
    // passed up through navigate for the main window to handle.
    switch (request) {
        case tnavigation::back:
            back();
            return;
        case tnavigation::forward:
            forward();
            return;
        case tnavigation::escape:
            escape();
            return;
        case tnavigation::previousParagraph:
        case tnavigation::previousParagraphKey:
            paragraphJump(false);
            return;
        case tnavigation::nextParagraph:
        case tnavigation::nextParagraphKey:
            paragraphJump(true);
            return;
        case tnavigation::previousAmended:
            amendedJump(false);
            return;
        case tnavigation::nextAmended:
            amendedJump(true);
            return;
        case tnavigation::previousHit:
            hitJump(false);
            return;
        case tnavigation::nextHit:
            hitJump(true);
            return;
        case tnavigation::followLink:
            openTargetAtCaret(false);
            return;
        case tnavigation::provisionInfo:
            Q_EMIT navigate(request);
            return;
    }
}

// The tab caption follows the new state, and the link-hint cache is dropped because its indices
// belonged to the old state.
void tviewkodex::afterSwap() {
    viewer_.tabCaption = viewer_.zone.caption;
    hintProvision_ = hintLink_ = -1;
    Q_EMIT tabCaptionChanged(viewer_.tabCaption);
    stateExchanged();
}

bool tviewkodex::back() {
    if (!viewer_.history.back(viewer_.zone)) return false;
    afterSwap();
    return true;
}

bool tviewkodex::forward() {
    // Going back also works from the table of contents, but going forward does not.
    if (tocShown() || !viewer_.history.forward(viewer_.zone)) return false;
    afterSwap();
    return true;
}

// With no history to go back to, Esc closes the tab.
void tviewkodex::escape() {
    if (viewer_.history.canBack())
        back();
    else
        Q_EMIT closeRequested();
}

void tviewkodex::jumpTo(qint32 position) {
    // A negative position means there is no target; the caret stays.
    if (position < 0) return;
    text_->setCaretPosition(position, true);
    updateStatus();
}

void tviewkodex::paragraphJump(bool forward) {
    if (tocShown()) return;
    services_.context.count(forward ? usage::nextParagraph : usage::previousParagraph);
    jumpTo(viewer::paragraphJump(viewer_.zone, text_->caretPosition(), forward));
}

void tviewkodex::amendedJump(bool forward) {
    if (tocShown()) return;
    services_.context.count(forward ? usage::nextAmended : usage::previousAmended);
    txzonerec& zone = viewer_.zone;
    const qint32 caret = text_->caretPosition();
    // A negative target means there is no further amended place in that direction: an information
    // box is shown instead of a jump.
    const qint32 target = forward ? nextAmendedPlace(zone.document, caret)
                                  : previousAmendedPlace(zone.document, caret);
    if (target < 0)
        currentInteraction().information(kNoFurtherAmended);
    else
        jumpTo(target);
    // The hint is about the place now at the caret: whether its amended text is drawn bold.
    const qint32 provision = zone.provisionAt(text_->caretPosition());
    const qint32 validFrom =
        provision >= 0 ? zone.provisions[size_t(provision)].validFrom : zone.date;
    // warnNotBold is cleared when the warning is shown, so a zone shows it at most once.
    if (zone.warnNotBold && !tnovelsrule::fromOptions().bold(zone.date, validFrom)) {
        zone.warnNotBold = false;
        currentInteraction().information(kAmendedNotBold);
    }
}

void tviewkodex::hitJump(bool forward) {
    if (tocShown()) return;
    services_.context.count(forward ? usage::nextHit : usage::previousHit);
    // A backward jump drops the selection anchor before moving.
    if (!forward) viewer_.zone.selectionAnchor = -1;
    const qint32 caret = text_->caretPosition();
    jumpTo(forward ? nextHit(viewer_.zone, caret) : previousHit(viewer_.zone, caret));
}

ttarget tviewkodex::targetAt(qint32 position) {
    ttarget target = viewer::targetAt(viewer_.zone, position);
    // Run 0 is never checked. For a suspect run, fontOf() performs the same check that drawing
    // would, through the layout hooks, and the target is then read again so that it reflects the
    // result.
    if (target.run > 0 && viewer_.zone.document.runs[size_t(target.run)].linkSuspect != 0) {
        // A suspect link not drawn yet is checked now, as drawing would.
        text_->view().layout().fontOf(target.run);
        target = viewer::targetAt(viewer_.zone, position);
    }
    return target;
}

ttarget tviewkodex::targetAtCaret() { return targetAt(text_->caretPosition()); }

// Needs data and registers. A link also needs the host; when it cannot be resolved, the text is
// repainted. A file target opens the attached file in the work folder. A database error is shown
// in an error box, and the result is false.
bool tviewkodex::openTargetAt(qint32 position, bool newTab) {
    const ttarget target = targetAt(position);
    const tviewercontext& context = services_.context;
    if (context.data == nullptr || context.registers == nullptr) return false;
    try {
        if (target.isLink()) {
            if (services_.host == nullptr) return false;
            tloader loader(context, *services_.host);
            const bool resolved =
                followLink(loader, viewer_, target.provision, target.linkNo, target.exact, newTab);
            if (!resolved) text_->viewport()->update();
            return resolved;
        }
        if (target.isFile())
            return openAttachedFile(*context.data, target.fileId, tstartup::current().workFolder,
                                    tempFiles());
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
    return false;
}

void tviewkodex::selectAll() {
    if (tocShown()) return;
    services_.context.count(usage::selectAll);
    text_->selectAll();
}

void tviewkodex::textClicked(qint32 position, Qt::KeyboardModifiers modifiers) {
    // Shift+click asks for the link in a new tab.
    openTargetAt(position, modifiers & Qt::ShiftModifier);
}

void tviewkodex::textContext(qint32 position, const QPoint& global) {
    Q_EMIT contextMenuRequested(global, targetAt(position).isLink());
}

// Looks for the first-line strip whose top band, as high as one gutter picture, contains the
// point's y. Only a paragraph that starts its provision has marks; any other paragraph gives -1.
// The slot is x / width: x 37 with width 16 gives slot 2.
qint32 tviewkodex::gutterMarkAt(const QPoint& point, int& slot, tprovisionmarks& marks) {
    ttextview& view = text_->view();
    const txzonerec& zone = viewer_.zone;
    const int width = view.renderer().gutterPictures().width;
    if (width <= 0 || view.zoneAt(point.x()) != twindowzone::gutter) return -1;
    for (const tscrbuf& strip : view.strips()) {
        if (tlayout::isRow(strip.unit) || strip.unit.line.line != 0) continue;
        const int top = strip.y - zone.scrollY;
        if (point.y() < top || point.y() >= top + width) continue;
        const tparagraph& paragraph = zone.document.paragraphs[size_t(strip.unit.line.paragraph)];
        const qint32 provision = paragraph.provision;
        if (provision < 0 || provision >= qint32(zone.provisions.size()) ||
            zone.provisions[size_t(provision)].start != paragraph.start)
            return -1;
        marks = marksOf(provision);
        slot = point.x() / width;
        return provision;
    }
    return -1;
}

// Over the gutter, the hint and cursor depend on the slot; a bookmark shows a hint but keeps the
// normal cursor. Over the text, a link hint is read only when the pointer reaches a different
// provision and link pair, and the cached text is reused otherwise.
tpointerinfo tviewkodex::pointerInfo(const QPoint& point) {
    tpointerinfo info;
    ttextview& view = text_->view();
    if (view.zoneAt(point.x()) == twindowzone::gutter) {
        int slot = -1;
        tprovisionmarks marks;
        const qint32 provision = gutterMarkAt(point, slot, marks);
        if (provision < 0) return info;
        const tprovision& p = viewer_.zone.provisions[size_t(provision)];
        const trenderer::tslots slots = trenderer::markSlots(marks);
        if (slot == slots.bookmark) {
            info.hint = QStringLiteral("Záložka %1").arg(marks.bookmark);
        } else if (slot == slots.note) {
            info.cursor = Qt::PointingHandCursor;
            info.hint = kNoteHintHead + p.noteText;
        } else if (slot == slots.references) {
            info.cursor = Qt::PointingHandCursor;
            info.hint = p.refHint;
        } else if (slot == slots.caseLaw) {
            info.cursor = Qt::PointingHandCursor;
            info.hint = p.caseHint;
        }
        return info;
    }
    if (view.zoneAt(point.x()) != twindowzone::text) return info;
    const qint32 position = view.positionAt(point);
    if (position < 0) return info;
    const ttarget target = targetAt(position);
    if (target.isLink()) {
        info.cursor = Qt::PointingHandCursor;
        if (target.provision != hintProvision_ || target.linkNo != hintLink_) {
            hintProvision_ = target.provision;
            hintLink_ = target.linkNo;
            hintText_.clear();
            const tviewercontext& context = services_.context;
            // Without data or registers, the cached hint stays empty for this link until the
            // pointer leaves it.
            if (context.data != nullptr && context.registers != nullptr) {
                try {
                    hintText_ = linkHint(context, viewer_.zone, target.provision, target.linkNo,
                                         target.exact);
                } catch (const db::Error&) {
                    // A hint that cannot be read is not shown; following the link will tell.
                }
            }
        }
        info.hint = hintText_;
    } else if (target.isFile()) {
        info.cursor = Qt::PointingHandCursor;
    }
    return info;
}

void tviewkodex::gutterClicked(const QPoint& point) {
    int slot = -1;
    tprovisionmarks marks;
    const qint32 provision = gutterMarkAt(point, slot, marks);
    if (provision >= 0) markClicked(provision, slot, marks);
}

void tviewkodex::tocMarksClicked(int row, int x) {
    const txzonerec& zone = viewer_.zone;
    const int width = text_->view().renderer().gutterPictures().width;
    // Clicks beyond the four slots, rows out of range or a zero gutter width are ignored.
    if (width <= 0 || x < 0 || x >= 4 * width || row < 0 || row >= int(zone.tocRows.size())) return;
    const qint32 provision = zone.tocRows[size_t(row)];
    markClicked(provision, x / width, marksOf(provision));
}

// Only the note, references and case-law slots act; a bookmark slot does nothing.
void tviewkodex::markClicked(qint32 provision, int slot, const tprovisionmarks& marks) {
    const trenderer::tslots slots = trenderer::markSlots(marks);
    if (slot == slots.note) {
        services_.context.count(usage::noteViewIcon);
        Q_EMIT noteRequested(provision);
    } else if (slot == slots.references) {
        postReferences(provision, kReferencesOrdinary);
    } else if (slot == slots.caseLaw) {
        postReferences(provision, kReferencesCaseLaw);
    }
}

// The request is posted rather than handled at once, and event() checks the provision again when
// it arrives.
void tviewkodex::postReferences(qint32 provision, int which) {
    QCoreApplication::postEvent(this, new treferencesevent(provision, which));
}

bool tviewkodex::event(QEvent* event) {
    if (event->type() != kReferencesMessage) return QWidget::event(event);
    const auto* message = static_cast<treferencesevent*>(event);
    const txzonerec& zone = viewer_.zone;
    const qint32 provision = message->provision();
    if (provision < 0 || provision >= qint32(zone.provisions.size())) return true;
    const qint32 level = zone.provisions[size_t(provision)].idh;
    const bool caseLaw = message->which() == kReferencesCaseLaw;
    // The references are opened only when the provision's level is among the zone's referred (or
    // case-referred) levels. Any other value of which opens nothing but is still reported as
    // handled.
    const bool referred = message->which() == kReferencesOrdinary ? zone.referred.contains(level)
                          : caseLaw ? zone.caseReferred.contains(level)
                                    : false;
    if (!referred) return true;
    services_.context.count(usage::citations);
    Q_EMIT referencesRequested(provision, caseLaw);
    return true;
}

// ---- Toolbar and status ----

void tviewkodex::updateToolbar() {
    const txzonerec& zone = viewer_.zone;
    const bool text = !tocShown();
    // Back is enabled in the table of contents even without history, since there it returns to the
    // text.
    buttons_[kBack]->setEnabled(viewer_.history.canBack() || tocShown());
    buttons_[kForward]->setEnabled(text && viewer_.history.canForward());
    buttons_[kParagraphPrevious]->setEnabled(text);
    buttons_[kParagraphNext]->setEnabled(text);
    buttons_[kAmendedPrevious]->setEnabled(text && zone.document.hasAmended);
    buttons_[kAmendedNext]->setEnabled(text && zone.document.hasAmended);
    buttons_[kHitPrevious]->setEnabled(text && !zone.hitMarks.empty());
    buttons_[kHitNext]->setEnabled(text && !zone.hitMarks.empty());
    buttons_[kContents]->setEnabled(true);
    buttons_[kMoreDetail]->setEnabled(tocShown());
    buttons_[kLessDetail]->setEnabled(tocShown());
}

qint32 tviewkodex::currentProvision() {
    const txzonerec& zone = viewer_.zone;
    if (tocShown()) {
        const int row = toc_->selectedRow();
        // In the table of contents, the selected row decides; in the text, the provision at the
        // caret does. Either gives -1 when there is none.
        return row >= 0 && row < int(zone.tocRows.size()) ? zone.tocRows[size_t(row)] : -1;
    }
    const qint32 caret = text_->caretPosition();
    return caret < 0 ? -1 : zone.provisionAt(caret);
}

QString tviewkodex::statusPosition() const {
    const txzonerec& zone = viewer_.zone;
    const qint32 caret = std::max(0, text_->caretPosition());
    if (zone.hitMarks.empty()) {
        // Without hits, shows the caret's share of the text: caret 250 in 1000 characters gives
        // "25%". The length is at least 1, so an empty text cannot divide by zero.
        const qint32 length = std::max(1, zone.document.textLength());
        return QStringLiteral("%1%").arg(std::lround(100.0 * caret / length));
    }
    qint32 number = 1;
    // With hits, the number is that of the last hit starting at or before the caret, counted from
    // 1. A caret before the first hit still shows "1/n".
    for (size_t i = 0; i < zone.hitMarks.size(); ++i)
        if (zone.hitMarks[i].start <= caret) number = qint32(i) + 1;
    return QStringLiteral("%1/%2").arg(number).arg(zone.hitMarks.size());
}

QString tviewkodex::statusHelp() const {
    return viewer_.zone.hitMarks.empty() ? kHelpPlain : kHelpHits;
}

bool tviewkodex::hasSelection() const { return text_->hasSelection(); }

void tviewkodex::updateStatus(qint32 position) {
    const txzonerec& zone = viewer_.zone;
    // A position of 0 or more is used as given; a negative one falls back to the current
    // provision.
    const qint32 provision = position >= 0 ? zone.provisionAt(position) : currentProvision();
    if (provision >= 0) {
        caption_ = pathLabel(zone, provision, 0, true);
        versionLabel_->setText(viewer::versionLabel(zone.provisions[size_t(provision)]));
    } else {
        caption_.clear();
        versionLabel_->clear();
    }
    statusPosition_->setText(statusPosition());
    statusHelp_->setText(statusHelp());
    Q_EMIT captionChanged(caption_);
}

}  // namespace kodex::viewer::ui
