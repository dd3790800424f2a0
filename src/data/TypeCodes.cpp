#include "data/TypeCodes.h"

#include <QRegularExpression>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <array>
#include <initializer_list>

namespace fq {

namespace {

// One rule for declared types: any of words, anywhere in the declaration,
// makes it type, of size.
struct DeclaredRule {
    std::initializer_list<const char*> words;
    int type;
    qint64 size;  // -1: the number in parentheses, else the fallback below
    qint64 fallback;
};

bool containsAny(const QString& upper, std::initializer_list<const char*> words)
{
    for (const char* w : words) {
        if (upper.contains(QLatin1String(w)))
            return true;
    }
    return false;
}

// Takes the digits right after an opening parenthesis: VARCHAR(40) gives 40. VARCHAR(MAX) has
// none, and a number too big for qint64 does not convert; both give the fallback.
qint64 firstNumberInParentheses(const QString& declared, qint64 fallback)
{
    static const QRegularExpression number(R"(\(\s*(\d+))");
    const auto match = number.match(declared);
    if (!match.hasMatch())
        return fallback;
    bool ok = false;
    const qint64 n = match.captured(1).toLongLong(&ok);
    return ok ? n : fallback;
}

} // namespace

// A declared type is matched as SQLite matches it for affinity: by words it
// contains, not by its whole text, and the first rule that matches wins. So
// the order of the rules is what makes them work: a word that holds another
// comes before it. BIGINT, SMALLINT and TINYINT come before INT (and INT8
// before INT), VARCHAR before CHAR, and DATETIME and TIMESTAMP before DATE
// before TIME. A type no rule matches is text of 255 characters.
AdoTypeInfo adoTypeForSqliteDeclaration(const QString& declaredType)
{
    // The order matters because a word matches anywhere in the declaration. BIGINT contains INT,
    // VARCHAR contains CHAR, and DATETIME contains both DATE and TIME, so the longer words need
    // the earlier rules or they would get the wrong type.
    static const std::array<DeclaredRule, 16> rules = {{
        {{"BIGINT", "INT8"}, adBigInt, 8, 0},
        {{"SMALLINT", "INT2"}, adSmallInt, 2, 0},
        {{"TINYINT"}, adUnsignedTinyInt, 1, 0},
        {{"INT"}, adInteger, 4, 0},
        {{"BOOL", "BIT"}, adBoolean, 2, 0},
        {{"VARCHAR", "VARYING", "NVARCHAR"}, adVarWChar, -1, 255},
        {{"CHAR"}, adWChar, -1, 1},
        {{"TEXT", "CLOB", "MEMO", "NTEXT"}, adLongVarWChar, 1073741823, 0},
        {{"BLOB", "BINARY", "IMAGE"}, adLongVarBinary, 2147483647, 0},
        {{"REAL", "FLOA", "DOUB"}, adDouble, 8, 0},
        {{"DATETIME", "TIMESTAMP"}, adDBTimeStamp, 16, 0},
        {{"DATE"}, adDBDate, 6, 0},
        {{"TIME"}, adDBTime, 6, 0},
        {{"DECIMAL", "NUMERIC"}, adNumeric, 19, 0},
        {{"MONEY", "CURRENCY"}, adCurrency, 8, 0},
        {{"GUID", "UNIQUEIDENTIFIER"}, adGUID, 16, 0},
    }};
    const QString upper = declaredType.toUpper();
    for (const DeclaredRule& rule : rules) {
        if (containsAny(upper, rule.words)) {
            // varchar(40) gets 40 and plain varchar 255, while integer(11) keeps the fixed 4.
            const qint64 size = rule.size >= 0 ? rule.size : firstNumberInParentheses(declaredType, rule.fallback);
            return {rule.type, size};
        }
    }
    return {adVarWChar, 255};
}

AdoTypeInfo adoTypeForSqliteStorageClass(int storageClass)
{
    switch (storageClass) {
    case SQLITE_INTEGER:
        return {adBigInt, 8};
    case SQLITE_FLOAT:
        return {adDouble, 8};
    case SQLITE_BLOB:
        return {adLongVarBinary, 2147483647};
    // Takes in SQLITE_TEXT, SQLITE_NULL and the 0 passed when there is no row.
    default:
        return {adVarWChar, 255};
    }
}

AdoTypeInfo adoTypeForOdbc(int sqlType, qint64 columnSize)
{
    switch (sqlType) {
    case SQL_CHAR: return {adChar, columnSize};
    case SQL_VARCHAR: return {adVarChar, columnSize};
    case SQL_LONGVARCHAR: return {adLongVarChar, columnSize};
    case SQL_WCHAR: return {adWChar, columnSize};
    case SQL_WVARCHAR: return {adVarWChar, columnSize};
    case SQL_WLONGVARCHAR: return {adLongVarWChar, columnSize};
    case SQL_BIT: return {adBoolean, 2};
    case SQL_TINYINT: return {adUnsignedTinyInt, 1};
    case SQL_SMALLINT: return {adSmallInt, 2};
    case SQL_INTEGER: return {adInteger, 4};
    case SQL_BIGINT: return {adBigInt, 8};
    case SQL_REAL: return {adSingle, 4};
    // In ODBC, SQL_FLOAT is double precision; the single-precision type is SQL_REAL.
    case SQL_FLOAT:
    case SQL_DOUBLE: return {adDouble, 8};
    case SQL_DECIMAL:
    case SQL_NUMERIC: return {adNumeric, 19};
    case SQL_TYPE_DATE: return {adDBDate, 6};
    case SQL_TYPE_TIME: return {adDBTime, 6};
    case SQL_TYPE_TIMESTAMP: return {adDBTimeStamp, 16};
    case SQL_BINARY: return {adBinary, columnSize};
    case SQL_VARBINARY: return {adVarBinary, columnSize};
    case SQL_LONGVARBINARY: return {adLongVarBinary, columnSize};
    case SQL_GUID: return {adGUID, 16};
    // Only here is a size of 0 or less replaced; the character and binary types above pass
    // columnSize on unchanged.
    default: return {adVarWChar, columnSize > 0 ? columnSize : 255};
    }
}

bool isDecimalType(int t)
{
    return t == adNumeric || t == adDecimal || t == adVarNumeric || t == adCurrency;
}

bool isDateType(int t)
{
    // GetCriteriaDelimiter gives # to the same five codes. Keep the two lists in step, so that a
    // value is delimited and compared as the same kind.
    return t == adDate || t == adDBDate || t == adDBTime || t == adDBTimeStamp || t == adDBFileTime;
}

bool isNumericType(int t)
{
    switch (t) {
    case adSmallInt: case adInteger: case adSingle: case adDouble: case adCurrency:
    case adBoolean: case adDecimal: case adTinyInt: case adUnsignedTinyInt: case adUnsignedSmallInt:
    case adUnsignedInt: case adBigInt: case adUnsignedBigInt: case adNumeric: case adVarNumeric:
        return true;
    default:
        return false;
    }
}

} // namespace fq
