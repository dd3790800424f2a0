/*
 * Decides, for each column type of the server, which ADO type and size the program reports and how
 * the value's text becomes a cell. mariadbColumnType is one switch over the connector's type
 * number, refined by length and by whether the column is binary; mariadbReal and mariadbSingle
 * then parse the values of floating-point columns. Nothing here keeps state.
 */
#include "data/mariadb/MariadbTypes.h"

#include <mysql.h>

#include <charconv>

namespace fq {

namespace {

// The connector gives lengths in bytes: a VARCHAR(50) in utf8mb4 comes as 200, and 200 / 4 gives
// 50. For a binary column the divisor is 1, so its bytes stay bytes. A divisor of 0 is taken as 1.
qint64 characters(const MariadbColumn& column)
{
    const unsigned int perCharacter = column.bytesPerCharacter > 0 ? column.bytesPerCharacter : 1;
    return static_cast<qint64>(column.length / perCharacter);
}

} // namespace

MariadbColumnType mariadbColumnType(const MariadbColumn& column)
{
    const auto integer = [](int type, qint64 size) { return MariadbColumnType{{type, size}, MariadbCell::Integer}; };
    const auto text = [](int type, qint64 size) { return MariadbColumnType{{type, size}, MariadbCell::Text}; };
    const auto bytes = [](int type, qint64 size) { return MariadbColumnType{{type, size}, MariadbCell::Binary}; };
    switch (column.type) {
    case MYSQL_TYPE_BIT:
        // BIT(1) becomes a boolean; BIT(8), with length 8, becomes binary of size 8.
        if (column.length <= 1)
            return {{adBoolean, 2}, MariadbCell::Bit};
        // Sized in bits, as the ODBC connector has it, though the value is bytes.
        return bytes(adBinary, static_cast<qint64>(column.length));
    case MYSQL_TYPE_TINY:
        return integer(adUnsignedTinyInt, 1);
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
        return integer(adSmallInt, 2);
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
        return integer(adInteger, 4);
    case MYSQL_TYPE_LONGLONG:
        // Signed or not, as the ODBC connector reports it (SQL_BIGINT).
        return integer(adBigInt, 8);
    case MYSQL_TYPE_FLOAT:
        return {{adSingle, 4}, MariadbCell::Single};
    case MYSQL_TYPE_DOUBLE:
        return {{adDouble, 8}, MariadbCell::Real};
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        // Kept as text so that no digit is lost to a double's rounding.
        return text(adNumeric, 19);
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return text(adDBDate, 6);
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
        return text(adDBTime, 6);
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
        return text(adDBTimeStamp, 16);
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        // ENUM and SET values arrive as their labels, so they are sized and read like fixed-length
        // strings.
        return column.binary ? bytes(adBinary, characters(column)) : text(adWChar, characters(column));
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
        return column.binary ? bytes(adVarBinary, characters(column)) : text(adVarWChar, characters(column));
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
        return column.binary ? bytes(adLongVarBinary, characters(column)) : text(adLongVarWChar, characters(column));
    case MYSQL_TYPE_GEOMETRY:
        return bytes(adLongVarBinary, static_cast<qint64>(column.length));
    // A type with no case of its own, such as MYSQL_TYPE_NULL, is read as text, whether or not it
    // is marked binary.
    default:
        return text(adVarWChar, characters(column));
    }
}

// The server writes every FLOAT and DOUBLE in a form from_chars reads whole,
// subnormal numbers included.
double mariadbReal(std::string_view text)
{
    // Stays 0 if from_chars cannot read the text, since it leaves the value alone on failure.
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Parsed straight to a float, not through a double, so the text is rounded once: "0.1" gives the
// float nearest to 0.1. Widening it to a double later, as the cursor does, is exact.
float mariadbSingle(std::string_view text)
{
    float value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace fq
