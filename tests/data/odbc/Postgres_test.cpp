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
#include "support/OdbcBlockRows.h"
#include "support/PostgresTests.h"
#include "support/EditTests.h"
#include "support/ServerTests.h"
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

class Postgres : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (pgConnection().isEmpty())
            GTEST_SKIP() << "FORMQUILL_PG_CONNECTION is not set; run under scripts/with-postgres";
        static const bool made = [] {
            auto connection = fq::Connection::open(pgConnection());
            connection->execute(fqtest::PostgresOrders);
            return true;
        }();
        (void)made;
    }
};

TEST_F(Postgres, TheTableListLeavesViewsOut)
{
    fqtest::expectTheTableList(pgConnection(), {"orders", "order items", "say \"hi\"", "Customers"},
                               {"big_orders", "pg_class"});
}

TEST_F(Postgres, PlainNamesAreWrittenBareAndOthersInTheServersQuote)
{
    fqtest::expectTheRecordSources(pgConnection(), fqtest::postgresOrdersSources());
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
    for (const QString& connection : bothFetchModes(pgConnection()))
        fqtest::expectASecondStatementRefused(connection, fqtest::postgresSecondStatements(),
                                              [&] { return setup->openRecordset("select * from victim").recordCount(); });
}

// The session's own reading of a string decides where a statement ends:
// with standard_conforming_strings off a backslash escapes a quote.
TEST_F(Postgres, ASecondStatementIsFoundAsTheSessionReadsStrings)
{
    const QString connection = fqtest::postgresBackslashDatabase(pgConnection(), "fqtest_backslash_odbc");
    auto setup = fq::Connection::open(connection);
    ASSERT_EQ("off", setup->openRecordset("show standard_conforming_strings").value(0).toString());
    for (const QString& each : bothFetchModes(connection))
        fqtest::expectASecondStatementRefused(each, {fqtest::PostgresBackslashSecondStatement}, [&] {
            return setup->openRecordset("select * from victim").recordCount();
        });
}

// Ctrl+C or SIGTERM to an export cancels its statement on the server, which
// would otherwise run it to the end.
TEST_F(Postgres, AStoppedExportsStatementLeavesTheServer)
{
    for (const QString& connection : bothFetchModes(pgConnection()))
        fqtest::expectAStoppedExportLeavesTheServer(connection, pgConnection());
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
        fqtest::expectTheOrders(rs);
    }
}

using fqtest::BlockRows;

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
    fqtest::expectAnErrorPartWayKeepsTheRowsBefore(rs, "division by zero", 8, 11, [](qint64 x) { return 120 / (12 - x); });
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
            // The DECLAREd cursor (psqlODBC's own, or on a read-only connection
            // the program's), not the portal a prepared statement runs in.
            const fq::Recordset rs = connection->openRecordset(
                "select count(*) from pg_cursors where name like 'SQL\\_CUR%' or name like 'formquill\\_rows\\_%'");
            EXPECT_EQ(c.cursors, rs.value(0).toLongLong()) << c.connection.toStdString();
        }
    }
}

// A record source of a read-write connection runs as the user typed it, but
// a second statement behind a query never runs inside the program's cursor:
// the server refuses it as it refuses the driver's prepared statement.
TEST_F(Postgres, ASecondStatementBehindAReadWriteQueryNeverRuns)
{
    auto setup = fq::Connection::open(pgConnection());
    setup->execute("delete from victim; insert into victim values (1), (2)");
    auto connection = fq::Connection::open(pgConnection(), fq::Access::ReadWrite);
    for (const char* source : {"select * from victim; delete from victim", "select 1 as a;delete from victim;"}) {
        try {
            fq::Recordset rs = connection->openRecordset(source);
            rs.waitForFetch();
        } catch (const fq::Error&) {
            // Refused by the server, as before: the point is what it left.
        }
        EXPECT_EQ(2, setup->openRecordset("select * from victim").recordCount()) << source;
    }
}

// On a read-write connection the program's cursor runs in autocommit's
// stead: what a select did is kept once its rows are read, undone where a
// fetch failed, and in a transaction of the user's left to the user.
TEST_F(Postgres, AReadWriteCursorEndsAsAutocommitWould)
{
    const QString table = "noted_" + QString::number(QCoreApplication::applicationPid());
    auto other = fq::Connection::open(pgConnection());
    other->execute("create table " + table + " (n integer)");
    other->execute("create function " + table + "(n integer) returns integer language sql as $$ insert into " + table
                   + " values (n) returning n $$");
    struct Case {
        QStringList before;  // run on the connection first
        QString source;
        QString error;  // of the fetch, where it fails
        QStringList after;
        qint64 kept;  // rows of the table seen from another connection at the end
    };
    const QString noted = "select " + table + "(n) from generate_series(1, 120) as n";
    const Case cases[] = {
        {{}, noted, {}, {}, 120},
        {{}, "with w as (" + noted + ") select * from w", {}, {}, 120},
        {{}, "select " + table + "(n), 1 / (n - 100) from generate_series(1, 120) as n", "division by zero", {}, 0},
        {{"begin"}, noted, {}, {}, 0},
        {{"begin"}, noted, {}, {"commit"}, 120},
        {{"begin", "rollback"}, noted, {}, {}, 120},
    };
    for (const Case& c : cases) {
        const std::string name = (c.before.join(", ") + " " + c.source).toStdString();
        auto connection = fq::Connection::open(withoutFetchChoice(pgConnection()) + "Fetch=50;");
        for (const QString& statement : c.before)
            connection->execute(statement);
        fq::Recordset rs = connection->openRecordset(c.source);
        if (c.error.isEmpty())
            rs.waitForFetch();
        else
            EXPECT_THROW(rs.waitForFetch(), fq::Error) << name;
        // The failing FETCH's rows are not handed out.
        EXPECT_EQ(c.error.isEmpty() ? 120 : 50, rs.rowsFetched()) << name;
        EXPECT_TRUE(rs.fetchError().contains(c.error)) << name << ": " << rs.fetchError().toStdString();
        rs.close();
        // No cursor outlives its rows: the count's own is the one left.
        EXPECT_EQ(1, connection->openRecordset("select count(*) from pg_cursors").value(0).toLongLong()) << name;
        for (const QString& statement : c.after)
            connection->execute(statement);
        connection->close();
        EXPECT_EQ(c.kept, other->openRecordset("select count(*) from " + table).value(0).toLongLong()) << name;
        other->execute("delete from " + table);
    }
    // A second recordset while the first still fetches shares the
    // transaction begun for the first: neither ends the other's cursor.
    auto connection = fq::Connection::open(withoutFetchChoice(pgConnection()) + "Fetch=50;");
    fq::Recordset first = connection->openRecordset("select n from generate_series(1, 500000) as n");
    first.setForwardOnly();
    fq::Recordset second = connection->openRecordset(noted);
    ASSERT_FALSE(first.fetchFinished()) << "the first recordset was read before the second opened";
    second.waitForFetch();
    EXPECT_EQ(120, second.recordCount());
    second.close();
    qint64 rows = 0;
    first.forEachRecord([&](const std::vector<fq::CellView>&) { ++rows; });
    EXPECT_EQ(500000, rows) << first.fetchError().toStdString();
    first.close();
    connection->close();
    EXPECT_EQ(120, other->openRecordset("select count(*) from " + table).value(0).toLongLong());
    other->execute("drop function " + table + "(integer)");
    other->execute("drop table " + table);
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

// Values of every kind of type, with NULLs, non-ASCII text and a text past
// what a block holds of it: psqlODBC gives those of types other than
// character ones as their text, which must come out as the typed reads and
// the native path write them.
const char* const EveryTypeToExport = R"sql(
select x as id, case when x <> 2 then x * 10000000000 end as big,
  case when x <> 2 then (12345678901234567890.123456789 * x)::numeric end as exact,
  case when x <> 2 then -x - 0.5::numeric(6,3) end as amount,
  case when x <> 2 then 1 / (x * 7.0::float8) end as ratio,
  case when x <> 2 then x / 3.0::real end as single,
  case when x <> 2 then x % 2 = 0 end as flag,
  case when x <> 2 then date '2024-02-28' + x end as day,
  case when x <> 2 then time '23:59:59.5' end as at,
  case when x <> 2 then timetz '10:11:12+02' end as atzone,
  case when x <> 2 then timestamp '2024-01-01 03:04:05.000125' + x * interval '1 day' end as stamp,
  case when x <> 2 then timestamptz '2024-01-01 03:04:05+00' end as stampzone,
  case when x <> 2 then x * interval '1 day 02:03:04.5' end as span,
  case when x <> 2 then 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a1' || x end as uid_text,
  case when x <> 2 then ('a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a1' || x)::uuid end as uid,
  case when x <> 2 then 1234.5::money * x end as cash,
  case when x <> 2 then decode('00ff0' || x, 'hex') end as picture,
  case when x <> 2 then ('{"é": ' || x || '}')::json end as doc,
  case when x <> 2 then 'Émilie 😀 ' || x end as name,
  case when x = 3 then repeat('é😀', 1500) when x <> 2 then 'short' end as note
from generate_series(1, 3) as x order by x)sql";

QByteArray everyTypeExported()
{
    const QByteArray header = "id\tbig\texact\tamount\tratio\tsingle\tflag\tday\tat\tatzone\tstamp\tstampzone\tspan"
                              "\tuid_text\tuid\tcash\tpicture\tdoc\tname\tnote\r\n";
    return header
        + "1\t10000000000\t12345678901234567890.123456789\t-1.500\t0.14285714285714285\t0.3333333333333333"
          "\tFalse\t2024-02-29\t23:59:59.5\t10:11:12+02\t2024-01-02 03:04:05.000125\t2024-01-01 03:04:05"
          "\t1 day 02:03:04.5\ta0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11\tA0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11\t1234.5"
          "\t00FF01\t{\"\xc3\xa9\": 1}\t\xc3\x89milie \xf0\x9f\x98\x80 1\tshort\r\n"
        + QByteArray(19, '\t').prepend("2") + "\r\n"
        + "3\t30000000000\t37037036703703703670.370370367\t-3.500\t0.047619047619047616\t1"
          "\tFalse\t2024-03-02\t23:59:59.5\t10:11:12+02\t2024-01-04 03:04:05.000125\t2024-01-01 03:04:05"
          "\t3 days 06:09:13.5\ta0eebc99-9c0b-4ef8-bb6d-6bb9bd380a13\tA0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A13\t3703.5"
          "\t00FF03\t{\"\xc3\xa9\": 3}\t\xc3\x89milie \xf0\x9f\x98\x80 3\t"
        + QByteArray("\xc3\xa9\xf0\x9f\x98\x80").repeated(1500) + "\r\n";
}

// psqlODBC's text of whole numbers and doubles is converted here: every
// edge of their ranges, the infinities and NaN read as the driver read them.
const char* const NumbersToExport = R"sql(
select v as ratio, s as small, i as whole, b as big from (values
  ('NaN'::float8, (-32768)::smallint, (-2147483648)::integer, (-9223372036854775808)::bigint),
  ('Infinity', 32767, 2147483647, 9223372036854775807),
  ('-Infinity', 0, -1, -1),
  ('-0', null, null, null),
  (1e300, 1, 2, 3),
  (5e-324, -1, 10, 100),
  (-1.7976931348623157e308, 7, 8, 9),
  (0.1, 1, 1, 1),
  (123456789012345680000, 1, 1, 1),
  (null, 1, 1, 1)) as t(v, s, i, b))sql";

const char* const NumbersExported = "ratio\tsmall\twhole\tbig\r\n"
                                    "nan\t-32768\t-2147483648\t-9223372036854775808\r\n"
                                    "inf\t32767\t2147483647\t9223372036854775807\r\n"
                                    "-inf\t0\t-1\t-1\r\n"
                                    "-0\t\t\t\r\n"
                                    "1e+300\t1\t2\t3\r\n"
                                    "4.94065645841247e-324\t-1\t10\t100\r\n"
                                    "-1.7976931348623157e+308\t7\t8\t9\r\n"
                                    "0.1\t1\t1\t1\r\n"
                                    "1.2345678901234568e+20\t1\t1\t1\r\n"
                                    "\t1\t1\t1\r\n";

TEST_F(Postgres, TheExportWritesEveryTypeAsTheNativePathDoes)
{
    // And the same server through libpq, where the run has it.
    QStringList connections = bothFetchModes(pgConnection());
    if (const QString native = qEnvironmentVariable("FORMQUILL_PG_NATIVE_CONNECTION"); !native.isEmpty())
        connections << native;
    for (const QString& connection : connections) {
        SCOPED_TRACE(connection.toStdString());
        QTemporaryDir folder;
        const QString target = folder.path() + "/every.txt";
        const std::pair<const char*, QByteArray> cases[] = {{EveryTypeToExport, everyTypeExported()},
                                                            {NumbersToExport, NumbersExported}};
        for (const auto& [source, expected] : cases) {
            const CommandRun run =
                formquill({"export", "--connection", connection, "--source", source, "--output", target});
            ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
            EXPECT_TRUE(fqtest::sameBytes(expected, fqtest::readBytes(target)));
        }
    }
}

// Text comes as the server's UTF-8 whatever character set the locale the
// driver converts to has: ASCII (LC_ALL=C), or one PGCLIENTENCODING names.
TEST_F(Postgres, TheExportWritesTextAsUtf8WhateverTheLocalesCharacterSet)
{
    const QStringList settings[] = {{"LC_ALL=C"}, {"LC_ALL=C.UTF-8", "PGCLIENTENCODING=LATIN1"}};
    for (const QStringList& variables : settings) {
        SCOPED_TRACE(variables.join(' ').toStdString());
        QTemporaryDir folder;
        const QString target = folder.path() + "/every.txt";
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& variable : variables)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(FORMQUILL_BINARY),
                      {"export", "--connection", pgConnection(), "--source", EveryTypeToExport, "--output", target});
        const fqtest::Outcome run = fqtest::finishRun(process);
        ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
        EXPECT_TRUE(fqtest::sameBytes(everyTypeExported(), fqtest::readBytes(target)));
    }
}

TEST_F(Postgres, NumbersReadBackWithTheSeparatorTheFormatAsksFor)
{
    fqtest::expectNumbersReadBack(pgConnection(), fqtest::PostgresNumbers);
}

TEST_F(Postgres, AScriptWithAFailingLineGoesOnWithKeepGoing)
{
    fqtest::expectAScriptGoesOnWithKeepGoing(pgConnection(), "script_" + QString::number(QCoreApplication::applicationPid()),
                                             "does not exist");
}

// Prepared or sent at once, and through the program's own cursor, which
// begins its transaction with the DECLARE and ends it with the commit.
TEST_F(Postgres, AScriptsSelectLinesRunOnceEachAsWritten)
{
    for (const QString& connection : bothFetchModes(pgConnection())) {
        SCOPED_TRACE(connection.toStdString());
        fqtest::expectAScriptsSelectsRunOnceEach(connection,
                                                 "script_once_" + QString::number(QCoreApplication::applicationPid()),
                                                 [](const QString& sequence) { return "nextval('" + sequence + "')"; });
    }
}

TEST_F(Postgres, AScriptsTransactionHoldsItsChanges)
{
    fqtest::expectAScriptsTransactionHolds(pgConnection(), "script_tx_" + QString::number(QCoreApplication::applicationPid()));
}

TEST_F(Postgres, AScriptSplitByStatementsRunsADollarQuotedFunctionWhole)
{
    fqtest::expectADollarQuotedScriptRunsWhole(pgConnection(),
                                               "split_" + QString::number(QCoreApplication::applicationPid()));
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
        if (!server_.available())
            GTEST_SKIP() << "FORMQUILL_PG_HOOK is not set; run under scripts/with-postgres";
        const fqtest::Outcome started = server_.start("lost");
        ASSERT_EQ(0, started.exitCode) << started.err.toStdString();
        connection_ = QString::fromUtf8(started.out).trimmed();
        ASSERT_FALSE(connection_.isEmpty());
        if (GetParam())
            connection_ = withoutFetchChoice(connection_);
    }

    fqtest::LostServer server_{"FORMQUILL_PG_HOOK"};
    QString connection_;
};

TEST_P(PostgresServerLoss, AnOpenConnectionReportsTheLossClearly)
{
    fqtest::expectTheLossReportedClearly(connection_,
                                         {"create table t (n integer)", "insert into t select generate_series(1, 1000)"},
                                         [this] { server_.stop(); });
}

TEST_P(PostgresServerLoss, ACommandWaitingOnTheServerEndsWithAnError)
{
    fqtest::expectAWaitingCommandEnds(connection_, "select pg_sleep(600)", [this] { server_.stop(); });
}

// psqlODBC's own cursor died in SQLFetch when the connection went while the
// rows of one of its FETCHes arrived: a crash in one run of two to eight,
// on the export's read-only connection and on a script's read-write one.
TEST_P(PostgresServerLoss, AServerLostMidFetchEndsTheExportEveryTime)
{
    if (!GetParam())
        GTEST_SKIP() << "whole results are read before the first line is written";
    fqtest::expectAPostgresServerLostMidFetchEndsEveryTime(connection_, [this] { server_.stop(); },
                                                          [this] { server_.restart(); });
}

INSTANTIATE_TEST_SUITE_P(FetchModes, PostgresServerLoss, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ThroughACursor" : "WholeResults";
                         });

TEST_F(Postgres, FieldsAreReadWithoutTheRows)
{
    fqtest::expectFieldsWithoutRows(pgConnection(), {"select * from orders", "select count(*) as n from orders"},
                                    fqtest::postgresEndlessSource());
    fqtest::expectGenerateReadsNoRows(pgConnection(), fqtest::postgresEndlessSource());
}

// Editing the grid's rows: change, add, delete, NULL, conflicts, a failing
// save, read-only record sources, quoted names and exact values.
fqtest::EditPath editPath() { return {pgConnection(), fqtest::EditDialect::PostgreSQL, "edit_odbc_"}; }

TEST_F(Postgres, EditsSave) { fqtest::expectChangesSave(editPath()); }
TEST_F(Postgres, EditsConflictsAreReported) { fqtest::expectConflictsReported(editPath()); }
TEST_F(Postgres, EditsAFailingSaveRollsBack) { fqtest::expectAFailingSaveRollsBack(editPath(), "duplicate key value"); }
TEST_F(Postgres, EditsReadOnlySourcesSayWhy) { fqtest::expectReadOnlySourcesSayWhy(editPath()); }
TEST_F(Postgres, EditsQuotedNamesSave) { fqtest::expectQuotedNamesSave(editPath()); }
TEST_F(Postgres, EditsValuesAreExact) { fqtest::expectValuesExact(editPath()); }

} // namespace
