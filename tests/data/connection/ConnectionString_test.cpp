/*
 * Pins down how a connection string is split into key and value pairs and what is then derived
 * from them: the backend, the database file, and the text without its provider or password. Most
 * tests run a table of input strings through a freshly constructed ConnectionString, whose
 * constructor does the parsing and raises fq::Error on text it can't split. Masking and unmasking
 * are static and take raw text instead, so they also work on strings the constructor refuses.
 * Several tests pass the same text to Connection::open as well, which must refuse what the parser
 * or the backend choice refuses.
 */
#include "data/connection/ConnectionString.h"

#include "common/Error.h"
#include "data/connection/Connection.h"

#include <gtest/gtest.h>

namespace {

using fq::ConnectionString;
using Backend = fq::ConnectionString::Backend;

struct ValueCase {
    QString text;
    QString key;
    QString expected;
};

TEST(ConnectionString, ValuesByKeyWithoutRegardToCase)
{
    // Spaces around keys and unquoted values are dropped. A value that opens with a quote or a
    // brace runs to its closing mark, so a ";" inside doesn't end it, and a doubled closing mark
    // stands for one: {a}}b} reads a}b. A brace further inside, as in /tmp/{x}.db, is plain text.
    // The empty piece in ";;" is skipped, and an absent key reads as empty text.
    const ValueCase cases[] = {
        {"Provider=SQLite;Data Source=/tmp/a.db", "Data Source", "/tmp/a.db"},
        {"Provider=SQLite;Data Source=/tmp/a.db", "data source", "/tmp/a.db"},
        {"PROVIDER=sqlite;DATA SOURCE=/tmp/a.db", "Provider", "sqlite"},
        {" Provider = SQLite ; Data Source = /tmp/a.db ;", "Data Source", "/tmp/a.db"},
        {"Data Source=\"/tmp/a;b.db\";Provider=SQLite", "Data Source", "/tmp/a;b.db"},
        {"Data Source='/tmp/a;b.db'", "Data Source", "/tmp/a;b.db"},
        {"Driver={SQLite3};Database={/tmp/a;b.db}", "Database", "/tmp/a;b.db"},
        {"Driver={SQLite3};Database={/tmp/a;b.db}", "Driver", "SQLite3"},
        {"Pwd=\"say \"\"hi\"\";\"", "PWD", "say \"hi\";"},
        {"Pwd={a}}b}", "Pwd", "a}b"},
        {"Provider=SQLite;Data Source=/tmp/{x}.db", "Data Source", "/tmp/{x}.db"},
        {"Provider=SQLite;;Data Source=x", "Data Source", "x"},
        {"Provider=SQLite", "Data Source", ""},
    };
    for (const ValueCase& c : cases) {
        const ConnectionString parsed(c.text);
        EXPECT_EQ(c.expected, parsed.value(c.key)) << c.text.toStdString() << " / " << c.key.toStdString();
        // Parsing leaves the text itself alone: the case with outer spaces and a trailing ";" must
        // come back with both.
        EXPECT_EQ(c.text, parsed.text());
    }
    EXPECT_TRUE(ConnectionString("provider=SQLite").has("PROVIDER"));
    EXPECT_FALSE(ConnectionString("DSN=x").has("Provider"));
}

TEST(ConnectionString, MalformedTextIsAClearError)
{
    // Each string breaks one rule: a quote or brace left open, a "}" with no opening brace, text
    // after a closing quote, a piece without "=", or an empty key.
    const QString cases[] = {
        "Provider=SQLite;Data Source=\"/tmp/a.db",
        "Provider=SQLite;Data Source='/tmp/a.db",
        "Driver={SQLite3;Database=/tmp/a.db",
        "Driver=SQLite3};Database=/tmp/a.db",
        "Data Source=\"/tmp/a.db\"x;Provider=SQLite",
        "Provider=SQLite;just text",
        "=SQLite",
    };
    for (const QString& text : cases) {
        try {
            ConnectionString parsed(text);
            ADD_FAILURE() << "no error for " << text.toStdString();
        } catch (const fq::Error& e) {
            EXPECT_TRUE(e.description().contains("malformed")) << e.what();
            // The text appears in full here because no case holds a password; one that does is
            // shown masked, as MalformedMessageMasksThePassword checks.
            EXPECT_TRUE(e.description().contains(text)) << e.what();
        }
        EXPECT_THROW(fq::Connection::open(text), fq::Error) << text.toStdString();
    }
}

// This parser takes a key's first value and a driver may take its last: an
// export checked against one database while writing over the other.
TEST(ConnectionString, AKeyGivenTwiceIsRefusedHoweverItIsSpelled)
{
    struct Case {
        QString text;
        QString key;
    };
    // Keys are compared after trimming and without regard to case, so "Database " and "Database"
    // collide, as do DBQ and dbq. DBQ and Database are still two different keys, though either may
    // name a file. The expected key is spelled as in its second appearance: "Data Source" followed
    // by "data source" is reported as "data source".
    const Case cases[] = {
        {"Driver=SQLite3;Database =/tmp/b.db;Database=/tmp/a.db", "Database"},
        {"Provider=SQLite;Data Source=/tmp/a.db;data source=/tmp/b.db", "data source"},
        {" DSN = shop ; dsn=other", "dsn"},
        {"Provider=SQLite;Provider=MSDASQL;DSN=shop", "Provider"},
        {"Driver={SQLite3};DBQ=/tmp/a.db;Database=/tmp/c.db;dbq=\"/tmp/b;c.db\"", "dbq"},
        {"Provider=PostgreSQL;Host=db;Database=shop;HOST=other", "HOST"},
        {"Pwd=a;PWD=b", "PWD"},
    };
    for (const Case& c : cases) {
        // Yields the error's description, or empty text when nothing was raised. Empty text then
        // fails the check below, so a string wrongly accepted needs no separate branch.
        const QString reported = [&] {
            try {
                ConnectionString parsed(c.text);
            } catch (const fq::Error& e) {
                return e.description();
            }
            return QString();
        }();
        EXPECT_TRUE(reported.contains("gives the key " + c.key + " twice"))
            << c.text.toStdString() << ": " << reported.toStdString();
        EXPECT_THROW(fq::Connection::open(c.text), fq::Error) << c.text.toStdString();
    }
    // Keys that differ, if only inside, are two keys.
    EXPECT_EQ(ConnectionString("Data Source=a;DataSource=b;Data  Source=c").value("DataSource"), "b");
}

TEST(ConnectionString, TheProviderChoosesTheBackend)
{
    // A string without a Provider goes to ODBC, even an empty one, since DSN and Driver strings
    // carry none. The provider's name is matched in any case, and MSDASQL also with its version
    // suffix ".1".
    const std::pair<QString, Backend> cases[] = {
        {"Provider=SQLite;Data Source=/tmp/a.db", Backend::Sqlite},
        {"provider=sqlite;data source=/tmp/a.db", Backend::Sqlite},
        {"Provider=MSDASQL;DSN=shop", Backend::Odbc},
        {"Provider=MSDASQL.1;DSN=shop", Backend::Odbc},
        {"DSN=shop", Backend::Odbc},
        {"Driver={SQLite3};Database=/tmp/a.db", Backend::Odbc},
        {"", Backend::Odbc},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\shop.mdb", Backend::Jet},
    };
    for (const auto& [text, backend] : cases)
        EXPECT_EQ(backend, ConnectionString(text).backend()) << text.toStdString();
}

TEST(ConnectionString, AnUnknownProviderIsAnErrorNamingIt)
{
    for (const QString& text : {QString("Provider=SQLOLEDB.1;Data Source=server"),
                                QString("Provider=OraOLEDB.Oracle;Data Source=x")}) {
        // Read outside the try block: an unknown provider is no parse error, so construction must
        // succeed here and only choosing the backend may fail.
        const QString provider = ConnectionString(text).value("Provider");
        // Attempt 0 asks for the backend directly and attempt 1 goes through Connection::open;
        // both must raise an error that quotes the provider as written, suffix included, and names
        // providers that would work.
        for (auto attempt : {0, 1}) {
            try {
                if (attempt == 0)
                    ConnectionString(text).backend();
                else
                    fq::Connection::open(text);
                ADD_FAILURE() << "no error for " << text.toStdString();
            } catch (const fq::Error& e) {
                EXPECT_TRUE(e.description().contains("\"" + provider + "\"")) << e.what();
                EXPECT_TRUE(e.description().contains("SQLite")) << e.what();
                EXPECT_TRUE(e.description().contains("MSDASQL")) << e.what();
            }
        }
    }
}

TEST(ConnectionString, WithoutProviderKeepsEveryOtherPairAsWritten)
{
    // The remaining pairs keep their quotes and braces, because a value such as {/tmp/a;b.db}
    // would split at its ";" without them. The pairs are joined again with ";", so a trailing one
    // disappears, and a string holding only a provider becomes empty.
    const std::pair<QString, QString> cases[] = {
        {"Provider=MSDASQL;Driver={SQLite3};Database=/tmp/a.db", "Driver={SQLite3};Database=/tmp/a.db"},
        {"DSN=shop;provider=MSDASQL.1;UID=ada;", "DSN=shop;UID=ada"},
        {"Provider=MSDASQL;Database=\"/tmp/a;b.db\"", "Database=\"/tmp/a;b.db\""},
        {"Driver={SQLite3};Database={/tmp/a;b.db}", "Driver={SQLite3};Database={/tmp/a;b.db}"},
        {"Provider=MSDASQL", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(expected, ConnectionString(text).withoutProvider()) << text.toStdString();
}

TEST(ConnectionString, WithoutPasswordTakesOutEveryPasswordPairWhateverItHolds)
{
    // The kept field is the text expected once the password pairs are gone; key is what
    // passwordKey() returns, spelled as in the text, or empty where there is no password.
    struct Case {
        QString text;
        QString kept;
        QString key;
    };
    // Pwd and Password are different keys, so one string may hold both without counting as a
    // repeat. Both are then removed, while passwordKey() gives the first: PassWord in the case
    // that ends with pwd=again. The key sslpassword counts as a password here too.
    const Case cases[] = {
        {"Provider=SQLite;Data Source=/tmp/a.db;Pwd=secret", "Provider=SQLite;Data Source=/tmp/a.db", "Pwd"},
        {"DSN=shop;PWD={se;cret};UID=ada", "DSN=shop;UID=ada", "PWD"},
        {"Driver={PostgreSQL Unicode};password=\"a;b\"\"c\";Server=db", "Driver={PostgreSQL Unicode};Server=db",
         "password"},
        {" PassWord = 'x;y' ;Database=shop;pwd=again", "Database=shop", "PassWord"},
        {"DSN=shop;UID=ada;", "DSN=shop;UID=ada", ""},
        {"Pwd=only", "", "Pwd"},
        // Keys that only contain the word are not passwords.
        {"DSN=shop;PwdHint=x;OldPassword=y", "DSN=shop;PwdHint=x;OldPassword=y", ""},
        {"Provider=PostgreSQL;Host=db;sslpassword=k3y", "Provider=PostgreSQL;Host=db", "sslpassword"},
    };
    for (const auto& c : cases) {
        const ConnectionString parsed(c.text);
        EXPECT_EQ(c.kept, parsed.withoutPassword()) << c.text.toStdString();
        EXPECT_EQ(c.key, parsed.passwordKey()) << c.text.toStdString();
    }
}

// Shown anywhere, a secret's value reads ****, in a string that parses and
// in one that does not (whose message shows it).
TEST(ConnectionString, MaskedShowsNoSecretWhetherOrNotTheStringParses)
{
    // Only the value is replaced: "password = TopSecret3 ;" becomes "password =****;", keeping the
    // space before "=" and losing those around the value. An empty or blank password stays as it
    // is, so a reader can still tell that none was given.
    const std::pair<QString, QString> cases[] = {
        {"DSN=shop;UID=ada;PWD=TopSecret3;", "DSN=shop;UID=ada;PWD=****;"},
        {"Provider=PostgreSQL;Host=db;password = TopSecret3 ;sslpassword=k3y",
         "Provider=PostgreSQL;Host=db;password =****;sslpassword=****"},
        {"Pwd={Top;Secret}}3};Server=x", "Pwd=****;Server=x"},
        {"Pwd=\"Top;\"\"Secret\";Server=x", "Pwd=****;Server=x"},
        {"Pwd='Top;Secret' junk;Server=x", "Pwd=****;Server=x"},
        {"Pwd=;Server=x;Password= ", "Pwd=;Server=x;Password= "},
        {"DSN=shop;PwdHint=x;OldPassword=y", "DSN=shop;PwdHint=x;OldPassword=y"},
        // Malformed: an unclosed brace before the password does not hide it.
        {"Driver={PostgreSQL Unicode;Server=127.0.0.1;Pwd=TopSecret3",
         "Driver={PostgreSQL Unicode;Server=127.0.0.1;Pwd=****"},
        // An unclosed quote or brace of the password itself: masked to the end.
        {"Server=x;Pwd={Top;Secret;Database=y", "Server=x;Pwd=****"},
        {"Server=x;Pwd=\"Top;Secret", "Server=x;Pwd=****"},
        // A password cut at an unquoted ";": the bare pieces after it too.
        {"Pwd=Top;Secret;;3;Server=x", "Pwd=****;Server=x"},
        // A password inside another key's braces, as a typo may leave it.
        {"Driver={x;Pwd=TopSecret3};Server=y", "Driver={x;Pwd=****};Server=y"},
        {"just text with no pairs", "just text with no pairs"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(expected, ConnectionString::masked(text)) << text.toStdString();
        // Checked apart from the expected text, so that a mistake in the table can't let a piece
        // of such a secret through, for instance the part after the ";" in "Pwd=Top;Secret;;3".
        EXPECT_FALSE(ConnectionString::masked(text).contains("Secret")) << text.toStdString();
    }
}

TEST(ConnectionString, MalformedMessageMasksThePassword)
{
    // The fault lies before, in or after the password, since the message shows the whole string
    // wherever parsing stopped.
    const QString cases[] = {
        "Driver={PostgreSQL Unicode;Server=127.0.0.1;Pwd=TopSecret3",
        "Server=x;Pwd=\"TopSecret3",
        "Server=x;Pwd=Top;Secret3;Database=y",
        "Pwd=TopSecret3;Server=x;just text",
        "Pwd=TopSecret3;Server={x",
    };
    for (const QString& text : cases) {
        try {
            ConnectionString parsed(text);
            ADD_FAILURE() << "no error for " << text.toStdString();
        } catch (const fq::Error& e) {
            EXPECT_TRUE(e.description().contains("malformed")) << e.what();
            // The message must carry exactly what masked() returns, so the rest of the string
            // stays readable for finding the mistake.
            EXPECT_TRUE(e.description().contains(ConnectionString::masked(text))) << e.what();
            EXPECT_FALSE(e.description().contains("Secret3")) << e.what();
        }
    }
}

// The box shows the masked string; what the user accepts from it goes to
// the driver with the real password.
TEST(ConnectionString, UnmaskedKeepsTheRealPasswordWhereTheMaskWasLeft)
{
    struct Case {
        QString original;
        QString edited;
        QString expected;
    };
    // The braces are part of what must be restored: without them the password would end at its
    // ";".
    const QString real = "DSN=shop;UID=ada;PWD={Top;Secret3}";
    // Only exactly four stars count as the mask; five are a typed password. A mask takes the
    // original's value even when the key changed from PWD to Password, and with two secrets each
    // key gets its own. With no password in the original, the mask stays. A malformed original
    // comes back when the edit equals its masked form; changing Server=y to Server=z leaves the
    // mask in place.
    const Case cases[] = {
        {real, "DSN=shop;UID=ada;PWD=****", real},
        {real, "DSN=other;UID=ada;PWD=****", "DSN=other;UID=ada;PWD={Top;Secret3}"},
        {real, "DSN=shop;UID=ada;Password=****;Database=x", "DSN=shop;UID=ada;Password={Top;Secret3};Database=x"},
        {real, "DSN=shop;UID=bob;PWD=typed", "DSN=shop;UID=bob;PWD=typed"},
        {real, "DSN=shop;UID=ada;PWD=*****", "DSN=shop;UID=ada;PWD=*****"},
        {real, "DSN=shop;UID=ada", "DSN=shop;UID=ada"},
        {"DSN=shop", "DSN=shop;PWD=****", "DSN=shop;PWD=****"},
        {"Pwd=a;sslpassword=b", "Pwd=****;sslpassword=****;Host=h", "Pwd=a;sslpassword=b;Host=h"},
        {"Driver={x;Server=y;Pwd=TopSecret3", "Driver={x;Server=y;Pwd=****", "Driver={x;Server=y;Pwd=TopSecret3"},
        {"Driver={x;Server=y;Pwd=TopSecret3", "Driver={x;Server=z;Pwd=****", "Driver={x;Server=z;Pwd=****"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ConnectionString::unmasked(c.edited, c.original)) << c.edited.toStdString();
}

TEST(ConnectionString, APasswordLeftOutIsNoPasswordKeyAtAll)
{
    // What counts is whether the key is there, not its value: "PWD=" states an empty password and
    // so leaves nothing out. Unlike in withoutPassword(), sslpassword doesn't count here, so a
    // string with only that key still leaves the password out.
    const std::pair<QString, bool> cases[] = {
        {"DSN=shop;UID=ada", true},
        {"Provider=PostgreSQL;Host=db;sslpassword=x", true},
        {"DSN=shop;UID=ada;PWD=", false},
        {"DSN=shop;UID=ada;Password=;", false},
        {"Provider=PostgreSQL;password=x", false},
    };
    for (const auto& [text, leftOut] : cases)
        EXPECT_EQ(leftOut, ConnectionString(text).leavesPasswordOut()) << text.toStdString();
}

TEST(ConnectionString, DatabaseFileIsTheKeyThatNamesTheFile)
{
    // Data Source wins over Database for the SQLite provider, and DBQ wins over Database for the
    // MDBTools driver. With a server's driver the result is just the Database value, such as shop,
    // so a caller can't take it for a path without knowing the backend. Without such a key it is
    // empty.
    const std::pair<QString, QString> cases[] = {
        {"Provider=SQLite;Data Source=/tmp/a b.db;Database=other", "/tmp/a b.db"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/tmp/a;b.mdb\"", "/tmp/a;b.mdb"},
        {"Driver=SQLite3;Database={/tmp/a;b.db}", "/tmp/a;b.db"},
        {"Driver={MDBTools};DBQ=/tmp/c.mdb;Database=x", "/tmp/c.mdb"},
        {"Driver={PostgreSQL Unicode};Server=db;Database=shop", "shop"},
        {"DSN=shop", ""},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(expected, ConnectionString(text).databaseFile()) << text.toStdString();
}

TEST(ConnectionString, AccessWithoutTheMdbToolsDriverIsAClearError)
{
    // The outcome depends on the machine: the error is expected where the driver is absent, and
    // the test is skipped where the open succeeds.
    try {
        fq::Connection::open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/tmp/no-such-shop.mdb");
        GTEST_SKIP() << "the MDBTools ODBC driver is installed here";
    } catch (const fq::Error& e) {
        EXPECT_TRUE(e.description().startsWith("Access databases are read through the MDBTools ODBC driver"))
            << e.what();
    }
}

} // namespace
