// The Firebird layer against real embedded databases: types both ways, named parameters,
// blobs, several transactions, generators and the errors the client library reports.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "db/firebird.h"

using namespace kodex::db;

namespace {

// Used both to create and to reopen every test database.
const Credentials kCreds{QStringLiteral("SYSDBA"), QStringLiteral("quillbark")};

// Before each test a fresh T.FDB is created with table T, covering each column type the layer
// maps, and generator GEN_T, so every test starts from an empty table and an unused generator.
class FirebirdTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("T.FDB"));
        db.create(path, kCreds);
        Transaction tr(db);
        executeImmediate(tr,
                         QStringLiteral("create table T (ID integer not null primary key, "
                                        "S smallint, NAZEV varchar(80), C char(3), D date, "
                                        "TS timestamp, B blob, BT blob sub_type 1, N numeric(9,2))"),
                         true);
        executeImmediate(tr, QStringLiteral("create generator GEN_T"), true);
    }

    // Declared before db, so db is destroyed first and the database closes before the directory
    // and its file are removed.
    QTemporaryDir dir;
    QString path;
    Database db;
};

TEST_F(FirebirdTest, ValuesRoundTripWithNamedParameters) {
    Transaction tr(db);
    tr.start();
    Statement ins(tr);
    ins.prepare(QStringLiteral(
        "insert into T (ID, S, NAZEV, C, D, TS, B, BT, N) values (:ID, :S, :NAZEV, :C, :D, :TS, "
        ":B, :BT, :N)"));
    QByteArray binary;
    // i·7 cast to char walks through all 256 byte values because 7 is odd, so the blob holds every
    // byte, zero included.
    for (int i = 0; i < 100000; ++i) binary.append(static_cast<char>(i * 7));
    // Czech letters and an en dash, round-tripped through both a varchar and a text blob.
    const QString czech = QStringLiteral("Zákon o dani z příjmů – ŽLUŤOUČKÝ kůň");
    ins.setInt(QStringLiteral("ID"), 1);
    ins.setInt(QStringLiteral("S"), -5);
    ins.setString(QStringLiteral("NAZEV"), czech);
    ins.setString(QStringLiteral("C"), QStringLiteral("A"));
    ins.setDate(QStringLiteral("D"), 38426);  // 15.3.2005
    ins.setTimestamp(QStringLiteral("TS"), 38426.75);
    ins.setBlob(QStringLiteral("B"), binary);
    ins.setString(QStringLiteral("BT"), czech);
    ins.setDouble(QStringLiteral("N"), 12.5);
    ins.execute();
    ins.setInt(QStringLiteral("ID"), 2);
    // Row 2 leaves every column but ID null.
    for (const char* name : {"S", "NAZEV", "C", "D", "TS", "B", "BT", "N"})
        ins.setNull(QLatin1String(name));
    ins.execute();
    // commitRetaining keeps tr running for the select below.
    tr.commitRetaining();

    Statement sel(tr);
    sel.execute(QStringLiteral("select ID, S, NAZEV, C, D, TS, B, BT as TEXTBLOB, N, "
                               "cast(D as varchar(10)) as DT from T where ID >= :ID order by ID"));
    // The alias, not the column name, is what resolves; BT is the eighth selected column, index 7.
    ASSERT_EQ(sel.column(QStringLiteral("TEXTBLOB")), 7);
    EXPECT_EQ(sel.columnCharLength(sel.column(QStringLiteral("NAZEV"))), 80);
    // Not executed: bound by name after prepare; here it was left null, so no rows match.
    EXPECT_FALSE(sel.next());
    sel.setInt(QStringLiteral("ID"), 1);
    sel.execute();
    ASSERT_TRUE(sel.next());
    EXPECT_EQ(sel.getInt(QStringLiteral("S")), -5);
    EXPECT_EQ(sel.getString(QStringLiteral("NAZEV")), czech);
    // char(3) comes back padded with spaces to its length.
    EXPECT_EQ(sel.getString(QStringLiteral("C")), QStringLiteral("A  "));
    EXPECT_EQ(sel.getDate(QStringLiteral("D")), 38426);
    EXPECT_EQ(sel.getString(QStringLiteral("DT")), QStringLiteral("2005-03-15"));
    EXPECT_DOUBLE_EQ(sel.getTimestamp(QStringLiteral("TS")), 38426.75);
    EXPECT_EQ(sel.getBlob(QStringLiteral("B")), binary);
    EXPECT_EQ(sel.getString(QStringLiteral("TEXTBLOB")), czech);
    // Read as an integer, 12.5 loses its fraction.
    EXPECT_EQ(sel.getInt(QStringLiteral("N")), 12);
    ASSERT_TRUE(sel.next());
    // In row 2 every column after ID is null, and reads give zero, an empty string, date 0 and an
    // empty blob.
    for (int c = 1; c < sel.columnCount(); ++c) EXPECT_TRUE(sel.isNull(c)) << c;
    EXPECT_EQ(sel.getInt(1), 0);
    EXPECT_EQ(sel.getString(2), QString());
    EXPECT_EQ(sel.getDate(4), 0);
    EXPECT_TRUE(sel.getBlob(6).isEmpty());
    EXPECT_FALSE(sel.next());
    tr.commit();
}

TEST_F(FirebirdTest, BlobsReadIntoOneBufferThatOnlyGrows) {
    Transaction tr(db);
    tr.start();
    Statement ins(tr);
    ins.prepare(QStringLiteral("insert into T (ID, B, NAZEV) values (:ID, :B, :NAZEV)"));
    QByteArray large;
    for (int i = 0; i < 250000; ++i) large.append(static_cast<char>(i * 13));
    const QByteArray small("short blob");
    const struct {
        int id;
        QByteArray blob;
    } rows[] = {{1, small}, {2, large}, {3, QByteArray()}, {4, small}};
    for (const auto& row : rows) {
        ins.setInt(QStringLiteral("ID"), row.id);
        if (row.blob.isNull())
            ins.setNull(QStringLiteral("B"));
        else
            ins.setBlob(QStringLiteral("B"), row.blob);
        ins.setString(QStringLiteral("NAZEV"), QStringLiteral("text column"));
        ins.execute();
    }
    Statement sel(tr);
    sel.execute(QStringLiteral("select B, NAZEV from T order by ID"));
    QByteArray buffer;
    qsizetype capacity = 0;
    for (const auto& row : rows) {
        ASSERT_TRUE(sel.next());
        // The third argument is the step the buffer grows by.
        sel.getBlob(0, buffer, 102400);
        EXPECT_EQ(buffer, row.blob.isNull() ? QByteArray() : row.blob) << row.id;
        EXPECT_GE(buffer.capacity(), capacity) << row.id;
        capacity = buffer.capacity();
    }
    // The large blob made it grow to the next step above its length, and it stayed there.
    EXPECT_EQ(capacity, 307200);
    sel.close();
    // getBlob on a varchar column returns its text bytes.
    sel.execute(QStringLiteral("select NAZEV from T where ID=1"));
    ASSERT_TRUE(sel.next());
    sel.getBlob(0, buffer, 102400);
    EXPECT_EQ(buffer, QByteArray("text column"));
    tr.commit();
}

TEST_F(FirebirdTest, RepeatedNameBindsEveryOccurrenceAndLiteralsAreLeftAlone) {
    Transaction tr(db);
    tr.start();
    Statement st(tr);
    // :X and :x bind the same parameter, so S takes ID's value; the quoted ':NOTPARAM' stays a
    // literal.
    st.prepare(QStringLiteral("insert into T (ID, S, NAZEV) values (:X, :x, ':NOTPARAM')"));
    st.setInt(QStringLiteral("X"), 7);
    st.execute();
    // Executing new SQL on the same statement replaces the prepared insert.
    st.execute(QStringLiteral("select S, NAZEV from T where ID=7"));
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.getInt(0), 7);
    EXPECT_EQ(st.getString(1), QStringLiteral(":NOTPARAM"));
    // An unknown parameter name and an unknown column name both throw Error.
    EXPECT_THROW(st.setInt(QStringLiteral("MISSING"), 1), Error);
    EXPECT_THROW(st.column(QStringLiteral("NOPE")), Error);
    tr.rollback();
}

TEST_F(FirebirdTest, ErrorsCarryFirebirdsOwnText) {
    Transaction tr(db);
    tr.start();
    Statement st(tr);
    try {
        st.execute(QStringLiteral("select X from NOSUCHTABLE"));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Table unknown"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOSUCHTABLE"))) << e.what();
        // The error also carries a non-zero SQL code.
        EXPECT_NE(e.sqlCode(), 0);
    }
    st.execute(QStringLiteral("insert into T (ID) values (1)"));
    // The second insert of ID 1 breaks the primary key and throws.
    EXPECT_THROW(st.execute(QStringLiteral("insert into T (ID) values (1)")), Error);

    Database missing;
    try {
        missing.open(dir.filePath(QStringLiteral("NONE.FDB")), kCreds);
        FAIL() << "opened a missing database";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NONE.FDB"))) << e.what();
    }
    // A failed open leaves the Database closed.
    EXPECT_FALSE(missing.isOpen());
}

TEST_F(FirebirdTest, TransactionsAreIndependentOnOneAttachment) {
    // Two transactions on the one attachment: the reader sees the writer's row only once
    // committed.
    Transaction writer(db), reader(db);
    writer.start();
    reader.start();
    Statement w(writer), r(reader);
    w.execute(QStringLiteral("insert into T (ID) values (10)"));
    r.execute(QStringLiteral("select count(*) from T"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.getInt(0), 0);
    writer.commitRetaining();
    EXPECT_TRUE(writer.isActive());
    r.execute(QStringLiteral("select count(*) from T"));
    ASSERT_TRUE(r.next());
    // The reader's own transaction now sees the row committed by commitRetaining.
    EXPECT_EQ(r.getInt(0), 1);
    w.execute(QStringLiteral("insert into T (ID) values (11)"));
    // Rollback drops only row 11; row 10 was already committed.
    writer.rollback();
    r.execute(QStringLiteral("select count(*) from T"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.getInt(0), 1);
    reader.commit();

    Transaction g(db);
    g.start();
    // GEN_T was created in SetUp, so its first two values are 1 and 2.
    EXPECT_EQ(generatorValue(g, QStringLiteral("GEN_T")), 1);
    EXPECT_EQ(generatorValue(g, QStringLiteral("GEN_T")), 2);
    // A name carrying extra SQL throws Error instead of running it; T still exists below.
    EXPECT_THROW(generatorValue(g, QStringLiteral("GEN_T; drop table T")), Error);
    g.commit();
    EXPECT_TRUE(db.userTables().contains(QStringLiteral("T")));
}

TEST_F(FirebirdTest, StatementsOutliveTheirCursorsAndLongTextsReachBlobs) {
    Transaction tr(db);
    tr.start();
    Statement st(tr);
    st.execute(QStringLiteral("select ID from T"));
    // The statement must survive its cursor ending and run again once tr restarts.
    tr.commit();  // ends the cursor under the statement's feet
    tr.start();
    st.execute(QStringLiteral("select count(*) from T"));
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.getInt(0), 0);
    tr.commit();

    // Texts longer than a text parameter can carry reach a blob column whole.
    tr.start();
    // 40000 characters, sent through a text parameter into the text blob BT.
    const QString longText(40000, QLatin1Char('x'));
    st.prepare(QStringLiteral("insert into T (ID, BT) values (5, :BT)"));
    st.setString(QStringLiteral("BT"), longText);
    st.execute();
    st.execute(QStringLiteral("select BT from T where ID=5"));
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.getString(0), longText);
    tr.commit();
}

TEST_F(FirebirdTest, StatementsOutliveAReopeningOfTheirDatabase) {
    Transaction tr(db);
    tr.start();
    Statement ins(tr);
    ins.prepare(QStringLiteral("insert into T (ID, NAZEV) values (:ID, :NAZEV)"));
    for (int id : {1, 2}) {
        ins.setInt(QStringLiteral("ID"), id);
        ins.setString(QStringLiteral("NAZEV"), QStringLiteral("řádek %1").arg(id));
        ins.execute();
    }
    Statement sel(tr);
    sel.prepare(QStringLiteral("select NAZEV from T where ID >= :ID order by ID"));
    sel.setInt(QStringLiteral("ID"), 2);
    sel.execute();
    // Prepared but never executed, so it too is held across the reopening.
    Statement unused(tr);
    unused.prepare(QStringLiteral("select count(*) from T"));
    tr.commit();
    tr.start();
    // What an update of a read-only database does under the open windows.
    sel.execute();
    tr.rollback();
    db.close();
    db.open(path, kCreds);

    // The cursor went with the attachment; the statement prepares itself again with its value.
    EXPECT_THROW(sel.next(), Error);
    EXPECT_FALSE(tr.isActive());
    tr.start();
    // The ID bound before the reopening, 2, is still in force.
    sel.execute();
    ASSERT_TRUE(sel.next());
    EXPECT_EQ(sel.getString(0), QStringLiteral("řádek 2"));
    EXPECT_FALSE(sel.next());
    ins.setInt(QStringLiteral("ID"), 3);
    // The reused insert binds ID 3 and keeps NAZEV from the last row, "řádek 2".
    ins.execute();
    sel.execute();
    ASSERT_TRUE(sel.next());
    // Rows 2 and 3 now match ID >= 2.
    ASSERT_TRUE(sel.next());
    EXPECT_FALSE(sel.next());
    tr.commit();

    // A transaction left running when the attachment was closed counts as ended (the engine
    // refuses that detach, and the handle is given up all the same).
    tr.start();
    // Closing with tr active throws, yet tr counts as ended after reopening.
    EXPECT_THROW(db.close(), Error);
    db.open(path, kCreds);
    EXPECT_FALSE(tr.isActive());
    tr.start();
    Statement count(tr);
    count.execute(QStringLiteral("select count(*), max(NAZEV) from T where ID = 3"));
    ASSERT_TRUE(count.next());
    // Row 3 took the name still bound from before the reopening.
    EXPECT_EQ(count.getInt(0), 1);
    EXPECT_EQ(count.getString(1), QStringLiteral("řádek 2"));
    tr.commit();
}

TEST_F(FirebirdTest, DropRemovesTheFileAndReopenWorks) {
    // The fixture's handle is closed before a second Database opens the same file and drops it.
    db.close();
    Database again;
    again.open(path, kCreds);
    EXPECT_TRUE(again.isOpen());
    again.drop();
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
