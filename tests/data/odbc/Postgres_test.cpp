// Formquill against a real PostgreSQL server through psqlODBC.
//
// The server comes from scripts/with-postgres, which scripts/test always
// wraps around ctest: it exports FORMQUILL_PG_CONNECTION (and the hook that
// starts and stops further servers). Only when the variable is unset, as in
// a developer's plain ctest run, are these tests skipped.
#include "common/Error.h"
#include "data/connection/Connection.h"
#include "data/connection/DataControl.h"
#include "data/odbc/OdbcBackend.h"
#include "data/odbc/OdbcCursor.h"
#include "data/odbc/OdbcNames.h"
#include "data/odbc/OdbcText.h"
#include "data/odbc/PsqlOdbc.h"
#include "data/connection/TableList.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "support/RunFormquill.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QString pgConnection() { return qEnvironmentVariable("FORMQUILL_PG_CONNECTION"); }

// The suite's string fixes UseDeclareFetch=0 (psqlODBC reads whole results);
// without it, as a user would write it, the program chooses: a cursor.
QString withoutFetchChoice(const QString& connection)
{
    QString result = connection;
    result.remove(QRegularExpression("UseDeclareFetch=[^;]*;?", QRegularExpression::CaseInsensitiveOption));
    return result;
}

// Both ways psqlODBC fetches.
QStringList bothFetchModes(const QString& connection) { return {connection, withoutFetchChoice(connection)}; }

using CommandRun = fqtest::Outcome;

CommandRun formquill(const QStringList& arguments, int timeoutMs = 60000)
{
    return fqtest::runFormquill(arguments, timeoutMs);
}

// The tables every test reads, made once per database. Tests that change
// data use tables of their own.
const char* const Schema = R"sql(
do $$
begin
  perform pg_advisory_xact_lock(4711);
  if to_regclass('public.orders') is null then
    create table orders (id integer primary key, customer varchar(40) not null, placed date,
      paid boolean, total numeric(10,2), notes text, big bigint, stamp timestamp, picture bytea,
      code char(3), label varchar);
    insert into orders values (1, 'Ann', '2024-01-02', true, 12.50,
      'line one' || chr(13) || chr(10) || 'line two', 9007199254740993, '2024-01-02 03:04:05',
      '\x00ff'::bytea, 'abc', 'x');
    insert into orders (id, customer, paid) values (2, 'Émilie', false);
    create table "order items" (order_id integer, product varchar(20), qty integer);
    insert into "order items" values (1, 'pen', 3), (1, 'ink', 1);
    create table "say ""hi""" (x integer);
    insert into "say ""hi""" values (7);
    create table "Customers" (id integer);
    insert into "Customers" values (1), (2), (3);
    create view big_orders as select * from orders where total > 10;
    create table victim (id integer);
  end if;
end $$)sql";

class Postgres : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (pgConnection().isEmpty())
            GTEST_SKIP() << "FORMQUILL_PG_CONNECTION is not set; run under scripts/with-postgres";
        static const bool made = [] {
            auto connection = fq::Connection::open(pgConnection());
            connection->execute(Schema);
            return true;
        }();
        (void)made;
    }
};

TEST_F(Postgres, TheTableListLeavesViewsOut)
{
    const QStringList names = fq::listTables(pgConnection());
    for (const char* table : {"orders", "order items", "say \"hi\"", "Customers"})
        EXPECT_TRUE(names.contains(table)) << table << " in " << names.join(", ").toStdString();
    EXPECT_FALSE(names.contains("big_orders"));
    EXPECT_FALSE(names.contains("pg_class"));

    const CommandRun run = formquill({"tables", "--connection", pgConnection()});
    EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_EQ(names.join('\n') + '\n', QString::fromUtf8(run.out));
}

TEST_F(Postgres, PlainNamesAreWrittenBareAndOthersInTheServersQuote)
{
    struct Case {
        QString table;
        QString source;
        qint64 rows;
    };
    const Case cases[] = {
        {"orders", "select * from orders", 2},
        {"order items", "select * from \"order items\"", 2},
        {"say \"hi\"", "select * from \"say \"\"hi\"\"\"", 1},
        // Bare, PostgreSQL would read it as customers.
        {"Customers", "select * from \"Customers\"", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.source, fq::recordSourceForTable(pgConnection(), c.table));
        fq::DataControl control;
        control.connectionString = pgConnection();
        control.recordSource = c.source;
        control.refresh();
        EXPECT_EQ(c.rows, control.recordset().recordCount()) << c.table.toStdString();
    }
}

// What export and generate open is read only: a statement that would
// change the database is refused or rolled back, never committed.
TEST_F(Postgres, ARecordSourceThatWouldChangeTheDatabaseChangesNothing)
{
    auto setup = fq::Connection::open(pgConnection());
    // Made once and refilled, so the table list other tests read stays put.
    setup->execute("create table if not exists ro_a (id integer); create table if not exists ro_b (x integer);"
                   "delete from ro_a; insert into ro_a values (1), (2)");
    const char* const sources[] = {
        "delete from ro_a",
        "select * from ro_a; drop table ro_b",
        "with gone as (delete from ro_a returning id) select * from gone",
        "select * from ro_a; delete from ro_a",
    };
    for (const QString& connection : bothFetchModes(pgConnection())) {
        for (const char* source : sources) {
            const CommandRun run = formquill({"export", "--connection", connection, "--source", source,
                                              "--output", "/dev/null"});
            EXPECT_EQ(1, run.exitCode) << source << ": " << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(source) || run.err.contains("read-only transaction"))
                << source << ": " << run.err.toStdString();
            EXPECT_EQ(2, setup->openRecordset("select * from ro_a").recordCount()) << source;
            EXPECT_EQ(1, setup->openRecordset("select 1 from pg_tables where tablename = 'ro_b'").recordCount())
                << source;
        }
        // A query still reads through the same read-only connection.
        const CommandRun run = formquill({"export", "--connection", connection, "--table", "ro_a",
                                          "--output", "/dev/null"});
        EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
    }
}

// A record source that commits for itself would keep what it did whatever
// came after: a second statement is refused before anything is sent.
TEST_F(Postgres, ASecondStatementIsRefusedBeforeTheServerSeesIt)
{
    auto setup = fq::Connection::open(pgConnection());
    setup->execute("delete from victim; insert into victim values (1), (2)");
    QTemporaryDir folder;
    const char* const sources[] = {
        "select * from victim; commit; begin read write; delete from victim; commit",
        "/* report */ commit; begin read write; delete from victim; commit; select 1",
    };
    for (const QString& connection : bothFetchModes(pgConnection())) {
        for (const char* source : sources) {
            for (const QStringList& command : {QStringList{"generate", "web-report", "--output", folder.filePath("r.htm")},
                                               QStringList{"export", "--output", folder.filePath("r.tsv")}}) {
                const CommandRun run = formquill(command + QStringList{"--connection", connection, "--source", source});
                EXPECT_EQ(1, run.exitCode) << source << ": " << run.err.toStdString();
                EXPECT_TRUE(run.err.contains("holds more than one statement")) << run.err.toStdString();
                EXPECT_EQ(2, setup->openRecordset("select * from victim").recordCount()) << source;
            }
        }
    }
}

// Ctrl+C or SIGTERM to an export cancels its statement on the server, which
// would otherwise run it to the end.
TEST_F(Postgres, AStoppedExportsStatementLeavesTheServer)
{
    const QString marker = "stop-marker-" + QString::number(QCoreApplication::applicationPid());
    auto watcher = fq::Connection::open(pgConnection());
    const QString active = "select pid from pg_stat_activity where state = 'active' and pid <> pg_backend_pid()"
                           " and query like '%" + marker + "%'";
    const auto waitFor = [&](bool running) {
        for (int i = 0; i < 200; ++i) {
            if ((watcher->openRecordset(active).recordCount() > 0) == running)
                return true;
            QThread::msleep(100);
        }
        return false;
    };
    for (const QString& connection : bothFetchModes(pgConnection())) {
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(FORMQUILL_BINARY),
                      {"export", "--connection", connection, "--source",
                       "select pg_sleep(60), 1 as x /* " + marker + " */", "--output", "/dev/null"});
        ASSERT_TRUE(waitFor(true)) << "the statement never ran";
        process.terminate();
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_TRUE(waitFor(false)) << "the statement runs on after the export ended";
    }
}

TEST_F(Postgres, TheServersTypesGiveTheAdoTypesAndSizes)
{
    auto connection = fq::Connection::open(pgConnection());
    const fq::Recordset rs = connection->openRecordset("select * from orders order by id");
    struct Expected {
        const char* column;
        int type;
        qint64 definedSize;
    };
    // psqlODBC's Unicode driver reports character columns as wide types; the
    // options in the connection string fix the rest (see scripts/with-postgres).
    const Expected expected[] = {
        {"id", fq::adInteger, 4},              // integer: SQL_INTEGER
        {"customer", fq::adVarWChar, 40},      // varchar(40): SQL_WVARCHAR, its length
        {"placed", fq::adDBDate, 6},           // date: SQL_TYPE_DATE
        {"paid", fq::adBoolean, 2},            // boolean: SQL_BIT (BoolsAsChar=0)
        {"total", fq::adNumeric, 19},          // numeric(10,2): SQL_NUMERIC
        {"notes", fq::adLongVarWChar, 8190},   // text: SQL_WLONGVARCHAR, MaxLongVarcharSize
        {"big", fq::adBigInt, 8},              // bigint: SQL_BIGINT
        {"stamp", fq::adDBTimeStamp, 16},      // timestamp: SQL_TYPE_TIMESTAMP
        {"picture", fq::adLongVarBinary, 0},   // bytea: SQL_LONGVARBINARY (ByteaAsLongVarBinary=1), no size
        {"code", fq::adWChar, 3},              // char(3): SQL_WCHAR
        {"label", fq::adVarWChar, 255},        // varchar without a length: MaxVarcharSize
    };
    ASSERT_EQ(static_cast<int>(std::size(expected)), rs.fieldCount());
    for (int i = 0; i < rs.fieldCount(); ++i) {
        EXPECT_EQ(expected[i].column, rs.field(i).name);
        EXPECT_EQ(expected[i].type, rs.field(i).type) << expected[i].column;
        EXPECT_EQ(expected[i].definedSize, rs.field(i).definedSize) << expected[i].column;
    }
}

TEST_F(Postgres, ValuesArriveWithTheirKind)
{
    for (const QString& connectionString : bothFetchModes(pgConnection())) {
        SCOPED_TRACE(connectionString.toStdString());
        auto connection = fq::Connection::open(connectionString);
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
        rs.moveNext();
        EXPECT_EQ(QString::fromUtf8("Émilie"), rs.value(1).toString());
        EXPECT_EQ(qint64(0), rs.value(3).toLongLong());
        for (int i : {2, 4, 5, 6, 7, 8, 9, 10})
            EXPECT_TRUE(rs.value(i).isNull()) << i;
    }
}

// Rows a block fetch brings, forced for one test.
class BlockRows {
public:
    explicit BlockRows(int rows) { fq::setOdbcBlockRowsForTesting(rows); }
    ~BlockRows() { fq::setOdbcBlockRowsForTesting(0); }
    BlockRows(const BlockRows&) = delete;
    BlockRows& operator=(const BlockRows&) = delete;
};

// 23 rows of every kind of column, each with nulls; rows 7, 14 and 21 hold a
// text and a bytea longer than what a block holds of them.
const char* const EveryKind = R"sql(
select x as id,
  case when x % 5 <> 1 then x * 10000000000 end as big,
  case when x % 5 <> 2 then x % 2 = 0 end as flag,
  case when x % 5 <> 3 then (x + 0.25)::numeric(10,2) end as amount,
  case when x % 5 <> 4 then x / 4.0::float8 end as ratio,
  case when x % 5 <> 0 then ('é😀' || x)::varchar(8) end as name,
  case when x % 6 = 0 then null when x % 7 = 0 then repeat('é😀', 3000) else 'note ' || x end as note,
  case when x % 6 <> 1 then date '2024-01-01' + x end as day,
  case when x % 6 <> 2 then time '03:04:05' + (x % 4) * interval '0.25 s' end as at,
  case when x % 6 <> 3 then timestamp '2024-01-01 03:04:05' + x * interval '1 day'
    + (x % 3) * interval '0.000125 s' end as stamp,
  case when x % 6 = 4 then null when x % 7 = 0 then decode(repeat('ab', 3000), 'hex')
    else decode(lpad(to_hex(x), 2, '0'), 'hex') end as picture,
  case when x % 6 <> 5 then ('c' || x % 10)::char(3) end as code
from generate_series(1, 23) as x order by x)sql";

// The values the driver gave before block fetches, cell by cell: times and
// timestamps in psqlODBC's text, fractions without trailing zeros.
QVariant everyKindValue(int x, int column)
{
    const QString fractions[] = {"", ".25", ".5", ".75"};
    const QString stampFractions[] = {"", ".000125", ".00025"};
    switch (column) {
    case 0: return qint64(x);
    case 1: return x % 5 != 1 ? QVariant(qint64(x) * 10000000000) : QVariant();
    case 2: return x % 5 != 2 ? QVariant(qint64(x % 2 == 0)) : QVariant();
    case 3: return x % 5 != 3 ? QVariant(QString::number(x) + ".25") : QVariant();
    case 4: return x % 5 != 4 ? QVariant(x / 4.0) : QVariant();
    case 5: return x % 5 != 0 ? QVariant(QString::fromUtf8("é😀") + QString::number(x)) : QVariant();
    case 6: return x % 6 == 0 ? QVariant()
                 : x % 7 == 0 ? QVariant(QString::fromUtf8("é😀").repeated(3000))
                              : QVariant("note " + QString::number(x));
    case 7: return x % 6 != 1 ? QVariant(QString("2024-01-%1").arg(x + 1, 2, 10, QChar('0'))) : QVariant();
    case 8: return x % 6 != 2 ? QVariant("03:04:05" + fractions[x % 4]) : QVariant();
    case 9: return x % 6 != 3 ? QVariant(QString("2024-01-%1 03:04:05").arg(x + 1, 2, 10, QChar('0'))
                                         + stampFractions[x % 3])
                              : QVariant();
    case 10: return x % 6 == 4 ? QVariant()
                  : x % 7 == 0 ? QVariant(QByteArray(3000, char(0xab)))
                               : QVariant(QByteArray(1, char(x)));
    default: return x % 6 != 5 ? QVariant("c" + QString::number(x % 10) + " ") : QVariant();
    }
}

TEST_F(Postgres, BlocksBringEveryKindOfValueAsBefore)
{
    // Whole results, the cursor this program adds, and a cursor fetching
    // fewer rows at a time than a block holds.
    const QString cursor = withoutFetchChoice(pgConnection());
    const QString connections[] = {pgConnection(), cursor, cursor + "UseDeclareFetch=1;Fetch=3;"};
    const BlockRows blocks(4);
    for (const QString& connectionString : connections) {
        for (fq::Access access : {fq::Access::ReadWrite, fq::Access::ReadOnly}) {
            SCOPED_TRACE(connectionString.toStdString() + (access == fq::Access::ReadOnly ? " read only" : ""));
            auto connection = fq::Connection::open(connectionString, access);
            const qint64 before = fq::odbcBlocksFetchedForTesting();
            fq::Recordset rs = connection->openRecordset(EveryKind);
            ASSERT_EQ(23, rs.recordCount());
            // Five blocks of 4, one of 3, and the fetch that finds the end.
            EXPECT_EQ(7, fq::odbcBlocksFetchedForTesting() - before);
            ASSERT_EQ(12, rs.fieldCount());
            for (int x = 1; x <= 23; ++x, rs.moveNext()) {
                for (int c = 0; c < rs.fieldCount(); ++c) {
                    const QVariant expected = everyKindValue(x, c);
                    if (expected.isValid())
                        EXPECT_EQ(expected, rs.value(c)) << "row " << x << ", " << rs.field(c).name.toStdString();
                    else
                        EXPECT_TRUE(rs.value(c).isNull()) << "row " << x << ", " << rs.field(c).name.toStdString();
                }
            }
        }
    }
}

// Through a cursor the server's error can come part way through the rows:
// it ends the fetch with the server's message, and the rows of the blocks
// before it stay.
TEST_F(Postgres, AnErrorPartWayKeepsTheRowsBeforeIt)
{
    const BlockRows blocks(4);
    auto connection = fq::Connection::open(withoutFetchChoice(pgConnection()) + "UseDeclareFetch=1;Fetch=3;");
    fq::Recordset rs = connection->openRecordset("select 120 / (12 - x) from generate_series(1, 23) as x");
    EXPECT_THROW(rs.waitForFetch(), fq::Error);
    EXPECT_TRUE(rs.fetchError().contains("division by zero")) << rs.fetchError().toStdString();
    EXPECT_GE(rs.rowsFetched(), 8);
    EXPECT_LT(rs.rowsFetched(), 12);
    for (qint64 x = 1; x <= rs.rowsFetched(); ++x)
        EXPECT_EQ(120 / (12 - x), rs.valueAt(x - 1, 0).toLongLong()) << x;
}

TEST_F(Postgres, PsqlOdbcFetchesThroughACursorUnlessTheStringSaysOtherwise)
{
    const QString plain = withoutFetchChoice(pgConnection());
    struct Case {
        QString connection;
        QStringList completeHolds;
        qint64 cursors;  // the statement's own DECLAREd cursor, seen from inside it
    };
    const Case cases[] = {
        {plain, {"UseDeclareFetch=1", "Fetch=1000"}, 1},
        {plain + "Fetch=50;", {"UseDeclareFetch=1", "Fetch=50"}, 1},
        {pgConnection(), {"UseDeclareFetch=0"}, 0},
        {plain + "B6=0;", {"UseDeclareFetch=0"}, 0},
    };
    for (const Case& c : cases) {
        for (fq::Access access : {fq::Access::ReadWrite, fq::Access::ReadOnly}) {
            auto connection = fq::Connection::open(c.connection, access);
            for (const QString& part : c.completeHolds)
                EXPECT_TRUE(connection->connectionString().contains(";" + part + ";"))
                    << part.toStdString() << " in " << connection->connectionString().toStdString();
            // psqlODBC's own DECLAREd cursor, not the portal a prepared statement runs in.
            const fq::Recordset rs =
                connection->openRecordset("select count(*) from pg_cursors where name like 'SQL\\_CUR%'");
            EXPECT_EQ(c.cursors, rs.value(0).toLongLong()) << c.connection.toStdString();
        }
    }
}

// A cursor cannot hold a WITH that changes data; such a statement still runs.
TEST_F(Postgres, AWithThatChangesDataRunsWithTheAddedCursor)
{
    auto connection = fq::Connection::open(withoutFetchChoice(pgConnection()));
    const QString table = "with_" + QString::number(QCoreApplication::applicationPid());
    connection->execute("create table " + table + " (n integer); insert into " + table + " values (1), (2), (3)");
    const fq::Recordset gone = connection->openRecordset(
        "/* the first */ with gone as (delete from " + table + " where n > 1 returning n) select * from gone");
    EXPECT_EQ(2, gone.recordCount());
    // Its one row, counted as psqlODBC counts a whole result.
    EXPECT_EQ(1, connection->execute("with gone as (delete from " + table + " returning n) select n from gone"));
    EXPECT_EQ(0, connection->openRecordset("select count(*) from " + table).value(0).toLongLong());
    // The cursor is back for the statements after it.
    EXPECT_EQ(1, connection->openRecordset("select count(*) from pg_cursors").value(0).toLongLong());
    connection->execute("drop table " + table);
}

TEST_F(Postgres, AGeneratorRunsOnATable)
{
    QTemporaryDir folder;
    const QString target = folder.path() + "/f.frm";
    const CommandRun run = formquill({"generate", "vb-edit-form", "--connection", pgConnection(), "--table", "orders",
                               "--output", target});
    ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_EQ("Exported as " + target.toUtf8() + "\n", run.out);
    const QByteArray form = fqtest::readBytes(target);
    EXPECT_TRUE(form.contains("select * from orders")) << form.toStdString();
    EXPECT_TRUE(form.contains("MaxLength       =   40\r\n")) << form.toStdString();
}

TEST_F(Postgres, TheTextExportWritesEveryRow)
{
    for (const QString& connection : bothFetchModes(pgConnection())) {
        QTemporaryDir folder;
        const QString target = folder.path() + "/orders.txt";
        const CommandRun run = formquill({"export", "--connection", connection, "--source",
                                          "select * from orders order by id", "--output", target});
        ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
        EXPECT_EQ("Exported as " + target.toUtf8() + "\n", run.out);
        EXPECT_TRUE(fqtest::sameBytes(
            QByteArray("id\tcustomer\tplaced\tpaid\ttotal\tnotes\tbig\tstamp\tpicture\tcode\tlabel\r\n"
                       "1\tAnn\t2024-01-02\tTrue\t12.50\tline oneline two\t9007199254740993\t2024-01-02 03:04:05"
                       "\t00FF\tabc\tx\r\n")
                + QString::fromUtf8("2\tÉmilie\t\tFalse\t\t\t\t\t\t\t\r\n").toUtf8(),
            fqtest::readBytes(target)));
    }
}

TEST_F(Postgres, AScriptWithAFailingLineGoesOnWithKeepGoing)
{
    QTemporaryDir folder;
    const QString table = "script_" + QString::number(QCoreApplication::applicationPid());
    const QStringList lines = {
        "create table " + table + " (n integer)",
        "insert into " + table + " values (1)",
        "insert into no_such_table values (1)",
        "update " + table + " set n = n + 1",
        "select * from " + table,
        "drop table " + table,
    };
    fqtest::writeBytes(folder.path() + "/script.sql", (lines.join("\n") + "\n").toUtf8());
    const CommandRun run = formquill({"run-script", "--keep-going", "--connection", pgConnection(),
                               folder.path() + "/script.sql"});
    EXPECT_EQ(1, run.exitCode) << run.err.toStdString();
    const QString out = QString::fromUtf8(run.out);
    const QString expectedStart = "'Success - " + lines[0] + "\r\n\r\nSuccess - " + lines[1] + "\r\n\r\nFailed ";
    const QString expectedEnd = "- " + lines[2] + "\r\nSuccess - " + lines[3] + "\r\n\r\nSuccess - " + lines[4]
                              + "\r\n\r\nSuccess - " + lines[5] + "\r\n\r\n"
                              + " ------------------ Summary ------------------ \r\nExecuted: 6 Lines\r\n";
    EXPECT_TRUE(out.startsWith(expectedStart)) << out.toStdString();
    EXPECT_TRUE(out.endsWith(expectedEnd)) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("Failed [^\r\n]*no_such_table[^\r\n]*does not exist")))
        << out.toStdString();
}

TEST_F(Postgres, AScriptsTransactionHoldsItsChanges)
{
    QTemporaryDir folder;
    const QString table = "script_tx_" + QString::number(QCoreApplication::applicationPid());
    auto connection = fq::Connection::open(pgConnection());
    connection->execute("create table " + table + " (n integer)");
    const QStringList lines = {
        "begin",
        "insert into " + table + " values (1)",
        "rollback",
        "start transaction",
        "insert into " + table + " values (2)",
        "select * from " + table,
        "commit",
        // A temporary table made by one query is there for the next: the
        // grid's queries share one connection.
        "create temp table " + table + "_k as select 7 as x",
        "select * from " + table + "_k",
    };
    fqtest::writeBytes(folder.path() + "/script.sql", (lines.join("\n") + "\n").toUtf8());
    const CommandRun run = formquill({"run-script", "--connection", pgConnection(), folder.path() + "/script.sql"});
    EXPECT_EQ(0, run.exitCode) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    fq::Recordset rows = connection->openRecordset("select n from " + table + " order by n");
    EXPECT_EQ(1, rows.recordCount());
    EXPECT_EQ(2, rows.value(0).toLongLong());
    rows.close();
    connection->execute("drop table " + table);
    connection->close();
}

TEST(PostgresQuoting, APlainNameIsBareOnlyWhereTheDatabaseKeepsItsCase)
{
    using fq::UnquotedNames;
    struct Case {
        const char* table;
        UnquotedNames unquoted;
        const char* expected;
    };
    const Case cases[] = {
        {"orders", UnquotedNames::Lowered, "select * from orders"},
        {"Orders", UnquotedNames::Lowered, "select * from \"Orders\""},
        {"ORDERS", UnquotedNames::Uppered, "select * from ORDERS"},
        {"orders", UnquotedNames::Uppered, "select * from \"orders\""},
        {"Orders", UnquotedNames::KeptAsWritten, "select * from Orders"},
        {"order items", UnquotedNames::Lowered, "select * from \"order items\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, fq::odbcRecordSource(c.table, "PostgreSQL", "\"", c.unquoted)) << c.table;
}

// A second server of the same run, stopped under an open connection, so the
// other tests keep theirs; psqlODBC reading whole results or (true) through
// a cursor.
class PostgresServerLoss : public Postgres, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        Postgres::SetUp();
        if (IsSkipped())
            return;
        hook_ = qEnvironmentVariable("FORMQUILL_PG_HOOK");
        if (hook_.isEmpty())
            GTEST_SKIP() << "FORMQUILL_PG_HOOK is not set; run under scripts/with-postgres";
        static int servers = 0;
        name_ = "lost" + QString::number(QCoreApplication::applicationPid()) + "_" + QString::number(++servers);
        const Hook started = hook({"start", name_});
        ASSERT_EQ(0, started.exitCode) << started.err.toStdString();
        connection_ = QString::fromUtf8(started.out).trimmed();
        ASSERT_FALSE(connection_.isEmpty());
        if (GetParam())
            connection_ = withoutFetchChoice(connection_);
    }

    void TearDown() override
    {
        if (!name_.isEmpty())
            hook({"stop", name_, "immediate"});
    }

    struct Hook {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    Hook hook(const QStringList& arguments) const
    {
        QProcess process;
        process.start("bash", QStringList{hook_} + arguments);
        Hook result;
        if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit)
            result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    void stopServer() const
    {
        const Hook stopped = hook({"stop", name_, "immediate"});
        ASSERT_EQ(0, stopped.exitCode) << stopped.err.toStdString();
    }

    QString hook_;
    QString name_;
    QString connection_;
};

TEST_P(PostgresServerLoss, AnOpenConnectionReportsTheLossClearly)
{
    auto connection = fq::Connection::open(connection_);
    connection->execute("create table t (n integer)");
    connection->execute("insert into t select generate_series(1, 1000)");
    fq::Recordset rs = connection->openRecordset("select * from t");
    EXPECT_EQ(1000, rs.recordCount());
    stopServer();

    // The rows already fetched stay readable.
    rs.moveLast();
    EXPECT_EQ(qint64(1000), rs.value(0).toLongLong());
    auto expectClearError = [](const char* what, const std::function<void()>& step) {
        try {
            step();
            ADD_FAILURE() << what << ": no error";
        } catch (const fq::Error& e) {
            EXPECT_FALSE(e.description().trimmed().isEmpty()) << what;
            EXPECT_FALSE(e.description().endsWith(" failed.")) << what << ": " << e.what();
        }
    };
    expectClearError("execute", [&] { connection->execute("insert into t values (0)"); });
    expectClearError("open a recordset", [&] { connection->openRecordset("select * from t"); });
    expectClearError("connect", [&] { fq::Connection::open(connection_); });
    connection->close();
}

TEST_P(PostgresServerLoss, ACommandWaitingOnTheServerEndsWithAnError)
{
    QProcess process;
    process.start(QStringLiteral(FORMQUILL_BINARY),
                  {"export", "--connection", connection_, "--source", "select pg_sleep(600)", "--output",
                   QDir::tempPath() + "/never-" + name_ + ".txt"});
    ASSERT_TRUE(process.waitForStarted());
    // Whether the query is already running or not yet sent, losing the
    // server must end the command with a message, not leave it waiting.
    process.waitForFinished(1000);
    stopServer();
    ASSERT_TRUE(process.waitForFinished(30000)) << "the command hangs after the server stopped";
    EXPECT_EQ(QProcess::NormalExit, process.exitStatus());
    EXPECT_EQ(1, process.exitCode());
    EXPECT_FALSE(process.readAllStandardError().trimmed().isEmpty());
    EXPECT_FALSE(process.readAllStandardOutput().contains("Exported as"));
    QFile::remove(QDir::tempPath() + "/never-" + name_ + ".txt");

    const CommandRun tables = formquill({"tables", "--connection", connection_}, 30000);
    EXPECT_TRUE(tables.finished) << "tables hangs on a stopped server";
    EXPECT_EQ(1, tables.exitCode);
    EXPECT_FALSE(tables.err.trimmed().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(FetchModes, PostgresServerLoss, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ThroughACursor" : "WholeResults";
                         });

} // namespace
