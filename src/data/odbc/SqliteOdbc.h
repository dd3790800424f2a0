#pragma once

#include <QString>

#include <sql.h>

// What the program does differently for the SQLite ODBC driver.
namespace fq {

// The driver reads a whole result into memory before the first row unless
// it steps the engine a row at a time (StepAPI): a connection string for it
// that does not choose for itself gets StepAPI=1. Any other string comes
// back as it is. The driver steps only a forward-only statement outside a
// transaction of its own, so a read-only connection opens and rolls back
// its transaction itself (OdbcHandles::ownTransaction).
QString withSqliteStepping(const QString& odbcConnectionString);

// Whether a prepared statement has a column the driver gives a type only
// from its first row, which it does when it reads the whole result and not
// when it steps: one with no declared type (an expression), which it
// reports as varchar of 255 until then. Such a statement is read whole, so
// its types are what they always were; a declared varchar(255) is read whole
// too, which changes nothing but its memory.
bool sqliteTypesFromFirstRow(SQLHSTMT prepared);

} // namespace fq
