#pragma once

#include "common/Error.h"
#include "data/odbc/OdbcText.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <mutex>

// The handles every ODBC call goes through, and the driver's messages.
namespace fq {

// The driver's diagnostic records, joined; never a bare return code.
QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback);
// Raises the driver's message when rc is a failure.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what);
// A text answer of SQLGetInfo; empty when the driver gives none.
QString infoText(SQLHDBC dbc, SQLUSMALLINT info);

// Environment and connection handles, shared by the connection and its
// cursors so a recordset still fetching keeps the connection open.
class OdbcHandles {
public:
    OdbcHandles()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
            throw Error("The ODBC driver manager could not be started.");
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, "Allocating an ODBC connection");
    }
    ~OdbcHandles()
    {
        if (connected) {
            // Many drivers refuse to disconnect inside a transaction.
            if (readOnly)
                SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
            SQLDisconnect(dbc);
        }
        if (dbc != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    OdbcHandles(const OdbcHandles&) = delete;
    OdbcHandles& operator=(const OdbcHandles&) = delete;

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    // Every statement runs in a transaction that is rolled back (Access::ReadOnly).
    bool readOnly = false;
    // SQL_GETDATA_EXTENSIONS: what SQLGetData may do besides the basics.
    SQLUINTEGER getDataExtensions = 0;
    // This program, not the user, had psqlODBC fetch through a cursor.
    bool cursorFetchAdded = false;
    // One statement at a time on a connection: many drivers allow no more.
    std::recursive_mutex busy;

    // Ends a read-only connection's transaction; nothing it did is kept.
    void rollback()
    {
        if (!readOnly)
            return;
        std::lock_guard lock(busy);
        SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
    }
};

class OdbcStatement {
public:
    explicit OdbcStatement(const std::shared_ptr<OdbcHandles>& handles) : handles_(handles)
    {
        check(SQLAllocHandle(SQL_HANDLE_STMT, handles->dbc, &stmt), SQL_HANDLE_DBC, handles->dbc,
              "Allocating an ODBC statement");
    }
    ~OdbcStatement()
    {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    void checked(SQLRETURN rc, const char* what) const
    {
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
            throw Error(diagnostics(SQL_HANDLE_STMT, stmt, QString::fromLatin1(what) + " failed."));
    }

    SQLHSTMT stmt = SQL_NULL_HSTMT;

private:
    std::shared_ptr<OdbcHandles> handles_;
};

} // namespace fq
