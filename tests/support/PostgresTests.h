#pragma once

// What the PostgreSQL tests share, through psqlODBC and through libpq alike:
// the tables they read, what their rows hold, and checks that need
// PostgreSQL's own SQL.

#include "data/connection/Connection.h"
#include "support/ServerTests.h"
#include "support/StoppedRuns.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace fqtest {

// Made once per database, whichever test comes first. Tests that change
// data use tables of their own.
inline const char* const PostgresOrders = R"sql(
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

// The rows of "select * from orders order by id", value by value.
inline void expectTheOrders(fq::Recordset& rs)
{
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

// The record sources of the tables above: bare where plain, else quoted.
inline std::vector<TableSource> postgresOrdersSources()
{
    return {
        {"orders", "select * from orders", 2},
        {"order items", "select * from \"order items\"", 2},
        {"say \"hi\"", "select * from \"say \"\"hi\"\"\"", 1},
        // Bare, PostgreSQL would read it as customers.
        {"Customers", "select * from \"Customers\"", 3},
    };
}

// Statements that would commit and then write, hidden behind a first one.
inline QStringList postgresSecondStatements()
{
    return {
        "select * from victim; commit; begin read write; delete from victim; commit",
        "/* report */ commit; begin read write; delete from victim; commit; select 1",
        // A dollar quote's tag may be any character past ASCII.
        "select $€$'$€$ as x; commit; begin read write; delete from victim; commit; select $€$'$€$ as x",
    };
}

// The statements above, hidden where standard_conforming_strings is off.
inline const char* const PostgresBackslashSecondStatement =
    "select '\\'' as x; commit; begin read write; delete from victim; commit; select '\\'' as x";

// A database named name whose sessions have standard_conforming_strings
// off, made once, with its table victim of 2 rows: connection (either
// path's string for the suite's database) given back for it.
inline QString postgresBackslashDatabase(const QString& connection, const QString& name)
{
    auto setup = fq::Connection::open(connection);
    if (setup->openRecordset("select 1 from pg_database where datname = '" + name + "'").recordCount() == 0) {
        setup->execute("create database " + name);
        setup->execute("alter database " + name + " set standard_conforming_strings = off");
    }
    QString there = connection;
    there.replace("Database=fqtest;", "Database=" + name + ";");
    fq::Connection::open(there)->execute(
        "create table if not exists victim (id integer); delete from victim; insert into victim values (1), (2)");
    return there;
}

// Whether a statement holding marker runs on the server, as watched
// through watcher.
inline bool postgresRuns(fq::Connection& watcher, const QString& marker)
{
    return watcher
               .openRecordset("select pid from pg_stat_activity where state = 'active' and pid <> pg_backend_pid()"
                              " and query like '%"
                              + marker + "%'")
               .recordCount()
        > 0;
}

// SIGINT, SIGTERM or SIGHUP (a closed terminal) to an export running a long
// statement through connection ends that statement on the server too, as
// watched through watcherConnection, and then the export by the signal.
inline void expectAStoppedExportLeavesTheServer(const QString& connection, const QString& watcherConnection)
{
    const QString marker = "stop-marker-" + QString::number(QCoreApplication::applicationPid());
    auto watcher = fq::Connection::open(watcherConnection);
    const auto waitFor = [&](bool running) {
        for (int i = 0; i < 200; ++i) {
            if (postgresRuns(*watcher, marker) == running)
                return true;
            QThread::msleep(100);
        }
        return false;
    };
    for (const StopSignalCase& stop : StopSignalCases) {
        SCOPED_TRACE(stop.name);
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(FORMQUILL_BINARY),
                      {"export", "--connection", connection, "--source",
                       "select pg_sleep(60), 1 as x /* " + marker + " */", "--output", "/dev/null"});
        ASSERT_TRUE(waitFor(true)) << "the statement never ran";
        ::kill(static_cast<pid_t>(process.processId()), stop.signal);
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(stop.signal, endingSignal(process));
        EXPECT_TRUE(waitFor(false)) << "the statement runs on after the export ended";
    }
}

// A script stopped while its line sleeps on the server, as a query line
// and as a change on the run's own connection: the server's cancel is the
// stop, said once, not the line's failure, and the sleep ends on the server.
inline void expectAStoppedScriptLeavesTheServer(const QString& connection, const QString& watcherConnection)
{
    const QString marker = "script-stop-" + QString::number(QCoreApplication::applicationPid());
    auto watcher = fq::Connection::open(watcherConnection);
    watcher->execute("create table if not exists script_stop (id integer)");
    const auto running = [&] { return postgresRuns(*watcher, marker); };
    expectAStoppedScriptSaysStoppedOnce(connection, "select 1 as one", "select pg_sleep(60) /* " + marker + " */",
                                        "select 2 as two", running);
    expectAStoppedScriptSaysStoppedOnce(connection, "select 1 as one",
                                        "insert into script_stop select 1 from pg_sleep(60) /* " + marker + " */",
                                        "insert into script_stop values (1)", running);
}

// The columns expectNumbersReadBack reads, on both paths.
inline const char* const PostgresNumbers =
    "select 0.1::float8 + 0.2::float8 as d, 3.14159::real as s, -12345678901234567890.123456789::numeric as n";

// Money at its edges (64 bits of cents), beside values a double holds.
inline const char* const PostgresMoney =
    "select x.v::numeric::money as price from (values (1, '92233720368547758.07'), (2, '-92233720368547758.08'),"
    " (3, '0.07'), (4, '-5'), (5, '1234.56'), (6, '12345678901234567.89'), (7, null)) as x(i, v) order by x.i";

// PostgresMoney exported under a German locale through connection: every
// digit, the regional separator in the text format and a "." in CSV.
inline void expectMoneyExact(const QString& connection)
{
    expectGermanExports(connection, PostgresMoney,
                        {{"text",
                          "price\r\n92233720368547758,07\r\n-92233720368547758,08\r\n0,07\r\n-5\r\n1234,56\r\n"
                          "12345678901234567,89\r\n\r\n"},
                         {"csv",
                          "price\r\n92233720368547758.07\r\n-92233720368547758.08\r\n0.07\r\n-5\r\n1234.56\r\n"
                          "12345678901234567.89\r\n\r\n"}});
}

// A script split by statements runs whole through the real binary: a
// function whose dollar-quoted body holds ";", and strings read as the
// session reads them after the script's own "set standard_conforming_strings".
inline void expectADollarQuotedScriptRunsWhole(const QString& connection, const QString& table)
{
    QTemporaryDir folder;
    const QString text = "-- a function whose body holds \";\", and the file's own session setting\n"
                         "create table "
        + table
        + " (id integer, note text);\n"
          "set standard_conforming_strings = off;\n"
          "insert into "
        + table
        + " values (1, 'it\\'s; one');\n"
          "set standard_conforming_strings = on;\n"
          "create function "
        + table
        + "_add(n integer) returns integer as $$\n"
          "begin\n"
          "  insert into "
        + table
        + " values (n, 'added; by the function');\n"
          "  return n;\n"
          "end;\n"
          "$$ language plpgsql;\n"
          "select "
        + table
        + "_add(2);\n"
          "insert into "
        + table + " values (3, E'three;\\nlines'); drop function " + table + "_add(integer);\n";
    writeBytes(folder.path() + "/script.sql", text.toUtf8());
    const Outcome run = runFormquill(
        {"run-script", "--split", "statements", "--connection", connection, folder.path() + "/script.sql"});
    auto open = fq::Connection::open(connection);
    EXPECT_EQ(0, run.exitCode) << run.out.toStdString() << run.err.toStdString();
    const QStringList firstLines = {
        "create table " + table + " (id integer, note text)",
        "set standard_conforming_strings = off",
        "insert into " + table + " values (1, 'it\\'s; one')",
        "set standard_conforming_strings = on",
        "create function " + table + "_add(n integer) returns integer as $$",
        "select " + table + "_add(2)",
        "insert into " + table + " values (3, E'three;\\nlines')",
        "drop function " + table + "_add(integer)",
    };
    EXPECT_EQ(QString::fromUtf8(run.out),
              "'Success - " + firstLines.join("\r\n\r\nSuccess - ")
                  + "\r\n\r\n"
                    " ------------------ Summary ------------------ \r\nExecuted: 8 Lines\r\n");
    fq::Recordset rows = open->openRecordset("select string_agg(note, '|' order by id) from " + table);
    EXPECT_EQ(rows.value(0).toString(), "it's; one|added; by the function|three;\nlines");
    rows.close();
    open->execute("drop table " + table);
    open->close();
}

// A second server, stopped and restarted a dozen times, each time further
// into the rows of an export's read-only connection and of a script's
// read-write one: each run ends with the server's words, never a crash.
inline void expectAPostgresServerLostMidFetchEndsEveryTime(const QString& connection,
                                                          const std::function<void()>& stopServer,
                                                          const std::function<void()>& restartServer)
{
    auto open = fq::Connection::open(connection);
    open->execute("create table big as select n, md5(n::text) as t, n * 1.5 as r from generate_series(1, 1000000) n");
    open->close();
    expectAServerLostMidFetchEndsTheExport(connection, "server closed the connection unexpectedly", stopServer,
                                           restartServer, 12);
    expectAServerLostMidFetchEndsTheScript(connection, "server closed the connection unexpectedly", stopServer,
                                           restartServer, 12);
}

} // namespace fqtest
