/*
 * Runs the tables command and checks exit code, standard output and standard error together.
 * Success gives 0 with one table name a line, a connection that cannot be read gives 1 with a
 * message and no output, and a wrong command line gives 2. SQLite files are reached both through
 * the SQLite provider and through ODBC, and either way must give the same kind of answer.
 */
#include "support/SqliteFixture.h"
#include "support/RunFormquill.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fqtest::Outcome;
using fqtest::runFormquill;

TEST(TablesCommand, ListsTheTablesOneALine)
{
    const Outcome run = runFormquill({"tables", "--connection", fqtest::demoConnection()});
    EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
    // The names come in alphabetical order, and one with a space is printed bare, without quotes.
    EXPECT_EQ(QByteArray("customers\norder_lines\norders\nproducts\nsupplier contacts\n"), run.out);
    EXPECT_EQ(QByteArray(), run.err);
}

TEST(TablesCommand, ListsThroughOdbcToo)
{
    QTemporaryDir folder;
    const QString path = folder.path() + "/shop.db";
    // The view v must stay out of the list: tables and views share one namespace in SQLite, but
    // the command prints tables.
    fqtest::makeSqliteFile(path, "create table \"order lines\" (x); create view v as select 1;");
    const Outcome run = runFormquill({"tables", "--connection", "Provider=MSDASQL;" + fqtest::odbcConnection(path)});
    EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_EQ(QByteArray("order lines\n"), run.out);
}

TEST(TablesCommand, AFailurePrintsTheMessageOnStandardErrorAndExits1)
{
    QTemporaryDir folder;
    const QString notADatabase = folder.path() + "/notes.txt";
    {
        // The enclosing block closes the file, so its bytes are on disk before the command opens
        // it.
        QFile file(notADatabase);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The content must not be empty: SQLite takes an empty file for an empty database, while
        // 4096 bytes without its header are turned down at the first read.
        file.write(QByteArray(4096, 'x'));
    }
    struct Case {
        QString connection;
        QByteArray message;
    };
    const Case cases[] = {
        {fqtest::sqliteConnection(notADatabase), "file is not a database"},
        // The driver lists no tables of such a file; its first read says why.
        {fqtest::odbcConnection(notADatabase), "file is not a database"},
        {fqtest::sqliteConnection(folder.path() + "/missing.db"), "does not exist"},
        {"Provider=SQLOLEDB;Data Source=server", "\"SQLOLEDB\""},
        {"Provider=SQLite;Data Source=\"unbalanced", "malformed"},
        {"Driver=No Such Driver;Database=x", "No Such Driver"},
    };
    for (const Case& c : cases) {
        const Outcome run = runFormquill({"tables", "--connection", c.connection});
        EXPECT_EQ(1, run.exitCode) << c.connection.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_EQ(QByteArray(), run.out);
    }
}

TEST(TablesCommand, AUsageErrorExits2)
{
    // Where x is given as the connection, the stray option or word must still be answered as a
    // usage error, with 2 and not the 1 of a failed connection.
    const QStringList cases[] = {
        {"tables"},
        {"tables", "--connection"},
        {"tables", "--connection", "x", "--bogus"},
        {"tables", "--connection", "x", "extra"},
        {"no-such-command"},
    };
    for (const QStringList& arguments : cases)
        EXPECT_EQ(2, runFormquill(arguments).exitCode) << arguments.join(' ').toStdString();
}

TEST(TablesCommand, HelpExits0)
{
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"tables", "--help"}}) {
        const Outcome run = runFormquill(arguments);
        EXPECT_EQ(0, run.exitCode) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.contains("--connection") || run.out.contains("tables")) << run.out.toStdString();
    }
}

} // namespace
