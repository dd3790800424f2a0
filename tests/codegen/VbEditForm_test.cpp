/*
 * Runs the vb-edit-form generator into a temporary folder and checks the Form1.frm it leaves, or
 * the error and the state of the disk when it refuses. Each test goes through the fixture's
 * generate(), which writes to the current value of path, and then reads the bytes back. The
 * parameterised cases compare with golden forms; the others look at single lines, the field limit,
 * unencodable names, a missing folder and the time stamp.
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

// Name and size both follow the index, from Field0 with size 10 to Field67 with size 77 in the
// widest golden case, so swapped or repeated blocks can't match the expected form.
std::vector<fq::Field> numberedFields(int count)
{
    std::vector<fq::Field> fields;
    for (int i = 0; i < count; ++i)
        fields.push_back({"Field" + QString::number(i), fq::adVarWChar, 10 + i});
    return fields;
}

class VbEditFormTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Has to stay below dir: members are initialised in declaration order, and this one asks dir
    // for its path.
    QString path = dir.filePath("Form1.frm");

    // Reads path at the time of the call, so a test may point it elsewhere first. The defaults
    // suit tests that vary just the fields.
    void generate(const std::vector<fq::Field>& fields, const QString& connection = Connection,
                  const QString& source = Source, const fq::GenerationContext& context = fixedContext())
    {
        fq::runGenerator(fqtest::generatorKind("vb-edit-form"), connection, fieldsRecordset(fields, source), path,
                         context);
    }
};

// Each case's expected form is tests/golden/vb-edit-form/<folder>/Form1.frm.
using GoldenCase = fqtest::GoldenCase<std::vector<fq::Field>>;

class VbEditFormGolden : public VbEditFormTest,
                                  public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(VbEditFormGolden, WritesTheTemplateWithOneBlockPerField)
{
    generate(GetParam().fields, GetParam().connection, GetParam().source);
    EXPECT_TRUE(matchesGolden(QString("vb-edit-form/") + GetParam().folder, dir.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VbEditFormGolden,
    ::testing::Values(
        // No fields: one empty line where each control loop would be.
        GoldenCase{"no-fields", {}, Connection, Source},
        // One field of defined size 4: every template row is one line.
        GoldenCase{"one-field", {{"Code", fq::adWChar, 4}}, Connection, Source},
        // Caption boxes first, then edit boxes; a long text keeps its huge size.
        GoldenCase{"three-fields",
                   {{"ID", fq::adInteger, 4},
                    {"Größe", fq::adVarWChar, 50},
                    {"Notes", fq::adLongVarWChar, 1073741823}},
                   Connection,
                   Source},
        // The widest form there is: the last row at Top 32400.
        GoldenCase{"sixty-eight-fields", numberedFields(68), Connection, Source},
        // Quotes in the connection string, the source and a field name are doubled in their strings.
        GoldenCase{"quotes-in-values",
                   {{R"(say "hi")", fq::adWChar, 4}},
                   R"(Provider=SQLite;Data Source="/data/my shop.db")",
                   R"(select * from "Order Lines")"}),
    goldenCaseName);

TEST_F(VbEditFormTest, NoFieldsLeavesOneEmptyLinePerControlLoop)
{
    generate({});
    const QList<QByteArray> lines = readBytes(path).split('\n');
    // Splitting at LF leaves the CR on each line. The size is checked first because indexes up to
    // 107 are read below.
    ASSERT_GT(lines.size(), 108);
    EXPECT_EQ("Width = 6375\r", lines[104]);
    // Two empty lines for two loops, caption boxes and edit boxes, neither of which had a field to
    // write.
    EXPECT_EQ("\r", lines[105]);
    EXPECT_EQ("\r", lines[106]);
    EXPECT_EQ("   End\r", lines[107]);
}

// 68 fields are still accepted, as a golden case shows. The older form is planted so that a
// refusal after the target was opened and emptied would be noticed.
TEST_F(VbEditFormTest, SixtyNinthFieldFailsBeforeTheFileIsOpened)
{
    writeBytes(path, "an older form\r\n");
    try {
        generate(numberedFields(69));
        FAIL() << "69 fields were accepted";
    } catch (const fq::Error& error) {
        EXPECT_EQ("An edit form holds at most 68 fields; this record source has 69.",
                  error.description());
    }
    EXPECT_EQ(QByteArray("an older form\r\n"), readBytes(path));
    EXPECT_FALSE(QFileInfo::exists(path + ".partial"));
}

TEST_F(VbEditFormTest, QuotesInValuesAreDoubledInTheirStrings)
{
    const QString connection = R"(Provider=SQLite;Data Source="/data/my shop.db")";
    const QString source = R"(select * from "Order Lines")";
    generate({{R"(say "hi")", fq::adWChar, 4}}, connection, source);

    const QByteArray actual = readBytes(path);
    // A quoted path at the end of the value gives three quotes in a row: two for the value's own
    // last quote and one that ends the VB string.
    EXPECT_TRUE(actual.contains("\r\n\tconnstr =\"Provider=SQLite;Data Source=\"\"/data/my shop.db\"\"\"\r\n"));
    EXPECT_TRUE(actual.contains("\r\n\tSQL = \"select * from \"\"Order Lines\"\"\"\r\n"));
    // The caption puts a colon after the field name, inside the string, so the colon stands
    // between the doubled quote and the closing one.
    EXPECT_TRUE(actual.contains("\r\n         Text            =   \"say \"\"hi\"\":\"\r\n"));
}

TEST_F(VbEditFormTest, FieldNameOutsideWindows1252FailsBeforeWriting)
{
    writeBytes(path, "an older form\r\n");
    try {
        // The first name can be encoded and the second can't, so the generator has to look past
        // the first field before it touches the file.
        generate({{"ID", fq::adInteger, 4}, {"名前", fq::adVarWChar, 20}});
        FAIL() << "the field name was accepted";
    } catch (const fq::Error& error) {
        EXPECT_TRUE(error.description().contains(QString("名前"))) << error.what();
    }
    EXPECT_EQ("an older form\r\n", readBytes(path));
}

TEST_F(VbEditFormTest, TargetInMissingFolderFailsNamingThePath)
{
    path = dir.filePath("missing/Form1.frm");
    try {
        generate({{"Code", fq::adWChar, 4}});
        FAIL() << "the form was written";
    } catch (const fq::Error& error) {
        EXPECT_TRUE(error.description().contains(path)) << error.what();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
}

TEST_F(VbEditFormTest, TwoRunsDifferOnlyInTheStampLine)
{
    const std::vector<fq::Field> fields = {{"ID", fq::adInteger, 4}, {"Name", fq::adVarWChar, 50}};
    const fq::FixedClock earlier({2026, 3, 4, 5, 6, 7});
    const fq::FixedClock later({2031, 12, 30, 23, 58, 59});
    fq::GenerationContext context = fixedContext();

    context.clock = &earlier;
    generate(fields, Connection, Source, context);
    // Both runs write to the same path, so the first result must be read before the second run
    // replaces it.
    const QList<QByteArray> first = readBytes(path).split('\n');
    context.clock = &later;
    generate(fields, Connection, Source, context);
    const QList<QByteArray> second = readBytes(path).split('\n');

    ASSERT_EQ(first.size(), second.size());
    std::vector<qsizetype> differing;
    for (qsizetype i = 0; i < first.size(); ++i) {
        if (first[i] != second[i])
            differing.push_back(i);
    }
    ASSERT_EQ(1u, differing.size());
    EXPECT_EQ("''Formquill 2026/03/04 05:06:07\r", first[differing[0]]);
    EXPECT_EQ("''Formquill 2031/12/30 23:58:59\r", second[differing[0]]);
}

} // namespace
