// The user's marked acts in VYBRANE: the round trip, one row per user, and a damaged blob that
// must not stop the start.
#include <gtest/gtest.h>

#include "db/firebird.h"
#include "list/marked.h"
#include "listdb.h"

using namespace kodex;
using namespace kodex::list;
using kodex::list::testing::tlistdatabases;

namespace {

// The data builder adds nothing. Only the profile database's VYBRANE table is used.
class MarkedTest : public ::testing::Test {
  protected:
    MarkedTest() : dbs([](datagen::DataBuilder&) {}) {}

    // Counts the rows of all users, so duplicate rows for one user would show up here.
    int rowCount() {
        db::Statement st(*dbs.taprofile);
        st.execute(QStringLiteral("select count(*) from VYBRANE"));
        st.next();
        return int(st.getInt(0));
    }

    tlistdatabases dbs;
};

TEST_F(MarkedTest, RoundTripPerUser) {
    tsetofinteger marked;
    // A user with no row loads without an error message and leaves the set empty.
    EXPECT_EQ(loadMarked(*dbs.taprofile, 7, marked), QString()) << "no row yet";
    EXPECT_TRUE(marked.isEmpty());

    // The ids range from small values to 70000, so the stored blob must keep large values intact.
    for (qint32 id : {3, 4, 300, 70000}) marked.add(id);
    saveMarked(*dbs.taprofile, 7, marked);
    marked.remove(4);
    // With two users and two saves for user 7, the count of 2 proves that the second save replaced
    // the row and added none.
    saveMarked(*dbs.taprofile, 7, marked);  // the second save updates the row
    tsetofinteger other;
    other.add(1);
    saveMarked(*dbs.taprofile, 8, other);
    dbs.taprofile->commitRetaining();
    EXPECT_EQ(rowCount(), 2);

    tsetofinteger loaded;
    // 99 is not in any stored set, so finding it after a load would show merging.
    loaded.add(99);  // replaced, not merged
    EXPECT_EQ(loadMarked(*dbs.taprofile, 7, loaded), QString());
    EXPECT_EQ(loaded.toVector(), (std::vector<qint32>{3, 300, 70000}));
    EXPECT_EQ(loadMarked(*dbs.taprofile, 8, loaded), QString());
    EXPECT_EQ(loaded.toVector(), (std::vector<qint32>{1}));
}

TEST_F(MarkedTest, DamagedBlobIsReportedAndLeavesNoMarks) {
    tsetofinteger marked;
    marked.add(5);
    QByteArray damaged = marked.toByteArray();
    // XOR with 0x55 changes the last byte, so the stored bytes no longer match their check value.
    damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 0x55);
    db::Statement insert(*dbs.taprofile);
    insert.prepare(QStringLiteral("insert into VYBRANE (UID, VYBRANE) values (:UID, :VYBRANE)"));
    insert.setInt(QStringLiteral("UID"), 1);
    insert.setBlob(QStringLiteral("VYBRANE"), damaged);
    insert.execute();
    // The same prepared statement is reused with new parameters, giving user 2 a null blob.
    insert.setInt(QStringLiteral("UID"), 2);
    insert.setNull(QStringLiteral("VYBRANE"));
    insert.execute();

    tsetofinteger loaded;
    loaded.add(42);
    // The error comes back as text rather than an exception. The set is emptied and the profile
    // transaction stays active.
    EXPECT_EQ(loadMarked(*dbs.taprofile, 1, loaded), QStringLiteral("CRC error"));
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_TRUE(dbs.taprofile->isActive());

    // The next save repairs the row.
    loaded.add(6);
    saveMarked(*dbs.taprofile, 1, loaded);
    tsetofinteger again;
    EXPECT_EQ(loadMarked(*dbs.taprofile, 1, again), QString());
    EXPECT_EQ(again.toVector(), (std::vector<qint32>{6}));

    // 42 is added again, so an empty set after the load shows that the null blob cleared it.
    loaded.add(42);
    EXPECT_EQ(loadMarked(*dbs.taprofile, 2, loaded), QString()) << "a null blob holds no marks";
    EXPECT_TRUE(loaded.isEmpty());
}

}  // namespace
