// The ordered, filtered act list: order names and their fallback, column title clicks, rows
// in the order of the named index, marking of the shown acts and the list as text.
#include <gtest/gtest.h>

#include "db/firebird.h"
#include "list/actlist.h"
#include "list/registers.h"
#include "listdb.h"

using namespace kodex;
using namespace kodex::list;
using kodex::list::testing::tlistdatabases;
using kodex::list::testing::tseznamrow;

namespace {

// Checks tactlist, the act list read from the temporary SEZNAM rows. The list keeps only the acts
// in regs.shown and sorts them by a named index. Order names are matched without regard to case,
// and a name the list does not know falls back to IROKD. nextOrderForColumn turns a click on a
// column title into the next order name. The fixture writes six acts and shows five of them. Its
// tests then check the row order for each index, the fields that keep nulls, the plain-text export
// and how marking edits regs.marked.
TEST(ActListOrder, UnknownNamesFallBackToYearDescending) {
    tregisters regs;
    tlistdatabases dbs([](datagen::DataBuilder&) {});
    tactlist list(*dbs.tatemp, regs);
    // A new list starts in IROKD before any setOrder call.
    EXPECT_EQ(list.order(), QStringLiteral("IROKD"));
    EXPECT_TRUE(list.setOrder(QStringLiteral("INAZEV")));
    EXPECT_EQ(list.order(), QStringLiteral("INAZEV"));
    // A lower-case name is accepted and stored upper-cased.
    EXPECT_TRUE(list.setOrder(QStringLiteral("iporadid")));
    EXPECT_EQ(list.order(), QStringLiteral("IPORADID"));
    // The bad names are an unknown name, an empty string, a known name with the wrong leading
    // letter and a known name with a trailing space. Each round first sets ICISLO, so the IROKD
    // check shows a real fallback and not a leftover value. setOrder reports false for each one.
    for (const char* bad : {"NEEXISTUJE", "", "HNAZEV", "INAZEV "}) {
        list.setOrder(QStringLiteral("ICISLO"));
        EXPECT_FALSE(list.setOrder(QLatin1String(bad))) << bad;
        EXPECT_EQ(list.order(), QStringLiteral("IROKD"));
    }
    // There are 17 order names, and every one of them maps to a non-empty ORDER BY clause.
    EXPECT_EQ(tactlist::orderNames().size(), 17);
    for (const QString& name : tactlist::orderNames())
        EXPECT_FALSE(tactlist::orderByClause(name).isEmpty()) << name.toStdString();
    // The descending periodical index shares its clause with the ascending one. This is why both
    // give the same rows in the fixture test below.
    EXPECT_EQ(tactlist::orderByClause(QStringLiteral("IPERIODIKUMD")),
              tactlist::orderByClause(QStringLiteral("IPERIODIKUM")));
}

// On a column that is not the current sort, a click on ROK or UCINNOSTOD starts descending and the
// other sortable columns start ascending. A second click on the current column flips the
// direction. PERIODIKUMZKRATKA sorts by the IPERIODIKUM index. NOVELA and PORADI give an empty
// name, meaning the click changes nothing.
TEST(ActListOrder, ColumnTitleClicks) {
    struct tcase {
        const char* column;
        const char* current;
        const char* next;
    };
    const tcase cases[] = {
        {"ROK", "INAZEV", "IROKD"},
        {"ROK", "IROKD", "IROK"},
        {"ROK", "IROK", "IROKD"},
        {"NAZEV", "IROKD", "INAZEV"},
        {"NAZEV", "INAZEV", "INAZEVD"},
        {"NAZEV", "INAZEVD", "INAZEV"},
        {"CISLO", "IROKD", "ICISLO"},
        {"CISLO", "ICISLO", "ICISLOD"},
        {"PERIODIKUMZKRATKA", "IROKD", "IPERIODIKUM"},
        {"PERIODIKUMZKRATKA", "IPERIODIKUM", "IPERIODIKUMD"},
        {"CASTKA", "IROKD", "ICASTKA"},
        {"CASTKA", "ICASTKA", "ICASTKAD"},
        {"UCINNOSTOD", "IROKD", "IUCINNOSTODD"},
        {"UCINNOSTOD", "IUCINNOSTODD", "IUCINNOSTOD"},
        {"UCINNOSTDO", "IUCINNOSTDO", "IUCINNOSTDOD"},
        {"UCINNOSTDO", "IUCINNOSTDOD", "IUCINNOSTDO"},
        {"NOVELA", "IROKD", ""},
        {"PORADI", "IPORADI", ""},
    };
    for (const tcase& c : cases) {
        EXPECT_EQ(tactlist::nextOrderForColumn(QLatin1String(c.column), QLatin1String(c.current)),
                  QLatin1String(c.next))
            << c.column << " " << c.current;
    }
}

// SEZNAM (all shown except 6):
//   1 Hrad     10/2001 Sb.  CASTKA 3   PORADI 2
//   2 Chata     5/2001 Sb.             PORADI 3
//   3 Cesta     7/1999 SbMS CASTKA 9   PORADI 1
//   4 Čtvrtý   (null)/2005 Sb.         PORADI 0
//   5 Dům      12/1999 Sb.  CASTKA 1   PORADI 4
//   6 Skrytý    1/2010 Sb.
class ActListTest : public ::testing::Test {
  protected:
    // Each test gets fresh, empty databases. SEZNAM is replaced with the six rows drawn above.
    ActListTest() : dbs([](datagen::DataBuilder&) {}), list(*dbs.tatemp, regs) {
        const auto row = [](qint32 id, const char* title, std::optional<qint32> number, int year,
                            const char* abbreviation, std::optional<qint32> issue, int order) {
            tseznamrow r;
            r.id = id;
            r.nazev = QString::fromUtf8(title);
            r.cislo = number;
            r.rok = year;
            r.zkratka = QLatin1String(abbreviation);
            r.castka = issue;
            r.poradi = order;
            // Effective dates rise with id, so IUCINNOSTODD lists the shown acts 5, 4, 3, 2, 1.
            r.ucinnostod = 36526 + id;
            return r;
        };
        dbs.replaceSeznam({row(1, "Hrad", 10, 2001, "Sb.", 3, 2),
                           row(2, "Chata", 5, 2001, "Sb.", std::nullopt, 3),
                           row(3, "Cesta", 7, 1999, "SbMS", 9, 1),
                           row(4, "Čtvrtý", std::nullopt, 2005, "Sb.", std::nullopt, 0),
                           row(5, "Dům", 12, 1999, "Sb.", 1, 4),
                           row(6, "Skrytý", 1, 2010, "Sb.", 1, 0)});
        // Act 6 is left out of regs.shown, so it must never appear as a row.
        for (qint32 id : {1, 2, 3, 4, 5}) regs.shown.add(id);
    }

    // Reads the rows again under the given order and returns their act ids in row order. refresh
    // is what re-reads SEZNAM, so setOrder alone would not change the rows.
    std::vector<qint32> idsInOrder(const char* order) {
        list.setOrder(QLatin1String(order));
        list.refresh();
        std::vector<qint32> ids;
        for (int i = 0; i < list.rowCount(); ++i) ids.push_back(list.row(i).id);
        return ids;
    }

    tlistdatabases dbs;
    tregisters regs;
    tactlist list;
};

// The expected orders show the tie-breaks. IROKD sorts by year descending, then number descending,
// which puts 1 (10) before 2 (5). ICISLO puts act 4's null number first. Inside the same
// abbreviation, IPERIODIKUM sorts by year and then number, giving 5, 2, 1, 4, with SbMS last.
// IPORADI and IPORADID follow the PORADI values 0 to 4.
TEST_F(ActListTest, RowsFollowTheNamedIndexAndTheShownSet) {
    struct tcase {
        const char* order;
        std::vector<qint32> ids;
    };
    const tcase cases[] = {
        {"IROKD", {4, 1, 2, 5, 3}},        {"IROK", {3, 5, 2, 1, 4}},
        {"INAZEV", {3, 4, 5, 1, 2}},  // Czech collation: Č after C, CH after H
        {"INAZEVD", {2, 1, 5, 4, 3}},      {"ICISLO", {4, 2, 3, 1, 5}},
        {"IPERIODIKUM", {5, 2, 1, 4, 3}},  {"IPERIODIKUMD", {5, 2, 1, 4, 3}},
        {"IPORADI", {4, 3, 1, 2, 5}},      {"IPORADID", {5, 2, 1, 3, 4}},
        {"IUCINNOSTODD", {5, 4, 3, 2, 1}},
    };
    for (const tcase& c : cases) {
        EXPECT_EQ(idsInOrder(c.order), c.ids) << c.order;
    }
    // An act outside the shown set has no row.
    EXPECT_EQ(list.rowOfAct(6), -1);
    // rowOfAct gives the index from the most recent refresh.
    EXPECT_EQ(list.rowOfAct(1), 4) << "the last order read was IUCINNOSTODD";
}

// Act 2 is read under IROK.
TEST_F(ActListTest, RowsKeepNulls) {
    list.setOrder(QStringLiteral("IROK"));
    list.refresh();
    const tlistrow& chata = list.row(list.rowOfAct(2));
    EXPECT_EQ(chata.nazev, QStringLiteral("Chata"));
    EXPECT_EQ(chata.cislo, 5);
    // cislod and rokd hold the negated number and year, which lets ascending indexes sort them
    // backwards.
    EXPECT_EQ(chata.cislod, -5);
    EXPECT_EQ(chata.rokd, -2001);
    EXPECT_FALSE(chata.castka.has_value());
    // A null castka leaves castkad null as well, instead of negating zero.
    EXPECT_FALSE(chata.castkad.has_value());
    EXPECT_FALSE(chata.ucinnostdo.has_value());
    EXPECT_EQ(chata.ucinnostod, 36528);
    EXPECT_EQ(chata.poradi, 3);
    EXPECT_FALSE(chata.poradix.has_value());
    EXPECT_EQ(chata.periodikumzkratka, QStringLiteral("Sb."));
    // Act 4's null number also stays null.
    EXPECT_FALSE(list.row(list.rowOfAct(4)).cislo.has_value());
}

// Each line is the title left-justified to titleSize characters, then the number right-aligned in
// four characters, a slash and the year. Act 4's null number is printed as 0. The lines follow the
// current order (IROKD), and the final line also ends with a line break.
TEST_F(ActListTest, ListAsTextPadsTheTitleToTheColumnSize) {
    list.setOrder(QStringLiteral("IROKD"));
    list.refresh();
    EXPECT_EQ(list.titleSize(), 80);
    const auto line = [](const char* title, const char* numbers) {
        return QString::fromUtf8(title).leftJustified(80) + QLatin1String(numbers);
    };
    const QStringList lines{line("Čtvrtý", "   0/2005"), line("Hrad", "  10/2001"),
                            line("Chata", "   5/2001"), line("Dům", "  12/1999"),
                            line("Cesta", "   7/1999")};
    EXPECT_EQ(list.listAsText(), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_EQ(list.listAsTextLf(), lines.join(QStringLiteral("\n")) + QStringLiteral("\n"));
}

// Marking touches only acts 1 to 5, the shown ones, so act 6's mark survives every step.
// invertShown flips 1 off and 2 to 5 on. The two toggles swap 2 and 1. unmarkAllShown leaves only
// 6, and markAllShown adds 1 to 5 back. toVector is expected in ascending id order.
TEST_F(ActListTest, MarkingWorksOnTheShownActsOnly) {
    regs.marked.add(1);
    regs.marked.add(6);
    list.invertShown();
    EXPECT_EQ(regs.marked.toVector(), (std::vector<qint32>{2, 3, 4, 5, 6}));
    list.toggleMark(2);
    list.toggleMark(1);
    EXPECT_EQ(regs.marked.toVector(), (std::vector<qint32>{1, 3, 4, 5, 6}));
    list.unmarkAllShown();
    EXPECT_EQ(regs.marked.toVector(), (std::vector<qint32>{6}));
    list.markAllShown();
    EXPECT_EQ(regs.marked.toVector(), (std::vector<qint32>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
