#pragma once

#include "data/connection/ConnectionString.h"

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

// The record source for a table: a plain lower-case name bare, any other in
// double quotes, as PostgreSQL's ODBC driver has it named.
QString postgresRecordSource(const QString& table);

} // namespace fq
