/*
 * Checks how a PostgreSQL connection string is translated for libpq and written back, without a
 * server. Going in, its keys become libpq keywords with their values, or a failure that names the
 * key. Coming back, the text loses its password and gains the host, port, database and user that
 * the connection reached. The last test checks that the provider's name picks the native backend.
 */
#include "data/postgres/PostgresNames.h"

#include "common/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> pairs(const QString& connectionString)
{
    const fq::PostgresParameters p = fq::postgresParameters(fq::ConnectionString(connectionString));
    std::vector<std::string> joined;
    // Keyword and value belong together by index, so values must be at least as long as keywords.
    // The order is kept, so the cases compare it too.
    for (std::size_t i = 0; i < p.keywords.size(); ++i)
        joined.push_back(p.keywords[i] + "=" + p.values[i]);
    return joined;
}

TEST(PostgresNames, TheUsualKeysAndLibpqsOwnBecomeLibpqsKeywords)
{
    struct Case {
        const char* connectionString;
        std::vector<std::string> expected;
    };
    // Braces hold a value together: {a;b} is the one password a;b, not the end of a pair.
    const Case cases[] = {
        {"Provider=PostgreSQL;Host=db.example;Port=5433;Database=shop;User ID=ann;Password=p",
         {"host=db.example", "port=5433", "dbname=shop", "user=ann", "password=p", "client_encoding=UTF8"}},
        {"provider=postgresql;SERVER=h;Initial Catalog=d;UID=u;PWD={a;b}",
         {"host=h", "dbname=d", "user=u", "password=a;b", "client_encoding=UTF8"}},
        // libpq's own keywords, in any case; empty values left to libpq.
        {"Provider=PostgreSQL;dbname=d;sslmode=require;Application_Name=fq;Host=;Password=",
         {"dbname=d", "sslmode=require", "application_name=fq", "client_encoding=UTF8"}},
        // The text is read as UTF-8 whatever the string asks.
        {"Provider=PostgreSQL;client_encoding=LATIN1", {"client_encoding=UTF8"}},
        {"Provider=PostgreSQL", {"client_encoding=UTF8"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, pairs(c.connectionString)) << c.connectionString;
}

TEST(PostgresNames, AKeyLibpqDoesNotKnowIsNamed)
{
    const QString failure = fqtest::failureOf([] { pairs("Provider=PostgreSQL;Host=h;Trusted_Connection=yes"); });
    EXPECT_TRUE(failure.contains("\"Trusted_Connection\"")) << failure.toStdString();
}

TEST(PostgresNames, TheStringReadBackHasNoPasswordAndNamesTheServerReached)
{
    const fq::PostgresReached reached{"127.0.0.1", "5432", "shop", "ann"};
    struct Case {
        const char* given;
        const char* readBack;
    };
    // Only what the string leaves out is appended, whatever spelling it used: dbname=shop keeps
    // Database from being added. An empty Host= counts as left out, so the host reached follows it
    // and both stay in the text.
    const Case cases[] = {
        {"Provider=PostgreSQL;Host=127.0.0.1;Port=5432;Database=shop;User ID=ann;Password=secret",
         "Provider=PostgreSQL;Host=127.0.0.1;Port=5432;Database=shop;User ID=ann"},
        {"Provider=PostgreSQL;PWD=secret;dbname=shop", "Provider=PostgreSQL;dbname=shop;Host=127.0.0.1;Port=5432;User ID=ann"},
        {"Provider=PostgreSQL;", "Provider=PostgreSQL;Host=127.0.0.1;Port=5432;Database=shop;User ID=ann"},
        {"Provider=PostgreSQL;password=x;Host=", "Provider=PostgreSQL;Host=;Host=127.0.0.1;Port=5432;Database=shop;User ID=ann"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.readBack, fq::postgresReadBack(fq::ConnectionString(c.given), reached)) << c.given;
}

TEST(PostgresNames, TheProviderChoosesTheNativeBackend)
{
    EXPECT_EQ(fq::ConnectionString::Backend::Postgres,
              fq::ConnectionString("Provider=PostgreSQL;Host=h").backend());
    EXPECT_EQ(fq::ConnectionString::Backend::Postgres, fq::ConnectionString("provider = postgresql ").backend());
    // Database names a database on the server here, not a file to open.
    EXPECT_TRUE(fq::ConnectionString("Provider=PostgreSQL;Database=shop").databaseFile().isEmpty());
}

} // namespace
