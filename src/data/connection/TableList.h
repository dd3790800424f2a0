#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace fq {

class Connection;

// The table picker's listing: the names of the tables behind a connection
// string, in the order the database gives them. Excel sources (the complete
// connection string mentions "excel" or ".xls") list every row; others only
// those whose type is exactly "TABLE". Names are handed to onName as they
// are read, so a failure keeps the names listed before it. Raises fq::Error.
QStringList listTables(const QString& connectionString,
                       const std::function<void(const QString&)>& onName = {});
// The same on a connection already open, which stays open.
QStringList listTables(Connection& connection, const std::function<void(const QString&)>& onName = {});

} // namespace fq
