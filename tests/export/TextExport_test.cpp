/*
 * Exports recordsets with RsToText and compares the file byte for byte with what it should hold.
 * The fixture builds a database from SQL, keeps its connection and returns a recordset over a
 * chosen query; the test exports that and reads the file back. How one value becomes text is also
 * checked directly through exportedCellText, with a table of numbers, field types and decimal
 * separators. The later tests are about the target file: what happens to an existing file, a link,
 * a full device, and an export that fails halfway.
 */
#include "common/ProgramFolder.h"
#include "data/connection/Connection.h"
#include "support/SqliteFixture.h"
#include "export/TextExport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fq;
using fqtest::readBytes;
using fqtest::sameBytes;

namespace {

// The program folder is a setting outside the fixture object. It points into the temporary folder
// during a test and is cleared in TearDown, or later tests would be left with a folder that has
// been removed.
class TextExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setProgramFolderForTesting(dir.path());
    }
    void TearDown() override { setProgramFolderForTesting({}); }

    // Builds the database with sql and opens source on it. The two are separate so that a test can
    // export a query other than the plain table, as the one that fails after three rows does.
    Recordset open(const char* sql, const char* source)
    {
        const QString db = dir.filePath("export.db");
        fqtest::makeSqliteFile(db, sql);
        connection = Connection::open(fqtest::sqliteConnection(db));
        return connection->openRecordset(source, {});
    }

    // Declared before the connection, and so destroyed after it: the database is closed before its
    // folder is removed.
    QTemporaryDir dir;
    // A member, because open() returns the recordset alone and the connection has to stay open
    // while the test exports it.
    std::shared_ptr<Connection> connection;
};

TEST_F(TextExportTest, TableWithoutRowsGivesTheHeaderLineAlone)
{
    // The brackets are SQL quoting and not part of the name, so the header holds "first name" with
    // its space and no quotes.
    Recordset rs = open("create table t (id integer, [first name] varchar(20), notes text);", "select * from t");
    ASSERT_NO_THROW(RsToText(rs, dir.filePath("out.txt")));
    EXPECT_TRUE(sameBytes("id\tfirst name\tnotes\r\n", readBytes(dir.filePath("out.txt"))));
}

TEST_F(TextExportTest, ValuesNullsLineBreaksAndTabs)
{
    // In the text format a line break inside a value is dropped with nothing in its place, so
    // three lines become "first linesecondthird". A tab is kept, which gives the second row one
    // tab more than it has column gaps. Null and the empty string are both written as nothing, and
    // 1.0 as "1".
    Recordset rs = open(
        "create table t (id integer, name varchar(20), memo text, active boolean, price real);"
        "insert into t values (1, 'Ada', 'first line' || char(13, 10) || 'second' || char(10) || 'third', 1, 2.5);"
        "insert into t values (2, null, 'tab' || char(9) || 'inside', 0, null);"
        "insert into t values (null, '', null, null, 1.0);",
        "select * from t");
    ASSERT_NO_THROW(RsToText(rs, dir.filePath("out.txt")));
    EXPECT_TRUE(sameBytes("id\tname\tmemo\tactive\tprice\r\n"
                          "1\tAda\tfirst linesecondthird\tTrue\t2.5\r\n"
                          "2\t\ttab\tinside\tFalse\t\r\n"
                          "\t\t\t\t1\r\n",
                          readBytes(dir.filePath("out.txt"))));
}

TEST_F(TextExportTest, NumbersTakeTheRegionalDecimalSeparator)
{
    Recordset rs = open("create table t (x real); insert into t values (1234.5);", "select * from t");
    TextExportOptions options;
    // Only the decimal separator changes: 1234.5 becomes "1234,5", with no mark between the
    // thousands.
    options.regional.decimalSeparator = ",";
    ASSERT_NO_THROW(RsToText(rs, dir.filePath("out.txt"), options));
    EXPECT_TRUE(sameBytes("x\r\n1234,5\r\n", readBytes(dir.filePath("out.txt"))));
}

// One value with the type of its field and the exact text expected. The name becomes part of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct NumberCase {
    const char* name;
    // A double, or a QString for a decimal whose digits a double cannot hold, such as
    // 12345678901234567890.123456789.
    Value value;
    // The type decides how the same value is written. The float 0.1 widened to a double is about
    // 0.10000000149; as adSingle it is written "0.1". A value that is not exactly a float, such as
    // 0.1 + 0.2, follows the rule for doubles even in an adSingle field.
    int adoType;
    const char* separator;
    const char* written;
};

// GoogleTest finds this function by the type of its argument, so it has to stay in the namespace
// of NumberCase. Without it a failure would show the bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

// Fifteen digits are used where they read back as the same double, even if fewer would do: 5e-324
// becomes 4.94065645841247e-324. Otherwise more are written: 0.1 + 0.2 would shrink to 0.3 at
// fifteen, so it takes seventeen. Decimal text keeps its digits and has just its point replaced,
// and text that is no number, such as "v1.2", stays as it is.
TEST_P(NumberTextTest, NumbersReadBackAsTheSameValue)
{
    const NumberCase& c = GetParam();
    RegionalSettings regional;
    regional.decimalSeparator = c.separator;
    EXPECT_EQ(exportedCellText(c.value, c.adoType, regional).toStdString(), c.written);
}

// 15 digits stay where they were exact, so files of such values keep their bytes.
INSTANTIATE_TEST_SUITE_P(
    TextExport, NumberTextTest,
    ::testing::Values(
        NumberCase {"SumOfTenthsNeedsSeventeenDigits", 0.1 + 0.2, adDouble, ".", "0.30000000000000004"},
        NumberCase {"CentsOfTrillionsNeedSixteen", 12345678901234.56, adDouble, ".", "12345678901234.56"},
        NumberCase {"SmallestNormalKeepsItsExponentForm", 2.2250738585072014e-308, adDouble, ".", "2.2250738585072014e-308"},
        NumberCase {"SixteenDigitsWhereThoseRoundedDoNotReadBack", 8.2090736025967525e-289, adDouble, ".",
                    "8.209073602596753e-289"},
        NumberCase {"SubnormalKeepsItsFifteenDigits", 5e-324, adDouble, ".", "4.94065645841247e-324"},
        NumberCase {"LargestSubnormal", 2.2250738585072009e-308, adDouble, ".", "2.225073858507201e-308"},
        NumberCase {"LargeWholeNumberInExponentForm", 123456789012345678.0, adDouble, ".", "1.2345678901234568e+17"},
        NumberCase {"GermanSeparatorWithSeventeenDigits", 0.1 + 0.2, adDouble, ",", "0,30000000000000004"},
        NumberCase {"OneTenth", 0.1, adDouble, ".", "0.1"},
        NumberCase {"HugeExponent", 1e300, adDouble, ".", "1e+300"},
        NumberCase {"NegativeZero", -0.0, adDouble, ".", "-0"},
        NumberCase {"Whole", 5.0, adDouble, ".", "5"},
        NumberCase {"GermanHalf", 2.5, adDouble, ",", "2,5"},
        NumberCase {"FifteenDigitsWhole", 123456789012345.0, adDouble, ".", "123456789012345"},
        NumberCase {"SingleItsOwnShortest", double(3.14159f), adSingle, ".", "3.14159"},
        NumberCase {"SingleTenth", double(0.1f), adSingle, ".", "0.1"},
        NumberCase {"SingleLargest", double(3.4028235e38f), adSingle, ",", "3,4028235e+38"},
        NumberCase {"SingleExactInFifteenDigits", 1073741824.0, adSingle, ".", "1073741824"},
        NumberCase {"SingleNotASingleAfterAll", 0.1 + 0.2, adSingle, ".", "0.30000000000000004"},
        NumberCase {"MoneyAsDouble", 1234.56, adCurrency, ",", "1234,56"},
        NumberCase {"MoneySmall", 0.07, adCurrency, ".", "0.07"},
        NumberCase {"DecimalTextWhole", QString("12345678901234567890.123456789"), adNumeric, ".",
                    "12345678901234567890.123456789"},
        NumberCase {"GermanDecimalTextWhole", QString("-12345678901234567890.123456789"), adNumeric, ",",
                    "-12345678901234567890,123456789"},
        NumberCase {"GermanDecimalWithExponent", QString("1.5E+10"), adDecimal, ",", "1,5E+10"},
        NumberCase {"GermanMoneyAsText", QString("0.07"), adCurrency, ",", "0,07"},
        // Text stored in a double field is text, unless the field says it is a number's.
        NumberCase {"DoubleFieldHoldingText", QString("3.5"), adDouble, ",", "3.5"},
        NumberCase {"DecimalFieldHoldingOtherText", QString("v1.2"), adNumeric, ",", "v1.2"},
        NumberCase {"TextFieldHoldingADecimal", QString("1.5"), adVarWChar, ",", "1.5"}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// PostgreSQL's money: a double field whose text is its exact digits, with
// the regional separator as a decimal's.
TEST(TextExport, ANumberTextFieldKeepsEveryDigitWithTheRegionalSeparator)
{
    struct Case {
        QString text;
        const char* separator;
        const char* written;
    };
    // The first text has 19 significant digits, more than a double carries, so it must not pass
    // through one. "-5" has no point to replace, and "zz.1" keeps its point because it is not a
    // number.
    const Case cases[] = {
        {"-92233720368547758.08", ",", "-92233720368547758,08"},
        {"12345678901234567.89", ".", "12345678901234567.89"},
        {"0.07", ",", "0,07"},
        {"-5", ",", "-5"},
        {"zz.1", ",", "zz.1"},
    };
    for (const Case& c : cases) {
        RegionalSettings regional;
        regional.decimalSeparator = c.separator;
        // The last argument says that the field's text is a number's. Without it, text in an
        // adDouble field is left alone, as the table's "3.5" with a comma separator shows.
        EXPECT_EQ(exportedCellText(c.text, adDouble, regional, true).toStdString(), c.written);
    }
}

TEST_F(TextExportTest, DoublesReadBackThroughTheFile)
{
    // The same kind of doubles as in the table above, but computed, stored and fetched by SQLite
    // first. The -5 is stored as a real in this column and still comes out without a fraction.
    Recordset rs = open("create table t (x double);"
                        "insert into t values (0.1 + 0.2), (12345678901234.56), (2.2250738585072014e-308), (-5);",
                        "select * from t");
    ASSERT_NO_THROW(RsToText(rs, dir.filePath("out.txt")));
    EXPECT_TRUE(sameBytes("x\r\n0.30000000000000004\r\n12345678901234.56\r\n2.2250738585072014e-308\r\n-5\r\n",
                          readBytes(dir.filePath("out.txt"))));
}

TEST_F(TextExportTest, CsvQuotesWhatNeedsItAndKeepsTheDotWhateverTheRegion)
{
    // The first row has bare line breaks, which CSV keeps inside quotes where the text format
    // drops them. The second has quotes, which are doubled, and a comma. Null gives an empty cell,
    // while an empty text and an empty blob both give a pair of quotes, so the two can be told
    // apart. Blob bytes are written as upper-case hex.
    Recordset rs = open("create table t ([a,b] text, n double, bytes blob);"
                        "insert into t values ('x' || char(13) || 'y' || char(10) || 'z', 2.5, x'00ff');"
                        "insert into t values ('say \"hi\", then' || char(9), null, null);"
                        "insert into t values ('', -0.5, x'');",
                        "select * from t");
    TextExportOptions options;
    options.format = ExportFormat::Csv;
    // Set to a comma on purpose: CSV must still write 2.5, since a comma there would split the
    // cell.
    options.regional.decimalSeparator = ",";
    ASSERT_NO_THROW(RsToText(rs, dir.filePath("out.csv"), options));
    EXPECT_TRUE(sameBytes("\"a,b\",n,bytes\r\n"
                          "\"x\ry\nz\",2.5,00FF\r\n"
                          "\"say \"\"hi\"\", then\t\",,\r\n"
                          "\"\",-0.5,\"\"\r\n",
                          readBytes(dir.filePath("out.csv"))));
}

TEST_F(TextExportTest, ExportWalksTheCloneAndReplacesAnExistingFile)
{
    Recordset rs = open("create table t (id integer); insert into t values (1), (2), (3);", "select * from t");
    // Moves to the second row, so that the export has a position it could wrongly start from or
    // disturb.
    rs.moveNext();
    Recordset clone = rs.clone();
    // Longer than the 13 bytes of the export, so a file that was overwritten without being cut
    // would show the old tail.
    fqtest::writeBytes(dir.filePath("out.txt"), "old content that is longer than the export\r\n");
    ASSERT_NO_THROW(RsToText(clone, dir.filePath("out.txt")));
    EXPECT_TRUE(sameBytes("id\r\n1\r\n2\r\n3\r\n", readBytes(dir.filePath("out.txt"))));
    // Positions count from 1: the export read the clone to its end, and rs is still on its second
    // row.
    EXPECT_EQ(rs.absolutePosition(), 2);
}

TEST_F(TextExportTest, FollowsTheSortOrder)
{
    // As text, descending, these would come out as 9, 100, 10; the expected 100, 10, 9 shows that
    // the sort compares numbers.
    Recordset rs = open("create table t (n integer); insert into t values (10), (9), (100);", "select * from t");
    rs.sort("n DESC");
    ASSERT_NO_THROW(RsToText(rs, dir.filePath("out.txt")));
    EXPECT_TRUE(sameBytes("n\r\n100\r\n10\r\n9\r\n", readBytes(dir.filePath("out.txt"))));
}

TEST_F(TextExportTest, FailureRaisesWhatTheErrorLogRecordHolds)
{
    Recordset rs = open("create table t (id integer); insert into t values (1);", "select * from t");
    try {
        // The folder "missing" does not exist, so the export cannot create its file. The exception
        // carries two texts: a description with the path, and the one for the error log.
        RsToText(rs, dir.filePath("missing/out.txt"));
        FAIL() << "no error";
    } catch (const TextExportFailure& e) {
        EXPECT_TRUE(e.description().contains("missing/out.txt"));
        EXPECT_TRUE(e.logText().startsWith("Cannot write")) << e.logText().toStdString();
    }
}

TEST_F(TextExportTest, FullDiskFailsInsteadOfClaimingSuccessAndSaysWhy)
{
    // Each row has over 100 bytes, about 4 MB in all, so the output has to be written out in the
    // middle of the export. On Linux every write to /dev/full fails as on a full disk.
    Recordset rs = open("create table t (id integer, pad text);"
                        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 40000)"
                        " insert into t select i, printf('%.100c', 'x') from n;",
                        "select * from t");
    // A device is written straight through, never renamed over.
    const QString reported = fqtest::failureOf([&] { RsToText(rs, "/dev/full"); });
    EXPECT_EQ("Cannot write /dev/full: No space left on device", reported);
}

// A statement that fails after its third row, as a lost server or a
// corrupt page would.
const char* const FailsAfterThreeRows =
    "select case when id > 3 then abs(-9223372036854775807 - 1) else id end as id from t";

TEST_F(TextExportTest, AFailedExportKeepsTheTargetAndTheLinesBeforeTheFailure)
{
    // For id 4 the query takes abs() of the smallest 64-bit integer, which has no positive
    // counterpart, so SQLite raises "integer overflow". Opening still succeeds; the error comes
    // out of RsToText after the rows 1, 2 and 3.
    Recordset rs = open("create table t (id integer); insert into t values (1), (2), (3), (4), (5);",
                        FailsAfterThreeRows);
    const QString target = dir.filePath("out.txt");
    fqtest::writeBytes(target, "the export of last week\r\n");
    const QString reported = fqtest::failureOf([&] { RsToText(rs, target); });
    // The rows go to a ".partial" file beside the target, so last week's export is untouched when
    // the new one breaks off. The header and the three good rows remain for the user to look at.
    EXPECT_TRUE(sameBytes("the export of last week\r\n", readBytes(target)));
    EXPECT_TRUE(sameBytes("id\r\n1\r\n2\r\n3\r\n", readBytes(target + ".partial")));
    // The database's own message comes first, and the text also names the partial file so that it
    // can be found.
    EXPECT_TRUE(reported.startsWith("integer overflow")) << reported.toStdString();
    EXPECT_TRUE(reported.contains(target + ".partial")) << reported.toStdString();
}

TEST_F(TextExportTest, AnExportThroughALinkReplacesTheFileItPointsTo)
{
    Recordset rs = open("create table t (id integer); insert into t values (7);", "select * from t");
    fqtest::writeBytes(dir.filePath("real.txt"), "old\r\n");
    ASSERT_TRUE(QFile::link(dir.filePath("real.txt"), dir.filePath("link.txt")));
    ASSERT_NO_THROW(RsToText(rs, dir.filePath("link.txt")));
    // Renaming a new file over the link's path would replace the link itself and leave real.txt as
    // it was. The link has to be followed before anything is replaced.
    EXPECT_TRUE(QFileInfo(dir.filePath("link.txt")).isSymLink());
    EXPECT_TRUE(sameBytes("id\r\n7\r\n", readBytes(dir.filePath("real.txt"))));
}

} // namespace
