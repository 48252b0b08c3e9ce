// Where windows stand: the main window's position, size and state kept in the user's settings
// store under "Top", "Left", "Width", "Height" and "State" (0 normal, 1 minimised, 2 maximised),
// and other windows centred on the window they belong to.
#pragma once

class QSettings;
class QWidget;

namespace kodex::ui {

// Reads the five values in the order Top, Left, Width, Height, State and applies each to the
// window, which is not shown yet; the first value that is missing or not a number ends the
// reading silently. A position more than 16 pixels beyond the screen's width or height is moved
// to 0. The state takes effect when the window is shown.
void restorePlacement(QWidget* window, QSettings& store);
// Writes Top, Left, Width and Height only while the window's state is normal, and State always.
void savePlacement(const QWidget* window, QSettings& store);

// Moves window so that its centre is the centre of over (its parent widget when null), then into
// the available area of over's screen wherever it would stand partly outside: a window larger
// than the one it belongs to must not start beyond the screen's left or top edge.
void centreOn(QWidget* window, const QWidget* over = nullptr);

}  // namespace kodex::ui
