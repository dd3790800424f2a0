#pragma once

#include "data/connection/ConnectionString.h"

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

// The record source for a table: a plain name bare, any other in backticks
// ("``" inside), as MariaDB's ODBC connector has it named.
QString mariadbRecordSource(const QString& table);

} // namespace fq
