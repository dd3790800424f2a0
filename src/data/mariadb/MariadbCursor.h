#pragma once

#include "data/mariadb/MariadbSession.h"
#include "data/rows/Cursor.h"

#include <memory>

typedef struct st_mysql_res MYSQL_RES;
typedef struct st_mysql_field MYSQL_FIELD;
typedef struct st_mysql_stmt MYSQL_STMT;

namespace fq {

// The rows of a record source sent on the session (its stream started), a
// row at a time as the server sends them (mysql_use_result), so a result of
// any size holds one row in memory. Ends the stream when the rows end, or
// when it goes before then, ending the rest on the server.
std::unique_ptr<Cursor> makeMariadbCursor(std::shared_ptr<MariadbSession> session, MYSQL_RES* result);

// The rows of a prepared statement that has run, its result stored
// (mysql_stmt_store_result, with the columns' longest lengths), read in the
// binary protocol into the same cells as the text protocol's cursor gives.
// Takes over the statement and its result's metadata, and closes them.
std::unique_ptr<Cursor> makeMariadbStatementCursor(MYSQL_STMT* statement, MYSQL_RES* metadata);

// The fields of a result the connector describes, as the program reads them.
std::vector<Field> mariadbFields(const MYSQL_FIELD* fields, unsigned int count);

} // namespace fq
