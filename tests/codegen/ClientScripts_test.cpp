// The browser-side script of every generated page that has one, through
// node's syntax check: one harness, one table of pages.
#include "codegen/Generators.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using fq::Field;
using namespace fqtest;

namespace {

const QString NodePath = "/usr/bin/node";

// The lazy .*? ends each match at the nearest %>, so in "<% a %> x <% b %>" the x between the two
// blocks survives. The dot has to match line breaks too, as a server block may run over several
// lines.
const QRegularExpression& serverBlock()
{
    static const QRegularExpression block(R"re(<%.*?%>)re", QRegularExpression::DotMatchesEverythingOption);
    return block;
}

// Capture group 1 is the script's body without its tags. The \b after "script" keeps a longer tag
// name that merely begins with it from matching.
const QRegularExpression& scriptBlock()
{
    static const QRegularExpression block(R"re(<script\b[^>]*>(.*?)</script>)re",
                                          QRegularExpression::DotMatchesEverythingOption
                                              | QRegularExpression::CaseInsensitiveOption);
    return block;
}

// The page's <script> blocks, each server block replaced by 0, the way the
// server's output would stand there.
QString scriptBlocks(const QString& page)
{
    // The line break after each body keeps a closing // comment in one block from swallowing the
    // first line of the next. A 0 is valid wherever a value may stand: var n = <%=x%>; becomes var
    // n = 0;, and inside quotes it is just text.
    QString script;
    for (const auto& match : scriptBlock().globalMatch(page))
        script += match.captured(1) + "\n";
    return script.replace(serverBlock(), "0");
}

// The script blocks, then each inline event handler as a function body.
QString scriptBlocksAndHandlers(const QString& page)
{
    static const QRegularExpression handler(R"re(\son\w+="([^"]*)")re", QRegularExpression::CaseInsensitiveOption);
    QString script = scriptBlocks(page);
    int n = 0;
    // A bare return is a syntax error outside a function, hence the wrapper; the counter gives
    // each one its own name, handler0, handler1 and so on. Both markers are filled by one arg
    // call, so a %1 inside the handler's own text is not taken for a marker.
    for (const auto& match : handler.globalMatch(page))
        script += QString("function handler%1(event) {\n%2\n}\n")
                      .arg(QString::number(n++), QString(match.captured(1)).replace(serverBlock(), "0"));
    return script;
}

class ClientScripts : public ::testing::Test {
protected:
    // A fatal failure here skips the test body. Without it, a missing node would make check return
    // -1, and the test that expects a nonzero code would pass without node having run.
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(NodePath).isExecutable())
            << "node is missing at " << NodePath.toStdString() << " (Debian package nodejs)";
        ASSERT_TRUE(dir.isValid());
    }

    // node --check on the script: its exit code and what it said.
    std::pair<int, QString> check(const QString& script)
    {
        // With --check node parses the file and does not run it, so browser objects such as form1
        // need not exist.
        const QString path = dir.filePath("client.js");
        writeBytes(path, script.toUtf8());
        QProcess node;
        node.start(NodePath, {"--check", path});
        // This is false after 60 seconds and also when node could not be started; both end as -1.
        // The second wait lets the killed process finish before the QProcess is destroyed.
        if (!node.waitForFinished(60000)) {
            node.kill();
            node.waitForFinished();
            return {-1, "node did not finish"};
        }
        // An exit code means something only after a normal exit, so a crash is turned into -1 and
        // cannot pass for 0.
        return {node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1,
                QString::fromUtf8(node.readAllStandardError())};
    }

    // Latin-1 turns each byte into one character, so no byte is lost in reading. check writes
    // UTF-8, the encoding node reads: byte E9 becomes é here and C3 A9 in client.js.
    QString page(const QString& name) { return QString::fromLatin1(readBytes(dir.filePath(name))); }

    QTemporaryDir dir;
};

// One row of the table: write generates the page from fields and returns its file name, and script
// then picks what node gets to see of it.
struct ScriptCase {
    const char* name;
    std::vector<Field> fields;
    // Writes the page into the folder and names it.
    std::function<QString(const std::vector<Field>&, const QString& folder)> write;
    std::function<QString(const QString& page)> script;
    QStringList mustHold;  // lines that show the right script was taken
    int scriptBlocks = -1;   // how many <script> blocks the page has; -1: not counted
};

QString editSitePage(const std::vector<Field>& fields, const QString& folder)
{
    fq::runGenerator(fqtest::generatorKind("asp-edit-site"), "DSN=shop", fieldsRecordset(fields, "s"), folder,
                     fixedContext());
    return "Edit.asp";
}

// The name is lower case here and capitalised for the other generator; the case must match the
// file written, since the page is read back by this name.
QString spreadsheetEditPage(const std::vector<Field>& fields, const QString& folder)
{
    fq::runGenerator(fqtest::generatorKind("asp-spreadsheet-site"), "DSN=shop",
                     fieldsRecordset(fields, "select * from [Customers]"), folder, fixedContext());
    return "edit.asp";
}

TEST_F(ClientScripts, EveryPagesScriptIsValidJavaScript)
{
    const std::vector<Field> threeFields = {
        {"ID", fq::adVarWChar, 50}, {"Name", fq::adVarWChar, 50}, {"Price", fq::adVarWChar, 50}};
    // Integer, short text, long text and yes/no together; the rows below add the two extremes, no
    // field at all and a yes/no field with no other beside it.
    const std::vector<Field> mixed = {{"ID", fq::adInteger, 4}, {"Name", fq::adVarWChar, 50},
                                      {"Notes", fq::adLongVarWChar, 1073741823}, {"Active", fq::adBoolean, 2}};
    const ScriptCase cases[] = {
        {"record-editor Edit.asp", threeFields, editSitePage, scriptBlocksAndHandlers,
         {"function TxtPosition_OnKeyDown(e)", "return BtnMoveNext_onclick()"}, -1},
        {"spreadsheet edit.asp, no fields", {}, spreadsheetEditPage, scriptBlocks,
         {"function record_onkeydown(recordid,txtfieldid)"}, 2},
        {"spreadsheet edit.asp, four kinds of field", mixed, spreadsheetEditPage, scriptBlocks,
         {"function record_onkeydown(recordid,txtfieldid)"}, 2},
        {"spreadsheet edit.asp, a yes/no field alone", {{"Paid", fq::adBoolean, 2}}, spreadsheetEditPage,
         scriptBlocks, {"function record_onkeydown(recordid,txtfieldid)"}, 2},
    };
    for (const ScriptCase& c : cases) {
        const QString text = page(c.write(c.fields, dir.path()));
        if (c.scriptBlocks >= 0) {
            EXPECT_EQ(text.count(QRegularExpression("<script[^>]*>", QRegularExpression::CaseInsensitiveOption)),
                      c.scriptBlocks) << c.name;
        }
        const QString script = c.script(text);
        // An empty script would pass node's check, so these lines must be found first. A failed
        // ASSERT ends the whole test, while a failed EXPECT lets the remaining pages run.
        for (const QString& line : c.mustHold)
            ASSERT_TRUE(script.contains(line)) << c.name << ": " << line.toStdString();
        // A <% still present here is one that had no closing %> after it, so the replacement
        // passed it by.
        ASSERT_FALSE(script.contains("<%")) << c.name;
        const auto [exitCode, errors] = check(script);
        EXPECT_EQ(exitCode, 0) << c.name << ":\n" << errors.toStdString() << "\n" << script.toStdString();
    }
}

// The check is worth something only if node refuses a broken script.
TEST_F(ClientScripts, NodeRefusesABrokenScript)
{
    // The body of f is never closed, so the parser reaches the end of the file inside it.
    EXPECT_NE(check("function f() {\n    form1.submit()\n").first, 0);
}

} // namespace
