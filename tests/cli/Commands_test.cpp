/*
 * Runs the built program as a child process and judges it as a shell would: by exit code, standard
 * output, standard error and the files it leaves. Tests on a database use the CommandLine fixture,
 * which gives each its own folder and a two-row SQLite file; the ProgramArguments tests do without
 * it. The helpers here start the process where runFormquill does not suffice: with input on a
 * pipe, or with an output that cannot be written. Exit codes mean 0 for success, 1 for a failure
 * and 2 for a usage error. Later runs within one test see what earlier ones wrote.
 */
#include "common/Version.h"
#include "support/SqliteFixture.h"
#include "support/RunFormquill.h"
#include "support/StoppedRuns.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using fqtest::Outcome;
using fqtest::runFormquill;

namespace {

// Google Test builds a new fixture for each test, so no test sees another's rows, and the folder
// goes with the fixture.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dir.filePath("shop.db");
        // The null name is there for the exports, where it must come out as an empty field.
        fqtest::makeSqliteFile(db, "create table items (id integer, name varchar(20));"
                                   "insert into items values (1, 'pen'), (2, null);");
    }
    // One fixed name: a second call in the same test overwrites the first script.
    QString script(const QByteArray& text)
    {
        fqtest::writeBytes(dir.filePath("s.sql"), text);
        return dir.filePath("s.sql");
    }
    QTemporaryDir dir;
    QString db;
};

TEST_F(CommandLine, ExportWritesTheFileAndSaysSo)
{
    const QString out = dir.filePath("items.txt");
    const Outcome run = runFormquill({"export", "--connection", fqtest::sqliteConnection(db), "--table", "items",
                                      "--output", out});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Exported as " + out.toUtf8() + "\n");
    // Tab between fields and CR LF after each row; the null of row 2 leaves nothing after its tab.
    EXPECT_TRUE(fqtest::sameBytes("id\tname\r\n1\tpen\r\n2\t\r\n", fqtest::readBytes(out)));
}

TEST_F(CommandLine, FailedExportIsNotReportedAsSuccess)
{
    // /dev/full opens but refuses the bytes as if no space were left; the missing folder fails
    // already at opening. Both must end the same way.
    for (const QString& target : {QString("/dev/full"), dir.filePath("missing/items.txt")}) {
        const Outcome run = runFormquill({"export", "--connection", fqtest::sqliteConnection(db), "--source",
                                          "select * from items", "--output", target});
        EXPECT_EQ(run.exitCode, 1) << target.toStdString();
        EXPECT_FALSE(run.out.contains("Exported as"));
        EXPECT_TRUE(run.err.contains("Cannot write")) << run.err.toStdString();
    }
}

TEST_F(CommandLine, ARecordSourceThatWouldChangeTheDatabaseIsRefusedBeforeItRuns)
{
    const QString connection = fqtest::sqliteConnection(db);
    // The last source begins with a select, so a look at the first word alone would let its delete
    // through.
    for (const char* source : {"delete from items", "update items set name = 'x'", "drop table items",
                               "select * from items; delete from items"}) {
        const Outcome exported = runFormquill({"export", "--connection", connection, "--source", source,
                                               "--output", dir.filePath("items.txt")});
        const Outcome generated = runFormquill({"generate", "vb-lookup-form", "--connection", connection,
                                                "--source", source, "--output", dir.filePath("Form1.frm")});
        for (const Outcome& run : {exported, generated}) {
            EXPECT_EQ(run.exitCode, 1) << source;
            EXPECT_TRUE(run.out.isEmpty()) << source << run.out.toStdString();
            EXPECT_TRUE(run.err.contains(QByteArray("The record source \"") + source + "\"")) << run.err.toStdString();
        }
        // Reads the table back after each source, so a change is pinned to the one that made it.
        const Outcome rows = runFormquill({"export", "--connection", connection, "--table", "items", "--output",
                                           dir.filePath("check.txt")});
        ASSERT_EQ(rows.exitCode, 0) << source << rows.err.toStdString();
        EXPECT_TRUE(fqtest::sameBytes("id\tname\r\n1\tpen\r\n2\t\r\n", fqtest::readBytes(dir.filePath("check.txt"))))
            << source;
    }
    // A refused run must not leave even an empty file behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("items.txt")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Form1.frm")));
}

TEST_F(CommandLine, ScriptStopsAtTheFirstFailureWithoutATerminal)
{
    const QString path = script("insert into items values (3, 'ink')\nbogus\ninsert into items values (4, 'nib')\n");
    const Outcome stopped = runFormquill({"run-script", "--connection", fqtest::sqliteConnection(db), path});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_EQ(stopped.out, "'Success - insert into items values (3, 'ink')\r\n\r\n"
                           "Failed near \"bogus\": syntax error- bogus\r\n");
    // Standard error repeats only the failure, ended by LF where the transcript has CR LF.
    EXPECT_EQ(stopped.err, "Failed near \"bogus\": syntax error- bogus\n");

    // The first run has already inserted row 3; items has no unique key, so the same insert
    // succeeds again.
    const Outcome kept = runFormquill({"run-script", "--keep-going", "--connection", fqtest::sqliteConnection(db), path});
    EXPECT_EQ(kept.exitCode, 1);
    // The failed line counts as executed too: two inserts and bogus make 3.
    EXPECT_TRUE(kept.out.endsWith("Success - insert into items values (4, 'nib')\r\n\r\n"
                                  " ------------------ Summary ------------------ \r\nExecuted: 3 Lines\r\n"));
}

TEST_F(CommandLine, MissingScriptFileIsReportedOnStandardError)
{
    const QString path = dir.filePath("nope.sql");
    const Outcome run = runFormquill({"run-script", "--connection", fqtest::sqliteConnection(db), path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("Failed Cannot open the script file " + path.toUtf8())) << run.err.toStdString();
    // Standard output keeps the transcript it always had.
    EXPECT_TRUE(run.out.startsWith("Failed Cannot open the script file ")) << run.out.toStdString();
    // The text after the dash is the failing statement, empty here because no line was read.
    EXPECT_TRUE(run.out.endsWith("- \r\n"));
}

TEST_F(CommandLine, ScriptTranscriptIsWrittenAsEachLineEnds)
{
    // The second line never ends: what the first line wrote must already be out.
    const QByteArray first = "'Success - insert into items values (3, 'ink')\r\n\r\n";
    // count(*) must read all rows of a recursion without end, so this line gives no result by
    // itself.
    const QString path = script("insert into items values (3, 'ink')\n"
                                "with recursive n(i) as (select 1 union all select i + 1 from n) select count(*) from n\n");
    // Waits only until the first line's text is there, with 30000 as the limit; an ordinary run
    // would wait for an end that does not come.
    const Outcome run = fqtest::runFormquillUntilOutput({"run-script", "--connection", fqtest::sqliteConnection(db), path},
                                                        first, 30000);
    // finished is false because the program was still busy when its output was taken.
    EXPECT_FALSE(run.finished);
    EXPECT_EQ(run.out, first);
}

TEST_F(CommandLine, AManyLineScriptsTranscriptIsPrintedWhole)
{
    // About 50 bytes for each insert make some 250 kB, more than a pipe holds by default on Linux
    // (64 kB), so the program has to go on writing while its output is being read.
    const int inserts = 5000;
    QByteArray text = "begin\n";
    QByteArray expected = "'Success - begin\r\n\r\n";
    for (int i = 0; i < inserts; ++i) {
        const QByteArray line = "insert into items values (" + QByteArray::number(100 + i) + ", 'n')";
        text += line + "\n";
        expected += "Success - " + line + "\r\n\r\n";
        // True once, at i = 2500, after the 2501st insert: a failure in the middle must keep its
        // place among the successes.
        if (i == inserts / 2) {
            text += "bogus\n";
            expected += "Failed near \"bogus\": syntax error- bogus\r\n";
        }
    }
    text += "commit\n";
    // 5000 inserts plus begin, bogus and commit make 5003.
    expected += "Success - commit\r\n\r\n"
                " ------------------ Summary ------------------ \r\nExecuted: " + QByteArray::number(inserts + 3)
              + " Lines\r\n";
    const Outcome run = runFormquill({"run-script", "--keep-going", "--connection", fqtest::sqliteConnection(db),
                                      script(text)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(fqtest::sameBytes(expected, run.out));
    EXPECT_EQ(run.err, "Failed near \"bogus\": syntax error- bogus\n");
}

TEST_F(CommandLine, ScriptThatRunsCleanlyExitsZero)
{
    const Outcome run = runFormquill({"run-script", "--connection", fqtest::sqliteConnection(db),
                                      script("select * from items\n")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "'Success - select * from items\r\n\r\n"
                       " ------------------ Summary ------------------ \r\nExecuted: 1 Lines\r\n");
}

// A script's queries: a row after the first that fails is the line's
// failure, as one whose first row fails is; a result of many rows is read to
// its end; a temporary table made by a line outlives a later row's failure
// (the connection stays) but not a failed open (the next line opens anew).
TEST_F(CommandLine, AScriptsQueryLinesSucceedOrFailAsTheirRowsDo)
{
    // The argument of abs is the smallest 64-bit integer, whose positive counterpart does not fit,
    // so SQLite raises "integer overflow". In the third line that happens on the second row, in
    // the ninth on the first. The two literals from "with" to "from n" form one line, which makes
    // 11 in all.
    const QString path = script("create temp table kept as select 7 as x\n"
                                "select 1 as n, 'line 1' as text;\n"
                                "select 1 union all select abs(-9223372036854775808)\n"
                                "select x from kept\n"
                                "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000)"
                                " select i, 'row ' || i from n\n"
                                "select name from items where id = 1\n"
                                "update items set name = 'ink' where id = 1\n"
                                "select name from items where id = 1\n"
                                "select abs(-9223372036854775808)\n"
                                "select x from kept\n"
                                "select * from items\n");
    const Outcome run =
        runFormquill({"run-script", "--keep-going", "--connection", fqtest::sqliteConnection(db), path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(fqtest::sameBytes("'Success - create temp table kept as select 7 as x\r\n\r\n"
                                  "Success - select 1 as n, 'line 1' as text;\r\n\r\n"
                                  "Failed integer overflow- select 1 union all select abs(-9223372036854775808)\r\n"
                                  "Success - select x from kept\r\n\r\n"
                                  "Success - with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                                  "100000) select i, 'row ' || i from n\r\n\r\n"
                                  "Success - select name from items where id = 1\r\n\r\n"
                                  "Success - update items set name = 'ink' where id = 1\r\n\r\n"
                                  "Success - select name from items where id = 1\r\n\r\n"
                                  "Failed integer overflow- select abs(-9223372036854775808)\r\n"
                                  "Failed no such table: kept- select x from kept\r\n"
                                  "Success - select * from items\r\n\r\n"
                                  " ------------------ Summary ------------------ \r\nExecuted: 11 Lines\r\n",
                                  run.out));
    EXPECT_EQ(run.err,
              "Failed integer overflow- select 1 union all select abs(-9223372036854775808)\n"
              "Failed integer overflow- select abs(-9223372036854775808)\n"
              "Failed no such table: kept- select x from kept\n");
}

// Runs the binary with input on its standard input (a pipe) and, when
// budget is given, FORMQUILL_MEMORY_BUDGET set to it.
Outcome runWithInput(const QStringList& arguments, const QByteArray& input,
                     const std::optional<QString>& budget = std::nullopt)
{
    QProcess process;
    // An empty string is still a budget and is set as such; only nullopt leaves the inherited
    // environment alone.
    if (budget) {
        // The new environment replaces the inherited one whole, so it starts as a copy of it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("FORMQUILL_MEMORY_BUDGET", *budget);
        process.setProcessEnvironment(environment);
    }
    process.start(QStringLiteral(FORMQUILL_BINARY), arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Gives the child its end of file; a script read from standard input would otherwise wait for
    // more.
    process.closeWriteChannel();
    return fqtest::finishRun(process);
}

TEST_F(CommandLine, AScriptIsReadFromStandardInput)
{
    for (const QString& file : {QString("-"), QString("/dev/stdin")}) {
        // A table for each name, since both runs use one database and a second create of the same
        // table would fail.
        const QString table = file == "-" ? "from_dash" : "from_dev_stdin";
        const Outcome run = runWithInput({"run-script", "--connection", fqtest::sqliteConnection(db), file},
                                         "create table " + table.toUtf8() + " (x)\ninsert into " + table.toUtf8()
                                             + " values (1)\n");
        EXPECT_EQ(run.exitCode, 0) << file.toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.contains("Executed: 2 Lines")) << run.out.toStdString();
        // A separate process lists the table, so it was written to the file and not only seen by
        // the first run's connection.
        const Outcome tables = runFormquill({"tables", "--connection", fqtest::sqliteConnection(db)});
        EXPECT_TRUE(tables.out.contains(table.toUtf8() + "\n")) << tables.out.toStdString();
    }
}

TEST_F(CommandLine, AMemoryBudgetThatCannotBeMeantIsAUsageErrorNamingTheVariable)
{
    const QStringList tables = {"tables", "--connection", fqtest::sqliteConnection(db)};
    for (const QString& budget : {QString("0"), QString("-1"), QString("abc"), QString(""), QString("8796093022208")}) {
        const Outcome run = runWithInput(tables, {}, budget);
        EXPECT_EQ(run.exitCode, 2) << budget.toStdString();
        EXPECT_TRUE(run.err.startsWith("FORMQUILL_MEMORY_BUDGET")) << budget.toStdString() << ": "
                                                                    << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("\"" + budget.toUtf8() + "\"")) << run.err.toStdString();
        EXPECT_EQ(run.out, QByteArray()) << budget.toStdString();
    }
    // The same command with a usable value, so the refusals above are due to the values and not to
    // the variable being set.
    const Outcome run = runWithInput(tables, {}, QString("64"));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "items\n");
}

// Runs the binary with its standard output on /dev/full, or on a pipe whose
// reader has gone.
Outcome runWithLostOutput(const QStringList& arguments, bool toFullDevice)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    // -1 marks that no pipe was made, which the closing at the end relies on.
    int pipeEnds[2] = {-1, -1};
    if (toFullDevice) {
        process.setStandardOutputFile("/dev/full");
    } else {
        // O_CLOEXEC keeps both ends from leaking into the child; the copy dup2 makes has no such
        // flag and so stays open as its standard output.
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            return {};
        ::close(pipeEnds[0]);
        // The read end is already closed before the child starts, so its first write finds no
        // reader.
        const int writeEnd = pipeEnds[1];
        // Runs in the child between fork and exec, so the test's own standard output is not
        // touched.
        process.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    }
    process.start(QStringLiteral(FORMQUILL_BINARY), arguments);
    Outcome run = fqtest::finishRun(process);
    // The parent's copy of the write end is its own to close; each call would otherwise leave a
    // descriptor open.
    if (pipeEnds[1] >= 0)
        ::close(pipeEnds[1]);
    return run;
}

TEST_F(CommandLine, EveryCommandThatPrintsFailsWhenStandardOutputCannotTakeIt)
{
    const QString connection = fqtest::sqliteConnection(db);
    const QString sites = dir.filePath("sites");
    ASSERT_TRUE(QDir().mkpath(sites));
    // One call or more for each subcommand: some print their result, some only a report of what
    // they wrote, and the last two the version and the help. Setting up the list also writes the
    // script file.
    const QStringList commands[] = {
        {"tables", "--connection", connection},
        {"run-script", "--connection", connection,
         script("select * from items\ninsert into items values (3, 'ink')\n")},
        {"templates", "list"},
        {"generate", "web-report", "--connection", connection, "--table", "items", "--output", dir.filePath("r.asp")},
        {"generate", "web-report", "--connection", connection, "--table", "items", "--output", dir.filePath("r.asp"),
         "--dry-run"},
        {"generate", "asp-edit-site", "--connection", connection, "--all-tables", "--output", sites},
        {"export", "--connection", connection, "--table", "items", "--output", dir.filePath("items.txt")},
        {"export", "--connection", connection, "--table", "items", "--output", "-"},
        {"compact", db},
        {"--version"},
        {"tables", "--help"},
    };
    // Eleven commands with two kinds of lost output make 22 runs; both kinds must give a message
    // with the same start.
    for (const bool toFullDevice : {true, false}) {
        for (const QStringList& arguments : commands) {
            const std::string shown = arguments.join(' ').toStdString() + (toFullDevice ? " > /dev/full" : " | (gone)");
            const Outcome run = runWithLostOutput(arguments, toFullDevice);
            // A write to a pipe without a reader ends a process by SIGPIPE unless it ignores or
            // handles that signal, so finishing at all is part of the check.
            ASSERT_TRUE(run.finished) << shown;
            EXPECT_EQ(1, run.exitCode) << shown << ": " << run.err.toStdString();
            EXPECT_TRUE(run.err.startsWith("Cannot write standard output: ")) << shown << ": " << run.err.toStdString();
        }
    }
}

TEST_F(CommandLine, CompactReportsTheFileOrTheFailure)
{
    Outcome run = runFormquill({"compact", db});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, db.toUtf8() + " compacted\n");

    // Text in place of a database; the comparison at the end shows that the refusal left its bytes
    // alone.
    const QString text = script("not a database");
    run = runFormquill({"compact", text});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("is not a SQLite database"));
    EXPECT_EQ(fqtest::readBytes(text), "not a database");
}

// What is no regular file is named for what it is, and never opened: a pipe
// with no writer would wait for one for ever.
TEST_F(CommandLine, CompactSaysWhatAPathThatIsNoFileIs)
{
    const QString pipe = dir.filePath("pipe.db");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        QString path;
        QByteArray message;
    };
    const Case cases[] = {
        {pipe, "is not a regular file (a pipe, socket or device)"},
        {dir.path(), "is a folder, not a database file"},
        {dir.filePath("missing.db"), "does not exist"},
    };
    for (const Case& c : cases) {
        // The limit of 20000 turns a wait on the pipe into a failure here instead of a hanging
        // test.
        const Outcome run = runFormquill({"compact", c.path}, 20000);
        EXPECT_TRUE(run.finished) << c.path.toStdString();
        EXPECT_EQ(run.exitCode, 1) << c.path.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_EQ(run.out, QByteArray());
    }
}

} // namespace

namespace {

TEST(ProgramArguments, VersionPrintsTheVersion)
{
    const Outcome run = runFormquill({"--version"});
    EXPECT_EQ(0, run.exitCode) << run.err.toStdString();
    EXPECT_EQ("formquill " + fq::versionTriple().toUtf8() + "\n", run.out);
}

// A word that is neither a subcommand nor a file is a usage error, and
// starts no windows (a typo on a machine without a display must not hang).
TEST(ProgramArguments, AnUnknownWordIsAUsageError)
{
    // "tables" with two letters swapped: a lone word could also be meant as a database file, so
    // the message must speak of subcommands.
    const Outcome run = runFormquill({"tabels"});
    EXPECT_EQ(2, run.exitCode);
    EXPECT_TRUE(run.err.contains("subcommand")) << run.err.toStdString();
}

// The word not understood is named, before anything required it left out,
// with the help to read, whichever command it stood among.
TEST(ProgramArguments, AnUnknownSubcommandOrOptionIsNamedWithTheHelpToRead)
{
    struct Case {
        QStringList arguments;
        QByteArray said;
    };
    // The export case with only --bogus also lacks its required options, yet the unknown one is
    // what is named. In the last case nothing is unknown, so the missing --connection is. compact
    // takes one file, which makes b.db the unexpected word.
    const Case cases[] = {
        {{"bogus"}, "formquill: unknown subcommand bogus\nSee formquill --help\n"},
        {{"--bogus"}, "formquill: unknown option --bogus\nSee formquill --help\n"},
        {{"-V"}, "formquill: unknown option -V\nSee formquill --help\n"},
        {{"export", "--bogus"}, "formquill export: unknown option --bogus\nSee formquill export --help\n"},
        {{"export", "--connection", "Provider=SQLite;Data Source=x.db", "--table", "t", "--output", "-", "-x"},
         "formquill export: unknown option -x\nSee formquill export --help\n"},
        {{"templates", "bogus"}, "formquill templates: unknown subcommand bogus\nSee formquill templates --help\n"},
        {{"compact", "a.db", "b.db"}, "formquill compact: unexpected argument b.db\nSee formquill compact --help\n"},
        {{"tables"}, "formquill tables: --connection is required\nSee formquill tables --help\n"},
    };
    for (const Case& c : cases) {
        const Outcome run = runFormquill(c.arguments);
        EXPECT_EQ(2, run.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(c.said.toStdString(), run.err.toStdString());
        EXPECT_EQ(QByteArray(), run.out);
    }
}

// formquill FILE with a file that is not there says so, before any window
// (on a machine without a display too), and exits 1 as a failure does.
TEST(ProgramArguments, AMissingFileIsSaidBeforeAnyWindow)
{
    // One absolute and one relative; the message repeats the path as it was typed.
    for (const QString& file : {QString("/nonexistent/shop.db"), QString("shop-that-is-not-here.db")}) {
        const Outcome run = runFormquill({file});
        EXPECT_EQ(1, run.exitCode) << file.toStdString();
        EXPECT_EQ(("formquill: The database file \"" + file + "\" does not exist.\n").toStdString(),
                  run.err.toStdString());
    }
}

// Without a display the windows say they need one and what to do instead,
// and exit 1: never Qt's abort with its plugin text. With no display named,
// and with one named that cannot be reached.
TEST(ProgramArguments, WithoutADisplayTheWindowsSaySoAndNameTheSubcommands)
{
    // A display number no X server of this machine holds.
    int free = 4093;
    // An X server for display 4093 has the socket X4093 in this folder, so the loop ends at the
    // first number without one.
    while (QFileInfo::exists("/tmp/.X11-unix/X" + QString::number(free)))
        ++free;
    const QString unreachable = ":" + QString::number(free);
    struct Case {
        QStringList environment;
        QStringList arguments;
        QByteArray why;
    };
    // env -u removes a variable and NAME=value sets one. The last case names xcb, so Qt goes for
    // the unreachable X display and for no other platform.
    const Case cases[] = {
        {{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"}, {}, "(DISPLAY is not set)"},
        {{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"},
         {FORMQUILL_DEMO_DB},
         "(DISPLAY is not set)"},
        {{"-u", "WAYLAND_DISPLAY", "DISPLAY=" + unreachable, "QT_QPA_PLATFORM=xcb"},
         {FORMQUILL_DEMO_DB},
         "(could not connect to display " + unreachable.toUtf8() + ")"},
    };
    for (const Case& c : cases) {
        // env is the program started; it changes its environment and then runs the binary with the
        // arguments left.
        const Outcome run =
            fqtest::runProgram("env", c.environment + QStringList{QStringLiteral(FORMQUILL_BINARY)} + c.arguments);
        SCOPED_TRACE(c.environment.join(' ').toStdString());
        EXPECT_TRUE(run.finished) << "ended by a signal";
        EXPECT_EQ(1, run.exitCode);
        EXPECT_EQ(("formquill: the windows need a display " + c.why
                   + ". Without one, use a subcommand: tables, generate, templates, export, run-script, compact; "
                     "see formquill --help\n")
                      .toStdString(),
                  run.err.toStdString());
    }
}

// The windows on the offscreen platform need no display; a signal ends
// them, once they have cleaned up, by that same signal.
TEST(ProgramArguments, TheWindowsEndByTheSignalThatStopsThem)
{
    for (const fqtest::StopSignalCase& stop : fqtest::StopSignalCases) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(FORMQUILL_BINARY), QStringList{FORMQUILL_DEMO_DB});
        ASSERT_TRUE(process.waitForStarted());
        // Leaves time for the windows to come up, so the signal meets the running program and not
        // its start.
        QThread::msleep(1500);
        ASSERT_EQ(QProcess::Running, process.state()) << process.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(process.processId()), stop.signal);
        ASSERT_TRUE(process.waitForFinished(30000));
        // The process must die of the signal itself; an exit code, even a failing one, would not
        // match.
        EXPECT_EQ(stop.signal, fqtest::endingSignal(process)) << stop.name;
    }
}

// A shell loop around the program ends at one Ctrl+C, as around any
// program: the shell sees its child ended by SIGINT, not an exit code.
TEST_F(CommandLine, OneCtrlCEndsAShellLoopAroundTheProgram)
{
    // An export that ends at once when stopped, as most commands do.
    const QString loop = "for i in 1 2 3; do '" + QStringLiteral(FORMQUILL_BINARY) + "' export --connection '"
        + fqtest::sqliteConnection(db)
        + "' --source 'with recursive n(i) as (select 1 union all select i + 1 from n) select i from n'"
          " --output /dev/null; echo \"loop went on after $i\"; done; echo done";
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SHELL", "/bin/bash");
    process.setProcessEnvironment(environment);
    // script gives the loop a terminal of its own, needed for Ctrl+C to mean anything, and runs it
    // with the shell named in SHELL; -c passes the command, -q drops script's own messages, -f
    // flushes after each write, and the record goes to /dev/null.
    process.start("script", {"-qefc", loop, "/dev/null"});
    ASSERT_TRUE(process.waitForStarted());
    // A moment for the first run to be well into its endless line.
    QThread::msleep(1500);
    // Byte 3 is Ctrl+C: the terminal turns it into SIGINT for the whole foreground group, shell
    // and program alike.
    process.write("\x03");
    ASSERT_TRUE(process.waitForFinished(30000));
    const QByteArray shown = process.readAllStandardOutput();
    EXPECT_FALSE(shown.contains("loop went on")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("done")) << shown.toStdString();
}

// A run-script stopped by a signal says Stopped once, counts the one line
// that ran and none it did not, natively and through the SQLite ODBC driver,
// a query line (run as the grid's) and a change (on the run's own connection).
TEST_F(CommandLine, AStoppedScriptSaysStoppedOnceAndCountsOnlyTheLinesThatRan)
{
    // A recursion with no upper bound; the uses below add what reads it, so the line runs until it
    // is stopped.
    const QString endless = "with recursive n(i) as (select 1 union all select i + 1 from n)";
    for (const QString& connection : {fqtest::sqliteConnection(db), fqtest::odbcConnection(db)}) {
        SCOPED_TRACE(connection.toStdString());
        // The three texts are a line that runs, the endless one, and a line that must not be
        // reached.
        fqtest::expectAStoppedScriptSaysStoppedOnce(connection, "insert into items values (3, 'ink')",
                                                    endless + " select count(*) from n",
                                                    "insert into items values (4, 'cap')");
        // The endless line is now an insert; count(*) and 'x' fill the two columns id and name.
        fqtest::expectAStoppedScriptSaysStoppedOnce(connection, "select * from items",
                                                    "insert into items " + endless + " select count(*), 'x' from n",
                                                    "select * from items");
    }
}

// The subcommands of --help, as its Subcommands section lists them.
QStringList subcommandsInHelp()
{
    const QString help = QString::fromUtf8(runFormquill({"--help"}).out);
    const qsizetype at = help.indexOf("Subcommands:");
    QStringList names;
    // Without the heading the list is empty, and the test that calls this fails on its comparison.
    if (at < 0)
        return names;
    // Starts after the heading and reads to the end of the help, so Subcommands must be its last
    // section.
    for (const QString& line : help.mid(at).split('\n').mid(1)) {
        const QString name = line.trimmed().section(' ', 0, 0);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

TEST(ProgramArguments, TheManPageDescribesEverySubcommand)
{
    const QStringList names = subcommandsInHelp();
    // The exact list, in order: a new subcommand stops the test here until it is added, and then
    // the man page is checked for it too.
    ASSERT_EQ(QStringList({"tables", "generate", "templates", "export", "run-script", "compact"}), names);
    QString page = QString::fromUtf8(fqtest::readBytes(FORMQUILL_SOURCE_DIR "/resources/formquill.1"));
    // Man pages write a plain minus as \-, so run\-script is turned into run-script before the
    // search.
    page.replace("\\-", "-");
    for (const QString& name : names) {
        EXPECT_TRUE(page.contains(".B formquill " + name)) << name.toStdString() << " in the synopsis";
        // An entry is a .TP line followed by the name in bold; the word boundary keeps a longer
        // word with the same start from counting.
        EXPECT_TRUE(page.contains(QRegularExpression("\\.TP\n\\.B " + QRegularExpression::escape(name) + "\\b")))
            << name.toStdString() << " under COMMANDS";
    }
}

// Every option each command's --help prints, and each choice it offers
// ({text,csv}), stands in the man page too, and the page reads cleanly.
TEST(ProgramArguments, TheManPageDescribesEveryOptionHelpPrints)
{
    QString page = QString::fromUtf8(fqtest::readBytes(FORMQUILL_SOURCE_DIR "/resources/formquill.1"));
    page.replace("\\-", "-");
    const QList<QStringList> commands = {
        {},         {"tables"},     {"generate"}, {"templates", "list"}, {"templates", "export"},
        {"export"}, {"run-script"}, {"compact"}};
    // From "  --format TEXT:{text,csv}" it captures "--format" and "text,csv"; from "  -h,--help"
    // only "--help", as the short form is skipped.
    const QRegularExpression option("^ +(?:-[a-zA-Z],)?(--[a-z][a-z-]*)(?: TEXT:\\{([^}]*)\\})?");
    const QRegularExpression positional("^  [a-z]+ TEXT:\\{([^}]*)\\}");
    for (const QStringList& command : commands) {
        const Outcome help = runFormquill(command + QStringList{"--help"});
        ASSERT_EQ(0, help.exitCode) << command.join(' ').toStdString();
        QStringList words;
        for (const QString& line : QString::fromUtf8(help.out).split('\n')) {
            if (const QRegularExpressionMatch m = option.match(line); m.hasMatch()) {
                words << m.captured(1);
                // An option without choices captures nothing, and splitting that would add an
                // empty word.
                words << m.captured(2).split(',', Qt::SkipEmptyParts);
            } else if (const QRegularExpressionMatch p = positional.match(line); p.hasMatch()) {
                words << p.captured(1).split(',');
            }
        }
        // No words at all would mean that the patterns no longer fit the layout of the help, and
        // the loop below would check nothing.
        EXPECT_FALSE(words.isEmpty()) << command.join(' ').toStdString();
        // A lower-case letter or hyphen on either side does not count as the end of a word, so
        // --out is not found inside --output.
        for (const QString& word : words)
            EXPECT_TRUE(
                page.contains(QRegularExpression("(^|[^a-z-])" + QRegularExpression::escape(word) + "($|[^a-z-])")))
                << word.toStdString() << " of formquill " << command.join(' ').toStdString() << " --help";
    }
    // What a user of the command line needs and --help has no room for.
    for (const char* needed : {"Provider=PostgreSQL", "Provider=MariaDB", "Provider=Microsoft.Jet.OLEDB.4.0",
                               "Driver=", "FORMQUILL_PASSWORD", "FORMQUILL_MEMORY_BUDGET", "TMPDIR", "XDG_CONFIG_HOME",
                               "XDG_STATE_HOME", "XDG_DATA_HOME", ".SH EXIT STATUS", "SIGHUP", "standard input"})
        EXPECT_TRUE(page.contains(needed)) << needed;
    // -ww turns on all warnings and -z holds back the formatted page, so what is left on standard
    // error is complaints about the page.
    const Outcome groff =
        fqtest::runProgram("groff", {"-man", "-ww", "-z", FORMQUILL_SOURCE_DIR "/resources/formquill.1"});
    EXPECT_EQ(0, groff.exitCode);
    EXPECT_EQ("", groff.err.toStdString());
}

} // namespace

// A file the sqlite3 shell dumped runs whole, split by statements: a
// trigger with ";" inside its BEGIN ... END, a string holding ";" and a line
// break, the dump's own PRAGMA, BEGIN TRANSACTION and COMMIT; the copy then
// dumps as the original did.
TEST_F(CommandLine, ASqliteDumpRunsWholeSplitByStatements)
{
    const QString original = dir.filePath("original.db");
    // The trigger writes to log when the two rows go in, so the dump holds rows made by it as well
    // as the trigger itself.
    const Outcome made = fqtest::runProgram("sqlite3",
                                            {original,
                                             "create table a(id integer primary key, note text);\n"
                                             "create table log(id integer, what text);\n"
                                             "create trigger a_logged after insert on a begin\n"
                                             "  insert into log values (new.id, 'added;\none');\n"
                                             "  update log set what = what || '!' where id = new.id;\n"
                                             "end;\n"
                                             "insert into a values (1, 'semi; colon\nand a line');\n"
                                             "insert into a values (2, 'two');\n"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QByteArray dump = fqtest::runProgram("sqlite3", {original, ".dump"}).out;
    // These three checks make sure that the dump has the hard parts the test is about, whatever
    // the installed sqlite3 writes.
    ASSERT_TRUE(dump.startsWith("PRAGMA foreign_keys=OFF;\nBEGIN TRANSACTION;\n")) << dump.toStdString();
    ASSERT_TRUE(dump.contains("'added;\none');\n")) << dump.toStdString();
    ASSERT_TRUE(dump.endsWith("COMMIT;\n")) << dump.toStdString();
    fqtest::writeBytes(dir.filePath("dump.sql"), dump);
    const QString copy = dir.filePath("copy.db");
    // Creating and dropping a table leaves a database file that exists but holds no tables.
    ASSERT_EQ(fqtest::runProgram("sqlite3", {copy, "create table z(a); drop table z;"}).exitCode, 0);

    const Outcome run = runFormquill({"run-script", "--split", "statements", "--connection",
                                      fqtest::sqliteConnection(copy), dir.filePath("dump.sql")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("'Success - PRAGMA foreign_keys=OFF\r\n\r\n"
                                   "Success - BEGIN TRANSACTION\r\n\r\n"
                                   "Success - CREATE TABLE a(id integer primary key, note text)\r\n\r\n"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("Success - CREATE TRIGGER a_logged after insert on a begin\r\n\r\n"
                                 "Success - COMMIT\r\n\r\n"
                                 " ------------------ Summary ------------------ \r\nExecuted: 10 Lines\r\n"))
        << run.out.toStdString();
    // The dump creates the trigger after the rows are in; before them it would fire again and log
    // would have more than its two rows.
    EXPECT_TRUE(fqtest::sameBytes(dump, fqtest::runProgram("sqlite3", {copy, ".dump"}).out));
}

// --split lines is the default, one statement a line; another value is a usage error.
TEST_F(CommandLine, ScriptSplitIsLinesUnlessStatementsAreAskedFor)
{
    // One statement whose string holds both a semicolon and a line break; by lines it falls into
    // two pieces, neither of them valid SQL.
    const QString path = script("insert into items values (3, 'a;\nb');\n");
    const Outcome byDefault =
        runFormquill({"run-script", "--keep-going", "--connection", fqtest::sqliteConnection(db), path});
    const Outcome lines = runFormquill(
        {"run-script", "--keep-going", "--split", "lines", "--connection", fqtest::sqliteConnection(db), path});
    EXPECT_EQ(byDefault.exitCode, 1);
    EXPECT_TRUE(byDefault.out.contains("- insert into items values (3, 'a;\r\n")) << byDefault.out.toStdString();
    EXPECT_TRUE(byDefault.out.endsWith("Executed: 2 Lines\r\n"));
    EXPECT_EQ(lines.exitCode, byDefault.exitCode);
    EXPECT_EQ(lines.out, byDefault.out);
    const Outcome statements =
        runFormquill({"run-script", "--split", "statements", "--connection", fqtest::sqliteConnection(db), path});
    EXPECT_EQ(statements.exitCode, 0) << statements.err.toStdString();
    EXPECT_TRUE(statements.out.endsWith("Executed: 1 Lines\r\n"));
    EXPECT_EQ(
        runFormquill({"run-script", "--split", "words", "--connection", fqtest::sqliteConnection(db), path}).exitCode,
        2);
}
