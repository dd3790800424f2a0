#pragma once

#include "data/odbc/OdbcHandles.h"

#include <QString>

#include <sql.h>

#include <memory>
#include <optional>
#include <vector>

// What the program does differently for the SQLite ODBC driver.
namespace fq {

// The driver reads a whole result into memory before the first row unless
// it steps the engine a row at a time (StepAPI): a connection string for it
// that does not choose for itself gets StepAPI=1. Any other string comes
// back as it is. The driver steps only a forward-only statement outside a
// transaction of its own, so a read-only connection opens and rolls back
// its transaction itself (OdbcHandles::ownTransaction).
QString withSqliteStepping(const QString& odbcConnectionString);

// The columns (1-based) of a prepared statement that the driver gives a
// type only from the first row, which it does when it reads the whole
// result and not when it steps: those with no declared type (expressions),
// which it reports as varchar of 255 until then (a declared varchar(255)
// is among them; it reads the same either way).
std::vector<SQLUSMALLINT> sqliteColumnsTypedByFirstRow(SQLHSTMT prepared);

// The types the driver gives columns (1-based, as above) of a record
// source's result of columnCount columns from its first row, read from a
// copy of the source cut to that row; none when the copy does not compile,
// so the source is read whole as before. Raises Error with the driver's
// message when the copy fails as it runs (a stop, or the source's own
// error).
std::optional<std::vector<OdbcColumnType>> sqliteFirstRowTypes(const std::shared_ptr<OdbcHandles>& handles,
                                                               const QString& recordSource,
                                                               const std::vector<SQLUSMALLINT>& columns,
                                                               SQLSMALLINT columnCount);

// The driver holds every cell as SQLite's text of it, NUL-ended, a blob as
// X'hex', and converts that text to the C type asked for: a value of
// another storage class than its column's type, a text holding a NUL and
// a text spelt like a blob literal are lost or mistaken. A record source
// read through the statement this returns gives each cell as text the
// cursor decodes (OdbcColumnType::stored): a text as "t" and its bytes,
// or "x" and their hex when they hold a NUL, a blob as "b" and its hex, an
// integer as SQLite's text of it, a real in digits enough to read back
// exactly, NULL as NULL; the columns keep their places and names. Types are the
// statement's own, with columns' first-row types from typed; the result
// holds every column's. Nothing when the source cannot be read so (the
// copy does not compile), to be read as it is.
struct SqliteStoredCells {
    std::unique_ptr<OdbcStatement> statement;
    std::vector<OdbcColumnType> types;
};
std::optional<SqliteStoredCells> sqliteStoredCells(const std::shared_ptr<OdbcHandles>& handles, SQLHSTMT prepared,
                                                   const QString& recordSource,
                                                   const std::vector<OdbcColumnType>& typed);

} // namespace fq
