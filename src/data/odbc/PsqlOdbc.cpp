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
    // By its library (psqlodbcw.so, psqlodbca.so), named as the Driver or in
    // the driver's section of odbcinst.ini: other drivers for PostgreSQL may
    // read these keys otherwise. The user's choice wins wherever it was made:
    // in the string (psqlODBC also reads B6, and CX holds it among other
    // flags), in the data source or in the driver's section.
    if (!odbcDriverNamed(parsed, {"psqlodbc"}) || odbcKeySet(parsed, {"UseDeclareFetch", "B6", "CX"}, true))
        return odbcConnectionString;
    QString keys = "UseDeclareFetch=1;";
    if (!parsed.has("Fetch") && !parsed.has("A7"))
        keys += "Fetch=" + QString::number(PostgresFetchRows) + ";";
    return withOdbcKeys(odbcConnectionString, keys);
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
