/*
 * Checks how a MariaDB connection string is taken apart and written back, without a server.
 * Strings go through ConnectionString into mariadbParameters(), which accepts several spellings of
 * a key and refuses what it does not know. mariadbReadBack() goes the other way, joining the given
 * string with what the connection settled.
 */
#include "data/mariadb/MariadbNames.h"

#include "common/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Puts all parameters into one string, so that a case can show a missing one as an empty place.
QString described(const QString& connectionString)
{
    const fq::MariadbParameters p = fq::mariadbParameters(fq::ConnectionString(connectionString));
    return QStringList{p.server, QString::number(p.port), p.socket, p.database, p.user, p.password}.join('|');
}

TEST(MariadbNames, TheUsualKeysAreTaken)
{
    struct Case {
        const char* connectionString;
        const char* expected; // server|port|socket|database|user|password
    };
    // Braces let a value hold a semicolon, as in {a;b}. A port left out or empty reads as 0.
    const Case cases[] = {
        {"Provider=MariaDB;Server=db.example;Port=3307;Database=shop;User ID=ann;Password=p",
         "db.example|3307||shop|ann|p"},
        {"provider=mysql;HOST=h;Initial Catalog=d;UID=u;PWD={a;b}", "h|0||d|u|a;b"},
        {"Provider=MariaDB;Data Source=h;User=u;Socket=/run/s.sock;Port=", "h|0|/run/s.sock||u|"},
        {"Provider=MariaDB", "|0||||"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, described(c.connectionString)) << c.connectionString;
}

TEST(MariadbNames, AnUnknownKeyOrABadPortIsNamed)
{
    for (const char* text :
         {"Provider=MariaDB;Colour=blue", "Provider=MariaDB;Port=eighty", "Provider=MariaDB;Port=70000"}) {
        // 70000 is a number but past 65535, the highest port.
        const QString failure = fqtest::failureOf([&] { fq::mariadbParameters(fq::ConnectionString(text)); });
        EXPECT_TRUE(failure.contains("Colour") || failure.contains("eighty") || failure.contains("70000"))
            << failure.toStdString();
    }
}

TEST(MariadbNames, TheStringReadBackHoldsNoPasswordAndWhatWasSettled)
{
    fq::MariadbParameters reached;
    reached.server = "localhost";
    reached.port = 3306;
    reached.database = "shop";
    reached.user = "ann";
    struct Case {
        const char* given;
        const char* expected;
    };
    // Keys keep their spelling and order, and only what is missing is appended: UID=u keeps ann
    // out. An empty Host stays, but still counts as missing, so Server is added.
    const Case cases[] = {
        {"Provider=MariaDB;Server=h;Port=1;Database=d;User ID=u;Password=secret",
         "Provider=MariaDB;Server=h;Port=1;Database=d;User ID=u"},
        {"Provider=MySQL;UID=u;PWD=secret;", "Provider=MySQL;UID=u;Server=localhost;Port=3306;Database=shop"},
        {"Provider=MariaDB;Host=;Initial Catalog=x",
         "Provider=MariaDB;Host=;Initial Catalog=x;Server=localhost;Port=3306;User ID=ann"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, fq::mariadbReadBack(fq::ConnectionString(c.given), reached)) << c.given;
}

TEST(MariadbNames, BothProvidersChooseTheBackend)
{
    for (const char* text : {"Provider=MariaDB", "provider = mysql ", "Provider=MYSQL;Server=h"}) {
        // Neither case nor blanks around the key and value matter.
        EXPECT_EQ(fq::ConnectionString::Backend::Mariadb, fq::ConnectionString(text).backend()) << text;
        EXPECT_TRUE(fq::ConnectionString(text).databaseFile().isEmpty()) << text;
    }
}

} // namespace
