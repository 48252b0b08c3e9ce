// The filter dialog driven through its controls: refusals, every control into the stored filter
// text and back, text dates and the captions that follow the date, the date-only variant and
// the current act kept while the filter is applied.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "core/counters.h"
#include "core/helpers.h"
#include "core/startup.h"
#include "core/ui/help.h"
#include "core/usagecodes.h"
#include "db/firebird.h"
#include "dialogfixture.h"
#include "list/filter.h"
#include "list/registers.h"
#include "list/ui/dialogs/tffilter.h"
#include "list/ui/dialogs/tffind.h"

using namespace kodex;
using namespace kodex::list;
using kodex::dialogtest::acts;
using kodex::list::ui::Tffilter;

namespace {

class FilterDialog : public kodex::dialogtest::DialogTest {
  protected:
    // Checks exactly the periodicals whose titles are in checked and unchecks all the others; an
    // empty list unchecks everything.
    void setPeriodicals(Tffilter& dialog, const QStringList& checked) {
        auto* list = child<QListWidget>(&dialog, "clbperiodika");
        for (int i = 0; i < list->count(); ++i) {
            list->item(i)->setCheckState(checked.contains(list->item(i)->text()) ? Qt::Checked
                                                                                 : Qt::Unchecked);
        }
    }
    // Sets the date through the three spin boxes in day, month, year order.
    void setDate(Tffilter& dialog, int day, int month, int year) {
        child<QSpinBox>(&dialog, "eden")->setValue(day);
        child<QSpinBox>(&dialog, "emesic")->setValue(month);
        child<QSpinBox>(&dialog, "erok")->setValue(year);
    }
    // Clears the edit, then types key by key, so the dialog receives the text as user input.
    void type(Tffilter& dialog, const char* name, const QString& text) {
        auto* edit = child<QLineEdit>(&dialog, name);
        edit->clear();
        typeInto(edit, text);
    }
    void ok(Tffilter& dialog) {
        QTest::mouseClick(child<QPushButton>(&dialog, "bbok"), Qt::LeftButton);
    }
};

TEST_F(FilterDialog, RefusesWithoutPeriodicalOrWithAnInvalidDate) {
    Tffilter dialog(nullptr, *data, view, false);
    dialog.show();
    // With no periodical checked, OK gives the first error and the dialog stays open.
    setPeriodicals(dialog, {});
    ok(dialog);
    setPeriodicals(dialog, {QStringLiteral("Sbírka zákonů")});
    setDate(dialog, 31, 2, 2020);
    EXPECT_EQ(child<QCheckBox>(&dialog, "cbplatne")->text(),
              QStringLiteral("Předpisy účinné k '?\?\?'"));
    ok(dialog);
    EXPECT_EQ(interaction.texts(tinteractionkind::error),
              (std::vector<QString>{QStringLiteral("Není zadáno žádné periodikum"),
                                    QStringLiteral("Datum není platné")}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // After a refused OK the filter is still the default one, with today as ucinnost.
    EXPECT_EQ(data->currentFilter, [&] {
        tfilterrec expected = data->defaultFilterRec;
        expected.ucinnost = data->today;
        return expected;
    }()) << "a refused OK changes nothing";

    // Changing to a valid date updates the caption at once, and OK now accepts and stores that
    // date's day number.
    setDate(dialog, 28, 2, 2020);
    EXPECT_EQ(child<QCheckBox>(&dialog, "cbplatnepred")->text(),
              QStringLiteral("Předpisy zrušené před '28.2.2020'"));
    ok(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(data->currentFilter.ucinnost, dayNumber(QDate(2020, 2, 28)));
}

TEST_F(FilterDialog, EveryControlReachesTheStoredFilterTextAndComesBack) {
    {
        // Inserts a user area "Moje" with id 7 and no members straight into SADY, committing so
        // the dialog reads it. It appears at combobox index 3, after all acts and the two
        // publisher's areas.
        if (!data->taprofile.isActive()) data->taprofile.start();
        db::Statement st(data->taprofile);
        st.prepare(
            QStringLiteral("insert into SADY (UID, ID, NAZEV, POCET, SADA) values (:UID, 7, "
                           "'Moje', 0, NULL)"));
        st.setInt(QStringLiteral("UID"), data->uid);
        st.execute();
        data->taprofile.commit();
    }
    // One marked act enables the "only marked" box, and the box shows the total 1.
    registers().marked.add(acts().civil);

    Tffilter dialog(nullptr, *data, view, false);
    dialog.show();
    auto* area = child<QComboBox>(&dialog, "cbset");
    EXPECT_EQ(area->itemText(0), QStringLiteral("* Všechny předpisy *"));
    EXPECT_EQ(area->itemText(1), QStringLiteral("Daňové právo    [1]"));
    EXPECT_EQ(area->itemText(3), QStringLiteral("UŽIVATELSKÁ - Moje    [0]"));
    auto* marked = child<QCheckBox>(&dialog, "cboznacene");
    EXPECT_EQ(marked->text(), QStringLiteral("Jen označené předpisy  (celkem 1)"));
    EXPECT_TRUE(marked->isEnabled());

    type(dialog, "ecislood", QStringLiteral("10"));
    type(dialog, "ecislodo", QStringLiteral("600"));
    type(dialog, "erokod", QStringLiteral("1990"));
    type(dialog, "erokdo", QStringLiteral("20x5"));  // not a number: no bound
    // The spaces around the name are trimmed away before it is stored.
    type(dialog, "enazev", QStringLiteral("  zákon  "));
    area->setCurrentIndex(3);
    setDate(dialog, 15, 3, 2005);
    child<QCheckBox>(&dialog, "cbplatnepred")->setChecked(true);
    child<QCheckBox>(&dialog, "cbplatnepo")->setChecked(false);
    marked->setChecked(true);
    child<QCheckBox>(&dialog, "cbnovely")->setChecked(false);
    child<QCheckBox>(&dialog, "cbprovadecky")->setChecked(true);
    setPeriodicals(dialog, {QStringLiteral("Sbírka zákonů"), QStringLiteral("Věstník")});
    ok(dialog);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(interaction.records().empty());

    // Cislo od and Cislo do are 10 and 600, Rok od is 1990, and Rok do is 0 because "20x5" is not
    // a number. Sada=7 with Sada uziv=-1 marks the user area. True is stored as -1 and false as 0,
    // but Novely and Provadecky hold the opposite of their boxes: the unchecked novely box gives
    // -1 and the checked provadecky box gives 0. Periodikum lists ids 1 and 4 from
    // writeCollection, each followed by a backslash.
    const QString expected = QStringLiteral(
        "Ucinnost=38426\r\nCislo od=10\r\nCislo do=600\r\nRok od=1990\r\nRok do=0\r\n"
        "Nazev=zákon\r\nSada=7\r\nSada uziv=-1\r\nPlatne=-1\r\nPlatne pred=-1\r\nPlatne po=0\r\n"
        "Oznacene=-1\r\nNovely=-1\r\nProvadecky=0\r\nPeriodikum=1\\4\\\r\n");
    EXPECT_EQ(filterToText(data->currentFilter), expected);
    EXPECT_EQ(data->areaName, QStringLiteral("UŽIVATELSKÁ - Moje    [0]"));
    // The zeros are checked as well as the ones: codes that this OK did not touch must stay
    // uncounted.
    for (const auto& [code, count] : std::vector<std::pair<int, int>>{{9, 1},
                                                                      {20, 1},
                                                                      {12, 0},
                                                                      {10, 1},
                                                                      {11, 0},
                                                                      {15, 1},
                                                                      {16, 1},
                                                                      {17, 0},
                                                                      {6, 1},
                                                                      {7, 0},
                                                                      {8, 1}}) {
        EXPECT_EQ(usageCounters().counter(code), count) << "activity " << code;
    }

    // The next run reads the stored text and the dialog shows it again.
    restart();
    // restart recreates the module, so this is the text read back from what the previous module
    // saved.
    EXPECT_EQ(filterToText(data->currentFilter), expected);
    Tffilter again(nullptr, *data, view, false);
    EXPECT_EQ(child<QLineEdit>(&again, "ecislood")->text(), QStringLiteral("10"));
    // The year bound that was stored as 0 shows as an empty edit.
    EXPECT_EQ(child<QLineEdit>(&again, "erokdo")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(&again, "enazev")->text(), QStringLiteral("zákon"));
    EXPECT_EQ(child<QComboBox>(&again, "cbset")->currentText(),
              QStringLiteral("UŽIVATELSKÁ - Moje    [0]"));
    EXPECT_EQ(child<QSpinBox>(&again, "eden")->value(), 15);
    EXPECT_EQ(child<QSpinBox>(&again, "emesic")->value(), 3);
    EXPECT_EQ(child<QSpinBox>(&again, "erok")->value(), 2005);
    // A stored day number, not a text date, selects the date button.
    EXPECT_TRUE(child<QRadioButton>(&again, "rbdatum")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&again, "cbplatnepred")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&again, "cbnovely")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&again, "cbprovadecky")->isChecked());
    // The empty user area shows nothing, so no marked act is among the shown ones.
    EXPECT_FALSE(child<QCheckBox>(&again, "cboznacene")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(&again, "cboznacene")->isChecked());
    // Only the two periodicals chosen before the restart come back checked.
    auto* periodicals = child<QListWidget>(&again, "clbperiodika");
    QStringList checked;
    for (int i = 0; i < periodicals->count(); ++i) {
        if (periodicals->item(i)->checkState() == Qt::Checked)
            checked << periodicals->item(i)->text();
    }
    EXPECT_EQ(checked, (QStringList{QStringLiteral("Sbírka zákonů"), QStringLiteral("Věstník")}));
}

TEST_F(FilterDialog, TextDatesTodayButtonAndCaptionsFollowTheDate) {
    Tffilter dialog(nullptr, *data, view, false);
    dialog.show();
    auto* texts = child<QComboBox>(&dialog, "cbtext");
    // Both text dates are listed, with the second one preselected; the combobox stays disabled
    // while the date button is chosen.
    ASSERT_EQ(texts->count(), 2);
    EXPECT_EQ(texts->itemText(0), QStringLiteral("dnem vstupu smlouvy v platnost"));
    EXPECT_EQ(texts->itemText(1), QStringLiteral("dnem vyhlášení"));
    EXPECT_EQ(texts->currentIndex(), 1) << "the last text date is chosen";
    EXPECT_FALSE(texts->isEnabled());

    auto* today = child<QPushButton>(&dialog, "bbtoday");
    // The button's caption carries the pinned today, and the button is enabled only while the date
    // differs from it.
    EXPECT_EQ(today->text(), QStringLiteral("Dnes  (31.12.2020)"));
    EXPECT_FALSE(today->isEnabled()) << "the date is today";
    // Moving the day to 30 enables the button and updates the "after" caption; clicking the button
    // restores 31 and disables it again.
    child<QSpinBox>(&dialog, "eden")->setValue(30);
    EXPECT_TRUE(today->isEnabled());
    EXPECT_EQ(child<QCheckBox>(&dialog, "cbplatnepo")->text(),
              QStringLiteral("Předpisy účinné až po '30.12.2020'"));
    QTest::mouseClick(today, Qt::LeftButton);
    EXPECT_EQ(child<QSpinBox>(&dialog, "eden")->value(), 31);
    EXPECT_FALSE(today->isEnabled());

    // The text button disables the spin boxes and the today button, and the captions quote the
    // chosen text date.
    child<QRadioButton>(&dialog, "rbtext")->setChecked(true);
    EXPECT_TRUE(texts->isEnabled());
    EXPECT_FALSE(child<QSpinBox>(&dialog, "eden")->isEnabled());
    EXPECT_FALSE(today->isEnabled());
    EXPECT_EQ(child<QCheckBox>(&dialog, "cbplatne")->text(),
              QStringLiteral("Předpisy účinné k 'dnem vyhlášení'"));
    texts->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, so the signal that updates the captions is emitted
    // by hand.
    Q_EMIT texts->activated(0);
    EXPECT_EQ(child<QCheckBox>(&dialog, "cbplatne")->text(),
              QStringLiteral("Předpisy účinné k 'dnem vstupu smlouvy v platnost'"));
    // Checking a second periodical makes the treaty, the act whose effective value is 73055, the
    // only row shown.
    child<QListWidget>(&dialog, "clbperiodika")->item(1)->setCheckState(Qt::Checked);
    QTest::mouseClick(child<QPushButton>(&dialog, "bbok"), Qt::LeftButton);
    EXPECT_EQ(data->currentFilter.ucinnost, 73055);
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Smlouva o zvláštní účinnosti")});
    // A text-date OK counts under 11 and not under 10; the date-only test counts the other way for
    // a plain date.
    EXPECT_EQ(usageCounters().counter(11), 1);
    EXPECT_EQ(usageCounters().counter(10), 0);

    // A reopened dialog restores the text button and the chosen index, while the spin boxes fall
    // back to today.
    Tffilter again(nullptr, *data, view, false);
    EXPECT_TRUE(child<QRadioButton>(&again, "rbtext")->isChecked());
    EXPECT_EQ(child<QComboBox>(&again, "cbtext")->currentIndex(), 0);
    EXPECT_EQ(child<QSpinBox>(&again, "eden")->value(), 31) << "the date edits show today";
}

// A stored text date that the list does not offer (a data update removed it) stays the working
// date when OK is pressed without choosing another, in both variants of the dialog.
TEST_F(FilterDialog, AStoredTextDateTheListNoLongerOffersIsKeptOnOk) {
    // No text date in the collection has this value, so the combobox shows no choice for it.
    const qint32 removed = 73060;
    for (const bool dateOnly : {false, true}) {
        SCOPED_TRACE(dateOnly ? "date only" : "whole filter");
        // The filter is reset to show-all in each round, so the date-only variant starts from the
        // same state as the whole filter.
        data->currentFilter = data->showAllFilterRec;
        data->currentFilter.ucinnost = removed;
        data->applyCurrentFilter(data->areaName);
        Tffilter dialog(nullptr, *data, view, dateOnly);
        dialog.show();
        EXPECT_TRUE(child<QRadioButton>(&dialog, "rbtext")->isChecked());
        EXPECT_EQ(child<QComboBox>(&dialog, "cbtext")->currentIndex(), -1)
            << "no other text date stands for it";
        ok(dialog);
        EXPECT_TRUE(interaction.records().empty());
        EXPECT_EQ(data->currentFilter.ucinnost, removed);

        // Choosing an offered one still replaces it.
        Tffilter again(nullptr, *data, view, dateOnly);
        again.show();
        auto* texts = child<QComboBox>(&again, "cbtext");
        // Index 0 is the text date 73055, and choosing it replaces the stored value.
        texts->setCurrentIndex(0);
        Q_EMIT texts->activated(0);
        ok(again);
        EXPECT_EQ(data->currentFilter.ucinnost, 73055);
    }
}

// F1 in the filter, its date-only variant and the go-to-act dialog opens their help topics.
TEST_F(FilterDialog, F1OpensTheDialogsHelpTopic) {
    // The startup and the document opener are process-wide, so both are set here and restored at
    // the end. The opener records each path and reports success instead of opening anything.
    tstartup::current() = tstartup::compute({QStringLiteral("-d=") + folder});
    QStringList opened;
    kodex::ui::setDocumentOpener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    Tffilter whole(nullptr, *data, view, false);
    Tffilter dateOnly(nullptr, *data, view, true);
    list::ui::Tffind find(nullptr, *data, view);
    const struct {
        QDialog* dialog;
        const char* page;
    } cases[] = {
        {&whole, "/help/103.html"}, {&dateOnly, "/help/109.html"}, {&find, "/help/111.html"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        opened.clear();
        // F1 reaches a dialog only when it is the active window; the key goes to whichever widget
        // has focus.
        c.dialog->show();
        c.dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.dialog));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_TRUE(opened[0].endsWith(QLatin1String(c.page))) << opened[0].toStdString();
        // The opened path must also point to an existing file.
        EXPECT_TRUE(QFile::exists(opened[0]));
        c.dialog->hide();
    }
    // Each F1 adds one help count, making three.
    EXPECT_EQ(usageCounters().counter(usage::help), 3);
    kodex::ui::setDocumentOpener({});
    tstartup::current() = tstartup();
}

TEST_F(FilterDialog, DateOnlyShowsOneGroupAndAppliesTheWholeFilterWithTheNewDate) {
    // A name and the platnepred flag are applied first, to show that the date-only OK keeps
    // everything except the date.
    data->currentFilter.nazev = QStringLiteral("zákon");
    data->currentFilter.platnepred = true;
    data->applyCurrentFilter(data->areaName);
    const tfilterrec before = data->currentFilter;
    const QString area = data->areaName;

    Tffilter dialog(nullptr, *data, view, true);
    dialog.show();
    EXPECT_EQ(dialog.helpContext(), 109);
    for (const char* hidden :
         {"gbpredpis", "gbplatne", "gbzobrazit", "gbperiodikum", "bbdefault", "bbshowall"})
        EXPECT_TRUE(child<QWidget>(&dialog, hidden)->isHidden()) << hidden;
    auto* group = child<QGroupBox>(&dialog, "gbucinnost");
    auto* ok = child<QPushButton>(&dialog, "bbok");
    EXPECT_TRUE(group->isVisible());
    // The layout rule: the group sits at (x, x), the width adds that margin on both sides, and the
    // height adds three margins plus the OK button.
    EXPECT_EQ(group->pos(), QPoint(group->x(), group->x())) << "at the top left corner";
    EXPECT_EQ(dialog.width(), group->width() + 2 * group->x());
    EXPECT_EQ(dialog.height(), group->height() + 3 * group->y() + ok->height());

    setDate(dialog, 1, 1, 2000);
    QTest::mouseClick(ok, Qt::LeftButton);
    // Only ucinnost differs from the filter before, and the area name stays the same.
    tfilterrec expected = before;
    expected.ucinnost = dayNumber(QDate(2000, 1, 1));
    EXPECT_EQ(data->currentFilter, expected);
    EXPECT_EQ(data->areaName, area);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Zákon o daních z příjmů"),
                                     QStringLiteral("Občanský zákoník 1964")}));
    EXPECT_EQ(usageCounters().counter(10), 1);
    EXPECT_EQ(usageCounters().counter(16), 0) << "the hidden groups count nothing";
}

TEST_F(FilterDialog, ApplyingKeepsTheCurrentActAndTheButtonsLoadTheFixedFilters) {
    view.setCurrentRow(data->list->rowOfAct(acts().tax));
    Tffilter dialog(nullptr, *data, view, false);
    dialog.show();
    // Show all only loads the fixed show-all filter into the controls. OK applies it, giving 8
    // rows, and keeps the tax act current although its row index changed.
    QTest::mouseClick(child<QPushButton>(&dialog, "bbshowall"), Qt::LeftButton);
    EXPECT_TRUE(child<QCheckBox>(&dialog, "cbplatnepo")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(&dialog, "cbnovely")->isChecked());
    QTest::mouseClick(child<QPushButton>(&dialog, "bbok"), Qt::LeftButton);
    EXPECT_EQ(data->list->rowCount(), 8);
    EXPECT_EQ(view.currentRow(), data->list->rowOfAct(acts().tax));
    EXPECT_NE(view.currentRow(), 4) << "the act moved in the longer list";
    EXPECT_EQ(usageCounters().counter(19), 1);

    Tffilter reset(nullptr, *data, view, false);
    // Default loads the default filter into the controls, and this is counted under 18.
    QTest::mouseClick(child<QPushButton>(&reset, "bbdefault"), Qt::LeftButton);
    EXPECT_FALSE(child<QCheckBox>(&reset, "cbplatnepo")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(&reset, "cbnovely")->isChecked());
    EXPECT_EQ(usageCounters().counter(18), 1);
}

}  // namespace
