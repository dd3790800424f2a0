#pragma once

#include "data/postgres/PostgresSession.h"
#include "data/rows/Cursor.h"

#include <memory>

namespace fq {

// The rows of a record source sent on the session (its stream started), a
// row at a time as the server sends them (libpq's single-row mode), so a
// result of any size holds one row in memory. Its first result, which says
// what the fields are, has been read: firstResult is a row or the end of
// the rows. Ends the stream when the rows end, or when it goes before
// then, cancelling the rest on the server.
std::unique_ptr<Cursor> makePostgresCursor(std::shared_ptr<PostgresSession> session, PGresult* firstResult,
                                           QString source);

} // namespace fq
