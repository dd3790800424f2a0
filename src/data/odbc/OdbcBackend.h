#pragma once

#include "data/connection/Connection.h"

namespace fq {

// Any other database, through unixODBC: the connection string less its
// Provider pair goes to SQLDriverConnect.
std::shared_ptr<Connection> openOdbc(const QString& odbcConnectionString, Access access = Access::ReadWrite);

} // namespace fq
