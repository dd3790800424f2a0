/*
 * Drives BuildASPSpreadsheet, the routine that writes a site straight into a folder, and compares
 * the result with golden pages and the library files. Each test gets its own temporary site folder
 * and a context it can change before calling build(). Called directly, the routine writes page
 * after page, so an error halfway leaves the earlier pages in place; one parameterised test goes
 * through runGenerator instead, where a failed run must leave the folder untouched. The remaining
 * tests check where the library folder is looked up and what the shipped library files contain.
 */
#include "codegen/AspLibraries.h"
#include "codegen/AspSpreadsheet.h"
#include "codegen/Generators.h"
#include "common/Error.h"
#include "common/ProgramFolder.h"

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
const QString ShopConnection = "Provider=SQLite;Data Source=/srv/shop.db;User ID=admin;Password=s3cret";

// The golden customers pages were made from exactly these names, types and sizes, so a change here
// calls for new golden files.
const std::vector<Field> CustomerFields = {
    {"ID", fq::adInteger, 4}, {"Name", fq::adVarWChar, 50}, {"Notes", fq::adLongVarWChar, 1073741823},
    {"Active", fq::adBoolean, 2}};

// Alphabetical, to match the sorted listing it is compared with; the order in which the files are
// written is another one.
const QStringList ElevenFiles = {"addnew.asp", "ado.asp", "database.asp", "default.asp", "delete.asp",
                                 "edit.asp", "find.asp", "general.asp", "refresh.asp", "sort.asp",
                                 "update.asp"};
const QStringList NinePages = {"addnew.asp", "database.asp", "default.asp", "delete.asp", "edit.asp",
                               "find.asp", "refresh.asp", "sort.asp", "update.asp"};

// The library files are copies of "ASP Libraries", checked on their own below.
const QStringList LibraryFiles = {"ado.asp", "general.asp"};

// Includes folders, which the test of the writing order relies on: the folder in the way of
// edit.asp must appear in its list.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// A library folder of the test's own, so the copy can be told from the pages.
void writeLibrary(const QString& folder, bool withGeneral = true, bool withAdo = true)
{
    QDir().mkpath(folder);
    if (withGeneral)
        writeBytes(folder + "/general.asp", "<%\r\n' general for the test\r\n%>\r\n");
    if (withAdo)
        writeBytes(folder + "/ado.asp", "<%\r\nConst adOpenKeyset = 1\r\n%>\r\n");
}

class AspSpreadsheetTest : public ::testing::Test {
protected:
    QTemporaryDir site;
    // Holds a test's own library folder, away from site, so that the listing of the site stays
    // free of input files.
    QTemporaryDir scratch;
    fq::GenerationContext context = fixedContext();

    // Takes its settings from context at the time of the call. Arguments left out fall back to the
    // customers case.
    void build(const std::vector<Field>& fields = CustomerFields, const QString& source = Customers,
               const QString& connectionString = ShopConnection)
    {
        fq::BuildASPSpreadsheet(connectionString, fieldsRecordset(fields, source), site.path(), context);
    }
    QByteArray page(const QString& name) const { return readBytes(site.filePath(name)); }
};

// Each case's expected site is the nine pages in tests/golden/asp-spreadsheet-site/<folder>/.
struct GoldenCase {
    // Names the golden subfolder and, with its hyphens removed, the test itself.
    const char* folder;
    std::vector<Field> fields;
    QString source;
    QString connectionString;
    QString decimalSeparator = ".";
};

// Names the case in failure messages rather than dumping its bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.folder; }

// Runs the one golden test for every GoldenCase on top of the fixture's folders and build().
class AspSpreadsheetGolden : public AspSpreadsheetTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(AspSpreadsheetGolden, WritesThePagesAsTheTemplatesGiveThem)
{
    // Must be set before build(), since the sizes on the edit page are formatted during that call.
    // With a comma, the defined size 255 comes out as 25,5.
    context.regional.decimalSeparator = GetParam().decimalSeparator;
    build(GetParam().fields, GetParam().source, GetParam().connectionString);
    EXPECT_TRUE(matchesGolden(QString("asp-spreadsheet-site/") + GetParam().folder, site.path(), LibraryFiles));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AspSpreadsheetGolden,
    ::testing::Values(
        // ID (adInteger, 4), Name (adVarWChar, 50), Notes (adLongVarWChar), Active (adBoolean);
        // database.asp holds the whole connection string, password included.
        GoldenCase{"customers", CustomerFields, Customers, ShopConnection},
        GoldenCase{"no-fields", {}, "select * from [Orders]", "DSN=orders"},
        // A field name with a blank goes in unchanged; sizes use the regional decimal separator.
        GoldenCase{"blank-in-name-comma-decimal",
                   {{"First Name", fq::adVarWChar, 255}},
                   "select * from [Customers]",
                   "DSN=shop",
                   ","}),
    [](const auto& info) {
        // Hyphens are not allowed in the names of parameterised tests: blank-in-name-comma-decimal
        // becomes blankinnamecommadecimal.
        std::string name = info.param.folder;
        std::erase(name, '-');
        return name;
    });

TEST_F(AspSpreadsheetTest, OnlyTheDatabasePageHoldsTheConnectionString)
{
    build();
    // Makes sure the password is written at all, so that its absence from the other eight pages
    // says something.
    EXPECT_TRUE(page("database.asp").contains("s3cret"));
    for (const QString& name : NinePages) {
        if (name != "database.asp") {
            EXPECT_FALSE(page(name).contains("s3cret")) << name.toStdString();
        }
    }
}

TEST_F(AspSpreadsheetTest, OnlyTheDatabaseAndEditPagesDependOnTheTable)
{
    build();
    // The pages are copied into memory first because the next build writes over the same files.
    // The clock stays the same for both, so the time stamp causes no difference.
    std::map<QString, QByteArray> customers;
    for (const QString& name : NinePages)
        customers[name] = page(name);
    build({{"Code", fq::adWChar, 3}}, "select * from [Orders]", "DSN=orders");
    for (const QString& name : NinePages) {
        if (name == "database.asp" || name == "edit.asp")
            EXPECT_NE(customers[name], page(name)) << name.toStdString();
        else
            EXPECT_TRUE(sameBytes(customers[name], page(name))) << name.toStdString();
    }
}

TEST_F(AspSpreadsheetTest, WritesElevenFilesWithLowerCaseNames)
{
    build();
    EXPECT_EQ(filesIn(site.path()), ElevenFiles);
}

TEST_F(AspSpreadsheetTest, CopiesTheLibraryFilesAsTheyAre)
{
    const QString library = scratch.filePath("ASP Libraries");
    writeLibrary(library);
    // Takes the place of the shipped folder that fixedContext supplies, so a copy of the shipped
    // files would fail the comparison.
    context.aspLibrariesFolder = library;
    build();
    EXPECT_TRUE(sameBytes(readBytes(library + "/general.asp"), page("general.asp")));
    EXPECT_TRUE(sameBytes(readBytes(library + "/ado.asp"), page("ado.asp")));
}

TEST_F(AspSpreadsheetTest, CopiesTheShippedLibraryFiles)
{
    build();
    const QString shipped = fixedContext().aspLibrariesFolder;
    // Comparing two files that are both empty would prove nothing, hence this check first.
    EXPECT_FALSE(readBytes(shipped + "/general.asp").isEmpty());
    EXPECT_TRUE(sameBytes(readBytes(shipped + "/general.asp"), page("general.asp")));
    EXPECT_TRUE(sameBytes(readBytes(shipped + "/ado.asp"), page("ado.asp")));
}

// Run as the commands run it: the site is written whole or not at all, the
// library copies included, so a page the user already had stays as it was.
class AspSpreadsheetRunTest : public AspSpreadsheetTest,
                              public ::testing::WithParamInterface<std::pair<bool, bool>> {};

TEST_P(AspSpreadsheetRunTest, MissingLibraryFileLeavesTheFolderAsItWas)
{
    // The two flags say whether general.asp and ado.asp are there. When both are false, not even
    // the folder is made.
    const auto [general, ado] = GetParam();
    const QString library = scratch.filePath("ASP Libraries");
    if (general || ado)
        writeLibrary(library, general, ado);
    context.aspLibrariesFolder = library;
    writeBytes(site.filePath("edit.asp"), "the user's own edit page\r\n");
    try {
        // Goes through runGenerator rather than build(), because keeping the folder unchanged on
        // failure belongs to that route.
        fq::runGenerator(*fq::findGeneratorKind("asp-spreadsheet-site"), ShopConnection,
                         fieldsRecordset(CustomerFields, Customers), site.path(), context);
        // Leaves the test at once, so the folder is examined only after an error was really
        // caught.
        FAIL() << "no error raised";
    } catch (const fq::Error& error) {
        EXPECT_TRUE(error.description().startsWith("File not found")) << error.what();
        // When both files are missing, general.asp is the one the message must name; ado.asp is
        // named only when general.asp was found.
        EXPECT_TRUE(error.description().contains(general ? "ado.asp" : "general.asp")) << error.what();
    }
    EXPECT_EQ(filesIn(site.path()), QStringList{"edit.asp"});
    EXPECT_EQ(page("edit.asp"), QByteArray("the user's own edit page\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Libraries, AspSpreadsheetRunTest,
                         ::testing::Values(std::pair{false, false}, std::pair{true, false}),
                         [](const auto& info) { return info.param.first ? "AdoMissing" : "FolderMissing"; });

TEST_F(AspSpreadsheetTest, SecondRunOverwritesAllElevenFiles)
{
    build();
    // The old contents are 10500 bytes long, so a page written without truncating the file would
    // show a leftover end.
    for (const QString& name : ElevenFiles)
        writeBytes(site.filePath(name), QByteArray("changed by the user\r\n").repeated(500));
    writeBytes(site.filePath("notes.txt"), "mine\r\n");

    const fq::FixedClock later({2026, 3, 4, 5, 7, 8});
    // The context holds only the address of the clock, so later has to stay alive through the
    // build below.
    context.clock = &later;
    build();

    for (const QString& name : NinePages) {
        // Takes the golden page and moves its stamp from 05:06:07 to 05:07:08, which is the only
        // difference a later run may make.
        const QByteArray expected = goldenBytes("asp-spreadsheet-site/customers", name)
                                        .replace("2026/03/04 05:06:07-->", "2026/03/04 05:07:08-->");
        EXPECT_TRUE(sameBytes(expected, page(name))) << name.toStdString();
    }
    const QString shipped = context.aspLibrariesFolder;
    EXPECT_TRUE(sameBytes(readBytes(shipped + "/general.asp"), page("general.asp")));
    EXPECT_TRUE(sameBytes(readBytes(shipped + "/ado.asp"), page("ado.asp")));
    EXPECT_EQ(page("notes.txt"), QByteArray("mine\r\n"));
}

TEST_F(AspSpreadsheetTest, ReadOnlyLibraryFilesCanBeReplacedOnTheNextRun)
{
    const QString library = scratch.filePath("ASP Libraries");
    writeLibrary(library);
    QFile::setPermissions(library + "/general.asp", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    context.aspLibrariesFolder = library;
    build();
    // The first build put general.asp in place. This one has to replace it even though its source
    // is read-only, which would fail if the copy had inherited that permission.
    EXPECT_NO_THROW(build());
    EXPECT_TRUE(sameBytes(readBytes(library + "/general.asp"), page("general.asp")));
}

TEST_F(AspSpreadsheetTest, WritesThePagesInOrder)
{
    // A folder named edit.asp stops the fourth writer: the three before it
    // have written their pages, the rest have not.
    ASSERT_TRUE(QDir(site.path()).mkdir("edit.asp"));
    EXPECT_THROW(build(), fq::Error);
    // Names are sorted, and here that agrees with the writing order of the first three pages. The
    // fourth entry is the folder itself, not a page.
    EXPECT_EQ(filesIn(site.path()), (QStringList{"addnew.asp", "default.asp", "delete.asp", "edit.asp"}));
    EXPECT_TRUE(QFileInfo(site.filePath("delete.asp")).isFile());
}

TEST_F(AspSpreadsheetTest, MissingTargetFolderWritesNothing)
{
    // A path below site that is never created: the routine must report it and not make the folder
    // on its own.
    const QString missing = site.filePath("missing");
    EXPECT_THROW(fq::BuildASPSpreadsheet(ShopConnection, fieldsRecordset(CustomerFields, Customers), missing, context),
                 fq::Error);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(filesIn(site.path()).isEmpty());
}

TEST_F(AspSpreadsheetTest, FieldNameOutsideWindows1252FailsBeforeWriting)
{
    // The pages before edit.asp hold no field names and could be written, yet the folder must stay
    // empty. The names therefore have to be checked before the first page goes out, unlike the
    // blocked edit.asp above, which is noticed only when its turn comes.
    EXPECT_THROW(build({{QString::fromUtf8("\xe5\x90\x8d"), fq::adVarWChar, 10}}), fq::Error);
    EXPECT_TRUE(filesIn(site.path()).isEmpty());
}

// Where "ASP Libraries" is looked up.
class AspLibrariesFolderTest : public ::testing::Test {
protected:
    QTemporaryDir program;
    // Undoes a setting that is shared by the whole test process, before the temporary folder it
    // points to is removed.
    void TearDown() override { fq::setProgramFolderForTesting({}); }
};

TEST_F(AspLibrariesFolderTest, TheContextsFolderComesFirst)
{
    // Both candidates are offered here, so the result shows which one is preferred.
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
    // With nothing set in the context, the folder next to the program is taken because it exists.
    EXPECT_EQ(fq::aspLibrariesFolder({}), program.filePath("ASP Libraries"));
}

TEST_F(AspLibrariesFolderTest, ThenTheInstalledDataFolder)
{
    // The program folder is empty this time, so the lookup falls through to the data folder that
    // was fixed when the test was compiled.
    fq::setProgramFolderForTesting(program.path());
    EXPECT_EQ(fq::aspLibrariesFolder({}), QString(FORMQUILL_DATA_DIR "/ASP Libraries"));
}

// The shipped library files: what the generated pages require of them.
QString shippedLibrary(const QString& name)
{
    // Reads one byte as one character, which leaves CR and LF visible to the patterns.
    return QString::fromLatin1(readBytes(fixedContext().aspLibrariesFolder + "/" + name));
}

TEST(AspLibraryFiles, AreServerScriptWithCrLfLineEnds)
{
    for (const QString name : {"general.asp", "ado.asp"}) {
        const QByteArray bytes = readBytes(fixedContext().aspLibrariesFolder + "/" + name);
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        EXPECT_TRUE(bytes.startsWith("<%\r\n")) << name.toStdString();
        EXPECT_TRUE(bytes.endsWith("%>\r\n")) << name.toStdString();
        // An LF without a CR raises the first count but not the second, so one such line end is
        // enough to fail.
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << name.toStdString();
    }
}

TEST(AspLibraryFiles, GeneralDefinesCeiling)
{
    // The $ of multiline mode stands before the LF, so the preceding CR must be written out for
    // the line to match.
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
    // Finds Dim, Const, Sub and Function at the start of a line, after optional blanks and Public
    // or Private, and captures the name that follows.
    const QRegularExpression declaration(R"(^\s*(?:Public\s+|Private\s+)?(?:Dim|Const|Sub|Function)\s+(\w+))",
                                         QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    for (const QString name : {"general.asp", "ado.asp"}) {
        auto matches = declaration.globalMatch(shippedLibrary(name));
        int declarations = 0;
        while (matches.hasNext()) {
            const QString declared = matches.next().captured(1);
            ++declarations;
            // VBScript names ignore case, so a library's "rs" would clash with the pages' "Rs"
            // just as well.
            EXPECT_FALSE(pageNames.contains(declared, Qt::CaseInsensitive))
                << name.toStdString() << " declares " << declared.toStdString();
        }
        // Guards against a file or pattern that yields no declarations, in which case the loop
        // above would pass without checking anything.
        EXPECT_GT(declarations, 0) << name.toStdString();
        // The pages use undeclared variables.
        const QRegularExpression optionExplicit(R"(^\s*Option\s+Explicit)",
                                                QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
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
        // Built anew for each name. The name must be followed by " = ", so adOpenStatic cannot
        // match a longer name that begins the same way.
        const QRegularExpression line("^Const " + name + " = (-?\\d+)\r$", QRegularExpression::MultilineOption);
        const auto match = line.match(ado);
        // Without a match the captured text is empty and converts to 0, which would look right for
        // the constants whose value is 0.
        ASSERT_TRUE(match.hasMatch()) << name.toStdString();
        EXPECT_EQ(match.captured(1).toInt(), value) << name.toStdString();
    }
}

} // namespace
