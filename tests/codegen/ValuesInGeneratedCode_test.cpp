#include "codegen/Generators.h"
#include "common/Encoding.h"
#include "common/Error.h"
#include "data/connection/Connection.h"
#include "support/SqliteFixture.h"
#include "support/TestSupport.h"
#include "support/GeneratedCode.h"
#include "support/VbCode.h"

#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

// Tables and fields named with every character a form changes, and those
// that only look dangerous.
const char* const HostileTables =
    "create table \"quote\"\"d\" (\"Say \"\"Hi\"\"\" text, \"R&D\" integer, \"100%\" real, \"a+b\" text,"
    " \"#1\" integer, \"O'Brien\" text, \"First Name\" varchar(20), \"[x]\" text, \"Größe\" text,"
    " \"Café\" boolean, \"Notes\" memo);"
    "create table \"R&D + #1 = 100%\" (id integer, \"it's\" text);"
    "create table \"a]b[c\" (\"x]\" integer, \"[y\" text);"
    "create table \"Größe Café\" (\"Ægir\" integer);";

const char* const HostileTableNames[] = {"quote\"d", "R&D + #1 = 100%", "a]b[c", "Größe Café"};

class ValuesInGeneratedCode : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database = dir.filePath("shop & o'neil + 100% #1.db");
        fqtest::makeSqliteFile(database, HostileTables);
        connection = fqtest::sqliteConnection(database);
    }

    fq::Recordset fieldsOf(const QString& source) const
    {
        auto opened = fq::Connection::open(connection, fq::Access::ReadOnly);
        return fq::Recordset(opened->fieldsOf(source), {}, source);
    }

    // A fresh, empty folder for one run; a file generator's target in it.
    QString freshFolder()
    {
        const QString folder = dir.filePath("out" + QString::number(++runs));
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }
    static QString targetIn(const fq::GeneratorKind& kind, const QString& folder)
    {
        return kind.folderTarget ? folder : folder + "/" + kind.fileName;
    }
    static QStringList entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir dir;
    QString database;
    QString connection;
    int runs = 0;
};

// Every line of each form file and every line inside <% %> of each page
// reads as code, and the strings that hold the connection string, the
// record source and the field names read back as those values exactly.
TEST_F(ValuesInGeneratedCode, EveryGeneratorWritesCodeThatReadsItsValuesBack)
{
    QStringList sources;
    for (const char* table : HostileTableNames)
        sources << fq::recordSourceForTable(connection, QString::fromUtf8(table));
    // Typed sources: quotes of both kinds, and line breaks of each kind.
    sources << "select \"Say \"\"Hi\"\"\", \"R&D\", 'it''s' as \"%#+\"\r\nfrom \"quote\"\"d\"\r\nwhere \"R&D\" > 0"
            << "select *\nfrom \"a]b[c\"\rwhere \"[y\" <> '\"'";

    fqtest::expectGeneratedCodeReadsItsValuesBack(connection, sources, dir.path());
}

struct RefusalCase {
    const char* what;
    QString source;
    const char* said; // what the message holds besides the generator's name
    bool formsRefuse; // the two form generators refuse it too
};

// A value with no form stops the run before anything is written, naming
// the generator and the value.
TEST_F(ValuesInGeneratedCode, AValueWithNoFormIsRefusedBeforeAnythingIsWritten)
{
    const RefusalCase cases[] = {
        {"LF in a field name", "select 1 as \"two\nlines\"", R"(the field name "two\nlines")", true},
        {"CR in a field name", "select 1 as \"two\rlines\"", R"(the field name "two\rlines")", true},
        {"%> in a field name", "select 1 as \"a%>b\"", R"(the field name "a%>b": it holds "%>")", false},
        {"<% in a field name", "select 1 as \"a<%b\"", R"(the field name "a<%b": it holds "<%")", false},
        {"%> in the record source", "select '%>' as x", R"(the record source "select '%>' as x")", false},
    };
    for (const RefusalCase& c : cases) {
        for (const fq::GeneratorKind& kind : fq::generatorKinds()) {
            const std::string run = std::string(c.what) + ", " + kind.name.toStdString();
            const bool refused = c.formsRefuse || !kind.name.startsWith("vb-");
            const QString folder = freshFolder();
            try {
                fq::runGenerator(kind, connection, fieldsOf(c.source), targetIn(kind, folder), fqtest::fixedContext());
                EXPECT_FALSE(refused) << run << ": accepted";
            } catch (const fq::Error& error) {
                EXPECT_TRUE(refused) << run << ": " << error.what();
                EXPECT_THAT(error.what(), HasSubstr(kind.name.toStdString() + " cannot write ")) << run;
                EXPECT_THAT(error.what(), HasSubstr(c.said)) << run;
                EXPECT_TRUE(entries(folder).isEmpty()) << run;
            }
        }
    }
}

} // namespace
