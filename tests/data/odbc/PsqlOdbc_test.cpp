/*
 * Checks two functions that work on ODBC connection strings for PostgreSQL: one appends cursor
 * settings to a string that leads to psqlODBC, and the other reads the number of rows to fetch
 * from a string. Both tests run a table of cases and need no server. The first also needs data
 * sources to look up, so it writes an odbc.ini to a temporary folder and points ODBCINI at it
 * while its cases run.
 */
#include "data/odbc/PsqlOdbc.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct CursorFetchCase {
    QString given;
    QString expected;
};

TEST(OdbcPostgresCursorFetch, PsqlOdbcStringsGetCursorFetchUnlessTheyChoose)
{
    QTemporaryDir scratch;
    const QString ini = scratch.path() + "/odbc.ini";
    // fqpg names the driver alone, fqpgchosen brings its own UseDeclareFetch, and fqlite has
    // another driver, so the DSN cases below depend on this file being read.
    fqtest::writeBytes(ini, "[fqpg]\nDriver=PostgreSQL Unicode\nServer=127.0.0.1\n"
                            "[fqpgchosen]\nDriver=PostgreSQL Unicode\nUseDeclareFetch=0\n"
                            "[fqlite]\nDriver=SQLite3\nDatabase=/nowhere.db\n");
    // qgetenv gives an empty array for an unset variable and for an empty one alike, so whether it
    // was set is kept apart and the end of the test can restore either state.
    const QByteArray oldIni = qgetenv("ODBCINI");
    const bool hadIni = qEnvironmentVariableIsSet("ODBCINI");
    qputenv("ODBCINI", QFile::encodeName(ini));

    const QString added = "UseDeclareFetch=1;Fetch=1000;";
    const CursorFetchCase cases[] = {
        {"Driver={PostgreSQL Unicode};Server=db", "Driver={PostgreSQL Unicode};Server=db;" + added},
        {"Driver={PostgreSQL ANSI};Server=db;", "Driver={PostgreSQL ANSI};Server=db;" + added},
        {"Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;", "Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;" + added},
        {"DSN=fqpg;Uid=me;", "DSN=fqpg;Uid=me;" + added},
        {"Driver={PostgreSQL Unicode};Fetch=50;", "Driver={PostgreSQL Unicode};Fetch=50;UseDeclareFetch=1;"},
        {"Driver={PostgreSQL Unicode};A7=50;", "Driver={PostgreSQL Unicode};A7=50;UseDeclareFetch=1;"},
        // The user's own choice, in any of psqlODBC's spellings, or the data source's.
        {"Driver={PostgreSQL Unicode};usedeclarefetch=0;", "Driver={PostgreSQL Unicode};usedeclarefetch=0;"},
        {"Driver={PostgreSQL Unicode};B6=0;", "Driver={PostgreSQL Unicode};B6=0;"},
        {"Driver={PostgreSQL Unicode};CX=1c502bb;", "Driver={PostgreSQL Unicode};CX=1c502bb;"},
        {"DSN=fqpgchosen;", "DSN=fqpgchosen;"},
        // Other drivers are left alone, for PostgreSQL too.
        {"Driver=SQLite3;Database=/x.db", "Driver=SQLite3;Database=/x.db"},
        {"Driver={Other PostgreSQL Driver};Server=db", "Driver={Other PostgreSQL Driver};Server=db"},
        {"DSN=fqlite;", "DSN=fqlite;"},
        {"DSN=nosuchsource;", "DSN=nosuchsource;"},
    };
    for (const CursorFetchCase& c : cases)
        EXPECT_EQ(c.expected, fq::withPostgresCursorFetch(c.given)) << c.given.toStdString();

    if (hadIni)
        qputenv("ODBCINI", oldIni);
    else
        qunsetenv("ODBCINI");
}

struct FetchRowsCase {
    QString connection;
    int rows;
};

TEST(OdbcPostgresCursorFetch, TheOwnCursorFetchesTheStringsFetchSize)
{
    // A missing, zero or unreadable size gives 1000. UseDeclareFetch is not needed: Fetch=50 alone
    // gives 50.
    const FetchRowsCase cases[] = {
        {"Driver={PostgreSQL Unicode};UseDeclareFetch=1;Fetch=1000;", 1000},
        {"Driver={PostgreSQL Unicode};Fetch=50;", 50},
        {"Driver={PostgreSQL Unicode};A7=70;", 70},
        {"Driver={PostgreSQL Unicode};", 1000},
        {"Driver={PostgreSQL Unicode};Fetch=0;", 1000},
        {"Driver={PostgreSQL Unicode};Fetch=many;", 1000},
    };
    for (const FetchRowsCase& c : cases)
        EXPECT_EQ(c.rows, fq::postgresFetchRows(c.connection)) << c.connection.toStdString();
}

} // namespace
