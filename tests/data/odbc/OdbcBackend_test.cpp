#include "data/odbc/OdbcBackend.h"
#include "data/odbc/OdbcCursor.h"

#include "common/Error.h"
#include "data/connection/Connection.h"
#include "support/FieldsWithoutRows.h"
#include "data/sqlite/SqliteBackend.h"
#include "support/OdbcBlockRows.h"
#include "support/SqliteFixture.h"
#include "support/SqliteReadOnlyCases.h"
#include "support/TestSupport.h"
#include "data/connection/TableList.h"
#include "export/TextExport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace {

using fqtest::odbcConnection;

// A SQLite file read through unixODBC and the SQLite3 ODBC driver.
class OdbcBackend : public ::testing::Test {
protected:
    // Runs once before the fixture's first test. The file is shared from then on, so a test that
    // changed it would alter what the later ones find.
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        path = folder->path() + "/shop.db";
        // The first row of kinds has a value in each column but p, and the second names only a, so
        // it is null throughout. For the long note, hex(zeroblob(6000)) gives 12,000 zeros, that
        // is 6000 pairs, and each pair is replaced by é😀: 6000 repeats, or 36,000 bytes of UTF-8.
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
    // Deleting the QTemporaryDir also removes the database file from the disk.
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }

    // Each call makes a new connection: the tests share the file but not a session.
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
    // Listed in the column order of the table, since the loop matches by position. The declared
    // names are mapped by the driver first: boolean arrives like bit, and real like double.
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
    // An ASSERT, because the loop below runs to the recordset's own field count and an extra
    // column would read past the end of the array.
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
    // The value is 2^53 + 1, which a double cannot hold: had it passed through one, it would
    // arrive as 9007199254740992.
    EXPECT_EQ(QMetaType::LongLong, rs.value(1).typeId());
    EXPECT_EQ(qint64(9007199254740993), rs.value(1).toLongLong());
    EXPECT_EQ(qint64(-7), rs.value(2).toLongLong());
    // 200 does not fit a signed byte and would come out as -56 if the tinyint were read as one.
    EXPECT_EQ(qint64(200), rs.value(3).toLongLong());
    EXPECT_EQ(qint64(1), rs.value(4).toLongLong());
    EXPECT_EQ(qint64(0), rs.value(5).toLongLong());
    EXPECT_EQ(QMetaType::Double, rs.value(6).typeId());
    EXPECT_EQ(1.5, rs.value(6).toDouble());
    EXPECT_EQ(-0.25, rs.value(7).toDouble());
    EXPECT_EQ(QString::fromUtf8("Émilie"), rs.value(8).toString());
    // Empty text and null must stay apart: the column holds '', so it has a value of length 0.
    EXPECT_FALSE(rs.value(9).isNull());
    EXPECT_EQ(QString(""), rs.value(9).toString());
    EXPECT_EQ("2024-01-02", rs.value(10).toString());
    EXPECT_EQ("03:04:05", rs.value(11).toString());
    // Only the start is compared, which leaves room for a fraction after the seconds.
    EXPECT_TRUE(rs.value(12).toString().startsWith("2024-01-02 03:04:05")) << rs.value(12).toString().toStdString();
    // The length is given because the bytes start with a zero, where a plain C string would end.
    EXPECT_EQ(QByteArray("\x00\xff\x10", 3), rs.value(13).toByteArray());
    EXPECT_EQ(QByteArray("\x01", 1), rs.value(14).toByteArray());
    EXPECT_TRUE(rs.value(15).isNull());
    rs.moveNext();
    for (int i = 0; i < rs.fieldCount(); ++i)
        EXPECT_TRUE(rs.value(i).isNull()) << i;
}

TEST_F(OdbcBackend, LongValuesArriveWhole)
{
    auto connection = open();
    fq::Recordset text = connection->openRecordset("select note from [order lines] order by id");
    QString expected;
    for (int i = 0; i < 6000; ++i)
        expected += QString::fromUtf8("é😀");
    // é is one UTF-16 unit and 😀 is two, so 6000 repeats make 18,000. Comparing sizes first shows
    // a cut value as two numbers before the long texts are printed.
    EXPECT_EQ(expected.size(), text.value(0).toString().size());
    EXPECT_EQ(expected, text.value(0).toString());
    text.moveNext();
    // A null right after a long value shows that nothing of the first row is carried into the
    // second.
    EXPECT_TRUE(text.value(0).isNull());

    // The blob is zero bytes throughout, so a read that took a zero for the end of the value would
    // come back empty.
    const fq::Recordset blob = connection->openRecordset("select data from pictures");
    EXPECT_EQ(QByteArray(20000, '\0'), blob.value(0).toByteArray());
}

using fqtest::BlockRows;

// 23 rows: blocks of 5 leave a last block of 3.
const char* const Numbers = "with recursive s(x) as (select 1 union all select x + 1 from s where x < 23)";

TEST(OdbcBlocks, NumbersComeInBlocksWithTheirNulls)
{
    QTemporaryDir scratch;
    const QString file = scratch.path() + "/numbers.db";
    // Each row has exactly one null, and its column moves with x % 4: i is null at 1, b at 2, f at
    // 3 and r at 0. Row 1 is therefore null, 10000000000, 1, 0.25 and row 4 is 4, 40000000000, 0,
    // null. A null marker taken from a neighbouring row or column would show at once.
    fqtest::makeSqliteFile(file, (QByteArray("create table n (i integer, b bigint, f bit, r double); ") + Numbers
        + " insert into n select case when x % 4 <> 1 then x end, case when x % 4 <> 2 then x * 10000000000 end,"
        " case when x % 4 <> 3 then x % 2 end, case when x % 4 <> 0 then x / 4.0 end from s;").constData());
    auto connection = fq::Connection::open(odbcConnection(file));
    // Small blocks make the 23 rows cross several block boundaries. The size is set before the
    // recordset is opened, so that its fetches use it.
    const BlockRows blocks(5);
    // The counter is compared as a difference, since earlier tests in the same process may have
    // fetched blocks too.
    const qint64 before = fq::odbcBlocksFetchedForTesting();
    fq::Recordset rs = connection->openRecordset("select * from n order by rowid");
    // The row count is checked before the block counter: the six fetches can only be expected once
    // the rows are in.
    ASSERT_EQ(23, rs.recordCount());
    // Four blocks of 5, one of 3, and the fetch that finds the end.
    EXPECT_EQ(6, fq::odbcBlocksFetchedForTesting() - before);
    for (int x = 1; x <= 23; ++x, rs.moveNext()) {
        // The first of each pair says whether the row has a value in that column. The products of
        // b go past 32 bits from the start, and quarters are exact in binary, so the doubles can
        // be compared for equality.
        const std::pair<bool, QVariant> expected[] = {
            {x % 4 != 1, qint64(x)},
            {x % 4 != 2, qint64(x) * 10000000000},
            {x % 4 != 3, qint64(x % 2)},
            {x % 4 != 0, x / 4.0},
        };
        for (int c = 0; c < 4; ++c) {
            if (expected[c].first)
                EXPECT_EQ(expected[c].second, rs.value(c)) << "row " << x << " column " << c;
            else
                EXPECT_TRUE(rs.value(c).isNull()) << "row " << x << " column " << c;
        }
    }
}

// The SQLite driver stores whatever text it is given, whatever the declared
// type or size: every value comes through ODBC as the SQLite backend reads it.
TEST(OdbcBlocks, TextAndBinaryArriveWholeWhateverTheirDeclaredSize)
{
    QTemporaryDir scratch;
    const QString file = scratch.path() + "/texts.db";
    // The nulls and long values follow different remainders of x, so they fall on different places
    // in the blocks of 5. Row 1 puts the 11 characters é😀1abcdefgh in a varchar(3), row 3 puts
    // 5000 bytes in a varbinary(2) and text that is no date in a date column, and row 7 has the
    // note of 3000 repeats.
    fqtest::makeSqliteFile(file, (QByteArray("create table t (id integer, code varchar(3), note text, day date,"
        " at time, stamp timestamp, data varbinary(2), big blob); ") + Numbers
        + " insert into t select x,"
        " case x % 5 when 0 then null when 1 then 'é😀' || x || 'abcdefgh' when 2 then 'ab' else 'x' || x end,"
        " case when x % 7 = 0 then replace(hex(zeroblob(3000)), '00', 'é😀') when x % 5 = 1 then null"
        "   else 'note ' || x end,"
        " case x % 5 when 2 then null when 3 then '2024-02-30x' else date('2024-01-01', '+' || x || ' days') end,"
        " case when x % 5 = 3 then null when x % 2 = 0 then '03:04:05.5' else '03:04:05' end,"
        " case when x % 5 = 4 then null when x % 3 = 0 then '2024-01-02 03:04:05.123'"
        "   when x % 3 = 1 then '2024-01-02 03:04:05' else '2024-01-02T03:04' end,"
        " case when x % 5 = 0 then null when x % 3 = 0 then zeroblob(5000) else x'01ff' end,"
        " case when x % 4 = 0 then null else randomblob(3000 + x) end"
        " from s;").constData());
    auto odbc = fq::Connection::open(odbcConnection(file));
    // The same file opened natively supplies the expected values. The randomblob contents differ
    // from run to run, so they could not be written down here.
    auto native = fq::Connection::open(fqtest::sqliteConnection(file));
    const BlockRows blocks(5);
    fq::Recordset rs = odbc->openRecordset("select * from t order by id");
    // Both queries order by id, so that the two recordsets can be moved in step.
    fq::Recordset expected = native->openRecordset("select * from t order by id");
    ASSERT_EQ(23, rs.recordCount());
    ASSERT_EQ(expected.fieldCount(), rs.fieldCount());
    for (int x = 1; x <= 23; ++x, rs.moveNext(), expected.moveNext()) {
        for (int c = 0; c < rs.fieldCount(); ++c)
            EXPECT_EQ(expected.value(c), rs.value(c)) << "row " << x << " column " << c;
    }
    // The loop would also pass if both backends went wrong in the same way, so three values are
    // checked against what the insert must have stored.
    rs.moveFirst();
    EXPECT_EQ(QString::fromUtf8("é😀1abcdefgh"), rs.value(1).toString());
    // Positions count from 1: position 7 is the row with id 7, where x % 7 is 0 and the note is
    // the long one. Counting from 0 would land on "note 8".
    rs.setAbsolutePosition(7);
    EXPECT_EQ(QString::fromUtf8("é😀").repeated(3000), rs.value(2).toString());
    rs.setAbsolutePosition(3);
    EXPECT_EQ(QByteArray(5000, '\0'), rs.value(6).toByteArray());
}

TEST_F(OdbcBackend, TablesListTheDriversTypes)
{
    auto connection = open();
    std::vector<std::pair<QString, QString>> seen;
    for (const fq::TableInfo& table : connection->tables())
        seen.emplace_back(table.name, table.type);
    const std::vector<std::pair<QString, QString>> expected = {
        {"kinds", "TABLE"}, {"order lines", "TABLE"}, {"pictures", "TABLE"}, {"big_kinds", "VIEW"}};
    // Each expected pair has only to be among those seen, so neither the driver's order nor
    // further entries matter. The listTables check after it is exact, and the view must be left
    // out there.
    for (const auto& row : expected)
        EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), row)) << row.first.toStdString();
    EXPECT_EQ(QStringList({"kinds", "order lines", "pictures"}), fq::listTables(odbcConnection(path)));
}

TEST_F(OdbcBackend, TheProviderPairIsDroppedAndTheCompleteStringReadBack)
{
    // Provider=MSDASQL chooses ADO's bridge to ODBC and means nothing to an ODBC driver, so it
    // must be gone from the string that is read back.
    auto connection = fq::Connection::open("Provider=MSDASQL;" + odbcConnection(path));
    EXPECT_TRUE(connection->connectionString().contains("Database=" + path)) << connection->connectionString().toStdString();
    EXPECT_FALSE(connection->connectionString().contains("Provider", Qt::CaseInsensitive));
    // The driver's name works in braces too. Three are the tables; the view is not counted.
    EXPECT_EQ(3, fq::listTables("Driver={SQLite3};Database=" + path).size());
}

TEST_F(OdbcBackend, RecordSourcesUseBracketsForSqlite)
{
    auto connection = open();
    const QString source = connection->recordSourceForTable("order lines");
    // The name holds a space, so it needs quoting to be read as one name.
    EXPECT_EQ("select * from [order lines]", source);
    EXPECT_EQ(2, connection->openRecordset(source).recordCount());
    // The function that takes a connection string must give the same source as the method on an
    // open connection.
    EXPECT_EQ("select * from [order lines]", fq::recordSourceForTable(odbcConnection(path), "order lines"));
}

TEST_F(OdbcBackend, ExecuteCountsRowsAndStatementsWithoutColumnsGiveAClosedRecordset)
{
    // This test writes, so it uses a file of its own and leaves the shared one alone.
    QTemporaryDir scratch;
    const QString file = scratch.path() + "/scratch.db";
    fqtest::makeSqliteFile(file, "create table t (x integer);");
    auto connection = fq::Connection::open(odbcConnection(file));
    EXPECT_EQ(3, connection->execute("insert into t values (1), (2), (3)"));
    // Only 2 and 3 match; they become 20 and 30, which makes the sum below 1 + 20 + 30 = 51.
    EXPECT_EQ(2, connection->execute("update t set x = x * 10 where x > 1"));
    // A statement without result columns is no error here: it gives a recordset that is not open.
    EXPECT_FALSE(connection->openRecordset("create table u (y text)").isOpen());
    EXPECT_EQ(51, connection->openRecordset("select sum(x) from t").value(0).toLongLong());
}

TEST_F(OdbcBackend, ErrorsCarryTheDriversMessage)
{
    auto connection = open();
    try {
        connection->openRecordset("selec * from kinds");
        // Reached only when the call did not throw. It records the failure without leaving the
        // test, so the remaining cases still run.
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
        // No driver is loaded in this case, so the message must at least name the one that was
        // asked for.
        fq::Connection::open("Driver=No Such Driver;Database=" + path);
        ADD_FAILURE() << "no error";
    } catch (const fq::Error& e) {
        EXPECT_TRUE(e.description().contains("No Such Driver")) << e.what();
    }
}

TEST(OdbcBrackets, ANameWithABracketOpensItsOwnTableAndNoOther)
{
    QTemporaryDir scratch;
    const QString file = scratch.path() + "/names.db";
    fqtest::makeSqliteFile(file,
        "create table \"a]b\" (x integer); insert into \"a]b\" values (1);"
        "create table y (k text); insert into y values ('secret');");
    // Run natively and through ODBC, since both must quote the name in the same way.
    for (const QString& connectionString : {fqtest::sqliteConnection(file), odbcConnection(file)}) {
        auto connection = fq::Connection::open(connectionString);
        const QString source = connection->recordSourceForTable("a]b");
        // SQLite has no way to write a closing bracket inside a bracketed name, so a name that
        // contains one goes in backticks instead.
        EXPECT_EQ("select * from `a]b`", source) << connectionString.toStdString();
        fq::Recordset rs = connection->openRecordset(source);
        EXPECT_EQ(1, rs.recordCount()) << connectionString.toStdString();
        EXPECT_EQ(1, rs.value(0).toLongLong()) << connectionString.toStdString();
        // Once "select * from [x] union select k from [y]": the rows of y.
        const QString injected = connection->recordSourceForTable("x] union select k from [y");
        // Quoted as a whole, the text is the name of a table that does not exist, so opening it
        // fails instead of reading y.
        EXPECT_THROW(connection->openRecordset(injected), fq::Error) << injected.toStdString();
    }
}

// A connection string past one limit, with the parts of the message that its refusal must contain.
struct TooLongCase {
    QString connectionString;
    QString key;    // named in the message
    QString limit;  // named in the message
};

TEST(OdbcLengths, OverlongNamesValuesAndStringsAreRefusedBeforeOdbcSeesThem)
{
    const QString pg = "Driver={PostgreSQL Unicode};Server=127.0.0.1;";
    const QString euros(6000, QChar(0x20ac));  // 18,000 bytes of UTF-8
    // The 256, 33 and 4097 character values are one past their limits. Single values are checked
    // before the whole: the 64,000 character Database is refused by its key, not for the string's
    // length. In the last case each value has 3000 characters and passes under 4096, but together
    // they take 18,000 bytes, more than the 16,384 allowed for the string, which is counted in
    // bytes.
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
            EXPECT_TRUE(e.description().contains("the most this program hands to ODBC is " + c.limit)) << e.what();
        }
    }
}

TEST(OdbcLengths, StringsAtTheLimitsGoToOdbc)
{
    // Neither the driver nor the source exists, so opening still fails. The error must then come
    // from ODBC and not from the length check.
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
    // At exactly 4096 characters a value is let through, and the connection works.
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
    // One source gives its driver by name and the other by library path; either way it has to be
    // recognised as SQLite for its Database to be checked.
    fqtest::writeBytes(ini, "[fqmissing]\nDriver=SQLite3\nDatabase=" + missing.toUtf8() + "\n"
                            "[fqthere]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\nDatabase="
                            + existing.toUtf8() + "\n");
    const QByteArray oldIni = qgetenv("ODBCINI");
    // qgetenv gives an empty result both for an unset variable and for an empty one, so whether it
    // was set is kept separately for restoring it.
    const bool hadIni = qEnvironmentVariableIsSet("ODBCINI");
    // unixODBC finds the user's sources through this variable, so it is set before the first DSN
    // is opened. It belongs to the whole process and is put back at the end.
    qputenv("ODBCINI", QFile::encodeName(ini));

    // The driver is matched whatever its case, and the braces are taken off both driver and path.
    // A DSN alone has its file looked up in the ini. In the last string the source name matches in
    // capitals, and its own Database wins over the existing file that the source names.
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
            EXPECT_EQ("The database file \"" + missing + "\" does not exist.", e.description());
        }
        // Checked after each attempt, so that a file left behind is reported with the string that
        // made it.
        EXPECT_FALSE(QFileInfo::exists(missing)) << connectionString.toStdString();
    }
    const QString opened[] = {"Driver=SQLite3;Database=" + existing, "DSN=fqthere"};
    for (const QString& connectionString : opened)
        EXPECT_EQ(5, fq::Connection::open(connectionString)->openRecordset("select x from t").value(0).toLongLong())
            << connectionString.toStdString();
    // :memory: is no file, so it must not be reported as a missing one.
    EXPECT_EQ(1, fq::Connection::open("Driver=SQLite3;Database=:memory:")->openRecordset("select 1").value(0).toLongLong());

    if (hadIni)
        qputenv("ODBCINI", oldIni);
    else
        qunsetenv("ODBCINI");
}

} // namespace

namespace {

// Through the SQLite ODBC driver a lock is waited on as long as natively,
// not the driver's own 100 s; a Timeout the string gives is kept.
TEST_F(OdbcBackend, ALockIsWaitedOnAsLongAsNatively)
{
    // The string read back is checked, instead of a real lock being held for the full time.
    const QString given = fq::Connection::open(odbcConnection(path))->connectionString();
    EXPECT_TRUE(given.contains("Timeout=" + QString::number(fq::SqliteBusyTimeoutMs) + ";")) << given.toStdString();
    const QString own = fq::Connection::open(odbcConnection(path) + ";Timeout=1234")->connectionString();
    EXPECT_TRUE(own.contains("Timeout=1234;")) << own.toStdString();
}

} // namespace

namespace {

// The SQLite ODBC driver steps rows as they are read instead of reading the
// whole result before the first one, and a stop interrupts its engine.
class OdbcSqliteSteps : public ::testing::Test {
protected:
    // Runs before each test: the folder and file are ordinary members here, so no two tests share
    // them.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        fqtest::makeSqliteFile(path, "create table t (id integer, name text);"
                                     "insert into t values (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd');");
    }

    std::shared_ptr<fq::Connection> open() const
    {
        return fq::Connection::open(odbcConnection(path), fq::Access::ReadOnly);
    }

    // Must be declared before path, whose initialiser asks it for the file's name.
    QTemporaryDir folder;
    QString path = folder.filePath("steps.db");
};

// Stops the guarded work when the test has not ended it within its time (a
// minute), so that a statement the driver would run to its end (an endless
// one) cannot hang the test.
class Guard {
public:
    // Only the time is stored here; the thread is started by the initialiser of watchdog_.
    explicit Guard(std::chrono::seconds time = std::chrono::minutes(1)) : time_(time) {}
    std::stop_token token() const { return stop_.get_token(); }
    // Tells a test whether its work ended by itself or because the time ran out.
    bool fired() const { return stop_.stop_requested(); }

private:
    // The order of these members matters. The thread starts as the last one is made and reads the
    // other two, so they must exist by then. On destruction it goes first: the jthread asks its
    // thread to stop and joins it while time_ and stop_ are still alive.
    std::chrono::seconds time_;
    std::stop_source stop_;
    std::jthread watchdog_{[this](std::stop_token ended) {
        std::mutex mutex;
        std::unique_lock lock(mutex);
        // The predicate stays false and nothing notifies, so the wait ends only when the time is
        // up or when the guard is destroyed. The mutex can be local because it protects no shared
        // data.
        std::condition_variable_any().wait_for(lock, ended, time_, [] { return false; });
        // A guard destroyed in time must not ask for a stop; only the wait that ran out does.
        if (!ended.stop_requested())
            stop_.request_stop();
    }};
};

// Rows that come before a failing one arrive: the driver runs the
// statement no further than the rows read. (Rows read a block at a time,
// numbers only, go with the block that fails.)
TEST_F(OdbcSqliteSteps, TheRowsBeforeAFailingOneArrive)
{
    auto connection = open();
    // Rows 1 and 2 hand json() a valid '1'; row 3 hands it '{', which raises the error. The name
    // column is text, which keeps the rows from being fetched as a block of numbers, where the
    // first two would be lost with the third.
    const fq::Recordset rs = connection->openRecordset(
        "select id, name from t where json(case when id < 3 then '1' else '{' end) is not null");
    rs.waitForRows(2);
    EXPECT_EQ(2, rs.rowsFetched());
    EXPECT_TRUE(rs.fetchError().contains("malformed JSON")) << rs.fetchError().toStdString();
}

// An endless query gives its first rows while it runs, and ends, in the
// engine, when its recordset goes while the fetch thread is reading it.
TEST_F(OdbcSqliteSteps, AnEndlessQueryGivesRowsAndEndsWithItsRecordset)
{
    auto connection = open();
    const Guard guard;
    // Declared after the guard and the connection, so it is destroyed before both.
    const fq::CancelOnStop cancel(guard.token(), connection);
    // The rounds share one connection, so a statement that outlived its recordset would get in the
    // way of the next.
    for (int round = 0; round < 5; ++round) {
        // The recursive part returns its input again, so the four ids repeat without end.
        fq::Recordset rs = connection->openRecordset(
            "with recursive c(x) as (select id from t union all select x from c) select x from c");
        rs.setForwardOnly();
        // The wait is given the guard's token as well, so it cannot outlast the guard if the rows
        // stop coming.
        EXPECT_GE(rs.waitForRows(10000, guard.token()), 10000) << rs.fetchError().toStdString();
        EXPECT_EQ(qint64(1), rs.value(0).toLongLong());
        // The statement has no end of its own and the fetch may still be running, so closing has
        // to interrupt it.
        rs.close();
    }
    // If the guard had fired, the statement would have been ended by the guard and not by the
    // closing recordset.
    EXPECT_FALSE(guard.fired());
    EXPECT_EQ(4, connection->openRecordset("select * from t").recordCount());
}

// A column without a declared type (an expression) is stepped too, typed as
// the driver types it from the first row: an endless query of such columns
// gives its rows. (Read whole, it would grow until memory ran out; the
// guard ends that within seconds.)
TEST_F(OdbcSqliteSteps, ColumnsWithoutADeclaredTypeAreSteppedToo)
{
    auto connection = open();
    const Guard guard(std::chrono::seconds(10));
    const fq::CancelOnStop cancel(guard.token(), connection);
    fq::Recordset rs = connection->openRecordset("with recursive c(x) as (select 1 union all select x + 1 from c)"
                                                 " select x * 2 as twice, x * 0.5 as half, 'n' || x as label from c");
    rs.setForwardOnly();
    EXPECT_GE(rs.waitForRows(10000, guard.token()), 10000) << rs.fetchError().toStdString();
    // The types follow the first row, where x is 1: 2 is an integer, 0.5 a double and 'n1' text.
    const int expected[] = {fq::adInteger, fq::adDouble, fq::adVarChar};
    ASSERT_EQ(3, rs.fieldCount());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(expected[i], rs.field(i).type) << i;
    // Waiting for 10,000 rows does not move the recordset: it still stands on the first.
    EXPECT_EQ(2, rs.value(0).toLongLong());
    EXPECT_EQ("n1", rs.value(2).toString());
    rs.close();
    EXPECT_FALSE(guard.fired());
}

// A stop interrupts the statement the driver is running, and the connection
// serves the next one.
TEST_F(OdbcSqliteSteps, AStopInterruptsTheRunningStatement)
{
    auto connection = open();
    std::stop_source stop;
    // The delay lets the count get under way, so that the stop meets a running statement. The
    // thread uses stop by reference, and as a jthread declared after it, is joined before stop
    // goes.
    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    const QString error = fqtest::failureOf([&] {
        // Lives only inside the lambda, so the stop is no longer tied to the connection when the
        // next query runs.
        const fq::CancelOnStop cancel(stop.get_token(), connection);
        // Long, not endless: without the interrupt it ends with its count.
        connection->openRecordset("with recursive c(x) as (select 1 union all select x + 1 from c where x < 100000000)"
                                  " select count(*) from c");
    });
    // This is SQLite's own word for an interrupted statement, so the engine itself was stopped.
    EXPECT_TRUE(error.contains("interrupted")) << error.toStdString();
    EXPECT_EQ(4, connection->openRecordset("select * from t").recordCount());
}

// Stepping changes no type: a column without a declared type, which the
// driver types from its first row, is read as before, and so are the rest,
// whether the driver steps or the string tells it not to.
TEST_F(OdbcSqliteSteps, TheTypesAreTheDriversWhetherItStepsOrNot)
{
    // Only id is a declared column; the other four are expressions, which the driver has to type
    // from the first row.
    const char* const source = "select id, id + 1 as next, id * 0.5 as half, x'00ff' as bytes, 'a' as letter from t";
    const int expected[] = {fq::adInteger, fq::adInteger, fq::adDouble, fq::adBinary, fq::adVarChar};
    // The first string leaves StepAPI out, so stepping is switched on for it; the second turns it
    // off. The expectations are the same for both.
    for (const QString& connectionString : {odbcConnection(path), odbcConnection(path) + ";StepAPI=0"}) {
        // The connection is a temporary that is gone after this statement, so the recordset has to
        // stay readable without the test holding it.
        const fq::Recordset rs =
            fq::Connection::open(connectionString, fq::Access::ReadOnly)->openRecordset(source);
        ASSERT_EQ(static_cast<int>(std::size(expected)), rs.fieldCount());
        for (int i = 0; i < rs.fieldCount(); ++i)
            EXPECT_EQ(expected[i], rs.field(i).type) << connectionString.toStdString() << " " << i;
        EXPECT_EQ(QByteArray("\x00\xff", 2), rs.value(3).toByteArray());
        // valueAt counts from 0: row 2 is the one with id 3, and column 2 is half, so 3 * 0.5
        // gives 1.5.
        EXPECT_EQ(1.5, rs.valueAt(2, 2).toDouble());
    }
}

// The string's own StepAPI wins; without one the driver is told to step.
TEST_F(OdbcSqliteSteps, StepAPIIsAddedUnlessTheStringSetsIt)
{
    // The semicolons on both sides make the match a whole pair, not the end of a longer key or the
    // start of a longer value.
    EXPECT_TRUE(open()->connectionString().contains(";StepAPI=1;")) << open()->connectionString().toStdString();
    const QString own = fq::Connection::open(odbcConnection(path) + ";StepAPI=0")->connectionString();
    EXPECT_TRUE(own.contains(";StepAPI=0;")) << own.toStdString();
}

// The SQLite driver's columns without a declared type keep the types its
// first row gives them.
TEST_F(OdbcBackend, FieldsAreReadWithoutTheRows)
{
    fqtest::expectFieldsWithoutRows(odbcConnection(path),
                                    {"select * from kinds", "select a * 2 as twice, i || 'x' as joined from kinds",
                                     "select count(*) as n from kinds"});
}

} // namespace

namespace {

// What the file holds comes out through the SQLite ODBC driver byte for byte
// as natively, whatever a cell's storage class against its column's type:
// the driver keeps SQLite's text of each cell, NUL-ended, and converts it to
// the type asked for.
TEST(OdbcSqliteCells, EachCellExportsAsNativelyWhateverItsColumnsType)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("cells.db");
    fqtest::makeSqliteFile(path,
        "create table mixed (id integer, untyped, i int, b bigint, t text, r real, bl blob, v varchar(4));"
        "insert into mixed values"
        " (1, 42, 'text in int', 1e300, 'a' || char(0) || 'b', 2.5, x'00ff', 'X''41'''),"
        " (2, 'zz', 7, 9007199254740993, cast(x'c328ff41' as text), 'r text', 'blob text', 'longer than four'),"
        " (3, null, 2.5, -3, 'X''41''', 0.1, 5, x'41'),"
        " (4, 2.5, null, 12, null, 1e-300, null, null),"
        " (5, x'0102', x'41', 'bigtext', x'ee', 3, 2.25, 12),"
        " (6, 'É😀', 'é' || char(0), char(0), replace(hex(zeroblob(3000)), '00', 'é😀'), '', x'', ''),"
        " (7, 0.30000000000000004, 12345678901234.56, 2.2250738585072014e-308, 0.1 + 0.7, 9e999, -9e999, 1.0 / 3),"
        // Doubles that 17 digits of SQLite's printf miss by one.
        " (8, 1.7976931348623157e308, -1.1661348785953643e294, 1.1852079242837056e207, 5e-324, -0.5, 1e-5, 1e21);"
        // Numbers alone come a block at a time, each value still as stored.
        "create table numbers (i integer, r double);"
        "insert into numbers values (1, 0.5), ('zz', 'text'), (2.5, 7), (null, x'00'), (1e300, 9007199254740993);");
    const auto exported = [&](const QString& connectionString, const QString& source) {
        const QString target = folder.filePath("export.txt");
        auto connection = fq::Connection::open(connectionString, fq::Access::ReadOnly);
        fq::Recordset rs = connection->openRecordset(source);
        fq::RsToText(rs, target);
        QFile file(target);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    // The values too, which the grid shows: a double exactly as stored.
    const auto values = [&](const QString& connectionString, const QString& source) {
        auto connection = fq::Connection::open(connectionString, fq::Access::ReadOnly);
        fq::Recordset rs = connection->openRecordset(source);
        QVariantList all;
        for (; !rs.eof(); rs.moveNext()) {
            for (int c = 0; c < rs.fieldCount(); ++c)
                all << rs.value(c);
        }
        return all;
    };
    // As typed too: its ";" and a comment after it.
    for (const char* table : {"mixed", "numbers", "select * from mixed; -- as typed", "select * from numbers ;"}) {
        const QString source = QString(table).contains(' ') ? QString(table) : "select * from " + QString(table);
        const QByteArray native = exported(fqtest::sqliteConnection(path), source);
        const QVariantList nativeValues = values(fqtest::sqliteConnection(path), source);
        for (const QString& odbc : {odbcConnection(path), odbcConnection(path) + ";StepAPI=0"}) {
            EXPECT_EQ(native.toStdString(), exported(odbc, source).toStdString()) << table << " " << odbc.toStdString();
            const QVariantList odbcValues = values(odbc, source);
            ASSERT_EQ(nativeValues.size(), odbcValues.size()) << table;
            for (qsizetype v = 0; v < nativeValues.size(); ++v)
                EXPECT_EQ(nativeValues[v], odbcValues[v])
                    << table << " value " << v << ": " << nativeValues[v].toString().toStdString() << " natively, "
                    << odbcValues[v].toString().toStdString() << " through " << odbc.toStdString();
        }
    }
}

} // namespace

// Through the SQLite ODBC driver as natively: SQLite's own parser, on a
// read-only connection of its own to the file, proves the source reads
// before the driver sees it.
TEST(OdbcSqliteReadOnly, SqlitesOwnParserDecidesWhatOnlyReads)
{
    fqtest::expectSqlitesOwnVerdictOnReadOnlySources(
        [](const QString& path) { return "Driver=SQLite3;Database=" + path; });
}
