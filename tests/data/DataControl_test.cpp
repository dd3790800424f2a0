/*
 * Checks when DataControl keeps its connection and when it opens another, on a SQLite file of
 * 20,000 rows made for each test. The tests set connectionString and recordSource, call refresh(),
 * and then read recordset() or expect an Error. Whether the connection was kept shows only through
 * a temporary table, which vanishes with it.
 */
#include "common/Error.h"
#include "data/DataControl.h"
#include "data/SqliteFixture.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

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
    // The extra semicolon adds no setting, but the string is no longer the same, and that alone
    // must cost the connection.
    control.connectionString += ";";
    EXPECT_FALSE(tempTableSeen());

    // Table k can be made again because the connection that held the first one is gone.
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
    // The string stays unchanged between the two refreshes, so the second succeeds only if it
    // tries to open again.
    fqtest::makeSqliteFile(dir.filePath("later.db"), "create table u (x integer);");
    control.refresh();
    EXPECT_EQ(control.recordset().recordCount(), 1);
}

TEST_F(DataControlTest, AStillFetchingCloneDoesNotDisturbTheNextRefresh)
{
    control.recordSource = "select * from t";
    control.refresh();
    // The clone shares the first query's result, and must still reach row 20,000 after the control
    // has moved on to another query.
    Recordset clone = control.recordset().clone();
    control.recordSource = "select count(*) from t";
    control.refresh();
    EXPECT_EQ(control.recordset().value(0).toLongLong(), 20000);
    EXPECT_EQ(clone.recordCount(), 20000);
    clone.moveLast();
    EXPECT_EQ(clone.value(0).toLongLong(), 20000);
}

} // namespace
