#pragma once

#include <QByteArray>
#include <QString>

typedef struct sqlite3 sqlite3;
typedef struct sqlite3_stmt sqlite3_stmt;

namespace fq {

// A record source's one statement prepared on db, as SQLite's own parser
// reads it. readOnly: prepared under the authorizer a read-only connection
// uses, and refused (wouldChangeTheDatabase) unless SQLite says it only
// reads: sqlite3_stmt_readonly, a reading pragma, an EXPLAIN, and never a
// call of load_extension, however its name is quoted. Raises with SQLite's
// message when it does not prepare, holdsMoreThanOneStatement when more
// follows it. The statement is the caller's to finalize.
sqlite3_stmt* prepareSqliteRecordSource(sqlite3* db, const QByteArray& sql, const QString& recordSource, bool readOnly);

// Proves that a record source for the SQLite database file (empty: one in
// memory) only reads before another program, the SQLite ODBC driver, is
// given it: prepared as above on a read-only connection of its own, and
// refused too when it shows no rows (attach, begin: notRunForNoRows), as a
// read-only connection of the embedded backend refuses it. Runs nothing.
void proveSqliteRecordSourceReads(const QString& databaseFile, const QString& recordSource);

} // namespace fq
