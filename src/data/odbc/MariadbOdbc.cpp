/*
 * Each function adds one setting for MariaDB's connector to a connection string, and openOdbcWith
 * chains them before it connects; they test and add different keys, so their order does not
 * matter.
 */
#include "data/odbc/MariadbOdbc.h"

#include "data/connection/Connection.h"
#include "data/connection/ConnectionString.h"
#include "data/odbc/OdbcChecks.h"

namespace fq {

QString withMariadbStreaming(const QString& odbcConnectionString)
{
    const ConnectionString parsed(odbcConnectionString);
    // The user's choice wins wherever it was made: STREAMRS is the key's
    // other name, and OPTION holds it among other flags.
    if (!odbcDriverNamed(parsed, {"maodbc", "mariadb"}) || odbcKeySet(parsed, {"NO_CACHE", "STREAMRS", "OPTION", "OPTIONS"}))
        return odbcConnectionString;
    return withOdbcKeys(odbcConnectionString, "NO_CACHE=1;");
}

QString withMariadbCharset(const QString& odbcConnectionString)
{
    const ConnectionString parsed(odbcConnectionString);
    if (!odbcDriverNamed(parsed, {"maodbc", "mariadb"}) || odbcKeySet(parsed, {"CHARSET"}))
        return odbcConnectionString;
    // With this set, the server's character_set_results starts with "utf8", and openOdbcWith then
    // keeps columns bound; under another set each value is read with SQLGetData alone.
    return withOdbcKeys(odbcConnectionString, "CHARSET=utf8mb4;");
}

QString withMariadbConnectTimeout(const QString& odbcConnectionString)
{
    const ConnectionString parsed(odbcConnectionString);
    if (!odbcDriverNamed(parsed, {"maodbc", "mariadb"}) || odbcKeySet(parsed, {"CONN_TIMEOUT"}))
        return odbcConnectionString;
    // The same constant goes into SQL_ATTR_LOGIN_TIMEOUT for other drivers, so changing it moves
    // both limits.
    return withOdbcKeys(odbcConnectionString, "CONN_TIMEOUT=" + QString::number(ConnectTimeoutSeconds) + ";");
}

} // namespace fq
