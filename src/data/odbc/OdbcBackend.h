#pragma once

#include "data/connection/Connection.h"

namespace fq {

// Any other database, through unixODBC: the connection string less its
// Provider pair goes to SQLDriverConnect. namesAs, when given, is the
// database whose rules a table's record source follows (SQL_DBMS_NAME, as
// OdbcNames.h reads it), whatever the driver calls itself.
std::shared_ptr<Connection> openOdbc(const QString& odbcConnectionString, Access access = Access::ReadWrite,
                                     const QString& namesAs = {});

// Tests: read-only connections opened from now on act as if the driver
// refused to turn autocommit off (and may log that again).
void setOdbcRefusesTransactionsForTesting(bool refuse);

} // namespace fq
