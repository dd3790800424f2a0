/*
 * Builds the select over a whole table, the reported DBMS name alone deciding whether the name
 * goes in brackets or by the quoting rules.
 */
#include "data/odbc/OdbcNames.h"

#include "data/connection/Connection.h"

namespace fq {

bool dbmsTakesBrackets(const QString& dbmsName)
{
    // The whole name must match, in any case: "sqlite" does, "SQLite3" would not.
    return dbmsName.compare("SQLite", Qt::CaseInsensitive) == 0
        || dbmsName.compare("Microsoft SQL Server", Qt::CaseInsensitive) == 0
        || dbmsName.compare("ACCESS", Qt::CaseInsensitive) == 0
        || dbmsName.compare("MDBTOOLS", Qt::CaseInsensitive) == 0;
}

QString odbcRecordSource(const QString& table, const QString& dbmsName, const QString& quote,
                         UnquotedNames unquoted)
{
    // Here quote and unquoted go unused.
    if (dbmsTakesBrackets(dbmsName))
        return "select * from " + bracketedName(table, dbmsName);
    IdentifierRules rules;
    rules.quote = quote;
    rules.unquoted = unquoted;
    return "select * from " + quotedIdentifier(table, rules);
}

} // namespace fq
