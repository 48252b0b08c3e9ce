// Areas of law and the list order through their windows: the order dialog, the area chooser
// (with the fall back to "IROKD" when the area goes), the editorial look and its question, and
// the area editor panel from a new area to the records it saves.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <deque>

#include "core/config.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "db/firebird.h"
#include "dialogfixture.h"
#include "list/areas.h"
#include "list/filter.h"
#include "list/registers.h"
#include "list/ui/dialogs/areapanel.h"
#include "list/ui/dialogs/tforder.h"
#include "list/ui/dialogs/tfset.h"

using namespace kodex;
using namespace kodex::list;
using kodex::dialogtest::acts;

namespace {

class Areas : public kodex::dialogtest::DialogTest {
  protected:
    // Left-clicks the named button of parent.
    void click(QWidget* parent, const char* name) {
        QTest::mouseClick(child<QAbstractButton>(parent, name), Qt::LeftButton);
    }
    // The stored records of the user's area: (act, position) pairs and POCET.
    std::pair<tsadapredpisu, int> storedArea(const QString& name) {
        // Reads the user's row from SADY by UID and name, using decodeArea to turn the SADA blob
        // into records. The statement is closed before the result is returned.
        if (!data->taprofile.isActive()) data->taprofile.start();
        db::Statement st(data->taprofile);
        st.prepare(QStringLiteral("select SADA, POCET from SADY where UID=:UID and NAZEV=:NAZEV"));
        st.setInt(QStringLiteral("UID"), data->uid);
        st.setString(QStringLiteral("NAZEV"), name);
        st.execute();
        EXPECT_TRUE(st.next()) << name.toStdString();
        auto result = std::make_pair(decodeArea(st.getBlob(0)), static_cast<int>(st.getInt(1)));
        st.close();
        return result;
    }
};

TEST_F(Areas, OrderDialogShowsTheCurrentOrderAndSetsTheChosenOne) {
    // Labour is made current so the test can check that it stays current after the reorder.
    view.setCurrentRow(data->list->rowOfAct(acts().labour));
    ui::Tforder dialog(nullptr, *data, view);
    // The starting order is year, descending, and the area-order button is disabled because no
    // area is chosen.
    EXPECT_TRUE(child<QRadioButton>(&dialog, "rbrok")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(&dialog, "rbsestupne")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(&dialog, "rbporadi")->isEnabled()) << "no area is chosen";
    child<QRadioButton>(&dialog, "rbnazev")->setChecked(true);
    child<QRadioButton>(&dialog, "rbvzestupne")->setChecked(true);
    click(&dialog, "bbok");
    // Name with ascending gives "INAZEV"; the second dialog below shows that descending adds the
    // suffix D, giving "INAZEVD". The order is stored both in the list and in the options.
    EXPECT_EQ(data->list->order(), QStringLiteral("INAZEV"));
    EXPECT_EQ(options().order, QStringLiteral("INAZEV"));
    EXPECT_EQ(titles().first(), QStringLiteral("Občanský zákoník"));
    EXPECT_EQ(titles().last(), QStringLiteral("Zákoník práce"));
    EXPECT_EQ(view.currentRow(), data->list->rowOfAct(acts().labour)) << "the act stays current";

    // A new dialog reads the order back, so name is already checked and only the direction
    // changes.
    ui::Tforder again(nullptr, *data, view);
    EXPECT_TRUE(child<QRadioButton>(&again, "rbnazev")->isChecked());
    child<QRadioButton>(&again, "rbsestupne")->setChecked(true);
    click(&again, "bbok");
    EXPECT_EQ(data->list->order(), QStringLiteral("INAZEVD"));
}

TEST_F(Areas, ChooserShowsAnAreaAndAllActsAgainFallingBackFromTheAreaOrder) {
    bool editorOpened = false;
    {
        ui::Tfset dialog(nullptr, *data, view, [&] { editorOpened = true; });
        auto* list = child<QListWidget>(&dialog, "lbsety");
        // The entries are all acts followed by the two publisher's areas. Each area shows its
        // member count, so "Redakční sada" has [3].
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("* Všechny předpisy *"));
        EXPECT_EQ(list->item(2)->text(), QStringLiteral("Redakční sada    [3]"));
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(child<QPushButton>(&dialog, "bbdefine")->text(),
                  QStringLiteral("Definovat vlastní oblast práva"));
        list->setCurrentRow(2);
        click(&dialog, "bbok");
    }
    // Choosing a publisher's area stores its id with sadauziv false and keeps the chooser's text
    // as the area name.
    EXPECT_EQ(data->currentFilter.sada, 1);
    EXPECT_FALSE(data->currentFilter.sadauziv);
    EXPECT_EQ(data->areaName, QStringLiteral("Redakční sada    [3]"));
    EXPECT_EQ(usageCounters().counter(12), 1);
    // IPORADI sorts by position in the area, which gives tax, civil, labour, the order addArea
    // used.
    data->setOrder(QStringLiteral("IPORADI"));
    data->list->refresh();
    EXPECT_EQ(listActs(), (std::vector<qint32>{acts().tax, acts().civil, acts().labour}));
    {
        // With an area chosen, the area-order button is enabled, and it is checked because IPORADI
        // is set.
        ui::Tforder order(nullptr, *data, view);
        EXPECT_TRUE(child<QRadioButton>(&order, "rbporadi")->isEnabled());
        EXPECT_TRUE(child<QRadioButton>(&order, "rbporadi")->isChecked());
    }
    {
        // The chooser opens on the filter's current area, here row 2.
        ui::Tfset dialog(nullptr, *data, view, [&] { editorOpened = true; });
        auto* list = child<QListWidget>(&dialog, "lbsety");
        EXPECT_EQ(list->currentRow(), 2) << "the filter's area is chosen";
        list->setCurrentRow(0);
        click(&dialog, "bbok");
    }
    EXPECT_EQ(data->currentFilter.sada, 0);
    // Without an area the IPORADI order has nothing to sort by, so the list falls back to "IROKD".
    EXPECT_EQ(data->list->order(), QStringLiteral("IROKD"));
    EXPECT_EQ(data->list->rowCount(), 5);
    EXPECT_EQ(usageCounters().counter(12), 1) << "all acts count nothing";
    EXPECT_FALSE(editorOpened);
    {
        // The define button closes the chooser as rejected and calls the callback given to it
        // instead.
        ui::Tfset dialog(nullptr, *data, view, [&] { editorOpened = true; });
        click(&dialog, "bbdefine");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(editorOpened);
}

TEST_F(Areas, EditorialLookAsksThenShowsTheEditorialAreaInItsOrder) {
    EXPECT_EQ(editorialLookCaption(), QStringLiteral("Nastavit vzhled \"Kodex verze 3.6\""));
    // Answering No leaves the filter and counter 105 untouched. Exactly one question was asked,
    // and No was its default.
    interaction.pushAnswer(false);
    EXPECT_FALSE(applyEditorialLook(*data, view));
    EXPECT_EQ(data->currentFilter.sada, 0);
    EXPECT_EQ(usageCounters().counter(105), 0);
    ASSERT_EQ(interaction.records().size(), 1u);
    EXPECT_FALSE(interaction.records()[0].yesIsDefault);
    EXPECT_TRUE(interaction.records()[0].text.startsWith(
        QStringLiteral("Pozor - tato funkce změní filtr a pořadí předpisů\r\n\r\nNastaví:\r\n "
                       "Oblast práva = \"Redakční sada\"")));

    // A date and a name are set first to show that Yes restores the default filter's name but
    // keeps the chosen date.
    data->currentFilter.ucinnost = dayNumber(QDate(2015, 6, 1));
    data->currentFilter.nazev = QStringLiteral("xyz");
    // With no current row beforehand, the view ends on row 0.
    view.setCurrentRow(-1);
    interaction.pushAnswer(true);
    EXPECT_TRUE(applyEditorialLook(*data, view));
    EXPECT_EQ(usageCounters().counter(105), 1);
    EXPECT_EQ(data->currentFilter.sada, 1);
    EXPECT_EQ(data->currentFilter.nazev, QString()) << "the default filter";
    EXPECT_EQ(data->currentFilter.ucinnost, dayNumber(QDate(2015, 6, 1))) << "the date stays";
    EXPECT_EQ(data->list->order(), QStringLiteral("IPORADI"));
    EXPECT_EQ(listActs(), (std::vector<qint32>{acts().tax, acts().civil, acts().labour}));
    EXPECT_EQ(view.currentRow(), 0);
}

TEST_F(Areas, EditorCreatesFillsOrdersSavesAndDeletesAnArea) {
    std::deque<std::optional<QString>> names;
    // Replaces the name prompt: each call pops the next scripted answer, and an empty optional
    // stands for cancel. The lambda holds names by reference, so the prompt is reset to {} at the
    // end, before names goes out of scope.
    ui::tareapanel::setNameInput([&](QWidget*) {
        std::optional<QString> name = names.front();
        names.pop_front();
        return name;
    });
    ui::tareapanel panel(*data, view);
    // With no area chosen, both counts show "-" and deleting and adding are disabled; only making
    // a new area is possible.
    panel.openEditor();
    EXPECT_EQ(usageCounters().counter(47), 1);
    EXPECT_EQ(child<QLabel>(&panel, "lbpocet")->text(), QStringLiteral("-"));
    EXPECT_EQ(child<QLabel>(&panel, "lboznacenych")->text(), QStringLiteral("-"));
    EXPECT_FALSE(child<QPushButton>(&panel, "bbdelset")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(&panel, "sbaddone")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(&panel, "bbnewset")->isEnabled());

    // New areas: a good name, the same name in other letters, a blank one, a long one, cancel.
    const QString longName = QStringLiteral("Oblast práva s velmi dlouhým názvem");
    // The length is checked so the 30-character cut below really shortens the name.
    ASSERT_EQ(longName.size(), 35);
    for (const auto& name : {std::optional<QString>(QStringLiteral("Daně")),
                             std::optional<QString>(QStringLiteral(" daně ")),
                             std::optional<QString>(QStringLiteral("   ")),
                             std::optional<QString>(longName), std::optional<QString>()})
        names.push_back(name);
    // Tracing the five answers: "Daně" is created; " daně " is refused as a duplicate, being
    // compared after trimming and without case; "   " is refused as invalid; the long name is
    // saved cut to 30 characters; cancel does nothing. Counter 48 counts the four answers that
    // gave a name, including both refused ones.
    for (int i = 0; i < 5; ++i) click(&panel, "bbnewset");
    EXPECT_EQ(interaction.texts(tinteractionkind::error),
              (std::vector<QString>{
                  QStringLiteral("Oblast práva s tímto názvem již existuje - zadejte jiný název"),
                  QStringLiteral("Neplatný název")}));
    EXPECT_EQ(usageCounters().counter(48), 4) << "cancelling counts nothing";
    const QString cut = longName.left(30);
    // Both saved areas have POCET 0, and ordering by name puts "Daně" first.
    EXPECT_EQ(profileRows(QStringLiteral("select NAZEV, POCET from SADY order by NAZEV")),
              (QStringList{QStringLiteral("Daně|0"), cut + QStringLiteral("|0")}));
    auto* choice = child<QComboBox>(&panel, "cbsety");
    EXPECT_EQ(choice->currentText(), cut) << "the new area is chosen";
    EXPECT_EQ(child<QLabel>(&panel, "lbpocet")->text(), QStringLiteral("0"));
    EXPECT_TRUE(child<QToolButton>(&panel, "sbaddone")->isEnabled());

    // Members: one act, then every shown act twice, then the one act again.
    const auto& a = acts();
    // Adding tax, then all shown acts twice, leaves each act once at the place of its last
    // addition, so the members end up equal to the list order.
    view.setCurrentRow(data->list->rowOfAct(a.tax));
    click(&panel, "sbaddone");
    click(&panel, "sbaddall");
    click(&panel, "sbaddall");
    const std::vector<qint32> shown = listActs();
    auto members = [&] {
        std::vector<qint32> out;
        for (const tarearow& row : panel.editor().rows()) out.push_back(row.id);
        return out;
    };
    EXPECT_EQ(members(), shown) << "each act once, at the place of its last addition";
    EXPECT_EQ(child<QLabel>(&panel, "lbpocet")->text(), QString::number(shown.size()));
    // Adding row 0's act again moves it from the front to the end: [s0, s1, …, sn] becomes [s1, …,
    // sn, s0].
    view.setCurrentRow(0);
    click(&panel, "sbaddone");
    std::vector<qint32> expected(shown.begin() + 1, shown.end());
    expected.push_back(shown.front());
    EXPECT_EQ(members(), expected);

    // Moving: the first does not go up; it goes down.
    auto* grid = child<QTableView>(&panel, "dbgset");
    // At row 0, up changes nothing; down swaps rows 0 and 1, and the current row follows the moved
    // act to 1.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    click(&panel, "sbup");
    EXPECT_EQ(members(), expected);
    EXPECT_EQ(panel.currentRow(), 0);
    click(&panel, "sbdown");
    std::swap(expected[0], expected[1]);
    EXPECT_EQ(members(), expected);
    EXPECT_EQ(panel.currentRow(), 1);
    // The name box shows the full name of the current member, which is its title plus the suffix
    // actWithText gave it.
    EXPECT_EQ(child<QPlainTextEdit>(&panel, "mnazev")->toPlainText(),
              panel.editor().rows()[1].nazev + QStringLiteral(" (úplný název)"));

    // Removing one goes to the act that followed it.
    click(&panel, "sbremoveone");
    // Removing row 1 shifts the act from index 2 into row 1, which stays current.
    const qint32 followed = expected[2];
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(members(), expected);
    EXPECT_EQ(panel.currentRow(), 1);
    EXPECT_EQ(panel.editor().rows()[1].id, followed);

    // Selection keys and removing the selected members.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // Keypad plus selects all and keypad minus clears the selection. Insert marks row 0 and moves
    // to row 1. The first keypad star inverts, leaving everything but row 0; the second inverts
    // back to row 0 alone, which removing the marked members deletes.
    QTest::keyClick(grid, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(panel.editor().selectedCount(), static_cast<int>(expected.size()));
    QTest::keyClick(grid, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(panel.editor().selectedCount(), 0);
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(child<QLabel>(&panel, "lboznacenych")->text(), QStringLiteral("1"));
    EXPECT_EQ(panel.currentRow(), 1) << "Insert moves to the next row";
    QTest::keyClick(grid, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(panel.editor().selectedCount(), static_cast<int>(expected.size()) - 1);
    QTest::keyClick(grid, Qt::Key_Asterisk, Qt::KeypadModifier);
    click(&panel, "sbremovemarked");
    expected.erase(expected.begin());
    EXPECT_EQ(members(), expected);

    // Closing saves the records (act, 1), (act, 2), ... and POCET.
    panel.closeEditor();
    EXPECT_FALSE(panel.isOpen());
    // The records hold positions 1 to n in member order, and POCET equals n.
    const auto [records, count] = storedArea(cut);
    EXPECT_EQ(count, static_cast<int>(expected.size()));
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].act, expected[i]);
        EXPECT_EQ(records[i].order, static_cast<qint32>(i + 1));
    }
    // "Daně" was never filled, so its POCET stays 0.
    EXPECT_EQ(storedArea(QStringLiteral("Daně")).second, 0);

    // The saved area is listed by the chooser and loads in its order.
    {
        ui::Tfset chooser(nullptr, *data, view, {});
        auto* list = child<QListWidget>(&chooser, "lbsety");
        // A user area is listed last, as "UŽIVATELSKÁ - name    [count]".
        EXPECT_EQ(list->item(list->count() - 1)->text(),
                  QStringLiteral("UŽIVATELSKÁ - %1    [%2]").arg(cut).arg(expected.size()));
    }
    panel.openEditor();
    // A reopened editor starts with no area being edited (-1).
    EXPECT_EQ(panel.editor().editedArea(), -1);
    choice->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, and activated is the signal that loads the area, so
    // it is emitted by hand. Index 1 is the cut area, since loading it gives back the saved
    // members.
    Q_EMIT choice->activated(1);
    EXPECT_EQ(members(), expected);

    // Deleting asks, Yes being the default.
    interaction.clear();
    // One Yes is queued for the question; here Yes is the default, unlike the editorial look's
    // question.
    interaction.pushAnswer(true);
    click(&panel, "bbdelset");
    ASSERT_EQ(interaction.records().size(), 1u);
    EXPECT_EQ(interaction.records()[0].text,
              QStringLiteral("Opravdu chcete odstranit oblast práva \"%1\" ?").arg(cut));
    EXPECT_TRUE(interaction.records()[0].yesIsDefault);
    EXPECT_EQ(usageCounters().counter(49), 1);
    // After the deletion only "Daně" remains, and with no area chosen the count label goes back to
    // "-".
    EXPECT_EQ(profileRows(QStringLiteral("select NAZEV from SADY")), QStringList{"Daně"});
    EXPECT_EQ(child<QLabel>(&panel, "lbpocet")->text(), QStringLiteral("-"));
    // Restores the default prompt so no later code calls a lambda that refers to the destroyed
    // names.
    ui::tareapanel::setNameInput({});
}

}  // namespace
