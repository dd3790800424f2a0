// The generated blank form in a real client: as Chromium parses it. The
// pages' client scripts go through node in ClientScripts_test.

#include "codegen/Generators.h"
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

// The limit applies once to the start and once to the finish, so a hung client can hold the test
// for about two minutes. The failure text below spells out 60 s and has to follow a change here.
constexpr int ClientTimeoutMs = 60000;
const QString ChromiumPath = "/usr/bin/chromium";

std::vector<fq::Field> namedFields(const QStringList& names)
{
    std::vector<fq::Field> fields;
    for (const QString& name : names)
        fields.push_back(fq::Field{name, fq::adVarWChar, 50});
    return fields;
}

// The defaults describe a client that never started: not finished, exit code -1, and Qt's own
// error text in err.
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
        // After the kill the process still has to be waited for, so that its exit status and last
        // output are there to read below.
        process.kill();
        process.waitForFinished(5000);
    }
    // An exit code means something only after a normal exit. A crashed or killed client gets -1,
    // which the test's check for 0 turns down.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// The attributes of one start tag as Chromium serialises it: name="value".
QMap<QString, QString> attributes(const QString& tag)
{
    // Names are lowered so lookups need one spelling; values stay as they are, entities included.
    // Only name="value" pairs match, so a bare attribute such as checked is not found, and a
    // repeated name keeps its last value.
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
    // A profile of its own keeps the run apart from the settings and locks of any Chromium already
    // in use on the machine.
    QTemporaryDir profile;
    ASSERT_TRUE(site.isValid() && profile.isValid());
    const QString page = site.path() + "/default.htm";
    fq::runGenerator(fqtest::generatorKind("asp-blank-form"), "DSN=shop",
                     fqtest::fieldsRecordset(namedFields({"Order ID", "Customer", "Price"}), "s"), page,
                     fixedContext());

    // With --dump-dom Chromium prints the document after parsing it, so the checks below see the
    // tree the browser built rather than the bytes of the page.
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
    // indexOf gives -1 for a missing tag. Both positions must hold before mid() cuts between them,
    // or the later checks would run on the wrong text.
    ASSERT_GE(formStart, 0) << dom.toStdString();
    ASSERT_GT(formEnd, formStart) << dom.toStdString();
    const QString form = dom.mid(formStart, formEnd - formStart);

    // Cutting at the first > leaves the start tag alone, so a name attribute of an input cannot
    // replace the form's own.
    const auto formAttributes = attributes(form.left(form.indexOf('>') + 1));
    EXPECT_EQ(formAttributes.value("name"), "form1");
    EXPECT_EQ(formAttributes.value("method"), "post");
    EXPECT_EQ(formAttributes.value("action"), "save.asp");

    // Names are collected in document order, and each input that is not of type text lands in the
    // second list. An extra hidden input would therefore fail the comparison too.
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
    // The title stands outside the form, so the whole document is searched.
    EXPECT_TRUE(dom.contains("<title>Form 1</title>"));
}

} // namespace
