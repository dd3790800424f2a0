#include "data/odbc/PsqlOdbc.h"

#include "data/connection/ConnectionString.h"
#include "data/odbc/OdbcChecks.h"
#include "sql/Statements.h"

#include <atomic>

namespace fq {

namespace {

// Rows psqlODBC asks the server for at a time when it fetches through a cursor.
constexpr int PostgresFetchRows = 1000;

std::atomic<qint64> ownCursors{0};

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

bool readsThroughOwnCursor(const OdbcHandles& handles, const QString& recordSource)
{
    // Autocommit on, a cursor would not outlive its DECLARE; psqlODBC keeps
    // its own there. A WITH may change data, which no cursor holds.
    if (!handles.cursorFetchAdded || !handles.readOnly || !handles.rolledBack || handles.ownTransaction)
        return false;
    const QString keyword = leadingKeyword(recordSource);
    return keyword.compare("select", Qt::CaseInsensitive) == 0 || keyword.compare("values", Qt::CaseInsensitive) == 0
        || keyword.compare("table", Qt::CaseInsensitive) == 0;
}

int postgresFetchRows(const QString& odbcConnectionString)
{
    const ConnectionString parsed(odbcConnectionString);
    for (const char* key : {"Fetch", "A7"}) {
        bool number = false;
        const int rows = parsed.value(key).toInt(&number);
        if (number && rows > 0)
            return rows;
    }
    return PostgresFetchRows;
}

SQLRETURN openOwnCursor(const OdbcHandles& handles, OdbcStatement& statement, const QString& recordSource,
                        OdbcRefetch& refetch)
{
    // Named apart from any other of the process, as two recordsets of one
    // connection may fetch at once.
    const QString name = "formquill_rows_" + QString::number(++ownCursors);
    const QString fetch = "fetch forward " + QString::number(handles.cursorFetchRows) + " from " + name;
    // Sent together, as psqlODBC sends its own, so the server runs (and
    // shows) the source at once. The line break ends a comment the source
    // may end with; the scanner has made sure it holds one statement.
    SQLRETURN rc = SQLExecDirectW(statement.stmt,
                                  wide("declare " + name + " no scroll cursor for " + recordSource + "\n;" + fetch),
                                  SQL_NTS);
    if (SQL_SUCCEEDED(rc))
        rc = SQLMoreResults(statement.stmt);
    if (SQL_SUCCEEDED(rc))
        refetch = {fetch, static_cast<SQLULEN>(handles.cursorFetchRows)};
    return rc;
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
