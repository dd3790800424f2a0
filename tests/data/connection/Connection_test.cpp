#include "data/connection/Connection.h"

#include "common/Error.h"
#include "support/SqliteFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using ConnectionStringFor = std::function<QString(const QString& path)>;

struct Backend {
    const char* name;
    ConnectionStringFor connectionString;
};

// A read-only connection, natively and through the SQLite ODBC driver: the
// record source is refused, or at worst rolled back, and never changes the
// database.
class ReadOnlyConnection : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        fqtest::makeSqliteFile(db, "create table t (id integer); insert into t values (1), (2), (3);"
                                   "create table b (x integer);");
    }

    // Opens the record source on a read-only connection and reads every row;
    // the error it raised, or empty text.
    QString open(const QString& source)
    {
        try {
            auto connection = fq::Connection::open(GetParam().connectionString(db), fq::Access::ReadOnly);
            fq::Recordset rs = connection->openRecordset(source);
            if (rs.isOpen())
                rs.waitForFetch();
            rs.close();
            connection->close();
            return {};
        } catch (const fq::Error& e) {
            return e.description();
        }
    }

    // Rows of t and whether b is still there, through a connection of its own.
    std::pair<qint64, bool> state()
    {
        auto connection = fq::Connection::open(fqtest::sqliteConnection(db));
        fq::Recordset rows = connection->openRecordset("select * from t");
        fq::Recordset tables = connection->openRecordset("select name from sqlite_master where name = 'b'");
        return {rows.recordCount(), tables.recordCount() == 1};
    }

    QTemporaryDir folder;
    QString db = folder.filePath("shop.db");
};

TEST_P(ReadOnlyConnection, AStatementThatWouldChangeTheDatabaseIsRefusedNamingTheRecordSource)
{
    const char* const refused[] = {
        "delete from t",
        "update t set id = 0",
        "insert into t values (9)",
        "drop table b",
        "create table c (x integer)",
        "delete from t returning id",
    };
    for (const char* source : refused) {
        const QString error = open(source);
        EXPECT_TRUE(error.contains(QString("\"") + source + "\"")) << source << ": " << error.toStdString();
        EXPECT_TRUE(error.contains("would change the database")) << source << ": " << error.toStdString();
        EXPECT_EQ(state(), std::make_pair(qint64(3), true)) << source;
    }
}

TEST_P(ReadOnlyConnection, AStatementBehindTheRowsIsAnErrorAndChangesNothing)
{
    const QString error = open("select * from t; drop table b");
    // The SQLite ODBC driver refuses it itself.
    EXPECT_TRUE(error.contains("holds more than one statement") || error.contains("only one SQL statement allowed"))
        << error.toStdString();
    EXPECT_EQ(state(), std::make_pair(qint64(3), true));
}

TEST_P(ReadOnlyConnection, QueriesReadTheirRows)
{
    auto connection = fq::Connection::open(GetParam().connectionString(db), fq::Access::ReadOnly);
    EXPECT_EQ(3, connection->openRecordset("select * from t").recordCount());
    EXPECT_EQ(1, connection->openRecordset("with x as (select 1 as a) select * from x").recordCount());
    EXPECT_EQ(2u, connection->tables().size());
}

INSTANTIATE_TEST_SUITE_P(
    Backends, ReadOnlyConnection,
    ::testing::Values(Backend{"Native", fqtest::sqliteConnection}, Backend{"Odbc", fqtest::odbcConnection}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadWriteConnection, ARecordSourceIsOneStatementAndStillRunsWhatItSays)
{
    QTemporaryDir folder;
    const QString db = folder.filePath("shop.db");
    fqtest::makeSqliteFile(db, "create table t (id integer); insert into t values (1);");
    auto connection = fq::Connection::open(fqtest::sqliteConnection(db));
    try {
        connection->openRecordset("select * from t; delete from t");
        ADD_FAILURE() << "the second statement was dropped unseen";
    } catch (const fq::Error& e) {
        EXPECT_TRUE(e.description().contains("holds more than one statement")) << e.what();
    }
    // What a SQL window sends is still run.
    EXPECT_FALSE(connection->openRecordset("delete from t").isOpen());
    EXPECT_EQ(0, connection->openRecordset("select * from t").recordCount());
}

} // namespace
