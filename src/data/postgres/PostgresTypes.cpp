#include "data/postgres/PostgresTypes.h"

#include "common/Error.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace fq {

namespace {

// The type oids of pg_type that are read other than as text of 255 characters.
enum Oid : unsigned int {
    BoolOid = 16, ByteaOid = 17, CharOid = 18, NameOid = 19, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23,
    TextOid = 25, OidOid = 26, XidOid = 28, JsonOid = 114, XmlOid = 142, CidrOid = 650, Float4Oid = 700,
    Float8Oid = 701, MoneyOid = 790, MacaddrOid = 829, InetOid = 869, BpcharOid = 1042, VarcharOid = 1043,
    DateOid = 1082, TimeOid = 1083, TimestampOid = 1114, TimestamptzOid = 1184, IntervalOid = 1186,
    TimetzOid = 1266, BitOid = 1560, VarbitOid = 1562, NumericOid = 1700, UuidOid = 2950,
};

// The ODBC driver's sizes: the longest varchar it reports as such, and a
// text's size.
constexpr qint64 MaxVarcharSize = 255;
constexpr qint64 MaxLongVarcharSize = 8190;

// A character type of n characters: long past the varchar limit.
PostgresColumnType characters(int adoType, qint64 n)
{
    // A length of 255 keeps the type asked for; 256 becomes adLongVarWChar with size 256.
    if (n > MaxVarcharSize)
        return {{adLongVarWChar, n}, PostgresCell::Text};
    return {{adoType, n}, PostgresCell::Text};
}

} // namespace

PostgresColumnType postgresColumnType(unsigned int typeOid, int typeModifier)
{
    // A varchar(n) or char(n) carries n + 4 as its modifier.
    const qint64 declared = typeModifier >= 4 ? typeModifier - 4 : -1;
    switch (typeOid) {
    case BoolOid: return {{adBoolean, 2}, PostgresCell::Boolean};
    case Int2Oid: return {{adSmallInt, 2}, PostgresCell::Integer};
    case Int4Oid:
    case OidOid:
    case XidOid: return {{adInteger, 4}, PostgresCell::Integer};
    case Int8Oid: return {{adBigInt, 8}, PostgresCell::Integer};
    case Float4Oid: return {{adSingle, 4}, PostgresCell::Real};
    case Float8Oid: return {{adDouble, 8}, PostgresCell::Real};
    case MoneyOid: return {{adDouble, 8}, PostgresCell::Money};
    case NumericOid: return {{adNumeric, 19}, PostgresCell::Text};
    case DateOid: return {{adDBDate, 6}, PostgresCell::Text};
    case TimeOid: return {{adDBTime, 6}, PostgresCell::Text};
    case TimestampOid: return {{adDBTimeStamp, 16}, PostgresCell::Text};
    case TimestamptzOid: return {{adDBTimeStamp, 16}, PostgresCell::Timestamp};
    case UuidOid: return {{adGUID, 16}, PostgresCell::Guid};
    case ByteaOid: return {{adLongVarBinary, 0}, PostgresCell::Binary};
    case TextOid: return {{adLongVarWChar, MaxLongVarcharSize}, PostgresCell::Text};
    case XmlOid: return {{adLongVarWChar, MaxVarcharSize}, PostgresCell::Text};
    case CharOid: return {{adWChar, 1}, PostgresCell::Text};
    case NameOid: return {{adVarWChar, 63}, PostgresCell::Text};
    case BpcharOid: return characters(adWChar, declared >= 0 ? declared : MaxVarcharSize);
    case VarcharOid: return characters(adVarWChar, declared >= 0 ? declared : MaxVarcharSize);
    case IntervalOid: return {{adVarWChar, 32}, PostgresCell::Text};
    case InetOid:
    case CidrOid: return {{adVarWChar, 50}, PostgresCell::Text};
    case MacaddrOid: return {{adVarWChar, 17}, PostgresCell::Text};
    // psqlODBC takes four from every modifier, a bit's length too, and
    // reports what is left, or its varchar size when nothing is; bit as
    // narrow text, varbit as wide. What is left of bit(5) is 1, which it
    // takes for bit(1): a yes/no field whose value is the bits read as a
    // decimal number.
    case BitOid:
        if (typeModifier == 5)
            return {{adBoolean, 2}, PostgresCell::Integer};
        return {{adVarChar, typeModifier > 4 ? typeModifier - 4 : MaxVarcharSize}, PostgresCell::Text};
    case VarbitOid:
        return {{adVarWChar, typeModifier > 4 ? typeModifier - 4 : MaxVarcharSize}, PostgresCell::Text};
    case JsonOid:
    case TimetzOid:
    default: return {{adVarWChar, MaxVarcharSize}, PostgresCell::Text};
    }
}

namespace {

// The digit's value, or -1 for another character, which decodeBytea tests for.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isOctal(char c) { return c >= '0' && c <= '7'; }

Error malformedBytea() { return Error("The server sent a bytea value this program cannot read."); }

} // namespace

void decodeBytea(std::string_view text, std::string& bytes)
{
    // The caller's buffer may hold an earlier value. The escape form below appends, so it has to
    // start empty.
    bytes.clear();
    if (text.size() >= 2 && text[0] == '\\' && text[1] == 'x') {
        // The prefix is two characters, so an even total means whole pairs of digits; this also
        // keeps text[i + 1] in range below. A bare "\x" is a value of no bytes.
        if (text.size() % 2 != 0)
            throw malformedBytea();
        bytes.resize((text.size() - 2) / 2);
        for (std::size_t i = 2, o = 0; i < text.size(); i += 2, ++o) {
            const int high = hexDigit(text[i]);
            const int low = hexDigit(text[i + 1]);
            if (high < 0 || low < 0)
                throw malformedBytea();
            // "ff" gives 15 * 16 + 15 = 255.
            bytes[o] = static_cast<char>(high * 16 + low);
        }
        return;
    }
    // The escape form: "\\" for a backslash, "\ooo" for any other byte.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\\') {
            bytes.push_back(text[i++]);
        } else if (i + 1 < text.size() && text[i + 1] == '\\') {
            bytes.push_back('\\');
            i += 2;
        } else if (i + 3 < text.size() && isOctal(text[i + 1]) && isOctal(text[i + 2]) && isOctal(text[i + 3])) {
            // "\377" gives 3 * 64 + 7 * 8 + 7 = 255. The length test comes first in the condition,
            // so the three digits are never read past the end.
            bytes.push_back(static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0')));
            i += 4;
        } else {
            // A backslash that ends the text, or is followed by neither a backslash nor three
            // octal digits.
            throw malformedBytea();
        }
    }
}

std::string timestampWithoutZone(std::string_view text)
{
    // "2024-01-02 03:04:05.5+02:30", "0044-03-15 00:00:00+00 BC": the offset
    // follows the time, a sign after the space between date and time.
    const std::size_t space = text.find(' ');
    // Searching from the space passes over the hyphens of the date. In the first example the space
    // is at 10 and the sign at 21, leaving "2024-01-02 03:04:05.5". A text with no space, such as
    // "infinity", has no offset to find.
    const std::size_t sign = space == std::string_view::npos ? space : text.find_first_of("+-", space);
    if (sign == std::string_view::npos)
        return std::string(text);
    // A second space follows the offset only when an era does: the other example becomes
    // "0044-03-15 00:00:00 BC".
    const std::size_t after = text.find(' ', sign);
    std::string shown(text.substr(0, sign));
    if (after != std::string_view::npos)
        shown.append(text.substr(after));
    return shown;
}

std::string moneyText(std::string_view text, int fractionDigits)
{
    std::string digits;
    bool negative = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digits.push_back(c);
        else if (c == '-' || c == '(')
            negative = true;
    }
    const std::size_t fraction = static_cast<std::size_t>(std::max(fractionDigits, 0));
    if (digits.size() <= fraction)
        digits.insert(0, fraction + 1 - digits.size(), '0');
    const std::size_t lead = std::min(digits.find_first_not_of('0'), digits.size() - fraction - 1);
    digits.erase(0, lead);
    std::size_t end = digits.size();
    while (end > digits.size() - fraction && digits[end - 1] == '0')
        --end;
    const std::size_t point = digits.size() - fraction;
    std::string shown;
    shown.reserve(digits.size() + 2);
    if (negative && digits.find_first_not_of('0') != std::string::npos)
        shown.push_back('-');
    shown.append(digits, 0, point);
    if (end > point) {
        shown.push_back('.');
        shown.append(digits, point, end - point);
    }
    return shown;
}

double realValue(std::string_view text)
{
    double value = 0;
    // from_chars ignores the locale and takes "NaN" and "Infinity" as well as digits.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Subnormal numbers: read as C reads them, whatever the locale.
        static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
        // from_chars left value unset, so the text is read again; the copy supplies the
        // terminating null that strtod_l needs. The locale is made once and kept.
        return strtod_l(std::string(text).c_str(), nullptr, c);
    }
    // The end is checked too, so "1.5x" is refused rather than read as 1.5.
    if (error != std::errc() || end != text.data() + text.size())
        throw Error("The server sent a number this program cannot read: " + std::string(text) + ".");
    return value;
}

} // namespace fq
