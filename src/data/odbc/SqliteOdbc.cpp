#include "data/odbc/SqliteOdbc.h"

#include "data/connection/ConnectionString.h"
#include "data/odbc/OdbcChecks.h"
#include "data/odbc/OdbcText.h"

#include <sqlext.h>

#include <algorithm>
#include <iterator>

namespace fq {

QString withSqliteStepping(const QString& odbcConnectionString)
{
    const ConnectionString parsed(odbcConnectionString);
    if (!odbcDriverNamed(parsed, {"sqlite"}) || odbcKeySet(parsed, {"StepAPI"}))
        return odbcConnectionString;
    return withOdbcKeys(odbcConnectionString, "StepAPI=1;");
}

bool sqliteTypesFromFirstRow(SQLHSTMT prepared)
{
    // The type the driver gives a column without a declared type before
    // its first row; the name comes back as wvarchar through the wide calls.
    constexpr SQLULEN UntypedSize = 255;
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(prepared, &count)))
        return false;
    for (SQLSMALLINT i = 1; i <= count; ++i) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(prepared, static_cast<SQLUSMALLINT>(i), name,
                                           static_cast<SQLSMALLINT>(std::size(name)), &nameLength, &sqlType, &size,
                                           &digits, &nullable)))
            return true;
        if ((sqlType != SQL_VARCHAR && sqlType != SQL_WVARCHAR) || size != UntypedSize)
            continue;
        SQLWCHAR typeName[64] = {};
        SQLSMALLINT typeBytes = 0;
        if (!SQL_SUCCEEDED(SQLColAttributeW(prepared, static_cast<SQLUSMALLINT>(i), SQL_DESC_TYPE_NAME, typeName,
                                            sizeof typeName, &typeBytes, nullptr)))
            return true;
        const QString type = fromWide(typeName, std::min<qsizetype>(typeBytes / static_cast<qsizetype>(sizeof(SQLWCHAR)),
                                                                     std::size(typeName) - 1));
        if (type.compare("varchar", Qt::CaseInsensitive) == 0 || type.compare("wvarchar", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace fq
