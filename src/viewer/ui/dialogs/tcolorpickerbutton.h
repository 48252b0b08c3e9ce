// TColorPickerButton: a tool button that shows a colour and, when pressed, drops down a grid of
// colours to choose from, an entry that goes back to the button's default colour and an entry
// that opens the desktop's full colour dialog. The options dialog uses four of them for the
// viewer's background colours.
//
// Colours are plain RGB values: the picker offers no system (theme) colours, because the
// configuration stores a fixed colour value and a theme colour would change under it.
#pragma once

#include <QColor>
#include <QList>
#include <QToolButton>

class QMenu;

namespace kodex::viewer::ui {

// A colour of the configuration (0x00BBGGRR, red in the lowest byte) as a QColor, and back.
QColor colorFromRef(int colorref);
int refFromColor(const QColor& color);

class TColorPickerButton : public QToolButton {
    Q_OBJECT

  public:
    explicit TColorPickerButton(QWidget* parent = nullptr);

    // The colour shown. Setting it repaints the button and emits colorChanged when it differs.
    QColor selectionColor() const { return color_; }
    void setSelectionColor(const QColor& color);

    // The colour the default entry chooses.
    QColor defaultColor() const { return defaultColor_; }
    void setDefaultColor(const QColor& color) { defaultColor_ = color; }

    // Captions of the default entry and of the entry that opens the full colour dialog.
    void setDefaultText(const QString& text);
    void setCustomText(const QString& text);

    // The colours of the drop-down grid, row by row, eight to a row.
    static const QList<QColor>& paletteColors();

    // The drop-down menu: the grid, the default entry (objectName "adefaultcolor") and the
    // custom entry ("acustomcolor").
    QMenu* pickerMenu() const { return menu_; }

  Q_SIGNALS:
    void colorChanged(const QColor& color);

  private:
    void chooseCustom();
    void updateSwatch();

    QColor color_ = Qt::white;
    QColor defaultColor_ = Qt::white;
    QMenu* menu_;
    QAction* defaultAction_;
    QAction* customAction_;
};

}  // namespace kodex::viewer::ui
