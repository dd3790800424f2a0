/*
 * Runs the blank entry form generator into a temporary folder and checks the two files it leaves
 * there: the page at the path the caller gives and a save page beside it. The golden cases turn a
 * list of names into a recordset, run the generator and compare the whole folder with stored
 * files. The remaining tests start from an awkward target, old content or an unusual name, then
 * look at the error text, the folder or both. No files pass from one test to the next, because the
 * fixture makes a new folder for each.
 */
#include "codegen/Generators.h"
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
using fqtest::sameBytes;
using ::testing::HasSubstr;

// Gives every field the same type and size, adVarWChar and 50, so the names are the one thing that
// differs between cases. An empty list gives an empty vector, which the no-fields case relies on.
std::vector<fq::Field> namedFields(const QStringList& names)
{
    std::vector<fq::Field> fields;
    for (const QString& name : names)
        fields.push_back(fq::Field{name, fq::adVarWChar, 50});
    return fields;
}

QStringList twelveNames()
{
    // Counts from 1, giving Col1 to Col12, so the names get longer at Col10.
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QString("Col%1").arg(i);
    return names;
}

class AspBlankFormTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    // Lists folders and hidden entries too, so a leftover temporary file would make a comparison
    // fail. Sorting by name keeps the result independent of the file system's own order.
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                          QDir::Name);
    }

    QTemporaryDir dir;
};

// Each case's expected default.htm and save.asp are in tests/golden/asp-blank-form/<folder>/.
using GoldenCase = fqtest::GoldenCase<QStringList>;

class AspBlankFormGolden : public AspBlankFormTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(AspBlankFormGolden, WritesOneRowAndOneAssignmentPerField)
{
    const GoldenCase& c = GetParam();
    // The target is the path of the page, not a folder; the save page gets its place from it.
    fq::runGenerator(fqtest::generatorKind("asp-blank-form"), c.connection,
                     fqtest::fieldsRecordset(namedFields(c.fields), c.source), path("default.htm"), fixedContext());

    EXPECT_TRUE(fqtest::matchesGolden(QString("asp-blank-form/") + c.folder, dir.path()));
}

// The values stand in the order folder, fields, connection string, source.
INSTANTIATE_TEST_SUITE_P(Cases, AspBlankFormGolden, ::testing::Values(
    // No fields: AddNew directly followed by Update, only heading and button rows.
    GoldenCase{"no-fields", {}, "DSN=shop", "select * from [Empty]"},
    GoldenCase{"one-field", {"ID"}, "DSN=shop", "select * from [Orders]"},
    GoldenCase{"three-fields", {"ID", "Name", "Price"}, "Provider=SQLite;Data Source=/srv/shop.db",
               "select * from [Products]"},
    GoldenCase{"twelve-fields", twelveNames(), "DSN=shop", "select * from [Wide]"},
    // Names go into the HTML text as they are and into save.asp's strings unchanged, holding no
    // quote; the quotes of the connection string and the source are doubled in theirs.
    GoldenCase{"names-as-text-quotes-doubled", {"Order ID", "R&D", "a<b", "Größe"},
               "Provider=SQLite;Data Source=\"/srv/my shop.db\"",
               "select \"x\" from [T]"},
    // A quote in a name: the label shows it as it is; save.asp's string doubles it.
    GoldenCase{"quote-in-field-name", {"Say \"Hi\""}, "DSN=shop", "select * from [Orders]"}),
    fqtest::goldenCaseName);

TEST_F(AspBlankFormTest, SavePageIsAlwaysSaveAspBesideThePage)
{
    fq::runGenerator(fqtest::generatorKind("asp-blank-form"), "DSN=shop",
                     fqtest::fieldsRecordset(namedFields({"ID"}), "select * from [T]"), path("My Entry.HTML"),
                     fixedContext());

    EXPECT_EQ(entries(), QStringList({"My Entry.HTML", "save.asp"}));
    // The stored page was made under another file name and from another source, [Orders] instead
    // of [T], so equal bytes show that neither gets into the page.
    EXPECT_TRUE(sameBytes(fqtest::goldenBytes("asp-blank-form/one-field", "default.htm"),
                          readBytes(path("My Entry.HTML"))));
}

TEST_F(AspBlankFormTest, MissingFolderFailsAndWritesNothing)
{
    const QString missing = path("missing");
    try {
        fq::runGenerator(fqtest::generatorKind("asp-blank-form"), "DSN=shop",
                         fqtest::fieldsRecordset(namedFields({"ID"}), "s"), missing + "/default.htm", fixedContext());
        // FAIL returns from the test, so the checks below the catch block are reached only after
        // the expected error.
        FAIL() << "expected an error";
    } catch (const fq::Error& error) {
        EXPECT_THAT(error.what(), HasSubstr("default.htm"));
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(AspBlankFormTest, PageThatCannotBeWrittenLeavesNoSavePage)
{
    // A folder of that name cannot be opened as a file whatever rights the user has, so the
    // failure also comes when the tests run as root.
    ASSERT_TRUE(QDir(dir.path()).mkdir("default.htm"));

    EXPECT_THROW(fq::runGenerator(fqtest::generatorKind("asp-blank-form"), "DSN=shop",
                                  fqtest::fieldsRecordset(namedFields({"ID"}), "s"), path("default.htm"),
                                  fixedContext()),
                 fq::Error);
    // The name save.asp is free here, so its absence shows that the page's failure held it back.
    EXPECT_FALSE(QFileInfo::exists(path("save.asp")));
}

// The form is written whole or not at all: a save page that cannot be
// written leaves no page either.
TEST_F(AspBlankFormTest, SavePageFailureLeavesNoPage)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("save.asp"));

    try {
        fq::runGenerator(fqtest::generatorKind("asp-blank-form"), "DSN=shop",
                         fqtest::fieldsRecordset(namedFields({"ID", "Name", "Price"}), "s"), path("default.htm"),
                         fixedContext());
        FAIL() << "expected an error";
    } catch (const fq::Error& error) {
        EXPECT_THAT(error.what(), HasSubstr("save.asp"));
    }
    EXPECT_EQ(entries(), QStringList{"save.asp"});
    EXPECT_TRUE(QFileInfo(path("save.asp")).isDir());
}

TEST_F(AspBlankFormTest, OverwritesBothFilesWithoutAppending)
{
    // Old bytes that survived in either file, before or after the new text, would break the
    // comparison below.
    fqtest::writeBytes(path("default.htm"), QByteArray(5000, 'x'));
    fqtest::writeBytes(path("save.asp"), QByteArray(5000, 'y'));

    fq::runGenerator(fqtest::generatorKind("asp-blank-form"), "DSN=shop",
                     fqtest::fieldsRecordset(namedFields({"ID"}), "select * from [Orders]"), path("default.htm"),
                     fixedContext());

    // Field, connection string and source are those of the one-field case, so its stored files fit
    // both results.
    EXPECT_TRUE(fqtest::matchesGolden("asp-blank-form/one-field", dir.path()));
}

TEST_F(AspBlankFormTest, FieldNameOutsideWindows1252FailsBeforeWriting)
{
    try {
        fq::runGenerator(fqtest::generatorKind("asp-blank-form"), "DSN=shop",
                         fqtest::fieldsRecordset(namedFields({"ID", "名前"}), "s"), path("default.htm"), fixedContext());
        FAIL() << "expected an error";
    } catch (const fq::Error& error) {
        // The text is compared as UTF-8, which is what toStdString returns, so the name must come
        // through the error unharmed.
        EXPECT_THAT(error.description().toStdString(), HasSubstr("名前"));
    }
    EXPECT_TRUE(entries().isEmpty());
}

} // namespace
