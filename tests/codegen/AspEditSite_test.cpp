/*
 * Checks the generator that fills a folder with the twelve pages of an editing site. The fixture's
 * build method turns names into a recordset and runs the generator on a temporary folder; the
 * tests then compare that folder with golden files, with the expected page list or with marker
 * text. One test renders in memory instead and shows that this leaves the folder empty. The
 * failure tests block one page at a time and expect the folder to hold nothing but the obstacle.
 */
#include "codegen/AspEditSite.h"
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

const QString Connection = "Provider=SQLite;Data Source=/srv/shop.db";
const QString Source = "select * from [Products]";

// Type and size are the same for each field, so differences between two sites built here come from
// the names, the connection string or the source.
std::vector<fq::Field> namedFields(const QStringList& names)
{
    std::vector<fq::Field> fields;
    for (const QString& name : names)
        fields.push_back(fq::Field{name, fq::adVarWChar, 50});
    return fields;
}

// The site's pages in the order they are written, with their exact names.
const QStringList PageNames = {
    "Addnew.asp", "Cancel.asp", "Default.asp", "Delete.asp", "Edit.asp", "Goto.asp",
    "MoveFirst.asp", "MoveLast.asp", "MoveNext.asp", "MovePrevious.asp", "Refresh.asp", "Update.asp",
};

QStringList twelveNames()
{
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QString("Col%1").arg(i);
    return names;
}

// The site built from ID, Name and Price, which several tests compare with.
const QString ThreeFields = "asp-edit-site/three-fields";

class AspEditSiteTest : public ::testing::Test {
protected:
    QString folder() const { return dir.path(); }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QStringList entries() const
    {
        // The list is sorted again because QDir's default order ignores case, while
        // QStringList::sort compares case. The page names are in alphabetical order as well as in
        // writing order, so one list serves for both comparisons.
        QStringList list = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        list.sort();
        return list;
    }
    // The target passed on is the folder itself, since the page names are fixed by the generator.
    // An error from the run goes through to the calling test.
    void build(const QStringList& fieldNames, const QString& connection = Connection,
               const QString& source = Source)
    {
        fq::runGenerator(fqtest::generatorKind("asp-edit-site"), connection,
                         fqtest::fieldsRecordset(namedFields(fieldNames), source), folder(), fixedContext());
    }

    QTemporaryDir dir;
};

// Each case's expected site is the twelve pages in tests/golden/asp-edit-site/<folder>/.
using GoldenCase = fqtest::GoldenCase<QStringList>;

class AspEditSiteGolden : public AspEditSiteTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(AspEditSiteGolden, EditAndUpdatePagesFollowTheFields)
{
    build(GetParam().fields, GetParam().connection, GetParam().source);
    // Compares the whole folder, so a changed page shows up even when it does not depend on the
    // fields.
    EXPECT_TRUE(fqtest::matchesGolden(QString("asp-edit-site/") + GetParam().folder, folder()));
}

INSTANTIATE_TEST_SUITE_P(Cases, AspEditSiteGolden, ::testing::Values(
    // No fields: row 106 directly followed by row 113; Session("Rs") directly by Rs.Update.
    GoldenCase{"no-fields", {}, Connection, Source},
    GoldenCase{"one-field", {"ID"}, Connection, Source},
    GoldenCase{"three-fields", {"ID", "Name", "Price"}, Connection, Source},
    GoldenCase{"twelve-fields", twelveNames(), Connection, Source},
    // Names go into the labels, HTML text, as they are.
    GoldenCase{"names-as-label-text", {"Order ID", "R&D", "a<b", "Größe"}, Connection, Source},
    // Default.asp holds the connection string and the source with their quotes doubled.
    GoldenCase{"quotes-in-connection", {"a"}, "Provider=SQLite;Data Source=\"/srv/my shop.db\"",
               "select \"a\" from [T] where b < 3 & c > 1"}),
    fqtest::goldenCaseName);

TEST_F(AspEditSiteTest, WritesTheTwelvePagesUnderTheirExactNames)
{
    build({"ID", "Name", "Price"});

    EXPECT_EQ(entries(), PageNames);
}

// The pages are rendered in the site's order, each known by its routine name.
TEST_F(AspEditSiteTest, RendersThePagesInOrder)
{
    const fq::GeneratorKind& kind = fqtest::generatorKind("asp-edit-site");
    // Rendering returns the files in memory with bare names as their paths; no target folder is
    // passed. Their order is therefore the generator's own, not that of a directory listing.
    const std::vector<fq::GeneratedFile> files =
        fq::renderGenerator(kind, Connection, fqtest::fieldsRecordset(namedFields({"ID", "Name", "Price"}), Source),
                            fixedContext());
    QStringList rendered;
    for (const fq::GeneratedFile& file : files)
        rendered << file.path;
    EXPECT_EQ(rendered, PageNames);
    // The fixture's folder was given to nobody, and it has to stay empty.
    EXPECT_TRUE(entries().isEmpty());

    QStringList routines;
    // The page table is read separately from the rendered files, so both must be kept in the same
    // order when a page is added or moved.
    for (const fq::SitePage& page : fq::aspEditSitePages())
        routines << page.routineName;
    EXPECT_EQ(routines, (QStringList{"WriteAddnewPage", "WriteCancelPage", "WriteDefaultPage", "WriteDeletePage",
                                     "WriteEditPage", "WriteGotoPage", "WriteMoveFirstPage", "WriteMoveLastPage",
                                     "WriteMoveNextPage", "WriteMovePreviousPage", "WriteRefreshPage",
                                     "WriteUpdatePage"}));
}

TEST_F(AspEditSiteTest, OnlyTheDefaultPageNamesTheData)
{
    build({"a"}, "Provider=SQLite;Data Source=\"/srv/my shop.db\"", "select \"a\" from [T] where b < 3 & c > 1");

    // The marker has no quote in it, so it is found even though the quotes around the path are
    // doubled in the page.
    EXPECT_TRUE(readBytes(path("Default.asp")).contains("shop.db"));
    for (const QString& name : PageNames) {
        if (name != "Default.asp") {
            EXPECT_FALSE(readBytes(path(name)).contains("shop.db")) << name.toStdString();
        }
    }
}

TEST_F(AspEditSiteTest, ThreeFieldsGiveSixRowsEachOnTheEditPage)
{
    build({"ID", "Name", "Price"});

    // The template's 165 fixed rows and six per field.
    EXPECT_EQ(readBytes(path("Edit.asp")).count("\r\n"), 165 + 3 * 6);
}

TEST_F(AspEditSiteTest, MissingFolderFailsAtTheFirstPageAndWritesNothing)
{
    const QString missing = path("missing");
    try {
        fq::runGenerator(fqtest::generatorKind("asp-edit-site"), Connection,
                         fqtest::fieldsRecordset(namedFields({"ID"}), Source), missing, fixedContext());
        FAIL() << "expected an error";
    } catch (const fq::Error& error) {
        // Addnew.asp comes first in the writing order, so it is the page the error has to name.
        EXPECT_THAT(error.what(), HasSubstr("Addnew.asp"));
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(entries().isEmpty());
}

// A page whose name is taken by a folder cannot be written: the error names
// it, and the site is written whole or not at all, so no page is there.
class AspEditSiteFailure : public AspEditSiteTest, public ::testing::WithParamInterface<int> {};

TEST_P(AspEditSiteFailure, StopsAtTheFailingPageAndWritesNoPage)
{
    // The parameter is an index into PageNames. With 4 the obstacle is Edit.asp, and the four
    // pages before it, Addnew.asp to Delete.asp, must be missing as well.
    const int failing = GetParam();
    ASSERT_TRUE(QDir(folder()).mkdir(PageNames[failing]));

    try {
        build({"ID", "Name", "Price"});
        FAIL() << "expected an error";
    } catch (const fq::Error& error) {
        EXPECT_THAT(error.what(), HasSubstr(PageNames[failing].toStdString()));
    }
    EXPECT_TRUE(QFileInfo(path(PageNames[failing])).isDir());
    // The listing includes hidden entries, so temporary files left by the stopped run would be
    // noticed too.
    EXPECT_EQ(entries(), QStringList{PageNames[failing]});
}

// Range leaves out its end, giving 0 to 11, one for each page. Cutting the last four characters
// takes off ".asp", because a dot is not allowed in a GoogleTest name: Edit.asp becomes Edit.
INSTANTIATE_TEST_SUITE_P(EachPage, AspEditSiteFailure, ::testing::Range(0, 12),
    [](const auto& info) { return PageNames[info.param].chopped(4).toStdString(); });

TEST_F(AspEditSiteTest, RunningAgainOverwritesThePagesAndLeavesOtherFilesAlone)
{
    fqtest::writeBytes(path("Edit.asp"), QByteArray(20000, 'x'));
    fqtest::writeBytes(path("notes.txt"), "mine\n");

    // The first run has one field and the second three, so a page kept from the first would differ
    // from the three-field files below.
    build({"ID"});
    build({"ID", "Name", "Price"});

    EXPECT_TRUE(sameBytes(fqtest::goldenBytes(ThreeFields, "Edit.asp"), readBytes(path("Edit.asp"))));
    EXPECT_TRUE(sameBytes(fqtest::goldenBytes(ThreeFields, "Update.asp"), readBytes(path("Update.asp"))));
    EXPECT_EQ(readBytes(path("notes.txt")), QByteArray("mine\n"));
    // Twelve pages and notes.txt make 13 entries, so neither run left anything else behind.
    EXPECT_EQ(entries().size(), PageNames.size() + 1);
}

TEST_F(AspEditSiteTest, FieldNameOutsideWindows1252FailsBeforeAnyPage)
{
    try {
        build({"ID", "名前"});
        FAIL() << "expected an error";
    } catch (const fq::Error& error) {
        EXPECT_THAT(error.description().toStdString(), HasSubstr("名前"));
    }
    // Addnew.asp comes before the pages built from the names, so an empty folder shows that the
    // name was refused before writing began.
    EXPECT_TRUE(entries().isEmpty());
}

} // namespace
