#pragma once

#include "data/TypeCodes.h"

#include <string>
#include <string_view>

// PostgreSQL's types as this program reads them: the ADO type code and
// defined size of a result column, and how its text form becomes a cell.
// Both follow what PostgreSQL's ODBC driver reports with the options
// scripts/with-postgres fixes (booleans as bits, text as long text, bytea as
// long binary, 255 characters for a varchar without a length, 8190 for
// text), so a table reads the same either way.
namespace fq {

// What each PostgreSQL session is set to before its first statement, on both
// paths, so the text of a date, an interval or a float does not depend on
// the server's, a role's or PGOPTIONS' settings. DateStyle keeps its order
// of input fields, as psqlODBC sets it itself.
inline constexpr const char* PostgresSessionSettings[] = {
    "set DateStyle = ISO",
    "set IntervalStyle = postgres",
    "set extra_float_digits = 1",  // the shortest text that reads back
};

// How a column's text form is written as a cell.
enum class PostgresCell {
    Integer,    // digits: an integer
    Real,       // a float: a double ("NaN", "Infinity" included)
    Boolean,    // "t" or "f": 1 or 0
    Money,      // "-$1,234.50": its exact digits, "-1234.5"
    Text,       // as it comes
    Timestamp,  // a timestamp with time zone: its offset left out, as ODBC has it
    Guid,       // a uuid: in capitals, as ODBC has it
    Binary,     // bytea in its hex or escape form: the bytes
};

struct PostgresColumnType {
    AdoTypeInfo ado;
    PostgresCell cell;
};

// From a result column's type oid and modifier (PQftype, PQfmod).
PostgresColumnType postgresColumnType(unsigned int typeOid, int typeModifier);

// A bytea value's bytes, from "\x00ff" or the older escape form "\000\377".
void decodeBytea(std::string_view text, std::string& bytes);

// The cell text of a timestamp with time zone: the offset ("+02", "-03:30")
// left out, a " BC" after it kept.
std::string timestampWithoutZone(std::string_view text);

// A money value in the server's text, "-$1,234.50", "($1,234.50)" or
// "-1.234,50 €", as a decimal's text: its digits, the last fractionDigits of
// them after a ".", negative with a minus sign or parentheses. Every other
// character (currency, group separator, decimal mark) is the locale's. Money
// holds 64 bits of cents, more than a double's digits, so it stays text; its
// trailing zeros are left out ("-1234.5", "-5"), as a double writes it.
std::string moneyText(std::string_view text, int fractionDigits);

// A float in the server's text, independent of the locale.
double realValue(std::string_view text);

} // namespace fq
