// Formquill against a real PostgreSQL server through libpq, beside the same
// database through psqlODBC: both must read the same.
//
// scripts/with-postgres exports both connection strings; without them, as in
// a developer's plain ctest run, these tests are skipped.
#include "codegen/Generators.h"
#include "common/Error.h"
#include "data/connection/Connection.h"
#include "data/connection/ConnectionString.h"
#include "data/connection/TableList.h"
#include "data/postgres/PostgresBackend.h"
#include "sql/Statements.h"
#include "support/PostgresTests.h"
#include "support/RunFormquill.h"
#include "support/GeneratedCode.h"
#include "support/EditTests.h"
#include "support/ServerTests.h"
#include "support/SqliteFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <memory>

#include <future>
#include <thread>

namespace {

// Empty when the variable is not set, which SetUp takes as the sign to skip.
QString odbcConnection() { return qEnvironmentVariable("FORMQUILL_PG_CONNECTION"); }
QString nativeConnection() { return qEnvironmentVariable("FORMQUILL_PG_NATIVE_CONNECTION"); }

// Every kind of column both ways can read, with nulls, text longer than a
// block, bytes, and the values whose text the two could write differently.
const char* const Schema = R"sql(
do $$
begin
  perform pg_advisory_xact_lock(4712);
  if to_regclass('public.native_kinds') is null then
    create table native_kinds (id integer primary key, small smallint, big bigint, flag boolean,
      amount numeric(10,2), plain numeric, ratio double precision, single real, name varchar(40),
      label varchar, long_name varchar(300), code char(3), note text, day date, at time, stamp timestamp,
      zoned timestamptz, picture bytea, token uuid, price money, doc json, span interval, letter "char");
    insert into native_kinds
    select x, x - 5, x * 10000000000, x % 2 = 0, x + 0.25, x / 3.0, x / 4.0, x / 8.0,
      'é😀' || x, 'label ' || x, repeat('n', x), 'c' || x % 10,
      case when x % 7 = 0 then repeat('é😀', 3000) else 'line ' || x || chr(13) || chr(10) || 'two' end,
      date '2024-01-01' + x, time '03:04:05' + x * interval '0.25 s',
      timestamp '2024-01-01 03:04:05' + x * interval '1 day' + (x % 3) * interval '0.000125 s',
      timestamptz '2024-06-01 03:04:05+00' + x * interval '1 hour',
      decode(lpad(to_hex(x), 2, '0'), 'hex'), md5(x::text)::uuid, x * 1.5, ('{"n":' || x || '}')::json,
      x * interval '1 minute', chr(64 + x)
    from generate_series(1, 23) as x;
    insert into native_kinds (id) values (24);
    insert into native_kinds (id, ratio, single, amount) values (25, 'NaN', '-Infinity', 'NaN');
  end if;
end $$)sql";

// A role whose own settings write money in German, dates in the German
// style, intervals in SQL's standard form and floats to 15 digits, and rows of every kind whose
// text they change. Rows 3 to 5 hold what psqlODBC itself loses (infinity,
// BC dates), so only the native path reads them whole.
const char* const SettingsSchema = R"sql(
do $$
begin
  perform pg_advisory_xact_lock(4713);
  if to_regclass('public.settings_kinds') is null then
    create table settings_kinds (id integer primary key, price money, stamp timestamp, zoned timestamptz,
      day date, at time, at_zone timetz, span interval, flags bit(8), one bit, bits varbit(20), anybits varbit,
      ratio double precision);
    insert into settings_kinds values
      (1, 1234.56, '2024-03-10 01:59:59.5', '2024-03-10 01:59:59.5+00', '2024-03-10', '01:59:59.5',
        '01:59:59.5+02', '1 year 2 mons 3 days 04:05:06.5', B'10100101', B'1', B'1011', B'101', 0.1),
      (2, 0.07, '1999-12-31 23:59:59', '1999-12-31 23:59:59-05', '1999-12-31', '23:59:59', '23:59:59-05',
        '-1 days +02:00:00', B'00000000', B'0', B'', B'1111111111', 0.30000000000000004),
      (3, -5, 'infinity', 'infinity', 'infinity', '00:00:00', '00:00:00+00', '00:00:00', B'11111111', B'1',
        B'11111111111111111111', B'0', 'NaN'),
      (4, -92233720368547758.08, '-infinity', '-infinity', '-infinity', '24:00:00', '24:00:00-12',
        '-1 years -2 mons +3 days -04:05:06', null, null, null, null, 'Infinity'),
      (5, 92233720368547758.07, '0044-03-15 12:00:00 BC', '0044-03-15 12:00:00+00 BC', '0044-03-15 BC', null,
        null, '3 days', B'00000001', B'0', B'0', B'', '-Infinity'),
      (6, -5, null, null, null, null, null, null, null, null, null, null, null),
      (7, null, null, null, null, null, null, null, null, null, null, null, null),
      (8, 12345678901234567.89, null, null, null, null, null, null, null, null, null, null, null);
  end if;
  if not exists (select 1 from pg_roles where rolname = 'fq_german') then
    create role fq_german login;
    alter role fq_german set lc_monetary = 'de_DE.UTF-8';
    alter role fq_german set DateStyle = 'German, DMY';
    alter role fq_german set IntervalStyle = 'sql_standard';
    alter role fq_german set extra_float_digits = 0;
  end if;
  grant select on settings_kinds to fq_german;
end $$)sql";

// The rows of settings_kinds that both paths read whole, and all of them.
const char* const BothExact = "select * from settings_kinds where id in (1, 2, 6, 7) order by id";
// Read over native connections only, since it takes in rows 3 to 5.
const char* const EverySetting = "select * from settings_kinds order by id";
// Its money, at the edges of 64 bits of cents too, which both paths read whole.
const char* const EveryPrice = "select id, price from settings_kinds order by id";

// A connection string of the test server as the German role.
QString asGerman(const QString& connection)
{
    // The ODBC string spells the user Uid and the native one User ID, so both are tried and one of
    // them matches. The closing semicolon is part of the pattern, so the user must be followed by
    // one. If nothing is replaced, the check below fails the test, which would otherwise run as
    // postgres and compare the default settings with themselves.
    QString german = connection;
    german.replace("Uid=postgres;", "Uid=fq_german;").replace("User ID=postgres;", "User ID=fq_german;");
    EXPECT_NE(connection, german) << "no user to replace in " << connection.toStdString();
    return german;
}

// Skips a test unless both connection strings are there, and builds the shared tables before the
// first test that runs. A fixture derived from this one has to call this SetUp first and then ask
// whether it skipped.
class PostgresNative : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (odbcConnection().isEmpty() || nativeConnection().isEmpty())
            GTEST_SKIP() << "FORMQUILL_PG_CONNECTION and FORMQUILL_PG_NATIVE_CONNECTION are not set; "
                            "run under scripts/with-postgres";
        // The lambda runs once in a process, and later tests reuse the tables. If it throws, the
        // variable stays uninitialised and the next test tries again. Test processes may start
        // together on one server: in Schema and SettingsSchema the advisory lock, held until the
        // transaction ends, lets them through one at a time, and to_regclass then shows the later
        // ones that the table is there.
        static const bool made = [] {
            auto connection = fq::Connection::open(nativeConnection());
            connection->execute(fqtest::PostgresOrders);
            connection->execute(Schema);
            connection->execute(SettingsSchema);
            return true;
        }();
        (void)made;
    }
};

TEST_F(PostgresNative, TheTableListIsTheOdbcOne)
{
    const QStringList odbc = fq::listTables(odbcConnection());
    EXPECT_TRUE(odbc.contains("native_kinds"));
    // The lists are compared whole, so the order of the names counts too.
    EXPECT_EQ(odbc, fq::listTables(nativeConnection()));
    for (fq::Access access : {fq::Access::ReadWrite, fq::Access::ReadOnly}) {
        std::vector<fq::TableInfo> both[2];
        both[0] = fq::Connection::open(odbcConnection(), access)->tables();
        both[1] = fq::Connection::open(nativeConnection(), access)->tables();
        // Asserted, since the loop indexes both lists by the size of the first.
        ASSERT_EQ(both[0].size(), both[1].size());
        for (std::size_t i = 0; i < both[0].size(); ++i) {
            EXPECT_EQ(both[0][i].name, both[1][i].name);
            EXPECT_EQ(both[0][i].type, both[1][i].type) << both[0][i].name.toStdString();
        }
    }
}

TEST_F(PostgresNative, RecordSourcesForTablesAreTheOdbcOnes)
{
    for (const char* table : {"native_kinds", "Customers", "order items", "say \"hi\""})
        EXPECT_EQ(fq::recordSourceForTable(odbcConnection(), table), fq::recordSourceForTable(nativeConnection(), table));
}

// pgbench's tables beside the same name in another schema, names the server
// folds, reserves or cannot read bare, and a schema the user may not use:
// on both paths every name listed opens its own table.
TEST_F(PostgresNative, EveryListedTableOfEverySchemaOpens)
{
    // This connection stays in the first database, because PostgreSQL does not drop a database
    // from a connection inside it. Whatever a broken-off run left is removed first, the database
    // before the role, since grants held in the database would block drop role.
    auto server = fq::Connection::open(nativeConnection());
    server->execute("drop database if exists fq_schemas with (force)");
    server->execute("drop role if exists fq_schemas_reader");
    server->execute("create database fq_schemas");
    const QString database = QString(nativeConnection()).replace("Database=fqtest;", "Database=fq_schemas;");
    // If the pattern were not found, the string would still lead to fqtest and the tables would be
    // created there, so the test stops here.
    ASSERT_NE(database, nativeConnection());
    // Each table holds one row with a number of its own, so a name that opens the wrong table
    // shows by its value: pgbench_branches gives 1 in public and 3 in the schema other. The view v
    // is in neither list of expected names.
    fq::Connection::open(database)->execute(
        "create table pgbench_branches (n int); insert into pgbench_branches values (1);"
        "create table pgbench_accounts (n int); insert into pgbench_accounts values (2);"
        "create schema other; create table other.pgbench_branches (n int); insert into other.pgbench_branches values (3);"
        "create schema \"Other Schema\"; create table \"Other Schema\".\"CamelCase\" (n int);"
        "insert into \"Other Schema\".\"CamelCase\" values (4);"
        "create table \"CamelCase\" (n int); insert into \"CamelCase\" values (5);"
        "create table \"select\" (n int); insert into \"select\" values (6);"
        "create table \"with space\" (n int); insert into \"with space\" values (7);"
        "create table \"a.b\" (n int); insert into \"a.b\" values (8);"
        "create table \"left\" (n int); insert into \"left\" values (9);"
        "create view v as select 1 as n;"
        "create schema locked; create table locked.t (n int); insert into locked.t values (10);"
        "create role fq_schemas_reader login; grant select on all tables in schema public to fq_schemas_reader;"
        "grant usage on schema other to fq_schemas_reader; grant select on other.pgbench_branches to fq_schemas_reader;");
    // Tables of public go by their bare name, those of other schemas by schema and table. The dot
    // alone does not tell them apart: a.b is one table of public with a dot in its name, while
    // other.pgbench_branches is a table in a schema.
    const std::vector<std::pair<QString, int>> everyTable = {
        {"CamelCase", 5}, {"a.b", 8}, {"left", 9}, {"pgbench_accounts", 2}, {"pgbench_branches", 1},
        {"select", 6}, {"with space", 7}, {"Other Schema.CamelCase", 4}, {"locked.t", 10}, {"other.pgbench_branches", 3},
    };
    const QString odbc = QString(odbcConnection()).replace("Database=fqtest;", "Database=fq_schemas;");
    for (const QString& connection : {database, odbc})
        fqtest::expectEachListedNameExportsItsOwnTable(connection, everyTable);
    // The reader sees only what it may read, and not locked.t at all.
    for (QString connection : {database, odbc}) {
        // The loop variable is a copy, so the user can be changed in it. The reader was granted
        // public's tables and other.pgbench_branches but no use of "Other Schema" or locked, so
        // Other Schema.CamelCase and locked.t are missing from the names below.
        connection.replace("Uid=postgres;", "Uid=fq_schemas_reader;").replace("User ID=postgres;", "User ID=fq_schemas_reader;");
        fqtest::expectEachListedNameExportsItsOwnTable(
            connection, {{"CamelCase", 5}, {"a.b", 8}, {"left", 9}, {"pgbench_accounts", 2}, {"pgbench_branches", 1},
                         {"select", 6}, {"with space", 7}, {"other.pgbench_branches", 3}});
    }
    server->execute("drop database fq_schemas with (force)");
    server->execute("drop role fq_schemas_reader");
}

// Names PostgreSQL quotes, in a table of the own schema and one of another,
// and a typed source: the code every generator writes reads them back, on
// both paths.
TEST_F(PostgresNative, GeneratedCodeReadsQuotedNamesBack)
{
    // Both tables are dropped at the start because nothing removes them at the end, so an earlier
    // run may have left them. Inside a quoted name a doubled quote stands for one, so the first
    // column is called Say "Hi".
    fq::Connection::open(nativeConnection())
        ->execute("drop table if exists \"GenCamel\"; drop schema if exists \"gen schema\" cascade;"
                  "create table \"GenCamel\" (\"Say \"\"Hi\"\"\" text, \"R&D\" int, \"100%\" float, \"#1\" int,"
                  " \"a+b\" text, \"O'Brien\" text);"
                  "create schema \"gen schema\"; create table \"gen schema\".\"select\" (\"Größe\" text, \"from\" int);");
    QTemporaryDir work;
    for (const QString& connection : {nativeConnection(), odbcConnection()}) {
        // The first two sources are built from listed names. The third is typed text that must
        // survive as it stands, with its line breaks, a doubled quote inside a literal and a
        // column whose name is %#+.
        const QStringList sources = {
            fq::recordSourceForTable(connection, "GenCamel"),
            fq::recordSourceForTable(connection, "gen schema.select"),
            "select \"R&D\", 'it''s \"x\"' as \"%#+\"\r\nfrom \"GenCamel\"\r\nwhere \"R&D\" > 0",
        };
        EXPECT_EQ("select * from \"GenCamel\"", sources[0]);
        EXPECT_EQ("select * from \"gen schema\".\"select\"", sources[1]);
        fqtest::expectGeneratedCodeReadsItsValuesBack(connection, sources, work.path());
    }
}

// One table opened both ways: the same fields, types, defined sizes and
// values, cell by cell.
TEST_F(PostgresNative, ATableReadsAsThroughOdbc)
{
    // Two of the sources select literals just to put widths side by side, such as varchar(255)
    // with char(256), bit(4) with bit(5) and varbit(4) with varbit(5). There the type and defined
    // size of each field matter more than the single row.
    const char* const sources[] = {
        "select * from native_kinds order by id",
        "select 1 as one, 'x'::text as t, null as nothing, 'a'::varchar(255) as edge, 'b'::char(256) as wide",
        BothExact,
        EveryPrice,
        fqtest::PostgresMoney,
        "select B'101'::bit(3) as b3, B'1010'::bit(4) as b4, B'10101'::bit(5) as b5, B'1'::varbit(4) as v4,"
        " B'1'::varbit(5) as v5, B'1'::varbit(300) as v300, B'1'::bit(300) as b300",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        auto odbc = fq::Connection::open(odbcConnection(), fq::Access::ReadOnly);
        auto native = fq::Connection::open(nativeConnection(), fq::Access::ReadOnly);
        fq::Recordset expected = odbc->openRecordset(source);
        fq::Recordset actual = native->openRecordset(source);
        // Asserted, as are the row counts below, because the loops index both recordsets by the
        // counts of the expected one.
        ASSERT_EQ(expected.fieldCount(), actual.fieldCount());
        for (int i = 0; i < expected.fieldCount(); ++i) {
            EXPECT_EQ(expected.field(i).name, actual.field(i).name);
            EXPECT_EQ(expected.field(i).type, actual.field(i).type) << expected.field(i).name.toStdString();
            EXPECT_EQ(expected.field(i).definedSize, actual.field(i).definedSize)
                << expected.field(i).name.toStdString();
        }
        ASSERT_EQ(expected.recordCount(), actual.recordCount());
        for (qint64 r = 0; r < expected.recordCount(); ++r) {
            for (int i = 0; i < expected.fieldCount(); ++i) {
                const QVariant want = expected.valueAt(r, i);
                const QVariant got = actual.valueAt(r, i);
                // Null and type are compared apart from the text, since text alone hides both: a
                // null and an empty string each convert to nothing, and the number 7 and the
                // string "7" read the same.
                EXPECT_EQ(want.isNull(), got.isNull()) << "row " << r << ", " << expected.field(i).name.toStdString();
                EXPECT_EQ(want.typeId(), got.typeId()) << "row " << r << ", " << expected.field(i).name.toStdString();
                // NaN is not equal to itself; its text is.
                EXPECT_EQ(want.toString(), got.toString()) << "row " << r << ", " << expected.field(i).name.toStdString();
            }
        }
    }
}

TEST_F(PostgresNative, TheExportWritesTheOdbcBytes)
{
    QTemporaryDir folder;
    const QString both[] = {folder.filePath("odbc.txt"), folder.filePath("native.txt")};
    const QString connections[] = {odbcConnection(), nativeConnection()};
    for (int i = 0; i < 2; ++i) {
        const fqtest::Outcome run = fqtest::runFormquill(
            {"export", "--connection", connections[i], "--table", "native_kinds", "--output", both[i]});
        ASSERT_EQ(0, run.exitCode) << run.err.toStdString();
    }
    const QByteArray odbc = fqtest::readBytes(both[0]);
    // Two empty files would be equal as well. The table has 25 rows, so the count shows that the
    // export really wrote them.
    EXPECT_GT(odbc.count("\r\n"), 25);
    EXPECT_TRUE(fqtest::sameBytes(odbc, fqtest::readBytes(both[1])));
}

// The server's settings for a role, a user's PGOPTIONS and libpq's own
// options keyword change no value: every run exports the bytes of the
// first and reads its values, through either path.
TEST_F(PostgresNative, TheServersSettingsChangeNoValue)
{
    struct Run {
        QString connection;
        const char* pgoptions;  // in the environment, when not null
    };
    // Each -c gives the session one setting at its start, and such a setting goes before what the
    // role has stored.
    const char* const odd = "-c DateStyle=SQL,MDY -c IntervalStyle=iso_8601 -c lc_monetary=de_DE.UTF-8";
    // The first run of a source sets the bytes that the others must match. The last one puts the
    // options keyword on top of the German role, so its DateStyle and IntervalStyle replace the
    // role's while lc_monetary stays German.
    const Run runs[] = {
        {odbcConnection(), nullptr},
        {nativeConnection(), nullptr},
        {asGerman(odbcConnection()), nullptr},
        {asGerman(nativeConnection()), nullptr},
        {odbcConnection(), odd},
        {nativeConnection(), odd},
        {asGerman(nativeConnection()) + "options=-c DateStyle=Postgres -c IntervalStyle=postgres_verbose;", nullptr},
    };
    // Each source is compared over the runs whose paths read it whole.
    struct Source {
        const char* text;
        bool odbcToo;
    };
    const Source sources[] = {{BothExact, true}, {EveryPrice, true}, {EverySetting, false}};
    QTemporaryDir folder;
    for (const Source& source : sources) {
        // Filled by the first run that is not skipped: the plain ODBC one for BothExact and
        // EveryPrice, and the plain native one for EverySetting.
        QByteArray first;
        for (const Run& run : runs) {
            const bool odbc = fq::ConnectionString(run.connection).backend() == fq::ConnectionString::Backend::Odbc;
            if (odbc && !source.odbcToo)
                continue;
            SCOPED_TRACE(std::string(source.text) + " on " + run.connection.toStdString() + " with PGOPTIONS "
                         + (run.pgoptions != nullptr ? run.pgoptions : "unset"));
            const QString path = folder.filePath("export.txt");
            // Set in this process so that the program started below inherits it, and removed right
            // after the run, before its result is checked, so that a failed assertion cannot leave
            // it behind for later connections.
            if (run.pgoptions != nullptr)
                qputenv("PGOPTIONS", run.pgoptions);
            const fqtest::Outcome exported = fqtest::runFormquill(
                {"export", "--connection", run.connection, "--source", source.text, "--output", path});
            qunsetenv("PGOPTIONS");
            ASSERT_EQ(0, exported.exitCode) << exported.err.toStdString();
            const QByteArray bytes = fqtest::readBytes(path);
            if (first.isEmpty())
                first = bytes;
            else
                EXPECT_TRUE(fqtest::sameBytes(first, bytes));
        }
        // Guards against runs that agree because they all wrote next to nothing; the shortest
        // source, BothExact, has four rows.
        EXPECT_GT(first.count("\r\n"), 3);
    }
    // The values themselves too, floats to their last digit.
    const auto cells = [](const QString& connection, const char* source) {
        // The connection is a temporary that is gone after this statement, so the recordset has to
        // deliver its rows without the caller keeping the connection. Each cell becomes its type
        // id, a colon and its text, so a number that arrives as a string differs from the same
        // number as a double.
        fq::Recordset rs = fq::Connection::open(connection, fq::Access::ReadOnly)->openRecordset(source);
        QStringList all;
        for (qint64 r = 0; r < rs.recordCount(); ++r) {
            for (int i = 0; i < rs.fieldCount(); ++i)
                all << QString::number(rs.valueAt(r, i).typeId()) + ":" + rs.valueAt(r, i).toString();
        }
        return all;
    };
    const QStringList odbc = cells(odbcConnection(), BothExact);
    // This value needs 17 digits; at 15 it would read 0.3. The German role has extra_float_digits
    // at 0, so the comparisons below fail if a path leaves that setting as the role has it.
    EXPECT_TRUE(odbc.contains(QString::number(QMetaType::Double) + ":0.30000000000000004"))
        << odbc.join(' ').toStdString();
    EXPECT_EQ(odbc, cells(asGerman(odbcConnection()), BothExact));
    EXPECT_EQ(odbc, cells(asGerman(nativeConnection()), BothExact));
    // Both sides are native here, so the rows with infinity and BC dates can be compared too.
    EXPECT_EQ(cells(nativeConnection(), EverySetting), cells(asGerman(nativeConnection()), EverySetting));
    // Money to its last cent, as text, whichever path and lc_monetary.
    const QStringList prices = cells(odbcConnection(), EveryPrice);
    // The price must arrive as a string: the two longest have 19 digits, more than a double keeps.
    // A whole amount comes without cents, so the -5 of rows 3 and 6 is not -5.00.
    for (const char* price :
         {"1234.56", "0.07", "-5", "-92233720368547758.08", "92233720368547758.07", "12345678901234567.89"})
        EXPECT_TRUE(prices.contains(QString::number(QMetaType::QString) + ":" + price)) << price;
    EXPECT_EQ(prices, cells(nativeConnection(), EveryPrice));
    EXPECT_EQ(prices, cells(asGerman(odbcConnection()), EveryPrice));
    EXPECT_EQ(prices, cells(asGerman(nativeConnection()), EveryPrice));
    for (const QString& connection :
         {odbcConnection(), nativeConnection(), asGerman(odbcConnection()), asGerman(nativeConnection())})
        fqtest::expectMoneyExact(connection);
}

TEST_F(PostgresNative, NumbersReadBackWithTheSeparatorTheFormatAsksFor)
{
    fqtest::expectNumbersReadBack(nativeConnection(), fqtest::PostgresNumbers);
}

TEST_F(PostgresNative, EveryGeneratorWritesTheOdbcFiles)
{
    // The order is added because a plain select promises none, and the two recordsets must hold
    // their rows in the same order for the files to match.
    const QString source = fq::recordSourceForTable(nativeConnection(), "native_kinds") + " order by id";
    auto odbc = fq::Connection::open(odbcConnection(), fq::Access::ReadOnly);
    auto native = fq::Connection::open(nativeConnection(), fq::Access::ReadOnly);
    fq::Recordset expected = odbc->openRecordset(source);
    fq::Recordset actual = native->openRecordset(source);
    // Both recordsets are read to the end before the first generator runs, so each kind is
    // rendered from complete rows on both sides.
    expected.waitForFetch();
    actual.waitForFetch();
    for (const fq::GeneratorKind& kind : fq::generatorKinds()) {
        SCOPED_TRACE(kind.name.toStdString());
        // The same connection string in both: only what the database gives differs.
        const auto want = fq::renderGenerator(kind, "DSN=both", expected, fqtest::fixedContext());
        const auto got = fq::renderGenerator(kind, "DSN=both", actual, fqtest::fixedContext());
        // Asserted, since the loop below takes the files in pairs by index.
        ASSERT_EQ(want.size(), got.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(want[i].path, got[i].path);
            EXPECT_TRUE(fqtest::sameBytes(want[i].bytes, got[i].bytes)) << want[i].path.toStdString();
        }
    }
}

TEST_F(PostgresNative, TheStringReadBackNamesTheServerButNeverThePassword)
{
    // The test server trusts every login, so any password opens it.
    auto connection = fq::Connection::open(nativeConnection() + "Password=s3cret;");
    const QString readBack = connection->connectionString();
    // The value and the key are looked for separately, so a Password= left behind without its
    // value fails as well.
    EXPECT_FALSE(readBack.contains("s3cret")) << readBack.toStdString();
    EXPECT_FALSE(readBack.contains("Password", Qt::CaseInsensitive)) << readBack.toStdString();
    EXPECT_TRUE(readBack.startsWith("Provider=PostgreSQL;Host=127.0.0.1;Port=")) << readBack.toStdString();

    // Keys libpq fills in itself come back as it settled them.
    const QString port = fq::ConnectionString(nativeConnection()).value("Port");
    // No database is given, and libpq then takes the user's name for it, so Database=postgres is
    // added at the end. The keys that were given keep their spelling and place, and are not added
    // a second time.
    auto defaulted = fq::Connection::open("Provider=PostgreSQL;host=127.0.0.1;port=" + port + ";user=postgres");
    EXPECT_EQ("Provider=PostgreSQL;host=127.0.0.1;port=" + port + ";user=postgres;Database=postgres",
              defaulted->connectionString());
}

TEST_F(PostgresNative, LibpqsEnvironmentFillsWhatTheStringLeavesOut)
{
    const fq::ConnectionString full(nativeConnection());
    // The string holds the provider alone, so host, port, user and database can come only from
    // these variables. They matter only while the connection opens and are removed straight after,
    // so that later connections in this process do not pick them up.
    qputenv("PGHOST", full.value("Host").toUtf8());
    qputenv("PGPORT", full.value("Port").toUtf8());
    qputenv("PGUSER", "postgres");
    qputenv("PGDATABASE", "fqtest");
    auto connection = fq::Connection::open("Provider=PostgreSQL");
    qunsetenv("PGHOST");
    qunsetenv("PGPORT");
    qunsetenv("PGUSER");
    qunsetenv("PGDATABASE");
    EXPECT_EQ("fqtest", connection->openRecordset("select current_database()").value(0).toString());
    EXPECT_TRUE(connection->connectionString().contains("Database=fqtest")) << connection->connectionString().toStdString();
}

TEST_F(PostgresNative, AnUnknownKeyIsNamed)
{
    const QString failure = fqtest::failureOf([] { fq::Connection::open(nativeConnection() + "Colour=blue;"); });
    EXPECT_TRUE(failure.contains("\"Colour\"")) << failure.toStdString();
}

// Record sources a read-only connection refuses or rolls back, as through ODBC.
TEST_F(PostgresNative, ARecordSourceThatWouldChangeTheDatabaseChangesNothing)
{
    // A connection that may write makes the tables and looks at them after each case; the runs
    // under test are processes that open connections of their own.
    auto setup = fq::Connection::open(nativeConnection());
    setup->execute("create table if not exists native_ro_a (id integer); create table if not exists native_ro_b (x integer);"
                   "delete from native_ro_a; insert into native_ro_a values (1), (2)");
    struct Case {
        const char* source;
        QString expected;  // in the message
    };
    // The third case begins like a query and is a single statement, and its delete sits inside the
    // with clause. The message expected for it is the server's own, about a write in a read-only
    // transaction.
    const Case cases[] = {
        {"delete from native_ro_a", "would change the database"},
        {"select * from native_ro_a; drop table native_ro_b", "holds more than one statement"},
        {"with gone as (delete from native_ro_a returning id) select * from gone", "read-only transaction"},
        {"select * from native_ro_a; delete from native_ro_a", "holds more than one statement"},
    };
    for (const Case& c : cases) {
        const fqtest::Outcome run = fqtest::runFormquill(
            {"export", "--connection", nativeConnection(), "--source", c.source, "--output", "/dev/null"});
        EXPECT_EQ(1, run.exitCode) << c.source;
        EXPECT_TRUE(run.err.contains(c.expected.toUtf8())) << c.source << ": " << run.err.toStdString();
        // Looked at after every case, so a change is reported with the source that made it. The
        // two rows show that no delete took hold, and the entry in pg_tables that the drop did
        // not.
        EXPECT_EQ(2, setup->openRecordset("select * from native_ro_a").recordCount()) << c.source;
        EXPECT_EQ(1, setup->openRecordset("select 1 from pg_tables where tablename = 'native_ro_b'").recordCount())
            << c.source;
    }
    // The extended protocol takes one statement on a connection that may write, too.
    const QString failure = fqtest::failureOf([&] { setup->openRecordset("select 1; select 2"); });
    EXPECT_TRUE(failure.contains("holds more than one statement")) << failure.toStdString();
    // A script line may still hold several.
    EXPECT_EQ(2, setup->execute("select 1; select * from native_ro_a"));
}

TEST_F(PostgresNative, ARecordSourceReadsInAReadOnlyTransaction)
{
    struct Case {
        fq::Access access;
        const char* readOnly;
    };
    for (const Case& c : {Case{fq::Access::ReadOnly, "on"}, Case{fq::Access::ReadWrite, "off"}}) {
        auto connection = fq::Connection::open(nativeConnection(), c.access);
        // The statement asks about the transaction it runs in itself, so the answer covers the one
        // opened for the record source and not a setting of the session. Only read-only access
        // makes it read-only; with ReadWrite the same question gives off.
        const fq::Recordset rs = connection->openRecordset("select current_setting('transaction_read_only')");
        EXPECT_EQ(c.readOnly, rs.value(0).toString());
    }
}

// The first rows arrive while the server still works on the rest, and a
// cancel ends the statement on the server: the rows stream, never read whole.
TEST_F(PostgresNative, RowsStreamAndACancelEndsTheStatementOnTheServer)
{
    auto connection = fq::Connection::open(nativeConnection());
    // Rows larger than the server's send buffer, so the first is sent whole
    // as the second is written, before the third starts its wait.
    fq::Recordset rs = connection->openRecordset(
        "select x, repeat('x', 100000) as filler, case when x = 3 then pg_sleep(600)::text end as wait"
        " from generate_series(1, 3) as x");
    // The third row sleeps for 600 seconds, so the first value can be here in time only if it is
    // handed over before the statement ends.
    EXPECT_EQ(qint64(1), rs.value(0).toLongLong());
    EXPECT_TRUE(fq::cancelPostgresStatement(*connection));
    const QString failure = fqtest::failureOf([&] { rs.waitForFetch(); });
    // These are the server's own words for a cancelled query, so the fetch ended because the
    // cancel arrived there and not because the connection closed.
    EXPECT_TRUE(failure.contains("canceling statement")) << failure.toStdString();
    EXPECT_LE(rs.rowsFetched(), 2);
    // The connection serves the next statement.
    EXPECT_EQ(qint64(3), connection->openRecordset("select 3").value(0).toLongLong());
}

TEST_F(PostgresNative, AStopTokenCancelsARunningStatement)
{
    auto connection = fq::Connection::open(nativeConnection());
    std::stop_source stop;
    // Set up before the statement starts, so that a stop finds it in place whenever it comes.
    const auto cancelOnStop = fq::cancelPostgresOnStop(*connection, stop.get_token());
    ASSERT_NE(nullptr, cancelOnStop);
    // execute blocks until the statement ends, so it runs on a thread of its own while this one
    // waits and then asks for the stop. The future brings back the text of its failure.
    auto running = std::async(std::launch::async, [&] {
        return fqtest::failureOf([&] { connection->execute("select pg_sleep(600)"); });
    });
    // Asked until the statement is there to cancel; the test's timeout
    // catches a cancel that never lands.
    auto probe = fq::Connection::open(nativeConnection());
    // A cancel that reaches the server while the session is idle has no effect, so the statement
    // must be seen running first. The probe does not count itself, because its own text in
    // pg_stat_activity is the whole count query and not the bare sleep.
    while (probe->openRecordset("select count(*) from pg_stat_activity where query = 'select pg_sleep(600)'"
                                " and state = 'active'")
               .value(0)
               .toLongLong()
           == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.request_stop();
    const QString failure = running.get();
    EXPECT_TRUE(failure.contains("canceling statement")) << failure.toStdString();
    // Not for another backend's connection.
    EXPECT_EQ(nullptr, fq::cancelPostgresOnStop(*fq::Connection::open(fqtest::demoConnection()), stop.get_token()));
}

TEST_F(PostgresNative, AScriptRunsItsTransactions)
{
    QTemporaryDir folder;
    // The process id in the name keeps runs on the same server from meeting in one table.
    const QString table = "native_script_" + QString::number(QCoreApplication::applicationPid());
    // Each statement has a line of its own, so the count expected below is 7, with begin and
    // rollback included. The insert after the rollback stands outside that transaction and is
    // committed by itself.
    const QStringList lines = {
        "create table " + table + " (n integer)",
        "begin",
        "insert into " + table + " values (1)",
        "rollback",
        "insert into " + table + " values (2)",
        "select * from " + table,
        "drop table " + table,
    };
    fqtest::writeBytes(folder.filePath("script.sql"), (lines.join("\n") + "\n").toUtf8());
    const fqtest::Outcome run
        = fqtest::runFormquill({"run-script", "--connection", nativeConnection(), folder.filePath("script.sql")});
    EXPECT_EQ(0, run.exitCode) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Executed: 7 Lines")) << run.out.toStdString();
}

// The same promises as through psqlODBC, on the tables its tests read.
TEST_F(PostgresNative, TheTableListLeavesViewsOut)
{
    // The first list holds names that must be there and the second names that must not; pg_class
    // is a table of PostgreSQL's own catalogue.
    fqtest::expectTheTableList(nativeConnection(), {"orders", "order items", "say \"hi\"", "Customers", "native_kinds"},
                               {"big_orders", "pg_class"});
}

TEST_F(PostgresNative, PlainNamesAreWrittenBareAndOthersInTheServersQuote)
{
    fqtest::expectTheRecordSources(nativeConnection(), fqtest::postgresOrdersSources());
}

TEST_F(PostgresNative, ValuesArriveWithTheirKind)
{
    // Both kinds of access are tried, since a record source runs in a read-only transaction under
    // one and not under the other.
    for (fq::Access access : {fq::Access::ReadWrite, fq::Access::ReadOnly}) {
        auto connection = fq::Connection::open(nativeConnection(), access);
        fq::Recordset rs = connection->openRecordset("select * from orders order by id");
        fqtest::expectTheOrders(rs);
    }
}

TEST_F(PostgresNative, ASecondStatementIsRefusedBeforeTheServerSeesIt)
{
    auto setup = fq::Connection::open(nativeConnection());
    setup->execute("create table if not exists native_victim (id integer);"
                   "delete from native_victim; insert into native_victim values (1), (2)");
    QStringList sources = fqtest::postgresSecondStatements();
    // The shared statements speak of a table called victim. Here they must aim at the table made
    // above, or the rows counted after each refusal would say nothing about what the statement
    // did.
    sources.replaceInStrings("victim", "native_victim");
    fqtest::expectASecondStatementRefused(nativeConnection(), sources, [&] {
        return setup->openRecordset("select * from native_victim").recordCount();
    });
}

// Rows stream one at a time: every row before the server's error stays.
TEST_F(PostgresNative, ASecondStatementIsFoundAsTheSessionReadsStrings)
{
    // In this database standard_conforming_strings is off, so a backslash in a plain string
    // escapes the next character. '\'' is then a whole string holding one quote, where with the
    // setting on the third quote would open a new string. What follows it is a second statement
    // under one reading and quoted text under the other.
    const QString connection = fqtest::postgresBackslashDatabase(nativeConnection(), "fqtest_backslash_native");
    auto setup = fq::Connection::open(connection);
    // Asserted, because with the setting on the text would be read the other way and a refusal
    // would prove nothing about backslashes.
    ASSERT_EQ("off", setup->openRecordset("show standard_conforming_strings").value(0).toString());
    fqtest::expectASecondStatementRefused(connection, {fqtest::PostgresBackslashSecondStatement},
                                          [&] { return setup->openRecordset("select * from victim").recordCount(); });
}

// The scanner counts statements as PostgreSQL's own lexer does: PQprepare
// takes one, and refuses more (42601 without a position) before it plans
// any. Each tricky text is valid SQL, so the server always says which.
TEST_F(PostgresNative, TheScannerReadsATextAsTheServerDoes)
{
    struct Case {
        const char* text;
        int count;
        bool backslashes; // read where standard_conforming_strings is off
    };
    const Case cases[] = {
        {"select 1", 1, false},
        {"select 1; select 2", 2, false},
        {"select $€$'$€$ as x; select $€$'$€$ as x", 2, false},
        {"select $€$;$€$", 1, false},
        {"select $a1$;$a1$, $$;$$", 1, false},
        {"select 1, $x$;$x$", 1, false},
        {"select $1::int; select 2", 2, false},
        {"select 1 as a$b$; select 2", 2, false},
        {"select 1 /* /* */ ; */", 1, false},
        {"select 1 -- x\r; select 2", 2, false},
        {"select E'\\';'", 1, false},
        {"select U&'a'';'", 1, false},
        {"select U&\"a;\" from (select 1 as \"a;\") s", 1, false},
        {"select B'01', 'x;'", 1, false},
        {"select 'a'\n';'", 1, false},
        {"select E'a'\n'\\';'", 1, false},
        {"select 1 # 2; select 3", 2, false},
        {"select '\\''; select 2", 2, true},
        {"select '\\';'", 1, true},
    };
    const fq::ConnectionString native(nativeConnection());
    const auto connect = [&](const QString& database) {
        // The values go in without quotes, so none of them may hold a space or a quote.
        const QByteArray info = ("host=" + native.value("Host") + " port=" + native.value("Port")
                                 + " dbname=" + database + " user=" + native.value("User ID"))
                                    .toUtf8();
        // PQconnectdb gives back an object even when the connection fails, and that object has to
        // go to PQfinish too. The pointer therefore owns it in either case, and the status is
        // checked after both are made.
        return std::unique_ptr<PGconn, decltype(&PQfinish)>(PQconnectdb(info.constData()), &PQfinish);
    };
    // Called for the database it prepares, which must exist before the second connect. The string
    // it returns is not needed, since connect builds its own.
    fqtest::postgresBackslashDatabase(nativeConnection(), "fqtest_backslash_native");
    const auto plain = connect(native.value("Database"));
    const auto backslashes = connect("fqtest_backslash_native");
    ASSERT_EQ(CONNECTION_OK, PQstatus(plain.get())) << PQerrorMessage(plain.get());
    ASSERT_EQ(CONNECTION_OK, PQstatus(backslashes.get())) << PQerrorMessage(backslashes.get());
    // 1 or 2 (more than one), as the server prepares it; 0 where it cannot say.
    const auto serverCount = [](PGconn* connection, const QString& text) {
        // The empty name means the unnamed statement, which the next PQprepare on the connection
        // replaces, so nothing has to be freed on the server between cases.
        const std::unique_ptr<PGresult, decltype(&PQclear)> prepared(PQprepare(connection, "",
                                                                               text.toUtf8().constData(), 0, nullptr),
                                                                     &PQclear);
        if (PQresultStatus(prepared.get()) == PGRES_COMMAND_OK)
            return 1;
        // 42601 is also the code of an ordinary syntax error, but that one carries a position in
        // the text. Only both together, the code and no position, mean more than one statement.
        // Other failures, such as a table that does not exist, give 0.
        const char* state = PQresultErrorField(prepared.get(), PG_DIAG_SQLSTATE);
        return state != nullptr && qstrcmp(state, "42601") == 0
                && PQresultErrorField(prepared.get(), PG_DIAG_STATEMENT_POSITION) == nullptr
            ? 2
            : 0;
    };
    const auto reading = [](PGconn* connection) {
        // The server reports this setting to libpq by itself, so the scanner is told the reading
        // the session really uses. Anything but off counts as on.
        return fq::postgresReading(qstrcmp(PQparameterStatus(connection, "standard_conforming_strings"), "off") != 0);
    };
    for (const Case& c : cases) {
        PGconn* connection = c.backslashes ? backslashes.get() : plain.get();
        const QString text = QString::fromUtf8(c.text);
        // The server's answer stops at 2, so the expected count is cut to match it, while the
        // scanner below must give the full count.
        EXPECT_EQ(std::min(c.count, 2), serverCount(connection, text)) << c.text;
        EXPECT_EQ(c.count, fq::statementCount(text, reading(connection))) << c.text;
    }
    // The seeds may be texts the server rejects for other reasons; it then answers 0 and there is
    // nothing to compare. Each goes to both connections, because the same text can hold a
    // different number of statements under the two readings of a backslash.
    for (const QString& text : fqtest::scannerSeeds()) {
        for (PGconn* connection : {plain.get(), backslashes.get()}) {
            const int server = serverCount(connection, text);
            const int scanned = fq::statementCount(text, reading(connection));
            if (server != 0) {
                EXPECT_EQ(server, std::min(scanned, 2)) << text.toStdString();
            }
        }
    }
}

TEST_F(PostgresNative, AnErrorPartWayKeepsTheRowsBeforeIt)
{
    for (fq::Access access : {fq::Access::ReadWrite, fq::Access::ReadOnly}) {
        auto connection = fq::Connection::open(nativeConnection(), access);
        // The divisor reaches 0 at x = 12, so 11 rows come first, from 120 / 11 = 10 in whole
        // numbers up to 120 / 1 = 120. The lambda repeats the same division to give the value
        // expected for each x.
        fq::Recordset rs = connection->openRecordset("select 120 / (12 - x) from generate_series(1, 23) as x");
        fqtest::expectAnErrorPartWayKeepsTheRowsBefore(rs, "division by zero", 11, 11,
                                                       [](qint64 x) { return 120 / (12 - x); });
        // The connection serves the next statement.
        EXPECT_EQ(qint64(3), connection->openRecordset("select 3").value(0).toLongLong());
    }
}

TEST_F(PostgresNative, AScriptWithAFailingLineGoesOnWithKeepGoing)
{
    fqtest::expectAScriptGoesOnWithKeepGoing(
        nativeConnection(), "native_keep_going_" + QString::number(QCoreApplication::applicationPid()), "does not exist");
}

TEST_F(PostgresNative, AScriptsTransactionHoldsItsChanges)
{
    fqtest::expectAScriptsTransactionHolds(nativeConnection(),
                                           "native_script_tx_" + QString::number(QCoreApplication::applicationPid()));
}

TEST_F(PostgresNative, AScriptSplitByStatementsRunsADollarQuotedFunctionWhole)
{
    fqtest::expectADollarQuotedScriptRunsWhole(nativeConnection(),
                                               "native_split_" + QString::number(QCoreApplication::applicationPid()));
}

TEST_F(PostgresNative, AStoppedExportsStatementLeavesTheServer)
{
    fqtest::expectAStoppedExportLeavesTheServer(nativeConnection(), nativeConnection());
}

// Natively and through psqlODBC.
TEST_F(PostgresNative, AStoppedScriptSaysStoppedOnceAndItsStatementLeavesTheServer)
{
    for (const QString& connection : {nativeConnection(), odbcConnection()}) {
        SCOPED_TRACE(connection.toStdString());
        fqtest::expectAStoppedScriptLeavesTheServer(connection, nativeConnection());
    }
}

// A server of its own that asks a password of every login but postgres's.
class PostgresNativePassword : public PostgresNative {
protected:
    // Role, table and grant are made while the server still lets every login in; only then are the
    // rules for logins replaced and loaded.
    void SetUp() override
    {
        PostgresNative::SetUp();
        // GTEST_SKIP in the base class returns from that SetUp alone, so without this check the
        // rest would go on and start a server for a skipped test.
        if (IsSkipped())
            return;
        if (!server_.available())
            GTEST_SKIP() << "FORMQUILL_PG_HOOK is not set; run under scripts/with-postgres";
        const fqtest::Outcome started = server_.start("native_secret");
        ASSERT_EQ(0, started.exitCode) << started.err.toStdString();
        const fq::ConnectionString odbc(QString::fromUtf8(started.out).trimmed());
        // The hook prints the string of the server it started. The port is kept from it, so that
        // the tests can write their own strings for the user fq_secret.
        port_ = odbc.value("Port");
        auto owner = fq::Connection::open(fqtest::nativeConnectionFor(odbc.text(), "PostgreSQL", "Host"));
        owner->execute("create role fq_secret login password 'TopSecret3'");
        owner->execute("create table secret_rows (n integer)");
        owner->execute("grant select on secret_rows to fq_secret");
        QFile hba(qEnvironmentVariable("FORMQUILL_PG_ROOT") + "/" + server_.name() + "/data/pg_hba.conf");
        ASSERT_TRUE(hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) << hba.fileName().toStdString();
        // PostgreSQL uses the first line that matches a login. The line for postgres must
        // therefore stand before the general one, or the owner would be asked for a password as
        // well.
        hba.write("local all all trust\nhost all postgres 127.0.0.1/32 trust\n"
                  "host all all 127.0.0.1/32 scram-sha-256\n");
        // Closed before the reload, since text still in the file's buffer would be missing when
        // the server reads its rules again.
        hba.close();
        owner->openRecordset("select pg_reload_conf()").waitForFetch();
    }

    fqtest::LostServer server_{"FORMQUILL_PG_HOOK"};
    QString port_;
};

// A password need not be written on the command line, where ps shows it:
// left out, it comes from FORMQUILL_PASSWORD, from libpq's own PGPASSWORD
// (then nothing is asked), or on a terminal from a question that does not
// echo it; natively and through psqlODBC alike.
TEST_F(PostgresNativePassword, APasswordLeftOutComesFromTheEnvironmentOrATerminal)
{
    const QString connections[] = {
        "Provider=PostgreSQL;Host=127.0.0.1;Port=" + port_ + ";Database=fqtest;User ID=fq_secret",
        "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + port_ + ";Database=fqtest;Uid=fq_secret;",
    };
    const auto withVariable = [](const QString& connection, const QString& name) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Goes into the environment of the started process only, so the runs after it begin
        // without a password again.
        environment.insert(name, "TopSecret3");
        process.setProcessEnvironment(environment);
        // If the program should ask for the password after all, it finds the end of input here
        // instead of a user to wait for.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(FORMQUILL_BINARY, {"tables", "--connection", connection});
        return fqtest::finishRun(process);
    };
    for (const QString& connection : connections) {
        SCOPED_TRACE(connection.toStdString());
        // With no password given the run must fail. That shows the server does ask this user for
        // one, so the successes below come from the password they bring.
        fqtest::Outcome run = fqtest::runFormquill({"tables", "--connection", connection});
        EXPECT_EQ(1, run.exitCode);
        EXPECT_TRUE(run.err.contains("password")) << run.err.toStdString();

        run = withVariable(connection, "FORMQUILL_PASSWORD");
        EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
        EXPECT_EQ("secret_rows\n", run.out);

        // What a terminal shows includes the question itself, so the table is searched for in the
        // output and not compared with all of it. The same output must not hold the password that
        // was typed.
        run = fqtest::runFormquillOnTerminal({"tables", "--connection", connection}, "Password: ", {"TopSecret3\n"});
        EXPECT_EQ(0, run.exitCode) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("secret_rows")) << run.out.toStdString();
        EXPECT_FALSE(run.out.contains("TopSecret3")) << run.out.toStdString();
    }
    // libpq's own sources come before the question.
    const fqtest::Outcome run = withVariable(connections[0], "PGPASSWORD");
    EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_EQ("secret_rows\n", run.out);
    // A terminal is there but the list of answers is empty, so the run can succeed only with the
    // password from PGPASSWORD, and the question must not appear in the output.
    const fqtest::Outcome asked = fqtest::runFormquillOnTerminal({"tables", "--connection", connections[0]},
                                                                 "Password: ", {}, {"PGPASSWORD=TopSecret3"});
    EXPECT_EQ(0, asked.exitCode) << asked.out.toStdString();
    EXPECT_FALSE(asked.out.contains("Password: ")) << asked.out.toStdString();
}

// A second server of the same run, stopped under an open connection, so the
// other tests keep theirs.
class PostgresNativeServerLoss : public PostgresNative {
protected:
    void SetUp() override
    {
        PostgresNative::SetUp();
        if (IsSkipped())
            return;
        if (!server_.available())
            GTEST_SKIP() << "FORMQUILL_PG_HOOK is not set; run under scripts/with-postgres";
        const fqtest::Outcome started = server_.start("native_lost");
        ASSERT_EQ(0, started.exitCode) << started.err.toStdString();
        // The hook gives psqlODBC's string; libpq reaches the same server.
        connection_ = fqtest::nativeConnectionFor(QString::fromUtf8(started.out).trimmed(), "PostgreSQL", "Host");
        ASSERT_FALSE(connection_.isEmpty()) << started.out.toStdString();
    }

    // GoogleTest makes a new fixture object for each test, so each starts a server through its own
    // member, and a stop in one test does not leave the next without one.
    fqtest::LostServer server_{"FORMQUILL_PG_HOOK"};
    QString connection_;
};

TEST_F(PostgresNativeServerLoss, AnOpenConnectionReportsTheLossClearly)
{
    // The stop is handed over as a callback, because it has to happen in the middle of the check,
    // while the connection is open.
    fqtest::expectTheLossReportedClearly(connection_,
                                         {"create table t (n integer)", "insert into t select generate_series(1, 1000)"},
                                         [this] { server_.stop(); });
}

TEST_F(PostgresNativeServerLoss, AServerLostMidFetchEndsTheExportEveryTime)
{
    // The loss is tried more than once, so the check gets a way to bring the server back as well
    // as one to stop it.
    fqtest::expectAPostgresServerLostMidFetchEndsEveryTime(connection_, [this] { server_.stop(); },
                                                          [this] { server_.restart(); });
}

TEST_F(PostgresNativeServerLoss, ACommandWaitingOnTheServerEndsWithAnError)
{
    // The sleep lasts far longer than the test should, so the command has to end through the loss
    // of the server and not by finishing.
    fqtest::expectAWaitingCommandEnds(connection_, "select pg_sleep(600)", [this] { server_.stop(); });
}

TEST_F(PostgresNative, FieldsAreReadWithoutTheRows)
{
    fqtest::expectFieldsWithoutRows(nativeConnection(),
                                    {"select * from native_kinds", "select count(*) as n from native_kinds"},
                                    fqtest::postgresEndlessSource());
    fqtest::expectGenerateReadsNoRows(nativeConnection(), fqtest::postgresEndlessSource());
}

// Editing the grid's rows: change, add, delete, NULL, conflicts, a failing
// save, read-only record sources, quoted names and exact values.
fqtest::EditPath editPath() { return {nativeConnection(), fqtest::EditDialect::PostgreSQL, "edit_native_"}; }

// The edit tests each hand the same editPath to a shared check, which gives it the native
// connection, PostgreSQL's dialect and a prefix of its own.
TEST_F(PostgresNative, EditsSave) { fqtest::expectChangesSave(editPath()); }
TEST_F(PostgresNative, EditsConflictsAreReported) { fqtest::expectConflictsReported(editPath()); }
TEST_F(PostgresNative, EditsAFailingSaveRollsBack)
{
    // The text is part of the server's message for a broken unique constraint, so the save has to
    // reach the server and fail there.
    fqtest::expectAFailingSaveRollsBack(editPath(), "duplicate key value");
}
TEST_F(PostgresNative, EditsReadOnlySourcesSayWhy) { fqtest::expectReadOnlySourcesSayWhy(editPath()); }
TEST_F(PostgresNative, EditsQuotedNamesSave) { fqtest::expectQuotedNamesSave(editPath()); }
TEST_F(PostgresNative, EditsValuesAreExact) { fqtest::expectValuesExact(editPath()); }

} // namespace
