/*
 * Tests the spreadsheet site generator, which writes nine pages made from templates and copies two
 * library files beside them. Most tests set up a generation context, run the generator into a
 * temporary folder and compare the bytes with golden files or with the library's own files.
 * Smaller groups check the edit page, the size figure, the edit script and the search for the
 * library folder by themselves. The last group reads the shipped library files and checks what the
 * pages need from them. The context carries the clock, the regional settings and the library
 * folder, so a test must change it before it builds.
 */
#include "codegen/AspSpreadsheetSite.h"
#include "codegen/Generators.h"
#include "common/Error.h"
#include "common/ProgramFolder.h"

#include "support/GoldenCase.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

using fq::Field;
using namespace fqtest;

namespace {

const QString Customers = "select * from [Customers]";
// The password works as a marker: a test searches the pages for it to see where the connection
// string ends up.
const QString ShopConnection = "Provider=SQLite;Data Source=/srv/shop.db;User ID=admin;Password=s3cret";

// The four fields cover the kinds of input on the edit page: ID and Name get text inputs, while
// the long wide text and the yes/no field are treated differently.
const std::vector<Field> CustomerFields = {
    {"ID", fq::adInteger, 4}, {"Name", fq::adVarWChar, 50}, {"Notes", fq::adLongVarWChar, 1073741823},
    {"Active", fq::adBoolean, 2}};

// Sorted by name to match what filesIn returns; the order in which the files are rendered is
// different and has its own test.
const QStringList ElevenFiles = {"addnew.asp", "ado.asp", "database.asp", "default.asp", "delete.asp",
                                 "edit.asp", "find.asp", "general.asp", "refresh.asp", "sort.asp",
                                 "update.asp"};
const QStringList NinePages = {"addnew.asp", "database.asp", "default.asp", "delete.asp", "edit.asp",
                               "find.asp", "refresh.asp", "sort.asp", "update.asp"};

// The library files are copies of "ASP Libraries", checked on their own below.
const QStringList LibraryFiles = {"ado.asp", "general.asp"};

// Folders are listed along with files, so an obstacle made with mkdir appears in the result.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// A library folder of the test's own, so the copy can be told from the pages.
void writeLibrary(const QString& folder, bool withGeneral = true, bool withAdo = true)
{
    // With both flags false this still makes an empty folder. A test that needs the folder itself
    // to be missing must not call it.
    QDir().mkpath(folder);
    if (withGeneral)
        writeBytes(folder + "/general.asp", "<%\r\n' general for the test\r\n%>\r\n");
    if (withAdo)
        writeBytes(folder + "/ado.asp", "<%\r\nConst adOpenKeyset = 1\r\n%>\r\n");
}

// The output and the test's own library live in separate temporary folders, so a listing of the
// site shows what the generator put there and not the library it copied from.
class AspSpreadsheetSiteTest : public ::testing::Test {
protected:
    QTemporaryDir site;
    QTemporaryDir scratch;
    // A copy of its own for each test, so changes to the clock, separator or library folder do not
    // reach other tests.
    fq::GenerationContext context = fixedContext();

    // The source comes before the connection string here, the reverse of runGenerator's order.
    // Both are strings, so the compiler would not notice if a caller swapped them.
    void build(const std::vector<Field>& fields = CustomerFields, const QString& source = Customers,
               const QString& connectionString = ShopConnection)
    {
        fq::runGenerator(generatorKind("asp-spreadsheet-site"), connectionString, fieldsRecordset(fields, source),
                         site.path(), context);
    }
    QByteArray page(const QString& name) const { return readBytes(site.filePath(name)); }
};

// Each case's expected site is the nine pages in tests/golden/asp-spreadsheet-site/<folder>/.
using GoldenCase = fqtest::GoldenCase<std::vector<Field>>;

class AspSpreadsheetSiteGolden : public AspSpreadsheetSiteTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(AspSpreadsheetSiteGolden, WritesThePagesAsTheTemplatesGiveThem)
{
    // The separator has to be set before the build, because the sizes are turned into text while
    // the pages are rendered.
    context.regional.decimalSeparator = GetParam().decimalSeparator;
    build(GetParam().fields, GetParam().source, GetParam().connection);
    // The golden folders hold the nine pages and no library copies, so the names of those two are
    // passed along as exceptions.
    EXPECT_TRUE(matchesGolden(QString("asp-spreadsheet-site/") + GetParam().folder, site.path(), LibraryFiles));
}

// The values stand in the order folder, fields, connection string, source and, where given,
// decimal separator. In the comma cases a size of 255 comes out as 25,5.
INSTANTIATE_TEST_SUITE_P(
    Cases, AspSpreadsheetSiteGolden,
    ::testing::Values(
        // ID (adInteger, 4), Name (adVarWChar, 50), Notes (adLongVarWChar), Active (adBoolean);
        // database.asp holds the whole connection string, password included.
        GoldenCase{"customers", CustomerFields, ShopConnection, Customers},
        GoldenCase{"no-fields", {}, "DSN=orders", "select * from [Orders]"},
        // A field name with a blank goes in unchanged; sizes use the regional decimal separator.
        GoldenCase{"blank-in-name-comma-decimal",
                   {{"First Name", fq::adVarWChar, 255}},
                   "DSN=shop",
                   "select * from [Customers]",
                   ","},
        // The sort link carries the name in its URL's query, %22 and %26; the option, the
        // heading and the comments show it as it is; database.asp doubles the source's quotes.
        GoldenCase{"quote-and-ampersand-in-name",
                   {{"Say \"R&D\"", fq::adVarWChar, 255}},
                   "DSN=shop",
                   "select * from \"CamelCase\"",
                   ","}),
    goldenCaseName);

TEST_F(AspSpreadsheetSiteTest, OnlyTheDatabasePageHoldsTheConnectionString)
{
    build();
    // This check keeps the loop below meaningful: if the marker were missing everywhere, the other
    // pages would pass without proving anything.
    EXPECT_TRUE(page("database.asp").contains("s3cret"));
    for (const QString& name : NinePages) {
        if (name != "database.asp") {
            EXPECT_FALSE(page(name).contains("s3cret")) << name.toStdString();
        }
    }
}

TEST_F(AspSpreadsheetSiteTest, OnlyTheDatabaseAndEditPagesDependOnTheTable)
{
    build();
    std::map<QString, QByteArray> customers;
    // The bytes are kept in memory because the second build writes to the same folder and replaces
    // these pages.
    for (const QString& name : NinePages)
        customers[name] = page(name);
    // Fields, source and connection string all change at once, while the clock stays the same. A
    // time stamp therefore cannot be the reason for a difference between the two runs.
    build({{"Code", fq::adWChar, 3}}, "select * from [Orders]", "DSN=orders");
    for (const QString& name : NinePages) {
        if (name == "database.asp" || name == "edit.asp")
            EXPECT_NE(customers[name], page(name)) << name.toStdString();
        else
            EXPECT_TRUE(sameBytes(customers[name], page(name))) << name.toStdString();
    }
}

TEST_F(AspSpreadsheetSiteTest, WritesElevenFilesWithLowerCaseNames)
{
    build();
    EXPECT_EQ(filesIn(site.path()), ElevenFiles);
}

TEST_F(AspSpreadsheetSiteTest, CopiesTheLibraryFilesAsTheyAre)
{
    const QString library = scratch.filePath("ASP Libraries");
    writeLibrary(library);
    // Setting the folder in the context makes the run use the test's library. Its short contents
    // differ from the shipped files, so a copy from the wrong place would be noticed.
    context.aspLibrariesFolder = library;
    build();
    EXPECT_TRUE(sameBytes(readBytes(library + "/general.asp"), page("general.asp")));
    EXPECT_TRUE(sameBytes(readBytes(library + "/ado.asp"), page("ado.asp")));
}

TEST_F(AspSpreadsheetSiteTest, CopiesTheShippedLibraryFiles)
{
    build();
    const QString shipped = fixedContext().aspLibrariesFolder;
    // Without this check two empty results would compare as equal, and a missing library would go
    // unnoticed.
    EXPECT_FALSE(readBytes(shipped + "/general.asp").isEmpty());
    EXPECT_TRUE(sameBytes(readBytes(shipped + "/general.asp"), page("general.asp")));
    EXPECT_TRUE(sameBytes(readBytes(shipped + "/ado.asp"), page("ado.asp")));
}

// Run as the commands run it: the site is written whole or not at all, the
// library copies included, so a page the user already had stays as it was.
class AspSpreadsheetSiteRunTest : public AspSpreadsheetSiteTest,
                              public ::testing::WithParamInterface<std::pair<bool, bool>> {};

TEST_P(AspSpreadsheetSiteRunTest, MissingLibraryFileLeavesTheFolderAsItWas)
{
    // The pair says which library files exist, general.asp first and ado.asp second.
    const auto [general, ado] = GetParam();
    const QString library = scratch.filePath("ASP Libraries");
    // When both are false the folder is not made at all, which tests a missing folder and not an
    // empty one.
    if (general || ado)
        writeLibrary(library, general, ado);
    context.aspLibrariesFolder = library;
    // edit.asp is one of the names the site uses, so a run that wrote its pages before it found
    // the library incomplete would replace this text.
    writeBytes(site.filePath("edit.asp"), "the user's own edit page\r\n");
    try {
        fq::runGenerator(generatorKind("asp-spreadsheet-site"), ShopConnection,
                         fieldsRecordset(CustomerFields, Customers), site.path(), context);
        FAIL() << "no error raised";
    } catch (const fq::Error& error) {
        EXPECT_TRUE(error.description().startsWith("File not found")) << error.what();
        // general.asp comes before ado.asp in the file order, so it is the one named when both are
        // missing. With general.asp present the error moves on to ado.asp.
        EXPECT_TRUE(error.description().contains(general ? "ado.asp" : "general.asp")) << error.what();
    }
    EXPECT_EQ(filesIn(site.path()), QStringList{"edit.asp"});
    EXPECT_EQ(page("edit.asp"), QByteArray("the user's own edit page\r\n"));
}

// The first value of the pair is true only in the case where general.asp exists, so it is enough
// to choose the test's name.
INSTANTIATE_TEST_SUITE_P(Libraries, AspSpreadsheetSiteRunTest,
                         ::testing::Values(std::pair{false, false}, std::pair{true, false}),
                         [](const auto& info) { return info.param.first ? "AdoMissing" : "FolderMissing"; });

TEST_F(AspSpreadsheetSiteTest, SecondRunOverwritesAllElevenFiles)
{
    build();
    // Each file gets 500 copies of a 21-byte line, 10500 bytes in all, so text left over from it
    // would show in the comparison.
    for (const QString& name : ElevenFiles)
        writeBytes(site.filePath(name), QByteArray("changed by the user\r\n").repeated(500));
    writeBytes(site.filePath("notes.txt"), "mine\r\n");

    // The context keeps a pointer to this clock, so the clock must live until the last build that
    // uses it. It is one minute and one second later than the time in the golden files.
    const fq::FixedClock later({2026, 3, 4, 5, 7, 8});
    context.clock = &later;
    build();

    for (const QString& name : NinePages) {
        // The golden pages carry the first run's time, so 05:06:07 is changed to 05:07:08 before
        // comparing. The closing comment mark is part of the search text, which limits the change
        // to a stamp at the end of an HTML comment.
        const QByteArray expected = goldenBytes("asp-spreadsheet-site/customers", name)
                                        .replace("2026/03/04 05:06:07-->", "2026/03/04 05:07:08-->");
        EXPECT_TRUE(sameBytes(expected, page(name))) << name.toStdString();
    }
    const QString shipped = context.aspLibrariesFolder;
    EXPECT_TRUE(sameBytes(readBytes(shipped + "/general.asp"), page("general.asp")));
    EXPECT_TRUE(sameBytes(readBytes(shipped + "/ado.asp"), page("ado.asp")));
    // notes.txt is not among the site's names, so the run must leave it alone.
    EXPECT_EQ(page("notes.txt"), QByteArray("mine\r\n"));
}

TEST_F(AspSpreadsheetSiteTest, ReadOnlyLibraryFilesCanBeReplacedOnTheNextRun)
{
    const QString library = scratch.filePath("ASP Libraries");
    writeLibrary(library);
    // A plain QFile::copy passes the source's permissions on to the copy. A read-only general.asp
    // in the site could then stop the next run from replacing it.
    QFile::setPermissions(library + "/general.asp", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    context.aspLibrariesFolder = library;
    build();
    // The first build puts the copy in place and the second has to replace it, so a single build
    // would not show the problem.
    EXPECT_NO_THROW(build());
    EXPECT_TRUE(sameBytes(readBytes(library + "/general.asp"), page("general.asp")));
}

TEST_F(AspSpreadsheetSiteTest, RendersThePagesInOrderThenTheLibraryFiles)
{
    const fq::GeneratorKind& kind = generatorKind("asp-spreadsheet-site");
    QStringList rendered;
    for (const fq::GeneratedFile& file :
         fq::renderGenerator(kind, ShopConnection, fieldsRecordset(CustomerFields, Customers), context))
        rendered << file.path;
    // This order decides which file an error names first: edit.asp is fourth, database.asp
    // seventh, and the library copies come last.
    EXPECT_EQ(rendered, (QStringList{"addnew.asp", "default.asp", "delete.asp", "edit.asp", "find.asp", "sort.asp",
                                     "database.asp", "refresh.asp", "update.asp", "general.asp", "ado.asp"}));
    EXPECT_TRUE(filesIn(site.path()).isEmpty());

    QStringList routines;
    // The table has nine entries, one for each template page. The library files are not in it,
    // since they are added after the pages.
    for (const fq::SitePage& page : fq::aspSpreadsheetSitePages())
        routines << page.routineName;
    EXPECT_EQ(routines, (QStringList{"WriteSheetAddnewPage", "WriteSheetDefaultPage", "WriteSheetDeletePage",
                                     "WriteSheetEditPage", "WriteSheetFindPage", "WriteSheetSortPage",
                                     "WriteSheetDatabasePage", "WriteSheetRefreshPage", "WriteSheetUpdatePage"}));
}

TEST_F(AspSpreadsheetSiteTest, APageNameTakenByAFolderStopsTheRunAndWritesNoPage)
{
    // A folder named edit.asp stops the fourth page: the site is written
    // whole or not at all, so the three before it are not there either.
    ASSERT_TRUE(QDir(site.path()).mkdir("edit.asp"));
    try {
        build();
        FAIL() << "no error raised";
    } catch (const fq::Error& error) {
        EXPECT_TRUE(error.description().contains("edit.asp")) << error.what();
    }
    EXPECT_EQ(filesIn(site.path()), QStringList{"edit.asp"});
    // The obstacle must still be a folder, so the run neither removed it nor put a file in its
    // place.
    EXPECT_TRUE(QFileInfo(site.filePath("edit.asp")).isDir());
}

TEST_F(AspSpreadsheetSiteTest, MissingTargetFolderWritesNothing)
{
    const QString missing = site.filePath("missing");
    // The generator does not create its target folder, so a path that does not exist is an error.
    EXPECT_THROW(fq::runGenerator(generatorKind("asp-spreadsheet-site"), ShopConnection,
                                  fieldsRecordset(CustomerFields, Customers), missing, context),
                 fq::Error);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(filesIn(site.path()).isEmpty());
}

TEST_F(AspSpreadsheetSiteTest, FieldNameOutsideWindows1252FailsBeforeWriting)
{
    // fromUtf8 joins the three bytes into one character that Windows-1252 does not have. Writing
    // it as escapes keeps the test independent of the source file's encoding.
    EXPECT_THROW(build({{QString::fromUtf8("\xe5\x90\x8d"), fq::adVarWChar, 10}}), fq::Error);
    EXPECT_TRUE(filesIn(site.path()).isEmpty());
}

// edit.asp, the one page built from the fields, as the site's golden cases hold it.
QByteArray goldenEditPage(const QString& siteCase)
{
    return goldenBytes("asp-spreadsheet-site/" + siteCase, "edit.asp");
}

// Looks at edit.asp alone. The connection string and source are fixed here, because the tests vary
// the fields and the regional settings.
class SheetEditPageTest : public ::testing::Test {
protected:
    QTemporaryDir site;
    fq::GenerationContext context = fixedContext();

    // Runs the full site generator, library copies included, and hands back one page. A second
    // call in the same test overwrites the first result.
    QByteArray write(const std::vector<Field>& fields)
    {
        fq::runGenerator(generatorKind("asp-spreadsheet-site"), "DSN=shop",
                         fieldsRecordset(fields, "select * from [Customers]"), site.path(), context);
        return readBytes(site.filePath("edit.asp"));
    }
    QStringList lines(const std::vector<Field>& fields)
    {
        // Latin-1 gives one character for each byte, so nothing is lost in the conversion.
        // Splitting at CR LF lets a test count matching lines with filter.
        return QString::fromLatin1(write(fields)).split("\r\n");
    }
};

TEST_F(SheetEditPageTest, WritesTheCustomerTablesPage)
{
    // The golden page was built with a different connection string, so equal bytes also show that
    // edit.asp does not contain it.
    EXPECT_TRUE(sameBytes(goldenEditPage("customers"), write(CustomerFields)));
}

TEST_F(SheetEditPageTest, WritesAPageWithoutFields)
{
    // This golden page came from another connection string and another table, so with no fields
    // neither has an effect on the page.
    EXPECT_TRUE(sameBytes(goldenEditPage("no-fields"), write({})));
}

TEST_F(SheetEditPageTest, InsertsFieldNamesUnchangedAndUsesTheRegionalDecimalSeparator)
{
    context.regional.decimalSeparator = ",";
    EXPECT_TRUE(sameBytes(goldenEditPage("blank-in-name-comma-decimal"),
                          write({{"First Name", fq::adVarWChar, 255}})));
}

TEST_F(SheetEditPageTest, OverwritesAnEarlierPage)
{
    writeBytes(site.filePath("edit.asp"), QByteArray("an older page\r\n").repeated(1000));
    EXPECT_TRUE(sameBytes(goldenEditPage("customers"), write(CustomerFields)));
}

// Every type but yes/no and long wide text gets a text input, long narrow
// text and long binary included.
TEST_F(SheetEditPageTest, OtherTypesGetATextInput)
{
    // Each case holds the type, the defined size and the size attribute expected from it, a tenth
    // of the size: 16 gives 1.6 and 10 gives 1, without a trailing zero.
    const std::vector<std::tuple<int, qint64, QString>> cases = {
        {fq::adLongVarChar, 2147483647, "214748364.7"},
        {fq::adLongVarBinary, 16, "1.6"},
        {fq::adWChar, 10, "1"},
        {fq::adDBTimeStamp, 16, "1.6"},
        {fq::adDouble, 8, "0.8"},
    };
    for (const auto& [type, size, figure] : cases) {
        const QStringList page = lines({{"F", type, size}});
        // The input for an existing record starts from the field's current value. Its maxlength is
        // the full size and its size attribute the tenth, so a size of 8 gives maxlength 8 and
        // size 0.8.
        const QString record =
            R"(        &nbsp&nbsp<input  class="grid" type="text" name="txtfield0"  value="<%=Server.HTMLEncode(Rs(0) & "")%>" maxlength=")"
            + QString::number(size) + R"(" size =")" + figure + R"(" LANGUAGE=javascript onmouseover=)";
        // The input for a new record has no value attribute. It also differs in letter case, and
        // filter respects case, so neither search text can match the other's line.
        const QString newRecord = R"(        &nbsp;<input  class="Grid" type="text" name="txtfield0"  maxlength=")"
                                + QString::number(size) + R"(" size =")" + figure + R"(" LANGUAGE=javascript onMouseOver=)";
        // Exactly one line of each kind is expected for one field. None would mean a wrong type or
        // figure, and two would mean a repeated input.
        EXPECT_EQ(page.filter(record).size(), 1) << type;
        EXPECT_EQ(page.filter(newRecord).size(), 1) << type;
        EXPECT_TRUE(page.filter("<textarea").isEmpty()) << type;
        EXPECT_TRUE(page.filter(R"(type="radio")").isEmpty()) << type;
    }
}

// The figure has no trailing zero and no exponent: 50 gives 5, not 5.0, and 1073741823 keeps its
// ten digits as 107374182.3, where six significant digits would not be enough. Zero and -1 follow
// the same rule, giving 0 and -0.1. The separator matters only when there is a fraction, so 50
// gives 5 with a comma as well.
TEST(SheetSizeFigure, IsTheDefinedSizeOverTenAsTheShortestDecimal)
{
    const std::vector<std::tuple<qint64, QString, QString>> cases = {
        {50, ".", "5"},     {255, ".", "25.5"},  {4, ".", "0.4"},   {0, ".", "0"},
        {1073741823, ".", "107374182.3"},        {-1, ".", "-0.1"}, {255, ",", "25,5"},
        {4, ",", "0,4"},    {50, ",", "5"},
    };
    for (const auto& [size, separator, figure] : cases) {
        fq::RegionalSettings regional;
        regional.decimalSeparator = separator;
        EXPECT_EQ(fq::sheetSizeFigure(size, regional), figure) << size << " " << separator.toStdString();
    }
}

// The script half alone, for three fields whose second is yes/no: its
// highlight lines paint the first radio button of the pair.
TEST(SheetEditScript, PaintsTheFirstRadioButtonOfAYesNoField)
{
    // Takes no generation context, so the script cannot depend on the clock or the regional
    // settings.
    const QByteArray script = fq::renderSheetEditScript(generatorKind("asp-spreadsheet-site"),
                                                        fieldsRecordset({{"Code", fq::adVarWChar, 10},
                                                                         {"Paid", fq::adBoolean, 2},
                                                                         {"Total", fq::adCurrency, 8}},
                                                                        "select * from [Orders]"));
    // The script is wrapped as a single file named script.asp, because this form of matchesGolden
    // compares a list of files in memory with the golden folder.
    EXPECT_TRUE(matchesGolden("asp-spreadsheet-site/edit-script-with-yes-no-field",
                              std::vector<fq::GeneratedFile>{{"script.asp", script}}));
}

// Where "ASP Libraries" is looked up.
class AspLibrariesFolderTest : public ::testing::Test {
protected:
    QTemporaryDir program;
    // The override is set through a free function and would outlast the test, pointing to a
    // temporary folder that is gone by then. TearDown also runs after a failed assertion, so later
    // tests do not inherit it.
    void TearDown() override { fq::setProgramFolderForTesting({}); }
};

TEST_F(AspLibrariesFolderTest, TheContextsFolderComesFirst)
{
    // The folder beside the program exists here too, so the result shows which of the two wins and
    // not merely which one is there.
    QDir(program.path()).mkdir("ASP Libraries");
    fq::setProgramFolderForTesting(program.path());
    fq::GenerationContext context;
    context.aspLibrariesFolder = "/somewhere/else";
    EXPECT_EQ(fq::aspLibrariesFolder(context), "/somewhere/else");
}

TEST_F(AspLibrariesFolderTest, ThenTheFolderBesideTheProgram)
{
    QDir(program.path()).mkdir("ASP Libraries");
    fq::setProgramFolderForTesting(program.path());
    // The empty context names no folder, so the search moves on to the program's folder. There it
    // finds the one made above.
    EXPECT_EQ(fq::aspLibrariesFolder({}), program.filePath("ASP Libraries"));
}

// Found from the program's folder, so a package unpacked under any root finds its own.
TEST_F(AspLibrariesFolderTest, ThenTheInstalledDataFolder)
{
    // No library folder is made beside this program folder, so the search goes on to the data
    // folder. From <root>/usr/bin the result is under <root>/usr/share, and it is returned
    // although the test does not create it.
    fq::setProgramFolderForTesting(program.path() + "/usr/bin");
    EXPECT_EQ(fq::aspLibrariesFolder({}), program.path() + "/usr/share/formquill/ASP Libraries");
}

// The shipped library files: what the generated pages require of them.
QString shippedLibrary(const QString& name)
{
    return QString::fromLatin1(readBytes(fixedContext().aspLibrariesFolder + "/" + name));
}

TEST(AspLibraryFiles, AreServerScriptWithCrLfLineEnds)
{
    for (const QString name : {"general.asp", "ado.asp"}) {
        const QByteArray bytes = readBytes(fixedContext().aspLibrariesFolder + "/" + name);
        // ASSERT stops here for an empty file, since the checks below would only report the same
        // problem again.
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        EXPECT_TRUE(bytes.startsWith("<%\r\n")) << name.toStdString();
        EXPECT_TRUE(bytes.endsWith("%>\r\n")) << name.toStdString();
        // Each CR LF pair contains one LF, so equal counts mean that no line ends in a bare LF.
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << name.toStdString();
    }
}

TEST(AspLibraryFiles, GeneralDefinesCeiling)
{
    // In multiline mode $ matches before the LF, so the CR has to be written in the pattern. Case
    // is ignored as VBScript does, and exactly one parameter is required.
    const QRegularExpression ceiling(R"(^Function ceiling\(\w+\)\r$)",
                                     QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    EXPECT_TRUE(ceiling.match(shippedLibrary("general.asp")).hasMatch());
}

TEST(AspLibraryFiles, DeclareNoNameThePagesDeclare)
{
    // database.asp declares these after the includes; the edit page and the
    // action pages declare the rest. A second declaration is a VBScript error.
    const QStringList pageNames = {"Rs", "SQL", "CN", "GetCN", "OpenRs", "Connstr", "bmark", "PageIdx",
                                   "AbsolutePage", "DefaultPosition", "StartPosition", "EndPosition",
                                   "mode", "size", "MaxLength", "ColumnName", "PageSize", "idx",
                                   "ErrDesc", "Page", "Fieldidx", "Delimiter", "Criteria",
                                   "AbsolutePosition", "AbsolutionPosition"};
    // The single group captures the name that follows the keyword. Indented lines and a leading
    // Public or Private are accepted, so a declaration cannot escape the check by its form of
    // access.
    const QRegularExpression declaration(R"(^\s*(?:Public\s+|Private\s+)?(?:Dim|Const|Sub|Function)\s+(\w+))",
                                         QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    for (const QString name : {"general.asp", "ado.asp"}) {
        auto matches = declaration.globalMatch(shippedLibrary(name));
        int declarations = 0;
        while (matches.hasNext()) {
            const QString declared = matches.next().captured(1);
            ++declarations;
            // VBScript names ignore case, so a library's "cn" would clash with the page's "CN" and
            // has to be found as well.
            EXPECT_FALSE(pageNames.contains(declared, Qt::CaseInsensitive))
                << name.toStdString() << " declares " << declared.toStdString();
        }
        // If the pattern matched nothing, the loop would pass without checking a name, so at least
        // one declaration is required.
        EXPECT_GT(declarations, 0) << name.toStdString();
        // The pages use undeclared variables.
        const QRegularExpression optionExplicit(R"(^\s*Option\s+Explicit)",
                                                QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
        // Option Explicit applies to the whole page once the library is included, and an
        // undeclared variable would then be a run-time error.
        EXPECT_FALSE(optionExplicit.match(shippedLibrary(name)).hasMatch()) << name.toStdString();
    }
}

TEST(AspLibraryFiles, AdoDefinesTheConstantsWithAdosValues)
{
    const std::vector<std::pair<QString, int>> constants = {
        {"adOpenForwardOnly", 0}, {"adOpenKeyset", 1}, {"adOpenDynamic", 2}, {"adOpenStatic", 3},
        {"adLockReadOnly", 1}, {"adLockPessimistic", 2}, {"adLockOptimistic", 3}, {"adLockBatchOptimistic", 4},
        {"adCmdText", 1}, {"adCmdTable", 2}, {"adCmdStoredProc", 4}, {"adUseServer", 2}, {"adUseClient", 3},
        {"adSearchForward", 1}, {"adSearchBackward", -1}, {"adFilterNone", 0},
        {"adSmallInt", 2}, {"adInteger", 3}, {"adDouble", 5}, {"adCurrency", 6}, {"adBoolean", 11},
        {"adBigInt", 20}, {"adGUID", 72}, {"adNumeric", 131}, {"adDBTimeStamp", 135}, {"adVarChar", 200},
        {"adVarWChar", 202}, {"adLongVarWChar", 203}, {"adLongVarBinary", 205}};
    const QString ado = shippedLibrary("ado.asp");
    for (const auto& [name, value] : constants) {
        // The pattern covers the whole line, CR included, so a constant with a different layout or
        // a trailing comment is not found. The optional minus sign is needed for adSearchBackward,
        // which is -1.
        const QRegularExpression line("^Const " + name + " = (-?\\d+)\r$", QRegularExpression::MultilineOption);
        const auto match = line.match(ado);
        // ASSERT ends the test at the first constant that is missing, as there is no value to
        // read. A wrong value is reported and the loop goes on.
        ASSERT_TRUE(match.hasMatch()) << name.toStdString();
        EXPECT_EQ(match.captured(1).toInt(), value) << name.toStdString();
    }
}

} // namespace
