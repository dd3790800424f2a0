#pragma once

#include "common/Error.h"
#include "data/odbc/OdbcText.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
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
        {
            // Out of cancel's reach before the connection goes.
            std::lock_guard lock(liveMutex_);
            if (interrupter_ != SQL_NULL_HSTMT)
                SQLFreeHandle(SQL_HANDLE_STMT, interrupter_);
            interrupter_ = SQL_NULL_HSTMT;
        }
        if (connected) {
            // Many drivers refuse to disconnect inside a transaction.
            if (rolledBack)
                endTransaction();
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
    // That transaction is begun and rolled back with statements of this
    // program's own, the driver left in autocommit: the SQLite ODBC driver
    // steps rows only outside a transaction it knows of.
    bool ownTransaction = false;
    // SQL_GETDATA_EXTENSIONS: what SQLGetData may do besides the basics.
    SQLUINTEGER getDataExtensions = 0;
    // The SQLite ODBC driver (SQL_DBMS_NAME SQLite), which steps rows (StepAPI).
    bool sqliteDriver = false;
    // On a read-only connection through it, the database file its engine
    // has open (empty: one in memory), where SQLite's own parser proves
    // each record source reads before the driver is given it.
    std::optional<QString> sqliteFile;
    // Text values come as SQL_C_CHAR in UTF-8, the connection's character
    // set (MariaDB's connector, whose SQL_C_WCHAR lengths are unsound;
    // psqlODBC in a UTF-8 locale, where that costs it no conversion).
    bool textAsUtf8 = false;
    // Values of types other than character ones come as SQL_C_CHAR, the
    // server's own ASCII text: psqlODBC converts to its locale's character
    // set only character types, and its SQL_C_WCHAR costs a conversion more.
    bool nonCharacterTextAsChar = false;
    // SQLExecDirect runs a statement in one round trip (psqlODBC: an
    // unnamed Parse, Bind, Describe, Execute and Sync sent together;
    // MariaDB's connector: its prepare and execute sent together), where
    // SQLPrepare and SQLExecute cost a round trip each, a describe between
    // them and a close after.
    bool runsInOneCall = false;
    // On PostgreSQL, the digits money has after its point under the
    // session's lc_monetary; -1 elsewhere. psqlODBC reports money as a
    // float and converts it through a double, so it is read as its text.
    int postgresMoneyDigits = -1;
    // Every cell is read with SQLGetData, none bound: MDBTools writes a
    // bound value's length as 32 bits into the 64-bit SQLLEN.
    bool bindsNothing = false;
    // This program, not the user, had psqlODBC fetch through a cursor.
    bool cursorFetchAdded = false;
    // The rows each FETCH of that cursor asks for.
    int cursorFetchRows = 0;
    // A statement that begins or ends a transaction has run on the
    // connection, so one of the user's may be open.
    bool transactionStatementsRun = false;
    // One statement at a time on a connection: many drivers allow no more.
    std::recursive_mutex busy;

    // Ends a read-only connection's transaction; nothing it did is kept.
    // The next statement runs in a new one.
    void rollback()
    {
        if (!rolledBack)
            return;
        std::lock_guard lock(busy);
        endTransaction();
        if (ownTransaction)
            beginOwnTransaction();
    }
    // Begins the transaction the driver does not know of (ownTransaction).
    // Deferred: it holds no lock before the first read.
    void beginOwnTransaction() { runOwn("begin"); }
    // On a read-write connection in autocommit, the program's own cursors
    // open in the transaction begun for them (openOwnCursor); the last of
    // them to end ends it as autocommit would: committed, or rolled back
    // where a fetch of any failed.
    int ownCursorsInTransaction = 0;
    bool ownCursorFailed = false;
    // The transaction's end closes the cursor with it, in one round trip;
    // where another's cursor still holds the transaction, close (its
    // statement) closes this one alone.
    void ownCursorEnded(bool failed, const QString& close = {})
    {
        std::lock_guard lock(busy);
        ownCursorFailed = ownCursorFailed || failed;
        if (--ownCursorsInTransaction == 0)
            runApart(ownCursorFailed ? "rollback" : "commit");
        else if (!close.isEmpty())
            runApart(close);
    }
    // Runs a statement of the program's own on a statement handle of its
    // own, so another's diagnostics stay; a failure is not reported.
    void runApart(const QString& statement)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)))
            return;
        SQLExecDirectW(stmt, wide(statement), SQL_NTS);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }

    // Cancels what every statement of the connection is doing (running,
    // fetching), from any thread, without waiting for busy: the call it
    // cuts short fails with the driver's message. Nothing when none runs.
    void cancel()
    {
        std::lock_guard lock(liveMutex_);
        if (interrupter_ != SQL_NULL_HSTMT) {
            SQLCancel(interrupter_);
            return;
        }
        for (SQLHSTMT stmt : live_)
            SQLCancel(stmt);
    }
    // The SQLite ODBC driver's SQLCancel interrupts the connection's engine,
    // then closes the statement it is given, which under a fetch on another
    // thread frees the rows being read. Cancelled through a statement that
    // never runs anything, the connection gets the interrupt alone.
    void cancelByInterrupter()
    {
        std::lock_guard lock(liveMutex_);
        if (interrupter_ == SQL_NULL_HSTMT && !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &interrupter_)))
            interrupter_ = SQL_NULL_HSTMT;
    }

private:
    void endTransaction()
    {
        if (ownTransaction)
            runOwn("rollback");  // fails, harmlessly, where the engine ended it already
        else
            SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
    }
    void runOwn(const char* statement)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)))
            return;
        SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(statement)), SQL_NTS);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }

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
    SQLHSTMT interrupter_ = SQL_NULL_HSTMT;
};

// A result column's type as a driver describes it (SQLDescribeCol).
struct OdbcColumnType {
    SQLUSMALLINT column = 0;  // from 1
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    // Read as the SQLite driver's text of a cell, encoded (sqliteStoredCells).
    bool stored = false;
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
        // psqlODBC frees what it learnt describing a prepared statement only
        // when the statement is closed, never when it is freed.
        SQLFreeStmt(stmt, SQL_CLOSE);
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
