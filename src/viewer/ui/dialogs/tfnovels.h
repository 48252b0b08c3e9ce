// The amended-places dialog `Tfnovels` ("Jak zobrazit novelizovaná místa"): whether the places
// an amendment changed are drawn bold always, never, or for a number of days after the change
// took effect. The choice goes to the options "Show novels" and "Show novels days", which the
// viewer's bold rule (viewer/amended.h) reads.
#pragma once

#include <QAbstractSpinBox>
#include <QDialog>

class QLabel;
class QRadioButton;

namespace kodex::viewer::ui {

// The period's edit with its up-down arrows. The edit takes any text of up to three characters,
// so that what the user typed is checked when the dialog closes (and refused with a message)
// instead of being silently corrected; the arrows step from the last readable value within
// the period's range.
class tdaysedit : public QAbstractSpinBox {
    Q_OBJECT

  public:
    explicit tdaysedit(QWidget* parent = nullptr);

    void setText(const QString& text);
    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

  protected:
    StepEnabled stepEnabled() const override;

  private:
    int position() const;
};

class Tfnovels : public QDialog {
    Q_OBJECT

  public:
    // The dialog, 232 x 160, showing the current options: the button of the mode (any mode but
    // 1 and 2 selects "Vždy tučným písmem") and the period.
    explicit Tfnovels(QWidget* parent = nullptr);

    // Shows the dialog modally; returns whether it closed with OK (the options changed then).
    static bool execute(QWidget* parent);

    // OK: with "Tučným písmem po dobu:" selected the period must read as a whole number from 0
    // to 366, else the error "Počet dní musí být v rozsahu 0 až 366" keeps the dialog open;
    // then the mode, and for mode 2 the period, go to the options.
    void accept() override;

  private:
    // The period's edit, arrows and label are enabled only while the period mode is chosen.
    void rbshownovelsClick();
    int chosenMode() const;

    QRadioButton* rbshownovels0_;
    QRadioButton* rbshownovels1_;
    QRadioButton* rbshownovels2_;
    tdaysedit* edays_;
    QLabel* ldays_;
};

}  // namespace kodex::viewer::ui
