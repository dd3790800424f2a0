#include "data/odbc/MariadbOdbc.h"

#include "data/connection/ConnectionString.h"
#include "data/odbc/OdbcChecks.h"

namespace fq {

QString withMariadbStreaming(const QString& odbcConnectionString)
{
    const ConnectionString parsed(odbcConnectionString);
    const QString dsn = parsed.value("DSN").trimmed();
    const QString driver = parsed.has("Driver") ? parsed.value("Driver").trimmed()
                         : dsn.isEmpty()        ? QString()
                                                : odbcIniSetting(dsn, "Driver", "odbc.ini");
    if (driver.isEmpty())
        return odbcConnectionString;
    const auto isConnector = [](const QString& name) {
        return name.contains("maodbc", Qt::CaseInsensitive) || name.contains("mariadb", Qt::CaseInsensitive);
    };
    if (!isConnector(driver) && !isConnector(odbcIniSetting(driver, "Driver", "odbcinst.ini")))
        return odbcConnectionString;
    // The user's choice wins wherever it was made: STREAMRS is the key's
    // other name, and OPTION holds it among other flags.
    for (const char* key : {"NO_CACHE", "STREAMRS", "OPTION", "OPTIONS"}) {
        if (parsed.has(key) || (!dsn.isEmpty() && !odbcIniSetting(dsn, key, "odbc.ini").isEmpty()))
            return odbcConnectionString;
    }
    QString result = odbcConnectionString;
    if (!result.trimmed().isEmpty() && !result.trimmed().endsWith(';'))
        result += ';';
    return result + "NO_CACHE=1;";
}

} // namespace fq
