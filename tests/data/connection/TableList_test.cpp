/*
 * Checks which names fq::listTables returns for SQLite files, natively and through ODBC, and that
 * its optional callback receives the same names. Views and system tables are normally left out,
 * but a connection string that looks like an Excel source turns that filter off. The tests build
 * small databases in a temporary folder, apart from the one that reads the demo database.
 */
#include "data/connection/TableList.h"

#include "common/Error.h"
#include "support/SqliteFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fqtest::odbcConnection;
using fqtest::sqliteConnection;

// Tables, a view, a name with a blank, and the sqlite_% system tables that
// AUTOINCREMENT and ANALYZE create.
const char* const ShopSql =
    "create table orders (id integer primary key autoincrement, total real);"
    "create table \"order lines\" (order_id integer, qty integer);"
    "create table Customers (id integer);"
    "create view big_orders as select * from orders where total > 100;"
    "create index orders_total on orders (total);"
    "insert into orders (total) values (5), (500);"
    "analyze;";

// Each test gets its own folder, which QTemporaryDir deletes along with the fixture. make()
// returns the path of the new file, ready for either connection helper.
class TableList : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString make(const QString& name, const char* sql)
    {
        const QString path = folder.path() + "/" + name;
        fqtest::makeSqliteFile(path, sql);
        return path;
    }
    QTemporaryDir folder;
};

TEST_F(TableList, TheDemoDatabaseListsItsTablesButNotItsView)
{
    EXPECT_EQ(QStringList({"customers", "order_lines", "orders", "products", "supplier contacts"}),
              fq::listTables(fqtest::demoConnection()));
}

TEST_F(TableList, ViewsAndSystemTablesAreLeftOutOnBothBackends)
{
    const QString path = make("shop.db", ShopSql);
    // Each in the order its schema query gives: by name, and as created.
    const std::pair<QString, QStringList> cases[] = {
        {sqliteConnection(path), {"Customers", "order lines", "orders"}},
        {odbcConnection(path), {"orders", "order lines", "Customers"}},
    };
    for (const auto& [connection, expected] : cases) {
        QStringList handed;
        const QStringList names = fq::listTables(connection, [&](const QString& name) { handed << name; });
        EXPECT_EQ(expected, names) << connection.toStdString();
        // The callback must see the names in the order of the returned list, with none missing or
        // repeated.
        EXPECT_EQ(names, handed);
    }
}

TEST_F(TableList, ADatabaseWithOnlyViewsListsNothing)
{
    const QString path = make("views.db", "create view v as select 1 as x; create view w as select 2 as y;");
    EXPECT_TRUE(fq::listTables(sqliteConnection(path)).isEmpty());
    EXPECT_TRUE(fq::listTables(odbcConnection(path)).isEmpty());
}

TEST_F(TableList, AnExcelSourceListsEveryRowWhateverItsType)
{
    // The rule reads the complete connection string, which for SQLite is the
    // string as given: a file whose path mentions ".xls" or "excel" takes it.
    const QString xls = make("book.xls.db", ShopSql);
    // These six are the three tables, the view big_orders, and the two system tables that
    // AUTOINCREMENT and ANALYZE leave behind.
    EXPECT_EQ(QStringList({"Customers", "big_orders", "order lines", "orders", "sqlite_sequence", "sqlite_stat1"}),
              fq::listTables(sqliteConnection(xls)));
    ASSERT_TRUE(QDir(folder.path()).mkdir("Excel Exports"));
    const QString excel = make("Excel Exports/shop.db", ShopSql);
    // Here the file is plain shop.db and only its folder carries the word, with a capital E, so
    // the match covers the whole path and ignores case.
    EXPECT_EQ(6, fq::listTables(sqliteConnection(excel)).size());
}

TEST_F(TableList, AFailureRaisesAndHandsNoNames)
{
    // Counts callback calls: a missing file must raise before any name is handed out. The unknown
    // provider and unknown driver below are checked for the error alone.
    int handed = 0;
    EXPECT_THROW(fq::listTables(sqliteConnection(folder.path() + "/missing.db"), [&](const QString&) { ++handed; }),
                 fq::Error);
    EXPECT_THROW(fq::listTables("Provider=Nonsense;Data Source=x"), fq::Error);
    EXPECT_THROW(fq::listTables("Driver=No Such Driver;Database=x"), fq::Error);
    EXPECT_EQ(0, handed);
}

} // namespace
