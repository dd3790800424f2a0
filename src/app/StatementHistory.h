#pragma once

#include <QString>
#include <QStringList>

namespace fq {

// The statements run in the single statement window, kept per connection
// in the configuration file beside the recent connections
// (configurationFilePath()), so Ctrl+Up brings them back another day. A
// password is never kept: a connection is known by its string without its
// password, and a statement that may hold one (it names a password, or
// holds the connection's own) is not kept at all.
inline constexpr int MaxStatementsPerConnection = 200;
// The connections whose statements are kept, the ones used last.
inline constexpr int MaxConnectionsWithHistory = 50;
// A statement longer than this is not kept: the file is no place for a dump.
inline constexpr int MaxKeptStatementLength = 65536;

// The connection's statements, oldest first, at most MaxStatementsPerConnection.
// A file that cannot be read, or a string that does not parse, gives none.
QStringList statementHistory(const QString& connectionString);

// Appends the statement to the connection's history, unless it is the
// last one already; drops the oldest past the limit. Returns whether it is
// kept. Raises fq::Error when the file cannot be written.
bool rememberStatement(const QString& connectionString, const QString& statement);

// Whether a statement may hold a password, and so is never kept: it holds
// one of the connection's own, or a bare word that sets one ("password",
// "identified" as in IDENTIFIED BY).
bool statementMayHoldPassword(const QString& statement, const QString& connectionString);

} // namespace fq
