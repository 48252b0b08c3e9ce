// Going to an act through the dialog: number and year typed one field to the left, the
// histories, the hidden-act and amending-act questions, citations read from the title field,
// grammatical forms of title words, Tab and Shift+Tab through the found acts, and Esc.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "core/config.h"
#include "core/counters.h"
#include "core/helpers.h"
#include "dialogfixture.h"
#include "list/findact.h"
#include "list/registers.h"
#include "list/ui/dialogs/tffilter.h"
#include "list/ui/dialogs/tffind.h"
#include "list/ui/dialogs/tforder.h"
#include "platform/settings.h"

using namespace kodex;
using namespace kodex::list;
using kodex::dialogtest::acts;

namespace {

// Values typed into the dialog, in the constructor's order title, number, year. A test can pass a
// number in the title slot and a year in the number slot, which is how the first test types one
// field to the left.
struct tsearch {
    tsearch(QString t = {}, QString n = {}, QString y = {}, bool f = true, QString p = {})
        : title(std::move(t)),
          number(std::move(n)),
          year(std::move(y)),
          filterFound(f),
          periodical(std::move(p)) {}
    QString title;
    QString number;
    QString year;
    // The dialog's check box is set from this value. When it is checked, the list is narrowed to
    // the found acts. The tests pass false wherever the list must keep its rows.
    bool filterFound = true;
    QString periodical;  // abbreviation, empty for none
};

class GoToAct : public kodex::dialogtest::DialogTest {
  protected:
    // Fills the dialog and presses OK.
    void search(const tsearch& s) {
        ui::Tffind dialog(nullptr, *data, view);
        dialog.show();
        fill(dialog, s);
        // The field texts are read after OK, from the dialog that is still alive, so a test can
        // see where the dialog moved the typed values.
        QTest::mouseClick(child<QPushButton>(&dialog, "bbok"), Qt::LeftButton);
        last = {child<QComboBox>(&dialog, "cbnazev")->currentText(),
                child<QComboBox>(&dialog, "cbcislo")->currentText(),
                child<QComboBox>(&dialog, "cbrok")->currentText()};
    }
    void fill(ui::Tffind& dialog, const tsearch& s) {
        typeInto(child<QComboBox>(&dialog, "cbnazev")->lineEdit(), s.title);
        typeInto(child<QComboBox>(&dialog, "cbcislo")->lineEdit(), s.number);
        typeInto(child<QComboBox>(&dialog, "cbrok")->lineEdit(), s.year);
        child<QCheckBox>(&dialog, "cbfilterfound")->setChecked(s.filterFound);
        // findText returns -1 for an abbreviation that is not in the list, so an unknown
        // abbreviation also leaves no periodical chosen.
        auto* periodical = child<QComboBox>(&dialog, "cbperiodikum");
        periodical->setCurrentIndex(s.periodical.isEmpty() ? -1
                                                           : periodical->findText(s.periodical));
    }
    // The find state's found identifiers as a vector, compared in the tests against expectations
    // sorted first.
    std::vector<qint32> found() const { return findState().found.toVector(); }
    // Gives 0 when the view has no current row (-1) or the row lies past the end of the list.
    qint32 currentAct() const {
        const int row = view.currentRow();
        return row >= 0 && row < data->list->rowCount() ? data->list->row(row).id : 0;
    }

    tfindfields last;
};

TEST_F(GoToAct, NumberAndYearTypedOneFieldLeftFindTheAct) {
    // "123" goes into the title and "2004" into the number; the dialog must move them to number
    // and year and store each in that field's history, leaving the name history empty.
    search({QStringLiteral("123"), QStringLiteral("2004"), QString()});
    EXPECT_EQ(last.title, QString());
    EXPECT_EQ(last.number, QStringLiteral("123"));
    EXPECT_EQ(last.year, QStringLiteral("2004"));
    EXPECT_EQ(readHistory(QStringLiteral("Find-number")), QStringList{QStringLiteral("123")});
    EXPECT_EQ(readHistory(QStringLiteral("Find-year")), QStringList{QStringLiteral("2004")});
    EXPECT_TRUE(readHistory(QStringLiteral("Find-name")).isEmpty());
    EXPECT_EQ(found(), std::vector<qint32>{acts().fire});
    // The check box is left at its default true, so the list is narrowed to the one found act.
    EXPECT_EQ(listActs(), std::vector<qint32>{acts().fire}) << "only the found act is shown";
    EXPECT_EQ(registers().shown.count(), 1);
    EXPECT_EQ(currentAct(), acts().fire);
    // The act is visible under the filter, so no question or message is shown.
    EXPECT_TRUE(interaction.records().empty());
    EXPECT_EQ(usageCounters().counter(80), 0);
    EXPECT_EQ(usageCounters().counter(81), 1);
    EXPECT_EQ(usageCounters().counter(82), 1);

    // The dialog opens empty, with the histories in its lists and the stored check box.
    ui::Tffind dialog(nullptr, *data, view);
    auto* number = child<QComboBox>(&dialog, "cbcislo");
    EXPECT_EQ(number->currentText(), QString());
    EXPECT_EQ(number->itemText(0), QStringLiteral("123"));
    EXPECT_EQ(dialog.size(), QSize(656, 88));
    // Every field is filled, the check box is turned off and a periodical is chosen; Reset must
    // then clear the fields and the periodical choice.
    fill(dialog, {QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("2"), false,
                  QStringLiteral("Sb.")});
    QTest::mouseClick(child<QPushButton>(&dialog, "bbreset"), Qt::LeftButton);
    EXPECT_EQ(child<QComboBox>(&dialog, "cbnazev")->currentText(), QString());
    EXPECT_EQ(child<QComboBox>(&dialog, "cbrok")->currentText(), QString());
    EXPECT_EQ(child<QComboBox>(&dialog, "cbperiodikum")->currentIndex(), -1);
}

TEST_F(GoToAct, AnActTheFilterHidesIsShownAfterTheQuestion) {
    const QString question = QStringLiteral(
        "Předpis který hledáte existuje, není ale obsažen v odfiltrovaných předpisech\r\n\r\n"
        "Chcete jej přesto zobrazit?");
    // Row 2 is made current first so the test can check that declining the question returns to it.
    view.setCurrentRow(2);
    // The queued answer is used by the next question the dialog asks.
    interaction.pushAnswer(false);
    // The two-digit year 64 reaches the same hidden act as 1964 below, since the same question
    // appears both times.
    search({QString(), QStringLiteral("40"), QStringLiteral("64")});
    ASSERT_EQ(interaction.texts(tinteractionkind::question), std::vector<QString>{question});
    EXPECT_TRUE(interaction.records()[0].yesIsDefault);
    EXPECT_TRUE(found().empty());
    EXPECT_EQ(view.currentRow(), 2) << "back to the row it was on";
    // Declining leaves the filtered list as it was, with 5 rows.
    EXPECT_EQ(data->list->rowCount(), 5);

    interaction.clear();
    interaction.pushAnswer(true);
    // After yes, the show-all filter applies. With the check box off, the list shows all 8 rows
    // instead of only the found act.
    search({QString(), QStringLiteral("40"), QStringLiteral("1964"), false});
    EXPECT_EQ(interaction.texts(tinteractionkind::question), std::vector<QString>{question});
    EXPECT_EQ(data->currentFilter.platnepred, true) << "the show-all filter";
    EXPECT_EQ(data->currentFilter.ucinnost, data->today) << "with the working date";
    EXPECT_EQ(data->list->rowCount(), 8) << "the list keeps its rows";
    EXPECT_EQ(found(), std::vector<qint32>{acts().oldCivil}) << "the search survives the filter";
    EXPECT_EQ(currentAct(), acts().oldCivil);
}

TEST_F(GoToAct, AnAmendingActWithoutTextLeadsToTheActsItAmended) {
    interaction.pushAnswer(false);
    // Act 55/2010 is an amending act with no text of its own; the question names the two acts it
    // amends.
    search({QString(), QStringLiteral("55"), QStringLiteral("2010")});
    const QString question = QStringLiteral(
        "Předpis č. 55/2010 je novelou. Není k dispozici jako\r\nsamostatný text, je zabudován "
        "do předpisů, které novelizuje\r\n(celkem 2 předpisů)\r\n\r\nZobrazit novelizované "
        "předpisy?");
    EXPECT_EQ(interaction.texts(tinteractionkind::question), std::vector<QString>{question});
    EXPECT_TRUE(found().empty());
    // Declining finds nothing and leaves the 5-row list unchanged.
    EXPECT_EQ(data->list->rowCount(), 5);

    interaction.clear();
    interaction.pushAnswer(true);
    // After yes, the list shows the two amended acts even with the check box off.
    search({QString(), QStringLiteral("55"), QStringLiteral("2010"), false});
    EXPECT_EQ(interaction.texts(tinteractionkind::question), std::vector<QString>{question});
    EXPECT_EQ(listActs(), (std::vector<qint32>{acts().labour, acts().tax}))
        << "the list shows the amended acts whatever the check box says";
    // The status bar names the amended acts, while data->areaName keeps the filter's area.
    EXPECT_EQ(shownAreaName(*data), QStringLiteral("Co novelizuje 55/2010 Sb."));
    EXPECT_EQ(data->areaName, QStringLiteral("* Všechny předpisy *"))
        << "the filter keeps its own area";
    EXPECT_EQ(found().size(), 2u);
    EXPECT_FALSE(findState().active());
    EXPECT_EQ(view.currentRow(), 0);

    // The first Esc returns true and restores the 5-row filtered list.
    EXPECT_TRUE(escapeSearch(*data, view));
    EXPECT_TRUE(found().empty());
    EXPECT_EQ(data->list->rowCount(), 5);
    EXPECT_EQ(data->areaName, QStringLiteral("* Všechny předpisy *"));
    EXPECT_FALSE(escapeSearch(*data, view)) << "nothing found, nothing to end";

    interaction.clear();
    // An act no title or citation matches gets the information message and no question.
    search({QString(), QStringLiteral("56"), QStringLiteral("2010")});
    EXPECT_EQ(interaction.texts(tinteractionkind::information),
              std::vector<QString>{QStringLiteral("Nebyl nalezen žádný předpis")});
}

// After the acts an amending act amended, a new working date from the date label applies the
// filter again: the status bar names the filter's own area, and the order dialog offers the
// area's order only when an area is chosen.
TEST_F(GoToAct, ANewWorkingDateAfterTheAmendedActsBringsTheFiltersAreaBack) {
    // The amended acts of 55/2010 are shown first, so the status bar name differs from the
    // filter's area before the date changes.
    interaction.pushAnswer(true);
    search({QString(), QStringLiteral("55"), QStringLiteral("2010")});
    ASSERT_EQ(shownAreaName(*data), QStringLiteral("Co novelizuje 55/2010 Sb."));

    ui::Tffilter date(nullptr, *data, view, true);
    date.show();
    // Day, month and year are set to 1 June 2020; OK applies that working date to the filter.
    child<QSpinBox>(&date, "eden")->setValue(1);
    child<QSpinBox>(&date, "emesic")->setValue(6);
    child<QSpinBox>(&date, "erok")->setValue(2020);
    QTest::mouseClick(child<QPushButton>(&date, "bbok"), Qt::LeftButton);
    EXPECT_EQ(data->currentFilter.ucinnost, dayNumber(QDate(2020, 6, 1)));
    // The shown area name reverts from the amended-acts name to the filter's own area.
    EXPECT_EQ(shownAreaName(*data), QStringLiteral("* Všechny předpisy *"));
    EXPECT_EQ(data->areaName, QStringLiteral("* Všechny předpisy *"));
    ui::Tforder order(nullptr, *data, view);
    EXPECT_FALSE(child<QRadioButton>(&order, "rbporadi")->isEnabled());
}

TEST_F(GoToAct, TitleWordsAreReadAsCitationsWhenNoTitleHasThem) {
    const QString nothing = QStringLiteral("Nebyl nalezen žádný předpis");
    struct tcase {
        const char* title;
        std::vector<qint32> found;
        int informations;
    };
    // "2004" is read as a year and finds both acts of that year; "123/04" is a number with a
    // two-digit year; "586/" is a number with no year. "123/2005" and "qwerty" match nothing and
    // give one information each.
    const tcase cases[] = {
        {"2004", {acts().officials, acts().fire}, 0},
        {"123/04", {acts().fire}, 0},
        {"586/", {acts().tax}, 0},
        {"123/2005", {}, 1},
        {"55", {}, 1},  // a bare small number names no year
        {"qwerty", {}, 1},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.title);
        // Recorded messages are cleared per case, so each case counts only its own informations.
        interaction.clear();
        search({QString::fromUtf8(c.title), QString(), QString(), false});
        // The found list is compared sorted. The cursor, however, is checked against the case's
        // first act, which is the first of them in list order, such as officials before fire for
        // "2004".
        std::vector<qint32> expected = c.found;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found(), expected);
        EXPECT_EQ(interaction.texts(tinteractionkind::information),
                  std::vector<QString>(static_cast<size_t>(c.informations), nothing));
        EXPECT_TRUE(interaction.texts(tinteractionkind::question).empty());
        // The check box is off in every case, so the 5-row list is kept.
        EXPECT_EQ(data->list->rowCount(), 5);
        if (!c.found.empty()) {
            EXPECT_EQ(currentAct(), c.found.front());
        }
    }
}

TEST_F(GoToAct, FormsOfDictionaryWordsAndTabThroughTheFoundActs) {
    // ZÁKON is in the dictionary: whole title words in one of its forms match, ZÁKONÍK does not.
    search({QStringLiteral("zákon"), QString(), QString(), false});
    // The check box state from the dialog is stored in the options after OK.
    EXPECT_EQ(options().filterFound, false);
    std::vector<qint32> expected{acts().tax, acts().fire, acts().officials};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found(), expected);
    EXPECT_EQ(data->list->rowCount(), 5);
    // IROKD: Občanský zákoník, Zákoník práce, Zákon o úřednících, Zákon o požární ochraně,
    // Zákon o daních z příjmů.
    EXPECT_EQ(view.currentRow(), 2);
    // Tab steps only through found rows: 2 to 3 to 4, and from the last one, 4, it stays put.
    EXPECT_EQ(nextFoundRow(*data, 2), 3);
    EXPECT_EQ(nextFoundRow(*data, 3), 4);
    EXPECT_EQ(nextFoundRow(*data, 4), 4) << "Tab on the last found act stays";
    EXPECT_EQ(previousFoundRow(*data, 4), 3);
    // Shift+Tab on the first found row, 2, stays put as well.
    EXPECT_EQ(previousFoundRow(*data, 2), 2);
    std::vector<std::pair<int, int>> spans;
    EXPECT_TRUE(findState().titleMatches(QStringLiteral("Zákon o požární ochraně"), &spans));
    // The span {0, 5} covers the five letters of "Zákon" at the start of the title.
    EXPECT_EQ(spans, (std::vector<std::pair<int, int>>{{0, 5}}));

    // ZÁKONÍK is not: it matches inside title words, in the typed order.
    search({QStringLiteral("zákoník"), QString(), QString(), false});
    EXPECT_EQ(found(), (std::vector<qint32>{acts().civil, acts().labour}));
    // Word order counts: the reversed pair matches no title.
    search({QStringLiteral("práce zákoník"), QString(), QString(), false});
    EXPECT_TRUE(found().empty());
    search({QStringLiteral("zákoník práce"), QString(), QString(), false});
    EXPECT_EQ(found(), std::vector<qint32>{acts().labour});

    // A periodical alone is a condition too.
    search({QString(), QString(), QString(), false, QStringLiteral("Sb.")});
    EXPECT_EQ(found().size(), 5u);

    // OK with every field empty ends the search without touching the list.
    search({});
    EXPECT_TRUE(found().empty());
    EXPECT_FALSE(findState().active());
}

}  // namespace
