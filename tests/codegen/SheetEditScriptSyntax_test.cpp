/*
 * Puts the browser script of the spreadsheet site's edit page through node's parser. editPage
 * generates the page and reads it back, browserScript takes out the script bodies and fills their
 * server blocks, and nodeCheck writes the result beside the page and returns node's verdict.
 * Before node is asked, the first test makes sure that the right script was found; the second
 * shows that node does reject a faulty one.
 */
#include "codegen/AspSpreadsheet.h"

#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using fq::Field;
using namespace fqtest;

namespace {

// The browser-side script blocks of a page, each server-side block inside
// them replaced by a number, the way the server's output would stand there.
QString browserScript(const QString& page)
{
    // Group 1 is the body between the tags. The lazy match stops at the nearest closing tag; a
    // greedy one would take in the HTML between two blocks.
    static const QRegularExpression script(R"(<script[^>]*>(.*?)</script>)",
                                           QRegularExpression::DotMatchesEverythingOption
                                               | QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression serverBlock(R"(<%.*?%>)", QRegularExpression::DotMatchesEverythingOption);
    QString out;
    auto blocks = script.globalMatch(page);
    // Server blocks are replaced within one body at a time, before joining, so a match cannot
    // reach from one script block into the next. The line break keeps the last line of a body
    // apart from the first of the next.
    while (blocks.hasNext())
        out += blocks.next().captured(1).replace(serverBlock, "0") + "\n";
    return out;
}

// Counts opening tags, whether or not a closing one follows, so it is independent of what
// browserScript manages to extract.
int scriptBlockCount(const QString& page)
{
    return int(page.count(QRegularExpression("<script[^>]*>", QRegularExpression::CaseInsensitiveOption)));
}

struct NodeCheck {
    int exitCode = -1;
    QString errors;
};

NodeCheck nodeCheck(const QString& script, const QString& folder)
{
    const QString path = folder + "/edit.js";
    // Written as UTF-8, which node expects of a source file, although the page itself was read as
    // Latin-1.
    writeBytes(path, script.toUtf8());
    QProcess node;
    node.start(QStandardPaths::findExecutable("node"), {"--check", path});
    node.waitForFinished(60000);
    return {node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1,
            QString::fromUtf8(node.readAllStandardError())};
}

class SheetEditScriptSyntaxTest : public ::testing::Test {
protected:
    QTemporaryDir folder;

    void SetUp() override
    {
        // findExecutable returns an empty string when node is not on the PATH. Failing here keeps
        // nodeCheck from being called without a program to start.
        ASSERT_FALSE(QStandardPaths::findExecutable("node").isEmpty()) << "node is not installed";
    }

    QString editPage(const std::vector<Field>& fields)
    {
        fq::WriteSheetEditPage("DSN=shop", fieldsRecordset(fields, "select * from [Customers]"), folder.path(),
                               fixedContext());
        return QString::fromLatin1(readBytes(folder.filePath("edit.asp")));
    }
};

TEST_F(SheetEditScriptSyntaxTest, BrowserScriptOfTheEditPageIsValidJavaScript)
{
    const std::vector<std::vector<Field>> tables = {
        {},
        {{"ID", fq::adInteger, 4}, {"Name", fq::adVarWChar, 50}, {"Notes", fq::adLongVarWChar, 1073741823},
         {"Active", fq::adBoolean, 2}},
        {{"Paid", fq::adBoolean, 2}},
    };
    for (const auto& fields : tables) {
        const QString page = editPage(fields);
        // These three come before node because an empty or wrong script could parse without error:
        // the page must have two blocks, the expected function must be in the extracted text, and
        // no <% may be left over.
        ASSERT_EQ(scriptBlockCount(page), 2);
        const QString script = browserScript(page);
        ASSERT_TRUE(script.contains("function record_onkeydown(recordid,txtfieldid)"));
        ASSERT_FALSE(script.contains("<%"));
        const NodeCheck check = nodeCheck(script, folder.path());
        EXPECT_EQ(check.exitCode, 0) << fields.size() << " fields:\n" << check.errors.toStdString();
    }
}

// The check is worth something only if node refuses a broken script.
TEST_F(SheetEditScriptSyntaxTest, NodeRefusesABrokenScript)
{
    // The fault is added behind a real page's script: the parameter list of broken is never
    // closed. Node must therefore read through the generated code and still refuse the whole.
    const QString script = browserScript(editPage({{"Name", fq::adVarWChar, 50}}));
    EXPECT_NE(nodeCheck(script + "\n    function broken( {\n", folder.path()).exitCode, 0);
}

} // namespace
