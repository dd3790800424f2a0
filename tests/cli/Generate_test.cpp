#include "data/SqliteFixture.h"
#include "support/RunFormquill.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using fqtest::Outcome;
using fqtest::runFormquill;

namespace {

// The last record of the binary's error log.
QByteArray lastLogRecord()
{
    const QByteArray log = fqtest::readBytes(fqtest::binaryErrorLog());
    const qsizetype start = log.lastIndexOf("Date: ");
    return start < 0 ? QByteArray() : log.mid(start);
}

class GenerateCommand : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(GenerateCommand, FileKindsReportExportedAs)
{
    for (const char* kind : {"vb-edit-form", "vb-lookup-form", "asp-blank-form", "web-report"}) {
        const QString target = dir.filePath(QString(kind) + ".out");
        const Outcome run = runFormquill({"generate", kind, "--connection", fqtest::demoConnection(), "--table",
                                          "supplier contacts", "--output", target});
        EXPECT_EQ(run.exitCode, 0) << kind << run.err.toStdString();
        EXPECT_EQ(run.out, "Exported as " + target.toUtf8() + "\n");
        const QByteArray text = fqtest::readBytes(target);
        // The blank form is an entry form only; the others open the record source themselves.
        if (QByteArray(kind) != "asp-blank-form") {
            EXPECT_TRUE(text.contains("select * from [supplier contacts]")) << kind;
        }
        EXPECT_TRUE(text.contains("contact_id")) << kind;
        EXPECT_TRUE(text.endsWith("\r\n")) << kind;
    }
}

TEST_F(GenerateCommand, FolderKindsReportCompleted)
{
    for (const char* kind : {"asp-edit-site", "asp-spreadsheet-site"}) {
        const QString folder = dir.filePath(kind);
        QDir().mkpath(folder);
        const Outcome run = runFormquill({"generate", kind, "--connection", fqtest::demoConnection(), "--source",
                                          "select customer_id, name from customers", "--output", folder});
        EXPECT_EQ(run.exitCode, 0) << kind << run.err.toStdString();
        EXPECT_EQ(run.out, "Completed\n");
        EXPECT_FALSE(QDir(folder).isEmpty());
    }
}

TEST_F(GenerateCommand, MissingFolderIsPathNotFoundAndWritesNothing)
{
    const Outcome run = runFormquill({"generate", "asp-edit-site", "--connection", fqtest::demoConnection(),
                                      "--table", "orders", "--output", dir.filePath("missing")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Path not found\n");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(GenerateCommand, FailuresExitOneAndWriteTheErrorLogRecord)
{
    struct Case {
        QStringList arguments;
        QByteArray message;
        QByteArray routine;
    };
    const QString db = dir.filePath("names.db");
    fqtest::makeSqliteFile(db, "create table t (id integer, \"\xe5\x90\x8d\xe5\x89\x8d\" text);");
    const Case cases[] = {
        {{"vb-edit-form", "--connection", fqtest::demoConnection(), "--table", "orders", "--output",
          dir.filePath("no/such/folder/Form1.frm")},
         "Cannot write", "MnuExportVisualBasic6Form"},
        {{"web-report", "--connection", fqtest::sqliteConnection(db), "--table", "t", "--output",
          dir.filePath("Report.asp")},
         "The field name \"\xe5\x90\x8d\xe5\x89\x8d\"", "MnuExportVisualBasic6Form"},
        {{"asp-spreadsheet-site", "--connection", fqtest::demoConnection(), "--source", "select * from nowhere",
          "--output", dir.path()},
         "no such table: nowhere", "MnuASPEditForm"},
    };
    for (const Case& c : cases) {
        const Outcome run = runFormquill(QStringList{"generate"} + c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.message.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        const QByteArray record = lastLogRecord();
        EXPECT_TRUE(record.contains("\r\nForm: FrmGrid\r\nRoutine: " + c.routine + "\r\nError Information: "))
            << record.toStdString();
        EXPECT_TRUE(record.contains(c.message));
        EXPECT_TRUE(record.endsWith("\r\n\r\n\r\n"));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Report.asp")));
}

TEST_F(GenerateCommand, UsageErrorsExitTwo)
{
    EXPECT_EQ(runFormquill({"generate", "pdf", "--connection", "x", "--table", "t", "--output", "o"}).exitCode, 2);
    EXPECT_EQ(runFormquill({"generate", "web-report", "--connection", "x", "--output", "o"}).exitCode, 2);
    EXPECT_EQ(runFormquill({"generate", "web-report", "--connection", "x", "--table", "t", "--source", "s",
                            "--output", "o"}).exitCode, 2);
    EXPECT_EQ(runFormquill({"generate", "--help"}).exitCode, 0);
}

} // namespace
