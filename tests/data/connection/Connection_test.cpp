#include "data/connection/Connection.h"

#include "common/Error.h"
#include "common/ErrorLog.h"
#include "common/ProgramFolder.h"
#include "data/odbc/OdbcBackend.h"
#include "support/SqliteFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stop_token>

namespace {

using ConnectionStringFor = std::function<QString(const QString& path)>;

struct Backend {
    const char* name;
    ConnectionStringFor connectionString;
};

// Names the case in failure messages rather than dumping its bytes.
void PrintTo(const Backend& c, std::ostream* os) { *os << c.name; }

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

// A change the first word does not show, and load_extension (which the
// SQLite ODBC driver allows), are refused before they run: nothing is left
// for a rollback to undo, and no file is made.
TEST_P(ReadOnlyConnection, AChangeHiddenPastTheFirstWordIsRefusedBeforeItRuns)
{
    const QString attached = folder.filePath("new.db");
    const QString sources[] = {
        "/* c */ attach database '" + attached + "' as x",
        "/**/ drop table b",
        "/**/ create table c (x integer)",
        "/**/ delete from t returning id",
        "with x as (select 1) delete from t returning *",
        "select load_extension('" + folder.filePath("evil.so") + "')",
    };
    for (const QString& source : sources) {
        const QString error = open(source);
        EXPECT_TRUE(error.contains("would change the database") || error.contains("was not run")
                    || error.contains("not authorized"))
            << source.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(state(), std::make_pair(qint64(3), true)) << source.toStdString();
        EXPECT_FALSE(QFile::exists(attached)) << source.toStdString();
    }
}

// Where the driver refuses to turn autocommit off, a read-only connection
// still lists and reads, refuses what may change, and the error log says
// once that no transaction stands behind it.
TEST_P(ReadOnlyConnection, WithoutTransactionsTheScannerAloneGuards)
{
    // A log of this test's own, so that the other backend's run of it, in
    // another process at the same time, cannot add to the count.
    struct OwnLog {
        explicit OwnLog(const QString& folder) { fq::setProgramFolderForTesting(folder); }
        ~OwnLog() { fq::setProgramFolderForTesting({}); }
    } ownLog(folder.path());
    const auto recordsInLog = [] {
        QFile file(fq::errorLogPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).count("takes no transaction") : 0;
    };
    const auto before = recordsInLog();
    fq::setOdbcRefusesTransactionsForTesting(true);
    auto connection = fq::Connection::open(GetParam().connectionString(db), fq::Access::ReadOnly);
    auto second = fq::Connection::open(GetParam().connectionString(db), fq::Access::ReadOnly);
    EXPECT_EQ(2u, connection->tables().size());
    EXPECT_EQ(3, connection->openRecordset("select * from t").recordCount());
    EXPECT_EQ(QString(), open("select * from t"));
    EXPECT_TRUE(open("with x as (select 1) delete from t returning *").contains("would change the database"));
    EXPECT_EQ(state(), std::make_pair(qint64(3), true));
    fq::setOdbcRefusesTransactionsForTesting(false);
    const bool odbc = QString(GetParam().name) == "Odbc";
    EXPECT_EQ(odbc ? 1 : 0, recordsInLog() - before);
}

TEST_P(ReadOnlyConnection, QueriesReadTheirRows)
{
    auto connection = fq::Connection::open(GetParam().connectionString(db), fq::Access::ReadOnly);
    EXPECT_EQ(3, connection->openRecordset("select * from t").recordCount());
    EXPECT_EQ(1, connection->openRecordset("with x as (select 1 as a) select * from x").recordCount());
    EXPECT_EQ(2u, connection->tables().size());
}

// A stop that came first is a stop, told by its type: the statement never starts.
TEST_P(ReadOnlyConnection, AStopAskedForBeforeTheStatementRaisesStopped)
{
    auto connection = fq::Connection::open(GetParam().connectionString(db), fq::Access::ReadOnly);
    std::stop_source stop;
    stop.request_stop();
    try {
        const fq::CancelOnStop cancel(stop.get_token(), connection);
        ADD_FAILURE() << "the guard let the statement start";
    } catch (const fq::Stopped& e) {
        EXPECT_EQ(e.description(), "Stopped before the statement ran.");
    }
    EXPECT_EQ(3, connection->openRecordset("select * from t").recordCount());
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
