#pragma once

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
