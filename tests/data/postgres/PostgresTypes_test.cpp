/*
 * Checks how PostgreSQL type oids and modifiers become ADO types and sizes, and how the server's
 * text for bytea, timestamps, numbers and money is read. Four of the tests are tables: a local
 * struct pairs an input with its expected result, and a loop passes the rows to one fq function,
 * printing the input or a label on failure. The number test makes its calls directly instead,
 * because it has to change the process's numeric locale first and put it back afterwards.
 */
#include "data/postgres/PostgresTypes.h"

#include "common/Error.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace {

TEST(PostgresTypes, ServerTypesGiveTheOdbcPathsAdoTypesAndSizes)
{
    using fq::PostgresCell;
    struct Case {
        // Only a label for failure messages; the lookup gets the oid and the modifier, so a wrong
        // name here would not fail the test.
        const char* type;
        unsigned int oid;
        // The type modifier as PostgreSQL gives it, with -1 for a type declared without one.
        int modifier;
        int adoType;
        qint64 definedSize;
        PostgresCell cell;
    };
    // Character lengths arrive with 4 added: 44 is varchar(40) and 304 is char(300). Numeric packs
    // precision into the high 16 bits and scale into the low ones, again plus 4, while bit and
    // varbit lengths come as they are. The pair 259 and 260 pins the boundary where varchar turns
    // into a long type: 255 characters still give adVarWChar, 256 give adLongVarWChar.
    const Case cases[] = {
        {"boolean", 16, -1, fq::adBoolean, 2, PostgresCell::Boolean},
        {"smallint", 21, -1, fq::adSmallInt, 2, PostgresCell::Integer},
        {"integer", 23, -1, fq::adInteger, 4, PostgresCell::Integer},
        {"oid", 26, -1, fq::adInteger, 4, PostgresCell::Integer},
        {"bigint", 20, -1, fq::adBigInt, 8, PostgresCell::Integer},
        {"real", 700, -1, fq::adSingle, 4, PostgresCell::Real},
        {"double precision", 701, -1, fq::adDouble, 8, PostgresCell::Real},
        {"money", 790, -1, fq::adDouble, 8, PostgresCell::Money},
        {"numeric(10,2)", 1700, (10 << 16) + 2 + 4, fq::adNumeric, 19, PostgresCell::Text},
        {"date", 1082, -1, fq::adDBDate, 6, PostgresCell::Text},
        {"time", 1083, -1, fq::adDBTime, 6, PostgresCell::Text},
        {"timestamp", 1114, -1, fq::adDBTimeStamp, 16, PostgresCell::Text},
        {"timestamptz", 1184, -1, fq::adDBTimeStamp, 16, PostgresCell::Timestamp},
        {"uuid", 2950, -1, fq::adGUID, 16, PostgresCell::Guid},
        {"bytea", 17, -1, fq::adLongVarBinary, 0, PostgresCell::Binary},
        {"text", 25, -1, fq::adLongVarWChar, 8190, PostgresCell::Text},
        {"varchar(40)", 1043, 44, fq::adVarWChar, 40, PostgresCell::Text},
        {"varchar", 1043, -1, fq::adVarWChar, 255, PostgresCell::Text},
        {"varchar(255)", 1043, 259, fq::adVarWChar, 255, PostgresCell::Text},
        {"varchar(256)", 1043, 260, fq::adLongVarWChar, 256, PostgresCell::Text},
        {"char(3)", 1042, 7, fq::adWChar, 3, PostgresCell::Text},
        {"char(300)", 1042, 304, fq::adLongVarWChar, 300, PostgresCell::Text},
        {"\"char\"", 18, -1, fq::adWChar, 1, PostgresCell::Text},
        {"name", 19, -1, fq::adVarWChar, 63, PostgresCell::Text},
        {"interval", 1186, -1, fq::adVarWChar, 32, PostgresCell::Text},
        {"inet", 869, -1, fq::adVarWChar, 50, PostgresCell::Text},
        {"bit(3)", 1560, 3, fq::adVarChar, 255, PostgresCell::Text},
        {"bit(5)", 1560, 5, fq::adBoolean, 2, PostgresCell::Integer},
        {"bit(8)", 1560, 8, fq::adVarChar, 4, PostgresCell::Text},
        {"varbit(20)", 1562, 20, fq::adVarWChar, 16, PostgresCell::Text},
        {"varbit", 1562, -1, fq::adVarWChar, 255, PostgresCell::Text},
        {"json", 114, -1, fq::adVarWChar, 255, PostgresCell::Text},
        {"any other", 600, -1, fq::adVarWChar, 255, PostgresCell::Text},
    };
    for (const Case& c : cases) {
        const fq::PostgresColumnType t = fq::postgresColumnType(c.oid, c.modifier);
        EXPECT_EQ(c.adoType, t.ado.type) << c.type;
        EXPECT_EQ(c.definedSize, t.ado.definedSize) << c.type;
        EXPECT_EQ(c.cell, t.cell) << c.type;
    }
}

TEST(PostgresTypes, ByteaInEitherFormIsItsBytes)
{
    struct Case {
        std::string text;
        std::string bytes;
    };
    // Text starting with \x is hex, in either letter case; other text is the escape form, where a
    // doubled backslash is one backslash and \377 is octal for the byte 0xff. Expected values
    // holding a zero byte need their explicit length, or std::string would stop at that byte.
    const Case cases[] = {
        {"\\x", ""},
        {"\\x00ff7F", std::string("\x00\xff\x7f", 3)},
        {"abc", "abc"},
        {"a\\\\b\\000\\377", std::string("a\\b\x00\xff", 5)},
    };
    // One buffer serves all the rows, so decodeBytea must replace what it held: appending would
    // already fail at the third row.
    std::string bytes;
    for (const Case& c : cases) {
        fq::decodeBytea(c.text, bytes);
        EXPECT_EQ(c.bytes, bytes) << c.text;
    }
    // Refused are half a hex pair, digits that are not hex, and a backslash followed by neither
    // another backslash nor an octal number.
    for (const char* broken : {"\\x0", "\\xzz", "a\\9"})
        EXPECT_THROW(fq::decodeBytea(broken, bytes), fq::Error) << broken;
}

TEST(PostgresTypes, ATimestampsOffsetIsLeftOut)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    // The clock time is not shifted by the offset that is dropped. The hyphens of the date must
    // not be taken for the offset's sign, an era after the offset stays, and text with no offset
    // comes back unchanged.
    const Case cases[] = {
        {"2024-01-02 03:04:05+00", "2024-01-02 03:04:05"},
        {"2024-01-02 03:04:05.125-03:30", "2024-01-02 03:04:05.125"},
        {"0044-03-15 00:00:00+00 BC", "0044-03-15 00:00:00 BC"},
        {"infinity", "infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, fq::timestampWithoutZone(c.text)) << c.text;
}

TEST(PostgresTypes, NumbersAreReadWhateverTheLocale)
{
    // A German locale reads "2,5" as a number and "2.5" as 2; these must not.
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    const std::string saved = before != nullptr ? before : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(2.5, fq::realValue("2.5"));
    EXPECT_EQ(-1e20, fq::realValue("-1e+20"));
    // A NaN is unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(fq::realValue("NaN")));
    EXPECT_EQ(-INFINITY, fq::realValue("-Infinity"));
    // The smallest positive double. C's strtod may report a range error for such a subnormal
    // value, yet it has to be read rather than refused.
    EXPECT_EQ(4.9406564584124654e-324, fq::realValue("4.94065645841247e-324"));
    EXPECT_EQ("-1234.5", fq::moneyText("-$1,234.50", 2));
    EXPECT_EQ("-3.25", fq::moneyText("($3.25)", 2));
    EXPECT_EQ("1.5", fq::moneyText("$1.50", 2));
    EXPECT_THROW(fq::realValue("2,5"), fq::Error);
    // The locale belongs to the whole process, so later tests would inherit the German one. The
    // EXPECT checks above carry on after a mismatch, so this line is still reached then.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Money in any lc_monetary's form is its digits, as many after the point as
// the session's money has, all of them: 64 bits of cents are more than a
// double holds. Trailing zeros go, as a double's text has none.
TEST(PostgresTypes, MoneyIsItsDigitsWhateverTheServersLocale)
{
    struct Case {
        const char* text;
        // Needed because the text alone is ambiguous: a comma groups thousands in "￥1,235" but
        // marks the decimals in "0,07 €".
        int fractionDigits;
        const char* value;
    };
    // With 2 digits, "1.234,56 €" is the digits 123456 split before the last two, giving 1234.56.
    // A minus sign or parentheses make it negative, but a zero amount loses its sign. The amounts
    // ending in 758.07 and 758.08 are the limits of a signed 64-bit count of cents.
    const Case cases[] = {
        {"1.234,56 €", 2, "1234.56"},
        {"0,07 €", 2, "0.07"},
        {"-5,00 €", 2, "-5"},
        {"-92.233.720.368.547.758,08 €", 2, "-92233720368547758.08"},
        {"92.233.720.368.547.758,07 €", 2, "92233720368547758.07"},
        {"$92,233,720,368,547,758.07", 2, "92233720368547758.07"},
        {"-$92,233,720,368,547,758.08", 2, "-92233720368547758.08"},
        {"($92,233,720,368,547,758.08)", 2, "-92233720368547758.08"},
        {"$12,345,678,901,234,567.89", 2, "12345678901234567.89"},
        {"$1,234.56", 2, "1234.56"},
        {"$0.07", 2, "0.07"},
        {"-$5.00", 2, "-5"},
        {"$1,234.50", 2, "1234.5"},
        {"-$0.10", 2, "-0.1"},
        {"$100.00", 2, "100"},
        {"$0.00", 2, "0"},
        {"-$0.00", 2, "0"},
        {"￥1,235", 0, "1235"},
        {"-￥7", 0, "-7"},
        {"￥0", 0, "0"},
        {"KD 1,234.567", 3, "1234.567"},
        {"KD 0.005", 3, "0.005"},
        {"KD 10.000", 3, "10"},
    };
    // Compared as text, since a comparison of doubles would hide a wrong last digit in the largest
    // amounts.
    for (const Case& c : cases)
        EXPECT_EQ(c.value, fq::moneyText(c.text, c.fractionDigits)) << c.text;
}

} // namespace
