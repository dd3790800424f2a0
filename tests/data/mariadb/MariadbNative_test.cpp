// Formquill against a real MariaDB server through the MariaDB C connector,
// beside the same database through MariaDB's Connector/ODBC: both must read
// the same, where the ODBC path reads a value right.
//
// scripts/with-mariadb exports both connection strings; without them, as in
// a developer's plain ctest run, these tests are skipped.
#include "codegen/Generators.h"
#include "common/Error.h"
#include "data/connection/Connection.h"
#include "data/connection/ConnectionString.h"
#include "data/connection/TableList.h"
#include "data/mariadb/MariadbBackend.h"
#include "sql/Statements.h"
#include "support/RunFormquill.h"
#include "support/GeneratedCode.h"
#include "support/EditTests.h"
#include "support/ServerTests.h"
#include "support/StoppedRuns.h"
#include "support/SqliteFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <mysql.h>

#include <memory>

#include <algorithm>
#include <future>
#include <thread>

namespace {

// An unset variable gives an empty string, which SetUp() takes as the sign to skip. The two
// strings must lead to the same database, since tests compare what is read through one with what
// is read through the other.
QString odbcConnection() { return qEnvironmentVariable("FORMQUILL_MARIADB_CONNECTION"); }
QString nativeConnection() { return qEnvironmentVariable("FORMQUILL_MARIADB_NATIVE_CONNECTION"); }

// Every kind of column both ways read alike, with nulls, text longer than a
// block, and bytes; then the values the ODBC connector reads wrong, which
// only the native path is asked for.
const char* const Schema[] = {
    ("create table native_kinds (id integer primary key, tiny tinyint, small smallint, medium mediumint,"
     " normal int unsigned, big bigint, flag boolean, amount decimal(10,2), ratio double, name varchar(40),"
     " label varchar(255), code char(3), note text, long_note mediumtext, day date, at time, stamp datetime,"
     " fine datetime(6), yr year, choice enum('a','bb'), picture blob, raw varbinary(10), doc json,"
     " bit1 bit(1), bit12 bit(12), fixed binary(4), tiny_note tinytext, huge_note longtext, tags set('x','y'),"
     " moment timestamp null, latin varchar(20) character set latin1)"
     " character set utf8mb4"),
    ("insert into native_kinds select seq, cast(seq as signed) - 5, -cast(seq as signed), seq * 1000, seq * 100000000, seq * 10000000000,"
     " seq % 2, seq + 0.25, seq / 4, concat('é😀', seq), concat('label ', seq), concat('c', seq % 10),"
     " if(seq % 7 = 0, repeat('é😀', 3000), concat('line ', seq, char(13), char(10), 'two')),"
     " repeat('m', seq * 100), '2024-01-01' + interval seq day, sec_to_time(seq * 61),"
     " '2024-01-01 03:04:05' + interval seq hour, '2024-01-01 03:04:05.000125' + interval seq minute,"
     " 2000 + seq, if(seq % 2, 'a', 'bb'), unhex(lpad(hex(seq), 4, '0')), unhex(hex(seq)),"
     " concat('{\"n\":', seq, '}'), seq % 2, seq * 100, unhex(lpad(hex(seq), 8, '0')), concat('t', seq),"
     " repeat('h', seq), if(seq % 3, 'x,y', 'y'), '2024-02-03 04:05:06' + interval seq second, concat('é', seq)"
     " from seq_1_to_23"),
    "insert into native_kinds (id) values (24)",
    "create table native_exact (big bigint unsigned, single float, name varchar(40)) character set utf8mb4",
    ("insert into native_exact values (18446744073709551615, 3.14159, 'Øystein Ørsted'),"
     " (9223372036854775808, -1.5e-7, 'ÙÚÛ'), (0, 0.1, ''), (null, null, null)"),
    "create table `Ørsted` (n integer)",
    "insert into `Ørsted` values (1), (2)",
    "create table `native ``hi``` (x integer)",
    "insert into `native ``hi``` values (7)",
    "create table `native items` (order_id integer)",
    "create view native_view as select * from native_kinds",
};

// The tables of Schema are made once and shared, so a test must leave them as they are. A test
// that writes makes tables, users or databases of its own and drops them at its end.
class MariadbNative : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp() also keeps the test body from running, so the tests can rely on both
        // strings being there.
        if (odbcConnection().isEmpty() || nativeConnection().isEmpty())
            GTEST_SKIP() << "FORMQUILL_MARIADB_CONNECTION and FORMQUILL_MARIADB_NATIVE_CONNECTION are not set; "
                            "run under scripts/with-mariadb";
        // A static runs its initializer once in a process, however many tests follow. Should it
        // throw, the static stays unset and the next test tries again. Other test processes may
        // reach this point at the same time, which only a lock on the server can settle.
        static const bool made = [] {
            auto connection = fq::Connection::open(nativeConnection());
            // The named lock belongs to the server session, so it must be taken and released on
            // this same connection. A second process waits here up to 60 seconds while the first
            // one creates the tables. Waiting for the fetch makes sure the lock's answer has
            // arrived before the tables are looked for.
            connection->openRecordset("select get_lock('formquill_native_schema', 60)").waitForFetch();
            const fq::Recordset present = connection->openRecordset(
                "select count(*) from information_schema.tables where table_schema = database()"
                " and table_name = 'native_kinds'");
            // native_kinds is the first table Schema creates, so its presence alone would not
            // prove the others exist. The lock does: whoever sees the table here sees it after its
            // maker has finished the whole list.
            if (present.value(0).toLongLong() == 0) {
                for (const char* statement : Schema)
                    connection->execute(QString::fromUtf8(statement));
            }
            connection->openRecordset("select release_lock('formquill_native_schema')").waitForFetch();
            return true;
        }();
        (void)made;
    }

    // The process id keeps test processes that run at the same time on one server from using each
    // other's tables.
    static QString ownTable(const QString& stem)
    {
        return stem + "_" + QString::number(QCoreApplication::applicationPid());
    }
};

TEST_F(MariadbNative, TheTableListLeavesViewsOut)
{
    // Names are expected as they are, not as they were quoted: the table created as `native
    // ``hi``` is listed as native `hi`. The view over native_kinds must not appear.
    fqtest::expectTheTableList(nativeConnection(),
                               {"native_kinds", "native_exact", QString::fromUtf8("Ørsted"), "native `hi`",
                                "native items"},
                               {"native_view"});
}

// The connected database's tables bare, names that are keywords or cannot
// be read bare quoted, and without a database every database's but the
// server's own, as database.table: on both paths each listed name opens
// its own table.
TEST_F(MariadbNative, EveryListedTableOfEveryDatabaseOpens)
{
    auto server = fq::Connection::open(nativeConnection());
    // Each table holds one row with a number of its own, so the number read tells which table a
    // name really opened: 1 is select in fq_names, 6 is select in fq_names_other. Databases left
    // by a run that broke off are dropped first, as the creation would fail on them.
    for (const char* statement : {
             "drop database if exists fq_names", "drop database if exists fq_names_other",
             "create database fq_names", "create database fq_names_other",
             "create table fq_names.`select` (n int)", "insert into fq_names.`select` values (1)",
             "create table fq_names.`with space` (n int)", "insert into fq_names.`with space` values (2)",
             "create table fq_names.CamelCase (n int)", "insert into fq_names.CamelCase values (3)",
             "create table fq_names.status (n int)", "insert into fq_names.status values (4)",
             "create table fq_names.`a.b` (n int)", "insert into fq_names.`a.b` values (5)",
             "create view fq_names.v as select 1 as n",
             "create table fq_names_other.`select` (n int)", "insert into fq_names_other.`select` values (6)",
             "create table fq_names_other.t (n int)", "insert into fq_names_other.t values (7)",
         })
        server->execute(statement);
    // Each listed name with the number its table holds. The view v is missing here because views
    // are not listed.
    const std::vector<std::pair<QString, int>> connected = {
        {"a.b", 5}, {"CamelCase", 3}, {"select", 1}, {"status", 4}, {"with space", 2},
    };
    // fq_names.a.b has two dots: it must be read as table a.b in database fq_names, whose row
    // holds 5.
    const std::vector<std::pair<QString, int>> everyDatabase = {
        {"fq_names.a.b", 5},         {"fq_names.CamelCase", 3}, {"fq_names.select", 1}, {"fq_names.status", 4},
        {"fq_names.with space", 2}, {"fq_names_other.select", 6}, {"fq_names_other.t", 7},
    };
    for (const QString& connection : {nativeConnection(), odbcConnection()}) {
        fqtest::expectEachListedNameExportsItsOwnTable(QString(connection).replace("Database=fqtest;", "Database=fq_names;"),
                                                       connected);
        const QString noDatabase = QString(connection).replace("Database=fqtest;", "");
        // replace() returns the string unchanged when it finds nothing. Without this check the
        // test would then run with a database still chosen and not notice.
        ASSERT_NE(noDatabase, connection);
        fqtest::expectEachListedNameExportsItsOwnTable(noDatabase, everyDatabase, "fq_names");
        // The server's own databases are left out.
        const QStringList names = fq::listTables(noDatabase);
        EXPECT_FALSE(names.contains("mysql.user"));
        // Not just mysql.user but every table of the four system databases must be missing, and
        // names listed with their database start with its name and a dot.
        EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const QString& name) {
            return name.startsWith("information_schema.") || name.startsWith("performance_schema.")
                || name.startsWith("sys.") || name.startsWith("mysql.");
        })) << names.join(", ").toStdString();
    }
    server->execute("drop database fq_names");
    server->execute("drop database fq_names_other");
}

// Names MariaDB quotes, in the connected database and another, and a typed
// source: the code every generator writes reads them back, on both paths.
TEST_F(MariadbNative, GeneratedCodeReadsQuotedNamesBack)
{
    auto server = fq::Connection::open(nativeConnection());
    // The column names hold quotes, an ampersand, a percent sign, a hash, a plus and an
    // apostrophe, which would end a literal or be taken for markup or a format if generated code
    // wrote them as they are. The database name is fixed, so one left over is dropped first.
    for (const char* statement : {
             "drop table if exists GenCamel", "drop database if exists fq_gen_other", "create database fq_gen_other",
             "create table GenCamel (`Say \"Hi\"` text, `R&D` int, `100%` double, `#1` int, `a+b` text,"
             " `O'Brien` text)",
             "create table fq_gen_other.`select` (`Größe` text, `from` int)",
         })
        server->execute(QString::fromUtf8(statement));
    QTemporaryDir work;
    for (const QString& connection : {nativeConnection(), odbcConnection()}) {
        // Two sources are built from table names. The third is one a user might type, with line
        // breaks, a doubled apostrophe and double quotes inside a literal, all of which must
        // survive being written into code and read back.
        const QStringList sources = {
            fq::recordSourceForTable(connection, "GenCamel"),
            fq::recordSourceForTable(connection, "fq_gen_other.select"),
            "select `R&D`, 'it''s \"x\"' as `%#+`\r\nfrom GenCamel\r\nwhere `R&D` > 0",
        };
        // GenCamel can be read bare. In the other name only the table is quoted, since select is a
        // keyword and fq_gen_other is not.
        EXPECT_EQ("select * from GenCamel", sources[0]);
        EXPECT_EQ("select * from fq_gen_other.`select`", sources[1]);
        fqtest::expectGeneratedCodeReadsItsValuesBack(connection, sources, work.path());
    }
    server->execute("drop database fq_gen_other");
}

TEST_F(MariadbNative, RecordSourcesForTablesAreTheOdbcOnes)
{
    // Each entry gives the listed name, the source expected for it and its number of rows.
    // native_kinds has 24: 23 from seq_1_to_23 and the one inserted with nothing but an id.
    fqtest::expectTheRecordSources(nativeConnection(),
                                   {
                                       {"native_kinds", "select * from native_kinds", 24},
                                       {QString::fromUtf8("Ørsted"), QString::fromUtf8("select * from `Ørsted`"), 2},
                                       {"native `hi`", "select * from `native ``hi```", 1},
                                       {"native items", "select * from `native items`", 0},
                                   });
    // Compares only the text of the sources, so a record source saved on one path means the same
    // on the other.
    for (const char* table : {"native_kinds", "native `hi`", "native items", "Customers"})
        EXPECT_EQ(fq::recordSourceForTable(odbcConnection(), table),
                  fq::recordSourceForTable(nativeConnection(), table));
}

// One table opened both ways: the same fields, types, defined sizes and
// values, cell by cell.
TEST_F(MariadbNative, ATableReadsAsThroughOdbc)
{
    // The second source has no table behind it: the server derives each column's type and size
    // from an expression, such as a column that is only null or a cast right at 255 characters.
    const char* const sources[] = {
        "select * from native_kinds order by id",
        "select 1 as one, 'x' as t, null as nothing, cast('a' as char(255)) as edge, 2.5 as half, now() - now() as d",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        auto odbc = fq::Connection::open(odbcConnection(), fq::Access::ReadOnly);
        auto native = fq::Connection::open(nativeConnection(), fq::Access::ReadOnly);
        fq::Recordset expected = odbc->openRecordset(source);
        fq::Recordset actual = native->openRecordset(source);
        ASSERT_EQ(expected.fieldCount(), actual.fieldCount());
        for (int i = 0; i < expected.fieldCount(); ++i) {
            EXPECT_EQ(expected.field(i).name, actual.field(i).name);
            EXPECT_EQ(expected.field(i).type, actual.field(i).type) << expected.field(i).name.toStdString();
            EXPECT_EQ(expected.field(i).definedSize, actual.field(i).definedSize)
                << expected.field(i).name.toStdString();
        }
        // Fatal on a mismatch, since the loops below use the expected counts to index both
        // recordsets.
        ASSERT_EQ(expected.recordCount(), actual.recordCount());
        for (qint64 r = 0; r < expected.recordCount(); ++r) {
            for (int i = 0; i < expected.fieldCount(); ++i) {
                const QVariant want = expected.valueAt(r, i);
                const QVariant got = actual.valueAt(r, i);
                const std::string where = "row " + std::to_string(r) + ", " + expected.field(i).name.toStdString();
                // Null and type are checked before the text, because toString() alone would let a
                // null pass for empty text, or the text 5 for the number 5.
                EXPECT_EQ(want.isNull(), got.isNull()) << where;
                EXPECT_EQ(want.typeId(), got.typeId()) << where;
                EXPECT_EQ(want.toString(), got.toString()) << where;
            }
        }
    }
}

TEST_F(MariadbNative, TheExportWritesTheOdbcBytes)
{
    QTemporaryDir folder;
    const QString both[] = {folder.filePath("odbc.txt"), folder.filePath("native.txt")};
    const QString connections[] = {odbcConnection(), nativeConnection()};
    // Runs the real command once for each path, with nothing different but the connection and the
    // output file.
    for (int i = 0; i < 2; ++i) {
        const fqtest::Outcome run =
            fqtest::runFormquill({"export", "--connection", connections[i], "--source",
                                  "select * from native_kinds order by id", "--output", both[i]});
        ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
    }
    const QByteArray odbc = fqtest::readBytes(both[0]);
    // A header and 24 rows end in at least 25 line breaks. Without this check two files that were
    // both empty would count as the same.
    EXPECT_GT(odbc.count("\r\n"), 24);
    EXPECT_TRUE(fqtest::sameBytes(odbc, fqtest::readBytes(both[1])));
}

TEST_F(MariadbNative, EveryGeneratorWritesTheOdbcFiles)
{
    const QString source = "select * from native_kinds order by id";
    auto odbc = fq::Connection::open(odbcConnection(), fq::Access::ReadOnly);
    auto native = fq::Connection::open(nativeConnection(), fq::Access::ReadOnly);
    fq::Recordset expected = odbc->openRecordset(source);
    fq::Recordset actual = native->openRecordset(source);
    // Both recordsets are read to their end first, so the generators work on complete rows and not
    // on as many as happen to have arrived.
    expected.waitForFetch();
    actual.waitForFetch();
    for (const fq::GeneratorKind& kind : fq::generatorKinds()) {
        SCOPED_TRACE(kind.name.toStdString());
        // Both runs are given the same connection text and the same fixed context, so a difference
        // in the files can only come from the fields and values read.
        const auto want = fq::renderGenerator(kind, "DSN=both", expected, fqtest::fixedContext());
        const auto got = fq::renderGenerator(kind, "DSN=both", actual, fqtest::fixedContext());
        ASSERT_EQ(want.size(), got.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(want[i].path, got[i].path);
            EXPECT_TRUE(fqtest::sameBytes(want[i].bytes, got[i].bytes)) << want[i].path.toStdString();
        }
    }
}

// What the ODBC connector reads wrong arrives whole here: every character of
// a name, an unsigned bigint past 2^63, a FLOAT as the float it is.
TEST_F(MariadbNative, ValuesTheConnectorLosesArriveWhole)
{
    auto connection = fq::Connection::open(nativeConnection(), fq::Access::ReadOnly);
    // The rows are expected in the order they were inserted.
    fq::Recordset rs = connection->openRecordset("select * from native_exact");
    ASSERT_EQ(3, rs.fieldCount());
    EXPECT_EQ(fq::adBigInt, rs.field(0).type);
    EXPECT_EQ(8, rs.field(0).definedSize);
    EXPECT_EQ(fq::adSingle, rs.field(1).type);
    EXPECT_EQ(4, rs.field(1).definedSize);
    EXPECT_EQ(fq::adVarWChar, rs.field(2).type);
    EXPECT_EQ(40, rs.field(2).definedSize);
    struct Row {
        const char* big;
        float single;
        const char* name;
    };
    // 18446744073709551615 is 2^64 - 1 and 9223372036854775808 is 2^63, one more than a signed
    // 64-bit integer holds. That is why big is compared as text.
    const Row rows[] = {
        {"18446744073709551615", 3.14159f, "Øystein Ørsted"},
        {"9223372036854775808", -1.5e-7f, "ÙÚÛ"},
        {"0", 0.1f, ""},
    };
    ASSERT_EQ(4, rs.recordCount());
    for (qint64 r = 0; r < 3; ++r) {
        EXPECT_EQ(rows[r].big, rs.valueAt(r, 0).toString()) << r;
        // The float's own value, not a double near the server's text.
        EXPECT_EQ(static_cast<double>(rows[r].single), rs.valueAt(r, 1).toDouble()) << r;
        EXPECT_EQ(QString::fromUtf8(rows[r].name), rs.valueAt(r, 2).toString()) << r;
    }
    // The fourth row is null in every column, and must not come back as 0 or as empty text.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(rs.valueAt(3, i).isNull()) << i;
    EXPECT_EQ(qint64(0), rs.valueAt(2, 0).toLongLong());

    const QString name = QString::fromUtf8("select 'Øystein Ørsted' as name");
    EXPECT_EQ(QString::fromUtf8("Øystein Ørsted"), connection->openRecordset(name).value(0).toString());
    EXPECT_EQ(2,
              connection->openRecordset(fq::recordSourceForTable(nativeConnection(), QString::fromUtf8("Ørsted")))
                  .recordCount());

    QTemporaryDir folder;
    const QString target = folder.filePath("exact.txt");
    const fqtest::Outcome run = fqtest::runFormquill({"export", "--connection", nativeConnection(), "--source",
                                                      "select big, name from native_exact", "--output", target});
    ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
    // In the file a null and an empty text look alike: the third row, 0 with an empty name, is
    // "0", a tab and a line break, and the row of nulls is just the tab and the line break.
    EXPECT_TRUE(fqtest::sameBytes(QString::fromUtf8("big\tname\r\n18446744073709551615\tØystein Ørsted\r\n"
                                                    "9223372036854775808\tÙÚÛ\r\n0\t\r\n\t\r\n")
                                      .toUtf8(),
                                  fqtest::readBytes(target)));
}

// The fields of a record source, read without a row: one whose rows would
// fail (past 64 bits) still describes itself, and a table's fields are the
// ones its recordset has.
TEST_F(MariadbNative, FieldsAreReadWithoutTheRows)
{
    auto connection = fq::Connection::open(nativeConnection(), fq::Access::ReadOnly);
    // The sum passes the largest signed 64-bit integer at the very first row, 9223372036854775807
    // + 1, so no row of this source can be read.
    const QString failing = "select 9223372036854775807 + cast(seq as signed) as n, 'x' as t from seq_1_to_3";
    // Shows first that reading the rows does fail. Otherwise the fields found below would prove
    // nothing about being read without them.
    EXPECT_FALSE(fqtest::failureOf([&] { connection->openRecordset(failing).waitForFetch(); }).isEmpty());
    const std::vector<fq::Field> described = connection->fieldsOf(failing);
    ASSERT_EQ(2u, described.size());
    EXPECT_EQ("n", described[0].name);
    EXPECT_EQ("t", described[1].name);

    const fq::Recordset rs = connection->openRecordset("select * from native_kinds");
    const std::vector<fq::Field> fields = connection->fieldsOf("select * from native_kinds");
    // Fatal on a mismatch, as fields is indexed below by the recordset's count.
    ASSERT_EQ(static_cast<std::size_t>(rs.fieldCount()), fields.size());
    for (int i = 0; i < rs.fieldCount(); ++i) {
        EXPECT_EQ(rs.field(i).name, fields[i].name);
        EXPECT_EQ(rs.field(i).type, fields[i].type) << fields[i].name.toStdString();
        EXPECT_EQ(rs.field(i).definedSize, fields[i].definedSize) << fields[i].name.toStdString();
    }
    // Describing a source keeps the rules for opening one: a single statement, and one that only
    // reads.
    EXPECT_TRUE(fqtest::failureOf([&] {
                    connection->fieldsOf("select 1; select 2");
                }).contains("holds more than one statement"));
    EXPECT_TRUE(fqtest::failureOf([&] {
                    connection->fieldsOf("delete from native_kinds");
                }).contains("would change the database"));
    fqtest::expectGenerateReadsNoRows(nativeConnection(), fqtest::mariadbEndlessSource());
}

TEST_F(MariadbNative, TheStringReadBackNeverShowsThePassword)
{
    auto connection = fq::Connection::open(nativeConnection());
    const QString readBack = connection->connectionString();
    EXPECT_FALSE(readBack.contains("Password", Qt::CaseInsensitive)) << readBack.toStdString();
    // The keys come back in the order and the spelling they were given in, so the start of the
    // string is known and only the port differs from run to run.
    EXPECT_TRUE(readBack.startsWith("Provider=MariaDB;Server=127.0.0.1;Port=")) << readBack.toStdString();

    // Provider=MySQL is the same backend; what the string leaves out comes
    // back as the connection settled it.
    const QString socket = qEnvironmentVariable("FORMQUILL_MARIADB_SOCKET");
    auto local = fq::Connection::open("Provider=MySQL;Socket=" + socket + ";UID=root;PWD=;Initial Catalog=fqtest");
    // PWD is gone, UID and Initial Catalog keep their spelling, and Server=localhost is added as
    // what the connection settled on. No Port is added for a connection made over the socket.
    EXPECT_EQ("Provider=MySQL;Socket=" + socket + ";UID=root;Initial Catalog=fqtest;Server=localhost",
              local->connectionString());
    EXPECT_EQ("fqtest", local->openRecordset("select database()").value(0).toString());
}

// A password need not be written on the command line, where ps shows it:
// a string that leaves it out takes FORMQUILL_PASSWORD, or on a terminal
// asks for it without echoing it, natively and through ODBC alike.
TEST_F(MariadbNative, APasswordLeftOutComesFromTheEnvironmentOrATerminal)
{
    // Accounts belong to the whole server, not to one database, so the name carries the process id
    // as the tables do.
    const QString user = ownTable("fq_secret");
    const QByteArray password = "TopSecret3";
    auto root = fq::Connection::open(nativeConnection());
    root->execute("create or replace user '" + user + "'@'%' identified by '" + password + "'");
    // The account may read this one table and nothing else, so the tables command must print
    // exactly native_exact, whatever else the database holds.
    root->execute("grant select on fqtest.native_exact to '" + user + "'@'%'");
    const QString port = fq::ConnectionString(nativeConnection()).value("Port");
    // The same server and account in each path's own spelling, neither with a password. Adding
    // Pwd= to the end works for both.
    const QString connections[] = {
        "Provider=MariaDB;Server=127.0.0.1;Port=" + port + ";Database=fqtest;User ID=" + user,
        "Driver={MariaDB Unicode};Server=127.0.0.1;Port=" + port + ";Database=fqtest;Uid=" + user + ";",
    };
    for (const QString& connection : connections) {
        SCOPED_TRACE(connection.toStdString());
        // Given in the string, as before.
        fqtest::Outcome run = fqtest::runFormquill({"tables", "--connection", connection + ";Pwd=" + password});
        EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
        EXPECT_EQ("native_exact\n", run.out);

        // Left out, without a terminal: the server's refusal, no question.
        run = fqtest::runFormquill({"tables", "--connection", connection});
        EXPECT_EQ(1, run.exitCode);
        EXPECT_TRUE(run.err.contains("Access denied")) << run.err.toStdString();

        // From the environment, never shown.
        QProcess process;
        // The password is added to the environment the test itself has, so the command still finds
        // everything else it needs there.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("FORMQUILL_PASSWORD", password);
        process.setProcessEnvironment(environment);
        // With the null device as its input the command has no terminal to ask on, so a login that
        // works can only have taken the password from the environment.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(FORMQUILL_BINARY, {"tables", "--connection", connection});
        run = fqtest::finishRun(process);
        EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
        EXPECT_EQ("native_exact\n", run.out);

        // Asked on a terminal, which does not echo it, and once only.
        run = fqtest::runFormquillOnTerminal({"tables", "--connection", connection}, "Password: ", {password + "\n"});
        EXPECT_EQ(0, run.exitCode) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("native_exact")) << run.out.toStdString();
        // What a terminal echoes lands in the captured output, so the password would show here if
        // the echo had been left on.
        EXPECT_FALSE(run.out.contains(password)) << run.out.toStdString();
        EXPECT_EQ(1, run.out.count("Password: ")) << run.out.toStdString();

        // A wrong one is the server's refusal.
        run = fqtest::runFormquillOnTerminal({"tables", "--connection", connection}, "Password: ", {"wrong\n"});
        EXPECT_EQ(1, run.exitCode) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("Access denied")) << run.out.toStdString();

        // Ctrl+C at the question stops the command, and gives the terminal its echo back.
        run = fqtest::runFormquillOnTerminal({"tables", "--connection", connection}, "Password: ", {"\x03"}, {},
                                             "stty -a");
        // 130 is 128 + 2, the usual exit code of a command ended by SIGINT, the signal Ctrl+C
        // sends.
        EXPECT_EQ(130, run.exitCode) << run.out.toStdString();
        // stty -a prints each setting as a word, with a minus in front when it is off. The blanks
        // in the pattern matter: without them echoe or echok would pass for echo, and -echo would
        // match as well.
        EXPECT_TRUE(QString::fromUtf8(run.out).contains(QRegularExpression("(^|\\s)echo(\\s|$)")))
            << run.out.toStdString();
        EXPECT_FALSE(QString::fromUtf8(run.out).contains(QRegularExpression("(^|\\s)-echo(\\s|$)")))
            << run.out.toStdString();
    }
    root->execute("drop user '" + user + "'@'%'");
}

TEST_F(MariadbNative, AnUnknownKeyIsNamed)
{
    for (const char* extra : {"Colour=blue;", "Port=eighty;"}) {
        // The extra key goes on the end of a string that works, so nothing but the key can be the
        // reason for the failure.
        const QString failure = fqtest::failureOf([&] { fq::Connection::open(nativeConnection() + extra); });
        EXPECT_TRUE(failure.contains(QString(extra).section('=', 0, 0)) || failure.contains("eighty"))
            << failure.toStdString();
    }
}

// What export and generate open is read only: a statement that would
// change the database is refused or rolled back, never committed.
TEST_F(MariadbNative, ARecordSourceThatWouldChangeTheDatabaseChangesNothing)
{
    auto setup = fq::Connection::open(nativeConnection());
    const QString a = ownTable("native_ro_a"), b = ownTable("native_ro_b");
    // InnoDB is named because only a transactional engine can take back a change when the
    // transaction is rolled back.
    setup->execute("create table " + a + " (id integer) engine=InnoDB");
    setup->execute("create table " + b + " (x integer)");
    setup->execute("insert into " + a + " values (1), (2)");
    struct Case {
        QString source;
        const char* expected; // in the message
    };
    // The insert starts with a comment, so looking at the first word of the text is not enough to
    // tell what it does. For the locking read no message is expected: it may succeed or be
    // refused, as long as the rows stay.
    const Case cases[] = {
        {"delete from " + a, "would change the database"},
        {"select * from " + a + "; drop table " + b, "holds more than one statement"},
        {"select * from " + a + " for update", ""},
        {"/* note */ insert into " + a + " values (3)", "would change the database"},
    };
    for (const Case& c : cases) {
        const fqtest::Outcome run = fqtest::runFormquill(
            {"export", "--connection", nativeConnection(), "--source", c.source, "--output", "/dev/null"});
        // An empty expectation leaves the outcome of the command open; the count of rows below is
        // checked in every case.
        if (*c.expected != '\0') {
            EXPECT_EQ(1, run.exitCode) << c.source.toStdString();
            EXPECT_TRUE(run.err.contains(c.expected)) << c.source.toStdString() << ": " << run.err.toStdString();
        }
        // Counted over the connection that made the table, so the result does not depend on the
        // command's own view of it.
        EXPECT_EQ(2, setup->openRecordset("select * from " + a).recordCount()) << c.source.toStdString();
    }
    auto readOnly = fq::Connection::open(nativeConnection(), fq::Access::ReadOnly);
    // execute() takes another way in than a record source, and has to refuse the same change on a
    // read-only connection.
    EXPECT_THROW(readOnly->execute("/* note */ insert into " + a + " values (3)"), fq::Error);
    // The server's own word on it: the read-only connection's session reports 1, the ordinary one
    // 0, so opening the one has not changed the other.
    EXPECT_EQ(qint64(1), readOnly->openRecordset("select @@tx_read_only").value(0).toLongLong());
    EXPECT_EQ(qint64(0), setup->openRecordset("select @@tx_read_only").value(0).toLongLong());
    // Closed before the last count, so a change it had somehow kept open would be settled by then
    // and show up in the result.
    readOnly->close();
    EXPECT_EQ(2, setup->openRecordset("select * from " + a).recordCount());
    // One row in information_schema means that table b outlived the "drop table" sent behind a
    // select.
    EXPECT_EQ(1,
              setup
                  ->openRecordset("select * from information_schema.tables where table_schema = database()"
                                  " and table_name = '"
                                  + b + "'")
                  .recordCount());
    // One statement on a connection that may write, too.
    EXPECT_TRUE(fqtest::failureOf([&] {
                    setup->openRecordset("select 1; select 2");
                }).contains("holds more than one statement"));
    setup->execute("drop table " + a);
    setup->execute("drop table " + b);
}

TEST_F(MariadbNative, ASecondStatementIsRefusedBeforeTheServerSeesIt)
{
    auto setup = fq::Connection::open(nativeConnection());
    const QString victim = ownTable("native_victim");
    setup->execute("create table " + victim + " (id integer) engine=InnoDB");
    setup->execute("insert into " + victim + " values (1), (2)");
    // The first commit would end a read-only transaction and the next statement open one that may
    // write, so the delete would last. A read-only transaction alone therefore does not stop this
    // text: it has to be refused before it is sent.
    const QString writes = "commit; start transaction read write; delete from " + victim + "; commit";
    fqtest::expectASecondStatementRefused(nativeConnection(),
                                          {
                                              "select * from " + victim + "; " + writes,
                                              "/* report */ " + writes + "; select 1",
                                              "select 'it\\'s'; " + writes,
                                              "select * from " + victim + " # it's\n; " + writes,
                                              "select * from " + victim + " /*!; " + writes + " */",
                                          },
                                          [&] {
                                              return setup->openRecordset("select * from " + victim).recordCount();
                                          });
    setup->execute("drop table " + victim);
}

TEST_F(MariadbNative, WhatARecordSourceCannotProveReadsIsRefused)
{
    fqtest::expectMariadbUnprovenSourcesRefused(nativeConnection(), ownTable("native_called"),
                                                ownTable("native_called_p"));
}

// The scanner counts statements as MariaDB's own lexer does: a prepared
// statement takes one, and where a second follows the server's syntax
// error names the text from that second statement's first token on.
TEST_F(MariadbNative, TheScannerReadsATextAsTheServerDoes)
{
    // The count is the number of statements expected in the text when the session runs with the
    // given sql_mode.
    struct Case {
        const char* text;
        int count;
        const char* sqlMode;
    };
    const Case cases[] = {
        {"select 1", 1, ""},
        {"select 1; select 2", 2, ""},
        {"select 1--1; select 2", 2, ""},
        {"select 1-- ; select 2", 1, ""},
        {"select 1 /* /* */ ; select 2 */", 2, ""},
        {"/* /* */ select 1", 1, ""},
        {"select 1 # ;\n; select 2", 2, ""},
        {"select 'a\\';b'", 1, ""},
        {"select \"a\\\";b\"", 1, ""},
        {"select `a;``b` from (select 1 as `a;``b`) s", 1, ""},
        {"select 1 /*!; select 2 */", 2, ""},
        {"select 'a\\'; select 2", 2, "NO_BACKSLASH_ESCAPES"},
        {"select \"a\\\"; select 2", 2, "NO_BACKSLASH_ESCAPES"},
    };
    const fq::ConnectionString native(nativeConnection());
    // A bare connection of the C library, because the test needs the server's prepare step and its
    // exact error, without the scanner in between.
    MYSQL* connection = mysql_init(nullptr);
    // Closes the connection on every way out, also when the assertion below leaves the test early.
    const std::unique_ptr<MYSQL, decltype(&mysql_close)> owned(connection, &mysql_close);
    ASSERT_NE(nullptr,
              mysql_real_connect(connection, native.value("Server").toUtf8().constData(),
                                 native.value("User ID").toUtf8().constData(),
                                 native.value("Password").toUtf8().constData(),
                                 native.value("Database").toUtf8().constData(), native.value("Port").toUInt(), nullptr,
                                 0))
        << mysql_error(connection);
    // Statements are sent as UTF-8 and error texts read as UTF-8, so the session has to use it
    // too, or the text quoted in an error would not match the source.
    mysql_set_character_set(connection, "utf8mb4");
    // 1 where it prepares; 2 where its syntax error lies at the second
    // statement the scanner finds; 0 where it cannot say.
    const auto serverCount = [&](const QString& text, const fq::SqlReading& reading) {
        MYSQL_STMT* statement = mysql_stmt_init(connection);
        const QByteArray bytes = text.toUtf8();
        // The texts are only prepared, never executed, so it does not matter what a seed would do
        // if it ran.
        const int rc = mysql_stmt_prepare(statement, bytes.constData(), static_cast<unsigned long>(bytes.size()));
        // The error number and the message belong to the statement handle and have to be copied
        // before it is closed.
        const unsigned int error = mysql_stmt_errno(statement);
        const QString message = QString::fromUtf8(mysql_stmt_error(statement));
        mysql_stmt_close(statement);
        if (rc == 0)
            return 1;
        const fq::ScannedText scanned = fq::scanSql(text, reading);
        const qsizetype near = message.indexOf("near '");
        // 1064 is MariaDB's number for a syntax error. Any other error, such as a table that is
        // not there, says nothing about where a statement ends.
        if (error != 1064 || near < 0 || scanned.statements.size() < 2)
            return 0;
        // The message reads: near '...' at line N. The 6 skips the word near, the blank and the
        // quote. Searching for the end from the back keeps a quote within the quoted text from
        // cutting it short.
        const QString rest = message.mid(near + 6, message.lastIndexOf("' at line") - near - 6);
        // The server quotes only a limited stretch of the source, so at most the first 40
        // characters are compared with the text at the second statement's start.
        return text.mid(scanned.statements[1].begin).startsWith(rest.left(40)) ? 2 : 0;
    };
    // Sets the mode on the server and returns the scanner's rules for the same mode. Both must
    // change together, or the two would read one text by different rules.
    const auto sessionReading = [&](const char* mode) {
        mysql_query(connection, ("set session sql_mode = '" + QByteArray(mode) + "'").constData());
        return fq::mariadbReading(QString::fromUtf8(mode));
    };
    for (const Case& c : cases) {
        const fq::SqlReading reading = sessionReading(c.sqlMode);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(c.count, fq::statementCount(text, reading)) << c.text;
        // The server gives up at the first token of the second statement and cannot count further,
        // so it is compared with at most 2.
        EXPECT_EQ(std::min(c.count, 2), serverCount(text, reading)) << c.text;
    }
    const fq::SqlReading reading = sessionReading("");
    for (const QString& text : fqtest::scannerSeeds()) {
        // Where the server reports an error it is not known how many statements it would have
        // seen, so only texts it prepares as one are held against the scanner.
        if (serverCount(text, reading) == 1) {
            EXPECT_EQ(1, fq::statementCount(text, reading)) << text.toStdString();
        }
    }
}

// Rows stream one at a time: every row before the server's error stays.
TEST_F(MariadbNative, AnErrorPartWayKeepsTheRowsBeforeIt)
{
    // With seq = 11 the sum is 9223372036854775807, the largest signed 64-bit value, and seq = 12
    // passes it. So 11 of the 23 rows arrive before the error.
    const qint64 base = 9223372036854775796; // 2^63 - 12
    // Tried with both kinds of access, as each has to keep the rows and recover after the error.
    for (fq::Access access : {fq::Access::ReadWrite, fq::Access::ReadOnly}) {
        auto connection = fq::Connection::open(nativeConnection(), access);
        fq::Recordset rs =
            connection->openRecordset("select " + QString::number(base) + " + cast(seq as signed) from seq_1_to_23");
        fqtest::expectAnErrorPartWayKeepsTheRowsBefore(rs, "out of range", 11, 11, [&](qint64 x) { return base + x; });
        // After the failed fetch the connection must have nothing left unread, or this next
        // statement would be refused.
        EXPECT_EQ(qint64(3), connection->openRecordset("select 3").value(0).toLongLong());
    }
}

// A procedure's call gives a result for each select and one for the call:
// all are read, so the connection serves the next statement.
TEST_F(MariadbNative, AProceduresResultsLeaveTheConnectionReady)
{
    auto connection = fq::Connection::open(nativeConnection());
    const QString procedure = ownTable("native_procedure");
    // Two selects in the body, so a call sends three results: a, b and the status of the call
    // itself.
    connection->execute("create procedure " + procedure + "() begin select 1 as a; select 2 as b; end");
    connection->execute("call " + procedure + "()");
    // The C library refuses a new statement while results of the last one are unread, so an answer
    // of 3 shows that execute() has taken them all.
    EXPECT_EQ(qint64(3), connection->openRecordset("select 3").value(0).toLongLong());
    // Opened as a recordset, the call shows its first result, so the value is a's 1. The result
    // for b has not been asked for when the recordset is closed, and close() has to clear it away
    // before the next select can work.
    fq::Recordset rs = connection->openRecordset("call " + procedure + "()");
    EXPECT_EQ(qint64(1), rs.value(0).toLongLong());
    rs.close();
    EXPECT_EQ(qint64(4), connection->openRecordset("select 4").value(0).toLongLong());
    connection->execute("drop procedure " + procedure);
}

TEST_F(MariadbNative, AScriptWithAFailingLineGoesOnWithKeepGoing)
{
    // The last argument is part of the server's message for a missing table, which the failing
    // line of the script is expected to give.
    fqtest::expectAScriptGoesOnWithKeepGoing(nativeConnection(), ownTable("native_script"), "doesn't exist");
}

TEST_F(MariadbNative, AScriptsTransactionHoldsItsChanges)
{
    // The engine is named because a rollback undoes nothing in a table that is not transactional.
    // The text starts with a blank since it is joined to a create statement.
    fqtest::expectAScriptsTransactionHolds(nativeConnection(), ownTable("native_script_tx"), " engine=InnoDB");
}

// Statements are found by their text, so a test has to make its text unlike any other on the
// server. The callers put the process id into a comment, an alias or a table name.
qint64 runningOnTheServer(const QString& text)
{
    return fqtest::mariadbStatementsRunning(nativeConnection(), text);
}

// The first rows arrive while the server still works on the rest, and a
// cancel (KILL QUERY) ends the statement on the server.
TEST_F(MariadbNative, RowsStreamAndACancelEndsTheStatementOnTheServer)
{
    auto connection = fq::Connection::open(nativeConnection());
    // The filler makes each row 100,000 bytes, enough for the server to send the first ones off
    // instead of holding them in its buffer. The third row sleeps for 600 seconds, which keeps the
    // statement running while the test looks at it.
    const QString source = "select seq, repeat('x', 100000) as filler, if(seq = 3, sleep(600), 0) as wait"
                           " from seq_1_to_3 /* native_stream_"
        + QString::number(QCoreApplication::applicationPid()) + " */";
    fq::Recordset rs = connection->openRecordset(source);
    // Reading the first row while the third still sleeps is the proof of streaming: a client that
    // waited for the whole result would sit here for ten minutes.
    EXPECT_EQ(qint64(1), rs.value(0).toLongLong());
    EXPECT_EQ(1, runningOnTheServer(source));
    EXPECT_TRUE(fq::cancelMariadbStatement(*connection));
    // The fetch has to end with the server's error, not as if the result had simply been complete.
    const QString failure = fqtest::failureOf([&] { rs.waitForFetch(); });
    EXPECT_TRUE(failure.contains("interrupted")) << failure.toStdString();
    // How many rows had arrived when the kill landed depends on timing, so only the upper bound is
    // fixed.
    EXPECT_LE(rs.rowsFetched(), 3);
    EXPECT_EQ(0, runningOnTheServer(source));
    // The connection serves the next statement.
    EXPECT_EQ(qint64(3), connection->openRecordset("select 3").value(0).toLongLong());
    // For the demo connection the call answers false instead of failing.
    EXPECT_FALSE(fq::cancelMariadbStatement(*fq::Connection::open(fqtest::demoConnection())));
}

// A job's stop reaches the server through CancelOnStop, as KILL QUERY.
TEST_F(MariadbNative, AStopEndsARunningStatementOnTheServer)
{
    auto connection = fq::Connection::open(nativeConnection());
    // A sum the kill cuts short fails; sleep() and benchmark() would end early without an error.
    const QString statement = "select sum(a.seq * b.seq) as busy_" + QString::number(QCoreApplication::applicationPid())
        + " from seq_1_to_1000000 as a, seq_1_to_1000000 as b";
    std::stop_source stop;
    // execute() blocks until the statement ends, so it runs on a thread of its own while this one
    // watches the server and asks for the stop.
    auto running = std::async(std::launch::async, [&] {
        // Made before the statement starts and gone after it returns, so a stop requested at any
        // time in between reaches the server.
        const fq::CancelOnStop cancelOnStop(stop.get_token(), connection);
        return fqtest::failureOf([&] { connection->execute(statement); });
    });
    // Asked until the statement is there to end; the test's timeout catches
    // a kill that never lands.
    while (runningOnTheServer(statement) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Only now, with the statement seen on the server, does the stop test a kill: an earlier one
    // could have come before there was anything to end.
    stop.request_stop();
    // get() waits for the thread, so the statement is over before the server is asked whether it
    // still runs.
    const QString failure = running.get();
    EXPECT_TRUE(failure.contains("interrupted")) << failure.toStdString();
    EXPECT_EQ(0, runningOnTheServer(statement));
}

// Stopping a command ends its statement on the server too, not only the wait for it.
TEST_F(MariadbNative, AStoppedExportsStatementLeavesTheServer)
{
    // A million times a million pairs keep the server at work far longer than the test waits, so
    // the statement can only disappear because it was ended.
    const QString source = "select sum(a.seq * b.seq) as stopped_" + QString::number(QCoreApplication::applicationPid())
                         + " from seq_1_to_1000000 as a, seq_1_to_1000000 as b";
    // Asks the server every 100 ms, up to 200 times, which makes about 20 seconds. The count is
    // read once more at the end, so a change during the last pause still counts.
    const auto waitFor = [&](qint64 running) {
        for (int i = 0; i < 200 && runningOnTheServer(source) != running; ++i)
            QThread::msleep(100);
        return runningOnTheServer(source) == running;
    };
    // Each signal that stops a command, SIGHUP (a closed terminal) too, on both paths.
    for (const QString& connection : {nativeConnection(), odbcConnection()}) {
        for (const fqtest::StopSignalCase& stop : fqtest::StopSignalCases) {
            SCOPED_TRACE(connection.toStdString() + " " + stop.name);
            QProcess process;
            process.setStandardInputFile(QProcess::nullDevice());
            process.start(QStringLiteral(FORMQUILL_BINARY),
                          {"export", "--connection", connection, "--source", source, "--output", "/dev/null"});
            // Without this wait the signal could hit the command while it is still starting, and
            // the test would pass with no statement ever sent. Fatal, because everything below
            // depends on it.
            ASSERT_TRUE(waitFor(1)) << "the statement never reached the server";
            ::kill(static_cast<pid_t>(process.processId()), stop.signal);
            EXPECT_TRUE(process.waitForFinished(30000)) << "the command does not end when stopped";
            // The command has to end by the very signal it was sent, not with an exit code of its
            // own, so that a calling shell can tell that it was stopped.
            EXPECT_EQ(stop.signal, fqtest::endingSignal(process));
            // Polled, as the server may need a moment to let go of the statement after the command
            // itself has ended.
            EXPECT_TRUE(waitFor(0)) << "the server still runs the stopped statement";
        }
    }
}

// A script stopped while its line runs on the server, as a query line and
// as a change on the run's own connection, natively and through the ODBC
// connector: the server's kill is the stop, said once, not the line's
// failure, and the statement ends on the server. (Not sleep(), which the
// server ends by itself once the client has gone.)
TEST_F(MariadbNative, AStoppedScriptSaysStoppedOnceAndItsStatementLeavesTheServer)
{
    // The sum is the square of 500,000,500,000, about 2.5 * 10^23. That is past a 64-bit integer,
    // which is why the table below takes decimal(40).
    const QString busy = "sum(a.seq * b.seq) from seq_1_to_1000000 as a, seq_1_to_1000000 as b";
    const QString table = "script_stop_" + QString::number(QCoreApplication::applicationPid());
    fq::Connection::open(nativeConnection())->execute("create table if not exists " + table + " (n decimal(40))");
    // The comment makes the query's text this process's own. The insert below needs none, as it
    // names the table.
    const QString query = "select " + busy + " /* " + table + " */";
    const QString change = "insert into " + table + " select " + busy;
    for (const QString& connection : {nativeConnection(), odbcConnection()}) {
        SCOPED_TRACE(connection.toStdString());
        // The three texts are the lines before, during and after the stop. The function tells when
        // the middle one has reached the server, so the stop does not come too early.
        fqtest::expectAStoppedScriptSaysStoppedOnce(connection, "select 1 as one", query, "select 2 as two",
                                                    [&] { return runningOnTheServer(query) > 0; });
        // The same for a line that changes the table, which runs on the script's own connection.
        fqtest::expectAStoppedScriptSaysStoppedOnce(connection, "select 1 as one", change,
                                                    "insert into " + table + " values (1)",
                                                    [&] { return runningOnTheServer(change) > 0; });
    }
    fq::Connection::open(nativeConnection())->execute("drop table " + table);
}

// Peak resident memory of a running process in KiB, sampled until it ends.
qint64 peakMemoryKiB(QProcess& process)
{
    // Read from Linux's /proc, so this works only there, and only for a process that has been
    // started.
    const QString status = "/proc/" + QString::number(process.processId()) + "/status";
    qint64 peak = 0;
    // The wait is also the pause between samples: it returns false after 20 ms while the process
    // runs and true once it has ended. For a process that never started it would stay false, so
    // callers check waitForStarted() first.
    while (!process.waitForFinished(20)) {
        QFile file(status);
        // The process may end between the wait and the open; the next wait then ends the loop.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // VmHWM is the highest resident size the kernel has seen so far, not the present one, so a
        // short peak between two samples is caught as well. Only growth after the last sample is
        // missed.
        const QRegularExpressionMatch m =
            QRegularExpression("VmHWM:\\s*(\\d+)").match(QString::fromLatin1(file.readAll()));
        if (m.hasMatch())
            peak = std::max(peak, m.captured(1).toLongLong());
    }
    return peak;
}

// An export holds no rows, and the connector holds one at a time.
TEST_F(MariadbNative, AnExportStreamsInBoundedMemory)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(FORMQUILL_BINARY),
                  {"export", "--connection", nativeConnection(), "--source",
                   "select seq, repeat('x', 500) as filler from seq_1_to_400000", "--output", "/dev/null"});
    ASSERT_TRUE(process.waitForStarted());
    const qint64 peak = peakMemoryKiB(process);
    // Checked before the peak, since an export that failed early would use little memory and pass.
    ASSERT_EQ(0, process.exitCode()) << process.readAllStandardError().toStdString();
    // The rows are 200 MB; held whole they would show several times over.
    EXPECT_LT(peak, 120 * 1024) << "KiB at most";
}

// A second server of the same run, stopped under an open connection, so the
// other tests keep theirs.
class MariadbNativeServerLoss : public MariadbNative {
protected:
    void SetUp() override
    {
        MariadbNative::SetUp();
        // A skip or a failure in the base SetUp() returns only from that function, so the skip has
        // to be asked for here, or a server would be started for a test that will not run.
        if (IsSkipped())
            return;
        if (!server_.available())
            GTEST_SKIP() << "FORMQUILL_MARIADB_HOOK is not set; run under scripts/with-mariadb";
        // Each test starts a server of its own, since the one before has been stopped by its test.
        const fqtest::Outcome started = server_.start("native_lost");
        ASSERT_EQ(0, started.exitCode) << started.err.toStdString();
        // The hook gives the ODBC string; the C connector reaches the same server.
        connection_ = fqtest::nativeConnectionFor(QString::fromUtf8(started.out).trimmed(), "MariaDB", "Server");
        // An empty string means that the hook's answer could not be turned into a native one; its
        // output is shown to tell why.
        ASSERT_FALSE(connection_.isEmpty()) << started.out.toStdString();
    }

    // Told the name of the environment variable that holds the hook. available() is false when
    // there is none, and the tests are then skipped.
    fqtest::LostServer server_{"FORMQUILL_MARIADB_HOOK"};
    QString connection_;
};

TEST_F(MariadbNativeServerLoss, AnOpenConnectionReportsTheLossClearly)
{
    // The table gets 1000 rows to read from. Stopping the server is handed over as a function, so
    // the helper can do it while its connection is open.
    fqtest::expectTheLossReportedClearly(connection_,
                                         {"create table t (n integer)", "insert into t select seq from seq_1_to_1000"},
                                         [this] { server_.stop(); });
}

TEST_F(MariadbNativeServerLoss, ACommandWaitingOnTheServerEndsWithAnError)
{
    // The sleep would last ten minutes, so a command that ends in time has ended because the
    // server went away, not because it got its answer.
    fqtest::expectAWaitingCommandEnds(connection_, "select sleep(600)", [this] { server_.stop(); });
}

// Editing the grid's rows: change, add, delete, NULL, conflicts, a failing
// save, read-only record sources, quoted names and exact values.
fqtest::EditPath editPath() { return {nativeConnection(), fqtest::EditDialect::MariaDB, "edit_native_"}; }

TEST_F(MariadbNative, EditsSave) { fqtest::expectChangesSave(editPath()); }
TEST_F(MariadbNative, EditsConflictsAreReported) { fqtest::expectConflictsReported(editPath()); }
TEST_F(MariadbNative, EditsAFailingSaveRollsBack)
{
    // The expected words are the server's own for a second row with the same key.
    fqtest::expectAFailingSaveRollsBack(editPath(), "Duplicate entry");
}
TEST_F(MariadbNative, EditsReadOnlySourcesSayWhy) { fqtest::expectReadOnlySourcesSayWhy(editPath()); }
TEST_F(MariadbNative, EditsQuotedNamesSave) { fqtest::expectQuotedNamesSave(editPath()); }
TEST_F(MariadbNative, EditsValuesAreExact) { fqtest::expectValuesExact(editPath()); }

} // namespace
