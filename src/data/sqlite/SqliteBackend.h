#pragma once

#include "data/connection/Connection.h"

namespace fq {

// The embedded default: "Provider=SQLite;Data Source=PATH". A missing file is
// an error, never a new empty database.
std::shared_ptr<Connection> openSqlite(const QString& connectionString, const QString& path,
                                       Access access = Access::ReadWrite);

// How long a SQLite connection waits for a lock before failing.
inline constexpr int SqliteBusyTimeoutMs = 5000;

// Tests that hold a lock wait milliseconds, not seconds; 0 restores the default.
void setSqliteBusyTimeoutForTesting(int milliseconds);

} // namespace fq
