#pragma once

#include "data/connection/Connection.h"

#include <functional>
#include <memory>
#include <stop_token>

namespace fq {

// PostgreSQL through libpq: "Provider=PostgreSQL;Host=...;Port=...;
// Database=...;User ID=...;Password=..." (see PostgresNames.h).
std::shared_ptr<Connection> openPostgres(const QString& connectionString, Access access = Access::ReadWrite);

// Asks the server to cancel what the connection runs now, from any thread;
// false when the connection is not PostgreSQL's or the request could not be
// sent. A record source cancelled this way ends its rows with the server's
// message; a statement, with the same message as its error.
bool cancelPostgresStatement(Connection& connection);

// While it lives, a stop of the token cancels what the connection runs then
// (as cancelPostgresStatement): how a job's stop reaches the server. Null for
// a connection that is not PostgreSQL's.
using StopCancel = std::stop_callback<std::function<void()>>;
std::unique_ptr<StopCancel> cancelPostgresOnStop(Connection& connection, std::stop_token stop);

} // namespace fq
