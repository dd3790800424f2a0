#pragma once

#include "data/connection/ConnectionString.h"
#include "data/connection/TableNames.h"

#include <QString>

// How a "Provider=MariaDB" (or "Provider=MySQL") connection string is handed
// to the MariaDB C connector and read back, and how a table is named in a
// record source there.
namespace fq {

// What mysql_real_connect is given. The usual ADO keys are taken: Server
// (or Host, Data Source), Port, Database (or Initial Catalog), User ID (or
// UID, User), Password (or PWD), and Socket for a local server's socket.
// Another key raises fq::Error naming it; so does a port that is no number.
struct MariadbParameters {
    QString server;
    unsigned int port = 0; // the connector's default
    QString socket;
    QString database;
    QString user;
    QString password;
};
MariadbParameters mariadbParameters(const ConnectionString& connectionString);

// The connection string read back after opening: the given pairs less any
// password, then each of Server, Port, Database and User ID the string did
// not name under any of its keys, as the connection settled it (an empty
// value left out).
QString mariadbReadBack(const ConnectionString& given, const MariadbParameters& reached);

// The tables and views of the connected database, or without one those of
// every database but the server's own, as four columns: database, name,
// type ("TABLE", "VIEW", ...), and 1 for the connected database, 0 for
// another. Both paths run it, so they list the same names.
extern const char* const MariadbCatalogStatement;

// The server's keywords, one a row. The server does not say which are
// reserved, so every one is quoted.
extern const char* const MariadbKeywordsStatement;

// How MariaDB reads identifiers: a bare name as written, `` quotes, and the
// keywords given; without them (a server too old to list them) every name
// is quoted.
IdentifierRules mariadbIdentifierRules(const QStringList& keywords, bool keywordsRead);

} // namespace fq
