/*
 * Runs the web-report generator and checks the Report.asp it writes, mostly against golden
 * reports. The parameterised cases vary the field names, the connection string and the source,
 * since these reach both the page's HTML text and its script. The remaining tests cover a missing
 * folder, an existing file and a source that can't be encoded.
 */
#include "common/Error.h"
#include "support/GoldenCase.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using fqtest::fixedContext;
using fqtest::readBytes;
using ::testing::HasSubstr;

// Type and size are the same for each field, as these cases vary just the names, which become
// headings and data cells.
std::vector<fq::Field> namedFields(const QStringList& names)
{
    std::vector<fq::Field> fields;
    for (const QString& name : names)
        fields.push_back(fq::Field{name, fq::adInteger, 4});
    return fields;
}

// Counts from 1, giving Col1 to Col12, so names with one and with two digits both occur.
QStringList twelveNames()
{
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QString("Col%1").arg(i);
    return names;
}

class WebReportTest : public ::testing::Test {
protected:
    // Joins the names without touching the disk, so it can also name a file in a folder that
    // doesn't exist.
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    QTemporaryDir dir;
};

// Each case's expected report is tests/golden/web-report/<folder>/Report.asp.
using GoldenCase = fqtest::GoldenCase<QStringList>;

class WebReportGolden : public WebReportTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(WebReportGolden, WritesOneHeadingAndOneDataCellPerField)
{
    const GoldenCase& c = GetParam();
    fq::runGenerator(fqtest::generatorKind("web-report"), c.connection,
                     fqtest::fieldsRecordset(namedFields(c.fields), c.source), path("Report.asp"), fixedContext());

    EXPECT_TRUE(fqtest::matchesGolden(QString("web-report/") + c.folder, dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Cases, WebReportGolden, ::testing::Values(
    // No fields: each "  <tr> " directly followed by "  </tr>".
    GoldenCase{"no-fields", {}, "DSN=shop", "select * from [Empty]"},
    GoldenCase{"one-field", {"ID"}, "DSN=shop", "select * from [Orders]"},
    GoldenCase{"three-fields", {"ID", "Name", "Price"}, "Provider=SQLite;Data Source=/srv/shop.db",
               "select * from [Products]"},
    GoldenCase{"twelve-fields", twelveNames(), "DSN=shop", "select * from [Wide]"},
    // Names and the source go into the HTML text as they are; the quotes of the connection
    // string and the source are doubled in the script's strings.
    GoldenCase{"names-as-text-quotes-doubled", {"Order ID", "R&D", "a<b", "Größe"},
               "Provider=SQLite;Data Source=\"/srv/my shop.db\"",
               "select \"x\", y from [T] where y < 3 & 1"},
    // Line breaks leave the script's strings and join them again (CR LF as vbCrLf, a lone
    // LF as vbLf); the HTML text keeps them as they are.
    GoldenCase{"line-breaks-in-source-and-connection", {"ID"}, "DSN=shop;\nUID=me",
               "select *\r\nfrom [Orders]\r\nwhere City = \"Bern\""}),
    fqtest::goldenCaseName);

TEST_F(WebReportTest, MissingFolderFailsWithTheFileNamed)
{
    try {
        fq::runGenerator(fqtest::generatorKind("web-report"), "DSN=shop",
                         fqtest::fieldsRecordset(namedFields({"ID"}), "s"), path("missing/Report.asp"), fixedContext());
        FAIL() << "expected an error";
    } catch (const fq::Error& error) {
        // Just the file's name is asked for, not the wording around it.
        EXPECT_THAT(error.what(), HasSubstr("Report.asp"));
    }
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
}

TEST_F(WebReportTest, OverwritesAnExistingLongerFile)
{
    // Any x left over from these 5000 would break the comparison. The inputs repeat the one-field
    // golden case, which lets its expected report serve here too.
    fqtest::writeBytes(path("Report.asp"), QByteArray(5000, 'x'));

    fq::runGenerator(fqtest::generatorKind("web-report"), "DSN=shop",
                     fqtest::fieldsRecordset(namedFields({"ID"}), "select * from [Orders]"), path("Report.asp"),
                     fixedContext());

    EXPECT_TRUE(fqtest::matchesGolden("web-report/one-field", dir.path()));
}

TEST_F(WebReportTest, RecordSourceOutsideWindows1252FailsBeforeWriting)
{
    // One character with no Windows-1252 code is enough to refuse the whole report. Nothing was at
    // the path before, so a file there afterwards would mean that writing had begun.
    EXPECT_THROW(fq::runGenerator(fqtest::generatorKind("web-report"), "DSN=shop",
                                  fqtest::fieldsRecordset(namedFields({"ID"}), "select * from [表]"), path("Report.asp"),
                                  fixedContext()),
                 fq::Error);
    EXPECT_FALSE(QFileInfo::exists(path("Report.asp")));
}

} // namespace
