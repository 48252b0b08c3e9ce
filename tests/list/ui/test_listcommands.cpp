// The act list's commands run from the main window: go to act with the found acts counted in
// the status bar, highlighted in the grid and stepped through with Tab and Shift+Tab until Esc
// ends the search; the order dialog; the area editor toggled at the list tab's right edge.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "kodexfixture.h"
#include "list/actlist.h"
#include "list/findact.h"
#include "list/listcells.h"
#include "list/ui/dialogs/areapanel.h"
#include "list/ui/listmodel.h"
#include "list/ui/listtab.h"

namespace kodex::list::ui::testing {
namespace {

class ListCommandsTest : public tkodexwindowtest {
  protected:
    // Triggers the action and, inside its modal dialog, runs fill and presses OK.
    template <class F>
    QString runDialog(const char* name, F fill) {
        // The name of the modal dialog found, left empty when none is active.
        QString opened;
        // A zero timer runs once the event loop turns, which happens inside the modal loop the
        // action starts. From there it fills the dialog and presses OK.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            // With no modal dialog open, nothing is filled and an empty name is returned.
            if (dialog == nullptr) return;
            opened = dialog->objectName();
            fill(dialog);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("bbok")),
                              Qt::LeftButton);
        });
        window->action(QLatin1String(name))->trigger();
        return opened;
    }
    // Row lookup is left to the list's own rowOfAct.
    int rowOfAct(qint32 act) const { return data->list->rowOfAct(act); }
    // Finds an act by exact title and gives 0 when no row has that title.
    qint32 actOf(const QString& title) const {
        for (int i = 0; i < data->list->rowCount(); ++i) {
            if (data->list->row(i).nazev == title) return data->list->row(i).id;
        }
        return 0;
    }
};

TEST_F(ListCommandsTest, GoToActCountsHighlightsStepsAndEnds) {
    start();
    const qint32 tax = actOf(QStringLiteral("Zákon o daních z příjmů"));
    const qint32 amending = actOf(QStringLiteral("Zákon, kterým se mění zákon o daních z příjmů"));
    const int rows = data->list->rowCount();
    // "daních" matches the two tax acts. The check box is turned off so the list keeps every row.
    const QString opened = runDialog("afind", [](QWidget* dialog) {
        dialog->findChild<QComboBox*>(QStringLiteral("cbnazev"))
            ->setEditText(QStringLiteral("daních"));
        dialog->findChild<QCheckBox*>(QStringLiteral("cbfilterfound"))->setChecked(false);
    });
    EXPECT_EQ(opened, QStringLiteral("Tffind"));
    EXPECT_EQ(findState().found.count(), 2);
    EXPECT_EQ(data->list->rowCount(), rows) << "the list keeps its rows";
    // Status panel 3 holds the number of found acts; after Esc it shows "-".
    EXPECT_EQ(statusValues()[3], QStringLiteral("2"));
    // IROKD: the amending act of 2005 comes before the act of 1992.
    EXPECT_EQ(grid()->currentIndex().row(), rowOfAct(amending));

    // The matched title word is drawn on the highlight colour.
    grid()->setCurrentIndex(grid()->model()->index(0, 0));
    const QImage image = grid()->viewport()->grab().toImage();
    const QRect title = grid()->visualRect(grid()->model()->index(rowOfAct(tax), 0));
    // The colour constant keeps red in its low byte, green in the next and blue in bits 16 to 23;
    // for example, 0x0000FF gives red 255, green 0, blue 0.
    const QColor highlight(kGotoMatchColour & 0xFF, (kGotoMatchColour >> 8) & 0xFF,
                           (kGotoMatchColour >> 16) & 0xFF);
    int highlighted = 0;
    // One pixel row just above the cell's bottom edge is scanned; more than 5 pixels in the match
    // colour count as a highlight.
    for (int x = title.left(); x <= title.right(); ++x) {
        if (image.pixelColor(x, title.bottom() - 1) == highlight) ++highlighted;
    }
    EXPECT_GT(highlighted, 5);

    grid()->setFocus();
    // Stepping starts on the amending act, the first found row in list order.
    grid()->setCurrentIndex(grid()->model()->index(rowOfAct(amending), 0));
    QTest::keyClick(grid(), Qt::Key_Tab);
    EXPECT_EQ(grid()->currentIndex().row(), rowOfAct(tax));
    QTest::keyClick(grid(), Qt::Key_Tab);
    EXPECT_EQ(grid()->currentIndex().row(), rowOfAct(tax)) << "Tab on the last found act stays";
    QTest::keyClick(grid(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid()->currentIndex().row(), rowOfAct(amending));
    EXPECT_EQ(window->focusWidget(), grid()) << "Tab does not leave the grid";

    // Esc in the grid ends the search and clears the found acts.
    QTest::keyClick(grid(), Qt::Key_Escape);
    EXPECT_TRUE(findState().found.isEmpty());
    EXPECT_EQ(statusValues()[3], QStringLiteral("-"));
}

TEST_F(ListCommandsTest, OrderDialogAndAreaEditorRunFromTheWindow) {
    start();
    const QString opened = runDialog("aorder", [](QWidget* dialog) {
        // Order by title, ascending, must give the list order "INAZEV".
        dialog->findChild<QRadioButton*>(QStringLiteral("rbnazev"))->setChecked(true);
        dialog->findChild<QRadioButton*>(QStringLiteral("rbvzestupne"))->setChecked(true);
    });
    EXPECT_EQ(opened, QStringLiteral("Tforder"));
    EXPECT_EQ(data->list->order(), QStringLiteral("INAZEV"));

    EXPECT_FALSE(window->listTab()->areaEditorOpen());
    // The same action opens the area editor and, triggered again, closes it; while it is open the
    // help topic is 110.
    window->action(QStringLiteral("asetdefinition"))->trigger();
    EXPECT_TRUE(window->listTab()->areaEditorOpen());
    ASSERT_NE(window->areaPanel(), nullptr);
    EXPECT_TRUE(window->areaPanel()->isOpen());
    EXPECT_EQ(window->currentHelpTopic(), 110);
    window->action(QStringLiteral("asetdefinition"))->trigger();
    EXPECT_FALSE(window->listTab()->areaEditorOpen());
    EXPECT_FALSE(window->areaPanel()->isOpen());
}

}  // namespace
}  // namespace kodex::list::ui::testing
