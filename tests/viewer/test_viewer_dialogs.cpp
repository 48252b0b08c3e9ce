// The viewer's dialogs over a real collection in the main window: going to a paragraph typed
// in lower case with diacritics (in the text and in the table of contents) and the message for
// a name that is not there; the options dialog keeping act tabs for a new zoom and asking
// before it closes them for a new colour; the amended-places dialog refusing a period outside
// 0 to 366 or made of letters; the provision information window opened by F12 in editorial
// mode; F1 in the dialogs opening their own help pages. The name test, the period check and
// the bold rule are checked on the engine too.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "app/viewerwiring.h"
#include "core/config.h"
#include "core/interaction.h"
#include "core/startup.h"
#include "core/ui/help.h"
#include "list/ui/tfkodex.h"
#include "support/guiapp.h"
#include "support/testenv.h"
#include "viewer/amended.h"
#include "viewer/findsection.h"
#include "viewer/formatdump.h"
#include "viewer/provisioninfo.h"
#include "viewer/ui/dialogs/tcolorpickerbutton.h"
#include "viewer/ui/dialogs/tffindsection.h"
#include "viewer/ui/dialogs/tfnovels.h"
#include "viewer/ui/dialogs/tfprovision.h"
#include "viewer/ui/ttocgrid.h"
#include "viewer/ui/tviewkodex.h"
#include "viewer/ui/tviewtabsheet.h"
#include "viewer/ui/twintext.h"
#include "viewer/ui/viewertabs.h"
#include "viewer/viewoptions.h"
#include "viewerdb.h"
#include "windowtest.h"

namespace kodex::viewer::ui {
namespace {

using testing::tviewercollection;
using testing::workingDay;

// A function-local static, so every test in this file shares one collection, built on first use.
tviewercollection& collection() {
    static tviewercollection c;
    return c;
}

// Editorial mode is switched on for every test of the fixture; the F12 provision window is tested
// in that mode.
tstartup editorialStartup() {
    tstartup startup;
    startup.editorial = true;
    return startup;
}

// The fixture holds the main window over the collection at the working day. interaction_ records
// each question and message and returns the answers queued with pushAnswer.
class ViewerDialogs : public testing::tviewerwindowtest {
  protected:
    ViewerDialogs()
        : tviewerwindowtest([] { return collection().context(workingDay()); }, editorialStartup()) {
        // Selects 100 in the zoom box; the options test checks that the dialog starts from that
        // value.
        window_.fillZoomBox(100);
        // The tests trigger dialog actions on window_, so they are connected here, before any test
        // body runs.
        app::connectViewerDialogs(window_, host_);
    }

    tviewtabsheet* active() const {
        return qobject_cast<tviewtabsheet*>(window_.tabs()->currentWidget());
    }
    // Opens idn in an act tab through a fresh loader on the same context. It returns null if
    // loading fails, and otherwise the viewer of the current tab, which relies on the opening
    // making the new tab current.
    tviewkodex* openVersion(qint32 idn) {
        tloader loader(collection().context(workingDay()), host_);
        if (loader.openVersion(idn, -1, kTabAct, 0, workingDay()) == nullptr) return nullptr;
        return active()->viewer();
    }
    // The index of the first provision named name in viewer.
    static qint32 provisionNamed(tviewkodex* viewer, const QString& name) {
        // A linear scan that returns the first match, or -1 if none.
        const auto& provisions = viewer->viewer().zone.provisions;
        for (size_t i = 0; i < provisions.size(); ++i)
            if (provisions[i].name == name) return qint32(i);
        return -1;
    }
    // Triggers the action; inside its modal dialog runs work, which closes the dialog itself or
    // leaves that to the OK button. Returns the dialog's objectName.
    QString runDialog(const char* action, std::function<void(QWidget*)> work, bool pressOk = true) {
        // The zero-delay timer is queued before trigger(), so it runs once the dialog's modal
        // event loop handles events, while trigger() is still blocked. If no modal widget is
        // active by then, nothing runs and the returned name stays empty. The references captured
        // by the lambda stay valid because trigger() does not return before the dialog closes.
        QString opened;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog == nullptr) return;
            opened = dialog->objectName();
            work(dialog);
            if (pressOk && dialog->isVisible())
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("bbok")),
                                  Qt::LeftButton);
            // Reached when OK left the dialog open, as with a refused entry, or when pressOk is
            // false and work did not close it. Rejecting ends the modal loop so trigger() returns
            // instead of blocking the test.
            if (dialog->isVisible()) qobject_cast<QDialog*>(dialog)->reject();
        });
        QAction* a = window_.action(QLatin1String(action));
        // A disabled action would trigger nothing; the timer would then find no modal dialog and
        // the test would silently check nothing.
        EXPECT_TRUE(a->isEnabled()) << action;
        a->trigger();
        return opened;
    }
    // The texts recorded for messages of that kind, in the order they were shown.
    std::vector<QString> texts(tinteractionkind kind) const { return interaction_.texts(kind); }
};

// ---- Go to paragraph ----

TEST(FindSection, ComparesNormalisedCapitalsAndSkipsNotesAndDeepLevels) {
    // A hand-built zone. sectionKey makes the lookup ignore case, leading tabs and runs of blanks.
    // The search skips notes (kind 'O') and provisions deeper than 6, so "§  5a" finds provision 2
    // rather than 0 or 1. "§ 5" finds nothing, because "§ 5a" is not equal to it.
    txzonerec zone;
    const auto add = [&](const QString& name, quint8 depth, char16_t kind) {
        tprovision p;
        p.name = name;
        p.depth = depth;
        p.kind = QChar(kind);
        zone.provisions.push_back(p);
    };
    add(QStringLiteral("§ 5a"), 6, u'O');    // a note bearing the name
    add(QStringLiteral("§ 5a"), 7, u'T');    // too deep
    add(QStringLiteral("§  5A "), 6, u'T');  // the target, blanks as stored
    add(QStringLiteral("ČÁST DRUHÁ"), 2, u'T');
    // Each TOC row holds a provision index, so provision 2 is row 1 and provision 3 is row 2;
    // provision 1 has no row.
    zone.tocRows = {0, 2, 3};
    struct tcase {
        QString input;
        qint32 provision;
        qint32 tocRow;
    };
    const tcase cases[] = {
        {QStringLiteral("§  5a"), 2, 1},
        {QStringLiteral("\t§ 5A"), 2, 1},
        {QStringLiteral("část  druhá"), 3, 2},
        {QStringLiteral("§ 5"), -1, -1},
    };
    for (const tcase& c : cases) {
        EXPECT_EQ(findSectionProvision(zone, sectionKey(c.input)), c.provision)
            << c.input.toStdString();
        EXPECT_EQ(findSectionTocRow(zone, sectionKey(c.input)), c.tocRow) << c.input.toStdString();
    }
    // The name is trimmed and its blanks collapsed before it goes into the message, so " §   99 "
    // appears as "§ 99"; the message's own double blanks stay.
    EXPECT_EQ(sectionNotFoundText(QStringLiteral(" §   99 ")),
              QStringLiteral("Ustanovení  \"§ 99\"  nenalezeno  "));
}

// The document opener is replaced so that help paths are recorded instead of opened. It is reset
// at the end so that no later test calls a lambda holding this test's local list.
TEST(FindSectionDialog, F1OpensItsHelpTopic) {
    TestEnv env;
    // A computed startup gives tempFolder the value the help path is built from; the default is
    // restored at the end.
    tstartup::current() = tstartup::compute({});
    QStringList opened;
    kodex::ui::setDocumentOpener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    Tffindsection dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // F1 goes to the focused child, so the help key has to work from whichever widget inside the
    // dialog has focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], tstartup::current().tempFolder + QStringLiteral("/help/111.html"));
    kodex::ui::setDocumentOpener({});
    tstartup::current() = tstartup();
}

// The dialogs without a topic of old have their own pages now: F1 opens the dialog's page,
// not the contents.
TEST(ViewerDialogsHelp, F1InTheAmendedPlacesAndProvisionDialogsOpensTheirPages) {
    TestEnv env;
    tstartup::current() = tstartup::compute({});
    QStringList opened;
    kodex::ui::setDocumentOpener([&opened](const QString& path) {
        opened << path;
        return true;
    });
    struct tcase {
        std::function<std::unique_ptr<QDialog>()> make;
        QString page;
    };
    const std::vector<tcase> cases = {
        {[] { return std::make_unique<Tfnovels>(); }, QStringLiteral("/help/133.html")},
        {[] { return std::make_unique<Tfprovision>(); }, QStringLiteral("/help/139.html")}};
    for (const tcase& c : cases) {
        // Cleared for each dialog, so each one must open exactly one page by itself.
        opened.clear();
        const std::unique_ptr<QDialog> dialog = c.make();
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        // Falls back to the dialog itself when no widget has focus, so the key is still delivered.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get(),
                        Qt::Key_F1);
        ASSERT_EQ(opened.size(), 1) << c.page.toStdString();
        EXPECT_EQ(opened[0], tstartup::current().tempFolder + c.page);
    }
    kodex::ui::setDocumentOpener({});
    tstartup::current() = tstartup();
}

TEST_F(ViewerDialogs, GoToParagraphFindsLowerCaseWithDiacriticsOrSaysNotFound) {
    tviewkodex* viewer = openVersion(collection().firstVersion);
    ASSERT_NE(viewer, nullptr);
    const qint32 part = provisionNamed(viewer, QStringLiteral("ČÁST DRUHÁ"));
    ASSERT_GE(part, 0);
    // Builds the dialog work. It checks that the edit starts as "§ " with the caret after it and
    // nothing selected, so typing extends the prefix. It then replaces the whole text, and
    // runDialog presses OK.
    const auto type = [](const QString& text) {
        return [text](QWidget* dialog) {
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("enazev"));
            EXPECT_EQ(edit->text(), QStringLiteral("§ "));
            EXPECT_EQ(edit->cursorPosition(), 2);
            EXPECT_FALSE(edit->hasSelectedText());
            edit->setText(text);
        };
    };
    // Lower case with a doubled blank still finds "ČÁST DRUHÁ". The caret moves to the provision's
    // start and no information message is shown.
    EXPECT_EQ(runDialog("afindsection", type(QStringLiteral("část  druhá"))),
              QStringLiteral("Tffindsection"));
    EXPECT_EQ(viewer->text()->caretPosition(),
              viewer->viewer().zone.provisions[size_t(part)].start);
    EXPECT_TRUE(texts(tinteractionkind::information).empty());

    // For a name that is not found, the information message is shown and the caret stays where the
    // previous search put it.
    runDialog("afindsection", type(QStringLiteral("§  99")));
    EXPECT_EQ(texts(tinteractionkind::information),
              std::vector<QString>{QStringLiteral("Ustanovení  \"§ 99\"  nenalezeno  ")});
    EXPECT_EQ(viewer->text()->caretPosition(),
              viewer->viewer().zone.provisions[size_t(part)].start);

    // With the contents shown the row of the provision is selected.
    viewer->showToc(false);
    // With the contents shown, the match selects a row there. The row is mapped back through
    // tocRows to check that it is the provision named "§ 5".
    runDialog("afindsection", type(QStringLiteral("§ 5")));
    const int row = viewer->toc()->selectedRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(
        viewer->viewer().zone.provisions[size_t(viewer->viewer().zone.tocRows[size_t(row)])].name,
        QStringLiteral("§ 5"));
}

// ---- Options ----

TEST_F(ViewerDialogs, OptionsWithOnlyANewZoomKeepTheTabsAndLayThemOutAgain) {
    // Two act tabs plus the list tab, hence the three tabs expected below.
    ASSERT_NE(openVersion(collection().firstVersion), nullptr);
    ASSERT_NE(openVersion(collection().amendedVersion), nullptr);
    // Only the zoom changes, from the 100 selected in the fixture to 200.
    runDialog("aoptions", [](QWidget* dialog) {
        auto* zoom = dialog->findChild<QComboBox*>(QStringLiteral("cbzoom"));
        EXPECT_EQ(zoom->currentData().toInt(), 100);
        zoom->setCurrentIndex(zoom->findData(200));
    });
    // A zoom change alone asks nothing, and the tabs are kept.
    EXPECT_TRUE(interaction_.records().empty()) << "nothing to ask";
    EXPECT_EQ(window_.tabs()->count(), 3);
    EXPECT_EQ(options().zoom, 200);
    EXPECT_EQ(window_.zoomBox()->currentData().toInt(), 200);
    // Each open sheet's layout must now use the new zoom, not only the stored option.
    for (tviewtabsheet* sheet : host_.sheets())
        EXPECT_EQ(sheet->viewer()->text()->view().layout().zoom(), 200);
}

TEST_F(ViewerDialogs, OptionsAskBeforeANewColourClosesTheTabs) {
    ASSERT_NE(openVersion(collection().firstVersion), nullptr);
    ASSERT_NE(openVersion(collection().amendedVersion), nullptr);
    const toptions before = options();
    // Stored below as 0xCC99FF: red 0xFF sits in the low byte and blue 0xCC in the high byte.
    const QColor pink(0xFF, 0x99, 0xCC);
    const auto choosePink = [&](QWidget* dialog) {
        dialog->findChild<TColorPickerButton*>(QStringLiteral("cpplatne"))->setSelectionColor(pink);
    };

    // "Výchozí nastavení" then "Storno" changes nothing.
    runDialog(
        "aoptions",
        [&](QWidget* dialog) {
            choosePink(dialog);
            // The button's default entry goes back to its own default colour.
            auto* repealed = dialog->findChild<TColorPickerButton*>(QStringLiteral("cpzrusene"));
            repealed->setSelectionColor(pink);
            repealed->pickerMenu()->findChild<QAction*>(QStringLiteral("adefaultcolor"))->trigger();
            EXPECT_EQ(repealed->selectionColor(), colorFromRef(kDefaultColourRepealed));
            dialog->findChild<QRadioButton*>(QStringLiteral("rbarial"))->setChecked(true);
            // "Výchozí nastavení" resets the whole dialog: Arial goes back to Times and the
            // in-force colour goes back to its default. Cancel then discards everything, and
            // pressOk is false, so runDialog presses nothing.
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("bbdefault")),
                              Qt::LeftButton);
            EXPECT_TRUE(dialog->findChild<QRadioButton*>(QStringLiteral("rbtimes"))->isChecked());
            EXPECT_EQ(dialog->findChild<TColorPickerButton*>(QStringLiteral("cpplatne"))
                          ->selectionColor(),
                      colorFromRef(kDefaultColourInForce));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("bbcancel")),
                              Qt::LeftButton);
        },
        false);
    EXPECT_TRUE(interaction_.records().empty());

    // The queued No answers the question that a colour change raises on OK.
    interaction_.pushAnswer(false);
    runDialog("aoptions", choosePink);
    ASSERT_EQ(texts(tinteractionkind::question),
              std::vector<QString>{QStringLiteral(
                  "Při změně typu písma nebo barvy pozadí je zapotřebí\r\nuzavřít všechny "
                  "otevřené předpisy\r\n\r\nOpravdu chcete pokračovat?")});
    // The question offers Yes as the default button.
    EXPECT_TRUE(interaction_.records()[0].yesIsDefault);
    EXPECT_EQ(window_.tabs()->count(), 3) << "No keeps the tabs";
    EXPECT_EQ(options().backgroundColor1, before.backgroundColor1);
    EXPECT_EQ(options().fontVariable, before.fontVariable);

    // Clearing the records means the next check counts only the question from this run.
    interaction_.clear();
    interaction_.pushAnswer(true);
    runDialog("aoptions", [&](QWidget* dialog) {
        choosePink(dialog);
        dialog->findChild<QRadioButton*>(QStringLiteral("rbarial"))->setChecked(true);
    });
    EXPECT_EQ(texts(tinteractionkind::question).size(), 1u);
    EXPECT_EQ(window_.tabs()->count(), 1) << "Yes closes both act tabs";
    // The pink chosen above, in the byte order shown in the note at its definition.
    EXPECT_EQ(options().backgroundColor1, 0xCC99FF);
    EXPECT_EQ(options().fontVariable, QStringLiteral("Arial"));
    // The colour field that was not touched keeps its old value.
    EXPECT_EQ(options().backgroundColor1z, before.backgroundColor1z);
}

// ---- Amended places ----

TEST(NovelsRule, BoldForAPeriodCountsDaysFromTheVersionsEffectiveDate) {
    struct tcase {
        int mode, days, age;
        bool bold;
    };
    const tcase cases[] = {
        {0, 30, 1000, true}, {1, 30, 0, false}, {2, 30, 29, true},
        {2, 30, 30, false},  {2, 0, 0, false},  {7, 30, 0, false},
    };
    // bold(date, effective) is called with the effective date 1000 and the date 1000 + age. Mode 0
    // is bold even at age 1000. Mode 1 and the unknown mode 7 are not bold. Mode 2 is bold only
    // while age < days: 29 < 30 gives bold, 30 does not, and 0 days never does.
    for (const tcase& c : cases)
        EXPECT_EQ((tnovelsrule{c.mode, c.days}.bold(1000 + c.age, 1000)), c.bold)
            << c.mode << " " << c.days << " " << c.age;
    struct tdays {
        QString text;
        std::optional<int> value;
    };
    const tdays days[] = {{QStringLiteral("0"), 0},
                          {QStringLiteral("366"), 366},
                          {QStringLiteral(" 45 "), 45},
                          {QStringLiteral("367"), std::nullopt},
                          {QStringLiteral("400"), std::nullopt},
                          {QStringLiteral("-1"), std::nullopt},
                          {QStringLiteral("ab"), std::nullopt},
                          {QString(), std::nullopt}};
    // Valid periods are 0 to 366 inclusive, and surrounding blanks are trimmed (" 45 " gives 45).
    // Values above 366, negative numbers, letters and empty input give nullopt.
    for (const tdays& d : days) EXPECT_EQ(parseNovelsDays(d.text), d.value) << d.text.toStdString();
}

TEST_F(ViewerDialogs, AmendedPlacesRefuseFourHundredAndLettersAndTakeAValidPeriod) {
    ASSERT_NE(openVersion(collection().amendedVersion), nullptr);
    const QString error = QStringLiteral("Počet dní musí být v rozsahu 0 až 366");
    const QString opened = runDialog("adisplaynovels", [&](QWidget* dialog) {
        auto* always = dialog->findChild<QRadioButton*>(QStringLiteral("rbshownovels0"));
        auto* period = dialog->findChild<QRadioButton*>(QStringLiteral("rbshownovels2"));
        auto* days = dialog->findChild<QAbstractSpinBox*>(QStringLiteral("edays"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("bbok"));
        // The dialog starts on "always" with 30 days and the field disabled; choosing the period
        // enables the field.
        EXPECT_TRUE(always->isChecked());
        EXPECT_EQ(days->text(), QStringLiteral("30"));
        EXPECT_FALSE(days->isEnabled());
        QTest::mouseClick(period, Qt::LeftButton);
        EXPECT_TRUE(days->isEnabled());
        auto* edit = days->findChild<QLineEdit*>();
        // Each refused entry must show the error, keep the dialog open and leave the option
        // unchanged. After the loop "45" is typed, and the OK pressed by runDialog is then
        // accepted.
        for (const char* typed : {"400", "ab"}) {
            edit->clear();
            QTest::keyClicks(edit, QLatin1String(typed));
            EXPECT_EQ(days->text(), QLatin1String(typed));
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_TRUE(dialog->isVisible()) << typed;
            EXPECT_EQ(options().showNovels, 0) << typed;
        }
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("45"));
    });
    EXPECT_EQ(opened, QStringLiteral("Tfnovels"));
    // One error message for each refused entry, in order.
    EXPECT_EQ(texts(tinteractionkind::error), (std::vector<QString>{error, error}));
    EXPECT_EQ(options().showNovels, kNovelsBoldForPeriod);
    EXPECT_EQ(options().showNovelsDays, 45);
}

// ---- Provision information ----

TEST_F(ViewerDialogs, F12ShowsTheProvisionsRowAndItsFormatListing) {
    tviewkodex* viewer = openVersion(collection().firstVersion);
    ASSERT_NE(viewer, nullptr);
    const qint32 index = provisionNamed(viewer, QStringLiteral("§ 7"));
    ASSERT_GE(index, 0);
    const tprovision provision = viewer->viewer().zone.provisions[size_t(index)];
    // Puts the caret a few characters into § 7 rather than on its start, so F12 has to find the
    // provision that contains the caret.
    ASSERT_TRUE(viewer->text()->setCaretPosition(provision.start + 3, false));

    QString shown;
    // Catches the modal provision window, checks its title, keeps its content and closes it with
    // Escape so that the key press returns.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<Tfprovision*>(QApplication::activeModalWidget());
        if (window == nullptr) return;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Informace k ustanovení"));
        shown = window->content();
        QTest::keyClick(window, Qt::Key_Escape);
    });
    interaction_.pushAnswer(false);  // only the table commands
    QTest::keyClick(viewer->text(), Qt::Key_F12);
    // Exactly one question is asked before the window opens, and it has Yes as its default.
    ASSERT_EQ(texts(tinteractionkind::question).size(), 1u);
    EXPECT_TRUE(interaction_.records()[0].yesIsDefault);

    tprovisionrow row;
    // The provision's row is read from the data independently. The expected text is rebuilt from
    // it: the heading with IDH, IDU, P (row.first), act and version, then the path, depth 6, kind
    // T, and the format dump. The dump is built with false, matching the No answer.
    ASSERT_TRUE(readProvisionRow(*collection().context(workingDay()).data, provision.id, row));
    const QString heading =
        QStringLiteral(
            "*** Ustanovení [IDH=%1, IDU=%2, P=%3, IDZ=%4, IDN=%5, Název=\"§ 7\"] ***\r\n")
            .arg(provision.idh)
            .arg(provision.id)
            .arg(row.first)
            .arg(collection().act)
            .arg(collection().firstVersion);
    EXPECT_EQ(shown, heading + QStringLiteral("Cesta: ") + row.path +
                         QStringLiteral("\r\nHierarchie: 6\r\nDruh textu: T\r\n") +
                         dumpFormat(row.text, row.format, false, options().fontVariable));
    EXPECT_TRUE(shown.contains(QStringLiteral("Text: 'Ustanovení ' ===")));
    EXPECT_FALSE(shown.contains(QStringLiteral("HREF"))) << "only table commands";
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\r\n*** OK ***\r\n")));
    // Every command is listed when the user asks for all of them.
    EXPECT_TRUE(provisionInfoText(provision.idh, row, true, QStringLiteral("Arial"))
                    .contains(QStringLiteral("[  2B]  HREF [ICO=1]")));
}

}  // namespace
}  // namespace kodex::viewer::ui

KODEX_GUI_TEST_APPLICATION();
