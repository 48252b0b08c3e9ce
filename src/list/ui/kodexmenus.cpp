// The main window's menus and toolbar.
#include "list/ui/kodexmenus.h"

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "core/ui/menuhelper.h"
#include "list/ui/kodexactions.h"

namespace kodex::list::ui {
namespace {

using kodex::ui::addActionItems;
using kodex::ui::addBoundItem;

// One menu item: the action and the caption it has in this menu; an empty name is a separator.
struct titem {
    // The action's command name; nullptr makes the item a separator.
    const char* action;
    // An empty caption adds the action with its own caption; any other caption goes through
    // addBoundItem.
    QString caption;
};

QMenu* addMenu(QMenuBar* bar, const char* name, const QString& title, const tkodexactions& actions,
               const std::vector<titem>& items) {
    QMenu* menu = bar->addMenu(title);
    menu->setObjectName(QLatin1String(name));
    for (const titem& item : items) {
        if (item.action == nullptr) {
            menu->addSeparator();
            continue;
        }
        // An unknown name yields nullptr from the actions.
        QAction* action = actions[QLatin1String(item.action)];
        if (item.caption.isEmpty())
            menu->addAction(action);
        else
            addBoundItem(menu, action, item.caption);
    }
    return menu;
}

QList<QAction*> named(const tkodexactions& actions, const std::vector<const char*>& names) {
    QList<QAction*> list;
    // A nullptr name stays as a null entry in the same position of the list.
    for (const char* name : names) list << (name ? actions[QLatin1String(name)] : nullptr);
    return list;
}

}  // namespace

tkodexmenus buildMenus(QMainWindow* window, const tkodexactions& actions) {
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("mmkodex"));
    // Only the family changes: the bar keeps its current point size.
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(bar->font().pointSizeF());
    bar->setFont(tahoma);
    const titem separator{nullptr, QString()};
    tkodexmenus m;
    m.kodex = addMenu(bar, "mkodex", QStringLiteral("&Kodex"), actions,
                      {{"adigest", QStringLiteral("&Periodika")},
                       {"apoznamka", QStringLiteral("P&oznámka uživatele")},
                       {"apoznamky", QStringLiteral("Po&známky uživatele")},
                       {"aimages", QStringLiteral("P&rohlížení obrázků")},
                       {"aprint", QStringLiteral("&Tisk")},
                       {"aexport", QStringLiteral("&Export")},
                       {"aexporthromadny", QStringLiteral("Hromadný export textů")},
                       separator,
                       {"aexit", QStringLiteral("&Konec")}});
    // An action can appear in several menus, as afind does here and under Hledání. Enabling or
    // hiding it affects every place it appears.
    m.list = addMenu(bar, "mseznam", QStringLiteral("&Seznam předpisů"), actions,
                     {{"afind", QStringLiteral("&Jdi na předpis")},
                      {"afilter", QStringLiteral("&Filtr")},
                      {"aset", QStringLiteral("&Oblast práva")},
                      {"aorder", QStringLiteral("&Pořadí předpisů")},
                      separator,
                      {"asetdefinition", QStringLiteral("&Definovat vlastní oblast práva")}});
    m.search = addMenu(bar, "mhledani", QStringLiteral("&Hledání"), actions,
                       {{"asearch", QStringLiteral("&Hledání slov")},
                        {"afind", QStringLiteral("&Jdi na předpis")},
                        {"afindsection", QStringLiteral("Jdi na &paragraf")},
                        {"asearchexpand", QStringLiteral("&Zobrazit celý předpis")}});
    m.details = addMenu(bar, "mpodrobnosti", QStringLiteral("&Podrobnosti k předpisu"), actions,
                        {{"ainfo", QStringLiteral("&Zobrazit všeobecné informace")},
                         {"anovely", QStringLiteral("Z&obrazit novely")},
                         {"aprovadecky", QStringLiteral("Zo&brazit prováděčky")},
                         separator,
                         {"ahistorynews", QStringLiteral("Zob&razit poslední změny v předpisu")},
                         {"ahistoryprovision", QStringLiteral("Zobr&azit historii ustanovení")}});
    m.news = addMenu(
        bar, "mconoveho", QStringLiteral("&Co je nového"), actions,
        {{"ahistorynewsall", QStringLiteral("Co je nového ve &všech předpisech")},
         {"ahistorynewsfiltered", QStringLiteral("Co je nového v &odfiltrovaných předpisech")},
         {"ahistorynews", QStringLiteral("Zobrazit poslední změny v &předpisu")},
         {"ahistoryprovision", QStringLiteral("Zobrazit historii &ustanovení")}});

    // The bookmarks menu is built by hand. Each of the three groups gets a submenu with ten
    // actions named by prefix and digit, for example abmg0 to abmg9, and the submenu's objectName
    // is m plus the prefix (mabmg).
    m.bookmarks = bar->addMenu(QStringLiteral("Zá&ložky"));
    m.bookmarks->setObjectName(QStringLiteral("mzalozky"));
    const std::pair<const char*, QString> groups[] = {
        {"abmg", QStringLiteral("&Jít na záložku")},
        {"abmt", QStringLiteral("&Vložit/zrušit záložku v textu")},
        {"abmr", QStringLiteral("&Přejmenovat záložku")}};
    for (const auto& [prefix, title] : groups) {
        QMenu* sub = m.bookmarks->addMenu(title);
        sub->setObjectName(QStringLiteral("m%1").arg(QLatin1String(prefix)));
        for (int digit = 0; digit <= 9; ++digit)
            sub->addAction(actions[QLatin1String(prefix) + QString::number(digit)]);
    }
    addBoundItem(m.bookmarks, actions[QStringLiteral("azalozkypanel")],
                 QStringLiteral("&Zobrazit/skrýt panel záložky"));

    // Aktualizace is an action on the menu bar itself, not a menu, so it is kept as a QAction.
    m.update =
        addBoundItem(bar, actions[QStringLiteral("aupdate")], QStringLiteral("&Aktualizace"));

    // abulletin keeps its own caption. The trailing separator comes before the Zálohování submenu,
    // which is appended to this menu below.
    m.misc = addMenu(bar, "mruzne", QStringLiteral("&Různé"), actions,
                     {{"abulletin", QString()},
                      separator,
                      {"areferences", QStringLiteral("&Odkazy a citace")},
                      {"adisplaynovels", QStringLiteral("&Jak zobrazit novelizovaná místa")},
                      {"aoptions", QStringLiteral("&Možnosti")},
                      {"astatistics", QStringLiteral("&Uživatelská statistika")},
                      {"akodex36", QStringLiteral("&Nastavit vzhled \"Kodex verze 3.6\"")},
                      separator});
    QMenu* backup = m.misc->addMenu(QStringLiteral("&Zálohování"));
    backup->setObjectName(QStringLiteral("mzalohovani"));
    addBoundItem(backup, actions[QStringLiteral("aprofilesbackup")],
                 QStringLiteral("&Zálohování uživatelských dat"));
    addBoundItem(backup, actions[QStringLiteral("aprofilesrestore")],
                 QStringLiteral("&Obnovení uživatelských dat ze zálohy"));
    m.help = addMenu(bar, "mnapoveda", QStringLiteral("&Nápověda"), actions,
                     {{"ahelpintro", QStringLiteral("Ú&vod")},
                      {"ahelpcontent", QStringLiteral("&Obsah nápovědy")},
                      {"atiptricks", QStringLiteral("&Tipy a triky")},
                      {"aabout", QStringLiteral("O &programu ...")}});

    // The pop-up menus are children of the window and are only shown when popped up elsewhere.
    // Their null entries stand where separators go.
    m.listPopup = new QMenu(window);
    m.listPopup->setObjectName(QStringLiteral("pmseznam"));
    addActionItems(m.listPopup, named(actions, {"afind", "afilter", "aset", "aorder", nullptr,
                                                "asetdefinition"}));
    m.actTabPopup = new QMenu(window);
    m.actTabPopup->setObjectName(QStringLiteral("pmzalozka"));
    addActionItems(m.actTabPopup, named(actions, {"aclose"}));
    m.viewerPopup = new QMenu(window);
    m.viewerPopup->setObjectName(QStringLiteral("pmtext"));
    addActionItems(m.viewerPopup,
                   named(actions, {"aopenhref", "aopenhrefnew", "acopy", "asearchexpand"}));
    return m;
}

QToolBar* buildToolBar(QMainWindow* window, const tkodexactions& actions, QLabel* zoomLabel,
                       QComboBox* zoomBox) {
    QToolBar* bar = window->addToolBar(QStringLiteral("Kodex"));
    bar->setObjectName(QStringLiteral("tbkodex"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // nullptr entries become separators.
    const std::vector<const char*> items{"adigest", "aprint",  "acopy",       nullptr,
                                         "ainfo",   "anovely", "aprovadecky", nullptr,
                                         "afind",   "afilter", "aset",        "aorder"};
    int pictured = 0;
    for (const char* name : items) {
        if (name == nullptr) {
            bar->addSeparator();
            continue;
        }
        QAction* action = actions[QLatin1String(name)];
        bar->addAction(action);
        // The counter counts actions only, not separators. adigest, aprint, acopy, ainfo, anovely
        // and aprovadecky take 1 to 6 and stay icon-only. afind is the seventh, so it and the
        // three after it also show their text.
        if (++pictured > 6) {
            // widgetForAction gives the button that addAction created; the cast skips anything
            // that is not a tool button.
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
    }
    // The expanding spacer pushes the zoom label and box to the bar's right edge.
    auto* spring = new QWidget(bar);
    spring->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spring);
    bar->addWidget(zoomLabel);
    bar->addWidget(zoomBox);
    return bar;
}

}  // namespace kodex::list::ui
