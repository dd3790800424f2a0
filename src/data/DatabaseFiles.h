#pragma once

#include <QString>
#include <QStringList>

namespace fq {

// The database files a connection string reads, which no export or
// generator may write over: the SQLite or Access file it names, and through
// ODBC the SQLite driver's Database (from the string, or from its DSN in
// odbc.ini) and an Access driver's DBQ. A server's database is no file and
// is not listed. Empty for a string that cannot be read.
QStringList filesReadBy(const QString& connectionString);

} // namespace fq
