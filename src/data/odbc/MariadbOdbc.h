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

} // namespace fq
