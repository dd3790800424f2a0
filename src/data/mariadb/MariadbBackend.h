#pragma once

#include "data/connection/Connection.h"

#include <functional>
#include <memory>
#include <stop_token>

namespace fq {

// MariaDB (or MySQL) through the MariaDB C connector: "Provider=MariaDB;
// Server=...;Port=...;Database=...;User ID=...;Password=..." (see
// MariadbNames.h); "Provider=MySQL" is the same.
std::shared_ptr<Connection> openMariadb(const QString& connectionString, Access access = Access::ReadWrite);

// Its Connection::fieldsOf reads the server's description of the prepared
// statement, which is never run: no row is read however many there are.

// Asks the server to end what the connection runs now (KILL QUERY, sent on a
// connection of its own), from any thread; false when the connection is not
// MariaDB's or the request could not be made. A record source ended this way
// ends its rows with the server's message; a statement, with the same
// message as its error.
bool cancelMariadbStatement(Connection& connection);

} // namespace fq
