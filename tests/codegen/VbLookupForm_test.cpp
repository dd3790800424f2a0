/*
 * Covers the vb-lookup-form generator, whose form fills a list: a column for each field and, for
 * each row, an item with sub-items. The fixture's generate() runs it against path, and the tests
 * read Form1.frm back, either whole against a golden form or as fragments that must appear byte
 * for byte. The failure tests plant an older form or name a missing folder, then check what is on
 * disk after the fq::Error.
 */
#include "codegen/Generators.h"

#include "common/Error.h"
#include "support/GoldenCase.h"
#include "support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace fqtest;

namespace {

const QString Connection = "Provider=SQLite;Data Source=/data/shop.db";
const QString Source = "select * from [Customers]";

// The fields share one size, 255, and differ by name alone, from Field0 to Field199 in the largest
// golden case.
std::vector<fq::Field> numberedFields(int count)
{
    std::vector<fq::Field> fields;
    for (int i = 0; i < count; ++i)
        fields.push_back({"Field" + QString::number(i), fq::adVarWChar, 255});
    return fields;
}

class VbLookupFormTest : public ::testing::Test {
protected:
    // Declared before path, whose initialiser uses it. The folder and the form in it are removed
    // with the fixture.
    QTemporaryDir dir;
    QString path = dir.filePath("Form1.frm");

    // The fixed context keeps the stamp line the same from run to run, which the golden comparison
    // depends on.
    void generate(const std::vector<fq::Field>& fields, const QString& connection = Connection,
                  const QString& source = Source, const fq::GenerationContext& context = fixedContext())
    {
        fq::runGenerator(fqtest::generatorKind("vb-lookup-form"), connection, fieldsRecordset(fields, source), path,
                         context);
    }
};

// Each case's expected form is tests/golden/vb-lookup-form/<folder>/Form1.frm.
using GoldenCase = fqtest::GoldenCase<std::vector<fq::Field>>;

class VbLookupFormGolden : public VbLookupFormTest,
                                    public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(VbLookupFormGolden, WritesAColumnPerFieldAndASubItemPerFurtherField)
{
    generate(GetParam().fields, GetParam().connection, GetParam().source);
    EXPECT_TRUE(matchesGolden(QString("vb-lookup-form/") + GetParam().folder, dir.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VbLookupFormGolden,
    ::testing::Values(
        GoldenCase{"no-fields", {}, Connection, Source},
        // One column header and no sub-item.
        GoldenCase{"one-field", {{"Code", fq::adWChar, 4}}, Connection, Source},
        GoldenCase{"three-fields",
                   {{"ID", fq::adInteger, 4},
                    {"Größe", fq::adVarWChar, 50},
                    {"Notes", fq::adLongVarWChar, 1073741823}},
                   Connection,
                   Source},
        // No limit on the field count, unlike the edit form.
        GoldenCase{"two-hundred-fields", numberedFields(200), Connection, Source},
        // Quotes in the connection string, the source and a field name are doubled in their strings.
        GoldenCase{"quotes-in-values",
                   {{R"(say "hi")", fq::adWChar, 4}},
                   R"(Provider=SQLite;Data Source="/data/my shop.db")",
                   R"(select * from "Order Lines")"}),
    goldenCaseName);

// The first field is the list item's own text, so sub-items start at the second field and share
// its index: three fields give SubItems(1) and SubItems(2), and no SubItems(0).
TEST_F(VbLookupFormTest, ThreeFieldsGiveSubItemsForFieldsOneAndTwo)
{
    generate({{"ID", fq::adInteger, 4}, {"Name", fq::adVarWChar, 50}, {"City", fq::adVarWChar, 30}});
    const QByteArray actual = readBytes(path);
    EXPECT_TRUE(actual.contains("\r\n      NumItems        =   3\r\n"));
    // One unbroken run of lines, so it also fixes their order: the item, a guarded sub-item for
    // each further field, then MoveNext. The IsNull guard matters because cstr raises a run-time
    // error on Null.
    EXPECT_TRUE(actual.contains("\r\n            Set NewItem = .ListItems.Add(Rs.AbsolutePosition, , Rs(0))\r\n"
                                "            If IsNull(Rs(1)) = False Then\r\n"
                                "                NewItem.SubItems(1) = cstr(Rs(1))\r\n"
                                "            End If\r\n"
                                "            If IsNull(Rs(2)) = False Then\r\n"
                                "                NewItem.SubItems(2) = cstr(Rs(2))\r\n"
                                "            End If\r\n"
                                "            Rs.MoveNext\r\n"));
    EXPECT_FALSE(actual.contains("SubItems(0)"));
}

TEST_F(VbLookupFormTest, QuotesInValuesAreDoubledInTheirStrings)
{
    const QString connection = R"(Provider=SQLite;Data Source="/data/my shop.db")";
    const QString source = R"(select * from "Order Lines")";
    generate({{R"(say "hi")", fq::adWChar, 4}}, connection, source);

    const QByteArray actual = readBytes(path);
    // The indent and the spaces round the equals sign are part of the match, and they differ from
    // the edit form's.
    EXPECT_TRUE(actual.contains("\r\n        connstr = \"Provider=SQLite;Data Source=\"\"/data/my shop.db\"\"\"\r\n"));
    EXPECT_TRUE(actual.contains("\r\n        SQL = \"select * from \"\"Order Lines\"\"\"\r\n"));
    // Unlike the edit form's caption, this one adds no colon, so the last three quotes are the
    // name's own doubled quote and the closing one.
    EXPECT_TRUE(actual.contains("\r\n         Text            =   \"say \"\"hi\"\"\"\r\n"));
}

TEST_F(VbLookupFormTest, FieldNameOutsideWindows1252FailsBeforeWriting)
{
    // Shows that the encoding check comes ahead of writing: had the target been replaced or
    // emptied, these bytes would be gone.
    writeBytes(path, "an older form\r\n");
    try {
        generate({{"ID", fq::adInteger, 4}, {"名前", fq::adVarWChar, 20}});
        FAIL() << "the field name was accepted";
    } catch (const fq::Error& error) {
        EXPECT_TRUE(error.description().contains(QString("名前"))) << error.what();
    }
    EXPECT_EQ("an older form\r\n", readBytes(path));
}

TEST_F(VbLookupFormTest, TargetInMissingFolderFailsNamingThePath)
{
    path = dir.filePath("missing/Form1.frm");
    try {
        generate({{"Code", fq::adWChar, 4}});
        FAIL() << "the form was written";
    } catch (const fq::Error& error) {
        EXPECT_TRUE(error.description().contains(path)) << error.what();
    }
    // The generator must not create the missing folder on its way to failing.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}

TEST_F(VbLookupFormTest, TwoRunsDifferOnlyInTheStampLine)
{
    const std::vector<fq::Field> fields = {{"ID", fq::adInteger, 4}, {"Name", fq::adVarWChar, 50}};
    const fq::FixedClock earlier({2026, 3, 4, 5, 6, 7});
    const fq::FixedClock later({2031, 12, 30, 23, 58, 59});
    fq::GenerationContext context = fixedContext();

    // The context keeps a pointer to the clock, so both clocks have to stay alive until the second
    // run is over.
    context.clock = &earlier;
    generate(fields, Connection, Source, context);
    const QList<QByteArray> first = readBytes(path).split('\n');
    context.clock = &later;
    generate(fields, Connection, Source, context);
    const QList<QByteArray> second = readBytes(path).split('\n');

    // The loop below reads both lists with one index, so unequal line counts must stop the test.
    ASSERT_EQ(first.size(), second.size());
    std::vector<qsizetype> differing;
    for (qsizetype i = 0; i < first.size(); ++i) {
        if (first[i] != second[i])
            differing.push_back(i);
    }
    ASSERT_EQ(1u, differing.size());
    // Month, day, hour, minute and second are padded to two digits: month 3 and day 4 give 03/04.
    EXPECT_EQ("''Formquill 2026/03/04 05:06:07\r", first[differing[0]]);
    EXPECT_EQ("''Formquill 2031/12/30 23:58:59\r", second[differing[0]]);
}

} // namespace
