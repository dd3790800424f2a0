/*
 * Drives fq::Connection through unixODBC and the SQLite3 driver, and tests the helpers that adjust
 * connection strings and build record sources. The fixture's tests share one database file, made
 * once for the suite and left unchanged; tests that need other data or file names work in a
 * scratch folder. They follow a connection string through to field types, values, table lists and
 * error messages. Two tests point ODBCINI at an odbc.ini of their own and restore it at the end,
 * because the variable belongs to the whole process.
 */
#include "data/OdbcBackend.h"

#include "common/Error.h"
#include "data/Connection.h"
#include "data/SqliteFixture.h"
#include "support/TestSupport.h"
#include "data/TableList.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fqtest::odbcConnection;

// A SQLite file read through unixODBC and the SQLite3 ODBC driver.
class OdbcBackend : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The tests rely on exact rows and table names,
    // so a test that changes data must use a file of its own.
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        path = folder->path() + "/shop.db";
        // Several values are chosen for what they would reveal. 9007199254740993 is 2^53 + 1,
        // which a double cannot hold, so a detour through floating point would change it. In
        // "order lines", zeroblob(6000) gives 12,000 hex digits, or 6,000 pairs of 00, and each
        // pair becomes two characters of 2 and 4 bytes in UTF-8: 36,000 bytes in one value. The
        // second row of kinds sets only column a, and sets it to null.
        fqtest::makeSqliteFile(path,
            "create table kinds (a integer, b bigint, c smallint, d tinyint, e bit, f boolean, g real,"
            " h double, i varchar(10), j text, k date, l time, m timestamp, n blob, o varbinary(4),"
            " p longvarbinary);"
            "insert into kinds values (42, 9007199254740993, -7, 200, 1, 0, 1.5, -0.25, 'Émilie', '',"
            " '2024-01-02', '03:04:05', '2024-01-02 03:04:05', x'00ff10', x'01', null);"
            "insert into kinds (a) values (null);"
            "create table \"order lines\" (id integer, note text);"
            "insert into \"order lines\" values (1, replace(hex(zeroblob(6000)), '00', 'é😀'));"
            "insert into \"order lines\" values (2, null);"
            "create table pictures (id integer, data blob);"
            "insert into pictures values (1, zeroblob(20000));"
            "create view big_kinds as select * from kinds where a > 10;");
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the folder with the database in it.
        delete folder;
        folder = nullptr;
    }

    // Each call opens a connection of its own, so the tests share the file but no connection
    // state.
    static std::shared_ptr<fq::Connection> open() { return fq::Connection::open(odbcConnection(path)); }

    static inline QTemporaryDir* folder = nullptr;
    static inline QString path;
};

TEST_F(OdbcBackend, TheDriversSqlTypesGiveTheAdoTypes)
{
    auto connection = open();
    const fq::Recordset rs = connection->openRecordset("select * from kinds");
    struct Expected {
        const char* column;
        int type;
        qint64 definedSize;  // -1: the driver's column size, not checked here
    };
    // The rows follow the column order of the create table statement, because the loop below pairs
    // them by index. A column added to kinds needs its row at the same place here.
    const Expected expected[] = {
        {"a", fq::adInteger, 4},          // SQL_INTEGER
        {"b", fq::adBigInt, 8},           // SQL_BIGINT
        {"c", fq::adSmallInt, 2},         // SQL_SMALLINT
        {"d", fq::adUnsignedTinyInt, 1},  // SQL_TINYINT
        {"e", fq::adBoolean, 2},          // SQL_BIT
        {"f", fq::adBoolean, 2},
        {"g", fq::adDouble, 8},           // SQL_DOUBLE
        {"h", fq::adDouble, 8},
        {"i", fq::adVarChar, 10},         // SQL_VARCHAR, the column size
        {"j", fq::adLongVarChar, -1},     // SQL_LONGVARCHAR
        {"k", fq::adDBDate, 6},           // SQL_TYPE_DATE
        {"l", fq::adDBTime, 6},           // SQL_TYPE_TIME
        {"m", fq::adDBTimeStamp, 16},     // SQL_TYPE_TIMESTAMP
        {"n", fq::adBinary, -1},          // SQL_BINARY
        {"o", fq::adVarBinary, 4},        // SQL_VARBINARY, the column size
        {"p", fq::adLongVarBinary, -1},   // SQL_LONGVARBINARY
    };
    // An ASSERT, because the loop runs to the recordset's field count and would read past the end
    // of the array if the table had more columns than rows here.
    ASSERT_EQ(static_cast<int>(std::size(expected)), rs.fieldCount());
    for (int i = 0; i < rs.fieldCount(); ++i) {
        EXPECT_EQ(expected[i].column, rs.field(i).name);
        EXPECT_EQ(expected[i].type, rs.field(i).type) << expected[i].column;
        if (expected[i].definedSize >= 0)
            EXPECT_EQ(expected[i].definedSize, rs.field(i).definedSize) << expected[i].column;
        else
            EXPECT_GT(rs.field(i).definedSize, 0) << expected[i].column;
    }
}

TEST_F(OdbcBackend, ValuesArriveWithTheirKind)
{
    auto connection = open();
    fq::Recordset rs = connection->openRecordset("select * from kinds");
    EXPECT_EQ(2, rs.recordCount());
    EXPECT_EQ(qint64(42), rs.value(0).toLongLong());
    // The kind is checked apart from the value, as toLongLong() would also convert a double or a
    // text. The exact value then shows that no rounding to 9007199254740992 took place.
    EXPECT_EQ(QMetaType::LongLong, rs.value(1).typeId());
    EXPECT_EQ(qint64(9007199254740993), rs.value(1).toLongLong());
    EXPECT_EQ(qint64(-7), rs.value(2).toLongLong());
    EXPECT_EQ(qint64(200), rs.value(3).toLongLong());
    EXPECT_EQ(qint64(1), rs.value(4).toLongLong());
    EXPECT_EQ(qint64(0), rs.value(5).toLongLong());
    EXPECT_EQ(QMetaType::Double, rs.value(6).typeId());
    EXPECT_EQ(1.5, rs.value(6).toDouble());
    EXPECT_EQ(-0.25, rs.value(7).toDouble());
    EXPECT_EQ(QString::fromUtf8("Émilie"), rs.value(8).toString());
    // toString() gives an empty text for a null value as well, so the null check has to stand on
    // its own.
    EXPECT_FALSE(rs.value(9).isNull());
    EXPECT_EQ(QString(""), rs.value(9).toString());
    EXPECT_EQ("2024-01-02", rs.value(10).toString());
    EXPECT_EQ("03:04:05", rs.value(11).toString());
    // Only the start is compared, so a fraction after the seconds is accepted.
    EXPECT_TRUE(rs.value(12).toString().startsWith("2024-01-02 03:04:05")) << rs.value(12).toString().toStdString();
    // The length is given because the first byte is zero: taken as a C string, the literal would
    // end before it began.
    EXPECT_EQ(QByteArray("\x00\xff\x10", 3), rs.value(13).toByteArray());
    EXPECT_EQ(QByteArray("\x01", 1), rs.value(14).toByteArray());
    EXPECT_TRUE(rs.value(15).isNull());
    rs.moveNext();
    // The second row was inserted with a null in its first column and nothing for the others, so
    // each field has to be null.
    for (int i = 0; i < rs.fieldCount(); ++i)
        EXPECT_TRUE(rs.value(i).isNull()) << i;
}

TEST_F(OdbcBackend, LongValuesArriveWhole)
{
    auto connection = open();
    // The order by fixes which row comes first: the long text has id 1 and the null has id 2.
    fq::Recordset text = connection->openRecordset("select note from [order lines] order by id");
    QString expected;
    // Each round adds three UTF-16 units, one for the letter and a surrogate pair for the emoji,
    // so the whole is 18,000 units long. If such a value is fetched in pieces, a piece can end
    // inside a character, and a wrong join would show in the comparison.
    for (int i = 0; i < 6000; ++i)
        expected += QString::fromUtf8("é😀");
    // The sizes are compared first, so a lost or doubled piece shows as a plain number before the
    // two long texts are printed.
    EXPECT_EQ(expected.size(), text.value(0).toString().size());
    EXPECT_EQ(expected, text.value(0).toString());
    text.moveNext();
    EXPECT_TRUE(text.value(0).isNull());

    const fq::Recordset blob = connection->openRecordset("select data from pictures");
    // The 20,000 bytes are zeros, so a reader that took a zero byte for the end of the data would
    // return too few.
    EXPECT_EQ(QByteArray(20000, '\0'), blob.value(0).toByteArray());
}

// A case whose two strings are equal says that the function must leave the string as it was given.
struct CursorFetchCase {
    QString given;
    QString expected;
};

TEST(OdbcPostgresCursorFetch, PsqlOdbcStringsGetCursorFetchUnlessTheyChoose)
{
    QTemporaryDir scratch;
    const QString ini = scratch.path() + "/odbc.ini";
    // Three data sources: one that names just the PostgreSQL driver and a server, one that also
    // sets UseDeclareFetch, and one for SQLite. A string with only a DSN shows none of this, so
    // the answer for it has to come from this file.
    fqtest::writeBytes(ini, "[fqpg]\nDriver=PostgreSQL Unicode\nServer=127.0.0.1\n"
                            "[fqpgchosen]\nDriver=PostgreSQL Unicode\nUseDeclareFetch=0\n"
                            "[fqlite]\nDriver=SQLite3\nDatabase=/nowhere.db\n");
    const QByteArray oldIni = qgetenv("ODBCINI");
    // qgetenv gives an empty array both for an unset variable and for an empty one; this flag
    // keeps the two apart for the restore at the end.
    const bool hadIni = qEnvironmentVariableIsSet("ODBCINI");
    qputenv("ODBCINI", QFile::encodeName(ini));

    const QString added = "UseDeclareFetch=1;Fetch=1000;";
    // The pairs go at the end, after a semicolon if the string lacks one: "Server=db" becomes
    // "Server=db;UseDeclareFetch=1;Fetch=1000;". A string with its own fetch size keeps it and
    // gets UseDeclareFetch=1 alone, for Fetch=50 as for A7=50. A string or data source that
    // already decides on UseDeclareFetch comes back unchanged, whichever way it is spelt. So does
    // a DSN that odbc.ini does not have.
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

    // The checks above are EXPECTs, which carry on after a failure, so a wrong case still reaches
    // this restore and later tests see the old variable.
    if (hadIni)
        qputenv("ODBCINI", oldIni);
    else
        qunsetenv("ODBCINI");
}

TEST_F(OdbcBackend, TablesListTheDriversTypes)
{
    auto connection = open();
    std::vector<std::pair<QString, QString>> seen;
    for (const fq::TableInfo& table : connection->tables())
        seen.emplace_back(table.name, table.type);
    const std::vector<std::pair<QString, QString>> expected = {
        {"kinds", "TABLE"}, {"order lines", "TABLE"}, {"pictures", "TABLE"}, {"big_kinds", "VIEW"}};
    // Each expected pair is searched for, so the order and any further tables the driver reports
    // do not matter here. The listTables() check after it is strict: exactly the three tables, in
    // this order, without the view big_kinds.
    for (const auto& row : expected)
        EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), row)) << row.first.toStdString();
    EXPECT_EQ(QStringList({"kinds", "order lines", "pictures"}), fq::listTables(odbcConnection(path)));
}

TEST_F(OdbcBackend, TheProviderPairIsDroppedAndTheCompleteStringReadBack)
{
    // MSDASQL is the name of ADO's provider for ODBC. It means nothing to an ODBC driver, so the
    // pair must be gone from the string that is read back, in upper or lower case.
    auto connection = fq::Connection::open("Provider=MSDASQL;" + odbcConnection(path));
    EXPECT_TRUE(connection->connectionString().contains("Database=" + path)) << connection->connectionString().toStdString();
    EXPECT_FALSE(connection->connectionString().contains("Provider", Qt::CaseInsensitive));
    // The driver name in braces must work like the bare one. Three is the number of tables without
    // the view.
    EXPECT_EQ(3, fq::listTables("Driver={SQLite3};Database=" + path).size());
}

TEST_F(OdbcBackend, RecordSourcesUseBracketsForSqlite)
{
    auto connection = open();
    // The same statement is expected from an open connection and, at the end of the test, from the
    // free function that gets only a connection string. The name has a space, so the query in
    // between works only if the brackets are right.
    const QString source = connection->recordSourceForTable("order lines");
    EXPECT_EQ("select * from [order lines]", source);
    EXPECT_EQ(2, connection->openRecordset(source).recordCount());
    EXPECT_EQ("select * from [order lines]", fq::recordSourceForTable(odbcConnection(path), "order lines"));
}

TEST_F(OdbcBackend, ExecuteCountsRowsAndStatementsWithoutColumnsGiveAClosedRecordset)
{
    QTemporaryDir scratch;
    // A file of its own, because this test changes rows and adds a table.
    const QString file = scratch.path() + "/scratch.db";
    fqtest::makeSqliteFile(file, "create table t (x integer);");
    auto connection = fq::Connection::open(odbcConnection(file));
    EXPECT_EQ(3, connection->execute("insert into t values (1), (2), (3)"));
    // The rows are 1, 2 and 3. The condition takes 2 and 3, so two rows are counted and become 20
    // and 30, which gives the sum 1 + 20 + 30 = 51 at the end.
    EXPECT_EQ(2, connection->execute("update t set x = x * 10 where x > 1"));
    // A create table has no result columns; the caller gets a recordset that is not open, and no
    // Error.
    EXPECT_FALSE(connection->openRecordset("create table u (y text)").isOpen());
    EXPECT_EQ(51, connection->openRecordset("select sum(x) from t").value(0).toLongLong());
}

TEST_F(OdbcBackend, ErrorsCarryTheDriversMessage)
{
    auto connection = open();
    try {
        connection->openRecordset("selec * from kinds");
        // Reached only if the call did not throw. Without it the catch block would be skipped and
        // the test would pass with nothing checked.
        ADD_FAILURE() << "no error";
    } catch (const fq::Error& e) {
        EXPECT_TRUE(e.description().contains("syntax error")) << e.what();
    }
    try {
        connection->execute("insert into nowhere values (1)");
        ADD_FAILURE() << "no error";
    } catch (const fq::Error& e) {
        EXPECT_TRUE(e.description().contains("no such table: nowhere")) << e.what();
    }
    try {
        fq::Connection::open("Driver=No Such Driver;Database=" + path);
        ADD_FAILURE() << "no error";
    } catch (const fq::Error& e) {
        // No driver gets loaded here, so the text comes from opening the connection and must still
        // name the driver that was asked for.
        EXPECT_TRUE(e.description().contains("No Such Driver")) << e.what();
    }
}

// One table name with the database's name and its identifier quote, and the statement that must
// come out.
struct SourceCase {
    const char* table;
    const char* dbms;
    const char* quote;
    const char* expected;
};

TEST(OdbcRecordSource, BracketsForTheDatabasesThatTakeThemElsewhereBareOrQuoted)
{
    // SQLite cannot escape a ] inside brackets, so a name that has one goes between backquotes,
    // with inner backquotes doubled: x] `y becomes `x] ``y`. SQL Server and Access double the
    // bracket instead: a]b becomes [a]]b]. For the other databases a name of letters, digits and
    // underscores that does not start with a digit stays bare. Other names are put in the given
    // quote, doubled where it occurs inside, so 9lives becomes `9lives`.
    const SourceCase cases[] = {
        {"orders", "SQLite", "\"", "select * from [orders]"},
        {"order lines", "SQLite", "\"", "select * from [order lines]"},
        {"orders", "Microsoft SQL Server", "\"", "select * from [orders]"},
        {"order lines", "Microsoft SQL Server", "\"", "select * from [order lines]"},
        {"orders", "ACCESS", "`", "select * from [orders]"},
        {"a]b", "SQLite", "\"", "select * from `a]b`"},
        {"x] `y", "SQLite", "\"", "select * from `x] ``y`"},
        {"a]b", "ACCESS", "`", "select * from [a]]b]"},
        {"x] union select k from [y", "Microsoft SQL Server", "\"", "select * from [x]] union select k from [y]"},
        {"orders", "PostgreSQL", "\"", "select * from orders"},
        {"Order_Lines2", "PostgreSQL", "\"", "select * from Order_Lines2"},
        {"_x", "MySQL", "`", "select * from _x"},
        {"order lines", "PostgreSQL", "\"", "select * from \"order lines\""},
        {"9lives", "MariaDB", "`", "select * from `9lives`"},
        {"order-lines", "MySQL", "`", "select * from `order-lines`"},
        {"say \"hi\"", "PostgreSQL", "\"", "select * from \"say \"\"hi\"\"\""},
        {"", "PostgreSQL", "\"", "select * from \"\""},
    };
    for (const SourceCase& c : cases)
        EXPECT_EQ(c.expected, fq::odbcRecordSource(c.table, c.dbms, c.quote)) << c.table << " / " << c.dbms;
}

TEST(OdbcBrackets, ANameWithABracketOpensItsOwnTableAndNoOther)
{
    QTemporaryDir scratch;
    const QString file = scratch.path() + "/names.db";
    // Table y holds the row that must not turn up when a longer name merely mentions y.
    fqtest::makeSqliteFile(file,
        "create table \"a]b\" (x integer); insert into \"a]b\" values (1);"
        "create table y (k text); insert into y values ('secret');");
    // The checks run once through the plain SQLite connection and once through ODBC, and both must
    // build the same statement.
    for (const QString& connectionString : {fqtest::sqliteConnection(file), odbcConnection(file)}) {
        auto connection = fq::Connection::open(connectionString);
        const QString source = connection->recordSourceForTable("a]b");
        EXPECT_EQ("select * from `a]b`", source) << connectionString.toStdString();
        fq::Recordset rs = connection->openRecordset(source);
        EXPECT_EQ(1, rs.recordCount()) << connectionString.toStdString();
        EXPECT_EQ(1, rs.value(0).toLongLong()) << connectionString.toStdString();
        // Once "select * from [x] union select k from [y]": the rows of y.
        const QString injected = connection->recordSourceForTable("x] union select k from [y");
        EXPECT_THROW(connection->openRecordset(injected), fq::Error) << injected.toStdString();
    }
}

struct TooLongCase {
    QString connectionString;
    QString key;    // named in the message
    QString limit;  // named in the message
};

TEST(OdbcLengths, OverlongNamesValuesAndStringsAreRefusedBeforeOdbcSeesThem)
{
    const QString pg = "Driver={PostgreSQL Unicode};Server=127.0.0.1;";
    // The euro sign is one UTF-16 unit but three bytes in UTF-8, which tells a limit counted in
    // characters from one counted in bytes.
    const QString euros(6000, QChar(0x20ac));  // 18,000 bytes of UTF-8
    // Some rows are just one over: 256 against 255, 33 against 32, 4097 against 4096. The last row
    // has two values of 3000 characters, each under 4096, so no single value is refused. Together
    // they take 18,000 bytes, and it is the limit of 16384 for the whole string that must be
    // named.
    const TooLongCase cases[] = {
        {"Driver={" + QString(4000, 'x') + "}", "Driver", "255"},          // aborted the driver manager
        {"Driver=" + QString(256, 'x'), "Driver", "255"},
        {pg + "Database=" + QString(64000, 'x'), "Database", "4096"},       // crashed psqlODBC
        {"DSN=" + QString(33, 'x'), "DSN", "32"},
        {"Driver=SQLite3;Database=:memory:;PWD=" + QString(4097, 'x'), "PWD", "4096"},
        {pg + "Database=" + euros.left(3000) + ";PWD=" + euros.left(3000), "connection string", "16384"},
    };
    for (const TooLongCase& c : cases) {
        try {
            fq::Connection::open(c.connectionString);
            ADD_FAILURE() << "no error for " << c.key.toStdString();
        } catch (const fq::Error& e) {
            EXPECT_TRUE(e.description().contains(c.key)) << e.what();
            // The limit is checked together with the words before it, because a bare "32" or "255"
            // could also occur elsewhere in a message.
            EXPECT_TRUE(e.description().contains("the most this program hands to ODBC is " + c.limit)) << e.what();
        }
    }
}

TEST(OdbcLengths, StringsAtTheLimitsGoToOdbc)
{
    // Each is one character shorter than a string refused in the test above. No such driver or
    // data source exists, so opening still fails, but the error must not be the one about lengths.
    const QString limits[] = {
        "Driver=" + QString(255, 'x'),
        "DSN=" + QString(32, 'x'),
    };
    for (const QString& connectionString : limits) {
        try {
            fq::Connection::open(connectionString);
            ADD_FAILURE() << "opened " << connectionString.toStdString();
        } catch (const fq::Error& e) {
            EXPECT_FALSE(e.description().contains("the most this program")) << e.what();
        }
    }
    // A password of exactly 4096 characters can be tested by success: the database opens and
    // answers a query.
    auto connection = fq::Connection::open("Driver=SQLite3;Database=:memory:;PWD=" + QString(4096, 'x'));
    EXPECT_EQ(7, connection->openRecordset("select 7").value(0).toLongLong());
}

// The SQLite ODBC driver would create these files, empty.
TEST(OdbcSqliteFiles, AMissingDatabaseIsReportedAndNotCreated)
{
    QTemporaryDir scratch;
    const QString missing = scratch.path() + "/missing.db";
    const QString existing = scratch.path() + "/there.db";
    fqtest::makeSqliteFile(existing, "create table t (x integer); insert into t values (5);");
    // A user odbc.ini of the test's own, read through unixODBC.
    const QString ini = scratch.path() + "/odbc.ini";
    // One source names its driver by name and the other by the path of its library, so the driver
    // has to be recognised as SQLite in either form.
    fqtest::writeBytes(ini, "[fqmissing]\nDriver=SQLite3\nDatabase=" + missing.toUtf8() + "\n"
                            "[fqthere]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\nDatabase="
                            + existing.toUtf8() + "\n");
    const QByteArray oldIni = qgetenv("ODBCINI");
    const bool hadIni = qEnvironmentVariableIsSet("ODBCINI");
    qputenv("ODBCINI", QFile::encodeName(ini));

    // The same missing file is named in five ways: plainly, with braces and a driver in small
    // letters, under another driver name, through a data source, and beside a data source. In the
    // last one the Database key in the string must win over the existing file in odbc.ini, and
    // FQTHERE must find [fqthere].
    const QString refused[] = {
        "Driver=SQLite3;Database=" + missing,
        "Driver={sqlite3};Database={" + missing + "}",
        "Driver=SQLite;Database=" + missing,
        "DSN=fqmissing",
        "DSN=FQTHERE;Database=" + missing,
    };
    for (const QString& connectionString : refused) {
        try {
            fq::Connection::open(connectionString);
            ADD_FAILURE() << "opened " << connectionString.toStdString();
        } catch (const fq::Error& e) {
            // The whole message is compared, so the path must appear without its braces, and for
            // DSN=fqmissing it must have been read from odbc.ini.
            EXPECT_EQ("The database file \"" + missing + "\" does not exist.", e.description());
        }
        // Checked after each attempt, since a file created by one string would let the next one
        // open.
        EXPECT_FALSE(QFileInfo::exists(missing)) << connectionString.toStdString();
    }
    const QString opened[] = {"Driver=SQLite3;Database=" + existing, "DSN=fqthere"};
    for (const QString& connectionString : opened)
        EXPECT_EQ(5, fq::Connection::open(connectionString)->openRecordset("select x from t").value(0).toLongLong())
            << connectionString.toStdString();
    // :memory: is not a file name, so the check for a missing file must let it pass.
    EXPECT_EQ(1, fq::Connection::open("Driver=SQLite3;Database=:memory:")->openRecordset("select 1").value(0).toLongLong());

    // Put back for the tests that run later in this process; a variable that was not set before is
    // removed again and not left empty.
    if (hadIni)
        qputenv("ODBCINI", oldIni);
    else
        qunsetenv("ODBCINI");
}

} // namespace
