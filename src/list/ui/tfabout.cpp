// The about window.
#include "list/ui/tfabout.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/icons.h"

namespace kodex::list::ui {

// The picture sits on the left; to its right a column holds the name, the version, the release
// text and the OK button, with a stretch pushing the button to the bottom.
Tfabout::Tfabout(const QString& versionText, const QString& category, const QString& releaseText,
                 QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Tfabout"));
    setWindowTitle(QStringLiteral("O programu"));
    auto* layout = new QHBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(kodex::ui::kodexIcon(QString(), QStringLiteral("kodex")).pixmap(64, 64));
    picture->setAlignment(Qt::AlignTop);
    layout->addWidget(picture);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(QStringLiteral("Kodex"), this);
    name->setObjectName(QStringLiteral("lkodex"));
    QFont big = name->font();
    big.setBold(true);
    big.setPixelSize(24);
    name->setFont(big);
    // Version and category are joined with no separator, so the category text must bring its own "
    // - " or be empty.
    auto* version = new QLabel(QStringLiteral("Verze ") + versionText + category, this);
    version->setObjectName(QStringLiteral("lverze"));
    auto* release = new QLabel(releaseText, this);
    release->setObjectName(QStringLiteral("ldata"));
    // An empty release text hides its label, so the column shows no blank line for it.
    release->setVisible(!releaseText.isEmpty());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    texts->addWidget(name);
    texts->addWidget(version);
    texts->addWidget(release);
    texts->addStretch();
    texts->addWidget(buttons);
    layout->addLayout(texts);
    // The size is the layout's hint but at least 360 by 160 pixels, and it is fixed, so the user
    // cannot resize the window.
    setFixedSize(sizeHint().expandedTo(QSize(360, 160)));
}

}  // namespace kodex::list::ui
