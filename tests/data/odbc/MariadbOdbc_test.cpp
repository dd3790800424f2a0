/*
 * Checks three functions that each take an ODBC connection string and return it with one more key
 * at the end: NO_CACHE, CHARSET or CONN_TIMEOUT. Each test runs one function over a table of
 * strings and compares whole results. A string that names MariaDB's driver gains the key, while
 * one that already makes the choice, names another driver or gives only an unknown DSN must come
 * back unchanged.
 */
#include "data/odbc/MariadbOdbc.h"

#include <gtest/gtest.h>

namespace {

TEST(MariadbOdbc, TheConnectorIsAskedToStreamUnlessTheStringChooses)
{
    struct Case {
        const char* given;
        const char* expected;
    };
    // The driver is recognised by its braced name or by its library's path. A string without a
    // final semicolon gets one before the key: "Server=h" becomes "Server=h;NO_CACHE=1;".
    const Case cases[] = {
        {"Driver={MariaDB Unicode};Server=h;Database=d;", "Driver={MariaDB Unicode};Server=h;Database=d;NO_CACHE=1;"},
        {"Driver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so;Server=h",
         "Driver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so;Server=h;NO_CACHE=1;"},
        // The user's choice, under either name, or among OPTION's flags.
        {"Driver={MariaDB Unicode};Server=h;NO_CACHE=0;", "Driver={MariaDB Unicode};Server=h;NO_CACHE=0;"},
        {"Driver={MariaDB Unicode};STREAMRS=0", "Driver={MariaDB Unicode};STREAMRS=0"},
        {"Driver={MariaDB Unicode};Option=3;", "Driver={MariaDB Unicode};Option=3;"},
        // Other drivers' strings are theirs.
        {"Driver={PostgreSQL Unicode};Server=h;", "Driver={PostgreSQL Unicode};Server=h;"},
        {"Driver=SQLite3;Database=/tmp/x.db", "Driver=SQLite3;Database=/tmp/x.db"},
        {"DSN=no_such_source_here", "DSN=no_such_source_here"},
    };
    // EXPECT_EQ lets the later cases run after a mismatch, and the printed input tells which one
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, fq::withMariadbStreaming(c.given)) << c.given;
}

TEST(MariadbOdbc, TheConnectorIsAskedForUtf8mb4UnlessTheStringChooses)
{
    struct Case {
        const char* given;
        const char* expected;
    };
    // The lower-case "charset=latin1" must count as the user's choice, so key names match whatever
    // their case.
    const Case cases[] = {
        {"Driver={MariaDB Unicode};Server=h;Database=d;",
         "Driver={MariaDB Unicode};Server=h;Database=d;CHARSET=utf8mb4;"},
        {"Driver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so;Server=h",
         "Driver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so;Server=h;CHARSET=utf8mb4;"},
        {"Driver={MariaDB Unicode};Server=h;charset=latin1;", "Driver={MariaDB Unicode};Server=h;charset=latin1;"},
        {"Driver={PostgreSQL Unicode};Server=h;", "Driver={PostgreSQL Unicode};Server=h;"},
        {"DSN=no_such_source_here", "DSN=no_such_source_here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, fq::withMariadbCharset(c.given)) << c.given;
}

// The connector ignores SQL_ATTR_LOGIN_TIMEOUT; its own key is what bounds
// the wait for a server that never answers.
TEST(MariadbOdbc, TheConnectorIsGivenAConnectTimeoutUnlessTheStringChooses)
{
    struct Case {
        const char* given;
        const char* expected;
    };
    // An unchanged string is not tidied either: "conn_timeout=60" keeps its value and gains no
    // final semicolon.
    const Case cases[] = {
        {"Driver={MariaDB Unicode};Server=h;", "Driver={MariaDB Unicode};Server=h;CONN_TIMEOUT=15;"},
        {"Driver={MariaDB Unicode};Server=h;conn_timeout=60", "Driver={MariaDB Unicode};Server=h;conn_timeout=60"},
        {"Driver={PostgreSQL Unicode};Server=h;", "Driver={PostgreSQL Unicode};Server=h;"},
        {"DSN=no_such_source_here", "DSN=no_such_source_here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, fq::withMariadbConnectTimeout(c.given)) << c.given;
}

} // namespace
