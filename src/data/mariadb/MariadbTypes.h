#pragma once

#include "data/TypeCodes.h"

#include <string_view>

// MariaDB's types as this program reads them: the ADO type code and defined
// size of a result column, and how its text form becomes a cell. Both follow
// what MariaDB's Unicode ODBC connector reports (character columns as wide
// types sized in characters, binary ones in bytes), so a table reads the same
// either way; a bigint unsigned is adBigInt there too, and its values past
// 2^63 are held whole as text.
namespace fq {

// How a column's text form is written as a cell.
enum class MariadbCell {
    Integer, // digits: an integer, or the digits themselves past 64 bits signed
    Real,    // a double
    Single,  // a FLOAT: the float's value, so its own shortest text reads back
    Bit,     // BIT(1): its one byte as 0 or 1
    Text,    // as it comes (decimals, dates and times included)
    Binary,  // the bytes
};

struct MariadbColumnType {
    AdoTypeInfo ado;
    MariadbCell cell;
};

// A result column as the connector describes it: its type (enum_field_types),
// length in bytes, flags, whether its character set is binary, and the most
// bytes one character of that set takes.
struct MariadbColumn {
    int type;
    unsigned long length;
    unsigned int flags;
    bool binary;
    unsigned int bytesPerCharacter;
};

MariadbColumnType mariadbColumnType(const MariadbColumn& column);

// A FLOAT or DOUBLE in the server's text, independent of the locale.
double mariadbReal(std::string_view text);
float mariadbSingle(std::string_view text);

} // namespace fq
