// The input-history combo box: the list from the settings, storing an entry, Delete in the
// dropped-down list, and typed text that nothing completes.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "platform/settings.h"
#include "platform/ui/tregcombobox.h"
#include "support/guiapp.h"
#include "support/testenv.h"

KODEX_GUI_TEST_APPLICATION();

using namespace kodex;

namespace {

// Copies the item texts in row order, so the shown list can be compared with the stored history.
QStringList items(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
    return out;
}

// One box runs through the whole sequence, and each step starts from the list the previous step
// left.
TEST(TRegComboBox, KeepsTheHistoryInTheSettings) {
    TestEnv env;
    writeHistory(QStringLiteral("Find-number"), {QStringLiteral("123"), QStringLiteral("45")});
    TRegComboBox box;
    box.setHistoryName(QStringLiteral("Find-number"));
    EXPECT_EQ(items(box), (QStringList{QStringLiteral("123"), QStringLiteral("45")}));
    // Loading the history fills the list but does not put its first entry into the edit.
    EXPECT_EQ(box.currentText(), QString()) << "the edit starts empty";

    // "12" is a prefix of "123", yet the edit keeps exactly "12", so typed text is not completed
    // from the list.
    QTest::keyClicks(box.lineEdit(), QStringLiteral("12"));
    EXPECT_EQ(box.currentText(), QStringLiteral("12")) << "nothing is completed";
    // Storing puts the text at the top of both the list and the history, and selects row 0.
    box.storeText();
    EXPECT_EQ(items(box),
              (QStringList{QStringLiteral("12"), QStringLiteral("123"), QStringLiteral("45")}));
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.currentText(), QStringLiteral("12"));

    // Storing a text that is already listed moves it to the front instead of adding a second copy.
    box.setEditText(QStringLiteral("45"));
    box.storeText();
    EXPECT_EQ(readHistory(QStringLiteral("Find-number")),
              (QStringList{QStringLiteral("45"), QStringLiteral("12"), QStringLiteral("123")}));
    box.setEditText(QString());
    box.storeText();
    EXPECT_EQ(readHistory(QStringLiteral("Find-number")).size(), 3) << "empty text is not kept";

    // Delete in the dropped-down list removes the highlighted entry.
    box.showPopup();
    // Row 1 holds "12" at this point, so Delete removes that entry from both the list and the
    // stored history.
    box.view()->setCurrentIndex(box.model()->index(1, 0));
    QTest::keyClick(box.view(), Qt::Key_Delete);
    box.hidePopup();
    EXPECT_EQ(readHistory(QStringLiteral("Find-number")),
              (QStringList{QStringLiteral("45"), QStringLiteral("123")}));
    EXPECT_EQ(items(box), (QStringList{QStringLiteral("45"), QStringLiteral("123")}));

    // 30 new entries push past kHistoryLimit, the oldest ones drop off, and the newest, "1029", is
    // on top.
    for (int i = 0; i < 30; ++i) {
        box.setEditText(QString::number(1000 + i));
        box.storeText();
    }
    EXPECT_EQ(box.count(), kHistoryLimit);
    EXPECT_EQ(box.itemText(0), QStringLiteral("1029"));
}

}  // namespace
