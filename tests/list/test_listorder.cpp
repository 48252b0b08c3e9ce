// The area order kept in the list's rows: the same acts, orders and PORADI as the evaluation
// that writes the table row by row, carried to the table only when asked, and nothing lost or
// half-written when that write fails.
#include <gtest/gtest.h>

#include <functional>

#include "db/firebird.h"
#include "list/actlist.h"
#include "list/filter.h"
#include "list/registers.h"
#include "listdb.h"

using namespace kodex;
using namespace kodex::list;
using kodex::list::testing::tlistdatabases;
using kodex::list::testing::tseznamrow;

namespace {

// Wraps datagen::dayNumber so that dates are written as year, month and day. The results are plain
// integers, so code can compare them and shift them by a day.
int day(int y, int m, int d) { return datagen::dayNumber(y, m, d); }

// kD is the evaluation day. Every filter gets it as its ucinnost, and tfilterdatabases gets it
// too. With kD at 1.7.2005, acts 5 and 10 end on 31.12.2004 and are already out of force.
const int kD = day(2005, 7, 1);
// User 9 is the UID of the SADY row inserted in makeDatabases, so a filter with sadauziv finds the
// user's area 7 only through this value.
constexpr qint32 kUid = 9;
const QString kAllActs = QStringLiteral("* Všechny předpisy *");

// Publisher's areas 7 "Daně" (acts 5, 3, 1) and 8 "Vše" (every act, from the last); the user's
// area 7 (acts 6, 2, 9). SEZNAM has twelve acts of different dates, kinds and periodicals.
std::unique_ptr<tlistdatabases> makeDatabases() {
    // Each call builds a fresh, separate set of databases. The fixture calls it once for memory
    // and each test that needs table calls it once, so both sides start from identical data.
    auto dbs = std::make_unique<tlistdatabases>([](datagen::DataBuilder& b) {
        b.addPeriodical({1, QStringLiteral("Sbírka zákonů"), QStringLiteral("Sb."), 0});
        b.addArea(7, QStringLiteral("Daně"), {5, 3, 1});
        b.addArea(8, QStringLiteral("Vše"), {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
    });
    // The user's area is inserted directly into the profile's SADY with a count of 3. It is
    // committed so that later evaluations see it.
    db::Statement insert(*dbs->taprofile);
    insert.prepare(QStringLiteral(
        "insert into SADY (UID, ID, NAZEV, POCET, SADA) values (9, 7, 'Moje', 3, :SADA)"));
    insert.setBlob(QStringLiteral("SADA"), datagen::DataBuilder::areaRecords({6, 2, 9}));
    insert.execute();
    dbs->taprofile->commit();
    std::vector<tseznamrow> rows;
    // The modular arithmetic spreads titles, numbers, years, periodicals and dates so that no two
    // orders agree. For example, id 5 gives title letter 'A'+25%12='B', number 35%30=5, year 1999,
    // periodical 3, start 1.1.2005, and an end of 31.12.2004 because 5%5==0.
    for (qint32 id = 1; id <= 12; ++id) {
        tseznamrow r;
        r.id = id;
        r.nazev = QStringLiteral("zákon %1 o daních").arg(QChar(u'A' + (id * 5) % 12));
        // Every fourth act (4, 8, 12) has no number, so orders on the number must place missing
        // values the same way on both sides.
        r.cislo = id % 4 == 0 ? std::optional<qint32>() : id * 7 % 30;
        r.rok = 1999 + id % 5;
        r.periodikum = id % 3 + 1;
        r.ucinnostod = day(2000 + id % 7, 1, 1);
        // Every fifth act gets an end date. The rest get 0, which is the open end.
        r.ucinnostdo = id % 5 == 0 ? day(2004, 12, 31) : 0;
        r.novela = id % 6 == 0;
        rows.push_back(r);
    }
    dbs->replaceSeznam(rows);
    return dbs;
}

// Sets the order on the list itself and refreshes it, so each call replaces the order left by the
// one before.
std::vector<qint32> idsInOrder(tactlist& list, const QString& order) {
    list.setOrder(order);
    list.refresh();
    std::vector<qint32> ids;
    for (int i = 0; i < list.rowCount(); ++i) ids.push_back(list.row(i).id);
    return ids;
}

// Pairs each row's id with its PORADI. A row without a number reads as -1, so it compares as a
// value rather than being skipped.
std::vector<std::pair<qint32, qint32>> memoryPoradi(tactlist& list) {
    std::vector<std::pair<qint32, qint32>> rows;
    for (const tlistrow& row : list.seznam()) rows.emplace_back(row.id, row.poradi.value_or(-1));
    return rows;
}

// The table member stays null until a test assigns it, and only the first test does so.
class ListOrderTest : public ::testing::Test {
  protected:
    // The list is declared last, so memory and memoryRegs are already built when its constructor
    // dereferences memory->tatemp.
    ListOrderTest()
        : memory(makeDatabases()), list(*memory->tatemp, memoryRegs, memory->tatemp.get()) {}

    // Runs without a list, so the evaluation writes SEZNAM row by row. Its result is the reference
    // the list must match.
    tapplyresult applyTable(const tfilterrec& filter, const QString& area) {
        const tfilterdatabases dbs{*table->tatemp, *table->tadata, *table->taprofile, kUid, kD};
        return applyFilter(filter, area, QStringLiteral("IROKD"), dbs, tableRegs);
    }
    // Passes the list, so this evaluation keeps its numbers in the list's rows. The next lines
    // check whether the memory tables were written.
    tapplyresult applyList(const tfilterrec& filter, const QString& area) {
        const tfilterdatabases dbs{*memory->tatemp, *memory->tadata, *memory->taprofile, kUid, kD};
        return applyFilter(filter, area, QStringLiteral("IROKD"), dbs, memoryRegs, {}, &list);
    }

    std::unique_ptr<tlistdatabases> memory;  // evaluated over the list's rows
    std::unique_ptr<tlistdatabases> table;   // evaluated by writing SEZNAM row by row
    tregisters tableRegs;
    tregisters memoryRegs;
    tactlist list;
};

// The cases run in sequence on the same list and table, so each one starts from the numbers the
// previous case left. That includes numbers that were never written when writeAfter was false.
TEST_F(ListOrderTest, EveryFilterGivesTheOrderOfTheRowByRowWrite) {
    struct tcase {
        const char* what;
        std::function<void(tfilterrec&)> change;
        bool writeAfter;  // ask the list to carry its numbers to the table afterwards
    };
    const std::vector<tcase> cases{
        {"all acts", [](tfilterrec&) {}, false},
        {"publisher's area", [](tfilterrec& f) { f.sada = 7; }, false},
        {"another area over the first, unwritten", [](tfilterrec& f) { f.sada = 8; }, true},
        {"area and amendments",
         [](tfilterrec& f) {
             f.sada = 8;
             f.novely = true;
         },
         false},
        {"back to all acts", [](tfilterrec&) {}, true},
        {"user's area",
         [](tfilterrec& f) {
             f.sada = 7;
             f.sadauziv = true;
             f.platnepo = true;
         },
         false},
        {"area narrowed by title and date",
         [](tfilterrec& f) {
             f.sada = 8;
             f.nazev = QStringLiteral("o DAN");
             f.ucinnost = day(2003, 1, 1);
             f.platnepred = true;
         },
         true},
        {"missing area", [](tfilterrec& f) { f.sada = 99; }, false},
        {"area whose acts were numbered before", [](tfilterrec& f) { f.sada = 8; }, false},
        {"all acts again", [](tfilterrec&) {}, true},
    };
    // Only this test assigns table. It is built the same way as memory, so any difference comes
    // from the evaluation path.
    table = makeDatabases();
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.what);
        // The filter is rebuilt for each case, so only that case's change applies on top of kD and
        // periodicals 1, 2 and 3.
        tfilterrec filter;
        filter.ucinnost = kD;
        filter.periodikum = QStringLiteral("1\\2\\3\\");
        c.change(filter);
        // Both sides get the same area label, so the label cannot explain a difference between
        // them.
        const QString area = filter.sada == 0 ? kAllActs : QStringLiteral("Oblast    [3]");
        const tapplyresult byTable = applyTable(filter, area);
        const tapplyresult byList = applyList(filter, area);
        // The table side is the reference, so a failure there stops the test. On the list side the
        // test only records the mismatch and goes on.
        ASSERT_TRUE(byTable.complete);
        EXPECT_TRUE(byList.complete);
        EXPECT_EQ(byList.orderFallback, byTable.orderFallback);
        EXPECT_EQ(memoryRegs.shown.toVector(), tableRegs.shown.toVector());
        EXPECT_EQ(memoryPoradi(list), table->poradi()) << "PORADI in memory as the table has it";
        // What the list shows is what a list read afresh from the written table shows.
        tactlist fromTable(*table->tatemp, tableRegs);
        // The four orders include both directions of PORADI, so numbering and tie-breaking are
        // both compared.
        for (const char* order : {"IPORADI", "IPORADID", "IROKD", "INAZEV"}) {
            EXPECT_EQ(idsInOrder(list, QLatin1String(order)),
                      idsInOrder(fromTable, QLatin1String(order)))
                << order;
        }
        // After an explicit write, no number may remain pending and the memory table must equal
        // the table written row by row. Cases without the write leave the memory table stale on
        // purpose.
        if (c.writeAfter) {
            list.writeOrder();
            EXPECT_EQ(list.unwrittenOrders(), 0);
            EXPECT_EQ(memory->poradi(), table->poradi());
        }
    }
}

// Area 8 renumbers rows in memory. Returning to all acts must restore the table's values, so
// nothing is left to write.
TEST_F(ListOrderTest, ChoosingAnAreaAndLeavingItWritesNothing) {
    tfilterrec filter;
    filter.ucinnost = kD;
    filter.sada = 8;
    applyList(filter, QStringLiteral("Vše    [12]"));
    EXPECT_GT(list.unwrittenOrders(), 0);
    filter.sada = 0;
    applyList(filter, kAllActs);
    EXPECT_EQ(list.unwrittenOrders(), 0) << "every number is back to what the table holds";
}

// Area 7 lists acts 5, 3 and 1, so they get numbers 1, 2 and 3 in that order.
TEST_F(ListOrderTest, ReloadingWritesTheNumbersFirst) {
    tfilterrec filter;
    filter.ucinnost = kD;
    filter.sada = 7;
    filter.platnepred = true;
    applyList(filter, QStringLiteral("Daně    [3]"));
    const std::vector<qint32> before = idsInOrder(list, QStringLiteral("IPORADID"));
    // Reload must write the pending numbers before rereading. Otherwise the reread rows would lose
    // the area order.
    list.reload();
    EXPECT_EQ(idsInOrder(list, QStringLiteral("IPORADID")), before);
    EXPECT_EQ(list.unwrittenOrders(), 0);
    const std::vector<std::pair<qint32, qint32>> written = memory->poradi();
    // Entries 0, 2 and 4 are acts 1, 3 and 5. Act 5 comes first in the area, so it gets 1, and act
    // 1 comes last and gets 3.
    EXPECT_EQ(written[0].second, 3);
    EXPECT_EQ(written[2].second, 2);
    EXPECT_EQ(written[4].second, 1);
}

TEST_F(ListOrderTest, AFailedWriteLeavesTableAndListAsTheyWere) {
    // Every row of the area but one can be updated: the fourth row fails in the middle.
    {
        // The trigger rejects any update of act 4's row. It is created in its own scope before the
        // list writes.
        db::Transaction tr(memory->temp);
        db::executeImmediate(tr, QStringLiteral("create exception EFAIL 'failure'"), true);
        db::executeImmediate(tr,
                             QStringLiteral("create trigger TFAIL for SEZNAM before update as "
                                            "begin if (new.ID = 4) then exception EFAIL; end"),
                             true);
    }
    tfilterrec filter;
    filter.ucinnost = kD;
    filter.sada = 8;
    // Every validity, amendment and periodical flag is on, so all twelve acts of area 8 are shown
    // and all twelve numbers are pending.
    filter.platnepred = true;
    filter.platnepo = true;
    filter.novely = true;
    filter.periodikum = QStringLiteral("1\\2\\3\\");
    ASSERT_TRUE(applyList(filter, QStringLiteral("Vše    [12]")).complete)
        << "choosing the area writes nothing, so nothing can fail half-way";
    const std::vector<qint32> shownOrder = idsInOrder(list, QStringLiteral("IPORADI"));
    const std::vector<std::pair<qint32, qint32>> numbers = memoryPoradi(list);
    const std::vector<std::pair<qint32, qint32>> tableBefore = memory->poradi();
    const int unwritten = list.unwrittenOrders();
    ASSERT_EQ(unwritten, 12);

    // The write fails on the fourth row. The table must keep its previous values, no transaction
    // may be left open, and the list must keep both its numbers and its pending count.
    EXPECT_THROW(list.writeOrder(), db::Error);
    EXPECT_EQ(memory->poradi(), tableBefore) << "rows 1 to 3 were written and rolled back";
    EXPECT_FALSE(memory->tatemp->isActive());
    EXPECT_EQ(list.unwrittenOrders(), unwritten);
    EXPECT_EQ(memoryPoradi(list), numbers);
    // Reload writes first, so it fails the same way and must leave the shown rows unchanged.
    EXPECT_THROW(list.reload(), db::Error);
    EXPECT_EQ(idsInOrder(list, QStringLiteral("IPORADI")), shownOrder)
        << "a reload that cannot write keeps the rows";

    {
        db::Transaction tr(memory->temp);
        db::executeImmediate(tr, QStringLiteral("drop trigger TFAIL"), true);
        db::executeImmediate(tr, QStringLiteral("drop exception EFAIL"), true);
    }
    // Written in a transaction that was running for someone else, whose later rollback must not
    // take the numbers away.
    memory->tatemp->start();
    list.writeOrder();
    ASSERT_TRUE(memory->tatemp->isActive());
    memory->tatemp->rollback();
    EXPECT_EQ(memory->poradi(), numbers);
    EXPECT_EQ(list.unwrittenOrders(), 0);
    // Once the write succeeds, reload keeps the order.
    list.reload();
    EXPECT_EQ(idsInOrder(list, QStringLiteral("IPORADI")), shownOrder);
}

}  // namespace
