// The main window.
#include "list/ui/tfkodex.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>

#include "core/config.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "core/interaction.h"
#include "core/ui/application.h"
#include "core/ui/help.h"
#include "core/ui/icons.h"
#include "core/ui/placement.h"
#include "core/usagecodes.h"
#include "db/firebird.h"
#include "dialogs/ui/tfintro.h"
#include "dialogs/ui/tftiptricks.h"
#include "list/areas.h"
#include "list/findact.h"
#include "list/registers.h"
#include "list/ui/acttab.h"
#include "list/ui/dialogs/areapanel.h"
#include "list/ui/dialogs/tffilter.h"
#include "list/ui/dialogs/tffind.h"
#include "list/ui/dialogs/tforder.h"
#include "list/ui/dialogs/tfset.h"
#include "list/ui/gridview.h"
#include "list/ui/kodexactions.h"
#include "list/ui/kodexevents.h"
#include "list/ui/listgrid.h"
#include "list/ui/listtab.h"
#include "list/ui/tfabout.h"
#include "platform/cp1250.h"
#include "platform/settings.h"

namespace kodex::list::ui {
namespace {

// The zoom percentages the box offers, in order; fillZoomBox stores each as its item's data, which
// zoomSelected reads back.
const int kZoomSteps[] = {100, 120, 150, 200};

// The title of the bulletin page, for the caption of its action; empty when it has none.
QString bulletinTitle(const QString& path) {
    // A file that cannot be opened gives an empty title, and the bulletin action then keeps its
    // own caption.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    // Only the first 64 KiB are read; a title that ends past that point is not found.
    const QByteArray head = file.read(64 * 1024);
    const QRegularExpression title(
        QStringLiteral("<title[^>]*>(.*?)</title>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Pages written on the publisher's side are in code page 1250 unless they are UTF-8.
    QString text = QString::fromUtf8(head);
    // Any replacement character after the UTF-8 decode makes the whole head decode again as code
    // page 1250.
    if (text.contains(QChar::ReplacementCharacter)) text = fromCp1250(head);
    const QRegularExpressionMatch match = title.match(text);
    // The lazy capture takes the first title, even across line breaks; simplified() turns those
    // breaks and runs of spaces into single spaces.
    return match.hasMatch() ? match.captured(1).simplified() : QString();
}

}  // namespace

// The actions are made before the menus and tool bar that show them, and the tabs before the
// signals are connected; the application filter and the first tabChanged come last, once
// everything exists.
Tfkodex::Tfkodex(const tstartup& startup, QWidget* parent)
    : QMainWindow(parent), startup_(startup) {
    registerKodexEvents();
    setObjectName(QStringLiteral("Tfkodex"));
    setWindowIcon(kodex::ui::kodexIcon(QString(), QStringLiteral("kodex")));
    setMinimumSize(560, 280);
    resize(1000, 700);

    actions_ = new tkodexactions(this, startup_.editorial);
    zoomLabel_ = new QLabel(QStringLiteral("Lupa:"), this);
    zoomLabel_->setObjectName(QStringLiteral("llupa"));
    zoom_ = new QComboBox(this);
    zoom_->setObjectName(QStringLiteral("cbzoom"));
    menus_ = buildMenus(this, *actions_);
    buildToolBar(this, *actions_, zoomLabel_, zoom_);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pckodex"));
    listTab_ = new tlisttab(tabs_);
    tabs_->addTab(listTab_, QStringLiteral("Seznam předpisů"));
    setCentralWidget(tabs_);
    // The filter on the tab bar passes its mouse events to tabBarMouse, which handles the right
    // button there.
    tabs_->tabBar()->installEventFilter(this);
    // The list grid's right click becomes customContextMenuRequested, which is connected below to
    // the list popup.
    listTab_->grid()->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(tabs_, &QTabWidget::currentChanged, this, &Tfkodex::tabChanged);
    // The working-date label runs the date-only filter while it shows another working date.
    connect(listTab_, &tlisttab::dateLabelClicked, this, [this] {
        // The date-only filter runs only while its action is enabled, but workingDateClicked is
        // emitted on every click.
        QAction* date = action(QStringLiteral("afilterdate"));
        if (date->isEnabled()) date->trigger();
        Q_EMIT workingDateClicked();
    });
    connect(listTab_->grid(), &tlistgrid::openActRequested, this, &Tfkodex::openActRequested);
    connect(listTab_->grid(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        menus_.listPopup->popup(listTab_->grid()->viewport()->mapToGlobal(at));
    });
    connect(zoom_, &QComboBox::activated, this, &Tfkodex::zoomSelected);
    connect(menus_.news, &QMenu::aboutToShow, this, &Tfkodex::refreshHistoryCaptions);
    connect(menus_.details, &QMenu::aboutToShow, this, &Tfkodex::refreshHistoryCaptions);

    connect(action(QStringLiteral("aexit")), &QAction::triggered, this, &QWidget::close);
    connect(action(QStringLiteral("ahelp")), &QAction::triggered, this, &Tfkodex::showHelp);
    connect(action(QStringLiteral("ahelpcontent")), &QAction::triggered, this,
            [] { kodex::ui::requestHelpContents(); });
    connect(action(QStringLiteral("aabout")), &QAction::triggered, this, &Tfkodex::showAbout);
    connect(action(QStringLiteral("abulletin")), &QAction::triggered, this, &Tfkodex::openBulletin);
    connect(action(QStringLiteral("aclose")), &QAction::triggered, this, [this] {
        // Closing by the action brings back the window the tab came from, as every closing
        // of a tab does.
        const tacttab* tab = activeActTab();
        // reopenMessage is read before freeActTab, which changes the current tab; a nonzero value
        // is posted, so the reopening is handled from the event loop after this slot returns.
        const int reopen = tab != nullptr ? tab->reopenMessage() : 0;
        freeActTab(tabs_->currentWidget());
        if (reopen != 0)
            QCoreApplication::postEvent(this, new tkodexevent(static_cast<tkodexmessage>(reopen)));
    });

    // The caption of the bulletin action names the bulletin; the action needs the file.
    context_.bulletin = QFileInfo::exists(startup_.bulletinFile);
    const QString title = bulletinTitle(startup_.bulletinFile);
    if (!title.isEmpty())
        action(QStringLiteral("abulletin"))->setText(QStringLiteral("Bulletin \"%1\"").arg(title));

    connectListCommands();

    // The export root comes from the system values, under the key Sbirka.
    exportRoot_ = systemValue(QStringLiteral("Sbirka")).toString();
    // An empty notes folder falls back to the documents folder given at startup.
    if (options().notes.isEmpty()) options().notes = startup_.documentsFolder;
    // The placement is restored only when user settings are available; the destructor saves it
    // under the same condition.
    if (const auto store = userSettings()) kodex::ui::restorePlacement(this, *store);

    // The application-wide filter sees key events of every widget; previewKey keeps only those of
    // this window's focus widget.
    qApp->installEventFilter(this);
    setWindowTitle(listCaption());
    // tabChanged fills the action context for the list tab, so the actions start in the right
    // enabled state.
    tabChanged();
}

Tfkodex::~Tfkodex() {
    // Removed first, so that no event reaches eventFilter while the window is being torn down.
    qApp->removeEventFilter(this);
    if (const auto store = userSettings()) kodex::ui::savePlacement(this, *store);
}

void Tfkodex::attachData(Tdata* data) {
    // The area panel is bound to the data module it was made with, so a different module closes
    // its editor and deletes it; the next areaPanel() call builds one for the new module. A
    // database error on closing is reported and does not stop the switch.
    if (areaPanel_ && data != data_) {
        // The panel works on the data module it was made for.
        try {
            closeAreaEditor();
        } catch (const db::Error& e) {
            currentInteraction().error(e.message());
        }
        delete areaPanel_;
        areaPanel_ = nullptr;
    }
    data_ = data;
    listTab_->setData(data);
}

void Tfkodex::dataCreated() {
    listTab_->listCreated();
    // The caption changes only while the list tab is current, since act tabs set their own
    // captions.
    if (tabs_->currentIndex() == 0) setWindowTitle(listCaption());
    refreshActions();
}

// Each finding sets one flag of the action context, and refreshActions then enables and disables
// the actions from all the flags.
void Tfkodex::setDataFinding(tdataaction finding, bool value) {
    switch (finding) {
        case tdataaction::wordSearch:
            context_.wordSearch = value;
            break;
        case tdataaction::editorialLook:
            context_.editorialLook = value;
            break;
        case tdataaction::bulletin:
            context_.bulletin = value;
            break;
        case tdataaction::latestChanges:
            context_.latestChanges = value;
            break;
    }
    refreshActions();
}

// With zoom 150 the box gets 100%, 120%, 150% and 200% and index 2 is selected; with 130 no step
// matches and the index stays -1.
void Tfkodex::fillZoomBox(int zoom) {
    zoom_->clear();
    // A stored zoom that is none of the steps stays in force for the viewers, so the box shows
    // no step rather than one the text is not drawn at.
    int selected = -1;
    for (int i = 0; i < int(std::size(kZoomSteps)); ++i) {
        zoom_->addItem(QStringLiteral("%1%").arg(kZoomSteps[i]), kZoomSteps[i]);
        if (kZoomSteps[i] == zoom) selected = i;
    }
    zoom_->setCurrentIndex(selected);
}

void Tfkodex::filterApplied(const tapplyresult& result) { listTab_->filterApplied(result); }

void Tfkodex::repaintList() { listTab_->grid()->viewport()->update(); }

int Tfkodex::addActTab(QWidget* page, const QString& title) {
    const int index = tabs_->addTab(page, title);
    tabs_->setCurrentIndex(index);
    return index;
}

void Tfkodex::freeActTab(QWidget* page) {
    const int index = page ? tabs_->indexOf(page) : -1;
    // Index 0 is the list tab and is never freed; a null page, or one not among the tabs, gives -1
    // and is ignored too.
    if (index <= 0) return;
    tabs_->removeTab(index);
    // deleteLater defers the deletion until control returns to the event loop, so code still
    // running on the page is not left with a deleted object.
    page->deleteLater();
    // The tab that took the freed index becomes current, or the new last one: freeing index 2 of
    // three tabs leaves two, and min(2, 1) = 1.
    tabs_->setCurrentIndex(std::min(index, tabs_->count() - 1));
    tabChanged();
}

QAction* Tfkodex::action(const QString& name) const { return actions_->action(name); }

// Editorial builds show the full version text and others the short version; the category follows
// directly and is empty without a data module.
QString Tfkodex::listCaption() const {
    return QStringLiteral("%1 %2%3").arg(
        QStringLiteral("Kodex"), startup_.editorial ? startup_.versionText : startup_.shortVersion,
        data_ ? data_->release.category : QString());
}

tacttab* Tfkodex::activeActTab() const {
    // Index 0 (the list) and -1 (no tab) give nullptr, and so does any page that is not a tacttab,
    // through the dynamic_cast.
    if (tabs_->currentIndex() <= 0) return nullptr;
    return dynamic_cast<tacttab*>(tabs_->currentWidget());
}

bool Tfkodex::actTextMode() const {
    const tacttab* tab = activeActTab();
    return tab != nullptr && tab->textMode();
}

int Tfkodex::currentHelpTopic() const {
    // The list tab's topic depends only on whether the area editor is open; an act tab's on
    // whether it shows contents and several acts.
    if (tabs_->currentIndex() == 0)
        return helpTopic(true, listTab_->areaEditorOpen(), false, false);
    const tacttab* tab = activeActTab();
    if (tab == nullptr) return 0;
    return helpTopic(false, false, tab->showsContents(), tab->severalActs());
}

void Tfkodex::tabChanged() {
    // An index of -1 also counts as the list tab; with no act tab every act flag below is false.
    const bool list = tabs_->currentIndex() <= 0;
    context_.listTab = list;
    const tacttab* tab = activeActTab();
    context_.textMode = tab && tab->textMode();
    context_.selection = tab && tab->hasSelection();
    context_.severalActs = tab && tab->severalActs();
    context_.pictures = tab && tab->hasPictures();
    context_.link = tab && tab->linkAtCaret();
    refreshActions();
    if (list) {
        setWindowTitle(listCaption());
        listTab_->grid()->setFocus();
    }
}

void Tfkodex::refreshActions() {
    actions_->refresh(context_);
    const bool zoom = zoomEnabled(context_);
    zoom_->setEnabled(zoom);
    zoomLabel_->setEnabled(zoom);
}

void Tfkodex::refreshHistoryCaptions() {
    // Called as the menus are about to show, so the captions name the act and provision current at
    // that moment; on the list tab the provision path stays empty.
    qint32 act = 0;
    QString path;
    if (tabs_->currentIndex() == 0) {
        act = listTab_->grid()->currentAct();
    } else if (const tacttab* tab = activeActTab()) {
        act = tab->currentAct();
        path = tab->provisionPathLabel();
    }
    action(QStringLiteral("ahistorynews"))
        ->setText(QStringLiteral("Zobrazit poslední změny v předpisu č. %1")
                      .arg(registers().acts.actLabel(act, false)));
    action(QStringLiteral("ahistoryprovision"))
        ->setText(QStringLiteral("Zobrazit historii ustanovení %1").arg(path));
}

bool Tfkodex::event(QEvent* event) {
    const int type = event->type();
    // Only event types from firstShown to showHistory3 are treated as messages; types in that
    // range that are not listed go to the base class.
    if (type < int(tkodexmessage::firstShown) || type > int(tkodexmessage::showHistory3))
        return QMainWindow::event(event);
    switch (static_cast<tkodexmessage>(type)) {
        case tkodexmessage::firstShown:
            firstShown();
            return true;
        case tkodexmessage::comeToFront:
            comeToFront();
            return true;
        case tkodexmessage::freeActTab:
            // The dynamic_cast skips an event of this type that is not a tkodexevent, and the
            // event still counts as handled.
            if (auto* message = dynamic_cast<tkodexevent*>(event)) freeActTab(message->tab());
            return true;
        case tkodexmessage::showPeriodicals:
        case tkodexmessage::showHistory1:
        case tkodexmessage::showHistory2:
        case tkodexmessage::showHistory3:
            // The four reopen messages are passed on with their type as a number.
            Q_EMIT reopenRequested(type);
            return true;
        default:
            return QMainWindow::event(event);
    }
}

void Tfkodex::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show sets the focus and status; posting firstShown makes it run after the
    // window is shown, once the event loop reaches the message.
    if (shownOnce_) return;
    shownOnce_ = true;
    tabChanged();
    listTab_->updateStatus();
    listTab_->grid()->setFocus();
    QCoreApplication::postEvent(this, new tkodexevent(tkodexmessage::firstShown));
}

void Tfkodex::firstShown() {
    const bool ready = data_ != nullptr && data_->ready();
    if (startup_.testMode) {
        // Without the data there is nothing to check; the run still ends, so that a batch job
        // waiting for it sees the protocol with the start-up error.
        if (ready) Q_EMIT selfCheckRequested();
        close();
        return;
    }
    // Outside test mode the introduction is offered only when the data is ready and the option
    // asks for it.
    if (ready && options().intro) Q_EMIT introductionRequested();
}

void Tfkodex::comeToFront() {
    if (!isVisible()) return;
    // Only the minimized flag is cleared, so a maximized window comes back maximized.
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    // Where windows cannot be raised, showing the window is all that is done.
    if (!kodex::ui::windowsCanBeRaised()) return;
    raise();
    activateWindow();
    if (QWindow* handle = windowHandle()) handle->requestActivate();
}

void Tfkodex::closeEvent(QCloseEvent* event) {
    // The edited area of law is saved when the window closes.
    try {
        closeAreaEditor();
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
    QMainWindow::closeEvent(event);
    // closed is emitted only when the base class accepted the close.
    if (event->isAccepted()) Q_EMIT closed();
}

void Tfkodex::showHelp() { kodex::ui::requestHelp(currentHelpTopic()); }

void Tfkodex::showAbout() {
    QString release;
    if (data_ && data_->release.present)
        release = QStringLiteral("Předpisy k %1 (do částky %2/%3 Sb.)")
                      .arg(shortDate(data_->release.date), data_->release.issueNumber,
                           data_->release.issueYear);
    Tfabout about(startup_.versionText, data_ ? data_->release.category : QString(), release, this);
    about.exec();
}

void Tfkodex::openBulletin() {
    if (!kodex::ui::openWithDesktop(startup_.bulletinFile))
        currentInteraction().error(QStringLiteral("Nemohu otevřít soubor\r\n%1")
                                       .arg(QDir::toNativeSeparators(startup_.bulletinFile)));
}

void Tfkodex::zoomSelected(int index) {
    // Ignored while zoom is disabled for the context and for index -1, which clearing the box or
    // having no step selected can give.
    if (!zoomEnabled(context_) || index < 0) return;
    usageCounters().count(usage::zoom);
    options().zoom = zoom_->itemData(index).toInt();
    Q_EMIT zoomChanged(options().zoom);
    // Focus goes back to the current page, so keys go on to it after the choice.
    if (QWidget* page = tabs_->currentWidget()) page->setFocus();
}

bool Tfkodex::eventFilter(QObject* watched, QEvent* event) {
    // Every event of the tab bar goes to tabBarMouse, so key events sent to the tab bar itself are
    // not previewed.
    if (watched == tabs_->tabBar()) return tabBarMouse(event);
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        return previewKey(watched, event);
    return false;
}

bool Tfkodex::tabBarMouse(QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Other buttons pass through; a right press selects the tab under the mouse and is swallowed,
    // and the release opens the popup of the now current tab.
    if (mouse->button() != Qt::RightButton) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        const int index = tabs_->tabBar()->tabAt(mouse->position().toPoint());
        if (index >= 0) tabs_->setCurrentIndex(index);
        return true;
    }
    QMenu* menu = tabs_->currentIndex() == 0 ? menus_.listPopup : menus_.actTabPopup;
    menu->popup(mouse->globalPosition().toPoint());
    return true;
}

bool Tfkodex::previewKey(QObject* watched, QEvent* event) {
    // Each key is seen once, by the widget that has the focus, before that widget acts on it;
    // the same event passed on to the widget's parents is not counted again.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this) return false;
    QWidget* focus = QApplication::focusWidget();
    // With a focus widget only events sent to it count; with none, only those sent to the window
    // itself.
    if (focus != nullptr ? widget != focus : widget != this) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers();
    if (event->type() == QEvent::ShortcutOverride) {
        const tkeypress press{key->key(), bool(mods & Qt::ShiftModifier),
                              bool(mods & Qt::ControlModifier), bool(mods & Qt::AltModifier)};
        const auto enabled = [this](const QString& name) {
            const QAction* a = action(name);
            return a != nullptr && a->isEnabled();
        };
        for (int code : keyActivities(press, enabled, actTextMode())) usageCounters().count(code);
        // ShortcutOverride is only counted, never consumed, so shortcuts and the key itself go on
        // as usual.
        return false;
    }
    // F11 with no modifier in editorial builds is swallowed, even when the statistics action is
    // disabled and nothing runs.
    if (key->key() == Qt::Key_F11 && startup_.editorial &&
        !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        QAction* statistics = action(QStringLiteral("astatistics"));
        if (statistics->isEnabled()) statistics->trigger();
        return true;
    }
    return false;
}

void Tfkodex::connectListCommands() {
    // The list commands and dialogs work on the list tab through this grid view.
    gridView_ = std::make_unique<tgridview>(*listTab_);
    // Every list command needs the list of the data module.
    const auto onList = [this](const char* name, std::function<void()> work) {
        connect(action(QLatin1String(name)), &QAction::triggered, this, [this, work] {
            // A command fired while there is no data module or no list does nothing.
            if (data_ != nullptr && data_->list) work();
        });
    };
    onList("afilter", [this] {
        showListTab();
        Tffilter::execute(this, *data_, *gridView_, false);
    });
    onList("afilterdate", [this] { Tffilter::execute(this, *data_, *gridView_, true); });
    onList("aset", [this] {
        // The area editor is closed before the set and order dialogs run.
        closeAreaEditor();
        showListTab();
        // The callback reaches the editor through areaPanel(), which builds the panel if it does
        // not exist yet.
        Tfset::execute(this, *data_, *gridView_, [this] {
            if (tareapanel* panel = areaPanel()) panel->openEditor();
        });
    });
    onList("asetdefinition", [this] {
        showListTab();
        if (tareapanel* panel = areaPanel()) panel->toggleEditor();
    });
    onList("aorder", [this] {
        closeAreaEditor();
        showListTab();
        Tforder::execute(this, *data_, *gridView_);
    });
    onList("afind", [this] {
        showListTab();
        Tffind::execute(this, *data_, *gridView_);
    });
    onList("akodex36", [this] {
        showListTab();
        applyEditorialLook(*data_, *gridView_);
    });
    onList("atiptricks", [this] { dialogs::ui::Tftiptricks::execute(this, data_->tadata); });
    connect(action(QStringLiteral("ahelpintro")), &QAction::triggered, this,
            [this] { dialogs::ui::Tfintro::execute(this); });
    // Esc ends the go-to-act search and shows the filter's list again.
    connect(listTab_->grid(), &tlistgrid::escapePressed, this, [this] {
        if (data_ != nullptr && data_->list) escapeSearch(*data_, *gridView_);
    });
}

tareapanel* Tfkodex::areaPanel() {
    // The panel is built on first need and only while a list exists; it returns nullptr otherwise.
    // Opening it shows its place on the list tab, and closing hides the place and gives the focus
    // back to the grid.
    if (areaPanel_ == nullptr && data_ != nullptr && data_->list) {
        QWidget* place = listTab_->areaEditorPanel();
        auto* layout = new QVBoxLayout(place);
        layout->setContentsMargins(0, 0, 0, 0);
        areaPanel_ = new tareapanel(*data_, *gridView_, place);
        layout->addWidget(areaPanel_);
        connect(areaPanel_, &tareapanel::opened, place, &QWidget::show);
        connect(areaPanel_, &tareapanel::closed, this, [this, place] {
            place->hide();
            listTab_->grid()->setFocus();
        });
    }
    return areaPanel_;
}

void Tfkodex::showListTab() { tabs_->setCurrentIndex(0); }

void Tfkodex::closeAreaEditor() {
    // Nothing happens when no panel was built or its editor is not open.
    if (areaPanel_ != nullptr && areaPanel_->isOpen()) areaPanel_->closeEditor();
}

}  // namespace kodex::list::ui
