// The generated pages in real clients: the blank form as Chromium parses it,
// and the edit page's client script through node's syntax check.

#include "codegen/AspBlankForm.h"
#include "codegen/AspEditSite.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fqtest::fixedContext;

constexpr int ClientTimeoutMs = 60000;
const QString ChromiumPath = "/usr/bin/chromium";
const QString NodePath = "/usr/bin/node";

std::vector<fq::Field> namedFields(const QStringList& names)
{
    std::vector<fq::Field> fields;
    for (const QString& name : names)
        fields.push_back(fq::Field{name, fq::adVarWChar, 50});
    return fields;
}

struct ProcessResult {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ProcessResult runClient(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForStarted(ClientTimeoutMs)) {
        result.err = process.errorString().toUtf8();
        return result;
    }
    result.finished = process.waitForFinished(ClientTimeoutMs);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// The attributes of one start tag as Chromium serialises it: name="value".
QMap<QString, QString> attributes(const QString& tag)
{
    QMap<QString, QString> found;
    static const QRegularExpression attribute(R"re(([\w-]+)="([^"]*)")re");
    for (const auto& match : attribute.globalMatch(tag))
        found.insert(match.captured(1).toLower(), match.captured(2));
    return found;
}

TEST(AspPagesInBrowser, ChromiumReadsTheBlankFormsActionMethodAndInputs)
{
    ASSERT_TRUE(QFileInfo(ChromiumPath).isExecutable())
        << "Chromium is missing at " << ChromiumPath.toStdString() << " (Debian package chromium)";
    QTemporaryDir site;
    QTemporaryDir profile;
    ASSERT_TRUE(site.isValid() && profile.isValid());
    const QString page = site.path() + "/default.htm";
    fq::BuildASPBlankForm("DSN=shop", fqtest::fieldsRecordset(namedFields({"Order ID", "Customer", "Price"}), "s"),
                          page, fixedContext());

    const ProcessResult chromium = runClient(ChromiumPath, {
        "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile.path(),
        "--dump-dom", "file://" + page,
    });
    ASSERT_TRUE(chromium.finished) << "Chromium did not finish within 60 s: " << chromium.err.toStdString();
    ASSERT_EQ(chromium.exitCode, 0) << chromium.err.toStdString();
    const QString dom = QString::fromUtf8(chromium.out);

    const qsizetype formStart = dom.indexOf("<form");
    const qsizetype formEnd = dom.indexOf("</form>");
    ASSERT_GE(formStart, 0) << dom.toStdString();
    ASSERT_GT(formEnd, formStart) << dom.toStdString();
    const QString form = dom.mid(formStart, formEnd - formStart);

    const auto formAttributes = attributes(form.left(form.indexOf('>') + 1));
    EXPECT_EQ(formAttributes.value("name"), "form1");
    EXPECT_EQ(formAttributes.value("method"), "post");
    EXPECT_EQ(formAttributes.value("action"), "save.asp");

    QStringList textInputs;
    QStringList otherInputs;
    static const QRegularExpression input(R"re(<input\b[^>]*>)re");
    for (const auto& match : input.globalMatch(form)) {
        const auto attrs = attributes(match.captured(0));
        (attrs.value("type") == "text" ? textInputs : otherInputs) << attrs.value("name");
    }
    EXPECT_EQ(textInputs, QStringList({"txtfield0", "txtfield1", "txtfield2"}));
    EXPECT_EQ(otherInputs, QStringList({"Submit", "Reset"}));
    EXPECT_TRUE(form.contains("Order ID:")) << form.toStdString();
    EXPECT_TRUE(dom.contains("<title>Form 1</title>"));
}

// The browser-side JavaScript of a page: its <script> blocks, then each inline
// event handler as a function body. Server blocks become 0, as if already run.
QString clientScript(const QString& page)
{
    static const QRegularExpression serverBlock(R"re(<%.*?%>)re",
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression scriptBlock(R"re(<script\b[^>]*>(.*?)</script>)re",
                                                QRegularExpression::DotMatchesEverythingOption
                                                    | QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression handler(R"re(\son\w+="([^"]*)")re",
                                            QRegularExpression::CaseInsensitiveOption);
    QString script;
    for (const auto& match : scriptBlock.globalMatch(page))
        script += match.captured(1) + "\n";
    int n = 0;
    for (const auto& match : handler.globalMatch(page))
        script += QString("function handler%1(event) {\n%2\n}\n").arg(QString::number(n++), match.captured(1));
    return QString(script).replace(serverBlock, "0");
}

class NodeCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(NodePath).isExecutable())
            << "node is missing at " << NodePath.toStdString() << " (Debian package nodejs)";
        ASSERT_TRUE(dir.isValid());
    }

    ProcessResult check(const QString& script)
    {
        const QString path = dir.path() + "/client.js";
        fqtest::writeBytes(path, script.toUtf8());
        return runClient(NodePath, {"--check", path});
    }

    QTemporaryDir dir;
};

TEST_F(NodeCheck, EditPageClientScriptIsValidJavaScript)
{
    fq::BuildASPEditForm("DSN=shop", fqtest::fieldsRecordset(namedFields({"ID", "Name", "Price"}), "s"),
                         dir.path(), fixedContext());
    const QString page = QString::fromLatin1(fqtest::readBytes(dir.path() + "/Edit.asp"));
    const QString script = clientScript(page);
    ASSERT_TRUE(script.contains("function TxtPosition_OnKeyDown(e)")) << script.toStdString();
    ASSERT_TRUE(script.contains("return BtnMoveNext_onclick()")) << script.toStdString();

    const ProcessResult node = check(script);
    ASSERT_TRUE(node.finished);
    EXPECT_EQ(node.exitCode, 0) << node.err.toStdString() << "\n" << script.toStdString();
}

// The check above must be able to fail: a script missing its last brace does.
TEST_F(NodeCheck, RejectsABrokenScript)
{
    const ProcessResult node = check("function f() {\n    form1.submit()\n");
    ASSERT_TRUE(node.finished);
    EXPECT_NE(node.exitCode, 0);
}

} // namespace
