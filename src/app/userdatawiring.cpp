// The wiring of the user's data.
#include "app/userdatawiring.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>

#include "core/config.h"
#include "core/counters.h"
#include "core/interaction.h"
#include "core/usagecodes.h"
#include "db/firebird.h"
#include "list/datetext.h"
#include "list/registers.h"
#include "list/ui/tfkodex.h"
#include "userdata/backup.h"
#include "userdata/ui/bookmarkpanel.h"
#include "userdata/ui/tfnote.h"
#include "userdata/ui/tfnotes.h"
#include "userdata/ui/tfrename.h"
#include "viewer/gutterpictures.h"
#include "viewer/labels.h"
#include "viewer/loader.h"
#include "viewer/ui/ttocgrid.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/twintext.h"
#include "viewer/ui/viewertabs.h"

namespace kodex::app {

namespace {

using viewer::ui::tviewkodex;
using viewer::ui::tviewtabsheet;

// Dynamic property set on a viewer once it carries the marks callback. install runs again on every
// stateChanged and captionChanged, and this flag turns those repeats into no-ops.
const char* const kMarksProperty = "kodexUserMarks";

// Builds the per-slot action names, e.g. slotAction("abmt", 3) gives "abmt3".
QString slotAction(const char* prefix, int slot) {
    return QLatin1String(prefix) + QString::number(slot);
}

// The digit of a key on the main keyboard's digit row: the X11 key codes 10 to 19 stand for
// 1 to 9 and 0 whatever the layout makes of them (a Czech layout gives letters without Shift),
// elsewhere the Qt key. -1 for any other key.
int digitOf(const QKeyEvent& key) {
    // Worked trace on xcb: scan 10 gives 10 - 9 = 1, scan 18 gives 9, and scan 19 maps to 0.
    const quint32 scan = key.nativeScanCode();
    if (scan >= 10 && scan <= 19 && QGuiApplication::platformName() == QLatin1String("xcb"))
        return scan == 19 ? 0 : int(scan) - 9;
    if (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9) return key.key() - Qt::Key_0;
    return -1;
}

// The first ordinary act tab provision of act with the own path; -1 when none.
qint32 provisionWithPath(tviewkodex& view, qint32 act, const QString& path) {
    // A linear scan where the first match wins. The returned index points into zone().provisions,
    // which is the form moveTo expects.
    const auto& provisions = view.zone().provisions;
    for (size_t i = 0; i < provisions.size(); ++i)
        if (provisions[i].act == act && provisions[i].path == path) return qint32(i);
    return -1;
}

// Only act tabs qualify, and the act is judged by the first provision alone. An empty zone never
// matches.
bool showsAct(tviewtabsheet& sheet, qint32 act) {
    if (sheet.kind() != viewer::kTabAct) return false;
    const auto& provisions = sheet.viewer()->zone().provisions;
    return !provisions.empty() && provisions.front().act == act;
}

// The TOC is hidden first so the caret lands in visible text. provision must be a valid index;
// callers take it from provisionWithPath, which returns only indexes that exist.
void moveTo(tviewkodex& view, qint32 provision) {
    if (view.tocShown()) view.hideToc();
    view.text()->setCaretPosition(view.zone().provisions[size_t(provision)].start, true);
    view.text()->setFocus();
}

}  // namespace

// Parented to host, so it is deleted with it. window.data() must be non-null here, which
// connectUserData checks. The onReloaded hooks are set before reloadAll, so the first load already
// repaints the marks and fills the panel.
tuserdata::tuserdata(list::ui::Tfkodex& window, viewer::ui::tviewertabhost& host)
    : QObject(&host),
      window_(window),
      host_(host),
      notes_(window.data()->dprofile, window.data()->uid),
      bookmarks_(window.data()->dprofile, window.data()->uid) {
    setObjectName(QStringLiteral("userdata"));
    notes_.onReloaded = [this] { refreshActiveMarks(); };
    bookmarks_.onReloaded = [this] {
        refreshActiveMarks();
        if (panel_) panel_->reloadItems();
    };

    // The panel gets a parent only through setWidget. The empty title widget and
    // NoDockWidgetFeatures leave the user no built-in way to move or close the dock. Hiding
    // therefore goes through the panel's closeRequested, which also records the option.
    panel_ = new userdata::ui::tbookmarkpanel(bookmarks_);
    dock_ = new QDockWidget(&window);
    dock_->setObjectName(QStringLiteral("dockzalozky"));
    dock_->setWidget(panel_);
    dock_->setTitleBarWidget(new QWidget(dock_));
    dock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    window.addDockWidget(Qt::RightDockWidgetArea, dock_);
    window.resizeDocks({dock_}, {100}, Qt::Horizontal);
    dock_->setVisible(options().panelBookmarks);
    connect(panel_, &userdata::ui::tbookmarkpanel::closeRequested, this, [this] {
        dock_->hide();
        options().panelBookmarks = false;
    });
    connect(panel_, &userdata::ui::tbookmarkpanel::activated, this, &tuserdata::panelActivated);
    connect(panel_, &userdata::ui::tbookmarkpanel::deleteRequested, this, &tuserdata::panelDelete);
    connect(panel_, &userdata::ui::tbookmarkpanel::menuRequested, this, &tuserdata::panelMenu);

    // Loads both stores, then wires the actions. The marks are then installed on the tabs already
    // open and on each tab the host creates later.
    reloadAll();
    connectActions();
    for (tviewtabsheet* sheet : host.sheets()) installMarks(sheet);
    connect(&host, &viewer::ui::tviewertabhost::sheetCreated, this,
            [this](tviewtabsheet* sheet) { installMarks(sheet); });
    // An application-wide filter sees Ctrl+digit before any widget or window shortcut can take it.
    // The destructor removes it again.
    qApp->installEventFilter(this);
}

tuserdata::~tuserdata() { qApp->removeEventFilter(this); }

// Each store reloads on its own, so a database error in the notes still lets the bookmarks load.
// Errors are reported, never thrown to the caller.
void tuserdata::reloadAll() {
    try {
        notes_.reload();
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
    try {
        bookmarks_.reload();
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
}

// Any active sheet of the host counts as an act tab being active. This decides whether a bookmark
// can be placed at the current place.
bool tuserdata::actTabActive() const { return host_.activeSheet() != nullptr; }

void tuserdata::installMarks(tviewtabsheet* sheet) {
    const auto install = [this, sheet] {
        tviewkodex* view = sheet->viewer();
        if (view == nullptr || view->property(kMarksProperty).toBool()) return;
        view->setProperty(kMarksProperty, true);
        // The results are cached in each provision, keyed by the store's generation. Example: with
        // the store at generation 3 and p.bookmarkGen 2, slotOf is asked once and 3 is stored, so
        // later paints reuse p.bookmarkNo. Generation 0 means the store is not loaded: the
        // bookmark mark is -1 and no note mark is shown.
        view->setUserMarks([this](viewer::tprovision& p, viewer::tprovisionmarks& marks) {
            const qint32 bookmarkGen = qint32(bookmarks_.generation());
            if (bookmarkGen != 0 && p.bookmarkGen != bookmarkGen) {
                p.bookmarkNo = qint8(bookmarks_.slotOf(p.act, p.firstPath));
                p.bookmarkGen = bookmarkGen;
            }
            marks.bookmark = bookmarkGen == 0 ? qint8(-1) : p.bookmarkNo;
            const qint32 noteGen = qint32(notes_.generation());
            if (noteGen != 0 && p.noteGen != noteGen) {
                p.hasNote = notes_.exists(p.act, p.firstPath) ? 1 : 0;
                // The hint is cleared first so a deleted note leaves no stale text. It is read
                // again only when a note exists and a data connection is available.
                p.noteText.clear();
                if (p.hasNote != 0) {
                    const viewer::tviewercontext context = host_.context();
                    try {
                        if (context.data) p.noteText = notes_.hintText(*context.data, p.firstId);
                    } catch (const db::Error&) {
                        // A hint that cannot be read now is left out; the mark stays.
                    }
                }
                p.noteGen = noteGen;
            }
            marks.note = noteGen != 0 && p.hasNote != 0;
        });
    };
    // Called at once and again on each state or caption change, because a reused tab gets a new
    // viewer. The property guard keeps repeated calls harmless.
    install();
    // A reused tab gets a new viewer: it takes the marks when it first reports.
    connect(sheet, &tviewtabsheet::stateChanged, this, install);
    connect(sheet, &tviewtabsheet::captionChanged, this, install);
    connect(sheet, &tviewtabsheet::noteRequested, this,
            [this, sheet](qint32 provision) { openNoteOf(*sheet, provision); });
}

// Only the active tab is repainted. Other tabs have provisions whose cached generation no longer
// matches the store, so their marks are recomputed when the callback next runs for them.
void tuserdata::refreshActiveMarks() {
    if (tviewtabsheet* sheet = host_.activeSheet()) {
        sheet->viewer()->text()->viewport()->update();
        sheet->viewer()->toc()->viewport()->update();
    }
}

void tuserdata::connectActions() {
    // Connects an action of the main window to work, with this object as the context.
    const auto on = [this](const QString& name, std::function<void()> work) {
        connect(window_.action(name), &QAction::triggered, this, std::move(work));
    };
    on(QStringLiteral("apoznamka"), [this] {
        if (tviewtabsheet* sheet = host_.activeSheet())
            openNoteOf(*sheet, sheet->viewer()->currentProvision());
    });
    on(QStringLiteral("apoznamky"), [this] {
        try {
            userdata::ui::Tfnotes::execute(
                &window_, notes_, order_, [this](const userdata::tnotekey& key) {
                    userdata::ui::Tfnote::open(&window_, notes_, key, false, window_.windowTitle());
                });
        } catch (const db::Error& e) {
            currentInteraction().error(e.message());
        }
    });
    // Three actions per slot. abmg goes to the bookmark and abmr renames it. abmt toggles the
    // bookmark at the current provision when an act tab is active; on the act list it can only
    // clear the slot.
    for (int slot = 0; slot < userdata::kBookmarkSlots; ++slot) {
        on(slotAction("abmg", slot), [this, slot] { goToBookmark(slot); });
        on(slotAction("abmt", slot), [this, slot] {
            if (actTabActive()) {
                toggleAtCurrentPlace(slot, false);
            } else {
                try {
                    bookmarks_.clear(slot);
                } catch (const db::Error& e) {
                    currentInteraction().error(e.message());
                }
            }
        });
        on(slotAction("abmr", slot), [this, slot] { renameBookmark(slot); });
    }
    // The panel's context-menu actions act on menuSlot_, the slot whose menu panelMenu last
    // opened.
    on(QStringLiteral("apbmgoto"), [this] { goToBookmark(menuSlot_); });
    on(QStringLiteral("apbmcreate"), [this] { toggleAtCurrentPlace(menuSlot_, true); });
    on(QStringLiteral("apbmdelete"), [this] { panelDelete(menuSlot_); });
    on(QStringLiteral("apbmrename"), [this] { renameBookmark(menuSlot_); });
    on(QStringLiteral("azalozkypanel"), [this] {
        dock_->setVisible(!dock_->isVisible());
        options().panelBookmarks = dock_->isVisible();
    });
    on(QStringLiteral("aprofilesbackup"), [this] { backup(); });
    on(QStringLiteral("aprofilesrestore"), [this] { restore(); });
    // Each bookmark's items show its digit, drawn as the gutter draws it.
    const viewer::tgutterpictures pictures = viewer::makeGutterPictures(16);
    for (int slot = 0; slot < userdata::kBookmarkSlots; ++slot) {
        const QIcon digit(QPixmap::fromImage(pictures.bookmarks[size_t(slot)]));
        for (const char* prefix : {"abmg", "abmt", "abmr"})
            window_.action(slotAction(prefix, slot))->setIcon(digit);
    }
    // The texts and enabled states are rebuilt each time the menu opens. They depend on current
    // names and on whether an act tab is active, and no other code keeps them current.
    if (QMenu* menu = window_.menus().bookmarks)
        connect(menu, &QMenu::aboutToShow, this, &tuserdata::refreshBookmarkMenus);
}

// Example: slot 4 is empty and the act list is shown. "Jdi na záložku 4" and rename are disabled,
// and "Vložit záložku 4" is disabled too, since the slot is unassigned and no act tab is active.
void tuserdata::refreshBookmarkMenus() {
    const bool act = actTabActive();
    for (int slot = 0; slot < userdata::kBookmarkSlots; ++slot) {
        const bool assigned = bookmarks_.assigned(slot);
        const QString name = bookmarks_.displayName(slot);
        QAction* go = window_.action(slotAction("abmg", slot));
        go->setText(QStringLiteral("Jdi na záložku %1 - %2").arg(slot).arg(name));
        go->setEnabled(assigned);
        QAction* toggle = window_.action(slotAction("abmt", slot));
        toggle->setText(assigned ? QStringLiteral("Zrušit záložku %1 - %2").arg(slot).arg(name)
                                 : QStringLiteral("Vložit záložku %1").arg(slot));
        toggle->setEnabled(assigned || act);
        QAction* rename = window_.action(slotAction("abmr", slot));
        rename->setText(QStringLiteral("Přejmenovat záložku %1 - %2").arg(slot).arg(name));
        rename->setEnabled(assigned);
    }
}

// A provision index out of range, or a level with no note key, leaves key empty and gives the "not
// found" message. openOrCreate reports whether the note is new, and the note window is told so.
void tuserdata::openNoteOf(tviewtabsheet& sheet, qint32 provision) {
    const viewer::txzonerec& zone = sheet.viewer()->zone();
    const viewer::tviewercontext context = host_.context();
    if (context.data == nullptr || context.registers == nullptr) return;
    try {
        std::optional<userdata::tnotekey> key;
        qint32 idh = 0;
        if (provision >= 0 && size_t(provision) < zone.provisions.size()) {
            idh = zone.provisions[size_t(provision)].idh;
            key = userdata::noteKeyOfLevel(*context.data, idh);
        }
        if (!key) {
            currentInteraction().error(QStringLiteral("Ustanovení nebylo nalezeno"));
            return;
        }
        const QString name = userdata::noteName(*context.data, *context.registers, idh);
        const bool created = notes_.openOrCreate(*key, name);
        userdata::ui::Tfnote::open(&window_, notes_, *key, created, window_.windowTitle());
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
}

// Search order: first the active tab if it shows the act and the path; then any other tab that
// does, which is brought to the front; otherwise a new tab opens the version.
void tuserdata::goToBookmark(int slot) {
    if (!bookmarks_.assigned(slot)) return;
    const userdata::tbookmarkslot mark = bookmarks_.slot(slot);
    if (tviewtabsheet* active = host_.activeSheet(); active && showsAct(*active, mark.act)) {
        const qint32 provision = provisionWithPath(*active->viewer(), mark.act, mark.path);
        if (provision >= 0) {
            moveTo(*active->viewer(), provision);
            return;
        }
    }
    for (tviewtabsheet* sheet : host_.sheets()) {
        if (!showsAct(*sheet, mark.act)) continue;
        const qint32 provision = provisionWithPath(*sheet->viewer(), mark.act, mark.path);
        if (provision < 0) continue;
        window_.tabs()->setCurrentWidget(sheet);
        moveTo(*sheet->viewer(), provision);
        return;
    }
    const viewer::tviewercontext context = host_.context();
    if (context.data == nullptr || context.registers == nullptr) return;
    const list::tregisters& registers = *context.registers;
    const qint32 working = context.workingDate;
    const auto [from, until] = registers.acts.actDates(mark.act);
    qint32 date = working;
    const auto ask = [working](qint32 other) {
        return currentInteraction().question(
            QStringLiteral("Předpis není účinný k  %1\r\n\r\nChcete jej zobrazit k  %2 ?")
                .arg(list::dateText(working), list::dateText(other)),
            true);
    };
    // Example: working date 100 and the act is valid until 80. The user is asked about 80 and, on
    // yes, the date becomes 80. until 0 means no end date; declining either question opens
    // nothing.
    if (until != 0 && until < working) {
        if (!ask(until)) return;
        date = until;
    } else if (from > working) {
        if (!ask(from)) return;
        date = from;
    }
    try {
        const list::tversionref version = registers.versionOnDate(mark.act, date, true);
        if (!version.found) return;
        db::Statement st(*context.data);
        // Scans the version's levels in order and keeps the first whose provision's predecessor
        // has the bookmark's path. When none matches, level stays -1 and the version still opens.
        st.prepare(QStringLiteral(
            "select H.ID, V.CESTA from HLADINY H, USTANOVENI U, USTANOVENI V "
            "where H.ID>=:HZ and H.ID<=:HK and U.ID=H.USTANOVENI and V.ID=U.PREDCHUDCE "
            "order by H.ID"));
        st.setInt(QStringLiteral("HZ"), version.firstLevel);
        st.setInt(QStringLiteral("HK"), version.lastLevel);
        st.execute();
        qint32 level = -1;
        while (st.next()) {
            if (st.getString(1) == mark.path) {
                level = qint32(st.getInt(0));
                break;
            }
        }
        // The statement is closed before the loader opens the version on the same connection.
        st.close();
        viewer::tloader loader(context, host_);
        loader.openVersion(version.changeEvent, level, viewer::kTabAct, 0, date);
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
}

// The slot and the current provision are checked first, so a bad slot or no current provision does
// nothing. The label passed to the store is the provision's path label, cut to
// kBookmarkNameLength.
void tuserdata::toggleAtCurrentPlace(int slot, bool explicitly) {
    tviewtabsheet* sheet = host_.activeSheet();
    if (sheet == nullptr || slot < 0 || slot >= userdata::kBookmarkSlots) return;
    tviewkodex& view = *sheet->viewer();
    const qint32 index = view.currentProvision();
    const viewer::txzonerec& zone = view.zone();
    if (index < 0 || size_t(index) >= zone.provisions.size()) return;
    const viewer::tprovision& p = zone.provisions[size_t(index)];
    try {
        bookmarks_.toggle(slot, p.act, p.path,
                          viewer::pathLabel(zone, index, userdata::kBookmarkNameLength, true),
                          explicitly);
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
}

void tuserdata::renameBookmark(int slot) {
    try {
        userdata::ui::renameBookmark(bookmarks_, slot, userdata::ui::renameDialogPrompt(&window_));
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
}

// Each keystroke is counted twice, once as the general action and once as done by key. The true
// result tells eventFilter the key was used.
bool tuserdata::bookmarkKey(int digit, bool shift) {
    if (shift) {
        usageCounters().count(usage::toggleBookmark);
        usageCounters().count(usage::toggleBookmarkKey);
        toggleAtCurrentPlace(digit, true);
    } else {
        usageCounters().count(usage::goToBookmark);
        usageCounters().count(usage::goToBookmarkKey);
        goToBookmark(digit);
    }
    return true;
}

// An assigned slot is opened. An empty slot is offered for insertion only when an act tab is
// active; on the act list nothing happens.
void tuserdata::panelActivated(int slot) {
    if (bookmarks_.assigned(slot)) {
        goToBookmark(slot);
    } else if (actTabActive() &&
               currentInteraction().question(QStringLiteral("Vložit záložku %1").arg(slot), true)) {
        toggleAtCurrentPlace(slot, true);
    }
}

// The question defaults to no, so the bookmark is removed only on an explicit yes.
void tuserdata::panelDelete(int slot) {
    if (!bookmarks_.assigned(slot)) return;
    if (!currentInteraction().question(
            QStringLiteral("Zrušit záložku %1 - %2").arg(slot).arg(bookmarks_.slot(slot).name),
            false))
        return;
    try {
        bookmarks_.clear(slot);
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
}

// The four shared actions are relabelled on every opening. Hidden items are also disabled, so they
// cannot fire. popup does not block and the menu deletes itself on close, so menuSlot_ carries the
// slot until an action is triggered.
void tuserdata::panelMenu(int slot, const QPoint& global) {
    menuSlot_ = slot;
    const bool assigned = bookmarks_.assigned(slot);
    const QString name = bookmarks_.displayName(slot);
    const QIcon icon = window_.action(slotAction("abmt", slot))->icon();
    struct titem {
        const char* action;
        QString caption;
        bool visible;
    };
    const titem items[] = {
        {"apbmgoto", QStringLiteral("Jdi na záložku %1 - %2").arg(slot).arg(name), assigned},
        {"apbmcreate", QStringLiteral("Vložit záložku %1").arg(slot), !assigned && actTabActive()},
        {"apbmdelete", QStringLiteral("Zrušit záložku %1 - %2").arg(slot).arg(name), assigned},
        {"apbmrename", QStringLiteral("Přejmenovat záložku %1 - %2").arg(slot).arg(name), assigned},
    };
    auto* menu = new QMenu(&window_);
    menu->setObjectName(QStringLiteral("pmzalozky"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const titem& item : items) {
        QAction* action = window_.action(QLatin1String(item.action));
        action->setText(item.caption);
        action->setIcon(icon);
        action->setVisible(item.visible);
        action->setEnabled(item.visible);
        menu->addAction(action);
    }
    menu->popup(global);
}

// Loops until a usable file is chosen or the dialog is cancelled, which returns an empty string.
// Only a save checks the extension. The folder of an accepted file is remembered for the next
// time.
QString tuserdata::chooseBackupFile(bool save) {
    QFileDialog dialog(&window_,
                       save ? QStringLiteral("Vyberte soubor, do kterého chcete data zazálohovat")
                            : QStringLiteral("Vyberte soubor, ze kterého chcete data obnovit"),
                       options().backup, QStringLiteral("*.fdb"));
    dialog.setObjectName(save ? QStringLiteral("sdbackup") : QStringLiteral("odbackup"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("fdb"));
    dialog.setSizeGripEnabled(true);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        const QString file = dialog.selectedFiles().first();
        if (!save || userdata::backupExtensionAccepted(file)) {
            options().backup = QFileInfo(file).absolutePath();
            return file;
        }
        // The dialog stays: it is shown again with the refused name.
        currentInteraction().error(userdata::backupExtensionMessage());
        dialog.selectFile(QFileInfo(file).fileName());
    }
}

void tuserdata::backup() {
    const QString file = chooseBackupFile(true);
    if (file.isEmpty()) return;
    try {
        const userdata::tbackupcounts counts =
            userdata::backupUserData(window_.data()->dprofile, notes_.uid(), file);
        currentInteraction().information(userdata::backupMessage(counts));
    } catch (const db::Error& e) {
        currentInteraction().error(e.message());
    }
}

// Both stores reload after a failure as well, so they show whatever the profile holds now.
void tuserdata::restore() {
    const QString file = chooseBackupFile(false);
    if (file.isEmpty()) return;
    try {
        const userdata::tbackupcounts counts = userdata::restoreUserData(
            window_.data()->dprofile, notes_.uid(), file,
            [](const QString& question) { return currentInteraction().question(question, false); });
        reloadAll();
        currentInteraction().information(userdata::restoreMessage(counts));
    } catch (const db::Error& e) {
        reloadAll();
        currentInteraction().error(e.message());
    }
}

// Both ShortcutOverride and KeyPress are taken: accepting the override keeps the window's
// shortcuts from claiming the key. The action runs only on KeyPress, so one keystroke acts once.
// Only keys aimed at widgets of the main window count, with Ctrl held and Alt not held. Example:
// Ctrl+Shift+3 toggles slot 3, and Ctrl+3 goes to it.
bool tuserdata::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != &window_) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers();
    if (!(mods & Qt::ControlModifier) || (mods & Qt::AltModifier)) return false;
    const int digit = digitOf(*key);
    if (digit < 0) return false;
    key->accept();
    if (event->type() == QEvent::KeyPress) bookmarkKey(digit, mods & Qt::ShiftModifier);
    return true;
}

// Returns nullptr when there is no ready data, and no wiring is made then. Otherwise the object
// belongs to host as its parent.
tuserdata* connectUserData(list::ui::Tfkodex& window, viewer::ui::tviewertabhost& host) {
    if (window.data() == nullptr || !window.data()->ready()) return nullptr;
    return new tuserdata(window, host);
}

}  // namespace kodex::app
