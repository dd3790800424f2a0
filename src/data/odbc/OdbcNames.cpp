#include "data/odbc/OdbcNames.h"

#include "data/connection/Connection.h"

#include <QRegularExpression>

namespace fq {

bool dbmsTakesBrackets(const QString& dbmsName)
{
    return dbmsName.compare("SQLite", Qt::CaseInsensitive) == 0
        || dbmsName.compare("Microsoft SQL Server", Qt::CaseInsensitive) == 0
        || dbmsName.compare("ACCESS", Qt::CaseInsensitive) == 0
        || dbmsName.compare("MDBTOOLS", Qt::CaseInsensitive) == 0;
}

QString odbcRecordSource(const QString& table, const QString& dbmsName, const QString& quote,
                         UnquotedNames unquoted)
{
    if (dbmsTakesBrackets(dbmsName))
        return "select * from " + bracketedName(table, dbmsName);
    static const QRegularExpression plain("^[A-Za-z_][A-Za-z0-9_]*$");
    const bool keptBare = unquoted == UnquotedNames::KeptAsWritten
                       || (unquoted == UnquotedNames::Lowered && table == table.toLower())
                       || (unquoted == UnquotedNames::Uppered && table == table.toUpper());
    if (keptBare && plain.match(table).hasMatch())
        return "select * from " + table;
    const QString q = quote.trimmed().isEmpty() ? QString("\"") : quote.trimmed();
    QString escaped = table;
    escaped.replace(q, q + q);
    return "select * from " + q + escaped + q;
}

} // namespace fq
