// The colour-picker button.
#include "viewer/ui/dialogs/tcolorpickerbutton.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidgetAction>

namespace kodex::viewer::ui {

namespace {

// The grid is filled row by row, kColumns cells wide; the 40 palette colours make 5 rows of 8.
constexpr int kColumns = 8;
// The swatch icons inside the cells are kCellSize - 4 = 14 pixels square.
constexpr int kCellSize = 18;

// The rectangle is shrunk by one pixel on the right and bottom, because drawRect with a 1-pixel
// pen covers one pixel more than its size. For 14 x 14 the outline then spans pixels 0 to 13 and
// stays inside the pixmap.
QIcon swatchIcon(const QColor& color, const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(Qt::darkGray));
    painter.setBrush(color);
    painter.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    // The painter is ended before the pixmap is handed to QIcon, so the pixmap is no longer being
    // painted on.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

// Example: 0x00336699 gives red 0x99, green 0x66 and blue 0x33. Bits above the third byte are
// ignored.
QColor colorFromRef(int colorref) {
    return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

// Alpha is dropped; for the low 24 bits this is the inverse of colorFromRef.
int refFromColor(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

const QList<QColor>& TColorPickerButton::paletteColors() {
    // The list is built once, on the first call, as a function-local static and shared by every
    // button.
    static const QList<QColor> colors = [] {
        QList<QColor> list;
        for (const char* name :
             {"#000000", "#993300", "#333300", "#003300", "#003366", "#000080", "#333399",
              "#333333", "#800000", "#FF6600", "#808000", "#008000", "#008080", "#0000FF",
              "#666699", "#808080", "#FF0000", "#FF9900", "#99CC00", "#339966", "#33CCCC",
              "#3366FF", "#800080", "#969696", "#FF00FF", "#FFCC00", "#FFFF00", "#00FF00",
              "#00FFFF", "#00CCFF", "#993366", "#C0C0C0", "#FF99CC", "#FFCC99", "#FFFF99",
              "#CCFFCC", "#CCFFFF", "#99CCFF", "#CC99FF", "#FFFFFF"})
            list << QColor(QLatin1String(name));
        return list;
    }();
    return colors;
}

TColorPickerButton::TColorPickerButton(QWidget* parent) : QToolButton(parent) {
    // With InstantPopup, pressing anywhere on the button opens the menu; the button has no action
    // of its own.
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The swatch is drawn at iconSize() by updateSwatch, so a later size change shows only after
    // the next updateSwatch.
    setIconSize(QSize(56, 14));
    menu_ = new QMenu(this);

    auto* grid = new QWidget(menu_);
    grid->setObjectName(QStringLiteral("colorgrid"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    const QList<QColor>& colors = paletteColors();
    for (int i = 0; i < colors.size(); ++i) {
        auto* cell = new QToolButton(grid);
        cell->setObjectName(QStringLiteral("swatch%1").arg(i));
        cell->setAutoRaise(true);
        cell->setIconSize(QSize(kCellSize - 4, kCellSize - 4));
        cell->setIcon(swatchIcon(colors[i], cell->iconSize()));
        cell->setToolTip(colors[i].name(QColor::HexRgb).toUpper());
        // Each cell's lambda captures its own copy of the colour.
        const QColor color = colors[i];
        connect(cell, &QToolButton::clicked, this, [this, color] {
            // A click on a button inside the grid widget is not a menu action, so the menu is
            // closed here explicitly.
            menu_->close();
            setSelectionColor(color);
        });
        layout->addWidget(cell, i / kColumns, i % kColumns);
    }
    auto* gridAction = new QWidgetAction(menu_);
    gridAction->setDefaultWidget(grid);
    menu_->addAction(gridAction);
    menu_->addSeparator();
    // Both captions stay empty until setDefaultText or setCustomText is called.
    defaultAction_ = menu_->addAction(QString());
    defaultAction_->setObjectName(QStringLiteral("adefaultcolor"));
    connect(defaultAction_, &QAction::triggered, this,
            [this] { setSelectionColor(defaultColor_); });
    customAction_ = menu_->addAction(QString());
    customAction_->setObjectName(QStringLiteral("acustomcolor"));
    connect(customAction_, &QAction::triggered, this, &TColorPickerButton::chooseCustom);
    setMenu(menu_);
    // The first swatch shows color_ (white) without emitting colorChanged.
    updateSwatch();
}

void TColorPickerButton::setSelectionColor(const QColor& color) {
    // Invalid colours are ignored, such as the one a cancelled colour dialog returns.
    if (!color.isValid()) return;
    const QColor opaque = color.toRgb();
    // QColor::rgb() is always opaque, so only red, green and blue are compared, and the stored
    // colour is rebuilt fully opaque. A half-transparent colour with the current RGB therefore
    // changes nothing and emits nothing.
    if (opaque.rgb() == color_.rgb()) return;
    color_ = QColor(opaque.rgb());
    updateSwatch();
    Q_EMIT colorChanged(color_);
}

void TColorPickerButton::setDefaultText(const QString& text) { defaultAction_->setText(text); }

void TColorPickerButton::setCustomText(const QString& text) { customAction_->setText(text); }

void TColorPickerButton::chooseCustom() {
    // The dialog opens at the current colour, titled with the custom entry's caption.
    const QColor chosen = QColorDialog::getColor(color_, this, customAction_->text());
    if (chosen.isValid()) setSelectionColor(chosen);
}

void TColorPickerButton::updateSwatch() {
    setIcon(swatchIcon(color_, iconSize()));
    // The tooltip is the colour as #RRGGBB in upper case.
    setToolTip(color_.name(QColor::HexRgb).toUpper());
}

}  // namespace kodex::viewer::ui
