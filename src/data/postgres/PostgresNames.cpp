/*
 * Translates between ADO-style connection strings and libpq's keywords, and holds the catalog
 * queries and identifier rules used to name tables. One alias table serves both directions:
 * postgresParameters looks keys up in it on the way to libpq, and postgresReadBack uses it after
 * connecting to tell which settings the string named already. Keys outside it are taken only if
 * libpq itself lists them.
 */
#include "data/postgres/PostgresNames.h"

#include "common/Error.h"

#include <QStringList>

#include <libpq-fe.h>

#include <array>
#include <memory>

namespace fq {

namespace {

struct Alias {
    const char* keyword;  // libpq's
    std::array<const char*, 4> keys;  // the string's, any case; libpq's own among them
};

// libpq's own spelling has to match here too, so that "dbname=x" counts as naming the database
// when the string is read back.
const std::array<Alias, 5> Aliases = {{
    {"host", {"Host", "Server", "Data Source", nullptr}},
    {"port", {"Port", nullptr, nullptr, nullptr}},
    {"dbname", {"Database", "Initial Catalog", "dbname", nullptr}},
    {"user", {"User ID", "UID", "User", nullptr}},
    {"password", {"Password", "PWD", nullptr, nullptr}},
}};

const Alias* aliasFor(const QString& key)
{
    for (const Alias& alias : Aliases) {
        for (const char* k : alias.keys) {
            if (k != nullptr && key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
                return &alias;
        }
    }
    return nullptr;
}

// libpq's keywords, asked of libpq itself so a newer one is taken too.
QStringList libpqKeywords()
{
    static const QStringList keywords = [] {
        QStringList all;
        std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(PQconndefaults(), &PQconninfoFree);
        for (const PQconninfoOption* o = options.get(); o != nullptr && o->keyword != nullptr; ++o)
            all << QString::fromLatin1(o->keyword);
        return all;
    }();
    return keywords;
}

} // namespace

// "Server=db1;sslmode=require" gives host=db1, sslmode=require and client_encoding=UTF8. Index i
// pairs a keyword with its value; neither vector ends with the null that PQconnectdbParams needs,
// so the caller has to add it. Two aliases of one keyword, as in "Host=a;Server=b", are both
// passed on, and libpq uses the last.
PostgresParameters postgresParameters(const ConnectionString& connectionString)
{
    PostgresParameters parameters;
    const QStringList known = libpqKeywords();
    for (const auto& [key, value] : connectionString.keyValues()) {
        if (key.compare("Provider", Qt::CaseInsensitive) == 0)
            continue;
        // An unknown key raises an error even with an empty value, since the value is looked at
        // only afterwards.
        QString keyword;
        if (const Alias* alias = aliasFor(key))
            keyword = QLatin1String(alias->keyword);
        else if (known.contains(key.toLower()))
            keyword = key.toLower();
        else
            throw Error("\"" + key + "\" is not a key of a PostgreSQL connection string: use Host, Port, Database, "
                        "User ID and Password, or libpq's own keywords.");
        // The text is ours to read as UTF-8; libpq converts to it.
        if (keyword == "client_encoding" || value.isEmpty())
            continue;
        parameters.keywords.push_back(keyword.toStdString());
        parameters.values.push_back(value.toStdString());
    }
    parameters.keywords.emplace_back("client_encoding");
    parameters.values.emplace_back("UTF8");
    return parameters;
}

QString postgresReadBack(const ConnectionString& given, const PostgresReached& reached)
{
    const ConnectionString shown(given.withoutPassword());
    QString text = shown.text();
    // A key with an empty value does not count as named: libpq chose that setting itself, so what
    // it reached is added.
    const auto named = [&](const char* keyword) {
        for (const auto& [key, value] : shown.keyValues()) {
            const Alias* alias = aliasFor(key);
            if (!value.isEmpty() && alias != nullptr && qstrcmp(alias->keyword, keyword) == 0)
                return true;
        }
        return false;
    };
    // Pairs are added in this order: "Host=db1", reached on port 5432 in sales as app, reads back
    // as "Host=db1;Port=5432;Database=sales;User ID=app".
    const std::array<std::pair<const char*, std::pair<const char*, QString>>, 4> settled = {{
        {"host", {"Host", reached.host}},
        {"port", {"Port", reached.port}},
        {"dbname", {"Database", reached.database}},
        {"user", {"User ID", reached.user}},
    }};
    for (const auto& [keyword, pair] : settled) {
        if (named(keyword) || pair.second.isEmpty())
            continue;
        if (!text.trimmed().isEmpty() && !text.trimmed().endsWith(';'))
            text += ';';
        text += QLatin1String(pair.first) + "=" + pair.second;
    }
    return text;
}

// Ordinary and partitioned tables ('r', 'p') both fall to 'TABLE'. The sort names the fourth
// column by position, so a column put before it would change the order. With no current schema,
// current_schema() is null and every row gets 0.
const char* const PostgresCatalogStatement =
    "select n.nspname, c.relname, case c.relkind when 'v' then 'VIEW' when 'm' then 'MATVIEW'"
    " when 'f' then 'FOREIGN TABLE' else 'TABLE' end,"
    " case when n.nspname = current_schema() then 1 else 0 end"
    " from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace"
    " where c.relkind in ('r', 'p', 'v', 'm', 'f')"
    " and n.nspname not in ('pg_catalog', 'information_schema') and n.nspname !~ '^pg_(toast|temp_)'"
    " and pg_catalog.has_schema_privilege(n.oid, 'USAGE') and pg_catalog.has_table_privilege(c.oid, 'SELECT')"
    " order by 4 desc, n.nspname, c.relname";

// "R" reserved, "T" reserved but a function or type name: neither names a
// table bare. The others ("U", "C") do.
const char* const PostgresReservedWordsStatement =
    "select word from pg_catalog.pg_get_keywords() where catcode in ('R', 'T')";

IdentifierRules postgresIdentifierRules(const QStringList& reservedWords)
{
    IdentifierRules rules;
    rules.quote = "\"";
    rules.unquoted = UnquotedNames::Lowered;
    // Kept in upper case, "select" as "SELECT", though bare names are lowered; a lookup must use
    // that case.
    for (const QString& word : reservedWords)
        rules.reserved.insert(word.toUpper());
    return rules;
}

} // namespace fq
