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

// A table name as one line, as `tables` prints it and the table picker
// shows it: a line break, a tab and a backslash written \n (\r), \t and
// \\, so each name is one line, and reads back.
QString tableNameAsLine(const QString& name);
// The name such a line stands for. A backslash before anything else is
// itself, so a name typed with one as it is still opens.
QString tableNameFromLine(const QString& line);

} // namespace fq
