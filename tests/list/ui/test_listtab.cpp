// The list tab driven through its widgets: column titles choose the order, the marking keys,
// the status bar, the wheel, the working-date label and how the rows are painted.
//
// The collection (tests/cli/collection.h) on 31 December 2020 with the filter "Zobrazit vše"
// shows all seven acts with text:
//
//   1/2030 Sb.    Budoucí zákon                  castka 1    from 1.1.2030      (not yet)
//   5/2021 SbMS   Smlouva o zvláštní účinnosti   castka 4    from a text date
//   12/2019 V.    Věstníkový předpis             castka 2    from 1.6.2019
//   89/2012 Sb.   Občanský zákoník               castka 33   from 1.1.2014
//   100/2005 Sb.  Zákon, kterým se mění ...      castka 30   from 15.3.2005
//   586/1992 Sb.  Zákon o daních z příjmů        castka 117  from 1.1.1993
//   40/1964 Sb.   Občanský zákoník (1964)        castka 19   from 1.4.1964 to 31.12.2013
#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "core/config.h"
#include "core/helpers.h"
#include "kodexfixture.h"
#include "list/actlist.h"
#include "list/registers.h"
#include "list/ui/listgrid.h"
#include "list/ui/listmodel.h"
#include "list/ui/liststatusbar.h"
#include "list/ui/listtab.h"

namespace kodex::list::ui::testing {
namespace {

class ListTabTest : public tkodexwindowtest {
  protected:
    // "number/year" of a row.
    QString label(int row) const {
        const QAbstractItemModel* m = grid()->model();
        return m->index(row, 1).data().toString() + QLatin1Char('/') +
               m->index(row, 2).data().toString();
    }
    QStringList labels() const {
        QStringList all;
        for (int r = 0; r < grid()->model()->rowCount(); ++r) all << label(r);
        return all;
    }
    void clickTitle(int column) {
        QHeaderView* header = grid()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    int rowOf(const QString& wanted) const { return int(labels().indexOf(wanted)); }
};

TEST_F(ListTabTest, ColumnTitlesChooseTheOrderAndKeepTheCurrentAct) {
    start();
    EXPECT_EQ(data->list->order(), QStringLiteral("IROKD"));
    EXPECT_EQ(labels(), QStringList({"1/2030", "5/2021", "12/2019", "89/2012", "100/2005",
                                     "586/1992", "40/1964"}));
    grid()->setCurrentIndex(grid()->model()->index(rowOf(QStringLiteral("89/2012")), 0));

    struct tclick {
        int column;
        const char* order;
        int position;  // of the expected row: 0 the first, -1 the last
        const char* row;
    };
    const tclick clicks[] = {
        {2, "IROK", 0, "40/1964"},         {2, "IROKD", 0, "1/2030"},
        {1, "ICISLO", 0, "1/2030"},        {1, "ICISLOD", 0, "586/1992"},
        {4, "ICASTKA", 0, "1/2030"},       {4, "ICASTKAD", 0, "586/1992"},
        {5, "IUCINNOSTODD", 0, "5/2021"},  {5, "IUCINNOSTOD", 0, "40/1964"},
        {6, "IUCINNOSTDOD", 0, "40/1964"}, {6, "IUCINNOSTDO", -1, "40/1964"},
        {0, "INAZEV", 0, "1/2030"},        {0, "INAZEVD", -1, "1/2030"},
        {3, "IPERIODIKUM", -1, "12/2019"}, {3, "IPERIODIKUMD", -1, "12/2019"},
    };
    for (const tclick& click : clicks) {
        clickTitle(click.column);
        EXPECT_EQ(data->list->order(), QLatin1String(click.order));
        EXPECT_EQ(options().order, QLatin1String(click.order));
        const QStringList rows = labels();
        ASSERT_EQ(rows.size(), 7);
        EXPECT_EQ(click.position == 0 ? rows.front() : rows.back(), QLatin1String(click.row))
            << click.order << ": " << rows.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(label(grid()->currentIndex().row()), QStringLiteral("89/2012")) << click.order;
    }
    // The periodical abbreviation first ("Sb." before "SbMS" and "V."), then the year.
    EXPECT_EQ(labels(), QStringList({"40/1964", "586/1992", "100/2005", "89/2012", "1/2030",
                                     "5/2021", "12/2019"}));
}

TEST_F(ListTabTest, MarkingKeysMarkTheShownActsAndTheStatusBarCountsThem) {
    start();
    const qint32 hidden = 999999;  // marked, but not among the shown acts
    registers().marked.add(hidden);
    grid()->setCurrentIndex(grid()->model()->index(0, 0));
    EXPECT_EQ(statusValues(), QStringList({"7", "7", "0", "-", "* Všechny předpisy *"}));

    struct tkey {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int markedShown;
        int currentRow;
    };
    const tkey keys[] = {
        {Qt::Key_Insert, Qt::NoModifier, 1, 1},  // marks row 0, moves to row 1
        {Qt::Key_Insert, Qt::NoModifier, 2, 2},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 5, 2},
        {Qt::Key_Plus, Qt::KeypadModifier, 7, 2},
        {Qt::Key_Plus, Qt::NoModifier, 7, 2},  // the main keyboard's "+" marks nothing
        {Qt::Key_Minus, Qt::KeypadModifier, 0, 2},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 7, 2},
    };
    for (const tkey& k : keys) {
        QTest::keyClick(grid(), k.key, k.modifiers);
        EXPECT_EQ(statusValues()[2], QString::number(k.markedShown)) << k.key;
        EXPECT_EQ(grid()->currentIndex().row(), k.currentRow) << k.key;
        EXPECT_TRUE(registers().marked.contains(hidden)) << k.key;
    }
    QTest::keyClick(grid(), Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(grid(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(grid(), Qt::Key_Insert);  // the last row: marked, the row stays
    EXPECT_EQ(statusValues()[2], QStringLiteral("1"));
    EXPECT_EQ(grid()->currentIndex().row(), 6);
    EXPECT_EQ(registers().marked.count(), 2);
}

TEST_F(ListTabTest, TheStatusBarFollowsTheFilter) {
    start({.showAll = false});  // the default filter: acts in force, periodicals 1 to 3
    EXPECT_EQ(statusValues(), QStringList({"7", "2", "0", "-", "* Všechny předpisy *"}));
    EXPECT_EQ(labels(), QStringList({"89/2012", "586/1992"}));
    const auto& panels = window->listTab()->statusBar()->panels();
    EXPECT_EQ(panels[0].label, QStringLiteral(" Počet celkem: "));
    EXPECT_EQ(panels[4].label, QStringLiteral(" Oblast práva: "));
}

TEST_F(ListTabTest, TheWheelMovesTheCurrentRowOneRowPerNotch) {
    start();
    grid()->setFocus();
    grid()->setCurrentIndex(grid()->model()->index(1, 0));
    const auto wheel = [this](int delta) {
        QWidget* viewport = grid()->viewport();
        const QPointF at(10, 10);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    wheel(-120);  // towards the user: down
    EXPECT_EQ(grid()->currentIndex().row(), 2);
    wheel(-240);
    EXPECT_EQ(grid()->currentIndex().row(), 4);
    wheel(120);
    EXPECT_EQ(grid()->currentIndex().row(), 3);
    wheel(60);  // half a notch: nothing yet
    EXPECT_EQ(grid()->currentIndex().row(), 3);
    wheel(60);
    EXPECT_EQ(grid()->currentIndex().row(), 2);
}

TEST_F(ListTabTest, TheWorkingDateLabelShowsTheReleaseOrAnotherDateInBlue) {
    start();
    tdatelabelwidget* label = window->listTab()->dateLabel();
    EXPECT_EQ(label->text(), QStringLiteral("Předpisy k 31.12.2020 (do částky 220/2020 Sb.)"));
    EXPECT_FALSE(label->clickable());
    int clicks = 0;
    QObject::connect(window.get(), &Tfkodex::workingDateClicked, [&] { ++clicks; });
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);

    data->currentFilter.ucinnost = dayNumber(QDate(2010, 6, 30));
    data->applyCurrentFilter(data->areaName);
    EXPECT_EQ(label->text(), QStringLiteral("Pracovní datum: 30.6.2010"));
    EXPECT_TRUE(label->clickable());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    // The click opens the date-only filter dialog, which is closed again unchanged.
    QString opened;
    QTimer::singleShot(0, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            opened = dialog->objectName();
            dialog->close();
        }
    });
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(opened, QStringLiteral("Tffilter"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ListTabTest, RowsArePaintedByValidityOrderAndMarks) {
    start();
    registers().marked.add(grid()->listModel()->actAt(rowOf(QStringLiteral("586/1992"))));
    grid()->setCurrentIndex(grid()->model()->index(rowOf(QStringLiteral("12/2019")), 0));
    grid()->viewport()->update();
    const QImage image = grid()->viewport()->grab().toImage();
    // A point in a cell where no text is drawn: near the right end of the title, at the bottom.
    const auto background = [&](const QString& row, int column) {
        const QRect cell = grid()->visualRect(grid()->model()->index(rowOf(row), column));
        return image.pixelColor(cell.right() - 3, cell.bottom() - 1);
    };
    const auto colour = [](int windows) {
        return QColor(windows & 0xFF, (windows >> 8) & 0xFF, (windows >> 16) & 0xFF);
    };
    EXPECT_EQ(background(QStringLiteral("40/1964"), 0), colour(options().backgroundColor1z));
    EXPECT_EQ(background(QStringLiteral("1/2030"), 0), colour(options().backgroundColor1b));
    EXPECT_EQ(background(QStringLiteral("89/2012"), 2), colour(0xF0FBFF));  // sorted by year
    EXPECT_EQ(background(QStringLiteral("89/2012"), 0), grid()->palette().color(QPalette::Base));
    EXPECT_EQ(background(QStringLiteral("12/2019"), 0),
              grid()->palette().color(QPalette::Active, QPalette::Highlight));
    // The marked act's title is written in red.
    const QRect title = grid()->visualRect(grid()->model()->index(rowOf("586/1992"), 0));
    bool red = false;
    for (int x = title.left(); x < title.left() + 120 && !red; ++x)
        for (int y = title.top(); y < title.bottom() && !red; ++y)
            red = image.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_TRUE(red);
}

}  // namespace
}  // namespace kodex::list::ui::testing

KODEX_GUI_TEST_APPLICATION();
