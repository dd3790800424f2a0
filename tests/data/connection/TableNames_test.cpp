/*
 * Checks how table names become SQL text: a single part is quoted only where the given database's
 * rules require it, and a name as listed to the user is turned back into a schema and table by
 * looking it up in the catalog. The two rule sets below are shared by the tests, and their short
 * keyword lists decide which plain words need quotes.
 */
#include "data/connection/TableNames.h"
#include "data/mariadb/MariadbNames.h"
#include "data/postgres/PostgresNames.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using fq::CatalogTable;

const fq::IdentifierRules Postgres = fq::postgresIdentifierRules({"select", "from", "left"});
const fq::IdentifierRules Mariadb = fq::mariadbIdentifierRules({"SELECT", "STATUS", "USER"}, true);

TEST(TableNames, EachPartIsBareOnlyWhereTheDatabaseReadsItBackAsItself)
{
    struct Case {
        const char* part;
        const fq::IdentifierRules* rules;
        const char* expected;
    };
    // A quote mark inside a name is doubled, so say `hi` ends in three backticks: two for the
    // inner mark and one that closes. An empty name still yields a quoted pair, and a line break
    // is kept as it is inside the quotes. The keyword list is in capitals for Mariadb, yet status
    // must match it.
    const Case cases[] = {
        {"orders", &Postgres, "orders"},
        {"Customers", &Postgres, "\"Customers\""},      // folded to customers bare
        {"select", &Postgres, "\"select\""},            // reserved
        {"Select", &Postgres, "\"Select\""},
        {"left", &Postgres, "\"left\""},                // reserved, a function name too
        {"with space", &Postgres, "\"with space\""},
        {"say \"hi\"", &Postgres, "\"say \"\"hi\"\"\""},
        {"1st", &Postgres, "\"1st\""},
        {"", &Postgres, "\"\""},
        {"Customers", &Mariadb, "Customers"},           // kept as written
        {"status", &Mariadb, "`status`"},               // a keyword, in any case
        {"say `hi`", &Mariadb, "`say ``hi```"},
        {"Ørsted", &Mariadb, "`Ørsted`"},
        {"a\nb", &Mariadb, "`a\nb`"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QString::fromUtf8(c.expected), fq::quotedIdentifier(QString::fromUtf8(c.part), *c.rules)) << c.part;
}

TEST(TableNames, WithoutTheServersKeywordsNoNameIsBare)
{
    // With no keyword list, any word might be reserved, so even orders is quoted.
    EXPECT_EQ("`orders`", fq::quotedIdentifier("orders", fq::mariadbIdentifierRules({}, false)));
}

TEST(TableNames, EveryListedNameStandsForItsOwnTable)
{
    // pgbench's tables in public, the same name in another schema, and names
    // that a split at the wrong "." would misread.
    const std::vector<CatalogTable> catalog = {
        {"public", "pgbench_branches", "TABLE", true},
        {"public", "a.b", "TABLE", true},
        {"public", "select", "TABLE", true},
        {"other", "pgbench_branches", "TABLE", false},
        {"Other Schema", "CamelCase", "TABLE", false},
        {"x", "a.b", "TABLE", false},
        {"x.y", "t", "VIEW", false},
    };
    // The dots alone can't settle where a listed name splits, so the catalog does: x.a.b is table
    // a.b in schema x, while x.y.t is table t in schema x.y. A name the catalog lacks is split at
    // its dot, as nosuch.t is, but .t has nothing before the dot and stays one quoted part.
    struct Case {
        const char* listed;
        const char* expected;
    };
    const Case cases[] = {
        {"pgbench_branches", "pgbench_branches"},
        {"other.pgbench_branches", "other.pgbench_branches"},
        {"a.b", "\"a.b\""},
        {"select", "\"select\""},
        {"Other Schema.CamelCase", "\"Other Schema\".\"CamelCase\""},
        {"x.a.b", "x.\"a.b\""},
        {"x.y.t", "\"x.y\".t"},
        // Not listed: the own schema named, and names the catalog lacks.
        {"public.pgbench_branches", "public.pgbench_branches"},
        {"nosuch.t", "nosuch.t"},
        {"Missing", "\"Missing\""},
        {".t", "\".t\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QString::fromUtf8(c.expected), fq::identifierForListed(QString::fromUtf8(c.listed), catalog, Postgres))
            << c.listed;
    // Ties the lookup to the listing: a table marked own is listed by its bare name, others as
    // schema, dot and name, which are the forms looked up above.
    for (const CatalogTable& table : catalog)
        EXPECT_EQ(table.own ? table.name : table.schema + "." + table.name, fq::listedName(table));
}

} // namespace
