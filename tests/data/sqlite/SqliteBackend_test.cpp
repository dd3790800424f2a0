/*
 * Exercises fq::Connection over SQLite with real database files: how columns get their types, how
 * values and errors come back, how locks and repeated statements behave, and what read-only access
 * lets through. A typical test builds a file in the fixture's temporary folder, opens it through a
 * connection string and checks the recordset, or checks the error text with expectError. Some
 * tests open two connections to one file, because locks and schema changes show only between them.
 * Others use the shared demo database. The final test stands outside the fixture and hands a set
 * of shared cases its way of building a connection string.
 */
#include "data/sqlite/SqliteBackend.h"

#include "common/Error.h"
#include "data/connection/Connection.h"
#include "support/FieldsWithoutRows.h"
#include "support/SqliteFixture.h"
#include "support/SqliteReadOnlyCases.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

using fqtest::sqliteConnection;

// GoogleTest builds a new fixture object for each test, so every test has a folder of its own.
// Connections are locals of the test body and are gone before the folder is removed.
class SqliteBackend : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. Without a valid folder path() would
    // give "/name", a file in the root directory.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path(const QString& name) const { return folder.path() + "/" + name; }
    QTemporaryDir folder;
};

// Expects an fq::Error whose description holds every one of parts.
template <typename F>
void expectError(F&& f, std::initializer_list<QString> parts)
{
    // An exception of another type is not caught here; it leaves the helper and GoogleTest fails
    // the test. A missing error is a non-fatal failure, so the calls after it still run.
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const fq::Error& e) {
        // The parts may stand in any order, and each one that is lacking is reported by itself.
        for (const QString& part : parts)
            EXPECT_TRUE(e.description().contains(part)) << e.what() << "\n  lacks: " << part.toStdString();
    }
}

TEST_F(SqliteBackend, DeclaredTypesGiveTheAdoTypes)
{
    fqtest::makeSqliteFile(path("types.db"),
        "create table t (a bigint, b smallint, c tinyint, d integer, e boolean, f varchar(30), g char(4),"
        " h text, i blob, j real, k datetime, l date, m time, n decimal(9,2), o money, p guid, q json, r);"
        "insert into t values (1, 2, 3, 4, 1, 'f', 'g', 'h', x'00', 1.5, '2024-01-02 03:04:05',"
        " '2024-01-02', '03:04:05', 1.25, 2.5, 'p', '{}', 7);");
    auto connection = fq::Connection::open(sqliteConnection(path("types.db")));
    const fq::Recordset rs = connection->openRecordset("select * from t");
    // Type and defined size by column position. The length comes from the declaration for
    // varchar(30) and char(4), but decimal(9,2) gives the fixed 19, not 9. The declared type json
    // is given as adVarWChar with 255.
    const std::pair<int, qint64> expected[] = {
        {fq::adBigInt, 8}, {fq::adSmallInt, 2}, {fq::adUnsignedTinyInt, 1}, {fq::adInteger, 4},
        {fq::adBoolean, 2}, {fq::adVarWChar, 30}, {fq::adWChar, 4}, {fq::adLongVarWChar, 1073741823},
        {fq::adLongVarBinary, 2147483647}, {fq::adDouble, 8}, {fq::adDBTimeStamp, 16}, {fq::adDBDate, 6},
        {fq::adDBTime, 6}, {fq::adNumeric, 19}, {fq::adCurrency, 8}, {fq::adGUID, 16}, {fq::adVarWChar, 255},
        {fq::adBigInt, 8},  // r has no declared type; its first value is an integer
    };
    // Fatal, because the loop below indexes expected by field number and would run past its end if
    // there were more fields.
    ASSERT_EQ(static_cast<int>(std::size(expected)), rs.fieldCount());
    for (int i = 0; i < rs.fieldCount(); ++i) {
        EXPECT_EQ(expected[i].first, rs.field(i).type) << rs.field(i).name.toStdString();
        EXPECT_EQ(expected[i].second, rs.field(i).definedSize) << rs.field(i).name.toStdString();
    }
}

TEST_F(SqliteBackend, WithoutADeclaredTypeTheFirstRowDecides)
{
    // The null goes in first, so the plain select meets it first and falls back to adVarWChar.
    // SQLite sorts null below every other value, so "order by v desc" puts the 1 first and the
    // same column becomes adBigInt.
    fqtest::makeSqliteFile(path("loose.db"), "create table u (v); insert into u values (null), (1);");
    auto connection = fq::Connection::open(sqliteConnection(path("loose.db")));
    struct Case {
        const char* source;
        int type;
        qint64 definedSize;
    };
    const Case cases[] = {
        {"select 1 as x", fq::adBigInt, 8},
        {"select 1.5 as x", fq::adDouble, 8},
        {"select 'a' as x", fq::adVarWChar, 255},
        {"select x'00ff' as x", fq::adLongVarBinary, 2147483647},
        {"select null as x", fq::adVarWChar, 255},
        {"select v from u", fq::adVarWChar, 255},  // the first row holds null
        {"select v from u order by v desc", fq::adBigInt, 8},
        {"select v from u where 0", fq::adVarWChar, 255},  // no row
        {"select count(*) from u", fq::adBigInt, 8},
    };
    for (const Case& c : cases) {
        const fq::Recordset rs = connection->openRecordset(c.source);
        EXPECT_EQ(c.type, rs.field(0).type) << c.source;
        EXPECT_EQ(c.definedSize, rs.field(0).definedSize) << c.source;
    }
}

TEST_F(SqliteBackend, ValuesKeepTheirStorageClass)
{
    fqtest::makeSqliteFile(path("values.db"),
        "create table t (i integer, r real, s text, b blob, n text);"
        "insert into t values (9007199254740993, -0.25, 'Émilie', x'00ff10', null);");
    auto connection = fq::Connection::open(sqliteConnection(path("values.db")));
    const fq::Recordset rs = connection->openRecordset("select * from t");
    EXPECT_EQ(QMetaType::LongLong, rs.value(0).typeId());
    // The number is 2^53 + 1, which a double cannot hold: a value that passed through one would
    // come back as 9007199254740992.
    EXPECT_EQ(qint64(9007199254740993), rs.value(0).toLongLong());
    EXPECT_EQ(QMetaType::Double, rs.value(1).typeId());
    EXPECT_EQ(-0.25, rs.value(1).toDouble());
    EXPECT_EQ(QString::fromUtf8("Émilie"), rs.value(2).toString());
    EXPECT_EQ(QMetaType::QByteArray, rs.value(3).typeId());
    // The length is given because the first byte is zero; without it the literal would end there
    // and the expected array would be empty.
    EXPECT_EQ(QByteArray("\x00\xff\x10", 3), rs.value(3).toByteArray());
    EXPECT_TRUE(rs.value(4).isNull());
}

TEST_F(SqliteBackend, TheConnectionStringReadsBackAsGiven)
{
    // The closing semicolon is part of the check: a string put together again from its parsed
    // parts could lose it.
    const QString text = "Provider=SQLite;Data Source=" + QString(FORMQUILL_DEMO_DB) + ";";
    auto connection = fq::Connection::open(text);
    EXPECT_EQ(text, connection->connectionString());
}

TEST_F(SqliteBackend, AQuotedDataSourceMayHoldASemicolon)
{
    fqtest::makeSqliteFile(path("a;b.db"), "create table t (x);");
    // Unquoted, the value would end at the semicolon inside "a;b.db". The one table found shows
    // that the file just made is the one that was opened.
    auto connection = fq::Connection::open("Provider=SQLite;Data Source=\"" + path("a;b.db") + "\"");
    EXPECT_EQ(1u, connection->tables().size());
}

TEST_F(SqliteBackend, AMissingFileIsAnErrorAndIsNotCreated)
{
    expectError([&] { fq::Connection::open(sqliteConnection(path("missing.db"))); },
                {path("missing.db"), "does not exist"});
    // SQLite's plain open creates a file that is missing, so a mistyped path would otherwise leave
    // an empty database behind.
    EXPECT_FALSE(QFile::exists(path("missing.db")));
    expectError([&] { fq::Connection::open("Provider=SQLite"); }, {"Data Source"});
    expectError([&] { fq::Connection::open(sqliteConnection(folder.path())); }, {"is a folder"});
}

TEST_F(SqliteBackend, AFileThatIsNotADatabaseIsAnError)
{
    QFile file(path("notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    // SQLite does not read the header when it opens a file, only at the first access. The error is
    // expected from open() itself, so opening has to read something from the file.
    expectError([&] { fq::Connection::open(sqliteConnection(path("notes.txt"))); },
                {path("notes.txt"), "file is not a database"});
}

TEST_F(SqliteBackend, SqlErrorsCarryTheDatabasesMessage)
{
    auto connection = fq::Connection::open(fqtest::demoConnection());
    expectError([&] { connection->openRecordset("selec * from customers"); }, {"near \"selec\": syntax error"});
    expectError([&] { connection->openRecordset("select * from [no such table]"); },
                {"no such table: no such table"});
    expectError([&] { connection->execute("update nowhere set x = 1"); }, {"no such table: nowhere"});
    // SQLite compiles an empty text to no statement and reports no error, so this message has to
    // come from the code around it.
    expectError([&] { connection->openRecordset(""); }, {"empty"});
}

TEST_F(SqliteBackend, ExecuteRunsEveryStatementAndCountsTheLastOnesRows)
{
    fqtest::makeSqliteFile(path("exec.db"), "create table t (x integer);");
    auto connection = fq::Connection::open(sqliteConnection(path("exec.db")));
    EXPECT_EQ(3, connection->execute("insert into t values (1), (2), (3)"));
    // The insert makes the rows 1, 2, 3, 4; the update then turns 3 into 4 and 4 into 5. The
    // result is the update's 2 rows, not the 3 of both statements together, and the largest x is
    // 5.
    EXPECT_EQ(2, connection->execute("insert into t values (4); update t set x = x + 1 where x > 2"));
    const fq::Recordset rs = connection->openRecordset("select count(*), max(x) from t");
    EXPECT_EQ(4, rs.value(0).toLongLong());
    EXPECT_EQ(5, rs.value(1).toLongLong());
    expectError([&] { connection->execute("insert into t values (7); insert into nowhere values (1)"); },
                {"no such table: nowhere"});
}

TEST_F(SqliteBackend, AStatementWithoutColumnsRunsAndGivesAClosedRecordset)
{
    fqtest::makeSqliteFile(path("ddl.db"), "create table t (x integer);");
    auto connection = fq::Connection::open(sqliteConnection(path("ddl.db")));
    const fq::Recordset created = connection->openRecordset("create table u (y text)");
    // No columns means no recordset to read, yet the statement has run: the insert and the select
    // below need the table it made.
    EXPECT_FALSE(created.isOpen());
    EXPECT_FALSE(connection->openRecordset("insert into u values ('a')").isOpen());
    EXPECT_EQ("a", connection->openRecordset("select y from u").value(0).toString());
}

TEST_F(SqliteBackend, NoReadLockOutlivesTheFetch)
{
    fqtest::makeSqliteFile(path("lock.db"),
        "create table t (x integer);"
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) insert into t select i from n;");
    // Two connections, because a read lock hinders another connection and not the one that holds
    // it.
    auto reader = fq::Connection::open(sqliteConnection(path("lock.db")));
    auto writer = fq::Connection::open(sqliteConnection(path("lock.db")));
    fq::Recordset rs = reader->openRecordset("select x from t");
    EXPECT_EQ(5000, rs.recordCount());
    // The recordset is still open; its statement is not.
    EXPECT_EQ(5000, writer->execute("update t set x = x + 1"));
    // The writer has made this row 2 by now; the recordset still gives the value it fetched.
    EXPECT_EQ(1, rs.value(0).toLongLong());
}

// A record source run again takes the statement kept from its last run:
// what it gives follows the schema as it is now, two recordsets of one
// text open at once each have their own, and a kept statement holds no lock.
TEST_F(SqliteBackend, ARepeatedRecordSourceFollowsTheSchemaAsItIsNow)
{
    fqtest::makeSqliteFile(path("kept.db"), "create table t (x integer); insert into t values (1), (2);");
    auto connection = fq::Connection::open(sqliteConnection(path("kept.db")));
    auto writer = fq::Connection::open(sqliteConnection(path("kept.db")));
    // Sorting by position keeps the text valid when the first column is no longer called x.
    const QString source = "select * from t order by 1";
    const auto firstRow = [&] {
        const fq::Recordset rs = connection->openRecordset(source);
        QStringList cells;
        for (int i = 0; i < rs.fieldCount(); ++i)
            cells << rs.field(i).name + "=" + rs.value(i).toString();
        return cells.join(' ');
    };
    EXPECT_EQ("x=1", firstRow());
    // The same call twice is deliberate: the first run leaves its statement behind and the second
    // takes it up again.
    EXPECT_EQ("x=1", firstRow());
    // Changed by another connection, then by this one: the kept text reads the new table.
    EXPECT_EQ(2, writer->execute("update t set x = x + 10"));
    EXPECT_EQ("x=11", firstRow());
    connection->execute("alter table t add column y text default 'new'");
    EXPECT_EQ("x=11 y=new", firstRow());
    connection->execute("drop table t");
    expectError([&] { firstRow(); }, {"no such table: t"});
    connection->execute("create table t (z text); insert into t values ('again')");
    // The new table has the old name but another column. A column name remembered from the earlier
    // statement would show here as "x=again".
    EXPECT_EQ("z=again", firstRow());
    EXPECT_EQ("z=again", firstRow());

    // Both recordsets are opened before either is read, so a statement shared between them would
    // show up as missing or mixed rows.
    fq::Recordset one = connection->openRecordset(source);
    fq::Recordset other = connection->openRecordset(source);
    EXPECT_EQ(1, one.recordCount());
    EXPECT_EQ(1, other.recordCount());
    EXPECT_EQ("again", one.value(0).toString());
    EXPECT_EQ("again", other.value(0).toString());
    // Both statements are done and kept: the writer is not locked out.
    EXPECT_EQ(1, writer->execute("update t set z = 'changed'"));
    EXPECT_EQ("z=changed", firstRow());
}

// Read-only, what only reads is read; what was deliberately not run says so.
TEST_F(SqliteBackend, ReadOnlyReadsWhatOnlyReadsAndSaysWhatItDidNotRun)
{
    fqtest::makeSqliteFile(path("shop.db"), "create table t (id integer); insert into t values (1), (2);");
    auto connection = fq::Connection::open(sqliteConnection(path("shop.db")), fq::Access::ReadOnly);
    for (const char* reads : {"explain delete from t", "explain query plan delete from t", "pragma journal_mode",
                              "pragma user_version", "PRAGMA main.page_size", "pragma table_info(t)"}) {
        // Caught here rather than left to GoogleTest, so that one refused statement is named and
        // the rest of the list is still tried.
        try {
            fq::Recordset rs = connection->openRecordset(reads);
            EXPECT_TRUE(rs.isOpen()) << reads;
        } catch (const fq::Error& e) {
            ADD_FAILURE() << reads << ": " << e.what();
        }
    }
    for (const char* changes : {"pragma journal_mode = wal", "pragma query_only = 0", "pragma user_version = 7",
                                "pragma optimize"})
        expectError([&] { connection->openRecordset(changes); }, {"would change the database"});
    // These two get another message, which quotes the statement and says that it was not run.
    for (const char* notRun : {"begin", "attach database ':memory:' as x"})
        expectError([&] { connection->openRecordset(notRun); }, {QString("\"") + notRun + "\"", "was not run"});
    EXPECT_EQ(2, connection->openRecordset("select * from t").recordCount());
}

// A folder or a pipe given as the database is named for what it is.
TEST_F(SqliteBackend, AFolderOrAPipeIsNamedForWhatItIs)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.db"));
    // Nobody writes to this pipe. Opening a pipe for reading waits for a writer, so the kind of
    // file has to be found out before it is opened, or the test would hang.
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(path("pipe.db")).constData(), 0600));
    expectError([&] { fq::Connection::open(sqliteConnection(path("folder.db"))); }, {"folder.db", "is a folder"});
    expectError([&] { fq::Connection::open(sqliteConnection(path("pipe.db"))); }, {"pipe.db", "not a regular file"});
    expectError([&] { fq::Connection::open(fqtest::odbcConnection(path("pipe.db"))); }, {"pipe.db", "not a regular file"});
}

// A stop cancels the statement in the engine: an endless query ends.
TEST_F(SqliteBackend, AStopInterruptsTheRunningStatement)
{
    fqtest::makeSqliteFile(path("shop.db"), "create table t (id integer);");
    auto connection = fq::Connection::open(sqliteConnection(path("shop.db")), fq::Access::ReadOnly);
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    expectError([&] {
        // Lives just as long as the query: it is destroyed when the error leaves the lambda, which
        // ends the tie between the stop and the connection. The recursion has no end condition, so
        // the query can finish only by being interrupted.
        const fq::CancelOnStop cancel(stop.get_token(), connection);
        connection->openRecordset("with recursive c(x) as (select 1 union all select x + 1 from c) "
                                  "select count(*) from c");
    }, {"interrupted"});
    // Destroying a thread that was not joined ends the program. expectError catches the fq::Error,
    // so this line is reached after the interruption.
    stopper.join();
    // The connection is still good for the next statement.
    EXPECT_EQ(0, connection->openRecordset("select * from t").recordCount());
}

TEST_F(SqliteBackend, RecordSourceForATableUsesBrackets)
{
    auto connection = fq::Connection::open(fqtest::demoConnection());
    EXPECT_EQ("select * from [supplier contacts]", connection->recordSourceForTable("supplier contacts"));
    EXPECT_EQ("select * from [supplier contacts]",
              fq::recordSourceForTable(fqtest::demoConnection(), "supplier contacts"));
    // Runs the text just compared, to show that SQLite accepts the brackets around a name with a
    // space.
    const fq::Recordset rs = connection->openRecordset(connection->recordSourceForTable("supplier contacts"));
    EXPECT_EQ(2, rs.recordCount());
    EXPECT_EQ("Nibworks Ltd", rs.value(1).toString());
}

TEST_F(SqliteBackend, AClosedConnectionRaises)
{
    auto connection = fq::Connection::open(fqtest::demoConnection());
    fq::Recordset rs = connection->openRecordset("select name from customers");
    // Closed while rs is still open, so that the last check is about rows whose connection is
    // gone.
    connection->close();
    EXPECT_THROW(connection->execute("select 1"), fq::Error);
    EXPECT_THROW(connection->openRecordset("select 1"), fq::Error);
    EXPECT_THROW(connection->tables(), fq::Error);
    EXPECT_EQ(6, rs.recordCount());  // rows already opened stay readable
}

// What generate reads: the fields alone, a column without a declared type
// typed by its first row as a recordset types it.
TEST_F(SqliteBackend, FieldsAreReadWithoutTheRows)
{
    // Column d has no declared type and holds 'text' in the first row but 4 in the second, so its
    // type shows which row was looked at. The sources below add computed columns and a query
    // without rows.
    fqtest::makeSqliteFile(path("fields.db"),
                           "create table t (a integer, b varchar(30), c decimal(9,2), d);"
                           "insert into t values (1, 'x', 2.5, 'text'), (2, 'y', 3.5, 4);");
    fqtest::expectFieldsWithoutRows(sqliteConnection(path("fields.db")),
                                    {"select * from t", "select d, a * 2 as twice, 2.5 as r, x'00' as blob from t",
                                     "select d from t where 0"});
}

} // namespace

TEST(SqliteReadOnly, SqlitesOwnParserDecidesWhatOnlyReads)
{
    // The shared cases supply the path, so they get a function that builds the connection string
    // and not a finished string.
    fqtest::expectSqlitesOwnVerdictOnReadOnlySources(
        [](const QString& path) { return "Provider=SQLite;Data Source=" + path; });
}
