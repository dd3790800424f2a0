/*
 * Checks, row by row, the select statement built from a table name, the database's name and its
 * quote string. Rows are independent, and a mismatch is reported without stopping the later ones.
 */
#include "data/odbc/OdbcNames.h"

#include <gtest/gtest.h>

namespace {

struct SourceCase {
    const char* table;
    const char* dbms;
    // Shows in the result only for databases outside the bracket group: SQLite rows pass a double
    // quote, yet a]b comes back in backticks.
    const char* quote;
    const char* expected;
};

TEST(OdbcRecordSource, BracketsForTheDatabasesThatTakeThemElsewhereBareOrQuoted)
{
    // A closing delimiter inside a name is doubled so the name cannot end early: a]b becomes
    // [a]]b] for ACCESS. SQLite switches to backticks instead, doubling those: x] `y gives `x]
    // ``y`.
    const SourceCase cases[] = {
        {"orders", "SQLite", "\"", "select * from [orders]"},
        {"order lines", "SQLite", "\"", "select * from [order lines]"},
        {"orders", "Microsoft SQL Server", "\"", "select * from [orders]"},
        {"order lines", "Microsoft SQL Server", "\"", "select * from [order lines]"},
        {"orders", "ACCESS", "`", "select * from [orders]"},
        {"a]b", "SQLite", "\"", "select * from `a]b`"},
        {"x] `y", "SQLite", "\"", "select * from `x] ``y`"},
        {"a]b", "ACCESS", "`", "select * from [a]]b]"},
        {"Fruit Salad", "MDBTOOLS", "\"", "select * from [Fruit Salad]"},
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
    // No UnquotedNames is passed, so capitals alone don't force quotes: Order_Lines2 stays bare.
    for (const SourceCase& c : cases)
        EXPECT_EQ(c.expected, fq::odbcRecordSource(c.table, c.dbms, c.quote)) << c.table << " / " << c.dbms;
}

} // namespace
