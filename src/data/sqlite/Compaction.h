#pragma once

#include <QString>

#include <functional>

namespace fq {

enum class DatabaseFileKind { Sqlite, Access, Other };

// Tells a database file's kind by its header, not its extension.
DatabaseFileKind databaseFileKind(const QString& path);

// Compacts the database file at path in place. SQLite files are vacuumed on
// a fresh connection that does not wait for locks: all or nothing, and a
// database that another connection holds fails with "database is locked"
// and stays as it was. Any other file is not touched. A failure is handed
// to reportError (the windows: a critical message) and gives false.
// stopRequested, asked now and then, ends a compaction early, the file as it was.
bool CompactAccessDatabase(const QString& path,
                           const std::function<void(const QString& description)>& reportError = {},
                           const std::function<bool()>& stopRequested = {});

} // namespace fq
