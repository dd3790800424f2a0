#pragma once

#include "data/connection/Connection.h"

namespace fq {

// Any other database, through unixODBC: the connection string less its
// Provider pair goes to SQLDriverConnect.
std::shared_ptr<Connection> openOdbc(const QString& odbcConnectionString, Access access = Access::ReadWrite);

// Tests: read-only connections opened from now on act as if the driver
// refused to turn autocommit off (and may log that again).
void setOdbcRefusesTransactionsForTesting(bool refuse);

} // namespace fq
