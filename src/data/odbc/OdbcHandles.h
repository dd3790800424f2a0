#pragma once

#include "common/Error.h"
#include "data/odbc/OdbcText.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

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
            if (rolledBack)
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
    // Access::ReadOnly: a record source that may change the database is
    // refused before it is sent...
    bool readOnly = false;
    // ... and, where the driver allows transactions, every statement runs in
    // one that is rolled back.
    bool rolledBack = false;
    // SQL_GETDATA_EXTENSIONS: what SQLGetData may do besides the basics.
    SQLUINTEGER getDataExtensions = 0;
    // This program, not the user, had psqlODBC fetch through a cursor.
    bool cursorFetchAdded = false;
    // One statement at a time on a connection: many drivers allow no more.
    std::recursive_mutex busy;

    // Ends a read-only connection's transaction; nothing it did is kept.
    void rollback()
    {
        if (!rolledBack)
            return;
        std::lock_guard lock(busy);
        SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
    }

    // Cancels what every statement of the connection is doing (running,
    // fetching), from any thread, without waiting for busy: the call it
    // cuts short fails with the driver's message. Nothing when none runs.
    void cancel()
    {
        std::lock_guard lock(liveMutex_);
        if (!cancelBySqlCancel)
            return;
        for (SQLHSTMT stmt : live_)
            SQLCancel(stmt);
    }
    // The SQLite ODBC driver's SQLCancel also closes the statement, under a
    // fetch on another thread; there a stop waits for the engine instead.
    bool cancelBySqlCancel = true;

private:
    friend class OdbcStatement;
    void statementAllocated(SQLHSTMT stmt)
    {
        std::lock_guard lock(liveMutex_);
        live_.push_back(stmt);
    }
    void statementFreed(SQLHSTMT stmt)
    {
        std::lock_guard lock(liveMutex_);
        live_.erase(std::remove(live_.begin(), live_.end(), stmt), live_.end());
    }
    std::mutex liveMutex_;
    std::vector<SQLHSTMT> live_;
};

class OdbcStatement {
public:
    explicit OdbcStatement(const std::shared_ptr<OdbcHandles>& handles) : handles_(handles)
    {
        check(SQLAllocHandle(SQL_HANDLE_STMT, handles->dbc, &stmt), SQL_HANDLE_DBC, handles->dbc,
              "Allocating an ODBC statement");
        handles->statementAllocated(stmt);
    }
    ~OdbcStatement()
    {
        // Out of cancel's reach before the handle goes.
        handles_->statementFreed(stmt);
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
