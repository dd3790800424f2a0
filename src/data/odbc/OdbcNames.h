#pragma once

#include "data/connection/TableNames.h"

#include <QString>

// How a table is named in a record source on an ODBC database.
namespace fq {

// Whether the database accepts [name] for identifiers, by its SQL_DBMS_NAME.
bool dbmsTakesBrackets(const QString& dbmsName);

// The record source for a table: "select * from [table]" where the database
// accepts brackets (see bracketedName for a "]" in the name); otherwise a
// plain identifier bare and any other name in the database's quote character
// (doubled inside the name). A plain
// name the database would fold to another case ("Customers" on PostgreSQL)
// is quoted too, since bare it would name another table.
QString odbcRecordSource(const QString& table, const QString& dbmsName, const QString& quote,
                         UnquotedNames unquoted = UnquotedNames::KeptAsWritten);

} // namespace fq
