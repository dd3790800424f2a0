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
    EXPECT_TRUE(tempTableSeen());
}

TEST_F(DataControlTest, ANewConnectionStringOrAFailureOpensAnew)
{
    makeTempTable();
    control.connectionString += ";";
    EXPECT_FALSE(tempTableSeen());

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
    fqtest::makeSqliteFile(dir.filePath("later.db"), "create table u (x integer);");
    control.refresh();
    EXPECT_EQ(control.recordset().recordCount(), 1);
}

TEST_F(DataControlTest, AStillFetchingCloneDoesNotDisturbTheNextRefresh)
{
    control.recordSource = "select * from t";
    control.refresh();
    Recordset clone = control.recordset().clone();
    control.recordSource = "select count(*) from t";
    control.refresh();
    EXPECT_EQ(control.recordset().value(0).toLongLong(), 20000);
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
    handed->execute("create temp table h as select 1 as y");
    control.recordSource = "select * from h";
    DataControl::Pending pending = control.beginRefresh(handed);
    DataControl::runRefresh(pending);
    EXPECT_EQ(pending.error, QString());
    control.endRefresh(std::move(pending));
    EXPECT_EQ(control.recordset().recordCount(), 1);
}
