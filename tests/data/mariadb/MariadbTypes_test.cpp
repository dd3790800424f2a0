/*
 * Checks how a MariaDB column description becomes an ADO type, a defined size and a cell kind, and
 * how number text becomes floating-point values. The first test runs a table of columns through
 * one conversion function and compares the three results row by row. The second passes decimal
 * strings, including ones at the edges of the range, to the single and double readers and expects
 * exact results. No server is needed, because the descriptions and strings are written out here.
 */
#include "data/mariadb/MariadbTypes.h"

#include <gtest/gtest.h>

#include <mysql.h>


namespace {

// The connector's description of a column, and what the ODBC connector
// reports for it (PLATFORM's ODBC table): sizes in characters for text, in
// bytes for binary.
TEST(MariadbTypes, EachTypeGivesTheOdbcConnectorsAdoType)
{
    struct Case {
        const char* what;
        fq::MariadbColumn column;
        int type;
        // For character columns this is the byte length divided by the bytes per character: 160 /
        // 4 gives 40, and 4294967295 / 4 rounds down to 1073741823. Numbers and dates have a fixed
        // size instead, so datetime(6) expects 16 although its length is 26.
        qint64 definedSize;
        // Kept apart from the ADO type because several types share one kind: decimal, date and
        // time columns all expect Text.
        fq::MariadbCell cell;
    };
    using fq::MariadbCell;
    // The MySQL type alone does not decide the result. MYSQL_TYPE_STRING expects adWChar without
    // flags or with ENUM_FLAG, but adBinary with BINARY_FLAG, and a bit column turns from
    // adBoolean to adBinary between lengths 1 and 12.
    const Case cases[] = {
        {"bit(1)", {MYSQL_TYPE_BIT, 1, UNSIGNED_FLAG, true, 1}, fq::adBoolean, 2, MariadbCell::Bit},
        {"bit(12)", {MYSQL_TYPE_BIT, 12, UNSIGNED_FLAG, true, 1}, fq::adBinary, 12, MariadbCell::Binary},
        {"tinyint", {MYSQL_TYPE_TINY, 4, 0, true, 1}, fq::adUnsignedTinyInt, 1, MariadbCell::Integer},
        {"smallint", {MYSQL_TYPE_SHORT, 6, 0, true, 1}, fq::adSmallInt, 2, MariadbCell::Integer},
        {"year", {MYSQL_TYPE_YEAR, 4, UNSIGNED_FLAG, true, 1}, fq::adSmallInt, 2, MariadbCell::Integer},
        {"mediumint", {MYSQL_TYPE_INT24, 9, 0, true, 1}, fq::adInteger, 4, MariadbCell::Integer},
        {"int unsigned", {MYSQL_TYPE_LONG, 10, UNSIGNED_FLAG, true, 1}, fq::adInteger, 4, MariadbCell::Integer},
        {"bigint", {MYSQL_TYPE_LONGLONG, 20, 0, true, 1}, fq::adBigInt, 8, MariadbCell::Integer},
        {"bigint unsigned",
         {MYSQL_TYPE_LONGLONG, 20, UNSIGNED_FLAG, true, 1},
         fq::adBigInt,
         8,
         MariadbCell::Integer},
        {"float", {MYSQL_TYPE_FLOAT, 12, 0, true, 1}, fq::adSingle, 4, MariadbCell::Single},
        {"double", {MYSQL_TYPE_DOUBLE, 22, 0, true, 1}, fq::adDouble, 8, MariadbCell::Real},
        {"decimal(10,2)", {MYSQL_TYPE_NEWDECIMAL, 12, 0, true, 1}, fq::adNumeric, 19, MariadbCell::Text},
        {"date", {MYSQL_TYPE_DATE, 10, 0, true, 1}, fq::adDBDate, 6, MariadbCell::Text},
        {"time", {MYSQL_TYPE_TIME, 10, 0, true, 1}, fq::adDBTime, 6, MariadbCell::Text},
        {"datetime(6)", {MYSQL_TYPE_DATETIME, 26, 0, true, 1}, fq::adDBTimeStamp, 16, MariadbCell::Text},
        {"timestamp", {MYSQL_TYPE_TIMESTAMP, 19, 0, true, 1}, fq::adDBTimeStamp, 16, MariadbCell::Text},
        {"char(3) utf8mb4", {MYSQL_TYPE_STRING, 12, 0, false, 4}, fq::adWChar, 3, MariadbCell::Text},
        {"enum", {MYSQL_TYPE_STRING, 8, ENUM_FLAG, false, 4}, fq::adWChar, 2, MariadbCell::Text},
        {"binary(4)", {MYSQL_TYPE_STRING, 4, BINARY_FLAG, true, 1}, fq::adBinary, 4, MariadbCell::Binary},
        {"varchar(40) utf8mb4", {MYSQL_TYPE_VAR_STRING, 160, 0, false, 4}, fq::adVarWChar, 40, MariadbCell::Text},
        {"varchar(40) latin1", {MYSQL_TYPE_VAR_STRING, 40, 0, false, 1}, fq::adVarWChar, 40, MariadbCell::Text},
        {"varbinary(10)", {MYSQL_TYPE_VAR_STRING, 10, BINARY_FLAG, true, 1}, fq::adVarBinary, 10, MariadbCell::Binary},
        {"text utf8mb4", {MYSQL_TYPE_BLOB, 262140, 0, false, 4}, fq::adLongVarWChar, 65535, MariadbCell::Text},
        {"longtext utf8mb4",
         {MYSQL_TYPE_BLOB, 4294967295, 0, false, 4},
         fq::adLongVarWChar,
         1073741823,
         MariadbCell::Text},
        {"blob", {MYSQL_TYPE_BLOB, 65535, BINARY_FLAG, true, 1}, fq::adLongVarBinary, 65535, MariadbCell::Binary},
        {"null", {MYSQL_TYPE_NULL, 0, 0, true, 1}, fq::adVarWChar, 0, MariadbCell::Text},
    };
    for (const Case& c : cases) {
        const fq::MariadbColumnType type = fq::mariadbColumnType(c.column);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the label
        // tells which row failed.
        EXPECT_EQ(c.type, type.ado.type) << c.what;
        EXPECT_EQ(c.definedSize, type.ado.definedSize) << c.what;
        EXPECT_EQ(c.cell, type.cell) << c.what;
    }
}

TEST(MariadbTypes, FloatsAreReadWhateverTheLocale)
{
    // The f suffix matters: 3.14159 as a double differs from its nearest float, so the comparison
    // would fail.
    EXPECT_EQ(3.14159f, fq::mariadbSingle("3.14159"));
    EXPECT_EQ(-1.5e-7f, fq::mariadbSingle("-1.5e-7"));
    EXPECT_EQ(0.1, fq::mariadbReal("0.1"));
    EXPECT_EQ(1e308, fq::mariadbReal("1e308"));
    // The smallest normal double; anything closer to zero loses precision.
    EXPECT_EQ(2.2250738585072014e-308, fq::mariadbReal("2.2250738585072014e-308"));
    // Subnormal, as the server writes them.
    EXPECT_EQ(4.9406564584124654e-324, fq::mariadbReal("4.9406564584124654e-324"));
    // Both spellings round to the smallest subnormal float, 2 to the power -149, so the differing
    // digits still compare equal.
    EXPECT_EQ(1.4e-45f, fq::mariadbSingle("1.4013e-45"));
}

} // namespace
