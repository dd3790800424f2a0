/*
 * Translates between the program's connection strings and the values the MariaDB connector takes,
 * and holds the server's naming rules. One alias table serves both directions: mariadbParameters
 * looks up each key in it to fill the parameters, and mariadbReadBack uses it to see which
 * settings the string already names. The catalog and keyword statements are plain SQL for callers
 * to run, and mariadbIdentifierRules turns the keywords read into quoting rules.
 */
#include "data/mariadb/MariadbNames.h"

#include "common/Error.h"

#include <QStringList>

#include <array>

namespace fq {

namespace {

enum class Key { Server, Port, Socket, Database, User, Password };

struct Alias {
    Key key;
    const char* readBack;             // how it is written when read back; null for one never written
    // Unused places are null, so a search must skip them.
    std::array<const char*, 3> names; // the string's, any case
};

const std::array<Alias, 6> Aliases = {{
    {Key::Server, "Server", {"Server", "Host", "Data Source"}},
    {Key::Port, "Port", {"Port", nullptr, nullptr}},
    {Key::Socket, nullptr, {"Socket", nullptr, nullptr}},
    {Key::Database, "Database", {"Database", "Initial Catalog", nullptr}},
    {Key::User, "User ID", {"User ID", "UID", "User"}},
    {Key::Password, nullptr, {"Password", "PWD", nullptr}},
}};

// Finds the entry for a key of the string, whatever its case; null when no entry lists it. The
// pointer is into the static table and stays valid.
const Alias* aliasFor(const QString& name)
{
    for (const Alias& alias : Aliases) {
        for (const char* n : alias.names) {
            if (n != nullptr && name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return &alias;
        }
    }
    return nullptr;
}

} // namespace

MariadbParameters mariadbParameters(const ConnectionString& connectionString)
{
    MariadbParameters parameters;
    // Pairs are applied in order, so with "Server=a;Host=b" the later one, b, is kept.
    for (const auto& [name, value] : connectionString.keyValues()) {
        if (name.compare("Provider", Qt::CaseInsensitive) == 0)
            continue;
        const Alias* alias = aliasFor(name);
        if (alias == nullptr)
            throw Error("\"" + name
                        + "\" is not a key of a MariaDB connection string: use Server, Port, Database, "
                          "User ID and Password (or Socket).");
        switch (alias->key) {
        case Key::Server:
            parameters.server = value.trimmed();
            break;
        case Key::Port: {
            // A blank port counts as not given and leaves the connector's default, 0. A written
            // "0" is refused, as are "70000" and "abc".
            if (value.trimmed().isEmpty())
                break;
            bool ok = false;
            const uint port = value.trimmed().toUInt(&ok);
            if (!ok || port == 0 || port > 65535)
                throw Error("The port \"" + value + "\" of a MariaDB connection string is not a port number.");
            parameters.port = port;
            break;
        }
        case Key::Socket:
            parameters.socket = value.trimmed();
            break;
        case Key::Database:
            // Unlike the server, port and socket, the database, user and password are kept
            // untrimmed, since a space may belong to them.
            parameters.database = value;
            break;
        case Key::User:
            parameters.user = value;
            break;
        case Key::Password:
            parameters.password = value;
            break;
        }
    }
    return parameters;
}

// Adds only what is missing. Given "Provider=MariaDB;Host=db" and a connection that settled on
// server db, port 3306, user app and no database, Host already counts as Server, so the result is
// "Provider=MariaDB;Host=db;Port=3306;User ID=app".
QString mariadbReadBack(const ConnectionString& given, const MariadbParameters& reached)
{
    const ConnectionString shown(given.withoutPassword());
    QString text = shown.text();
    // A key with a blank value does not count as named, so "Server=" still gets the settled server
    // added after it.
    const auto named = [&](const char* readBack) {
        for (const auto& [name, value] : shown.keyValues()) {
            const Alias* alias = aliasFor(name);
            if (!value.trimmed().isEmpty() && alias != nullptr && alias->readBack != nullptr
                && qstrcmp(alias->readBack, readBack) == 0)
                return true;
        }
        return false;
    };
    const std::pair<const char*, QString> settled[] = {
        {"Server", reached.server},
        {"Port", reached.port != 0 ? QString::number(reached.port) : QString()},
        {"Database", reached.database},
        {"User ID", reached.user},
    };
    for (const auto& [name, value] : settled) {
        if (named(name) || value.isEmpty())
            continue;
        // Puts in a separator only where the text does not already end with one, and none at the
        // start of an empty text.
        if (!text.trimmed().isEmpty() && !text.trimmed().endsWith(';'))
            text += ';';
        text += QLatin1String(name) + "=" + value;
    }
    return text;
}

// Names compared as bytes: on Linux "Wiki" and "wiki" are two databases.
const char* const MariadbCatalogStatement =
    "select table_schema, table_name, case table_type when 'BASE TABLE' then 'TABLE' else table_type end,"
    " case when cast(table_schema as binary) = cast(database() as binary) then 1 else 0 end"
    " from information_schema.tables"
    " where case when database() is null"
    " then table_schema not in ('mysql', 'information_schema', 'performance_schema', 'sys')"
    " else cast(table_schema as binary) = cast(database() as binary) end"
    " order by 4 desc, table_schema, table_name";

const char* const MariadbKeywordsStatement = "select word from information_schema.keywords";

// Reserved words are stored in upper case, so a name has to be put in upper case before it is
// looked up. An empty list with keywordsRead true does not turn on quoting of every name; only
// keywordsRead false does.
IdentifierRules mariadbIdentifierRules(const QStringList& keywords, bool keywordsRead)
{
    IdentifierRules rules;
    rules.quote = "`";
    rules.unquoted = UnquotedNames::KeptAsWritten;
    rules.quoteEvery = !keywordsRead;
    for (const QString& word : keywords)
        rules.reserved.insert(word.toUpper());
    return rules;
}

} // namespace fq
