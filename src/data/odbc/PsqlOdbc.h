#pragma once

#include "data/odbc/OdbcCursor.h"
#include "data/odbc/OdbcHandles.h"

#include <QString>

// What the program does differently for psqlODBC, PostgreSQL's driver.
namespace fq {

// psqlODBC reads a whole result into memory unless it fetches through a
// cursor: a connection string for it (its Driver, or its DSN's, is or names
// a psqlodbc library) that does not choose for itself gets UseDeclareFetch=1
// and a Fetch size. Any other string comes back as it is.
QString withPostgresCursorFetch(const QString& odbcConnectionString);

// psqlODBC's own connection attribute, SQL_ATTR_PGOPT_USE_DECLAREFETCH: read
// as each statement is sent.
constexpr SQLINTEGER PsqlOdbcUseDeclareFetch = 65539;

// psqlODBC 13 dies in its own cursor fetch (SQLFetch, a null connection in
// CC_from_PGresult) when the connection is lost after the first rows of one
// of its FETCHes arrived. So where this program chose the cursor, a
// record source that reads runs in a cursor of the program's own: DECLARE,
// then FETCH FORWARD statements, whose results the driver reads whole,
// safely. A read-only connection's transaction holds it; on a read-write
// one in autocommit, the user's transaction where one is open, else one
// begun for the cursor and ended with it.
bool readsThroughOwnCursor(const OdbcHandles& handles, const QString& recordSource);

// The rows a FETCH asks for: the string's Fetch size, as psqlODBC's own.
int postgresFetchRows(const QString& odbcConnectionString);

// Declares that cursor for recordSource on statement and runs its first
// FETCH there; the driver's code, and in refetch the FETCH for the rows
// after and what ends the cursor, once that succeeded.
SQLRETURN openOwnCursor(OdbcHandles& handles, OdbcStatement& statement, const QString& recordSource,
                        OdbcRefetch& refetch);

// PostgreSQL refuses a cursor over a WITH that changes data ("with gone as
// (delete ...) select ..."), so a statement starting with WITH runs without
// the cursor this program asked psqlODBC for, its rows read whole as before.
class WithoutAddedCursor {
public:
    WithoutAddedCursor(const OdbcHandles& handles, const QString& statement);
    ~WithoutAddedCursor();
    WithoutAddedCursor(const WithoutAddedCursor&) = delete;
    WithoutAddedCursor& operator=(const WithoutAddedCursor&) = delete;

private:
    SQLHDBC dbc_;
    bool active_;
};

} // namespace fq
