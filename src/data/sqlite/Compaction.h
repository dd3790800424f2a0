#pragma once

#include <QString>

#include <stop_token>

namespace fq {

enum class DatabaseFileKind { Sqlite, Access, Other };

// Tells a database file's kind by its header, not its extension.
DatabaseFileKind databaseFileKind(const QString& path);

// Compacts the database file at path in place. SQLite files are vacuumed on
// a fresh connection that does not wait for locks: all or nothing, and a
// database that another connection holds fails with "database is locked"
// and stays as it was. In WAL mode a reader lets the vacuum commit into the
// -wal but keeps it from going back into the file: that is reported as a
// failure too ("could not be compacted fully"), the rows all there. What is
// no regular file (a folder, a pipe) is named for what it is, unopened.
// Any other file is not touched. A failure raises
// fq::Error with the description a user sees. A stop, asked now and then,
// ends a compaction early with fq::Stopped, whose words say the file is as
// it was.
void CompactAccessDatabase(const QString& path, std::stop_token stop = {});

} // namespace fq
