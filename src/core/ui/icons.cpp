// Icons from the theme with our own fallbacks.
#include "core/ui/icons.h"

#include <QHash>

namespace kodex::ui {

QIcon kodexIcon(const QString& themeName, const QString& ownName) {
    // For example, ownName "print" gives ":/icons/print.svg".
    const QIcon own(QStringLiteral(":/icons/%1.svg").arg(ownName));
    if (themeName.isEmpty()) return own;
    // fromTheme returns the own drawing when the theme has no icon of that name.
    return QIcon::fromTheme(themeName, own);
}

QIcon actionIcon(const QString& actionName) {
    struct tpicture {
        const char* theme;  // freedesktop name, or nullptr for a picture only we have
        const char* own;
    };
    // The table is built once, on the first call. Keys must match the action name exactly,
    // including case.
    static const QHash<QString, tpicture> pictures{
        {QStringLiteral("aprint"), {"document-print", "print"}},
        {QStringLiteral("aexport"), {"document-save-as", "export"}},
        {QStringLiteral("aexit"), {"application-exit", "exit"}},
        {QStringLiteral("acopy"), {"edit-copy", "copy"}},
        {QStringLiteral("aselectall"), {"edit-select-all", "selectall"}},
        {QStringLiteral("asearch"), {"edit-find", "search"}},
        {QStringLiteral("ahelp"), {"help-contents", "help"}},
        {QStringLiteral("ahelpcontent"), {"help-contents", "help"}},
        {QStringLiteral("aabout"), {"help-about", "about"}},
        {QStringLiteral("aclose"), {"window-close", "close"}},
        {QStringLiteral("aoptions"), {"preferences-system", "options"}},
        {QStringLiteral("ainfo"), {"dialog-information", "info"}},
        {QStringLiteral("adigest"), {nullptr, "periodika"}},
        {QStringLiteral("anovely"), {nullptr, "novely"}},
        {QStringLiteral("aprovadecky"), {nullptr, "provadecky"}},
        {QStringLiteral("afind"), {nullptr, "jdina"}},
        {QStringLiteral("afilter"), {nullptr, "filtr"}},
        {QStringLiteral("aset"), {nullptr, "oblast"}},
        {QStringLiteral("aorder"), {nullptr, "poradi"}},
        {QStringLiteral("apoznamka"), {nullptr, "poznamka"}},
    };
    const auto it = pictures.constFind(actionName);
    // An action name not in the table gives a null QIcon, not our fallback.
    if (it == pictures.constEnd()) return QIcon();
    // For example, "adigest" gives only ":/icons/periodika.svg", while "acopy" tries the theme's
    // "edit-copy" first.
    return kodexIcon(it->theme ? QString::fromLatin1(it->theme) : QString(),
                     QString::fromLatin1(it->own));
}

}  // namespace kodex::ui
