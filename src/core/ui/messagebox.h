// The user-interaction interface answered with message boxes: errors, information and yes/no
// questions with the captions "Chyba", "Informace" and "Dotaz".
//
// Always-on-top windows (the progress window) would cover a box, so they step aside while it is
// shown and come back afterwards.
#pragma once

#include "core/interaction.h"

class QWidget;

namespace kodex::ui {

class tmessageboxinteraction : public tinteraction {
  public:
    // parent: the window boxes are centred on when no window is active; may be null.
    explicit tmessageboxinteraction(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    // An OK box with the error icon.
    void error(const QString& text) override;
    // An OK box with the information icon.
    void information(const QString& text) override;
    // A box with "Ano" and "Ne" and the question icon; Enter gives the default button, Esc
    // gives No. Returns true for "Ano".
    bool question(const QString& text, bool yesIsDefault) override;

  private:
    QWidget* parent_;
};

// The box's text as the box shows it: CR LF line breaks become plain line breaks.
QString boxText(const QString& text);

}  // namespace kodex::ui
