// The command table and its rules.
#include "list/commands.h"

#include <Qt>
#include <string_view>
#include <unordered_map>

#include "core/usagecodes.h"

namespace kodex::list {
namespace {

// Builds one table entry. Its defaults leave the entry with no activity, unavailable and visible
// in every mode, so an entry is counted or enabled only when the table passes those arguments. The
// name goes through fromLatin1, so names must be plain Latin-1 text.
tcommand command(const char* name, const QString& caption, QStringList shortcuts = {},
                 int activity = -1, bool available = false, bool editorialOnly = false) {
    tcommand c;
    c.name = QString::fromLatin1(name);
    c.caption = caption;
    c.shortcuts = std::move(shortcuts);
    c.activity = activity;
    c.available = available;
    c.editorialOnly = editorialOnly;
    return c;
}

// Called only from commands(), so the table is built once. commands() promises table order, and
// findCommand stores positions in this vector, so the order here is the order callers see.
std::vector<tcommand> buildCommands() {
    // Every entry in this build passes kWorks, including the bookmark and panel entries added
    // below. So available is true throughout, and commandEnabled decides by the context alone.
    constexpr bool kWorks = true;
    std::vector<tcommand> list{
        command("aprint", QStringLiteral("Tisk"), {QStringLiteral("Ctrl+P")}, usage::print, kWorks),
        command("aexport", QStringLiteral("Export"), {}, usage::exportText, kWorks),
        command("aexporthromadny", QStringLiteral("Hromadný export textů"), {}, -1, kWorks, true),
        command("aexit", QStringLiteral("Konec"), {}, -1, kWorks),
        command("acopy", QStringLiteral("Kopírovat"),
                {QStringLiteral("Ctrl+C"), QStringLiteral("Ctrl+Ins")}, -1, kWorks),
        command("aselectall", QStringLiteral("Vybrat vše"), {QStringLiteral("Ctrl+A")}, -1, kWorks),
        command("aupdate", QStringLiteral("&Aktualizace"), {}, -1, kWorks, true),
        command("asearch", QStringLiteral("Hledání slov"), {QStringLiteral("Ctrl+F")},
                usage::wordSearch, kWorks),
        command("asearchexpand", QStringLiteral("Zobrazit celý předpis"), {},
                usage::searchShowWholeAct, kWorks),
        command("ahelp", QStringLiteral("Nápověda"), {QStringLiteral("F1")}, -1, kWorks),
        command("ahelpcontent", QStringLiteral("Obsah nápovědy"), {}, -1, kWorks),
        command("ahelpintro", QStringLiteral("Úvod"), {}, usage::introduction, kWorks),
        command("atiptricks", QStringLiteral("Tipy a triky"), {}, -1, kWorks),
        command("aabout", QStringLiteral("O programu ..."), {}, -1, kWorks),
        command("apoznamka", QStringLiteral("Poznámka uživatele"), {QStringLiteral("F6")}, -1,
                kWorks),
        command("apoznamky", QStringLiteral("Poznámky uživatele"), {}, usage::notesList, kWorks),
        command("afilter", QStringLiteral("Filtr"), {QStringLiteral("Ctrl+T")}, usage::filter,
                kWorks),
        command("afilterdate", QString(), {}, -1, kWorks),
        command("aset", QStringLiteral("Oblast práva"), {QStringLiteral("Ctrl+B")}, usage::area,
                kWorks),
        // Counted only when it opens the editor, so the handler counts it.
        command("asetdefinition", QStringLiteral("Definovat vlastní oblast práva"), {}, -1, kWorks),
        command("aorder", QStringLiteral("Pořadí předpisů"), {QStringLiteral("Ctrl+R")},
                usage::listOrder, kWorks),
        command("afind", QStringLiteral("Jdi na předpis"),
                {QStringLiteral("Ctrl+J"), QStringLiteral("Ctrl+N")}, usage::goToAct, kWorks),
        command("afindsection", QStringLiteral("Jdi na paragraf"), {QStringLiteral("Ctrl+G")},
                usage::goToParagraph, kWorks),
        command("adigest", QStringLiteral("Periodika"), {}, usage::periodicals, kWorks),
        command("adisplaynovels", QStringLiteral("Jak zobrazit novelizovaná místa"), {},
                usage::amendedPlaces, kWorks),
        command("aoptions", QStringLiteral("Možnosti"), {}, usage::options, kWorks),
        command("ainfo", QStringLiteral("Zobrazit všeobecné informace"), {QStringLiteral("Ctrl+I")},
                usage::actInfo, kWorks),
        command("anovely", QStringLiteral("Zobrazit novely"), {QStringLiteral("Ctrl+O")},
                usage::amendments, kWorks),
        command("aprovadecky", QStringLiteral("Zobrazit prováděčky"), {QStringLiteral("Ctrl+D")},
                usage::implementingActs, kWorks),
        command("ahistorynews", QStringLiteral("Zobrazit poslední změny v předpisu"), {},
                usage::latestChanges, kWorks),
        command("ahistorynewsall", QStringLiteral("Co je nového ve všech předpisech"), {},
                usage::whatIsNewAll, kWorks),
        command("ahistorynewsfiltered", QStringLiteral("Co je nového v odfiltrovaných předpisech"),
                {}, usage::whatIsNewFiltered, kWorks),
        command("ahistoryprovision", QStringLiteral("Zobrazit historii ustanovení"), {},
                usage::provisionHistory, kWorks),
        command("areferences", QStringLiteral("Odkazy a citace"), {}, usage::referencesAndCitations,
                kWorks),
        command("aimages", QStringLiteral("Prohlížení obrázků"), {}, usage::pictures, kWorks),
        // F11 runs it in editorial mode through the window's key handling, not as a shortcut.
        command("astatistics", QStringLiteral("Uživatelská statistika"), {}, usage::statistics,
                kWorks),
        // Counted only when the user agrees to its question, so the look counts it.
        command("akodex36", QStringLiteral("Nastavit vzhled \"Kodex verze 3.6\""), {}, -1, kWorks),
        command("aprofilesbackup", QStringLiteral("Zálohování uživatelských dat"), {}, -1, kWorks),
        command("aprofilesrestore", QStringLiteral("Obnovení uživatelských dat ze zálohy"), {}, -1,
                kWorks),
        command("azalozkypanel", QStringLiteral("Zobrazit/skrýt panel záložky"), {}, -1, kWorks),
        command("abulletin", QStringLiteral("Bulletin"), {}, -1, kWorks),
        command("aclose", QStringLiteral("Zavřít"), {}, -1, kWorks),
        command("aopenhref", QStringLiteral("Otevřít"), {}, -1, kWorks),
        command("aopenhrefnew", QStringLiteral("Otevřít na nové stránce"), {}, -1, kWorks),
    };
    // The bookmark commands: go to, set or clear, rename, each for bookmarks 0 to 9, and the
    // four of the bookmark panel's pop-up menu. Their captions are rewritten from the bookmark
    // slots whenever their menu opens.
    for (const char* prefix : {"abmg", "abmt", "abmr"}) {
        // Gives thirty entries, ten per prefix; for example prefix "abmg" and digit 3 give name
        // "abmg3" and caption "Záložka &3", where the ampersand makes the digit the menu
        // accelerator. The prefix is compared through string_view because comparing two const
        // char* directly would compare addresses, not text.
        for (int digit = 0; digit <= 9; ++digit) {
            // Going to a bookmark counts 88 and setting or clearing one 90 from the menu; the
            // keys count their own pair instead of triggering these actions.
            const int activity = prefix == std::string_view("abmg")   ? usage::goToBookmark
                                 : prefix == std::string_view("abmt") ? usage::toggleBookmark
                                                                      : -1;
            // command() takes the name as a const char*, so the digit is appended to the name
            // afterwards.
            tcommand c =
                command(prefix, QStringLiteral("Záložka &%1").arg(digit), {}, activity, kWorks);
            c.name += QString::number(digit);
            list.push_back(c);
        }
    }
    // The panel's pop-up entries get empty captions and count no activity.
    for (const char* name : {"apbmgoto", "apbmcreate", "apbmdelete", "apbmrename"})
        list.push_back(command(name, QString(), {}, -1, kWorks));
    return list;
}

// Commands that act on an open act and are therefore disabled on the list tab.
bool needsActTab(const QString& name) {
    // Built once on first call; contains() scans these ten names linearly.
    static const QStringList names{QStringLiteral("acopy"),
                                   QStringLiteral("aselectall"),
                                   QStringLiteral("afindsection"),
                                   QStringLiteral("apoznamka"),
                                   QStringLiteral("ahistoryprovision"),
                                   QStringLiteral("asearchexpand"),
                                   QStringLiteral("aimages"),
                                   QStringLiteral("aclose"),
                                   QStringLiteral("aopenhref"),
                                   QStringLiteral("aopenhrefnew")};
    return names.contains(name);
}

}  // namespace

// Function-local static, so it is built on the first call and lives until the program ends.
// findCommand depends on that lifetime, because it hands out pointers into this vector.
const std::vector<tcommand>& commands() {
    static const std::vector<tcommand> table = buildCommands();
    return table;
}

const tcommand* findCommand(const QString& name) {
    // The name-to-position index is built on the first lookup. emplace does not overwrite, so if a
    // name appeared twice the first entry would win.
    static const std::unordered_map<QString, size_t> index = [] {
        std::unordered_map<QString, size_t> map;
        for (size_t i = 0; i < commands().size(); ++i) map.emplace(commands()[i].name, i);
        return map;
    }();
    const auto it = index.find(name);
    // Unknown names give nullptr; for example "abmg10" is not in the table, because the digits run
    // only from 0 to 9.
    return it == index.end() ? nullptr : &commands()[it->second];
}

// The checks run in a fixed order: unknown or unavailable first, then the tab rule, then exactly
// one per-command rule, since each one returns. For example, "acopy" on the list tab is false at
// the tab rule before textMode is looked at. On an act tab in text mode without a selection it is
// also false. Names with no rule here, such as "aprint", are enabled whenever they are available.
bool commandEnabled(const QString& name, const tcommandcontext& c) {
    const tcommand* command = findCommand(name);
    if (command == nullptr || !command->available) return false;
    if (c.listTab && needsActTab(name)) return false;
    if (name == QLatin1String("acopy")) return c.textMode && c.selection;
    if (name == QLatin1String("aselectall")) return c.textMode;
    if (name == QLatin1String("aopenhref") || name == QLatin1String("aopenhrefnew"))
        return c.textMode && c.link;
    // Going to a paragraph needs a single act, so it is off in a view of several acts.
    if (name == QLatin1String("afindsection")) return !c.severalActs;
    if (name == QLatin1String("asearchexpand")) return c.severalActs && c.wordSearch;
    if (name == QLatin1String("aimages")) return c.pictures;
    if (name == QLatin1String("ahistoryprovision") || name == QLatin1String("ahistorynews"))
        return c.latestChanges;
    if (name == QLatin1String("asearch")) return c.wordSearch;
    if (name == QLatin1String("akodex36")) return c.editorialLook;
    if (name == QLatin1String("abulletin")) return c.bulletin;
    return true;
}

// Only the active tab matters; the other context fields are ignored.
bool zoomEnabled(const tcommandcontext& context) { return !context.listTab; }

// The Ctrl branch returns on its own, so Ctrl+F1 counts nothing. Shift or Alt held together with
// Ctrl does not matter, so Ctrl+Shift+P still counts the print key while printing is enabled. For
// example, Ctrl+N with "afind" enabled gives {goToActKey}.
std::vector<int> keyActivities(const tkeypress& key,
                               const std::function<bool(const QString&)>& enabled,
                               bool actTextMode) {
    struct tctrlkey {
        int key;
        const char* action;  // nullptr: counted while an act tab shows text
        int activity;
    };
    // Each key appears once in this table and the scan does not stop early, so the Ctrl branch
    // yields at most one code.
    static const tctrlkey ctrlKeys[] = {
        {Qt::Key_A, "aselectall", usage::selectAllKey},
        {Qt::Key_B, "aset", usage::areaKey},
        {Qt::Key_C, "acopy", usage::copyKey},
        {Qt::Key_D, "aprovadecky", usage::implementingActsKey},
        {Qt::Key_F, "asearch", usage::wordSearchKey},
        {Qt::Key_I, "ainfo", usage::actInfoKey},
        {Qt::Key_J, "afind", usage::goToActKey},
        {Qt::Key_N, "afind", usage::goToActKey},
        {Qt::Key_O, "anovely", usage::amendmentsKey},
        {Qt::Key_P, "aprint", usage::printKey},
        {Qt::Key_R, "aorder", usage::listOrderKey},
        {Qt::Key_T, "afilter", usage::filterKey},
        {Qt::Key_Up, nullptr, usage::previousParagraphKey},
        {Qt::Key_Down, nullptr, usage::nextParagraphKey},
    };
    std::vector<int> codes;
    if (key.ctrl) {
        for (const tctrlkey& k : ctrlKeys) {
            if (k.key != key.key) continue;
            // Rows without an action depend only on actTextMode; the other rows ask the caller's
            // enabled callback with the action's name.
            if (k.action ? enabled(QString::fromLatin1(k.action)) : actTextMode)
                codes.push_back(k.activity);
        }
        return codes;
    }
    // Shift or Alt without Ctrl counts nothing, so Shift+F1 gives an empty list.
    if (key.shift || key.alt) return codes;
    if (key.key == Qt::Key_F1) codes.push_back(usage::helpKey);
    if (key.key == Qt::Key_F6 && actTextMode) codes.push_back(usage::noteViewKey);
    return codes;
}

// The list tab is tested first, so showsContents and severalActs are ignored there. On an act tab
// the table of contents wins over a view of several acts: an act tab that shows contents in a view
// of several acts gives 106, not 107.
int helpTopic(bool listTab, bool areaEditorOpen, bool showsContents, bool severalActs) {
    if (listTab) return areaEditorOpen ? 110 : 101;
    if (showsContents) return 106;
    return severalActs ? 107 : 105;
}

}  // namespace kodex::list
