/*
 * Drives the built program through its generate, templates, tables and export commands and checks
 * exit codes, both output streams, the files written and the error log. Tests work in a temporary
 * folder and mostly compare exact text, so the wording of messages is part of what is fixed here.
 * The exit codes form a scheme: 0 for success, 1 for a run that failed and 2 for wrong usage,
 * except that --diff uses 1 for differences and 2 for trouble. The error log is shared with other
 * test processes, so a test notes its size before a run and looks only at what was added.
 */
#include "support/FieldsWithoutRows.h"
#include "support/SqliteFixture.h"
#include "support/RunFormquill.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using fqtest::Outcome;
using fqtest::runFormquill;

namespace {

// The record holding message that the binary's error log gained past
// offset. Other tests' runs of the binary, in parallel, add theirs to the
// same log, so the last record need not be this run's.
QByteArray logRecordSince(qint64 offset, const QByteArray& message)
{
    // Bytes before offset were there before the run and are cut off, so an old record with the
    // same message cannot match.
    const QByteArray added = fqtest::readBytes(fqtest::binaryErrorLog()).mid(offset);
    const qsizetype at = added.indexOf(message);
    if (at < 0)
        return {};
    // The record starts at the last "Date: " at or before the message and ends ahead of the next
    // one. With "Date: " at 0, 250 and 420 and the message at 300, bytes 250 to 419 are returned.
    // With no "Date: " before it the record starts at 0, and with none after it the length of -1
    // takes the rest.
    const qsizetype start = std::max<qsizetype>(added.lastIndexOf("Date: ", at), 0);
    const qsizetype next = added.indexOf("Date: ", at);
    return added.mid(start, next < 0 ? -1 : next - start);
}

// QFileInfo gives 0 for a file that does not exist, so a log that the run itself creates is read
// from its start.
qint64 logSize() { return QFileInfo(fqtest::binaryErrorLog()).size(); }

// Gives a test its own temporary folder, deleted with the fixture. A folder that could not be
// created stops the test before its body runs.
class GenerateCommand : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(GenerateCommand, FileKindsReportExportedAs)
{
    for (const char* kind : {"vb-edit-form", "vb-lookup-form", "asp-blank-form", "web-report"}) {
        const QString target = dir.filePath(QString(kind) + ".out");
        // The table name holds a space, so the generated query is right only if the name is put in
        // brackets, as checked below.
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
        // The folder has to be made first: generate refuses an output folder that does not exist.
        QDir().mkpath(folder);
        const Outcome run = runFormquill({"generate", kind, "--connection", fqtest::demoConnection(), "--source",
                                          "select customer_id, name from customers", "--output", folder});
        EXPECT_EQ(run.exitCode, 0) << kind << run.err.toStdString();
        EXPECT_EQ(run.out, "Completed\n");
        EXPECT_FALSE(QDir(folder).isEmpty());
    }
}

// generate reads the fields, never the rows: a record source without end
// gives every generator's files, natively and through the SQLite driver.
TEST_F(GenerateCommand, ARecordSourceWithoutEndIsGeneratedFrom)
{
    const QString demo = QStringLiteral(FORMQUILL_DEMO_DB);
    for (const QString& connection : {fqtest::sqliteConnection(demo), fqtest::odbcConnection(demo)}) {
        for (const char* kind : {"vb-edit-form", "vb-lookup-form", "asp-blank-form", "web-report", "asp-edit-site",
                                 "asp-spreadsheet-site"}) {
            // A new folder for each run, so that files of the kind before cannot satisfy the check
            // that something was written.
            QTemporaryDir target;
            // The two site kinds take a folder as their output and the other kinds a file, and
            // only the site kinds have "site" in their names.
            const bool folder = std::string(kind).find("site") != std::string::npos;
            const QString output = folder ? target.path() : target.filePath("out");
            const Outcome run = runFormquill({"generate", kind, "--connection", connection, "--source",
                                              fqtest::EndlessSource().endless, "--output", output});
            EXPECT_EQ(0, run.exitCode) << kind << " on " << connection.toStdString() << ": " << run.err.toStdString();
            EXPECT_FALSE(QDir(target.path()).isEmpty()) << kind;
        }
    }
}

TEST_F(GenerateCommand, MissingFolderIsPathNotFoundAndWritesNothing)
{
    const Outcome run = runFormquill({"generate", "asp-edit-site", "--connection", fqtest::demoConnection(),
                                      "--table", "orders", "--output", dir.filePath("missing")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Path not found\n");
    // The missing folder is not created on the way to the error either; the parent stays empty.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(GenerateCommand, FailuresExitOneAndWriteTheErrorLogRecord)
{
    // A command line that fails, the text expected both on standard error and in the log, and the
    // routine name the log record has to carry. Form and web report share one routine name, while
    // the site has another.
    struct Case {
        QStringList arguments;
        QByteArray message;
        QByteArray routine;
    };
    const QString db = dir.filePath("names.db");
    // The second column's name is not ASCII, which the web report refuses with a message naming
    // the field.
    fqtest::makeSqliteFile(db, "create table t (id integer, \"\xe5\x90\x8d\xe5\x89\x8d\" text);");
    // Each message names what only this run writes: other tests' runs add
    // "Cannot write" records of their own to the same log meanwhile.
    const QString unwritable = dir.filePath("no/such/folder/Form1.frm");
    const Case cases[] = {
        {{"vb-edit-form", "--connection", fqtest::demoConnection(), "--table", "orders", "--output", unwritable},
         "Cannot write " + unwritable.toUtf8(), "MnuExportVisualBasic6Form"},
        {{"web-report", "--connection", fqtest::sqliteConnection(db), "--table", "t", "--output",
          dir.filePath("Report.asp")},
         "The field name \"\xe5\x90\x8d\xe5\x89\x8d\"", "MnuExportVisualBasic6Form"},
        {{"asp-spreadsheet-site", "--connection", fqtest::demoConnection(), "--source", "select * from nowhere",
          "--output", dir.path()},
         "no such table: nowhere", "MnuASPEditForm"},
    };
    for (const Case& c : cases) {
        // Taken right before the run. Taken once ahead of the loop, it would let the search cover
        // the records of earlier cases as well.
        const qint64 before = logSize();
        const Outcome run = runFormquill(QStringList{"generate"} + c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.message.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        const QByteArray record = logRecordSince(before, c.message);
        EXPECT_TRUE(record.contains("\r\nForm: FrmGrid\r\nRoutine: " + c.routine + "\r\nError Information: "))
            << record.toStdString();
        EXPECT_TRUE(record.contains(c.message));
        // The three line ends close a record. The slice runs up to the next "Date: ", so this also
        // shows that the record was written to its end.
        EXPECT_TRUE(record.endsWith("\r\n\r\n\r\n"));
    }
    // The refused field name has to be found before the target is created, as not even an empty
    // report may remain.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Report.asp")));
}

// A connection string that does not parse is shown in its message, and the
// message goes to standard error and the error log: its password masked.
TEST_F(GenerateCommand, AMalformedConnectionStringShowsNoPassword)
{
    // The brace after Driver= is never closed, so the string cannot be split into its parts in the
    // normal way, yet the password still has to be found and masked.
    const QString malformed = "Driver={PostgreSQL Unicode;Server=127.0.0.1;Pwd=TopSecret3";
    const QByteArray shown = "\"Driver={PostgreSQL Unicode;Server=127.0.0.1;Pwd=****\" is malformed";
    const QStringList runs[] = {
        {"tables", "--connection", malformed},
        {"generate", "web-report", "--connection", malformed, "--table", "t", "--output", dir.filePath("Report.asp")},
        {"export", "--connection", malformed, "--table", "t", "--output", dir.filePath("t.txt")},
    };
    for (const QStringList& arguments : runs) {
        const qint64 before = logSize();
        const Outcome run = runFormquill(arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments[0].toStdString();
        EXPECT_TRUE(run.err.contains(shown)) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("TopSecret3")) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains("TopSecret3")) << run.out.toStdString();
        // Everything added to the log is searched here, not just one record, so the password may
        // not turn up under another message either.
        const QByteArray added = fqtest::readBytes(fqtest::binaryErrorLog()).mid(before);
        EXPECT_FALSE(added.contains("TopSecret3")) << added.toStdString();
        // Only for generate does the test insist on a log record; for the other two commands it
        // checks just that the log gained no password.
        if (arguments[0] == "generate") {
            EXPECT_TRUE(logRecordSince(before, shown).contains("Routine: ")) << added.toStdString();
        }
    }
}

TEST_F(GenerateCommand, UsageErrorsExitTwo)
{
    // In order: an unknown kind, no record source at all, and a table together with a source.
    // After the call for help, which succeeds, come a table together with all tables, and both
    // preview options at once.
    EXPECT_EQ(runFormquill({"generate", "pdf", "--connection", "x", "--table", "t", "--output", "o"}).exitCode, 2);
    EXPECT_EQ(runFormquill({"generate", "web-report", "--connection", "x", "--output", "o"}).exitCode, 2);
    EXPECT_EQ(runFormquill({"generate", "web-report", "--connection", "x", "--table", "t", "--source", "s",
                            "--output", "o"}).exitCode, 2);
    EXPECT_EQ(runFormquill({"generate", "--help"}).exitCode, 0);
    EXPECT_EQ(runFormquill({"generate", "web-report", "--connection", "x", "--table", "t", "--all-tables",
                            "--output", "o"}).exitCode, 2);
    EXPECT_EQ(runFormquill({"generate", "web-report", "--connection", "x", "--table", "t", "--output", "o",
                            "--dry-run", "--diff"}).exitCode, 2);
}

// --dry-run and --diff on a folder holding an earlier generation: they
// report against it and write nothing.
TEST_F(GenerateCommand, DryRunAndDiffReportAgainstAnEarlierGenerationAndWriteNothing)
{
    const QStringList generate = {"generate", "asp-edit-site", "--connection", fqtest::demoConnection(),
                                  "--source", "select customer_id, name from customers", "--output", dir.path()};
    // The real generation that the later runs are compared with. The same arguments are used
    // again, so any difference comes from the edits made below.
    ASSERT_EQ(runFormquill(generate).exitCode, 0);
    const QString edit = dir.filePath("Edit.asp");
    const QString gotoPage = dir.filePath("Goto.asp");

    Outcome run = runFormquill(generate + QStringList{"--dry-run"});
    EXPECT_EQ(run.exitCode, 0);
    // Twelve lines and twelve times "unchanged " together mean that each line reports an unchanged
    // file.
    EXPECT_EQ(run.out.count("\n"), 12);
    EXPECT_EQ(run.out.count("unchanged "), 12) << run.out.toStdString();
    run = runFormquill(generate + QStringList{"--diff"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");

    QByteArray edited = fqtest::readBytes(edit);
    // Without this check a changed template would make the replacement do nothing, and the failure
    // would show up only later as a missing difference.
    ASSERT_TRUE(edited.contains("<b>Source:</b>"));
    edited.replace("<b>Source:</b>", "<b>Query:</b>");
    fqtest::writeBytes(edit, edited);
    ASSERT_TRUE(QFile::remove(gotoPage));

    run = runFormquill(generate + QStringList{"--dry-run"});
    EXPECT_EQ(run.exitCode, 0);
    // The status is padded to ten characters. The three spaces after "changed" keep this from
    // matching inside "unchanged ", which has one.
    EXPECT_TRUE(run.out.contains("changed   " + edit.toUtf8() + "\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("new       " + gotoPage.toUtf8() + "\n")) << run.out.toStdString();
    // Of the twelve files one was edited and one removed, which leaves ten.
    EXPECT_EQ(run.out.count("unchanged "), 10);

    run = runFormquill(generate + QStringList{"--diff"});
    // As with diff, 1 means that differences were found, while --dry-run exits with 0 on the same
    // folder.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains("--- " + edit.toUtf8() + "\n+++ " + edit.toUtf8() + " (generated)\n@@ "))
        << run.out.toStdString();
    // The file on disk is the old side and the generated text the new one, so the hand edit shows
    // as removed and the generator's wording as added.
    EXPECT_TRUE(run.out.contains("\n-<font face=\"Arial, Helvetica, sans-serif\" size=\"2\"><b>Query:</b>"));
    EXPECT_TRUE(run.out.contains("\n+<font face=\"Arial, Helvetica, sans-serif\" size=\"2\"><b>Source:</b>"));
    EXPECT_TRUE(run.out.contains("--- /dev/null\n+++ " + gotoPage.toUtf8() + "\n@@ -0,0 +1,"));
    // Files without a difference are left out of the output altogether.
    EXPECT_FALSE(run.out.contains("Default.asp"));

    // Nothing was written by either.
    EXPECT_EQ(fqtest::readBytes(edit), edited);
    EXPECT_FALSE(QFileInfo::exists(gotoPage));

    // --diff has diff's codes: trouble is 2.
    run = runFormquill({"generate", "asp-edit-site", "--connection", fqtest::demoConnection(), "--source",
                        "select * from nowhere", "--output", dir.path(), "--diff"});
    // The same bad source without --diff exits with 1, which here would read as "there are
    // differences".
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("no such table: nowhere"));
}

// One run per table, each into a folder of its own; a table that fails is
// named and the rest are written.
TEST_F(GenerateCommand, AllTablesGoesOnPastATableThatFails)
{
    QString wide = "create table wide (";
    // Columns c0 to c68 make 69 fields, one more than the 68 an edit form can hold, so this table
    // fails and the other two do not.
    for (int i = 0; i < 69; ++i)
        wide += QString(i ? ", " : "") + "c" + QString::number(i) + " integer";
    wide += ");";
    const QString db = dir.filePath("small.db");
    fqtest::makeSqliteFile(db, ("create table people (id integer, name text);"
                                "create table \"a/b\" (x integer);" + wide).toUtf8().constData());
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    const QStringList generate = {"generate", "vb-edit-form", "--connection", fqtest::sqliteConnection(db),
                                  "--all-tables", "--output", out};

    Outcome run = runFormquill(generate + QStringList{"--dry-run"});
    // A dry run meets the failing table as well and reports it through its exit code, still
    // without making a folder.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains("new       " + out.toUtf8() + "/people/Form1.frm\n")) << run.out.toStdString();
    EXPECT_TRUE(QDir(out).isEmpty());

    run = runFormquill(generate);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Failed wide: An edit form holds at most 68 fields")) << run.err.toStdString();
    // The summary comes last, after the message for the table itself, and counts the failed table
    // among all three.
    EXPECT_TRUE(run.err.endsWith("1 of 3 tables failed: wide\n")) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("people: Exported as " + out.toUtf8() + "/people/Form1.frm\n"));
    EXPECT_TRUE(fqtest::readBytes(out + "/people/Form1.frm").contains("select * from [people]"));
    // The slash cannot stand in a folder name and becomes an underscore there, while the query
    // keeps the table's real name.
    EXPECT_TRUE(fqtest::readBytes(out + "/a_b/Form1.frm").contains("select * from [a/b]"));
    // The failed table leaves no folder behind, not even an empty one.
    EXPECT_EQ(QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"a_b", "people"}));

    run = runFormquill({"generate", "vb-edit-form", "--connection", fqtest::sqliteConnection(db), "--all-tables",
                        "--output", dir.filePath("missing")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Path not found\n");
}

TEST_F(GenerateCommand, AllTablesGivesATableWithAVeryLongNameAFolderThatFits)
{
    // Common file systems allow 255 bytes for one name, so a folder named after all 300 characters
    // could not be made.
    const QString name = QString(300, 'n');
    const QString db = dir.filePath("long.db");
    fqtest::makeSqliteFile(db, ("create table " + name + " (id integer);").toUtf8().constData());
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    const Outcome run = runFormquill(
        {"generate", "web-report", "--connection", fqtest::sqliteConnection(db), "--all-tables", "--output", out});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList folders = QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    // Only the first 200 characters are fixed by the test; how the shortened name ends is left
    // open.
    EXPECT_TRUE(folders[0].startsWith(QString(200, 'n')));
    EXPECT_TRUE(QFileInfo(out + "/" + folders[0] + "/Report.asp").isFile());
}

// A folder that cannot be made says why, in the system's words.
TEST_F(GenerateCommand, AFolderThatCannotBeMadeSaysWhy)
{
    // The path asked for runs through a plain file, which makes the system refuse with "Not a
    // directory".
    fqtest::writeBytes(dir.filePath("file"), "a file, not a folder");
    const Outcome run = runFormquill({"templates", "export", dir.filePath("file/templates")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Cannot make the folder " + dir.filePath("file/templates").toUtf8() + ": Not a directory\n");
}

TEST_F(GenerateCommand, AllTablesOfAFileThatIsNoDatabaseFailsAndMakesNothing)
{
    const QString notes = dir.filePath("notes.txt");
    {
        // The inner block closes the file, and so flushes it, before the program opens it.
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    // SQLite finds out that a file is no database only when it first reads it, so opening may
    // still succeed; the error has to come out through both ways of connecting.
    for (const QString& connection : {fqtest::sqliteConnection(notes), fqtest::odbcConnection(notes)}) {
        const Outcome run = runFormquill(
            {"generate", "web-report", "--connection", connection, "--all-tables", "--output", out});
        EXPECT_EQ(run.exitCode, 1) << connection.toStdString();
        EXPECT_TRUE(run.err.contains("file is not a database")) << run.err.toStdString();
        EXPECT_EQ(run.out, QByteArray());
        EXPECT_TRUE(QDir(out).isEmpty());
    }
}

TEST_F(GenerateCommand, TemplatesAreExportedListedAndOverridden)
{
    const QString templates = dir.filePath("templates");
    Outcome run = runFormquill({"templates", "export", templates});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString report = templates + "/web-report/Report.asp.mustache";
    QByteArray text = fqtest::readBytes(report);
    ASSERT_TRUE(text.startsWith("<%\n"));
    // Drops the three bytes of "<%" and its line end and puts a marked first line in their place,
    // so that output made from this copy can be told from the built-in one.
    fqtest::writeBytes(report, "<%' ours\n" + text.mid(3));
    // With its file gone, this template has to fall back to the built-in one, as the listing below
    // shows.
    QFile::remove(templates + "/asp-blank-form/save.asp.mustache");

    run = runFormquill({"templates", "list", "--templates", templates});
    EXPECT_EQ(run.exitCode, 0);
    const QString listed = QString::fromUtf8(run.out);
    // The group at the front ties the match to the start of a line, and the path is escaped
    // because its dots would otherwise match any character.
    EXPECT_TRUE(listed.contains(QRegularExpression("(^|\n)web-report/Report.asp.mustache +"
                                                   + QRegularExpression::escape(report) + "\n")))
        << run.out.toStdString();
    EXPECT_TRUE(listed.contains(QRegularExpression("(^|\n)asp-blank-form/save.asp.mustache +built-in\n")));

    const QString target = dir.filePath("Report.asp");
    const QStringList generate = {"generate", "web-report", "--connection", fqtest::demoConnection(), "--table",
                                  "orders", "--output", target, "--templates", templates};
    run = runFormquill(generate);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The template has plain line feeds, and the generated file has a carriage return before them.
    EXPECT_TRUE(fqtest::readBytes(target).startsWith("<%' ours\r\nDim Cn\r\n"));

    // A broken override: a clear error, and the file written before stays.
    const QByteArray before = fqtest::readBytes(target);
    fqtest::writeBytes(report, "<%\n{{#fields}}\n");
    run = runFormquill(generate);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "The template " + report.toUtf8() + ", line 2: unclosed section \"fields\". Nothing was written.\n");
    EXPECT_EQ(fqtest::readBytes(target), before);
    EXPECT_FALSE(QFileInfo::exists(target + ".partial"));

    // A second export keeps files that are already there, even the broken one, and puts back only
    // what is missing, here the template removed above.
    run = runFormquill({"templates", "export", templates});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("Kept " + report.toUtf8() + ": a file is already there\n"));
    EXPECT_EQ(fqtest::readBytes(report), "<%\n{{#fields}}\n");
    EXPECT_TRUE(QFileInfo::exists(templates + "/asp-blank-form/save.asp.mustache"));

    run = runFormquill({"templates", "list", "--templates", dir.filePath("missing")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("does not exist"));
}

} // namespace
