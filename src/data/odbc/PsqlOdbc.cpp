#include "data/odbc/PsqlOdbc.h"

#include "data/connection/ConnectionString.h"
#include "data/odbc/OdbcChecks.h"
#include "sql/Statements.h"

namespace fq {

namespace {

// Rows psqlODBC asks the server for at a time when it fetches through a cursor.
constexpr int PostgresFetchRows = 1000;

} // namespace

QString withPostgresCursorFetch(const QString& odbcConnectionString)
{
    const ConnectionString parsed(odbcConnectionString);
    const QString dsn = parsed.value("DSN").trimmed();
    const QString driver = parsed.has("Driver") ? parsed.value("Driver").trimmed()
                         : dsn.isEmpty()        ? QString()
                                                : odbcIniSetting(dsn, "Driver", "odbc.ini");
    if (driver.isEmpty())
        return odbcConnectionString;
    // By its library (psqlodbcw.so, psqlodbca.so), named as the Driver or in
    // the driver's section of odbcinst.ini: other drivers for PostgreSQL may
    // read these keys otherwise.
    const auto isPsqlOdbc = [](const QString& library) { return library.contains("psqlodbc", Qt::CaseInsensitive); };
    if (!isPsqlOdbc(driver) && !isPsqlOdbc(odbcIniSetting(driver, "Driver", "odbcinst.ini")))
        return odbcConnectionString;
    // The user's choice wins wherever it was made: in the string (psqlODBC
    // also reads B6, and CX holds it among other flags), in the data source
    // or in the driver's section.
    for (const char* key : {"UseDeclareFetch", "B6", "CX"}) {
        if (parsed.has(key) || (!dsn.isEmpty() && !odbcIniSetting(dsn, key, "odbc.ini").isEmpty())
            || !odbcIniSetting(driver, key, "odbcinst.ini").isEmpty())
            return odbcConnectionString;
    }
    QString result = odbcConnectionString;
    if (!result.trimmed().isEmpty() && !result.trimmed().endsWith(';'))
        result += ';';
    result += "UseDeclareFetch=1;";
    if (!parsed.has("Fetch") && !parsed.has("A7"))
        result += "Fetch=" + QString::number(PostgresFetchRows) + ";";
    return result;
}

WithoutAddedCursor::WithoutAddedCursor(const OdbcHandles& handles, const QString& statement)
    : dbc_(handles.dbc),
      active_(handles.cursorFetchAdded && leadingKeyword(statement).compare("with", Qt::CaseInsensitive) == 0)
{
    if (active_)
        SQLSetConnectAttr(dbc_, PsqlOdbcUseDeclareFetch, reinterpret_cast<SQLPOINTER>(SQLULEN{0}), 0);
}

WithoutAddedCursor::~WithoutAddedCursor()
{
    if (active_)
        SQLSetConnectAttr(dbc_, PsqlOdbcUseDeclareFetch, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
}

} // namespace fq
