// Icons: the desktop's icon theme where it has a picture for the purpose, our own drawings
// (resources/icons/*.svg) where it has none and for the pictures only Kodex has.
#pragma once

#include <QIcon>
#include <QString>

namespace kodex::ui {

// The theme's icon themeName, falling back to ":/icons/" + ownName + ".svg"; only our own
// drawing when themeName is empty.
QIcon kodexIcon(const QString& themeName, const QString& ownName);

// The icon of an action by its name ("aprint"); a null icon for actions without a picture.
QIcon actionIcon(const QString& actionName);

}  // namespace kodex::ui
