#pragma once

#include <QString>

// What the program does differently for MariaDB's Connector/ODBC.
namespace fq {

// The connector reads a whole result into memory unless it streams it
// (NO_CACHE, from version 3.1.17; older versions ignore the key): a
// connection string for it (its Driver, or its DSN's, is or names the
// libmaodbc library, or is a driver named MariaDB) that does not choose for
// itself gets NO_CACHE=1. Any other string comes back as it is.
QString withMariadbStreaming(const QString& odbcConnectionString);

// Text is read in the connection's character set (SQL_C_CHAR), so the
// connector is asked for utf8mb4 (CHARSET=utf8mb4), which holds every
// character, unless the string or its DSN chooses one.
QString withMariadbCharset(const QString& odbcConnectionString);

// The connector leaves SQL_ATTR_LOGIN_TIMEOUT unused, so a server that
// accepts and never answers would hold the open for ever: it is given
// CONN_TIMEOUT, which its client library also applies to the handshake,
// unless the string or its DSN chooses one. No READ_TIMEOUT: that one would
// end any statement that takes longer, which Stop is for.
QString withMariadbConnectTimeout(const QString& odbcConnectionString);

} // namespace fq
