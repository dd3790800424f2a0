// Formquill against a real MariaDB server through MariaDB's Connector/ODBC.
//
// The server comes from scripts/with-mariadb, which scripts/test wraps
// around ctest: it exports FORMQUILL_MARIADB_CONNECTION. Only when the
// variable is unset, as in a developer's plain ctest run, are these tests
// skipped.
#include "common/Error.h"
#include "data/connection/Connection.h"
#include "data/connection/DataControl.h"
#include "data/connection/TableList.h"
#include "data/odbc/OdbcCursor.h"
#include "support/FieldsWithoutRows.h"
#include "support/OdbcBlockRows.h"
#include "support/RunFormquill.h"
#include "support/EditTests.h"
#include "support/ServerTests.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <csignal>

namespace {

QString mariadbConnection() { return qEnvironmentVariable("FORMQUILL_MARIADB_CONNECTION"); }

fqtest::Outcome formquill(const QStringList& arguments, int timeoutMs = 60000)
{
    return fqtest::runFormquill(arguments, timeoutMs);
}

// One statement a call: the connector sends a string whole.
const char* const Schema[] = {
    ("create table orders (id integer primary key, customer varchar(40) not null, placed date, paid boolean,"
     " total decimal(10,2), notes text, big bigint, stamp datetime, picture blob, code char(3),"
     " ratio double, small smallint, label varchar(255))"),
    ("insert into orders values (1, 'Ann', '2024-01-02', true, 12.50, concat('line one', char(13), char(10),"
     " 'line two'), 9007199254740993, '2024-01-02 03:04:05', x'00ff', 'abc', 0.5, -7, 'x')"),
    "insert into orders (id, customer, paid) values (2, 'Émilie', false)",
    "create table `order items` (order_id integer, product varchar(20), qty integer)",
    "insert into `order items` values (1, 'pen', 3), (1, 'ink', 1)",
    "create table `say ``hi``` (x integer)",
    "insert into `say ``hi``` values (7)",
    "create table Customers (id integer)",
    "insert into Customers values (1), (2), (3)",
    "create view big_orders as select * from orders where total > 10",
};

// The tables every test reads, made once per database; the tests run as
// processes of their own, side by side. Tests that change data use tables
// of their own.
class Mariadb : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (mariadbConnection().isEmpty())
            GTEST_SKIP() << "FORMQUILL_MARIADB_CONNECTION is not set; run under scripts/with-mariadb";
        static const bool made = [] {
            auto connection = fq::Connection::open(mariadbConnection());
            connection->openRecordset("select get_lock('formquill_schema', 60)").waitForFetch();
            const fq::Recordset present = connection->openRecordset(
                "select count(*) from information_schema.tables where table_schema = database()"
                " and table_name = 'orders'");
            if (present.value(0).toLongLong() == 0) {
                for (const char* statement : Schema)
                    connection->execute(statement);
            }
            connection->openRecordset("select release_lock('formquill_schema')").waitForFetch();
            return true;
        }();
        (void)made;
    }

    // A table of this test's own, gone at the end.
    QString ownTable(const QString& stem) const
    {
        return stem + "_" + QString::number(QCoreApplication::applicationPid());
    }
};

TEST_F(Mariadb, TheTableListLeavesViewsOut)
{
    fqtest::expectTheTableList(mariadbConnection(), {"orders", "order items", "say `hi`", "Customers"}, {"big_orders"});
}

TEST_F(Mariadb, PlainNamesAreWrittenBareAndOthersInTheServersQuote)
{
    fqtest::expectTheRecordSources(mariadbConnection(),
                                   {
                                       {"orders", "select * from orders", 2},
                                       {"order items", "select * from `order items`", 2},
                                       {"say `hi`", "select * from `say ``hi```", 1},
                                       // Table names keep their case here, so a plain one is bare whatever its case.
                                       {"Customers", "select * from Customers", 3},
                                   });
}

TEST_F(Mariadb, TheServersTypesGiveTheAdoTypesAndSizes)
{
    auto connection = fq::Connection::open(mariadbConnection());
    const fq::Recordset rs = connection->openRecordset("select * from orders order by id");
    struct Expected {
        const char* column;
        int type;
        qint64 definedSize;
    };
    // The connector's Unicode driver reports character columns of a utf8mb4
    // table as wide types, sized in characters.
    const Expected expected[] = {
        {"id", fq::adInteger, 4},                   // integer: SQL_INTEGER
        {"customer", fq::adVarWChar, 40},           // varchar(40): SQL_WVARCHAR, its length
        {"placed", fq::adDBDate, 6},                // date: SQL_TYPE_DATE
        {"paid", fq::adUnsignedTinyInt, 1},         // boolean is tinyint(1): SQL_TINYINT
        {"total", fq::adNumeric, 19},               // decimal(10,2): SQL_DECIMAL
        {"notes", fq::adLongVarWChar, 65535},       // text: SQL_WLONGVARCHAR, its most in bytes
        {"big", fq::adBigInt, 8},                   // bigint: SQL_BIGINT
        {"stamp", fq::adDBTimeStamp, 16},           // datetime: SQL_TYPE_TIMESTAMP
        {"picture", fq::adLongVarBinary, 65535},    // blob: SQL_LONGVARBINARY, its most
        {"code", fq::adWChar, 3},                   // char(3): SQL_WCHAR
        {"ratio", fq::adDouble, 8},                 // double: SQL_DOUBLE
        {"small", fq::adSmallInt, 2},               // smallint: SQL_SMALLINT
        {"label", fq::adVarWChar, 255},             // varchar(255): SQL_WVARCHAR
    };
    ASSERT_EQ(static_cast<int>(std::size(expected)), rs.fieldCount());
    for (int i = 0; i < rs.fieldCount(); ++i) {
        EXPECT_EQ(expected[i].column, rs.field(i).name);
        EXPECT_EQ(expected[i].type, rs.field(i).type) << expected[i].column;
        EXPECT_EQ(expected[i].definedSize, rs.field(i).definedSize) << expected[i].column;
    }
}

TEST_F(Mariadb, ValuesArriveWithTheirKind)
{
    auto connection = fq::Connection::open(mariadbConnection());
    fq::Recordset rs = connection->openRecordset("select * from orders order by id");
    EXPECT_EQ(2, rs.recordCount());
    EXPECT_EQ(qint64(1), rs.value(0).toLongLong());
    EXPECT_EQ("Ann", rs.value(1).toString());
    EXPECT_EQ("2024-01-02", rs.value(2).toString());
    EXPECT_EQ(qint64(1), rs.value(3).toLongLong());
    EXPECT_EQ("12.50", rs.value(4).toString());
    EXPECT_EQ("line one\r\nline two", rs.value(5).toString());
    EXPECT_EQ(qint64(9007199254740993), rs.value(6).toLongLong());
    EXPECT_EQ("2024-01-02 03:04:05", rs.value(7).toString());
    EXPECT_EQ(QByteArray("\x00\xff", 2), rs.value(8).toByteArray());
    EXPECT_EQ("abc", rs.value(9).toString());
    EXPECT_EQ(0.5, rs.value(10).toDouble());
    EXPECT_EQ(qint64(-7), rs.value(11).toLongLong());
    rs.moveNext();
    EXPECT_EQ(QString::fromUtf8("Émilie"), rs.value(1).toString());
    EXPECT_EQ(qint64(0), rs.value(3).toLongLong());
    for (int i : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        EXPECT_TRUE(rs.value(i).isNull()) << i;
}

// A value longer than a bound buffer would hold arrives whole, on every row:
// through the connector's own reading of a block the second row's came back
// empty, and a buffer that cut a character in two failed the fetch.
TEST_F(Mariadb, LongValuesArriveWholeOnEveryRow)
{
    auto connection = fq::Connection::open(mariadbConnection());
    const QString table = ownTable("longs");
    connection->execute("create table " + table + " (x integer, long_text mediumtext, long_bytes mediumblob)");
    connection->execute("insert into " + table + " select x, repeat(concat('é😀', x), 3000),"
                        " repeat(unhex(concat('ab0', x)), 3000)"
                        " from (select 1 as x union all select 2 union all select 3) as three");
    fq::Recordset rs = connection->openRecordset("select * from " + table + " order by x");
    ASSERT_EQ(3, rs.recordCount());
    for (int x = 1; x <= 3; ++x, rs.moveNext()) {
        const QString text = rs.value(1).toString();
        EXPECT_EQ(3000 * 4, text.size()) << "row " << x;
        EXPECT_TRUE(text == (QString::fromUtf8("é😀") + QString::number(x)).repeated(3000)) << "row " << x;
        EXPECT_TRUE(rs.value(2).toByteArray() == QByteArray::fromHex("ab0" + QByteArray::number(x)).repeated(3000))
            << "row " << x;
    }
    rs.close();
    connection->execute("drop table " + table);
}

// The connector's SQL_C_WCHAR lengths count a UTF-16 unit whose low byte is
// 0xD8 to 0xDB as half a surrogate pair: each Ø, Ù, Ú, Û (and Ә, 寘, ...)
// cost a character at the end of a value, a column name and a table name.
TEST_F(Mariadb, EveryCharacterArrivesInValuesNamesAndTables)
{
    const char* const texts[] = {"Øystein Ørsted", "ÙÚÛ", "Ә寘 end", "é😀Ø", "plain"};
    auto connection = fq::Connection::open(mariadbConnection());
    const QString table = ownTable("Ørsted");
    connection->execute("create table `" + table + "` (`Ønavn` varchar(40), n integer)");
    for (int i = 0; i < static_cast<int>(std::size(texts)); ++i)
        connection->execute("insert into `" + table + "` values ('" + QString::fromUtf8(texts[i]) + "', "
                            + QString::number(i) + ")");
    const QStringList tables = fq::listTables(mariadbConnection());
    EXPECT_TRUE(tables.contains(table)) << tables.join(", ").toStdString();
    fq::Recordset rs = connection->openRecordset(fq::recordSourceForTable(mariadbConnection(), table) + " order by n");
    ASSERT_EQ(static_cast<int>(std::size(texts)), rs.recordCount());
    EXPECT_EQ(QString::fromUtf8("Ønavn"), rs.field(0).name);
    for (const char* text : texts) {
        EXPECT_EQ(QString::fromUtf8(text), rs.value(0).toString());
        rs.moveNext();
    }
    rs.close();
    QTemporaryDir folder;
    const QString target = folder.path() + "/names.txt";
    const fqtest::Outcome run = formquill({"export", "--connection", mariadbConnection(), "--source",
                                           "select 'Øystein Ørsted' as name", "--output", target});
    ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_TRUE(fqtest::sameBytes(QString::fromUtf8("name\r\nØystein Ørsted\r\n").toUtf8(), fqtest::readBytes(target)));
    connection->execute("drop table `" + table + "`");
}

// A bigint unsigned past the signed range was read as a signed one: -1.
TEST_F(Mariadb, UnsignedBigintsArriveWhole)
{
    auto connection = fq::Connection::open(mariadbConnection());
    const QString table = ownTable("unsigned");
    connection->execute("create table " + table + " (id integer, u bigint unsigned)");
    connection->execute("insert into " + table
                        + " values (1, 18446744073709551615), (2, 9223372036854775808),"
                          " (3, 9223372036854775807), (4, 0), (5, null)");
    QTemporaryDir folder;
    const QString target = folder.path() + "/unsigned.txt";
    const fqtest::Outcome run = formquill({"export", "--connection", mariadbConnection(), "--source",
                                           "select u from " + table + " order by id", "--output", target});
    ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_TRUE(
        fqtest::sameBytes("u\r\n18446744073709551615\r\n9223372036854775808\r\n9223372036854775807\r\n0\r\n\r\n",
                          fqtest::readBytes(target)));
    const fq::Recordset rs = connection->openRecordset("select u from " + table + " order by id");
    EXPECT_EQ(fq::adBigInt, rs.field(0).type);
    EXPECT_EQ(8, rs.field(0).definedSize);
    connection->execute("drop table " + table);
}

// FLOAT is the server's single: typed as one and read at its own precision,
// so it is written as a single's text, not a double's.
TEST_F(Mariadb, FloatIsReadAsASingle)
{
    auto connection = fq::Connection::open(mariadbConnection());
    const QString table = ownTable("floats");
    connection->execute("create table " + table + " (f float, d double)");
    connection->execute("insert into " + table + " values (3.14159, 3.14159)");
    const fq::Recordset rs = connection->openRecordset("select f, d from " + table);
    EXPECT_EQ(fq::adSingle, rs.field(0).type);
    EXPECT_EQ(4, rs.field(0).definedSize);
    EXPECT_EQ(static_cast<double>(3.14159f), rs.value(0).toDouble());
    EXPECT_EQ(fq::adDouble, rs.field(1).type);
    EXPECT_EQ(8, rs.field(1).definedSize);
    EXPECT_EQ(3.14159, rs.value(1).toDouble());
    connection->execute("drop table " + table);
}

TEST_F(Mariadb, TheTextExportWritesEveryRow)
{
    QTemporaryDir folder;
    const QString target = folder.path() + "/orders.txt";
    const fqtest::Outcome run = formquill({"export", "--connection", mariadbConnection(), "--source",
                                           "select * from orders order by id", "--output", target});
    ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_EQ("Exported as " + target.toUtf8() + "\n", run.out);
    EXPECT_TRUE(fqtest::sameBytes(
        QByteArray("id\tcustomer\tplaced\tpaid\ttotal\tnotes\tbig\tstamp\tpicture\tcode\tratio\tsmall\tlabel\r\n"
                   "1\tAnn\t2024-01-02\t1\t12.50\tline oneline two\t9007199254740993\t2024-01-02 03:04:05"
                   "\t00FF\tabc\t0.5\t-7\tx\r\n")
            + QString::fromUtf8("2\tÉmilie\t\t0\t\t\t\t\t\t\t\t\t\r\n").toUtf8(),
        fqtest::readBytes(target)));
}

// Values of every kind of type through the connector's bound columns, with
// NULLs, non-ASCII text and a text cut by its bound buffer inside a
// character, written as the native path writes them.
const char* const EveryTypeToExport = R"sql(
select x as id, case when x <> 2 then x * 10000000000 end as big,
  case when x <> 2 then cast(18446744073709551615 - x as unsigned) end as huge,
  case when x <> 2 then cast(12345678901234567890.123456789 * x as decimal(40,9)) end as exact,
  case when x <> 2 then 1 / (x * 7e0) end as ratio,
  case when x <> 2 then x = 1 end as flag,
  case when x <> 2 then date '2024-02-28' + interval x day end as day,
  case when x <> 2 then time '23:59:59.5' end as at,
  case when x <> 2 then timestamp '2024-01-01 03:04:05.000125' + interval x day end as stamp,
  case when x <> 2 then unhex(concat('00FF0', x)) end as picture,
  case when x <> 2 then concat('Émilie 😀 ', x) end as name,
  case when x = 3 then repeat('é😀', 1500) when x <> 2 then 'short' end as note
from (select 1 as x union all select 2 union all select 3) as t order by x)sql";

QByteArray everyTypeExported()
{
    return QByteArray("id\tbig\thuge\texact\tratio\tflag\tday\tat\tstamp\tpicture\tname\tnote\r\n"
                      "1\t10000000000\t18446744073709551614\t12345678901234567890.123456789\t0.14285714285714285"
                      "\t1\t2024-02-29\t23:59:59.5\t2024-01-02 03:04:05.000125\t00FF01"
                      "\t\xc3\x89milie \xf0\x9f\x98\x80 1\tshort\r\n"
                      "2\t\t\t\t\t\t\t\t\t\t\t\r\n"
                      "3\t30000000000\t18446744073709551612\t37037036703703703670.370370367\t0.047619047619047616"
                      "\t0\t2024-03-02\t23:59:59.5\t2024-01-04 03:04:05.000125\t00FF03"
                      "\t\xc3\x89milie \xf0\x9f\x98\x80 3\t")
        + QByteArray("\xc3\xa9\xf0\x9f\x98\x80").repeated(1500) + "\r\n";
}

TEST_F(Mariadb, TheExportWritesEveryTypeAsTheNativePathDoes)
{
    QStringList connections = {mariadbConnection()};
    if (const QString native = qEnvironmentVariable("FORMQUILL_MARIADB_NATIVE_CONNECTION"); !native.isEmpty())
        connections << native;
    for (const QString& connection : connections) {
        SCOPED_TRACE(connection.toStdString());
        QTemporaryDir folder;
        const QString target = folder.path() + "/every.txt";
        const fqtest::Outcome run =
            formquill({"export", "--connection", connection, "--source", EveryTypeToExport, "--output", target});
        ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
        EXPECT_TRUE(fqtest::sameBytes(everyTypeExported(), fqtest::readBytes(target)));
    }
}

TEST_F(Mariadb, NumbersReadBackWithTheSeparatorTheFormatAsksFor)
{
    fqtest::expectNumbersReadBack(mariadbConnection(),
                                  "select 0.1e0 + 0.2e0 as d, cast(3.14159 as float) as s,"
                                  " cast(-12345678901234567890.123456789 as decimal(38, 9)) as n");
}

TEST_F(Mariadb, EveryGeneratorRunsOnATable)
{
    struct Case {
        const char* kind;
        const char* target;  // a file, or empty for a site's folder
    };
    const Case cases[] = {
        {"vb-edit-form", "f.frm"}, {"vb-lookup-form", "l.frm"}, {"asp-blank-form", "b.htm"},
        {"web-report", "r.asp"},   {"asp-edit-site", ""},       {"asp-spreadsheet-site", ""},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const QString target = *c.target ? folder.path() + "/" + c.target : folder.path();
        const fqtest::Outcome run = formquill({"generate", c.kind, "--connection", mariadbConnection(), "--table",
                                               "orders", "--output", target});
        ASSERT_EQ(0, run.exitCode) << c.kind << ": " << run.err.toStdString();
        EXPECT_EQ(*c.target ? "Exported as " + target.toUtf8() + "\n" : QByteArray("Completed\n"), run.out) << c.kind;
        QByteArray sources;
        for (const QFileInfo& file : QDir(folder.path()).entryInfoList(QDir::Files))
            sources += fqtest::readBytes(file.filePath());
        EXPECT_TRUE(sources.contains("select * from orders")) << c.kind;
    }
    QTemporaryDir folder;
    const QString form = folder.path() + "/f.frm";
    ASSERT_EQ(0, formquill({"generate", "vb-edit-form", "--connection", mariadbConnection(), "--table", "orders",
                            "--output", form}).exitCode);
    EXPECT_TRUE(fqtest::readBytes(form).contains("MaxLength       =   40\r\n"));
}

// What export and generate open is read only: a statement that would
// change the database is refused or rolled back, never committed.
TEST_F(Mariadb, ARecordSourceThatWouldChangeTheDatabaseChangesNothing)
{
    auto setup = fq::Connection::open(mariadbConnection());
    const QString a = ownTable("ro_a"), b = ownTable("ro_b");
    setup->execute("create table " + a + " (id integer)");
    setup->execute("create table " + b + " (x integer)");
    setup->execute("insert into " + a + " values (1), (2)");
    const QString sources[] = {
        "delete from " + a,
        "insert into " + a + " select * from " + a,
        "select * from " + a + "; drop table " + b,
        "select * from " + a + "; delete from " + a,
    };
    for (const QString& source : sources) {
        const fqtest::Outcome run = formquill({"export", "--connection", mariadbConnection(), "--source", source,
                                               "--output", "/dev/null"});
        EXPECT_EQ(1, run.exitCode) << source.toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(2, setup->openRecordset("select * from " + a).recordCount()) << source.toStdString();
        EXPECT_EQ(1, setup->openRecordset("select count(*) from information_schema.tables where table_schema = "
                                          "database() and table_name = '" + b + "'")
                         .value(0)
                         .toLongLong())
            << source.toStdString();
    }
    // The session itself refuses a change the first word does not show.
    auto readOnly = fq::Connection::open(mariadbConnection(), fq::Access::ReadOnly);
    EXPECT_THROW(readOnly->execute("/* note */ insert into " + a + " values (3)"), fq::Error);
    readOnly->close();
    EXPECT_EQ(2, setup->openRecordset("select * from " + a).recordCount());
    // A query still reads through the same read-only connection.
    const fqtest::Outcome run = formquill({"export", "--connection", mariadbConnection(), "--table", a,
                                           "--output", "/dev/null"});
    EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
    setup->execute("drop table " + a);
    setup->execute("drop table " + b);
}

// A record source that commits for itself would keep what it did whatever
// came after: a second statement is refused before anything is sent, also
// where only MariaDB's reading of the text shows it.
TEST_F(Mariadb, ASecondStatementIsRefusedBeforeTheServerSeesIt)
{
    auto setup = fq::Connection::open(mariadbConnection());
    const QString victim = ownTable("victim");
    setup->execute("create table " + victim + " (id integer) engine=InnoDB");
    setup->execute("insert into " + victim + " values (1), (2)");
    const QString writes = "commit; start transaction read write; delete from " + victim + "; commit";
    fqtest::expectASecondStatementRefused(
        mariadbConnection(),
        {
            "select * from " + victim + "; " + writes,
            "/* report */ " + writes + "; select 1",
            // A quote after a backslash ends no string here.
            "select 'it\\'s'; " + writes,
            // "#" starts a comment to the end of the line, which hides the quote.
            "select * from " + victim + " # it's\n; " + writes,
            // The server runs what "/*!" holds.
            "select * from " + victim + " /*!; " + writes + " */",
        },
        [&] { return setup->openRecordset("select * from " + victim).recordCount(); });
    setup->execute("drop table " + victim);
}

TEST_F(Mariadb, WhatARecordSourceCannotProveReadsIsRefused)
{
    fqtest::expectMariadbUnprovenSourcesRefused(mariadbConnection(), ownTable("called"), ownTable("called_p"));
}

TEST_F(Mariadb, AScriptWithAFailingLineGoesOnWithKeepGoing)
{
    fqtest::expectAScriptGoesOnWithKeepGoing(mariadbConnection(), ownTable("script"), "doesn't exist");
}

TEST_F(Mariadb, AScriptsSelectLinesRunOnceEachAsWritten)
{
    fqtest::expectAScriptsSelectsRunOnceEach(mariadbConnection(), ownTable("script_once"),
                                             [](const QString& sequence) { return "nextval(" + sequence + ")"; });
}

TEST_F(Mariadb, AScriptsTransactionHoldsItsChanges)
{
    fqtest::expectAScriptsTransactionHolds(mariadbConnection(), ownTable("script_tx"), " engine=InnoDB");
}

qint64 runningOnTheServer(const QString& text)
{
    return fqtest::mariadbStatementsRunning(mariadbConnection(), text);
}

// Stopping a command ends its statement on the server too, not only the wait for it.
TEST_F(Mariadb, StopCancelsTheStatementOnTheServer)
{
    // Not sleep(): the server ends that by itself when the client goes.
    const QString source = "select benchmark(1000000000000, crc32('x')) as busy_"
                         + QString::number(QCoreApplication::applicationPid());
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(FORMQUILL_BINARY),
                  {"export", "--connection", mariadbConnection(), "--source", source, "--output", "/dev/null"});
    ASSERT_TRUE(process.waitForStarted());
    QDeadlineTimer started(30000);
    while (runningOnTheServer(source) == 0 && !started.hasExpired())
        QThread::msleep(100);
    ASSERT_EQ(1, runningOnTheServer(source)) << "the statement never reached the server";
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    EXPECT_TRUE(process.waitForFinished(10000)) << "the command does not end when stopped";
    QDeadlineTimer gone(10000);
    while (runningOnTheServer(source) != 0 && !gone.hasExpired())
        QThread::msleep(100);
    EXPECT_EQ(0, runningOnTheServer(source)) << "the server still runs the stopped statement";
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    // Left running, it would hold a core for the rest of the run.
    auto connection = fq::Connection::open(mariadbConnection());
    fq::Recordset left = connection->openRecordset(
        "select id from information_schema.processlist where info like '" + QString(source).replace("'", "''") + "%'");
    for (; !left.eof(); left.moveNext())
        connection->execute("kill query " + QString::number(left.value(0).toLongLong()));
}

// The connector's version, "03.01.0015".
QString connectorVersion()
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    QByteArray connection = mariadbConnection().toUtf8();
    QString version;
    if (SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connection.data()), SQL_NTS,
                                       nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
        SQLCHAR text[64] = {};
        SQLSMALLINT length = 0;
        if (SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DRIVER_VER, text, sizeof text, &length)))
            version = QString::fromLatin1(reinterpret_cast<const char*>(text));
        SQLDisconnect(dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return version;
}

// Peak resident memory of a running process in KiB, sampled until it ends.
qint64 peakMemoryKiB(QProcess& process)
{
    const QString status = "/proc/" + QString::number(process.processId()) + "/status";
    qint64 peak = 0;
    while (!process.waitForFinished(20)) {
        QFile file(status);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QRegularExpressionMatch m = QRegularExpression("VmHWM:\\s*(\\d+)").match(QString::fromLatin1(file.readAll()));
        if (m.hasMatch())
            peak = std::max(peak, m.captured(1).toLongLong());
    }
    return peak;
}

// An export holds no rows, and the connector is asked to hold none either.
TEST_F(Mariadb, AnExportStreamsInBoundedMemory)
{
    // Debian 12's connector (3.1.15) reads every result whole; NO_CACHE came with 3.1.17.
    const QString version = connectorVersion();
    if (version < "03.01.0017")
        GTEST_SKIP() << "the connector " << version.toStdString() << " cannot stream a result";
    const QString source = "with recursive n(i) as (select 1 union all select i + 1 from n where i < 400000) "
                           "select i, repeat('x', 500) as filler from n";
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(FORMQUILL_BINARY), {"export", "--connection", mariadbConnection(), "--source",
                                                     source, "--output", "/dev/null"});
    ASSERT_TRUE(process.waitForStarted());
    const qint64 peak = peakMemoryKiB(process);
    ASSERT_EQ(0, process.exitCode()) << process.readAllStandardError().toStdString();
    // The rows are 200 MB; held whole they would show several times over.
    EXPECT_LT(peak, 120 * 1024) << "KiB at most";
}

using fqtest::BlockRows;

// The server's error can come part way through the rows (a sum past 64
// bits, from the twelfth on): it ends the fetch with the server's message,
// and the rows of the blocks before it stay.
TEST_F(Mariadb, AnErrorPartWayKeepsTheRowsBeforeIt)
{
    const BlockRows blocks(4);
    const qint64 base = 9223372036854775796;  // 2^63 - 12
    const QString source = "select " + QString::number(base) + " + cast(seq as signed) from seq_1_to_23";
    auto connection = fq::Connection::open(mariadbConnection());
    const QString version = connectorVersion();
    if (version < "03.01.0017") {
        // The connector reads the result whole before the first row: the
        // error comes at once, and no row arrives before it.
        const QString failure = fqtest::failureOf([&] { connection->openRecordset(source).waitForFetch(); });
        EXPECT_TRUE(failure.contains("out of range")) << failure.toStdString();
        GTEST_SKIP() << "the connector " << version.toStdString() << " reads a result whole, so no row precedes an error";
    }
    fq::Recordset rs = connection->openRecordset(source);
    fqtest::expectAnErrorPartWayKeepsTheRowsBefore(rs, "out of range", 8, 11, [&](qint64 x) { return base + x; });
}

// A second server of the same run, stopped under an open connection, so the
// other tests keep theirs.
class MariadbServerLoss : public Mariadb {
protected:
    void SetUp() override
    {
        Mariadb::SetUp();
        if (IsSkipped())
            return;
        if (!server_.available())
            GTEST_SKIP() << "FORMQUILL_MARIADB_HOOK is not set; run under scripts/with-mariadb";
        const fqtest::Outcome started = server_.start("lost");
        ASSERT_EQ(0, started.exitCode) << started.err.toStdString();
        connection_ = QString::fromUtf8(started.out).trimmed();
        ASSERT_FALSE(connection_.isEmpty());
    }

    fqtest::LostServer server_{"FORMQUILL_MARIADB_HOOK"};
    QString connection_;
};

TEST_F(MariadbServerLoss, AnOpenConnectionReportsTheLossClearly)
{
    fqtest::expectTheLossReportedClearly(connection_,
                                         {"create table t (n integer)", "insert into t select seq from seq_1_to_1000"},
                                         [this] { server_.stop(); });
}

TEST_F(MariadbServerLoss, ACommandWaitingOnTheServerEndsWithAnError)
{
    fqtest::expectAWaitingCommandEnds(connection_, "select sleep(600)", [this] { server_.stop(); });
}

TEST_F(Mariadb, FieldsAreReadWithoutTheRows)
{
    fqtest::expectFieldsWithoutRows(mariadbConnection(), {"select * from orders", "select count(*) as n from orders"},
                                    fqtest::mariadbEndlessSource());
    fqtest::expectGenerateReadsNoRows(mariadbConnection(), fqtest::mariadbEndlessSource());
}

// Editing the grid's rows: change, add, delete, NULL, conflicts, a failing
// save, read-only record sources, quoted names and exact values.
fqtest::EditPath editPath() { return {mariadbConnection(), fqtest::EditDialect::MariaDB, "edit_odbc_"}; }

TEST_F(Mariadb, EditsSave) { fqtest::expectChangesSave(editPath()); }
TEST_F(Mariadb, EditsConflictsAreReported) { fqtest::expectConflictsReported(editPath()); }
TEST_F(Mariadb, EditsAFailingSaveRollsBack) { fqtest::expectAFailingSaveRollsBack(editPath(), "Duplicate entry"); }
TEST_F(Mariadb, EditsReadOnlySourcesSayWhy) { fqtest::expectReadOnlySourcesSayWhy(editPath()); }
TEST_F(Mariadb, EditsQuotedNamesSave) { fqtest::expectQuotedNamesSave(editPath()); }
TEST_F(Mariadb, EditsValuesAreExact) { fqtest::expectValuesExact(editPath()); }

} // namespace
