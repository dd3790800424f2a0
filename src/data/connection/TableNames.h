#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// Table names on a database with schemas (PostgreSQL) or several databases
// behind one connection (MariaDB): how each is listed, so that every name
// listed opens its own table, and how a listed name becomes the quoted
// identifier a record source needs.
namespace fq {

struct TableInfo;

// What the database makes of a name written without quotes
// (SQL_IDENTIFIER_CASE): PostgreSQL lowers it, some others raise it.
enum class UnquotedNames { KeptAsWritten, Lowered, Uppered };

// How the database reads an identifier.
struct IdentifierRules {
    QString quote = "\"";  // its quote character, doubled inside a quoted name
    UnquotedNames unquoted = UnquotedNames::KeptAsWritten;
    QSet<QString> reserved;  // its keywords, upper case; a name that is one is quoted
    bool quoteEvery = false; // when its keywords could not be read, no name is safe bare
};

// A name part written bare where the database reads it back as that same
// name: letters, digits and "_", no digit first, in the case the database
// keeps, and not one of its reserved words. Any other goes in the quote.
QString quotedIdentifier(const QString& part, const IdentifierRules& rules);

// One table or view as the database's catalog has it.
struct CatalogTable {
    QString schema;  // its schema, or its database on MariaDB
    QString name;
    QString type;    // "TABLE", "VIEW", ...
    bool own = false; // in the connection's own schema (or database): listed bare
};

// The catalog as a catalog statement's rows give it: schema, name, type,
// and "1" for the connection's own schema.
std::vector<CatalogTable> catalogFromRows(const std::vector<QStringList>& rows);

// A table as the table list shows it: its bare name in the connection's own
// schema, "schema.table" in another.
QString listedName(const CatalogTable& table);

// The catalog's tables as Connection::tables gives them, each as listed.
std::vector<TableInfo> listedTables(const std::vector<CatalogTable>& catalog);

// The identifier a listed name (or one typed the same way) stands for,
// quoted part by part: a table of the own schema of exactly that name first,
// then "schema.table" split at the first "." that names a table of the
// catalog. A name the catalog does not hold is split at its first "." if
// it has one, so "schema.table" reaches a table the listing left out, and
// the database's own message names what is missing.
QString identifierForListed(const QString& listed, const std::vector<CatalogTable>& catalog,
                            const IdentifierRules& rules);

} // namespace fq
