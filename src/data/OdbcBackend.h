#pragma once

#include "data/Connection.h"

#include <string>
#include <string_view>

namespace fq {

// Any other database, through unixODBC: the connection string less its
// Provider pair goes to SQLDriverConnect.
std::shared_ptr<Connection> openOdbc(const QString& odbcConnectionString, Access access = Access::ReadWrite);

// psqlODBC reads a whole result into memory unless it fetches through a
// cursor: a connection string for it (its Driver, or its DSN's, is or names
// a psqlodbc library) that does not choose for itself gets UseDeclareFetch=1
// and a Fetch size. Any other string comes back as it is.
QString withPostgresCursorFetch(const QString& odbcConnectionString);

// Appends UTF-16 from a driver to utf8 as QString::toUtf8 writes it (an
// unpaired surrogate becomes '?'), with no heap object of its own.
void appendUtf8(std::u16string_view utf16, std::string& utf8);

// Rows a cursor fetches at once (0: from the columns' sizes), and the
// fetches cursors have made so far.
void setOdbcBlockRowsForTesting(int rows);
qint64 odbcBlocksFetchedForTesting();

// Whether the database accepts [name] for identifiers, by its SQL_DBMS_NAME.
bool dbmsTakesBrackets(const QString& dbmsName);

// What the database makes of a name written without quotes
// (SQL_IDENTIFIER_CASE): PostgreSQL lowers it, some others raise it.
enum class UnquotedNames { KeptAsWritten, Lowered, Uppered };

// The record source for a table: "select * from [table]" where the database
// accepts brackets (see bracketedName for a "]" in the name); otherwise a
// plain identifier bare and any other name in the database's quote character
// (doubled inside the name). A plain
// name the database would fold to another case ("Customers" on PostgreSQL)
// is quoted too, since bare it would name another table.
QString odbcRecordSource(const QString& table, const QString& dbmsName, const QString& quote,
                         UnquotedNames unquoted = UnquotedNames::KeptAsWritten);

} // namespace fq
