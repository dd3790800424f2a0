#include "common/Error.h"
#include "data/connection/DataControl.h"
#include "support/SqliteFixture.h"
#include "support/TestSupport.h"

#include "data/connection/Connection.h"

#include <QTemporaryDir>

#include <thread>

#include <gtest/gtest.h>

using namespace fq;

namespace {

class DataControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath("control.db");
        // The recursive query fills t with the ids 1 to 20000, enough rows that a fetch can still
        // be under way when the next refresh starts.
        fqtest::makeSqliteFile(db, "create table t (id integer);"
                                   "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000)"
                                   " insert into t select i from n;");
        control.connectionString = fqtest::sqliteConnection(db);
    }

    // A temporary table lives on the connection that made it: whether the
    // next refresh finds it tells whether that connection was kept.
    void makeTempTable()
    {
        control.recordSource = "create temp table k as select 7 as x";
        control.refresh();
    }
    bool tempTableSeen()
    {
        // This replaces the record source, so a test that goes on to refresh something else must
        // set its own.
        control.recordSource = "select * from k";
        try {
            control.refresh();
            return control.recordset().recordCount() == 1;
        } catch (const Error&) {
            return false;
        }
    }

    QTemporaryDir dir;
    QString db;
    DataControl control;
};

TEST_F(DataControlTest, KeepsItsConnectionWhileTheStringStaysTheSame)
{
    makeTempTable();
    EXPECT_TRUE(tempTableSeen());
    // The second look shows that a refresh which reads rows keeps the connection too, not just the
    // one that created the table.
    EXPECT_TRUE(tempTableSeen());
}

TEST_F(DataControlTest, ANewConnectionStringOrAFailureOpensAnew)
{
    makeTempTable();
    // The extra semicolon adds no pair, yet the changed text alone is enough to make the control
    // open a new connection.
    control.connectionString += ";";
    EXPECT_FALSE(tempTableSeen());

    // The table is made afresh because the connection has just been replaced; otherwise the last
    // check would hold even if the failed refresh had kept its connection.
    makeTempTable();
    control.recordSource = "bogus";
    EXPECT_THROW(control.refresh(), Error);
    EXPECT_FALSE(tempTableSeen());
}

TEST_F(DataControlTest, AConnectionThatFailedToOpenIsNotKept)
{
    control.connectionString = fqtest::sqliteConnection(dir.filePath("later.db"));
    control.recordSource = "select 1";
    EXPECT_THROW(control.refresh(), Error);
    // The connection string stays the same from here on, so the second refresh can succeed only by
    // trying to open again.
    fqtest::makeSqliteFile(dir.filePath("later.db"), "create table u (x integer);");
    control.refresh();
    EXPECT_EQ(control.recordset().recordCount(), 1);
}

// Reading a record source to its end without its rows fails where a
// refresh and its fetch fail, with the same words, and keeps the connection
// where a refresh keeps it: a failure of the open drops it, a row after the
// first that fails does not. Both SQLite's own read and the fallback every
// other backend takes are held to what a refresh does.
TEST_F(DataControlTest, ReadingToTheEndFailsAndKeepsTheConnectionAsARefreshAndItsFetchDo)
{
    const QString overflow = "select abs(-9223372036854775808)";
    const struct {
        QString source;
        QString failure; // empty: every row read
        bool connectionKept;
    } cases[] = {
        {"select 1 as n, 'line 1' as text", "", true},
        {"select * from t", "", true}, // 20,000 rows: more than a chunk
        {"select 1 union all " + overflow, "integer overflow", true},
        {"select id from t union all " + overflow, "integer overflow", true},
        {overflow, "integer overflow", false},
        {"bogus", "near \"bogus\": syntax error", false},
        {"select 1; select 2",
         "The record source \"select 1; select 2\" holds more than one statement; a record source is one statement.",
         false},
        {"create table made_here (x)", "", true},
    };
    // How a refresh, and then the wait for its rows, end.
    const auto byRefresh = [this](const QString& source) {
        control.recordSource = source;
        try {
            control.refresh();
            if (control.recordset().isOpen())
                control.recordset().waitForFetch();
        } catch (const Error& e) {
            return describe(e);
        }
        return QString();
    };
    const auto byReading = [this](const QString& source) {
        control.recordSource = source;
        try {
            control.runToEnd();
        } catch (const Error& e) {
            return describe(e);
        }
        EXPECT_FALSE(control.recordset().isOpen());
        return QString();
    };
    for (const auto& c : cases) {
        for (const bool reading : {false, true}) {
            SCOPED_TRACE((reading ? "read: " : "refresh: ") + c.source.toStdString());
            control.close();
            makeTempTable();
            EXPECT_EQ(reading ? byReading(c.source) : byRefresh(c.source), c.failure);
            EXPECT_EQ(tempTableSeen(), c.connectionKept);
            control.recordSource = "drop table if exists made_here";
            control.refresh();
        }
    }

    // The fallback, on the same connection as SQLite's own read.
    const auto connection = Connection::open(fqtest::sqliteConnection(db));
    for (const auto& c : cases) {
        SCOPED_TRACE("fallback: " + c.source.toStdString());
        const auto read = [&](bool fallback) {
            try {
                return fallback ? connection->Connection::readToEnd(c.source, {}) : connection->readToEnd(c.source, {});
            } catch (const Error& e) {
                return "raised " + describe(e);
            }
        };
        const QString own = read(false);
        EXPECT_EQ(own, c.connectionKept ? c.failure : "raised " + c.failure);
        connection->execute("drop table if exists made_here");
        EXPECT_EQ(read(true), own);
        connection->execute("drop table if exists made_here");
    }
}

TEST_F(DataControlTest, AStillFetchingCloneDoesNotDisturbTheNextRefresh)
{
    control.recordSource = "select * from t";
    control.refresh();
    Recordset clone = control.recordset().clone();
    control.recordSource = "select count(*) from t";
    control.refresh();
    EXPECT_EQ(control.recordset().value(0).toLongLong(), 20000);
    // The clone must still deliver its 20000 rows after the control has moved on to another record
    // source.
    EXPECT_EQ(clone.recordCount(), 20000);
    clone.moveLast();
    EXPECT_EQ(clone.value(0).toLongLong(), 20000);
}

} // namespace

// The steps a window takes: begin on its thread, run on another, end on its own.
TEST_F(DataControlTest, ARefreshInStepsReplacesTheRowsOnlyWhenItSucceeds)
{
    control.recordSource = "select * from t where id <= 3";
    control.refresh();
    ASSERT_EQ(control.recordset().recordCount(), 3);

    struct Case {
        const char* source;
        bool succeeds;
        qint64 rowsAfter;
    };
    for (const Case& c : {Case{"select * from nosuch", false, 3}, Case{"select * from t where id <= 5", true, 5}}) {
        SCOPED_TRACE(c.source);
        control.recordSource = c.source;
        DataControl::Pending pending = control.beginRefresh();
        // The rows shown stay readable while the new ones are opened.
        EXPECT_EQ(control.recordset().recordCount(), 3);
        std::thread([&] { DataControl::runRefresh(pending); }).join();
        EXPECT_EQ(pending.outcome, c.succeeds ? fq::Outcome::Done : fq::Outcome::Failed);
        EXPECT_EQ(pending.error.isEmpty(), c.succeeds);
        control.endRefresh(std::move(pending));
        ASSERT_TRUE(control.recordset().isOpen());
        EXPECT_EQ(control.recordset().recordCount(), c.rowsAfter);
    }
}

TEST_F(DataControlTest, ARefreshInStepsKeepsTheConnectionOrTakesTheOneHandedOver)
{
    makeTempTable();
    control.recordSource = "select * from k";
    DataControl::Pending kept = control.beginRefresh();
    DataControl::runRefresh(kept);
    EXPECT_EQ(kept.error, QString());
    control.endRefresh(std::move(kept));

    // A connection handed over (the table picker's) is the one the rows come from.
    auto handed = Connection::open(control.connectionString);
    // Table h exists only on the handed connection, so an empty error and one row prove that the
    // rows were read through it.
    handed->execute("create temp table h as select 1 as y");
    control.recordSource = "select * from h";
    DataControl::Pending pending = control.beginRefresh(handed);
    DataControl::runRefresh(pending);
    EXPECT_EQ(pending.error, QString());
    control.endRefresh(std::move(pending));
    EXPECT_EQ(control.recordset().recordCount(), 1);
}
