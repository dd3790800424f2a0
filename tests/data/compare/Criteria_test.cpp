/*
 * Runs search criteria such as name like 'Smi*' against small in-memory recordsets and checks
 * where the position ends up. parseCriterion splits such a string into field, operator, delimiter,
 * value and wildcard flags; criterionMatches judges one cell from those parts, the field's type
 * code and a locale's rules. Recordset::find searches forward from the current record, so tests
 * that search repeatedly build a new recordset or call moveFirst in between. The last test goes
 * the other way, building a criterion from a typed answer and parsing it back.
 */
#include "data/rows/Recordset.h"

#include "common/Error.h"
#include "data/compare/Criteria.h"
#include "data/compare/SortKey.h"
#include "data/TypeCodes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using fq::Field;
using fq::Value;

// id, name, joined, price, notes: a number, text, a date, a real, long text.
fq::Recordset people()
{
    // Values in a row follow this order, so value(1) is the name.
    const std::vector<Field> fields = {
        {"id", fq::adInteger, 4},
        {"name", fq::adVarWChar, 50},
        {"joined", fq::adDBDate, 6},
        {"price", fq::adDouble, 8},
        {"notes", fq::adLongVarWChar, 1073741823},
    };
    // Each id equals the row's 1-based position, so an expected position also names the record.
    // Row 2 has null notes and row 3 empty ones, which lets notes = '' tell the two apart, and row
    // 6 is null in all but its id.
    std::vector<std::vector<Value>> rows = {
        {qint64(1), "Smith", "2021-03-14", 24.9, "Prefers mornings"},
        {qint64(2), "Smithers", "2022-07-01", 8.5, Value()},
        {qint64(3), "O'Brien", "2019-11-23", 12.0, ""},
        {qint64(4), "Jones", "2023-01-09", 39.0, "100% cotton"},
        {qint64(5), "blacksmith", "2024-05-30", 55.0, "Ships to Lyon"},
        {qint64(6), Value(), Value(), Value(), Value()},
    };
    return fq::Recordset(fields, rows, "select * from [people]");
}

// The record at start + skip is the first one tried: start 3 and skip 2 begin at record 5. With
// skip 0 the current record itself can match.
struct FindCase {
    const char* criterion;
    qint64 start;     // 1-based position before the search
    qint64 skip;      // records to skip
    qint64 expected;  // 1-based position after it; 0 for EOF
};

TEST(Find, MovesToTheFirstMatchOrToEof)
{
    // Several cases start past record 1 to show direction or to get past an earlier match. From
    // record 3, id <= 2 gives EOF although records 1 and 2 would match. From record 2, name like
    // '*smith' passes Smithers, which does not end in smith, and stops at blacksmith, record 5.
    const FindCase cases[] = {
        // text with ' delimiters
        {"name = 'Jones'", 1, 0, 4},
        {"name <> 'Smith'", 1, 0, 2},
        {"name < 'Jones'", 1, 0, 5},   // blacksmith, by collation ignoring case
        {"name > 'Smith'", 1, 0, 2},
        {"name >= 'Smithers'", 1, 0, 2},
        {"name <= 'Jones'", 1, 0, 4},
        {"name = 'O''Brien'", 1, 0, 3},
        {"name = 'jones'", 1, 0, 4},
        {"name = 'Nobody'", 1, 0, 0},
        // like with a wildcard at the end, the start, or both
        {"name like 'Smi*'", 1, 0, 1},
        {"name like 'Smi%'", 1, 0, 1},
        {"name like 'smi*'", 1, 0, 1},
        {"name LIKE 'Smi*'", 1, 0, 1},
        {"name like '*smith'", 2, 0, 5},
        {"name like '%smith'", 2, 0, 5},
        {"name like '*mit*'", 1, 0, 1},
        {"name like '%Bri%'", 1, 0, 3},
        {"name like 'Smithers'", 1, 0, 2},  // no wildcard: equality
        {"name like 'Smith'", 2, 0, 0},
        {"notes like '100*'", 1, 0, 4},
        {"notes like '*Lyon'", 1, 0, 5},
        {"notes = ''", 1, 0, 3},            // empty text, not null
        // numbers, bare or in quotes
        {"id = 4", 1, 0, 4},
        {"id = '4'", 1, 0, 4},
        {"id <> 1", 1, 0, 2},
        {"id > 4", 1, 0, 5},
        {"id >= 4", 1, 0, 4},
        {"id < 2", 1, 0, 1},
        {"id <= 2", 3, 0, 0},
        {"id like 4", 1, 0, 4},             // no wildcard: equality as numbers
        {"id = 4.0", 1, 0, 4},
        {"price = 12", 1, 0, 3},
        {"price like 12.00", 1, 0, 3},
        {"price > 40", 1, 0, 5},
        // dates between #, or as text
        {"joined = #2023-01-09#", 1, 0, 4},
        {"joined = #2023/01/09#", 1, 0, 4},
        {"joined like #2019-11-23#", 1, 0, 3},
        {"joined > #2023-01-01#", 1, 0, 4},
        {"joined < #2020-01-01#", 1, 0, 3},
        {"joined = '2022-07-01'", 1, 0, 2},
        // field names in brackets and in any case
        {"[name] = 'Jones'", 1, 0, 4},
        {"NAME = 'Jones'", 1, 0, 4},
        // skipping records from the current one
        {"name like 'Smi*'", 1, 1, 2},
        {"name like 'Smi*'", 2, 1, 0},
        {"name like 'Smi*'", 2, 0, 2},
        {"id > 0", 3, 2, 5},
        {"price > 0", 5, 1, 0},  // nulls never match; no wrap to the first record
    };
    for (const FindCase& c : cases) {
        fq::Recordset rs = people();
        rs.setAbsolutePosition(c.start);
        rs.find(c.criterion, c.skip);
        if (c.expected == 0) {
            EXPECT_TRUE(rs.eof()) << c.criterion << " from " << c.start;
        } else {
            // ASSERT ends the whole table at the first unexpected EOF, as there is no record whose
            // position could be compared.
            ASSERT_FALSE(rs.eof()) << c.criterion << " from " << c.start;
            EXPECT_EQ(c.expected, rs.absolutePosition()) << c.criterion << " from " << c.start;
        }
    }
}

TEST(Find, ACriterionThatDoesNotParseIsAnError)
{
    // A quote inside quoted text must be doubled: in 'O'Brien' the value would end after O and
    // leave Brien' over. Wildcards belong at the ends of a value with text between them, so both
    // 'Sm*th' and '**' are refused.
    const char* cases[] = {
        "",
        "name",
        "name 'Jones'",
        "name = ",
        "= 'Jones'",
        "name == 'Jones'",
        "name = 'Jones",
        "name = Jones'",
        "name = 'O'Brien'",
        "joined = #2023-01-09",
        "name = two words",
        "name like 'Sm*th'",
        "name like '**'",
    };
    for (const char* criterion : cases) {
        fq::Recordset rs = people();
        EXPECT_THROW(rs.find(criterion), fq::Error) << criterion;
        EXPECT_EQ(1, rs.absolutePosition()) << criterion;  // the failed find did not move
    }
}

TEST(Find, AnUnknownFieldIsAnError)
{
    fq::Recordset rs = people();
    // The criterion is well formed; what fails is the field, which people() does not have.
    EXPECT_THROW(rs.find("surname = 'Jones'"), fq::Error);
}

TEST(Find, ThePartsOfACriterion)
{
    // The spaces around the parts are dropped, but the one inside the brackets belongs to the
    // name. In '*O''Bri*' the outer stars become the two flags and leave the value, and the
    // doubled quote becomes one, giving O'Bri.
    const fq::Criterion c = fq::parseCriterion("  [Last Name]  like  '*O''Bri*'  ");
    EXPECT_EQ("Last Name", c.field);
    EXPECT_EQ(fq::Criterion::Op::Like, c.op);
    EXPECT_EQ(fq::Criterion::Delimiter::Quote, c.delimiter);
    EXPECT_EQ("O'Bri", c.value);
    EXPECT_TRUE(c.prefixWildcard);
    EXPECT_TRUE(c.suffixWildcard);

    const fq::Criterion d = fq::parseCriterion("joined >= #2023-01-09#");
    EXPECT_EQ(fq::Criterion::Op::GreaterEqual, d.op);
    EXPECT_EQ(fq::Criterion::Delimiter::Hash, d.delimiter);
    EXPECT_EQ("2023-01-09", d.value);

    const fq::Criterion e = fq::parseCriterion("id <> 7");
    EXPECT_EQ(fq::Criterion::Op::NotEqual, e.op);
    EXPECT_EQ(fq::Criterion::Delimiter::None, e.delimiter);
    // The value stays text even when written bare; it is read as a number only when matched
    // against a numeric field.
    EXPECT_EQ("7", e.value);
}

TEST(Find, SearchesTheSortedOrder)
{
    fq::Recordset rs = people();
    // Descending, the prices begin 55.0, 39.0, 24.9, so Smith is third. Its position before the
    // sort was 1, so the 3 below shows that positions follow the sorted order too.
    rs.sort("price DESC");
    rs.find("name like 'Smi*'");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ("Smith", rs.value(1).toString());  // 24.9 comes before 8.5 descending
    EXPECT_EQ(3, rs.absolutePosition());
}

TEST(Find, ComparesTextInTheLocalesCollation)
{
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    struct Case {
        QLocale locale;
        const char* criterion;
        qint64 expected;  // 1-based position; 0 for EOF
    };
    // In UTF-8, É and Ö begin with bytes above every ASCII letter. A plain byte comparison would
    // find nothing for name < 'F' and would stop at Émilie for name > 'Zz', so the first two cases
    // fail unless the C locale gets a real collation as well.
    const Case cases[] = {
        {QLocale::c(), "name < 'F'", 2},  // É sorts with E, not after Z
        {QLocale::c(), "name > 'Zz'", 0},
        {QLocale::c(), "name = 'zoe'", 1},
        {QLocale::c(), "name = 'emilie'", 0},  // accents count, case does not
        {QLocale(QLocale::German, QLocale::Germany), "name < 'P'", 2},
        {swedish, "name > 'Zz'", 3},  // Ö comes after Z in Swedish
    };
    for (const Case& c : cases) {
        fq::Recordset rs({{"name", fq::adVarWChar, 20}}, {{"Zoe"}, {"Émilie"}, {"Öl"}});
        rs.find(c.criterion, 0, c.locale);
        if (c.expected == 0) {
            EXPECT_TRUE(rs.eof()) << c.criterion << " in " << c.locale.name().toStdString();
        } else {
            ASSERT_FALSE(rs.eof()) << c.criterion << " in " << c.locale.name().toStdString();
            EXPECT_EQ(c.expected, rs.absolutePosition()) << c.criterion << " in " << c.locale.name().toStdString();
        }
    }
}

TEST(Find, ReadsDatesAndNumbersInTheLocalesFormats)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QLocale c = QLocale::c();
    // The cell is handed over directly, so no recordset is involved and the names d, n and t are
    // never looked up. A false in matches covers a value that differs and also one the locale
    // cannot read, which is no match rather than an error.
    struct Case {
        QLocale locale;
        int fieldType;
        const char* criterion;
        Value cell;
        bool matches;
    };
    // Two-digit years fall in different centuries: 24 is 2024 but 95 is 1995. In German, 1.5 is
    // still one and a half, while the dot in 1.234,5 separates groups. In American, 1,5 is neither
    // 1.5 nor 15, because a comma followed by one digit is no valid group.
    const Case cases[] = {
        // ISO forms in every locale
        {german, fq::adDBDate, "d = #2024-01-31#", "2024-01-31", true},
        {american, fq::adDBDate, "d = #2024/01/31#", "2024-01-31", true},
        {c, fq::adDBDate, "d = #2024-01-31#", "2024-01-31", true},
        {german, fq::adDBTimeStamp, "d = #2024-01-31 10:15:00#", "2024-01-31 10:15:00", true},
        {german, fq::adDouble, "n = 1.5", 1.5, true},
        {american, fq::adDouble, "n = 1.5", 1.5, true},
        {c, fq::adDouble, "n = 1.5", 1.5, true},
        // German short and long dates, with and without a time
        {german, fq::adDBDate, "d = #31.01.2024#", "2024-01-31", true},
        {german, fq::adDBDate, "d = #31.1.2024#", "2024-01-31", true},
        {german, fq::adDBDate, "d = #31.01.24#", "2024-01-31", true},
        {german, fq::adDBDate, "d = #31.01.95#", "1995-01-31", true},
        {german, fq::adDBDate, "d = #31. Januar 2024#", "2024-01-31", true},
        {german, fq::adDBDate, "d = #Mittwoch, 31. Januar 2024#", "2024-01-31", true},
        {german, fq::adDBDate, "d > #30.01.2024#", "2024-01-31", true},
        {german, fq::adDBDate, "d = #30.01.2024#", "2024-01-31", false},
        {german, fq::adDBTimeStamp, "d = #31.01.2024 10:15#", "2024-01-31 10:15:00", true},
        {german, fq::adDBTimeStamp, "d = #31.01.2024 10:15:30#", "2024-01-31 10:15:30", true},
        {german, fq::adDBTime, "t = #10:15#", "10:15:00", true},
        {german, fq::adDBDate, "d = #01/31/2024#", "2024-01-31", false},
        // American dates
        {american, fq::adDBDate, "d = #01/31/2024#", "2024-01-31", true},
        {american, fq::adDBDate, "d = #1/31/24#", "2024-01-31", true},
        {american, fq::adDBDate, "d = #January 31, 2024#", "2024-01-31", true},
        {american, fq::adDBTimeStamp, "d = #1/31/2024 2:30 PM#", "2024-01-31 14:30:00", true},
        {american, fq::adDBTime, "t = #2:30 PM#", "14:30:00", true},
        {american, fq::adDBDate, "d = #31.01.2024#", "2024-01-31", false},
        // C has no formats of its own
        {c, fq::adDBDate, "d = #31.01.2024#", "2024-01-31", false},
        {c, fq::adDBDate, "d = #01/31/2024#", "2024-01-31", false},
        // numbers with the locale's decimal and group separators
        {german, fq::adDouble, "n = 1,5", 1.5, true},
        {german, fq::adDouble, "n like 1,5", 1.5, true},
        {german, fq::adNumeric, "n = 1,5", "1.5", true},  // a number the database holds as text
        {german, fq::adDouble, "n = 1234,56", "1234.56", true},  // PostgreSQL's money, as its digits
        {german, fq::adDouble, "n > 1000", "1234.56", true},
        {german, fq::adDouble, "n = 1.234,5", 1234.5, true},
        {german, fq::adDouble, "n < 1,5", 1.25, true},
        {american, fq::adDouble, "n = 1,5", 1.5, false},
        {american, fq::adDouble, "n = 1,5", 15.0, false},
        {american, fq::adDouble, "n = 1,234.5", 1234.5, true},
        {c, fq::adDouble, "n = 1,5", 1.5, false},
    };
    for (const Case& k : cases) {
        const fq::LocaleRules rules(k.locale);
        EXPECT_EQ(k.matches, fq::criterionMatches(fq::parseCriterion(k.criterion), k.cell, k.fieldType, rules))
            << k.criterion << " on " << k.cell.toString().toStdString() << " in " << k.locale.name().toStdString();
    }
}

TEST(Find, SearchesInTheProgramsLocaleUnlessGivenOne)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    fq::Recordset rs = people();
    // The skip of 0 is spelled out only to reach the locale argument. Read day first, 9.1.2023 is
    // 9 January, the date in record 4.
    rs.find("joined = #9.1.2023#", 0, german);
    EXPECT_EQ(4, rs.absolutePosition());
    // Without this the next search would start at record 4 and miss the 24.9 in record 1.
    rs.moveFirst();
    rs.find("price = 24,9", 0, german);
    EXPECT_EQ(1, rs.absolutePosition());

    // Must stay alive through the last find, which passes no locale and so can read its German
    // date only through this default.
    const fqtest::DefaultLocale current(german);
    rs.moveFirst();
    rs.find("joined = #30.05.2024#");
    EXPECT_EQ(5, rs.absolutePosition());
}

// An empty delimiter means the value is written bare, as numbers are. Code 0 is quoted like text.
TEST(Criteria, DelimitersByTypeCode)
{
    EXPECT_EQ(fq::GetCriteriaDelimiter(203), QString("'"));
    EXPECT_EQ(fq::GetCriteriaDelimiter(202), QString("'"));
    EXPECT_EQ(fq::GetCriteriaDelimiter(0), QString("'"));
    EXPECT_EQ(fq::GetCriteriaDelimiter(135), QString("#"));
    EXPECT_EQ(fq::GetCriteriaDelimiter(7), QString("#"));
    EXPECT_EQ(fq::GetCriteriaDelimiter(3), QString(""));
    EXPECT_EQ(fq::GetCriteriaDelimiter(205), QString(""));
}

// What Find builds from an answer reads back as the answer, quotes and all.
TEST(Criteria, WhatFindBuildsReadsBackAsTyped)
{
    struct Case {
        int type;
        const char* answer;
        const char* criterion;
    };
    // Text gets a trailing * so that it matches as a beginning; dates and numbers get none, so
    // their like is an equality. Each quote typed is doubled, even one already in a pair: it''s is
    // written with four quotes and parses back to two.
    const Case cases[] = {
        {fq::adVarWChar, "Smi", "name like 'Smi*'"},
        {fq::adVarWChar, "O'Brien", "name like 'O''Brien*'"},
        {fq::adLongVarWChar, "it''s", "name like 'it''''s*'"},
        {fq::adDBDate, "2023-01-09", "name like #2023-01-09#"},
        {fq::adInteger, "7", "name like 7"},
    };
    for (const Case& c : cases) {
        const QString text = fq::buildFindCriterion("name", c.type, c.answer);
        EXPECT_EQ(QString(c.criterion), text);
        // The added * does not appear here, since parsing moves it out of the value into
        // suffixWildcard.
        EXPECT_EQ(QString(c.answer), fq::parseCriterion(text).value) << c.criterion;
    }
}

} // namespace
