#include "data/odbc/SqliteOdbc.h"

#include "common/Error.h"
#include "data/connection/ConnectionString.h"
#include "data/odbc/OdbcChecks.h"
#include "data/odbc/OdbcText.h"

#include <QStringList>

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

std::vector<SQLUSMALLINT> sqliteColumnsTypedByFirstRow(SQLHSTMT prepared)
{
    // The type the driver gives a column without a declared type before
    // its first row; the name comes back as wvarchar through the wide calls.
    constexpr SQLULEN UntypedSize = 255;
    std::vector<SQLUSMALLINT> untyped;
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(prepared, &count)))
        return untyped;
    for (SQLSMALLINT i = 1; i <= count; ++i) {
        const auto column = static_cast<SQLUSMALLINT>(i);
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(prepared, column, name, static_cast<SQLSMALLINT>(std::size(name)),
                                           &nameLength, &sqlType, &size, &digits, &nullable)))
            continue;
        if ((sqlType != SQL_VARCHAR && sqlType != SQL_WVARCHAR) || size != UntypedSize)
            continue;
        SQLWCHAR typeName[64] = {};
        SQLSMALLINT typeBytes = 0;
        if (!SQL_SUCCEEDED(SQLColAttributeW(prepared, column, SQL_DESC_TYPE_NAME, typeName, sizeof typeName,
                                            &typeBytes, nullptr)))
            continue;
        const QString type = fromWide(typeName, std::min<qsizetype>(typeBytes / static_cast<qsizetype>(sizeof(SQLWCHAR)),
                                                                     std::size(typeName) - 1));
        if (type.compare("varchar", Qt::CaseInsensitive) == 0 || type.compare("wvarchar", Qt::CaseInsensitive) == 0)
            untyped.push_back(column);
    }
    return untyped;
}

std::optional<std::vector<OdbcColumnType>> sqliteFirstRowTypes(const std::shared_ptr<OdbcHandles>& handles,
                                                               const QString& recordSource,
                                                               const std::vector<SQLUSMALLINT>& columns,
                                                               SQLSMALLINT columnCount)
{
    if (columns.empty())
        return std::nullopt;
    // The copy names its columns by place, whatever the source calls them;
    // the driver reads its one row whole (a static cursor), typing each
    // column from it as it would type the source read whole. The line
    // breaks keep a comment at the source's end from taking the rest.
    SQLSMALLINT count = 0;
    QStringList names;
    // Every column is named: a copy naming fewer does not compile.
    for (SQLSMALLINT c = 1; c <= std::max<SQLSMALLINT>(columnCount, static_cast<SQLSMALLINT>(columns.back())); ++c)
        names << "c" + QString::number(c);
    const QString copy = "with formquill_first_row(" + names.join(", ") + ") as (\n" + recordSource
                       + "\n) select * from formquill_first_row limit 1";
    OdbcStatement probe(handles);
    SQLSetStmtAttr(probe.stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
    if (!SQL_SUCCEEDED(SQLPrepareW(probe.stmt, wide(copy), SQL_NTS)))
        return std::nullopt;
    // What stops the copy, a stop or the source's own error, would stop the
    // source at the same row.
    const SQLRETURN rc = SQLExecute(probe.stmt);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw Error(diagnostics(SQL_HANDLE_STMT, probe.stmt, "Opening the record source failed."));
    if (!SQL_SUCCEEDED(SQLNumResultCols(probe.stmt, &count)) || count < static_cast<SQLSMALLINT>(columns.back()))
        return std::nullopt;
    std::vector<OdbcColumnType> types;
    for (const SQLUSMALLINT column : columns) {
        SQLWCHAR name[64] = {};
        SQLSMALLINT nameLength = 0, nullable = 0;
        OdbcColumnType type;
        type.column = column;
        if (!SQL_SUCCEEDED(SQLDescribeColW(probe.stmt, column, name, static_cast<SQLSMALLINT>(std::size(name)),
                                           &nameLength, &type.sqlType, &type.size, &type.digits, &nullable)))
            return std::nullopt;
        types.push_back(type);
    }
    return types;
}

std::optional<SqliteStoredCells> sqliteStoredCells(const std::shared_ptr<OdbcHandles>& handles, SQLHSTMT prepared,
                                                   const QString& recordSource,
                                                   const std::vector<OdbcColumnType>& typed)
{
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(prepared, &count)) || count < 1)
        return std::nullopt;
    SqliteStoredCells cells;
    QStringList places, values;
    for (SQLSMALLINT i = 1; i <= count; ++i) {
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, nullable = 0;
        OdbcColumnType type;
        type.column = static_cast<SQLUSMALLINT>(i);
        if (!SQL_SUCCEEDED(SQLDescribeColW(prepared, type.column, name, static_cast<SQLSMALLINT>(std::size(name)),
                                           &nameLength, &type.sqlType, &type.size, &type.digits, &nullable)))
            return std::nullopt;
        for (const OdbcColumnType& first : typed) {
            if (first.column == type.column)
                type = first;
        }
        type.stored = true;
        cells.types.push_back(type);
        QString alias = fromWide(name, std::min<qsizetype>(nameLength, std::size(name) - 1));
        alias.replace('"', "\"\"");
        const QString place = "c" + QString::number(i);
        places << place;
        // A text holding a NUL goes in hex, as the driver would cut it there;
        // a real in 18 digits, which SQLite 3.40's printf, unlike its 17,
        // gets right for every double tried, and the cursor reads back
        // exactly.
        values << "case typeof(" + place + ") when 'text' then case when instr(" + place + ", char(0)) then 'x' || hex("
                      + place + ") else 't' || " + place + " end when 'blob' then 'b' || hex(" + place
                      + ") when 'real' then printf('%!.18g', " + place + ") else " + place + " end as \"" + alias
                      + "\"";
    }
    // As in sqliteFirstRowTypes: the line breaks keep a comment at the
    // source's end from taking the rest.
    const QString copy = "with formquill_cells(" + places.join(", ") + ") as (\n" + recordSource + "\n) select "
                       + values.join(", ") + " from formquill_cells";
    cells.statement = std::make_unique<OdbcStatement>(handles);
    if (!SQL_SUCCEEDED(SQLPrepareW(cells.statement->stmt, wide(copy), SQL_NTS)))
        return std::nullopt;
    SQLSMALLINT copied = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(cells.statement->stmt, &copied)) || copied != count)
        return std::nullopt;
    return cells;
}

} // namespace fq
