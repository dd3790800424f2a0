/*
 * Tests the functions that turn a column's type into an ADO type code and a defined size. The
 * source is the type declared in a SQLite table, the storage class of a value where nothing is
 * declared, or the SQL type an ODBC driver reports. Each table test walks an array of cases and
 * names the failing one in its message. No database is opened; the SQLite and ODBC headers are
 * here for their constants.
 */
#include "data/TypeCodes.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

namespace {

// Shared by both SQLite tests. In the second one the text is just a label for the failure message
// and is not passed to the function.
struct DeclaredCase {
    const char* declared;
    int type;
    qint64 definedSize;
};

TEST(SqliteDeclaredType, EachRowOfTheTableFirstMatchWins)
{
    // Parts of a declaration are matched, so the order of the rules decides. POINT counts as an
    // integer because it contains INT, and SMALLDATETIME must become a timestamp although DATE and
    // TIME both occur in it. A length in brackets is used for the character types, with or without
    // spaces: "varchar ( 12 )" gives 12. Without one, VARCHAR gets 255 and CHARACTER gets 1. For
    // text(100) and DECIMAL(10,2) the numbers have no effect. Words that fit no rule, such as
    // JSON, end as adVarWChar with 255.
    const DeclaredCase cases[] = {
        {"BIGINT", fq::adBigInt, 8},
        {"int8", fq::adBigInt, 8},
        {"UNSIGNED BIG INT", fq::adInteger, 4},  // "BIG INT" is not "BIGINT"
        {"SMALLINT", fq::adSmallInt, 2},
        {"int2", fq::adSmallInt, 2},
        {"TINYINT", fq::adUnsignedTinyInt, 1},
        {"INTEGER", fq::adInteger, 4},
        {"int", fq::adInteger, 4},
        {"MEDIUMINT", fq::adInteger, 4},
        {"POINT", fq::adInteger, 4},  // contains INT
        {"BOOLEAN", fq::adBoolean, 2},
        {"bool", fq::adBoolean, 2},
        {"BIT", fq::adBoolean, 2},
        {"VARCHAR(50)", fq::adVarWChar, 50},
        {"varchar ( 12 )", fq::adVarWChar, 12},
        {"VARCHAR", fq::adVarWChar, 255},
        {"NVARCHAR(30)", fq::adVarWChar, 30},
        {"CHARACTER VARYING(40)", fq::adVarWChar, 40},
        {"CHAR(8)", fq::adWChar, 8},
        {"NCHAR(3)", fq::adWChar, 3},
        {"CHARACTER", fq::adWChar, 1},
        {"TEXT", fq::adLongVarWChar, 1073741823},
        {"text(100)", fq::adLongVarWChar, 1073741823},
        {"CLOB", fq::adLongVarWChar, 1073741823},
        {"MEMO", fq::adLongVarWChar, 1073741823},
        {"NTEXT", fq::adLongVarWChar, 1073741823},
        {"BLOB", fq::adLongVarBinary, 2147483647},
        {"VARBINARY(16)", fq::adLongVarBinary, 2147483647},
        {"IMAGE", fq::adLongVarBinary, 2147483647},
        {"REAL", fq::adDouble, 8},
        {"FLOAT", fq::adDouble, 8},
        {"DOUBLE PRECISION", fq::adDouble, 8},
        {"DATETIME", fq::adDBTimeStamp, 16},
        {"SMALLDATETIME", fq::adDBTimeStamp, 16},
        {"TIMESTAMP", fq::adDBTimeStamp, 16},
        {"DATE", fq::adDBDate, 6},
        {"TIME", fq::adDBTime, 6},
        {"DECIMAL(10,2)", fq::adNumeric, 19},
        {"NUMERIC", fq::adNumeric, 19},
        {"MONEY", fq::adCurrency, 8},
        {"CURRENCY", fq::adCurrency, 8},
        {"GUID", fq::adGUID, 16},
        {"UNIQUEIDENTIFIER", fq::adGUID, 16},
        {"JSON", fq::adVarWChar, 255},
        {"STRING", fq::adVarWChar, 255},
        {"", fq::adVarWChar, 255},
    };
    for (const DeclaredCase& c : cases) {
        const fq::AdoTypeInfo info = fq::adoTypeForSqliteDeclaration(QString::fromLatin1(c.declared));
        EXPECT_EQ(c.type, info.type) << c.declared;
        EXPECT_EQ(c.definedSize, info.definedSize) << c.declared;
    }
}

TEST(SqliteDeclaredType, NoDeclaredTypeTakesTheStorageClassOfTheFirstRow)
{
    // An integer is adBigInt with 8 bytes here, while the declared type INTEGER gives adInteger
    // with 4: a SQLite integer value can need up to 64 bits, and no declaration narrows it.
    const DeclaredCase cases[] = {
        {"integer", fq::adBigInt, 8},
        {"real", fq::adDouble, 8},
        {"text", fq::adVarWChar, 255},
        {"blob", fq::adLongVarBinary, 2147483647},
        {"null", fq::adVarWChar, 255},
        {"no row", fq::adVarWChar, 255},
    };
    // Paired with the cases above by index, so both arrays need the same length and order. The 0
    // at the end is none of SQLite's storage classes and stands for a result without rows.
    const int storageClasses[] = {SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL, 0};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const fq::AdoTypeInfo info = fq::adoTypeForSqliteStorageClass(storageClasses[i]);
        EXPECT_EQ(cases[i].type, info.type) << cases[i].declared;
        EXPECT_EQ(cases[i].definedSize, info.definedSize) << cases[i].declared;
    }
}

struct OdbcCase {
    const char* name;
    int sqlType;
    int type;
    qint64 definedSize;  // for column size 40
};

TEST(OdbcSqlType, EachRowOfTheTable)
{
    // The loop passes a column size of 40 for each type. A 40 in the last column therefore means
    // that the driver's size is taken over, as for text and binary types, and any other number is
    // a fixed size. SQL_FLOAT goes with SQL_DOUBLE to 8 bytes, and only SQL_REAL is adSingle with
    // 4. The last two types have no ADO type of their own here and become adVarWChar.
    const OdbcCase cases[] = {
        {"SQL_CHAR", SQL_CHAR, fq::adChar, 40},
        {"SQL_VARCHAR", SQL_VARCHAR, fq::adVarChar, 40},
        {"SQL_LONGVARCHAR", SQL_LONGVARCHAR, fq::adLongVarChar, 40},
        {"SQL_WCHAR", SQL_WCHAR, fq::adWChar, 40},
        {"SQL_WVARCHAR", SQL_WVARCHAR, fq::adVarWChar, 40},
        {"SQL_WLONGVARCHAR", SQL_WLONGVARCHAR, fq::adLongVarWChar, 40},
        {"SQL_BIT", SQL_BIT, fq::adBoolean, 2},
        {"SQL_TINYINT", SQL_TINYINT, fq::adUnsignedTinyInt, 1},
        {"SQL_SMALLINT", SQL_SMALLINT, fq::adSmallInt, 2},
        {"SQL_INTEGER", SQL_INTEGER, fq::adInteger, 4},
        {"SQL_BIGINT", SQL_BIGINT, fq::adBigInt, 8},
        {"SQL_REAL", SQL_REAL, fq::adSingle, 4},
        {"SQL_FLOAT", SQL_FLOAT, fq::adDouble, 8},
        {"SQL_DOUBLE", SQL_DOUBLE, fq::adDouble, 8},
        {"SQL_DECIMAL", SQL_DECIMAL, fq::adNumeric, 19},
        {"SQL_NUMERIC", SQL_NUMERIC, fq::adNumeric, 19},
        {"SQL_TYPE_DATE", SQL_TYPE_DATE, fq::adDBDate, 6},
        {"SQL_TYPE_TIME", SQL_TYPE_TIME, fq::adDBTime, 6},
        {"SQL_TYPE_TIMESTAMP", SQL_TYPE_TIMESTAMP, fq::adDBTimeStamp, 16},
        {"SQL_BINARY", SQL_BINARY, fq::adBinary, 40},
        {"SQL_VARBINARY", SQL_VARBINARY, fq::adVarBinary, 40},
        {"SQL_LONGVARBINARY", SQL_LONGVARBINARY, fq::adLongVarBinary, 40},
        {"SQL_GUID", SQL_GUID, fq::adGUID, 16},
        {"SQL_INTERVAL_DAY", SQL_INTERVAL_DAY, fq::adVarWChar, 40},
        {"SQL_UNKNOWN_TYPE", SQL_UNKNOWN_TYPE, fq::adVarWChar, 40},
    };
    for (const OdbcCase& c : cases) {
        const fq::AdoTypeInfo info = fq::adoTypeForOdbc(c.sqlType, 40);
        EXPECT_EQ(c.type, info.type) << c.name;
        EXPECT_EQ(c.definedSize, info.definedSize) << c.name;
    }
}

TEST(OdbcSqlType, AnyOtherTypeWithoutAColumnSizeIs255)
{
    // For a type that ends as adVarWChar for want of a better match, a column size of 0 is
    // replaced by 255. SQL_VARCHAR has its own row in the table and keeps the 0, as the next check
    // shows.
    EXPECT_EQ(255, fq::adoTypeForOdbc(SQL_INTERVAL_DAY, 0).definedSize);
    EXPECT_EQ(0, fq::adoTypeForOdbc(SQL_VARCHAR, 0).definedSize);
}

} // namespace
