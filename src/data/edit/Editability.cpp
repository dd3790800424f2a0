/*
 * Decides whether the rows of a record source can be written back, and collects what a save needs
 * to address them. The source text must be a plain read of one table; then one of three catalog
 * readers, chosen by the database's name, fills a common Catalog. Its columns must match the
 * recordset's fields in number, order and name, so one ordinal serves both. A row is identified by
 * the first usable key, the primary one before unique ones, or on SQLite by its rowid. A refusal
 * is returned as text, while a stop is thrown.
 */
#include "data/edit/EditStatements.h"
#include "data/edit/RowEdits.h"

#include "data/connection/Connection.h"
#include "data/connection/TableNames.h"
#include "data/rows/Recordset.h"
#include "sql/Statements.h"

#include <algorithm>

namespace fq {

namespace {

using Dbms = EditDbms;

// A name part as the database reads it: a quoted one without its quotes
// (a doubled quote inside as one), a bare one as written.
QString unquotedPart(const QString& part)
{
    // One character cannot be both the opening and the closing quote, so a lone quote is returned
    // as written.
    if (part.size() >= 2) {
        const QChar open = part.front();
        const QChar close = part.back();
        if ((open == '"' && close == '"') || (open == '`' && close == '`')) {
            QString inner = part.mid(1, part.size() - 2);
            inner.replace(QString(open) + open, QString(open));
            return inner;
        }
        if (open == '[' && close == ']')
            return part.mid(1, part.size() - 2);
    }
    return part;
}

// The table a record source reads whole: "select * from name", the name's
// parts as written. None for anything else.
std::optional<QStringList> wholeTableRead(const QString& recordSource, const SqlReading& reading)
{
    const ScannedText scanned = scanSql(recordSource, reading);
    if (scanned.unclosed || scanned.statements.size() != 1)
        return std::nullopt;
    const ScannedStatement& statement = scanned.statements.front();
    const auto& tokens = statement.tokens;
    const auto text = [&](std::size_t i) { return recordSource.mid(tokens[i].begin, tokens[i].end - tokens[i].begin); };
    if (tokens.size() < 4 || text(0).compare("select", Qt::CaseInsensitive) != 0 || text(1) != "*"
        || text(2).compare("from", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QStringList parts;
    // From token 3 on, name parts and dots must alternate. In select * from main.t they are main
    // at 3, the dot at 4 and t at 5. An alias or a where stands where a dot is due, so such a text
    // is refused.
    for (std::size_t i = 3; i < tokens.size(); ++i) {
        const bool namePart = (i - 3) % 2 == 0;
        if (namePart) {
            if (tokens[i].kind == ScannedToken::Other)
                return std::nullopt;
            parts << text(i);
        } else if (text(i) != ".") {
            return std::nullopt;
        }
    }
    // An even count means the name ends in a dot: select * from main. has 5 tokens, and (5 - 3) %
    // 2 is 0.
    if ((tokens.size() - 3) % 2 == 0 || parts.size() > 2)
        return std::nullopt;
    return parts;
}

// Copies the rows out before returning, so a caller can run further statements while it loops over
// them, as sqliteCatalog does for each index.
std::vector<std::vector<Value>> rowsOf(Connection& connection, const QString& statement,
                                       const std::vector<Parameter>& parameters)
{
    Recordset rows = connection.openBound(statement, parameters);
    std::vector<std::vector<Value>> result;
    if (!rows.isOpen())
        return result;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        std::vector<Value> row;
        for (int i = 0; i < rows.fieldCount(); ++i)
            row.push_back(rows.value(i));
        result.push_back(std::move(row));
    }
    return result;
}

// Text that arrives as bytes is read as UTF-8. A NULL gives empty text, which as a defaultText
// means no default.
QString textOf(const Value& v)
{
    return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
}

// What a table's catalog says: its kind, its columns with their defaults and
// whether they may be NULL, and its unique keys, the primary one first.
struct Column {
    QString name;
    QString defaultText;
    bool notNull = false;
};
struct Key {
    bool primary = false;
    QStringList columns; // empty when a part is an expression
};
struct Catalog {
    bool found = false;
    bool view = false;
    bool rowid = false; // SQLite: the table has a rowid
    std::vector<Column> columns;
    std::vector<Key> keys;
};

// A catalog's boolean as its text reads.
bool isTrue(const Value& v)
{
    const QString text = textOf(v);
    return text == "1" || text == "t" || text == "true";
}

// The keys of rows that list the columns of unique indexes in order, one
// row a column: the index first, then the column, NULL for an expression,
// which makes the index no key.
template <typename PrimaryOf>
std::vector<Key> keysOf(const std::vector<std::vector<Value>>& rows, PrimaryOf primaryOf)
{
    // Relies on the rows of one index standing together, which the callers' order by ensures. The
    // rows (p, a), (p, b), (u, NULL) give one key of a and b, and u is dropped.
    std::vector<Key> keys;
    Key key;
    QString index;
    bool expression = false;
    // Ends the index read so far. At the first row index is still empty, so nothing is pushed; the
    // last index needs the call after the loop.
    const auto flush = [&] {
        if (!index.isEmpty() && !expression)
            keys.push_back(key);
        key = Key{};
        expression = false;
    };
    for (const auto& row : rows) {
        if (textOf(row[0]) != index) {
            flush();
            index = textOf(row[0]);
            key.primary = primaryOf(row);
        }
        if (row[1].isNull())
            expression = true;
        key.columns << textOf(row[1]);
    }
    flush();
    return keys;
}

// Plain "?" markers, as the SQLite ODBC driver counts them.
Catalog sqliteCatalog(Connection& connection, const QStringList& parts)
{
    const Value schema = parts.size() == 2 ? Value(unquotedPart(parts[0])) : Value();
    const Value table(unquotedPart(parts.back()));
    Catalog catalog;
    // A bare name found in several schemas is taken from temp, then main, then an attached one,
    // the order in which SQLite looks names up. The comparisons give 1 or 0, so desc puts a match
    // first.
    const auto listed = rowsOf(connection,
                               "select type, wr, schema from pragma_table_list where name = ? collate nocase "
                               "and (? is null or schema = ? collate nocase) order by schema = 'temp' desc, "
                               "schema = 'main' desc limit 1",
                               {{table}, {schema}, {schema}});
    if (listed.empty())
        return catalog;
    catalog.found = true;
    const QString type = textOf(listed[0][0]);
    catalog.view = type != "table";
    catalog.rowid = type == "table" && listed[0][1].toLongLong() == 0;
    const Value where(textOf(listed[0][2]));
    for (const auto& row :
         rowsOf(connection, "select name, dflt_value, \"notnull\", pk from pragma_table_info(?, ?) order by cid",
                {{table}, {where}})) {
        catalog.columns.push_back({textOf(row[0]), textOf(row[1]), row[2].toLongLong() != 0});
    }
    Key primary{true, {}};
    // pk is a column's place in the key, counted from 1, and 0 outside it. Sorting by it keeps the
    // key's own order: primary key (b, a) gives b, a.
    for (const auto& row :
         rowsOf(connection, "select name from pragma_table_info(?, ?) where pk > 0 order by pk", {{table}, {where}}))
        primary.columns << textOf(row[0]);
    if (!primary.columns.isEmpty())
        catalog.keys.push_back(primary);
    // The primary key is already in keys, and an integer one has no index of its own. A partial
    // index is unique only among the rows it covers, so it cannot identify the others.
    for (const auto& index : rowsOf(connection,
                                    "select name from pragma_index_list(?, ?) where \"unique\" and not partial "
                                    "and origin <> 'pk' order by seq",
                                    {{table}, {where}})) {
        Key key;
        bool expression = false;
        for (const auto& part : rowsOf(connection, "select cid, name from pragma_index_info(?, ?) order by seqno",
                                       {{index[0]}, {where}})) {
            if (part[0].toLongLong() < 0)
                expression = true;
            key.columns << textOf(part[1]);
        }
        if (!expression)
            catalog.keys.push_back(key);
    }
    return catalog;
}

Catalog postgresCatalog(Connection& connection, const QStringList& parts)
{
    const QString marker1 = connection.parameterMarker(1);
    // The name as the record source writes it, which the server resolves as
    // it resolved the record source.
    const Value written(parts.join('.'));
    // A name the server cannot resolve makes the cast fail instead of giving no row;
    // findEditability turns that error into its reason.
    const QString relation = "cast(cast(" + marker1 + " as text) as regclass)";
    Catalog catalog;
    const auto kind = rowsOf(connection, "select relkind from pg_class where oid = " + relation, {{written}});
    if (kind.empty())
        return catalog;
    catalog.found = true;
    const QString relkind = textOf(kind[0][0]);
    catalog.view = relkind != "r" && relkind != "p";
    // System columns have an attnum below 1, and dropped columns stay listed in pg_attribute;
    // either would shift the columns against the fields of a select *.
    for (const auto& row : rowsOf(connection,
                                  "select a.attname, pg_get_expr(d.adbin, d.adrelid), a.attnotnull "
                                  "from pg_attribute a left join pg_attrdef d on d.adrelid = a.attrelid "
                                  "and d.adnum = a.attnum where a.attrelid = "
                                      + relation + " and a.attnum > 0 and not a.attisdropped order by a.attnum",
                                  {{written}})) {
        catalog.columns.push_back({textOf(row[0]), textOf(row[1]), isTrue(row[2])});
    }
    // The ordinality keeps the columns in the index's order. An expression is 0 in indkey, finds
    // no attribute in the left join and arrives as NULL, so keysOf drops its index. Deferrable
    // indexes are left out because their uniqueness can be broken within a transaction.
    catalog.keys = keysOf(rowsOf(connection,
                                 "select i.indexrelid::text, a.attname, i.indisprimary from pg_index i "
                                 "cross join lateral unnest(i.indkey::int2[]) with ordinality as k(n, o) "
                                 "left join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.n "
                                 "where i.indrelid = "
                                     + relation
                                     + " and i.indisunique and i.indimmediate and i.indpred is null "
                                       "order by i.indisprimary desc, i.indexrelid, k.o",
                                 {{written}}),
                          [](const std::vector<Value>& row) { return isTrue(row[2]); });
    return catalog;
}

Catalog mariadbCatalog(Connection& connection, const QStringList& parts)
{
    const Value schema = parts.size() == 2 ? Value(unquotedPart(parts[0])) : Value();
    const Value table(unquotedPart(parts.back()));
    Catalog catalog;
    const QString where = "table_schema = coalesce(?, database()) and table_name = ?";
    const auto kind =
        rowsOf(connection, "select table_type from information_schema.tables where " + where, {{schema}, {table}});
    if (kind.empty())
        return catalog;
    catalog.found = true;
    catalog.view = !textOf(kind[0][0]).contains("TABLE");
    for (const auto& row : rowsOf(connection,
                                  "select column_name, column_default, is_nullable from information_schema.columns "
                                  "where "
                                      + where + " order by ordinal_position",
                                  {{schema}, {table}})) {
        QString defaultText = row[1].isNull() ? QString() : textOf(row[1]);
        // The catalog can write the missing default of a nullable column as the bare word NULL;
        // MariaDB puts a text default of that word in quotes, so that one is kept.
        if (defaultText == "NULL")
            defaultText.clear();
        catalog.columns.push_back({textOf(row[0]), defaultText, textOf(row[2]) == "NO"});
    }
    catalog.keys = keysOf(rowsOf(connection,
                                 "select index_name, column_name from information_schema.statistics where " + where
                                     + " and non_unique = 0 order by index_name = 'PRIMARY' desc, index_name, "
                                       "seq_in_index",
                                 {{schema}, {table}}),
                          [](const std::vector<Value>& row) { return textOf(row[0]) == "PRIMARY"; });
    return catalog;
}

// MariaDB reads double quotes as a string literal by default, so names take backticks there.
QString quoteOf(Dbms dbms) { return dbms == Dbms::MariaDB ? QStringLiteral("`") : QStringLiteral("\""); }

} // namespace

EditDbms editDbmsOf(const QString& dbmsName)
{
    if (dbmsName.compare("SQLite", Qt::CaseInsensitive) == 0)
        return EditDbms::SQLite;
    if (dbmsName.compare("PostgreSQL", Qt::CaseInsensitive) == 0)
        return EditDbms::PostgreSQL;
    if (dbmsName.compare("MariaDB", Qt::CaseInsensitive) == 0 || dbmsName.compare("MySQL", Qt::CaseInsensitive) == 0)
        return EditDbms::MariaDB;
    return EditDbms::Other;
}

QString quotedForEdits(const QString& name, const QString& dbmsName)
{
    IdentifierRules rules;
    rules.quote = quoteOf(editDbmsOf(dbmsName));
    rules.quoteEvery = true;
    return quotedIdentifier(name, rules);
}

Editability findEditability(Connection& connection, const QString& recordSource, const std::vector<Field>& fields,
                            const std::stop_token& stop)
{
    const QString dbmsName = connection.dbmsName();
    const Dbms dbms = editDbmsOf(dbmsName);
    const auto parts = wholeTableRead(recordSource, connection.sqlReading());
    if (!parts)
        return {std::nullopt,
                "These rows cannot be edited: only a record source that reads one whole table "
                "(select * from a table) can be."};
    const QString shown = parts->join('.');
    if (dbms == Dbms::Other)
        return {std::nullopt,
                "The rows of " + shown
                    + " cannot be edited: editing is for SQLite, PostgreSQL and "
                      "MariaDB."};
    // The catalog readers do not look at stop, so it is tested before and after them.
    if (stop.stop_requested())
        throw Stopped();
    Catalog catalog;
    try {
        catalog = dbms == Dbms::SQLite ? sqliteCatalog(connection, *parts)
            : dbms == Dbms::PostgreSQL ? postgresCatalog(connection, *parts)
                                       : mariadbCatalog(connection, *parts);
    } catch (const Stopped&) {
        // Stands before the handler for Error, so that a stop reaches the caller and is not turned
        // into a reason.
        throw;
    } catch (const Error& e) {
        return {std::nullopt, "The rows of " + shown + " cannot be edited: " + e.description()};
    }
    if (stop.stop_requested())
        throw Stopped();
    if (!catalog.found)
        return {std::nullopt, "The rows of " + shown + " cannot be edited: it is no table of this database."};
    if (catalog.view)
        return {std::nullopt, "The rows of " + shown + " cannot be edited: it is a view, not a table."};
    if (catalog.columns.size() != fields.size())
        return {std::nullopt, "The rows of " + shown + " cannot be edited: its fields are not the table's columns."};

    EditTarget target;
    target.dbmsName = dbmsName;
    target.table = shown;
    target.tableName = shown;
    target.fields = fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Compared by position and with case. Once all names match, a column's place in the
        // catalog is also its ordinal in the recordset, which keyFields depends on.
        if (catalog.columns[i].name != fields[i].name)
            return {std::nullopt,
                    "The rows of " + shown + " cannot be edited: its fields are not the table's columns."};
        target.quotedFields << quotedForEdits(fields[i].name, dbmsName);
        target.defaults << catalog.columns[i].defaultText;
    }
    const auto ordinalOf = [&](const QString& name) {
        for (std::size_t i = 0; i < catalog.columns.size(); ++i)
            if (catalog.columns[i].name == name)
                return static_cast<int>(i);
        return -1;
    };
    // Recorded even when a key is found below, because a save on SQLite reads a new row back
    // through its rowid.
    target.hasRowid = catalog.rowid;
    if (catalog.rowid) {
        // A column of the same name hides the rowid, whatever its case: with a column RowID the
        // choice is oid. If all three are taken, rowidName stays empty and rows cannot be matched
        // by rowid.
        for (const QString name : {"rowid", "oid", "_rowid_"}) {
            const bool taken = std::any_of(catalog.columns.begin(), catalog.columns.end(), [&](const Column& c) {
                return c.name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (!taken) {
                target.rowidName = name;
                break;
            }
        }
    }
    // The first usable key wins. With columns id, email (may be NULL) and code (may not), and
    // unique keys on email and on code, email is passed over and keyFields becomes {2}.
    for (const Key& key : catalog.keys) {
        std::vector<int> ordinals;
        bool usable = !key.columns.isEmpty();
        for (const QString& column : key.columns) {
            // The primary key is exempt from the NULL test: SQLite reports notnull as 0 for id
            // integer primary key, which would otherwise be passed over.
            const int ordinal = ordinalOf(column);
            // A unique key holds one row a value only where no part is NULL.
            if (ordinal < 0 || (!key.primary && !catalog.columns[static_cast<std::size_t>(ordinal)].notNull))
                usable = false;
            ordinals.push_back(ordinal);
        }
        if (usable) {
            target.keyFields = ordinals;
            return {std::move(target), {}};
        }
    }
    // Only sqliteCatalog sets rowid, so this way is open to SQLite alone. keyFields stays empty
    // here, which also makes failure messages name a row by its first values.
    if (!target.rowidName.isEmpty()) {
        target.byRowid = true;
        return {std::move(target), {}};
    }
    return {std::nullopt,
            "The rows of " + shown
                + " cannot be edited: it has no primary key, and no unique key "
                  "of columns that are never NULL."};
}

} // namespace fq
