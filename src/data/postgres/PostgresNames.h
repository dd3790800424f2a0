#pragma once

#include "data/connection/ConnectionString.h"
#include "data/connection/TableNames.h"

#include <QString>

#include <string>
#include <vector>

// How a "Provider=PostgreSQL" connection string is handed to libpq and read
// back, and how a table is named in a record source there.
namespace fq {

// libpq's keywords and values, in the string's order, for
// PQconnectdbParams. The usual ADO keys (Host or Server, Port, Database or
// Initial Catalog, User ID or UID, Password or PWD) and libpq's own keywords
// are taken; an empty value is left to libpq (its PG* environment and
// ~/.pgpass, as psql does). Another key raises fq::Error naming it.
struct PostgresParameters {
    std::vector<std::string> keywords;
    std::vector<std::string> values;
};
PostgresParameters postgresParameters(const ConnectionString& connectionString);

// What libpq settled on for the four usual keys, from the server reached.
struct PostgresReached {
    QString host;
    QString port;
    QString database;
    QString user;
};

// The connection string read back after opening: the given pairs less any
// password, then each of Host, Port, Database and User ID the string did not
// name under any of its keys, as libpq settled it.
QString postgresReadBack(const ConnectionString& given, const PostgresReached& reached);

// The tables and views the user may read, of every schema but the system
// ones, as four columns: schema, name, type ("TABLE", "VIEW", ...), and 1
// for the first schema on the search path (the one a bare name finds
// first), 0 for another. That schema's come first. Both paths run it, so
// they list the same names.
extern const char* const PostgresCatalogStatement;

// The server's reserved words, one a row: a table of that name must be
// quoted ("select * from select" does not read).
extern const char* const PostgresReservedWordsStatement;

// How PostgreSQL reads identifiers: a bare name lowered, "" quotes, and the
// reserved words given.
IdentifierRules postgresIdentifierRules(const QStringList& reservedWords);

} // namespace fq
