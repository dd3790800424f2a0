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
    if (!handles.cursorFetchAdded || handles.ownTransaction)
        return false;
    if (handles.readOnly) {
        // Autocommit on, a cursor would not outlive its DECLARE; psqlODBC
        // keeps its own there.
        if (!handles.rolledBack)
            return false;
    } else {
        // Autocommit off, the driver begins and ends transactions itself,
        // and one the program began or ended would confuse it.
        SQLULEN autocommit = SQL_AUTOCOMMIT_OFF;
        if (!SQL_SUCCEEDED(SQLGetConnectAttr(handles.dbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr))
            || autocommit != SQL_AUTOCOMMIT_ON)
            return false;
    }
    // Sent whole inside a DECLARE through the simple protocol, a second
    // statement would run, where prepared (the driver's way) the server
    // refuses it.
    if (statementCount(recordSource, "PostgreSQL") != 1)
        return false;
    const QString keyword = leadingKeyword(recordSource);
    if (keyword.compare("select", Qt::CaseInsensitive) == 0 || keyword.compare("values", Qt::CaseInsensitive) == 0
        || keyword.compare("table", Qt::CaseInsensitive) == 0)
        return true;
    // PostgreSQL has no cursor over a WITH that changes data, which
    // WithoutAddedCursor reads whole.
    return keyword.compare("with", Qt::CaseInsensitive) == 0 && !recordSourceMayChange(recordSource);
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

namespace {

// The SQLSTATE of the statement's first diagnostic record.
QString sqlState(SQLHSTMT stmt)
{
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, stmt, 1, state, &native, nullptr, 0, &length)))
        return {};
    return fromWideTerminated(state, 5);
}

SQLRETURN run(OdbcStatement& statement, const QString& text)
{
    SQLFreeStmt(statement.stmt, SQL_CLOSE);
    return SQLExecDirectW(statement.stmt, wide(text), SQL_NTS);
}

} // namespace

SQLRETURN openOwnCursor(OdbcHandles& handles, OdbcStatement& statement, const QString& recordSource,
                        OdbcRefetch& refetch)
{
    // Named apart from any other of the process, as two recordsets of one
    // connection may fetch at once.
    const QString name = "formquill_rows_" + QString::number(++ownCursors);
    const QString fetch = "fetch forward " + QString::number(handles.cursorFetchRows) + " from " + name;
    // The line break ends a comment the source may end with; the scanner
    // has made sure it holds one statement.
    const QString declare = "declare " + name + " no scroll cursor for " + recordSource + "\n";
    QString ended;
    bool inOwnTransaction = false;
    SQLRETURN rc = SQL_SUCCESS;
    if (!handles.readOnly) {
        bool inUsersTransaction = false;
        if (handles.ownCursorsInTransaction == 0 && handles.transactionStatementsRun) {
            // psqlODBC commits an open transaction before a BEGIN it is sent
            // in autocommit, so the user's is found first: a DECLARE alone
            // fails outside a transaction (25P01) and runs nothing.
            rc = run(statement, declare);
            if (SQL_SUCCEEDED(rc))
                inUsersTransaction = true;
            else if (sqlState(statement.stmt) != "25P01")
                return rc;
        }
        ended = "close " + name;
        if (inUsersTransaction) {
            // The user's transaction stays as the user left it.
            rc = run(statement, fetch);
        } else {
            // Ended as autocommit ends a statement (and as psqlODBC ends its
            // own cursor there): what ran, or was stopped, is committed;
            // what failed is rolled back. A cursor still open in it (a
            // second recordset of the connection) shares it. The BEGIN goes
            // with the DECLARE and the first FETCH, one round trip.
            const bool begins = handles.ownCursorsInTransaction == 0;
            if (begins)
                handles.ownCursorFailed = false;
            ++handles.ownCursorsInTransaction;
            rc = run(statement, (begins ? "begin;" : "") + declare + ";" + fetch);
            for (int result = begins ? 2 : 1; result > 0 && SQL_SUCCEEDED(rc); --result)
                rc = SQLMoreResults(statement.stmt);
            if (SQL_SUCCEEDED(rc))
                inOwnTransaction = true;
            else
                handles.ownCursorEnded(true);
        }
    } else {
        // Sent together, as psqlODBC sends its own, so the server runs (and
        // shows) the source at once.
        rc = run(statement, declare + ";" + fetch);
        if (SQL_SUCCEEDED(rc))
            rc = SQLMoreResults(statement.stmt);
    }
    if (SQL_SUCCEEDED(rc))
        refetch = {fetch, static_cast<SQLULEN>(handles.cursorFetchRows), ended, inOwnTransaction};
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
